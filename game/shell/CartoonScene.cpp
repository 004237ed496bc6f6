/*
 * Plays a picture story as a timed list of images with a numbered script of moving parts beside
 * it. Arriving refills the list if it is empty, and the end of the transition starts the first
 * step. From then on the scene task counts down the picture's time, and each time it runs out the
 * next entry is taken from the list and the step number goes up. After the last picture comes a
 * short closing pause, then the level map replaces the scene. A left press only shortens the
 * countdown, so each change of picture still goes through the task.
 */
#include "game/shell/CartoonScene.h"

#include "engine/audio/SoundManager.h"
#include "engine/content/AtlasTexture.h"
#include "engine/content/ContentManager.h"
#include "engine/content/Dictionary.h"
#include "engine/core/Logger.h"
#include "engine/core/RefPtr.h"
#include "engine/device/KetraDevice.h"
#include "engine/scene/Animator.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SpriteNode.h"
#include "engine/scene/TextNode.h"
#include "game/shell/SoundCueIds.h"
#include "game/shell/GameController.h"
#include "game/shell/IntroScene.h"
#include "game/shell/LogosConfig.h"
#include "game/shell/ShellSupport.h"

using namespace ketra;

namespace game
{
GCartoonScene::GCartoonScene(const content::SContentRef& ref, scene::CBaseNode* parent,
                             scene::CSceneManager* sceneManager)
    : GBaseScene(ref, parent, sceneManager)
{
}

scene::CBaseNode* GCartoonScene::clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) const
{
    return scene::cloneNode(*this, parent, sceneManager);
}

void GCartoonScene::onLoaded()
{
    GBaseScene::onLoaded();
    if (scene::CBaseNode* root = shell::sceneRoot(this))
    {
        // "Logo1" holds the outgoing picture and "Logo2" the one being shown; each change hands
        // the texture from the second to the first.
        m_previous = scene::nodeCast<scene::CSpriteNode>(shell::requireChild(root, "Logo1"));
        m_current = scene::nodeCast<scene::CSpriteNode>(shell::requireChild(root, "Logo2"));
    }
    GGameController* controller = GGameController::getInstance();
    // Lets the device keep running while its window is inactive, so the countdown is not held up.
    if (CKetraDevice* device = controller ? controller->getDevice() : nullptr)
        device->setRunWhileInactive(true);
}

bool GCartoonScene::OnEventSceneNotifyNavigatePreview(CEventNodeSceneTransitionNotify* event)
{
    if (GBaseScene::OnEventSceneNotifyNavigatePreview(event))
        return true;
    if (!event || event->arriving != this)
        return false;
    shell::playCue(SoundCueIds::MusicMenu, true);
    GGameController* controller = GGameController::getInstance();
    // Done on the preview, before the transition completes, because the first step takes its
    // picture from this list.
    GLogosConfig* config = controller ? controller->getCartoonConfig() : nullptr;
    // A cartoon shown before in this run emptied the list: read it again.
    if (controller && (!config || config->getLogos().empty()))
        controller->reloadCartoonConfig();
    return true;
}

bool GCartoonScene::OnEventSceneNotifyNavigateComplete(CEventNodeSceneTransitionA* event)
{
    // The base puts the task on the scheduler; the first picture then sets the countdown before
    // the task next runs.
    GBaseScene::OnEventSceneNotifyNavigateComplete(event);
    if (!event || event->arriving != this)
        return false;
    selectNextLogo();
    return true;
}

bool GCartoonScene::update(u32 elapsedMs)
{
    GBaseScene::update(elapsedMs);
    m_remaining -= static_cast<s32>(elapsedMs);
    // Zero still waits: with 30 left and 30 elapsed nothing changes until the next run. The time
    // overrun is not carried into the next picture.
    if (m_remaining >= 0)
        return true;
    GGameController* controller = GGameController::getInstance();
    GLogosConfig* config = controller ? controller->getCartoonConfig() : nullptr;
    // An empty list alone does not end the story. The first time it is found empty, one more
    // selectNextLogo() clears the picture and sets the closing pause; only when that has run out
    // is the map opened. With five entries, the sixth call is the closing one.
    if ((config && !config->getLogos().empty()) || !m_finished)
    {
        selectNextLogo();
        return true;
    }
    SFileProblem problem;
    // Loaded in full before this scene is left, so a failure can still turn back from here.
    const auto map = shell::loadWholeScreen(core::stringw(u"scenes/MapScene.kscn"), TypeIds::MapScene,
                                            u"its scene is not a map of levels", getSceneManager(), problem);
    if (!map)
    {
        // No way on to a level from here: back to the main menu, which
        // says why.
        CLogger::getInstance()->log(core::stringw(u"The map cannot be opened, a file it needs is missing or damaged (") +
                                        problem.why + u"): " + problem.file,
                                    LOG_ERROR);
        if (controller)
            controller->tell(shell::dictionaryText("FilesDamaged_Text", problem.file));
        openIntroScene(GIntroScene::MODE_START);
        return false;
    }
    // The map takes the cartoon's place: the cartoon closes once its half
    // of the transition has ended, and nothing goes back to it.
    if (scene::CSceneManager* manager = getSceneManager())
        manager->openScene(this, map.get(), core::NameId("NavFrom"), core::NameId("NavTo"), false, false);
    return false;
}

