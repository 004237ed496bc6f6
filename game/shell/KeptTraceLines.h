#pragma once

#include "engine/core/Logger.h"

namespace game
{
// Writes one of the game's trace lines ("111", "222", "333" around the
// window set-up, "@@@@@@@@swamp node constructor", "__________snd stop1___________"
// and the like).  They read like debugging leftovers but are kept on
// purpose as marks in the game's log, which people and tools read line by
// line: each stays word for word and at its place.
inline void logKeptTraceLine(const char* text)
{
    ketra::logLine(text, ketra::LOG_INFO);
}
} // namespace game
