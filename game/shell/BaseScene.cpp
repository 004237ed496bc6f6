/*
 * Gives the game's scenes their shared life cycle, default event answers, button sounds and way
 * into the loading screen. Arriving at a scene restarts its clock and puts its task on the
 * manager's scheduler; leaving takes the task off again, so overrides of the two navigation
 * handlers need to call these. Handlers mostly answer false so an event can go on, and true where
 * it ends here. The aspect state is worked out from the screen size whenever the video driver is
 * created.
 */
#include "game/shell/BaseScene.h"

#include <cmath>

#include "engine/audio/SoundManager.h"
#include "engine/content/ContentManager.h"
#include "engine/core/KeyCodes.h"
#include "engine/core/Logger.h"
#include "engine/core/RefPtr.h"
#include "engine/core/TaskScheduler.h"
#include "engine/device/KetraDevice.h"
#include "engine/device/VideoModeList.h"
#include "engine/gui/ButtonNode.h"
#include "engine/scene/SceneManager.h"
#include "engine/video/VideoDriver.h"
#include "game/shell/SoundCueIds.h"
#include "game/shell/GameController.h"
#include "game/shell/IntroScene.h"
#include "game/shell/ProfileNotices.h"
#include "game/shell/ShellSupport.h"

using namespace ketra;

namespace game
{
namespace
{
const char16_t* const kIntroSceneFile = u"scenes/IntroScene.kscn";

// A null node is tested by callers only through this cast, so the click and hover handlers pass on
// whatever control the event names.
bool isButton(const scene::CBaseNode* node)
{
    return scene::nodeIs<scene::CButtonNode>(node);
}
} // namespace

// Ties each event id to a virtual member, so a scene changes its answer by overriding the
// operation and needs no map entry of its own.
KETRA_EVENT_MAP_BEGIN(GBaseScene, CSceneNode)
KETRA_EVENT_HANDLER(EV_SYSTEM_FLOW_DESTROY, &ThisClass::OnEventSceneNotifyApplicationClose)
KETRA_EVENT_HANDLER(EV_SYSTEM_FLOW_WINDOW_ACTIVATE, &ThisClass::OnEventSceneNotifyWindowActivate)
KETRA_EVENT_HANDLER(EV_NODE_MESSAGE_BOX_RESULT, &ThisClass::OnEventSceneNotifyMessageBoxResult)
KETRA_EVENT_HANDLER(EV_NODE_SCENE_TRANSITION_NOTIFY, &ThisClass::OnEventSceneNotifyNavigatePreview)
KETRA_EVENT_HANDLER(EV_NODE_SCENE_TRANSITION_A, &ThisClass::OnEventSceneNotifyNavigateComplete)
KETRA_EVENT_HANDLER(EV_NODE_TAB_A, &ThisClass::OnEventSceneNotifyTabA)
KETRA_EVENT_HANDLER(EV_NODE_TAB_B, &ThisClass::OnEventSceneNotifyTabB)
KETRA_EVENT_HANDLER(EV_NODE_CLICKED_NOTIFY, &ThisClass::OnEventSceneNotifyClick)
KETRA_EVENT_HANDLER(EV_NODE_BUTTON_NOTIFY, &ThisClass::OnEventSceneNotifyPress)
KETRA_EVENT_HANDLER(EV_NODE_HOVERED_NOTIFY, &ThisClass::OnEventSceneNotifyHover)
KETRA_EVENT_HANDLER(EV_NODE_UNHOVERED_NOTIFY, &ThisClass::OnEventSceneNotifyUnhover)
KETRA_EVENT_HANDLER(EV_NODE_FOCUSED_NOTIFY, &ThisClass::OnEventSceneNotifyFocused)
KETRA_EVENT_HANDLER(EV_NODE_UNFOCUSED_NOTIFY, &ThisClass::OnEventSceneNotifyUnfocused)
KETRA_EVENT_HANDLER(EV_NODE_VALUE_CHANGED, &ThisClass::OnEventSceneNotifyValueChanged)
KETRA_EVENT_HANDLER(EV_NODE_LIST_ITEM_PRESSED, &ThisClass::OnEventSceneNotifyListItemPressed)
KETRA_EVENT_HANDLER(EV_NODE_LIST_ITEM_HOVERED, &ThisClass::OnEventSceneNotifyListItemHovered)
KETRA_EVENT_HANDLER(EV_INPUT_MOUSE_RIGHT_UP, &ThisClass::OnEventSceneMouseRightUp)
KETRA_EVENT_HANDLER(EV_INPUT_MOUSE_LEFT_DOUBLE_CLICK, &ThisClass::OnEventSceneMouseDoubleClick)
KETRA_EVENT_HANDLER(EV_SYSTEM_VIDEO_DRIVER_CREATED, &ThisClass::OnEventSceneVideoDriverCreated)
KETRA_EVENT_MAP_END()

GBaseScene::GBaseScene(const content::SContentRef& ref, scene::CBaseNode* parent, scene::CSceneManager* sceneManager)
    : CSceneNode(ref, parent, sceneManager)
{
    setPeriod(30);
}

GBaseScene::~GBaseScene()
{
    setScheduler(nullptr);
}

scene::CBaseNode* GBaseScene::clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) const
{
    return scene::cloneNode(*this, parent, sceneManager);
}

