#include "game/shell/ChoiceLevelScene.h"

#include "engine/content/ContentManager.h"
#include "engine/content/Dictionary.h"
#include "engine/core/KeyCodes.h"
#include "engine/core/Logger.h"
#include "engine/core/RefPtr.h"
#include "engine/gui/ButtonNode.h"
#include "engine/io/ProfileManager.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/TextNode.h"
#include "game/shell/SoundCueIds.h"
#include "game/shell/GameController.h"
#include "game/shell/IntroScene.h"
#include "game/shell/PlayerScenesSupport.h"
#include "game/shell/ProfileNotices.h"
#include "game/shell/ShellSupport.h"

using namespace ketra;

namespace game
{
namespace
{
const char16_t* const kSelectPlayerScene = u"scenes/SelectPlayerScene.kscn";
const char16_t* const kMapScene = u"scenes/MapScene.kscn";

bool isChoiceNode(const scene::CBaseNode* node, const char* name)
{
    return node && node->getName() == core::NameId(name);
}
} // namespace

GChoiceLevelScene::GChoiceLevelScene(const content::SContentRef& ref, scene::CBaseNode* parent,
                                     scene::CSceneManager* sceneManager)
    : GBaseScene(ref, parent, sceneManager)
{
    // Set as for every menu that can be left with Escape; this scene handles
    // its keys itself.
    setBackOnEscape(true);
}

GChoiceLevelScene::~GChoiceLevelScene()
{
    CLogger::getInstance()->log(">>>>>>>>>>>>>>>>>>>main destruct", LOG_INFO);
}

scene::CBaseNode* GChoiceLevelScene::clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) const
{
    return scene::cloneNode(*this, parent, sceneManager);
}

void GChoiceLevelScene::onLoaded()
{
    GBaseScene::onLoaded();
    m_sceneContainer = scene::nodeCast<scene::CSceneNode>(shell::sceneRoot(this));
    updateGreeting();
}

bool GChoiceLevelScene::update(u32)
{
    return true;
}

void GChoiceLevelScene::updateGreeting()
{
    scene::CBaseNode* root = findChild(core::NameId("Scene"), 1);
    auto* welcome = scene::nodeCast<scene::CTextNode>(root ? root->findChild(core::NameId("WelcomeText"), 1) : nullptr);
    if (!welcome)
        return;
    CProfile* profile = shell::activeProfile();
    if (!profile)
    {
        // Nobody to greet: the player selection stands over the menu.
        welcome->setText(core::stringw());
        return;
    }
    CDictionary* dictionary = getEngineRegistry()->getDictionary();
    const auto greet = [dictionary](const core::stringw& name) {
        return dictionary ? dictionary->formatText("MainMenu_WelcomeTxt", name, core::stringw(), core::stringw(),
                                                   core::stringw())
                          : name;
    };
    // A long name is cut so that the greeting keeps to its line.
    const core::stringw greeting = greet(shell::fitNameToNode(welcome, profile->getName(), greet));
    // The text node reads "%key%" references out of its text: a name with
    // "%" in it must come through as typed.
    welcome->setText(shell::escapeDictionaryText(greeting));
}

void GChoiceLevelScene::playOnChild(scene::CBaseNode* node, const char* child, const char* state)
{
    if (scene::CBaseNode* part = shell::requireChild(node, child))
        part->playState(core::NameId(state));
}

bool GChoiceLevelScene::OnEventSceneNotifyNavigatePreview(CEventNodeSceneTransitionNotify* event)
{
    GGameController* controller = GGameController::getInstance();
    if (content::CContentManager* content = controller ? controller->getContentManager() : nullptr)
        content->releaseUnused();
    shell::playCue(SoundCueIds::MusicMenu, true);
    if (GBaseScene::OnEventSceneNotifyNavigatePreview(event))
        return true;
    if (!event)
        return false;
    if (event->arriving == this)
    {
        if (m_sceneContainer)
            m_sceneContainer->playState(core::NameId("navTo"));
        updateGreeting();
        return true;
    }
    if (event->leaving == this && m_sceneContainer)
        m_sceneContainer->playState(core::NameId("navFrom"));
    return false;
}

