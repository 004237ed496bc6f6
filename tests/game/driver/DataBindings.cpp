/*
 * Holds the table of names that the game's code expects to find in its data, and hands it out by
 * reference. A row gives a kind, a file, a name and a class, and checkGameData switches on the
 * kind to decide how the other columns are read. For a scene file the name column is the class of
 * the root; for a node it is a path that starts below the root, so rows for scenes/LogosScene.kscn
 * begin with Scene while those for scenes/Interface.kscn start at names such as food_icon. The
 * table is built once at start-up and not changed afterwards.
 */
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
    {B::NODE, "scenes/MainMenuScene.kscn", "Scene/GameButton", "ButtonNode"},
    {B::NODE, "scenes/MainMenuScene.kscn", "Scene/OptionsButton", "ButtonNode"},
    {B::NODE, "scenes/MainMenuScene.kscn", "Scene/AuthorsButton", "ButtonNode"},
    {B::NODE, "scenes/MainMenuScene.kscn", "Scene/ChangeLoginButton", "ButtonNode"},
    {B::NODE, "scenes/MainMenuScene.kscn", "Scene/QuitButton", "ButtonNode"},
    {B::TEMPLATE, "scenes/TemplateCollectionMenu.kscn", "menu_button", nullptr},
    {B::DICTIONARY_KEY, nullptr, "MainMenu_WelcomeTxt", nullptr},
    // The base scene's button sounds and the intro's music stop.
    {B::SOUND_CUE, nullptr, "ButtonClick", nullptr},
    {B::SOUND_CUE, nullptr, "Hit", nullptr},
    {B::SOUND_CUE, nullptr, "Music_Menu", nullptr},
    // A level: its scene file with the groups the set-up binds, its HUD, texts and sounds.
    {B::SCENE_FILE, "scenes/Scene1.kscn", "GGamePlayScene", nullptr},
    {B::NODE, "scenes/Scene1.kscn", "Scene", "SceneNode"},
    {B::NODE, "scenes/Scene1.kscn", "Scene/positions", ""},
    {B::NODE, "scenes/Scene1.kscn", "Scene/artefact", ""},
    {B::NODE, "scenes/Scene1.kscn", "Scene/buildings", ""},
    {B::NODE, "scenes/Scene1.kscn", "Scene/fields", ""},
    {B::NODE, "scenes/Scene1.kscn", "Scene/castle", ""},
    {B::NODE, "scenes/Scene1.kscn", "Scene/castle/0castle", "GObjectCastleNode"},
    {B::NODE, "scenes/Scene1.kscn", "Scene/objects", ""},
    {B::NODE, "scenes/Scene1.kscn", "Scene/altars", ""},
    {B::SCENE_FILE, "scenes/Interface.kscn", "SceneNode", nullptr},
    {B::NODE, "scenes/Interface.kscn", "start_panel", ""},
    {B::NODE, "scenes/Interface.kscn", "tutor_panel", ""},
    {B::NODE, "scenes/Interface.kscn", "active_panel", ""},
    {B::NODE, "scenes/Interface.kscn", "focus_bubble", ""},
    {B::NODE, "scenes/Interface.kscn", "bubble", ""},
    {B::NODE, "scenes/Interface.kscn", "del_bubble", ""},
    {B::NODE, "scenes/Interface.kscn", "active_building", ""},
    {B::NODE, "scenes/Interface.kscn", "level_text", "TextNode"},
    {B::NODE, "scenes/Interface.kscn", "lightning", ""},
    {B::NODE, "scenes/Interface.kscn", "food_text", "TextNode"},
    {B::NODE, "scenes/Interface.kscn", "gold_text", "TextNode"},
    {B::NODE, "scenes/Interface.kscn", "wood_text", "TextNode"},
    {B::NODE, "scenes/Interface.kscn", "food_icon", ""},
    {B::NODE, "scenes/Interface.kscn", "gold_icon", ""},
    {B::NODE, "scenes/Interface.kscn", "wood_icon", ""},
    {B::NODE, "scenes/Interface.kscn", "food_icon/star", ""},
    {B::NODE, "scenes/Interface.kscn", "gold_icon/star", ""},
    {B::NODE, "scenes/Interface.kscn", "wood_icon/star", ""},
    {B::NODE, "scenes/Interface.kscn", "arrow_top", ""},
    {B::NODE, "scenes/Scene1.kscn", "Scene/castle/0castle/workers", ""},
    {B::NODE, "scenes/Scene1.kscn", "Scene/castle/0castle/workers_count_text", "TextNode"},
    {B::NODE, "scenes/Interface.kscn", "timing_gold", "SpriteNode"},
    {B::NODE, "scenes/Interface.kscn", "timing_silver", "SpriteNode"},
    {B::NODE, "scenes/Interface.kscn", "timing_bronze", "SpriteNode"},
    {B::NODE, "scenes/Interface.kscn", "timing_m1", ""},
    {B::NODE, "scenes/Interface.kscn", "timing_m2", ""},
    {B::DICTIONARY_KEY, nullptr, "Level", nullptr},
    {B::DICTIONARY_KEY, nullptr, "Obj_collect_food", nullptr},
    {B::DICTIONARY_KEY, nullptr, "Obj_collect_wood", nullptr},
    {B::DICTIONARY_KEY, nullptr, "Obj_collect_gold", nullptr},
    {B::DICTIONARY_KEY, nullptr, "obj_food_5", nullptr},
    {B::SOUND_CUE, nullptr, "Add_Resource", nullptr},
    {B::SOUND_CUE, nullptr, "Timeout", nullptr},
    {B::SOUND_CUE, nullptr, "Add_Target", nullptr},
    {B::SOUND_CUE, nullptr, "Delete_Target", nullptr},
    {B::SOUND_CUE, nullptr, "Add_Worker", nullptr},
    {B::SOUND_CUE, nullptr, "Scary", nullptr},
    {B::SOUND_CUE, nullptr, "Music_Game1", nullptr},
    {B::SOUND_CUE, nullptr, "Music_Game2", nullptr},
    {B::SOUND_CUE, nullptr, "Music_Game3", nullptr},
    {B::SOUND_CUE, nullptr, "Music_Game4", nullptr},
    {B::SOUND_CUE, nullptr, "Music_Game5", nullptr},
    {B::SOUND_CUE, nullptr, "Ambient_River", nullptr},
    {B::SOUND_CUE, nullptr, "Ambient_Forest", nullptr},
    {B::SOUND_CUE, nullptr, "Ambient_Winter", nullptr},
    {B::SOUND_CUE, nullptr, "Ambient_Desert", nullptr},
    {B::ATLAS_REGION, "atlasCollection/atlasCollectionBuildings.xml", "meadow", nullptr},
    {B::ATLAS_REGION, "atlasCollection/atlasCollectionBuildings.xml", "castle", nullptr},
    {B::ATLAS_REGION, "atlasCollection/atlasCollectionBuildings.xml", "field_pumpkin", nullptr},
    {B::ATLAS_REGION, "atlasCollection/atlasCollectionBuildings.xml", "grove", nullptr},
    {B::ATLAS_REGION, "atlasCollection/atlasCollectionBuildings.xml", "pickup_wood", nullptr},
    {B::ATLAS_REGION, "atlasCollection/atlasCollectionBuildings.xml", "build_place", nullptr},
    {B::ATLAS_REGION, "atlasCollection/atlasCollectionBuildings.xml", "bar_gold", nullptr},
};
} // namespace

// The caller gets the table itself, not a copy, and the const reference stays good until the
// program's static objects are destroyed. The rows hold bare char pointers to string literals, so
// a copied row stays valid too; a row added with a pointer into a temporary string would dangle.
// kBindings is filled by a dynamic initialiser of this translation unit, so call this from main or
// later: a static initialiser in another unit could run first and see a vector not yet
// constructed. A smaller vector of copied rows serves checkGameData equally well, since it takes
// the rows as a parameter.
const std::vector<SDataBinding>& gameDataBindings()
{
    // Columns a kind does not use are null, and checkGameData turns a null file, name or class
    // into an empty string before use. For a node row an empty class means that no class is
    // compared, so Scene/positions need only exist, while Scene/castle/0castle is found in three
    // steps from the root and must then be a GObjectCastleNode. Key and cue rows leave the file
    // null because the check reads them from one fixed dictionary and one fixed sound pack. The
    // rows here leave out the fifth field, state, which defaults to null and so asks for no state
    // animator.
    return kBindings;
}
} // namespace game::test