bool GBaseScene::update(u32 elapsedMs)
{
    // Time spent under another focused node is not counted, so the total can be less than the time
    // since arrival.
    if (isFocused())
        m_timeInScene += static_cast<s32>(elapsedMs);
    return true;
}

bool GBaseScene::onPressed(CEventNodePressed*)
{
    return true;
}

bool GBaseScene::onButton(CEventNodeButton*)
{
    return true;
}

bool GBaseScene::onMouseMove(CEventInputMouseMove*)
{
    return true;
}

bool GBaseScene::onMouseLeftDown(CEventInputMouseLeftDown*)
{
    return true;
}

bool GBaseScene::onMouseLeftUp(CEventInputMouseLeftUp*)
{
    return true;
}

bool GBaseScene::onKeyUp(CEventInputKeyUp* event)
{
    // The node's own handling comes first; a key it takes never reaches the way back.
    if (CSceneNode::onKeyUp(event))
        return true;
    // The flag is off by default, so a scene must ask for this or handle the keys in its own
    // override.
    if (m_backOnEscape && event && (event->key == KEY_ESCAPE || event->key == KEY_ENTER))
    {
        navigateBack(0, navBackFromTransition(), navBackToTransition());
        return true;
    }
    return false;
}

bool GBaseScene::OnEventSceneNotifyApplicationClose(CEventSystemFlowDestroy*)
{
    CLogger::getInstance()->trace(core::stringw(u"Application Close, scene cleanup: ") + getClassName());
    return false;
}

bool GBaseScene::OnEventSceneNotifyWindowActivate(CEventSystemFlowWindowActivate*)
{
    return false;
}

bool GBaseScene::OnEventSceneNotifyMessageBoxResult(CEventNodeScene48* event)
{
    CLogger::getInstance()->trace(core::stringw(u"Message box result: ") +
                                  core::stringw(core::stringc(event ? event->result : 0)));
    return false;
}

bool GBaseScene::OnEventSceneNotifyNavigatePreview(CEventNodeSceneTransitionNotify* event)
{
    // The notice also reaches scenes that are arriving, so the leaving scene is compared before
    // anything is stopped.
    if (event && event->leaving == this)
    {
        setScheduler(nullptr);
        // The pointer goes to the scene that comes: nothing here stays
        // hovered (a tooltip would stay drawn under or over it), and the
        // pointer's place is sent again when this scene is shown again.
        endHovers();
    }
    return false;
}

bool GBaseScene::OnEventSceneNotifyNavigateComplete(CEventNodeSceneTransitionA* event)
{
    if (event && event->arriving == this)
    {
        // The clock restarts on every arrival, including a return from a scene above, so it
        // measures the present visit and not the whole life of the scene.
        m_timeInScene = 0;
        scene::CSceneManager* manager = getSceneManager();
        // Without a manager the scheduler is null and the task stays off.
        setScheduler(manager ? manager->getTaskScheduler() : nullptr);
        // Only a scene above closing brings the player back here.
        GGameController* controller = GGameController::getInstance();
        if (!event->forward && controller)
        {
            // What a notice left to do may change the scene and drop the last other reference to
            // this one; this keeps the object alive until the handler returns.
            const auto self = core::share(this);
            // Comes before the next notice: if the scene has just been left for that work, a
            // further notice must not open over it.
            if (controller->runAfterNotice())
                return true;
            if (tellsNotices())
                controller->tellNext(this);
        }
    }
    return false;
}

bool GBaseScene::OnEventSceneNotifyTabA(CEventNodeTabA*)
{
    return false;
}

bool GBaseScene::OnEventSceneNotifyTabB(CEventNodeTabB*)
{
    return false;
}

bool GBaseScene::OnEventSceneNotifyClick(CEventNodeClickedNotify* event)
{
    if (event && isButton(event->control))
        shell::playCue(SoundCueIds::ButtonClick, false);
    return false;
}

