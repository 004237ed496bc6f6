// Command scripts of the headless level runner from arbitrary bytes: a
// script is read whole or refused with a reason; every command read names
// a line of the script and a command word, and its comparisons answer for
// any texts; never a crash, a hang or a leak.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/level-runner/RunnerScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<game::runner::SCommand> commands;
    std::string error;
    const bool read = game::runner::parseScript(text, commands, error);
    if (!read && error.empty())
        __builtin_trap();

    size_t lines = 1;
    for (const char c : text)
        lines += c == '\n';
    for (const game::runner::SCommand& command : commands)
    {
        const char* word = game::runner::commandWord(command.kind);
        if (!word || !*word || command.line < 1 || static_cast<size_t>(command.line) > lines || command.repeat == 0)
            __builtin_trap();
        game::runner::isPlayerCommand(command.kind);
        if (!command.op.empty())
            game::runner::compareValues(command.path, command.op, command.value);
    }
    // Comparisons of the input's own halves, with each operator.
    const std::string first = text.substr(0, size / 2);
    const std::string second = text.substr(size / 2);
    for (const char* op : {"==", "!=", "<", "<=", ">", ">=", "contains"})
        game::runner::compareValues(first, op, second);
    return 0;
}