bool GChoiceLevelScene::OnEventSceneNotifyNavigateComplete(CEventNodeSceneTransitionA* event)
{
    if (GBaseScene::OnEventSceneNotifyNavigateComplete(event))
        return true;
    if (!event || event->arriving != this)
        return false;
    const auto self = core::share(this);
    GGameController* controller = GGameController::getInstance();
    if (!controller)
        return true;
    if (!shell::activeProfile())
    {
        // Nobody reaches the game without a player: the selection, and the
        // name entry on top of it.
        CLogger::getInstance()->log("No active player: opening the player selection and the name entry", LOG_INFO);
        if (players::endWhenNoPlayerCanBeMade(getSceneManager()))
            return true;
        if (shell::openOver(this, kSelectPlayerScene, true, "NavFrom", "NavTo"))
            shell::openOver(this, players::kInputNameScene, true, "NavFrom", "NavTo");
    }
    // Told when the menu is opened, not again each time a scene over it
    // closes: the notice's own OK would bring it back.
    if (event->forward && isDamaged())
        controller->tell(shell::dictionaryText("MenuDamaged_Text"));
    // On top of everything: the player scenes opened above come first.
    scene::CSceneManager* manager = getSceneManager();
    scene::CSceneNode* front = manager ? manager->getCurrentScene() : nullptr;
    auto* telling = dynamic_cast<GBaseScene*>(front);
    tellStartProfileProblem(telling != nullptr);
    if (front && (!telling || telling->tellsNotices()))
        controller->tellNext(front);
    return true;
}

void GChoiceLevelScene::tellStartProfileProblem(bool frontTells)
{
    // Once a run, whoever was restored: a damaged or unreadable save file is
    // never passed over in silence.  One notice at a time, the players' file
    // first; the second is told when the scene in front is back, or in the
    // same notice when that scene cannot tell one.
    CProfileManager* profiles = shell::profileManager();
    GGameController* controller = GGameController::getInstance();
    if (!profiles || !controller)
        return;
    const core::stringw players = notices::startProblemText(*profiles);
    const core::stringw shared = notices::sharedStartProblemText(*profiles);
    if (!frontTells && !players.empty() && !shared.empty())
    {
        controller->tell(players + u"\n\n" + shared, {}, GGameController::kStartPlayersFileNotice);
        controller->tell(core::stringw(), {}, GGameController::kStartSharedFileNotice);
        return;
    }
    controller->tell(players, {}, GGameController::kStartPlayersFileNotice);
    controller->tell(shared, {}, GGameController::kStartSharedFileNotice);
}

bool GChoiceLevelScene::isDamaged() const
{
    // The way into the game and the way out must both be there and named.
    scene::CBaseNode* root = findChild(core::NameId("Scene"), 1);
    for (const char* name : {"GameButton", "QuitButton"})
    {
        auto* button = scene::nodeCast<scene::CButtonNode>(root ? root->findChild(core::NameId(name), 1) : nullptr);
        if (!button || button->getText().empty())
        {
            CLogger::getInstance()->log(core::stringc("The main menu is damaged: ") + name +
                                            (button ? " has no text" : " is missing"),
                                        LOG_ERROR);
            return true;
        }
    }
    return false;
}

void GChoiceLevelScene::openQuitDialog()
{
    shell::askToQuit(this);
}

bool GChoiceLevelScene::OnEventSceneNotifyPress(CEventNodeButtonNotify* event)
{
    scene::CBaseNode* pressed = event ? event->control : nullptr;
    if (pressed)
        CLogger::getInstance()->log(pressed->getName().getText(), LOG_INFO);
    if (GBaseScene::OnEventSceneNotifyPress(event))
        return true;
    if (!pressed)
        return false;
    if (isChoiceNode(pressed, "ResumeButton"))
    {
        // Back to the scene the menu was opened over; the loading screen
        // that opened it has nothing left to show.
        if (getOpenedFrom() && getOpenedFrom()->isOfType(TypeIds::IntroScene))
            CLogger::getInstance()->log("Resume: the menu was opened by the loading screen, nothing to return to",
                                        LOG_WARNING);
        else
            navigateBack(0, navBackFromTransition(), navBackToTransition());
        return true;
    }
    if (isChoiceNode(pressed, "OptionsButton"))
    {
        shell::openOver(this, u"scenes/OptionsScene.kscn", true, "NavFrom", "NavTo");
        return true;
    }
    if (isChoiceNode(pressed, "AuthorsButton"))
    {
        shell::openOver(this, u"scenes/AuthorsScene.kscn", true, "NavFrom", "NavTo");
        return true;
    }
    if (isChoiceNode(pressed, "QuitButton"))
    {
        openQuitDialog();
        return true;
    }
    if (isChoiceNode(pressed, "GameButton"))
        return startGame();
    if (isChoiceNode(pressed, "ChangeLoginButton"))
    {
        shell::openOver(this, kSelectPlayerScene, true, "NavFrom", "NavTo");
        return true;
    }
    return false;
}

