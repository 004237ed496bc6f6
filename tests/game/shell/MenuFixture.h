#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Cursor.h"
#include "engine/device/KetraDevice.h"
#include "engine/io/ProfileManager.h"
#include "game/shell/IntroScene.h"
#include "game/shell/LogosScene.h"
#include "tests/game/driver/GameDriver.h"
#include "tests/game/shell/ShellFixture.h"

namespace game::test
{
// Pieces of small scene files.  Controls get nine-grid faces, which are hit
// within their bounds with or without a video driver.
namespace menu
{
inline std::string props(const std::string& name, const std::string& position, const std::string& bounds,
                         const std::string& more = "")
{
    return "<Properties><string Name=\"Name\" Value=\"" + name + "\"/><vector3d Name=\"Position\" Value=\"" +
           position + "\"/><vector3d Name=\"Bounds\" Value=\"" + bounds + "\"/>" + more + "</Properties>";
}

inline std::string node(const std::string& type, const std::string& properties, const std::string& inner = "")
{
    return "<SceneNode Type=\"" + type + "\">" + properties + inner + "</SceneNode>\n";
}

inline std::string button(const std::string& name, int x, int y, const std::string& inner = "",
                          const std::string& templateName = "menu_button", const std::string& text = "")
{
    return node("ButtonNode",
                props(name, std::to_string(x) + ";" + std::to_string(y) + ";1", "200;40;0",
                      "<string Name=\"TemplateName\" Value=\"" + templateName + "\"/>" +
                          (text.empty() ? "" : "<stringw Name=\"Text\" Value=\"" + text + "\"/>")),
                inner);
}

// A state that only sets the tint: it leaves a mark of which state ran.
inline std::string tintState(const std::string& state, const std::string& color)
{
    return "<State Name=\"" + state + "\"><StartAnimator Type=\"SetProps\"><color Name=\"TintColor\" Value=\"" +
           color + "\"/></StartAnimator></State>";
}

// Every transition state a scene can play, each with its own tint: a scene
// hands its states to its children, and the tint of its child "Mark" tells
// which one it played last.
inline const char* kNavToTint = "fffefefe";
inline const char* kNavFromTint = "fffdfdfd";
inline const char* kNavBackToTint = "fffcfcfc";
inline const char* kNavBackFromTint = "fffbfbfb";
inline const char* kNoTransToTint = "fffafafa";
inline const char* kNavBackToSlideTint = "fff9f9f9";

inline std::string transitionStates()
{
    return tintState("NavTo", kNavToTint) + tintState("NavFrom", kNavFromTint) +
           tintState("NavBackTo", kNavBackToTint) + tintState("NavBackFrom", kNavBackFromTint) +
           tintState("NoTransTo", kNoTransToTint) + tintState("NavBackToSlide", kNavBackToSlideTint);
}

// A scene file: the class, and the direct child "Scene" holding the rest.
inline std::string scene(const std::string& type, const std::string& name, const std::string& content,
                         const std::string& sceneStates = "")
{
    return "<?xml version=\"1.0\"?>\n<SceneNode Type=\"" + type + "\">" +
           props(name, "0;0;0", "1366;768;0") + "\n" +
           node("BaseNode", props("Mark", "0;0;0", "0;0;0"), "<States>" + transitionStates() + "</States>") +
           node("SceneNode", props("Scene", "0;0;0", "1366;768;0"),
                (sceneStates.empty() ? "" : "<States>" + sceneStates + "</States>") + "\n" + content) +
           "</SceneNode>\n";
}

// The menu container's own entry and exit states.
inline const char* kMenuInTint = "ffffffff";
inline const char* kMenuOutTint = "ff808080";
inline const char* kOpenTint = "ff00ff00";
inline const char* kCloseTint = "ffff0000";
inline const char* kBottomTint = "ff0000ff";
inline const char* kUpTint = "ffffff00";
} // namespace menu

// The start data of the shell plus the menu scenes: the main menu with its
// buttons, chest and tree, the options, the quit dialogs, the credits, the
// game menu, the error dialogs, the templates they use, and stand-ins for
// the player scenes and the achievements.
inline void writeMenuData(const CDataFixture& data)
{
    using namespace menu;
    writeShellData(data);
    data.write("sounds/SoundPack.xml",
               "<SoundPack>\n"
               "  <SoundCue Name=\"ButtonClick\" GroupID=\"0\"><Sound Filename=\"click.wav\"/></SoundCue>\n"
               "  <SoundCue Name=\"Hit\" GroupID=\"0\"><Sound Filename=\"click.wav\"/></SoundCue>\n"
               "  <SoundCue Name=\"Box\" GroupID=\"0\"><Sound Filename=\"click.wav\"/></SoundCue>\n"
               "  <SoundCue Name=\"Box_Close\" GroupID=\"0\"><Sound Filename=\"click.wav\"/></SoundCue>\n"
               "  <SoundCue Name=\"Tree\" GroupID=\"0\"><Sound Filename=\"click.wav\"/></SoundCue>\n"
               "  <SoundCue Name=\"Resource\" GroupID=\"0\"><Sound Filename=\"click.wav\"/></SoundCue>\n"
               "  <SoundCue Name=\"Music_Menu\" GroupID=\"1\"><Sound Filename=\"music.wav\"/></SoundCue>\n"
               "</SoundPack>\n");
    data.write("sounds/music.wav", silentWav(22050 * 30));
    data.write("strings/Dictionary.xml", "<?xml version=\"1.0\"?>\n<Dictionary>\n"
                                         "  <s n=\"TitleName\">Nimbara Test</s>\n"
                                         "  <s n=\"MainMenu_WelcomeTxt\">Hello, #p!</s>\n"
                                         "  <s n=\"ProfileError_RestoredWhole\">Whole: #p.</s>\n"
                                         "  <s n=\"ProfileError_RestoredInPart\">In part: #p.</s>\n"
                                         "  <s n=\"ProfileError_KeptAs\">Kept as:</s>\n"
                                         "  <s n=\"ProfileError_Unreadable\">Cannot be read: #p.</s>\n"
                                         "  <s n=\"ProfileError_IsFolder\">a folder is there</s>\n"
                                         "  <s n=\"Options_SaveFailed\">Not saved.</s>\n"
                                         "  <s n=\"SaveError_Cause\">Cause: #p. Folder:</s>\n"
                                         "  <s n=\"SaveError_CauseAlone\">Cause: #p.</s>\n"
                                         "  <s n=\"SaveError_NoFolder\">no folder</s>\n"
                                         "  <s n=\"ProfileError_Empty\">Empty.</s>\n"
                                         "  <s n=\"ProfileError_RestoredNothing\">Nothing restored.</s>\n"
                                         "  <s n=\"ProfileError_SettingsLost\">Settings lost.</s>\n"
                                         "  <s n=\"ProfileError_SharedDamaged\">Shared damaged.</s>\n"
                                         "  <s n=\"ProfileError_SharedRestoredInPart\">Shared in part.</s>\n"
                                         "  <s n=\"Cartoon_SaveFailed\">Cartoon not saved.</s>\n"
                                         "  <s n=\"Cartoon_KeptForThisRun\">Cartoon kept for this run.</s>\n"
                                         "  <s n=\"ProfileError_Renamed\">Renamed: #p.</s>\n"
                                         "  <s n=\"ProfileError_RenamedMany\">#p players called #p, all but the first "
                                         "renamed: #p.</s>\n"
                                         "  <s n=\"ProfileError_Newer\">Newer.</s>\n"
                                         "  <s n=\"ProfileError_NotMoved\">Not moved:</s>\n"
                                         "  <s n=\"SaveKept_Newer\">Newer, not moved</s>\n"
                                         "  <s n=\"Options_KeptForThisRun\">#p: options kept.</s>\n"
                                         "  <s n=\"ProfileError_LinkNowhere\">a link to #p</s>\n"
                                         "  <s n=\"Quit_Unsaved\">Not saved. Leave anyway?</s>\n"
                                         "  <s n=\"FilesDamaged_Text\">Cannot be used: #p.</s>\n"
                                         "</Dictionary>\n");

    // The intro as the start data has it, with a name.
    data.write("scenes/IntroScene.kscn",
               "<?xml version=\"1.0\"?>\n<SceneNode Type=\"GIntroScene\">" + props("Intro", "0;0;0", "1366;768;0") +
                   node("BaseNode", props("Scene", "0;0;0", "1366;768;0"),
                        node("SpriteNode", props("ProgressEmpty", "483;660;1", "400;20;0")) +
                            node("SpriteNode", props("Progress", "483;660;2", "0;20;0"))) +
                   "</SceneNode>\n");

    // Templates: a button face, the two on/off looks and a slider.
    const std::string face = node("NineGridSpriteNode", props("Face", "0;0;0", "200;40;0"));
    const std::string onOff = node("NineGridSpriteNode", props("Face", "0;0;0", "64;40;0"));
    data.write("scenes/TemplateCollectionMenu.kscn",
               "<?xml version=\"1.0\"?>\n<SceneNode Type=\"TemplateCollectionNode\">\n" +
                   node("BaseNode", props("menu_button", "0;0;0", "200;40;0"), face) +
                   node("BaseNode", props("OnOffBlueButton", "0;0;0", "64;40;0"), onOff) +
                   node("BaseNode", props("OnOffRedButton", "0;0;0", "64;40;0"), onOff) +
                   node("BaseNode", props("slider", "0;0;0", "300;32;0"),
                        node("NineGridSpriteNode", props("SlidingArea", "0;0;0", "300;32;0")) +
                            node("NineGridSpriteNode", props("Knob", "0;0;1", "32;32;0"))) +
                   "</SceneNode>\n");

    // The main menu.
    auto hotSpot = [](const std::string& name, int x, const std::string& states) {
        return node("ControlNode", props(name, std::to_string(x) + ";600;1", "100;100;0"),
                    node("NineGridSpriteNode", props("bg", "0;0;0", "100;100;0"), "<States>" + states + "</States>"));
    };
    data.write("scenes/MainMenuScene.kscn",
               scene("GChoiceLevelScene", "MainMenu",
                     node("TextNode", props("WelcomeText", "400;50;1", "500;30;0")) +
                         button("GameButton", 583, 200, "", "menu_button", "Play") + button("OptionsButton", 583, 250) +
                         button("AuthorsButton", 583, 300) + button("ChangeLoginButton", 583, 350) +
                         button("QuitButton", 583, 400, "", "menu_button", "Quit") + button("ResumeButton", 583, 450) +
                         hotSpot("sunduk", 100, tintState("open", kOpenTint) + tintState("close", kCloseTint)) +
                         hotSpot("tree", 1100, tintState("bottom", kBottomTint) + tintState("up", kUpTint)),
                     tintState("navTo", kMenuInTint) + tintState("navFrom", kMenuOutTint)));

    // The options.
    auto slider = [](const std::string& name, int y) {
        return node("SliderNode",
                    props(name, "533;" + std::to_string(y) + ";1", "300;32;0",
                          "<string Name=\"TemplateName\" Value=\"slider\"/><float Name=\"MinValue\" Value=\"0\"/>"
                          "<float Name=\"MaxValue\" Value=\"100\"/><float Name=\"DeltaValue\" Value=\"10\"/>"));
    };
    auto onOffButton = [](const std::string& name, int y) {
        return node("ButtonNode",
                    props(name, "650;" + std::to_string(y) + ";1", "64;40;0",
                          "<string Name=\"TemplateName\" Value=\"OnOffRedButton\"/>"),
                    node("NineGridSpriteNode", props("g", "8;8;2", "24;24;0")));
    };
    data.write("scenes/OptionsScene.kscn",
               scene("GOptionsScene", "Options",
                     slider("SoundSlider", 150) + slider("MusicSlider", 220) + onOffButton("FullscreenButton", 300) +
                         onOffButton("CursorButton", 360) + onOffButton("TutorialButton", 420) +
                         node("TextNode", props("SaveNotice", "433;470;1", "500;40;0",
                                                "<bool Name=\"Visible\" Value=\"false\"/>")) +
                         button("BackButton", 583, 520)));

    // The dialogs: one class, the buttons each file shows.
    data.write("scenes/QuitScene.kscn",
               scene("GQuitScene", "Quit",
                     node("TextNode", props("Question", "383;200;1", "600;180;0",
                                            "<stringw Name=\"Text\" Value=\"%Quit_Question%\"/>")) +
                         button("YesButton", 450, 400) + button("NoButton", 716, 400)));
    data.write("scenes/GoToMainScene.kscn",
               scene("GQuitScene", "GoToMain", button("MainMenuButton", 450, 400) + button("NoButton", 716, 400)));
    data.write("scenes/ReplayScene.kscn",
               scene("GQuitScene", "Replay", button("ReplayButton", 450, 400) + button("NoButton", 716, 400)));
    data.write("scenes/ScreenErrorScene.kscn", scene("GQuitScene", "ScreenError", button("NoButton", 583, 400)));
    data.write("scenes/NoticeScene.kscn",
               scene("GQuitScene", "Notice",
                     node("TextNode", props("Question", "383;200;1", "600;180;0")) + button("NoButton", 583, 400)));
    data.write("scenes/AuthorsScene.kscn", scene("GAuthorsScene", "Authors", button("OkButton", 583, 600)));
    data.write("scenes/GameMenuScene.kscn",
               scene("GGameMenuScene", "GameMenu",
                     button("ResumeButton", 583, 150) + button("MainMenuButton", 583, 200) +
                         button("RestartButton", 583, 250) + button("OptionsButton", 583, 300) +
                         button("AchivementsButton", 583, 350) + button("ExitButton", 583, 400)));

    // Stand-ins for scenes other classes show.
    for (const char* name : {"SelectPlayerScene", "SelectPlayerInputNameScene", "AchivmentsScene"})
        data.write(std::string("scenes/") + name + ".kscn", scene("SceneNode", name, ""));
    data.write("scenes/StubLevel.kscn", scene("SceneNode", "StubLevel", ""));
}

// What a level needs beside its scene and templates, as stand-ins: the HUD,
// the screens over a level and the level's atlas collections (over the
// start data's one picture).  Written before a test's own versions.
inline void writeLevelNeeds(const CDataFixture& data)
{
    using namespace menu;
    for (const char* name : {"Interface", "LevelResultsScene", "LevelLostScene"})
        data.write(std::string("scenes/") + name + ".kscn", scene("SceneNode", name, ""));
    for (const char* name : {"Peoples", "Buildings", "Interface", "Weather", "Objects"})
        data.write(std::string("atlasCollection/atlasCollection") + name + ".xml",
                   "<AtlasTextureCollection><a f=\"../images/bar.png\"/><t n=\"" + std::string(name) +
                       "_bar\" r=\"0 0 16 16\"/></AtlasTextureCollection>");
}

// The button faces of the menus and of the screens over a level, in both
// template collections: "menu_button" and 48 by 48 map buttons of the names.
inline void writeButtonTemplates(const CDataFixture& data, std::initializer_list<const char*> mapButtons)
{
    using namespace menu;
    std::string templates = "<?xml version=\"1.0\"?>\n<SceneNode Type=\"TemplateCollectionNode\">\n";
    templates += node("BaseNode", props("menu_button", "0;0;0", "200;40;0"),
                      node("NineGridSpriteNode", props("Face", "0;0;0", "200;40;0")));
    for (const char* name : mapButtons)
        templates += node("BaseNode", props(name, "0;0;0", "48;48;0"),
                          node("NineGridSpriteNode", props("Face", "0;0;0", "48;48;0")));
    data.write("scenes/TemplateCollectionMenu.kscn", templates + "</SceneNode>\n");
    data.write("scenes/TemplateCollection.kscn", templates + "</SceneNode>\n");
}

// A test of the menu scenes in the real game: a fresh first start on a data
// folder of the test's name holding the menu data, without splash pictures
// (the intro follows the logos scene at once).
class CMenuGameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GLogosScene::resetPreloadStages();
        GIntroScene::setFirstStart(true);
        m_name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        m_data = std::make_unique<CDataFixture>(m_name);
        writeData(*m_data);
    }

    // The test's data set: the menu data without splash pictures.
    virtual void writeData(CDataFixture& data)
    {
        writeMenuData(data);
        data.remove("logos/Logos.xml");
    }

    // The driver with its folders made; the game is not started yet.
    CGameDriver& driver()
    {
        CGameDriver::SOptions options;
        options.dataDir = m_data->dir();
        options.name = m_name;
        m_driver = std::make_unique<CGameDriver>(options);
        return *m_driver;
    }

    // Starts a new driver's game with the pointer kept in a corner where
    // nothing is, and a new player made active.
    CGameDriver& startAs(const std::u16string& player)
    {
        CGameDriver& game = driver();
        EXPECT_TRUE(game.start());
        parkPointer();
        profiles()->addProfile(ketra::core::stringw(player.c_str()));
        profiles()->setActiveProfile(profiles()->getProfileCount() - 1);
        return game;
    }

    // A scene that has come in looks where the pointer is: keep the real
    // pointer in a corner where nothing is.
    void parkPointer()
    {
        if (ketra::ICursor* cursor = m_driver->device()->getCursorControl())
            cursor->setPosition(ketra::core::position2di(1, 1));
    }

    ketra::CProfileManager* profiles() const { return m_driver->device()->getProfileManager(); }
    ketra::CProfile* profile() const { return profiles()->getActiveProfile(); }
    GGameController* controller() const { return m_driver->controller(); }
    std::string currentName() const { return m_driver->currentSceneName(); }
    // The names of the open scenes, from the first opened to the top.
    std::vector<std::string> stack() const { return m_driver->sceneNames(); }
    // Waits until the named scene is the current one and its transition has
    // ended, so that it takes input.
    bool waitFor(const std::string& name, ketra::u32 maxMs = 8000) { return m_driver->waitForScene(name, maxMs); }
    // Settles what the last input started (queued events, transitions).
    void settle() { m_driver->advance(300); }

    std::string m_name;
    std::unique_ptr<CDataFixture> m_data;
    std::unique_ptr<CGameDriver> m_driver;
};
} // namespace game::test
