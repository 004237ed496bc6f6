#pragma once

#include <string>
#include <vector>

namespace game::runner
{
// One line of a runner command script.
struct SCommand
{
    enum class Kind
    {
        Tick,        // tick <ms> [xN]
        Press,       // press <node>
        Hover,       // hover <node>
        Unhover,     // unhover <node>
        MouseMove,   // mouse move <x> <y>
        MouseUp,     // mouse up <x> <y>
        RightClick,  // rclick
        Key,         // key <virtual key code>
        Expect,      // expect <path> <op> <value...>
        Dump,        // dump
        Start,       // start: the start panel's press, the level begins
        Order,       // order work|harvest|pickup <node> <order kind>
        SetStock,    // stock food|gold|wood <amount>
        Wait,        // wait <max ms> <path> <op> <value...>: ticks until it holds
        AddWarrior,  // add_warrior: the warrior controller recruits one
        AddEnemy,    // enemy <enemy point index> <kind>
        Damage,      // damage <enemy> <amount>: a hit as a tower deals it
        Freeze,      // freeze <enemy>
        SendWarrior, // send_warrior <enemy>: the press on an enemy
        Heal,        // heal <warrior>: the press on a warrior
        Cast,        // cast speed|grow|attack: the main altar's spell buttons
        RepairAltar, // repair_altar: the main altar's repair is done
        MousePress,  // mouse press <x> <y>: a left press and let-go at that point
        Drag,        // drag <weather kind> <node>: the first cloud of that
                     // weather (1 rain .. 5 snow) is picked up as a press on
                     // it does and let go over the node's middle
        Click,       // click <node>: a control fires its press, as a finished
                     // press on it would, without a hit test (the Null driver
                     // gives sprites no textures, so templated looks are never
                     // hit); a disabled, hidden or unhittable control ignores it.
                     // In player mode it is a press like "press".
        Workers,     // workers <count>: the castle gets workers until it has count
        PressObject, // press_object <index>: the scene's handling of a press
                     // on map object index (its click, and the order it takes)
        CancelObject // cancel_object <index>: a press on the object's cancel button
    };

    Kind kind = Kind::Dump;
    int line = 0;
    unsigned ms = 0;
    unsigned repeat = 1;
    std::string node;
    int x = 0;
    int y = 0;
    int key = 0;
    std::string path;
    std::string op; // == != < <= > >= contains
    std::string value;
    // order: "work", "harvest" or "pickup"; stock: "food", "gold" or "wood";
    // enemy: the kind; cast: "speed", "grow" or "attack".
    std::string what;
};

// The word that starts the command's line.
const char* commandWord(SCommand::Kind kind);
// The command as a script line that reads back as it (a player's command
// with its node, point, key or index; ticks, waits and checks by their word).
std::string scriptLine(const SCommand& command);
// Whether a player has the command: what the mouse and keyboard do, waiting
// and looking; not the commands that set the level's state directly.
bool isPlayerCommand(SCommand::Kind kind);

// Reads a script: one command per line; blank lines and lines starting
// with '#' are skipped.  On a bad line answers false with the line number
// and the reason in error.
bool parseScript(const std::string& text, std::vector<SCommand>& commands, std::string& error);

// Compares a dumped value (in its plain text form) with the expected text:
// numerically when both read as numbers, else as texts; "contains" looks
// for the text inside.
bool compareValues(const std::string& actual, const std::string& op, const std::string& expected);
} // namespace game::runner