bool GChoiceLevelScene::startGame()
{
    GGameController* controller = GGameController::getInstance();
    if (!controller)
        return false;
    if (scene::CSceneManager* second = controller->getSecondSceneManager())
        second->setScene(nullptr);
    content::CContentManager* content = controller->getContentManager();
    if (content)
        content->releaseUnused();

    CProfile* profile = shell::activeProfile();
    if (!profile)
    {
        // Pressed before the forced player selection came up: choose a
        // player first.
        CLogger::getInstance()->log("Game started without an active player: opening the player selection",
                                    LOG_WARNING);
        shell::openOver(this, kSelectPlayerScene, true, "NavFrom", "NavTo");
        return true;
    }
    if (!profile->getBool("Cartoon"))
    {
        // Written before the cartoon starts, so that it is shown once per
        // player even when the game is left during it.
        profile->setBool("Cartoon", true);
        const notices::ESaveOutcome outcome = notices::saveProfile(shell::profileManager());
        if (outcome == notices::ESaveOutcome::FAILED)
            CLogger::getInstance()->log("The seen cartoon could not be saved; it is tried again at the next save and "
                                        "at exit",
                                        LOG_WARNING);
        // The cartoon replaces every scene: a save that did not reach the
        // disk is told over the menu first, and OK starts the cartoon.
        const core::stringw notice =
            notices::saveOutcomeText(outcome, "Cartoon_SaveFailed", "Cartoon_KeptForThisRun", shell::profileManager());
        const auto openCartoon = [] {
            GGameController* game = GGameController::getInstance();
            scene::CSceneManager* manager = game ? game->getSceneManager() : nullptr;
            if (auto* menu = dynamic_cast<GBaseScene*>(manager ? manager->getCurrentScene() : nullptr))
                menu->openIntroScene(GIntroScene::MODE_CARTOON);
        };
        if (!notice.isEmpty() && shell::openNotice(this, notice, openCartoon))
            return true;
        openIntroScene(GIntroScene::MODE_CARTOON);
        return true;
    }

    // A map that cannot be shown whole (a file it needs missing or
    // damaged) would leave no way into a level: said over the menu, which
    // still answers.
    SFileProblem problem;
    const auto map = shell::loadWholeScreen(core::stringw(kMapScene), TypeIds::MapScene,
                                            u"its scene is not a map of levels", getSceneManager(), problem);
    if (!map)
    {
        CLogger::getInstance()->log(core::stringw(u"The map cannot be opened, a file it needs is missing or damaged (") +
                                        problem.why + u"): " + problem.file,
                                    LOG_ERROR);
        shell::openNotice(this, shell::dictionaryText("FilesDamaged_Text", problem.file));
        return true;
    }
    // The menu goes with the stack it closes: keep it to the end.
    const auto self = core::share(this);
    if (scene::CSceneManager* manager = getSceneManager())
        manager->setScene(map.get(), core::NameId());
    return true;
}

bool GChoiceLevelScene::OnEventSceneNotifyHover(CEventNodeHoveredNotify* event)
{
    if (GBaseScene::OnEventSceneNotifyHover(event))
        return true;
    scene::CBaseNode* control = event ? event->newNode : nullptr;
    if (isChoiceNode(control, "sunduk"))
    {
        shell::playCue(SoundCueIds::Box, true);
        playOnChild(control, "bg", "open");
    }
    else if (isChoiceNode(control, "tree"))
    {
        shell::playCue(SoundCueIds::Tree, true);
        playOnChild(control, "bg", "bottom");
    }
    return true;
}

bool GChoiceLevelScene::OnEventSceneNotifyUnhover(CEventNodeUnhoveredNotify* event)
{
    scene::CBaseNode* control = event ? event->oldNode : nullptr;
    if (isChoiceNode(control, "sunduk"))
    {
        playOnChild(control, "bg", "close");
        shell::playCue(SoundCueIds::BoxClose, true);
    }
    else if (isChoiceNode(control, "tree"))
        playOnChild(control, "bg", "up");
    return true;
}

bool GChoiceLevelScene::onKeyUp(CEventInputKeyUp* event)
{
    if (!event)
        return false;
    if (event->key == KEY_ESCAPE)
    {
        openQuitDialog();
        return true;
    }
    if (event->key == KEY_ENTER)
    {
        shell::openOver(this, kSelectPlayerScene, true, "NavFrom", "NavTo");
        return true;
    }
    return false;
}
} // namespace game