bool GCartoonScene::routeEventDown(s32 mode, CEvent* event)
{
    // Caught on the way down, before the child nodes see it. skip() answers true even for a
    // picture that cannot be skipped, so a left press goes no further either way.
    if (event && event->getTypeId() == CEventInputMouseLeftDown::staticTypeId() && skip())
        return true;
    return GBaseScene::routeEventDown(mode, event);
}

bool GCartoonScene::onKeyUp(CEventInputKeyUp*)
{
    // Takes every key, so the base's Escape and Enter handling is not reached.
    return true;
}

bool GCartoonScene::skip()
{
    if (m_skippable)
    {
        // The next run of the task takes the countdown below zero and changes the picture.
        // Clearing the flag makes further presses do nothing until a new entry sets it.
        m_remaining = 0;
        m_skippable = false;
    }
    return true;
}

// Moves the script and the picture list on together: the script step is the count of calls, the
// picture is the head of the list. Returns false once no picture was left to show.
bool GCartoonScene::selectNextLogo()
{
    // Played before the script step, which may ask for another state on the same root.
    if (scene::CBaseNode* root = findChild(core::NameId("Scene"), 1))
        root->playState(core::NameId("navTo"));
    ++m_scriptStep;
    runScriptStep(m_scriptStep);

    GGameController* controller = GGameController::getInstance();
    GLogosConfig* config = controller ? controller->getCartoonConfig() : nullptr;
    if (config && !config->getLogos().empty())
    {
        // A copy, since the entry is erased from the list further down.
        const GLogosConfig::SLogo entry = config->getLogos()[0];
        CLogger::getInstance()->trace("GCartoonScene::selectNextLogo() - Swap");
        scene::SAtlasTexture* texture = nullptr;
        core::ref_ptr<content::IContentObject> loaded;
        if (content::CContentManager* content = controller->getContentManager())
        {
            // An entry with no image, or one that fails to load, leaves the texture null; the step
            // still runs for its full time with no picture.
            if (!entry.image.empty())
                loaded = core::adopt(content->getContent(content::CT_ATLAS_TEXTURE, entry.image, true));
            texture = dynamic_cast<scene::SAtlasTexture*>(loaded.get());
            if (!texture)
                CLogger::getInstance()->log(core::stringw(u"Cartoon picture not found: ") + entry.image, LOG_WARNING);
        }
        m_remaining = entry.time;
        m_skippable = entry.skippable;
        // Removing the entry is what moves the story on; it also leaves the list empty for a later
        // showing.
        config->getLogos().erase(0);
        if (m_current)
        {
            // The old texture is handed over before it is overwritten on the next line.
            if (m_previous)
                m_previous->setAtlasTexture(m_current->getAtlasTexture());
            m_current->setAtlasTexture(texture);
        }
        return true;
    }
    // With the list empty, the last picture moves to the outgoing sprite and nothing follows it.
    if (m_current)
    {
        if (m_previous)
            m_previous->setAtlasTexture(m_current->getAtlasTexture());
        m_current->setAtlasTexture(nullptr);
    }
    m_finished = true;
    // A pause of one second, as the countdown is in milliseconds.
    m_remaining = 1000;
    return false;
}

// Null when the scene root or the named part is missing; callers skip such parts, so a scene file
// without one still plays.
scene::CBaseNode* GCartoonScene::part(const char* name) const
{
    scene::CBaseNode* root = findChild(core::NameId("Scene"), 1);
    return root ? root->findChild(core::NameId(name), 1) : nullptr;
}

void GCartoonScene::setCaption(const char* key)
{
    scene::CBaseNode* list = findChild(core::NameId("list"), 1);
    auto* text = scene::nodeCast<scene::CTextNode>(list ? list->findChild(core::NameId("Text"), 1) : nullptr);
    if (!text)
        return;
    CDictionary* dictionary = getEngineRegistry()->getDictionary();
    // Without a dictionary the key itself is shown.
    text->setText(dictionary
                      ? dictionary->formatText(key, core::stringw(), core::stringw(), core::stringw(), core::stringw())
                      : core::stringw(key));
}

