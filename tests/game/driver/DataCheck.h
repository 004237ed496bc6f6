#pragma once

#include <functional>
#include <string>
#include <vector>

namespace ketra::scene
{
class CBaseNode;
}

namespace game::test
{
class CGameDriver;

// One name the game's code binds to in its data.
struct SDataBinding
{
    enum EKind
    {
        SCENE_FILE,     // file: a scene file; name: the class of its root
        NODE,           // file: a scene file; name: a path of direct children
                        // ("Scene/Logo2"); className: the node's class ("" any);
                        // state: a state the node plays (none when null)
        TEMPLATE,       // file: a template collection file; name: a template
        DICTIONARY_KEY, // name: a key of "strings/Dictionary.xml"
        SOUND_CUE,      // name: a cue of "sounds/SoundPack.xml"
        ATLAS_REGION,   // file: an atlas collection file; name: a region
        PICTURE,        // name: a picture file the code loads by its name
        SIZED_SPRITE,   // as NODE, a sprite whose width the code sets while the
                        // game runs (a bar that fills or empties): it must
                        // draw to its bounds, stretched or clipped
                        // ("ImageStretchX" 1, 3 or 4), not at its picture's width
    };
    EKind kind;
    const char* file;
    const char* name;
    const char* className;
    const char* state = nullptr;
};

// The table of every name the game binds to (one row per name; a new
// binding is one more row).
const std::vector<SDataBinding>& gameDataBindings();

// Loads every scene file of the running game's data through its content
// manager, then checks each row of the table; answers one line per problem
// ("scenes/LogosScene.kscn: node Scene/Logo2 (SpriteNode) is missing").
std::vector<std::string> checkGameData(CGameDriver& game, const std::vector<SDataBinding>& bindings);

// Sprites whose scene file gives them a size their picture does not take:
// on an axis where the sprite's bounds follow its picture ("ImageStretchX"
// or "ImageStretchY" 2, the default), the file's "Bounds" differ from the
// picture's frame (its atlas region with its margins), so the sprite is
// drawn at another size than the one the file lays out.  Read from the
// files of the running game's data; one line per sprite.
std::vector<std::string> checkSpriteSizes(CGameDriver& game);

// The scene files of the running game's data, as paths under its assets
// folder, in name order.
std::vector<std::string> gameSceneFiles(CGameDriver& game);

// Loads every scene file of the running game's data (or those `wanted`
// says yes to), each into a scene manager of its own with its controls
// filled from whichever template collection knows most of their templates,
// and hands it to the check; answers the check's lines and one line per
// file that does not load.
std::vector<std::string> forEachFilledScene(
    CGameDriver& game,
    const std::function<std::vector<std::string>(const std::string& file, ketra::scene::CBaseNode* root)>& check,
    const std::function<bool(const std::string& file)>& wanted = nullptr);
} // namespace game::test
