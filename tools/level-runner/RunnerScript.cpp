/*
 * Turns a play's script into commands and compares the values its expectations name. parseScript
 * takes the text line by line, checks the words and number ranges of each command and stops at the
 * first bad line, so a later stage gets only commands of a known form. commandWord and scriptLine
 * go the other way, from a command back to words, and isPlayerCommand sorts the kinds into those a
 * player could give and those that are not. compareValues works on texts and treats them as
 * numbers when both sides read as such.
 */
#include "tools/level-runner/RunnerScript.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace game::runner
{
namespace
{
// Takes a whole decimal number within low and high, both included. out is written only on success,
// so a failed read leaves the caller's value as it was.
bool readNumber(const std::string& text, long long low, long long high, long long& out)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not reset it on success, so an old error would make
    // a good number fail.
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // A character left at end means trailing text: "12ms" is refused rather than read as 12.
    if (errno || *end || value < low || value > high)
        return false;
    out = value;
    return true;
}

// Unlike readNumber, this writes out even when it returns false, so the result counts only
// together with a true return. Exponents are accepted: "1e3" reads as 1000.
bool readDouble(const std::string& text, double& out)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return *end == 0;
}

// The operators parseScript lets through. A new one needs its branch in compareValues as well, or
// it would parse and then always compare as false.
const char* const kOps[] = {"==", "!=", "<", "<=", ">", ">=", "contains"};
} // namespace

// The words must match those parseScript reads, and some differ from the name of the kind:
// SetStock is "stock", AddEnemy is "enemy". The mouse kinds give two words, so that scriptLine can
// put the coordinates straight after them.
const char* commandWord(SCommand::Kind kind)
{
    using Kind = SCommand::Kind;
    switch (kind)
    {
        case Kind::Tick:
            return "tick";
        case Kind::Press:
            return "press";
        case Kind::Hover:
            return "hover";
        case Kind::Unhover:
            return "unhover";
        case Kind::MouseMove:
            return "mouse move";
        case Kind::MouseUp:
            return "mouse up";
        case Kind::MousePress:
            return "mouse press";
        case Kind::RightClick:
            return "rclick";
        case Kind::Key:
            return "key";
        case Kind::Expect:
            return "expect";
        case Kind::Dump:
            return "dump";
        case Kind::Start:
            return "start";
        case Kind::Order:
            return "order";
        case Kind::SetStock:
            return "stock";
        case Kind::Wait:
            return "wait";
        case Kind::AddWarrior:
            return "add_warrior";
        case Kind::AddEnemy:
            return "enemy";
        case Kind::Damage:
            return "damage";
        case Kind::Freeze:
            return "freeze";
        case Kind::SendWarrior:
            return "send_warrior";
        case Kind::Heal:
            return "heal";
        case Kind::Cast:
            return "cast";
        case Kind::RepairAltar:
            return "repair_altar";
        case Kind::Drag:
            return "drag";
        case Kind::Click:
            return "click";
        case Kind::Workers:
            return "workers";
        case Kind::PressObject:
            return "press_object";
        case Kind::CancelObject:
            return "cancel_object";
    }
    return "?";
}

// A short form, not always a line that parseScript would read back: kinds without a case of their
// own show just their word and node, so "tick 15 x4" becomes "tick" and "damage boar 5" becomes
// "damage boar".
std::string scriptLine(const SCommand& command)
{
    using Kind = SCommand::Kind;
    std::string line = commandWord(command.kind);
    switch (command.kind)
    {
        case Kind::MouseMove:
        case Kind::MouseUp:
        case Kind::MousePress:
            return line + " " + std::to_string(command.x) + " " + std::to_string(command.y);
        case Kind::Key:
        case Kind::PressObject:
        case Kind::CancelObject:
            return line + " " + std::to_string(command.key);
        case Kind::Drag:
            return line + " " + std::to_string(command.key) + " " + command.node;
        case Kind::Cast:
            return line + " " + command.what;
        default:
            return command.node.empty() ? line : line + " " + command.node;
    }
}