void GCartoonScene::show(std::initializer_list<const char*> names, bool visible)
{
    for (const char* name : names)
    {
        if (scene::CBaseNode* node = part(name))
            node->setVisible(visible);
    }
}

void GCartoonScene::play(std::initializer_list<const char*> names, const char* state)
{
    for (const char* name : names)
    {
        if (scene::CBaseNode* node = part(name))
            node->playState(core::NameId(state));
    }
}

void GCartoonScene::playOnList()
{
    if (scene::CBaseNode* list = findChild(core::NameId("list"), 1))
    {
        list->playState(core::NameId("work"));
        if (scene::CBaseNode* text = list->findChild(core::NameId("Text"), 1))
            text->playState(core::NameId("work"));
    }
}

void GCartoonScene::hideSurprise()
{
    // Step 1 started an animation on this part; it is stopped before the part is hidden.
    if (scene::CBaseNode* ded = part("ded11"))
    {
        if (scene::CAnimator* animator = ded->getCurrentAnimator())
            animator->stop(false);
        ded->setVisible(false);
    }
}

// Steps build on each other: each shows its own parts and relies on a later one to hide them, so
// they must run in order from 1. Steps past 6 change nothing, which covers the closing call and
// longer lists.
void GCartoonScene::runScriptStep(s32 step)
{
    scene::CBaseNode* root = findChild(core::NameId("Scene"), 1);
    scene::CBaseNode* list = findChild(core::NameId("list"), 1);
    audio::CSoundManager* sounds = shell::soundManager();
    auto playOnRoot = [root](const char* state) {
        if (root)
            root->playState(core::NameId(state));
    };
    switch (step)
    {
        case 1:
            setCaption("Cartoon1");
            playOnList();
            shell::playCue(SoundCueIds::ComixDaySea, true);
            show({"ded11", "1_birds", "1_cloud1", "1_cloud2", "1_water", "1_bottle", "1_sunny", "1_bird", "1_zabor",
                  "1_splash"},
                 true);
            play({"ded11"}, "work1");
            play({"1_sunny", "1_birds", "1_cloud1", "1_cloud2", "1_water", "1_splash"}, "work");
            playOnRoot("Scene2Scale");
            break;
        // Only "ded11" goes; the rest of the scenery from step 1 stays until step 3.
        case 2:
            setCaption("Cartoon2");
            // The letter fills the picture: grandpa's surprise goes with his head.
            hideSurprise();
            break;
        case 3:
            setCaption("Cartoon3");
            if (list)
                list->setVisible(false);
            show({"1_splash", "1_birds", "1_cloud1", "1_cloud2", "1_water", "1_bottle", "1_bird", "1_zabor", "1_sunny"},
                 false);
            hideSurprise();
            show({"hand", "talk", "bird", "bubble", "ded3", "2_birds", "2_cloud1", "2_cloud2", "2_cloud3"}, true);
            play({"hand", "talk", "2_birds", "2_cloud1", "2_cloud2", "2_cloud3"}, "work");
            playOnRoot("default");
            break;
        // Day turns to night: the sea sound started in step 1 ends here, and the parts of step 3
        // give way to the camp fire.
        case 4:
            if (sounds)
                sounds->stopCue(SoundCueIds::ComixDaySea);
            shell::playCue(SoundCueIds::ComixDayNighCampFire, true);
            setCaption("Cartoon4");
            if (list)
                list->setVisible(true);
            playOnList();
            show({"hand", "bird", "talk", "bubble", "ded3", "2_birds", "2_cloud1", "2_cloud2", "2_cloud3"}, false);
            show({"fire", "sheep3", "mirror", "3_cloud1", "3_cloud2"}, true);
            play({"3_cloud1", "3_cloud2"}, "work");
            playOnRoot("default");
            break;
        case 5:
            if (sounds)
                sounds->stopCue(SoundCueIds::ComixDayNighCampFire);
            if (list)
                list->setVisible(false);
            show({"mirror", "fire", "sheep3", "3_cloud1", "3_cloud2"}, false);
            playOnRoot("default");
            // Asked for after "default", so the scaling is the last state the root is given.
            playOnRoot("Scene4Scale");
            break;
        case 6:
            setCaption("Cartoon5");
            if (list)
                list->setVisible(true);
            playOnList();
            // The two clouds from step 1, hidden in step 3, are used again and need their state
            // played anew.
            show({"sheep5", "1_cloud1", "1_cloud2"}, true);
            play({"sheep5", "1_cloud1", "1_cloud2"}, "work");
            playOnRoot("default");
            break;
        default:
            break;
    }
}
} // namespace game
