#pragma once

#include <optional>

#include "engine/core/Types.h"

namespace game
{
class QXLaterLevelScript;

// The great tree by the swamp, as the levels that have one play it, on the
// script's own step (1 to 5) and step timer:
//   1. an enemy takes the field by the tree (field 2): the tree withers
//      (level root › "big_tree" › "img" plays "down");
//   2. the map is cleared of enemies;
//   3. the swamp (a map object that takes rain once no enemy lives) is
//      cleared: the tree stands again ("up") and the step timer restarts;
//   4. the step timer grows by each update's time and at the delay the
//      scroll is found (a script that also runs its step timer itself makes
//      it count twice here);
//   5. nothing more.
// With hints the player is told at 1 (a hint that hides itself after seven
// seconds) and at 2 (a hint that stays until the tree stands again).
class CBigTreeSequence
{
public:
    // The field an enemy must take for the tree to wither.
    static constexpr ketra::u32 kTreeField = 2;

    struct SHints
    {
        const char* witheredKey; // shown at step 1, hides itself
        const char* waterKey;    // shown at step 2, stays until step 3
        const char* speaker;
    };

    CBigTreeSequence(ketra::u32 swampIndex, ketra::u32 delayMs, std::optional<SHints> hints = std::nullopt)
        : m_swampIndex(swampIndex), m_delayMs(delayMs), m_hints(hints)
    {
    }

    // The row of the script's current step, then the hint timer.  Call it
    // once per update, past the script's frame gate.
    void update(QXLaterLevelScript& script, ketra::u32 elapsedMs);

    ketra::u32 getSwampIndex() const { return m_swampIndex; }
    ketra::u32 getDelayMs() const { return m_delayMs; }
    // The timer of the self-hiding hint; 0 while none is up.
    ketra::s32 getHintTimer() const { return m_hintTimer; }

private:
    void step(QXLaterLevelScript& script, ketra::u32 elapsedMs);

    ketra::u32 m_swampIndex;
    ketra::u32 m_delayMs;
    std::optional<SHints> m_hints;
    ketra::s32 m_hintTimer = 0;
};
} // namespace game