bool isPlayerCommand(SCommand::Kind kind)
{
    // No default: a new command must be sorted in here.
    using Kind = SCommand::Kind;
    switch (kind)
    {
        case Kind::Tick:
        case Kind::Press:
        case Kind::Hover:
        case Kind::Unhover:
        case Kind::MouseMove:
        case Kind::MouseUp:
        case Kind::MousePress:
        case Kind::RightClick:
        case Kind::Key:
        case Kind::Expect:
        case Kind::Dump:
        case Kind::Start:
        case Kind::Wait:
        case Kind::Click:
        case Kind::PressObject:
        case Kind::CancelObject:
        // Cast and drag go through the altar's button and the cloud's press.
        case Kind::Cast:
        case Kind::Drag:
            return true;
        case Kind::Order:
        case Kind::SetStock:
        case Kind::AddWarrior:
        case Kind::AddEnemy:
        case Kind::Damage:
        case Kind::Freeze:
        case Kind::SendWarrior:
        case Kind::Heal:
        case Kind::RepairAltar:
        case Kind::Workers:
            return false;
    }
    // Reached only by a kind that no case names, which then counts as not the player's.
    return false;
}

bool parseScript(const std::string& text, std::vector<SCommand>& commands, std::string& error)
{
    std::istringstream in(text);
    std::string raw;
    int lineNumber = 0;
    while (std::getline(in, raw))
    {
        // Blank lines and comments are counted too, so the number in an error matches the line in
        // the script.
        ++lineNumber;
        // getline leaves the carriage return of a CRLF line, which would otherwise end up in the
        // error text.
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        std::istringstream words(raw);
        std::string word;
        // A comment must start its line. After a command "#" is an ordinary word: "click door #
        // note" has three arguments and fails.
        if (!(words >> word) || word[0] == '#')
            continue;
        SCommand command;
        command.line = lineNumber;
        // Returns false, so that a branch can set the error and leave parseScript in one
        // statement.
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(lineNumber) + ": " + why + ": " + raw;
            return false;
        };
        std::vector<std::string> args;
        for (std::string arg; words >> arg;)
            args.push_back(arg);
        long long number = 0;
        if (word == "tick")
        {
            command.kind = SCommand::Kind::Tick;
            // Here and in the branches below the count of arguments is tested first; the
            // short-circuit keeps the later tests from reaching past the end of args. Zero
            // milliseconds are allowed for a tick, though not for a wait.
            if (args.empty() || args.size() > 2 || !readNumber(args[0], 0, 3600000, number))
                return fail("tick <ms> [xN]");
            command.ms = static_cast<unsigned>(number);
            if (args.size() == 2)
            {
                // "x4" is cut to "4" before it is read; a lone "x" is too short and "x0" is out of
                // range. "tick 15 x4" thus gives ms 15 and repeat 4.
                if (args[1].size() < 2 || args[1][0] != 'x' || !readNumber(args[1].substr(1), 1, 1000000, number))
                    return fail("tick <ms> [xN]");
                command.repeat = static_cast<unsigned>(number);
            }
        }
        else if (word == "drag")
        {
            if (args.size() != 2 || !readNumber(args[0], 0, 7, number))
                return fail("drag <weather kind> <node>");
            command.kind = SCommand::Kind::Drag;
            // key holds more than key codes: several commands keep their one plain number in it,
            // here the weather kind, elsewhere an amount, a count or an index.
            command.key = static_cast<int>(number);
            command.node = args[1];
        }
        else if (word == "click")
        {
            if (args.size() != 1)
                return fail("click <node>");
            command.kind = SCommand::Kind::Click;
            command.node = args[0];
        }
        else if (word == "press" || word == "hover" || word == "unhover")
        {
            command.kind = word == "press" ? SCommand::Kind::Press
                           : word == "hover" ? SCommand::Kind::Hover
                                             : SCommand::Kind::Unhover;
            if (args.size() != 1)
                return fail(word + " <node>");
            command.node = args[0];
        }
        else if (word == "mouse")
        {
            long long x = 0, y = 0;
            // Coordinates may be negative, so a script can put the pointer left of or above the
            // origin.
            if (args.size() != 3 || (args[0] != "move" && args[0] != "up" && args[0] != "press") ||
                !readNumber(args[1], -100000, 100000, x) || !readNumber(args[2], -100000, 100000, y))
                return fail("mouse move|up|press <x> <y>");
            command.kind = args[0] == "move" ? SCommand::Kind::MouseMove
                           : args[0] == "up" ? SCommand::Kind::MouseUp
                                             : SCommand::Kind::MousePress;
            command.x = static_cast<int>(x);
            command.y = static_cast<int>(y);
        }
        else if (word == "rclick")
        {
            if (!args.empty())
                return fail("rclick takes nothing");
            command.kind = SCommand::Kind::RightClick;
        }
        else if (word == "key")
        {
            if (args.size() != 1 || !readNumber(args[0], 0, 255, number))
                return fail("key <virtual key code 0-255>");
            command.kind = SCommand::Kind::Key;
            command.key = static_cast<int>(number);
        }
        else if (word == "expect" || word == "wait")
        {
            // wait <max ms> <path> <op> <value>: an expect that ticks until
            // it holds.
            const size_t first = word == "wait" ? 1 : 0;
            // first is the place of the path among the arguments. In "wait 5000 stock.food >= 10"
            // it is 1, which makes args[1] the path, args[2] the operator and args[3] the value;
            // for expect they all stand one place earlier.
            if (word == "wait")
            {
                if (args.empty() || !readNumber(args[0], 1, 3600000, number))
                    return fail("wait <max ms> <path> <op> <value>");
                command.ms = static_cast<unsigned>(number);
            }
            // Path, operator and at least one word of value must be there; the search for the
            // value below relies on it.
            if (args.size() < first + 3)
                return fail(word == "wait" ? "wait <max ms> <path> <op> <value>" : "expect <path> <op> <value>");
            bool known = false;
            for (const char* op : kOps)
                known = known || args[first + 1] == op;
            // Refused here, because compareValues would answer an unknown operator with a plain
            // false, which looks like an expectation that did not hold.
            if (!known)
                return fail("unknown comparison " + args[first + 1]);
            command.kind = word == "wait" ? SCommand::Kind::Wait : SCommand::Kind::Expect;
            command.path = args[first];
            command.op = args[first + 1];
            // The value is the rest of the line after the operator; the
            // words are told apart by the same white space as above.
            const char* const blank = " \t\r\v\f";
            size_t at = 0;
            // Steps over first + 3 words: the command, the time of a wait, the path and the
            // operator. In "expect stock.food == 10" at goes to 6, 17 and 20, and the value starts
            // at 21. Neither search runs off the line, since a word of value is known to follow.
            // Cutting from raw instead of joining args keeps the spaces inside the value as
            // written.
            for (size_t token = 0; token < first + 3; ++token)
            {
                at = raw.find_first_not_of(blank, at);
                at = raw.find_first_of(blank, at);
            }
            command.value = raw.substr(raw.find_first_not_of(blank, at));
            // Must come before the quotes are looked at, or a blank after the closing quote would
            // hide it.
            while (!command.value.empty() && std::strchr(blank, command.value.back()))
                command.value.pop_back();
            // Quotes let a value begin or end with blanks, or be empty. The size test keeps a
            // single quote mark from counting as both ends. There are no escapes: quote marks
            // further in stay as they are.
            if (command.value.size() >= 2 && command.value.front() == '"' && command.value.back() == '"')
                command.value = command.value.substr(1, command.value.size() - 2);
        }
        else if (word == "start")
        {
            if (!args.empty())
                return fail("start takes nothing");
            command.kind = SCommand::Kind::Start;
        }
        else if (word == "order")
        {
            if (args.size() != 3 || (args[0] != "work" && args[0] != "harvest" && args[0] != "pickup") ||
                !readNumber(args[2], 0, 100, number))
                return fail("order work|harvest|pickup <node> <order kind>");
            command.kind = SCommand::Kind::Order;
            // The verb is kept as text in what, while the order kind goes to key.
            command.what = args[0];
            command.node = args[1];
            command.key = static_cast<int>(number);
        }
        else if (word == "stock")
        {
            if (args.size() != 2 || (args[0] != "food" && args[0] != "gold" && args[0] != "wood") ||
                !readNumber(args[1], 0, 1000000, number))
                return fail("stock food|gold|wood <amount>");
            command.kind = SCommand::Kind::SetStock;
            command.what = args[0];
            // The amount stays text in value; number served only to check its range.
            command.value = args[1];
        }
        else if (word == "add_warrior" || word == "repair_altar")
        {
            if (!args.empty())
                return fail(word + " takes nothing");
            command.kind = word == "add_warrior" ? SCommand::Kind::AddWarrior : SCommand::Kind::RepairAltar;
        }
        else if (word == "enemy")
        {
            // Only the index is checked here; the kind is passed on as written, so a wrong one is
            // not noticed while parsing.
            if (args.size() != 2 || !readNumber(args[0], 0, 1000, number))
                return fail("enemy <enemy point index> <kind>");
            command.kind = SCommand::Kind::AddEnemy;
            command.key = static_cast<int>(number);
            command.what = args[1];
        }
        else if (word == "damage")
        {
            // The number comes second here, after the node, while in "enemy" and "drag" it comes
            // first.
            if (args.size() != 2 || !readNumber(args[1], 0, 1000000, number))
                return fail("damage <enemy> <amount>");
            command.kind = SCommand::Kind::Damage;
            command.node = args[0];
            command.key = static_cast<int>(number);
        }
        else if (word == "freeze" || word == "send_warrior" || word == "heal")
        {
            if (args.size() != 1)
                return fail(word + " <unit>");
            command.kind = word == "freeze"         ? SCommand::Kind::Freeze
                           : word == "send_warrior" ? SCommand::Kind::SendWarrior
                                                    : SCommand::Kind::Heal;
            command.node = args[0];
        }
        else if (word == "cast")
        {
            // The spell is matched against these three words exactly, in lower case.
            if (args.size() != 1 || (args[0] != "speed" && args[0] != "grow" && args[0] != "attack"))
                return fail("cast speed|grow|attack");
            command.kind = SCommand::Kind::Cast;
            command.what = args[0];
        }
        else if (word == "workers")
        {
            if (args.size() != 1 || !readNumber(args[0], 0, 1000, number))
                return fail("workers <count>");
            command.kind = SCommand::Kind::Workers;
            command.key = static_cast<int>(number);
        }
        else if (word == "press_object" || word == "cancel_object")
        {
            if (args.size() != 1 || !readNumber(args[0], 0, 100000, number))
                return fail(word + " <map object index>");
            command.kind = word == "press_object" ? SCommand::Kind::PressObject : SCommand::Kind::CancelObject;
            command.key = static_cast<int>(number);
        }
        else if (word == "dump")
        {
            if (!args.empty())
                return fail("dump takes nothing");
            command.kind = SCommand::Kind::Dump;
        }
        else
        {
            return fail("unknown command " + word);
        }
        // Reached only when a branch has accepted the line; the failing ones have returned by now.
        commands.push_back(command);
    }
    return true;
}

// actual stands on the left: for "<" the answer is whether actual is less than expected.
bool compareValues(const std::string& actual, const std::string& op, const std::string& expected)
{
    // Works on the text even when both sides are numbers: "120" contains "12". An empty expected
    // text is found in any actual one.
    if (op == "contains")
        return actual.find(expected) != std::string::npos;
    double a = 0, b = 0;
    // Both sides must read as numbers in full; then "10" equals "10.0". If either does not, as
    // with "gold", equality goes by the exact text.
    const bool numbers = readDouble(actual, a) && readDouble(expected, b);
    if (op == "==")
        return numbers ? a == b : actual == expected;
    if (op == "!=")
        return numbers ? a != b : actual != expected;
    // Texts have no order here, so "null" is neither "<" nor ">=" 5: a false answer to one does
    // not mean the opposite holds.
    if (!numbers)
        return false;
    if (op == "<")
        return a < b;
    if (op == "<=")
        return a <= b;
    if (op == ">")
        return a > b;
    if (op == ">=")
        return a >= b;
    return false;
}
} // namespace game::runner
