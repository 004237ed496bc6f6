#pragma once

#include <string>
#include <vector>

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

// The scene files of the running game's data, as paths under its assets
// folder, in name order.
std::vector<std::string> gameSceneFiles(CGameDriver& game);
} // namespace game::test
