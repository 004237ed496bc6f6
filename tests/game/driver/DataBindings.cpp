#include "tests/game/driver/DataCheck.h"

namespace game::test
{
namespace
{
using B = SDataBinding;

// The names the game's code looks up in its data, by the code that looks
// them up.
const std::vector<SDataBinding> kBindings = {
    // The controller's first scene and the logos it shows.
    {B::SCENE_FILE, "scenes/LogosScene.kscn", "GLogosScene", nullptr},
    {B::NODE, "scenes/LogosScene.kscn", "Scene", ""},
    {B::NODE, "scenes/LogosScene.kscn", "Scene/Logo1", "SpriteNode"},
    {B::NODE, "scenes/LogosScene.kscn", "Scene/Logo2", "SpriteNode"},
    {B::DICTIONARY_KEY, nullptr, "TitleName", nullptr},
    // The intro and what its steps load.
    {B::SCENE_FILE, "scenes/IntroScene.kscn", "GIntroScene", nullptr},
    {B::NODE, "scenes/IntroScene.kscn", "Scene/ProgressEmpty", ""},
    {B::NODE, "scenes/IntroScene.kscn", "Scene/Progress", ""},
    {B::SCENE_FILE, "scenes/TemplateCollectionMenu.kscn", "TemplateCollectionNode", nullptr},
    {B::SCENE_FILE, "scenes/TemplateCollection.kscn", "TemplateCollectionNode", nullptr},
    {B::ATLAS_REGION, "atlasCollection/atlasCollectionMainMenu.xml", "bar_trough", nullptr},
    {B::ATLAS_REGION, "atlasCollection/atlasCollectionMainMenu.xml", "bar_fill", nullptr},
    {B::DICTIONARY_KEY, nullptr, "Intro_Loading", nullptr},
    // The loading-level scene.
    {B::SCENE_FILE, "scenes/LoadingLevelScene.kscn", "GLoadingLevelScene", nullptr},
    {B::NODE, "scenes/LoadingLevelScene.kscn", "Scene/ProgressEmpty", "SpriteNode"},
    {B::NODE, "scenes/LoadingLevelScene.kscn", "Scene/Progress", "SpriteNode"},
    // The main menu (its scene class comes with the menu's own behaviour).
    {B::SCENE_FILE, "scenes/MainMenuScene.kscn", "SceneNode", nullptr},
    {B::NODE, "scenes/MainMenuScene.kscn", "Scene", "SceneNode"},
    {B::NODE, "scenes/MainMenuScene.kscn", "Scene/WelcomeText", "TextNode"},
    {B::NODE, "scenes/MainMenuScene.kscn", "Scene/Buttons/GameButton", "ButtonNode"},
    {B::NODE, "scenes/MainMenuScene.kscn", "Scene/Buttons/OptionsButton", "ButtonNode"},
    {B::NODE, "scenes/MainMenuScene.kscn", "Scene/Buttons/AuthorsButton", "ButtonNode"},
    {B::NODE, "scenes/MainMenuScene.kscn", "Scene/Buttons/ChangeLoginButton", "ButtonNode"},
    {B::NODE, "scenes/MainMenuScene.kscn", "Scene/Buttons/QuitButton", "ButtonNode"},
    {B::TEMPLATE, "scenes/TemplateCollectionMenu.kscn", "menu_button", nullptr},
    {B::DICTIONARY_KEY, nullptr, "MainMenu_WelcomeTxt", nullptr},
    // The base scene's button sounds and the intro's music stop.
    {B::SOUND_CUE, nullptr, "ButtonClick", nullptr},
    {B::SOUND_CUE, nullptr, "Hit", nullptr},
    {B::SOUND_CUE, nullptr, "Music_Menu", nullptr},
};
} // namespace

const std::vector<SDataBinding>& gameDataBindings()
{
    return kBindings;
}
} // namespace game::test