bool GBaseScene::OnEventSceneNotifyPress(CEventNodeButtonNotify*)
{
    return false;
}

bool GBaseScene::OnEventSceneNotifyHover(CEventNodeHoveredNotify* event)
{
    if (event && isButton(event->newNode))
        shell::playCue(SoundCueIds::Hit, false);
    return false;
}

bool GBaseScene::OnEventSceneNotifyUnhover(CEventNodeUnhoveredNotify*)
{
    return false;
}

bool GBaseScene::OnEventSceneNotifyFocused(CEventNodeFocusedNotify* event)
{
    if (event && event->newNode)
        CLogger::getInstance()->trace(core::stringw(u"Node was focused: ") +
                                      core::stringw(event->newNode->getName().getText()));
    return false;
}

bool GBaseScene::OnEventSceneNotifyUnfocused(CEventNodeUnfocusedNotify* event)
{
    if (event && event->oldNode)
        CLogger::getInstance()->trace(core::stringw(u"Node was unfocused: ") +
                                      core::stringw(event->oldNode->getName().getText()));
    return false;
}

bool GBaseScene::OnEventSceneNotifyValueChanged(CEventNodeValueChanged* event)
{
    if (event && event->control)
        CLogger::getInstance()->trace(core::stringw(u"Value was changed: ") +
                                      core::stringw(event->control->getName().getText()));
    return false;
}

bool GBaseScene::OnEventSceneNotifyListItemPressed(CEventNodeListItemPressed* event)
{
    if (event && event->list)
        CLogger::getInstance()->trace(core::stringw(u"List item was pressed: ") +
                                      core::stringw(event->list->getName().getText()));
    // Outside the null check, so the click sounds even when the event names no list.
    shell::playCue(SoundCueIds::ButtonClick, false);
    return false;
}

bool GBaseScene::OnEventSceneNotifyListItemHovered(CEventNodeListItemHovered* event)
{
    if (event && event->list)
        CLogger::getInstance()->trace(core::stringw(u"List item was hovered: ") +
                                      core::stringw(event->list->getName().getText()));
    return false;
}

bool GBaseScene::OnEventSceneMouseDoubleClick(CEventInputMouseLeftDoubleClick*)
{
    CLogger::getInstance()->log("IN BASE SCENE", LOG_INFO);
    return true;
}

bool GBaseScene::OnEventSceneMouseRightUp(CEventInputMouseRightUp*)
{
    CLogger::getInstance()->log("IN BASE SCENE", LOG_INFO);
    return true;
}

bool GBaseScene::OnEventSceneVideoDriverCreated(CEventSystemVideoDriverCreated*)
{
    // Picks the state again from the new driver's screen size, or from the desktop in full screen.
    setState(getAspectState(), nullptr);
    return false;
}

// Each control is tested on its own and the walk does not stop at the first hit, so overlapping
// controls can all be given the focus. Null entries are skipped.
void GBaseScene::focusNodesAtPoint(const core::array<scene::CControlNode*>& controls, const core::vector2df& point)
{
    for (u32 i = 0; i < controls.size(); ++i)
    {
        scene::CControlNode* control = controls[i];
        if (!control)
            continue;
        control->setFocused(control->hitNode(point) != nullptr);
    }
}

// Checks the scene file, loads it and makes it the current scene. If the file fails the check or
// holds another kind of scene, a bare passage takes its place, so a damaged file does not stop the
// game from going on. The change may be put off until a notice is closed, and the answer is true
// in that case too.
bool GBaseScene::openIntroScene(s32 mode, const core::stringw& text)
{
    GGameController* controller = GGameController::getInstance();
    content::CContentManager* content = controller ? controller->getContentManager() : nullptr;
    if (!content)
        return false;
    const core::stringw file(kIntroSceneFile);
    // Checked before loading, so a bad file is reported by name with the reason and getContent is
    // not tried on it.
    SFileProblem problem = controller->getFileCheck().check(file, GFileCheck::SCENE, shell::drawsPictures());
    // These two own the scene, whichever way it is made; the raw pointer below only borrows from
    // one of them and is valid while they are in scope.
    core::ref_ptr<content::IContentObject> loaded;
    core::ref_ptr<GIntroScene> bare;
    GIntroScene* intro = nullptr;
    if (!problem)
    {
        loaded = core::adopt(content->getContent(content::CT_SCENE_NODE, file, false));
        // A file can pass the check and still hold a different class of scene; that is treated as
        // damage as well.
        intro = scene::nodeCast<GIntroScene>(dynamic_cast<scene::CBaseNode*>(loaded.get()));
        if (!intro)
            problem = {file, core::stringw(u"its scene is not a loading screen")};
    }
    // The scene's own manager is preferred; the controller's serves a scene that is not attached
    // to one.
    scene::CSceneManager* manager = getSceneManager() ? getSceneManager() : controller->getSceneManager();
    if (!intro)
    {
        CLogger::getInstance()->log(
            core::stringw(u"The loading screen cannot be opened, a file it needs is missing or damaged (") +
                problem.why + u"): " + problem.file,
            LOG_ERROR);
        if (!manager)
            return false;
        // The loading screen is only a passage: its steps run on one that
        // shows nothing, and the player is told once a run.  The screen
        // that asked says it and goes on once the notice is closed; the
        // logos go on at once and the main menu tells it.
        const core::stringw notice = shell::dictionaryText("FilesDamaged_Text", problem.file);
        // Asked before the branches, so the one telling is used up here whichever way the notice
        // is then given.
        const bool tell = controller->takeOnce(GGameController::kLoadingScreenNotice);
        bare = core::adopt(new GIntroScene(content::SContentRef(content, file), nullptr, manager));
        // The mode is set here as well as further down, because the path that waits for the notice
        // returns before the common call.
        bare->setMode(mode, text);
        bare->setShownBare(true);
        // A notice can open over this scene only while it is the current one; otherwise the text
        // is left with the controller to be told later.
        if (tell && !isOfType(TypeIds::LogosScene) && manager->getCurrentScene() == this)
        {
            // Copied into the callback, this reference keeps the passage alive after the function
            // has returned, until the notice is closed and the scene is set.
            const core::ref_ptr<GIntroScene> passage = bare;
            // If the notice does not open, the passage is entered at once below.
            if (shell::openNotice(this, notice, [passage, manager] { manager->setScene(passage.get(), core::NameId()); }))
                return true;
        }
        else if (tell)
            controller->tell(notice);
        intro = bare.get();
    }
    if (scene::CSceneManager* second = controller->getSecondSceneManager())
        second->setTemplateCollection(nullptr);
    intro->setMode(mode, text);
    // The opener may be dropped by the scene change: keep it until the end.
    const auto self = core::share(this);
    if (manager)
        manager->setScene(intro, core::NameId());
    return true;
}

// Sizes outside the table take the nearest end: 1280 by 1024 gives 1.25, below 4/3, so
// "Ratio_4/3". Between the ends the smallest distance wins: 1280 by 768 gives about 1.667, which
// is 0.067 from 1.6 and 0.111 from 1.778, so "Ratio_16/10". Names and ratios share an index and
// must stay in the same, rising order.
core::NameId GBaseScene::aspectStateFor(u32 width, u32 height)
{
    static const core::NameId names[] = {core::NameId("Ratio_4/3"), core::NameId("Ratio_3/2"),
                                         core::NameId("Ratio_16/10"), core::NameId("Ratio_16/9")};
    static const f32 ratios[] = {1.3333334f, 1.5f, 1.6f, 1.7777778f};
    // Guards the division; a caller without a known size passes zeros and gets "Ratio_4/3".
    if (height == 0)
        return names[0];
    const f32 r = static_cast<f32>(width) / static_cast<f32>(height);
    if (r < ratios[0])
        return names[0];
    if (r > ratios[3])
        return names[3];
    u32 best = 0;
    for (u32 i = 1; i < 4; ++i)
    {
        // Strictly nearer: on a tie the smaller ratio stays.
        if (std::fabs(ratios[i] - r) < std::fabs(ratios[best] - r))
            best = i;
    }
    return names[best];
}

core::NameId GBaseScene::getAspectState() const
{
    GGameController* controller = GGameController::getInstance();
    CKetraDevice* device = controller ? controller->getDevice() : nullptr;
    if (!device)
        return aspectStateFor(0, 0);
    // In full screen the shape of the desktop decides, even if the driver draws at another
    // resolution. Without a mode list the driver's size is used.
    if (device->getCreationParameters().fullscreen && device->getVideoModeList())
    {
        const video::SVideoMode& desktop = device->getVideoModeList()->getDesktopMode();
        return aspectStateFor(desktop.width, desktop.height);
    }
    if (video::IVideoDriver* driver = device->getVideoDriver())
        return aspectStateFor(driver->getScreenSize().width, driver->getScreenSize().height);
    return aspectStateFor(0, 0);
}

// Built on the first call and kept, so later calls only copy the name.
core::NameId GBaseScene::navBackToTransition()
{
    static const core::NameId name("NavBackTo");
    return name;
}

core::NameId GBaseScene::navBackFromTransition()
{
    static const core::NameId name("NavBackFrom");
    return name;
}
} // namespace game
