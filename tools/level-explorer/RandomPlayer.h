#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tools/level-explorer/ExplorerSession.h"

namespace game::runner
{
// A curious player who presses whatever the screen offers, drawn from a
// seed: a building on a free place, an upgrade, pulling a building down, a
// warrior trained or sent at an enemy, a map object, a pickup, a spell, a
// harvest, a cloud put somewhere.  A random number of such steps, each at a
// random time after the one before; then it hands the level over.  The same
// seed on the same level makes the same presses.
class CRandomPlayer
{
public:
    CRandomPlayer(CSession& session, std::uint32_t seed);

    // Plays the steps; bought gets the presses that bought something, as an
    // opening's lines name them.  Stops early when the level is over.
    void play(std::vector<std::string>& bought);

    // The most steps, and the longest wait before one, in game time.
    static constexpr unsigned kMostSteps = 10;
    static constexpr unsigned kLongestWaitMs = 12000;

private:
    // One step: a kind of press the screen offers now, then one of its
    // kind; false when the screen offered nothing.
    bool step(std::vector<std::string>& bought);
    size_t pick(size_t count);
    void build(const std::string& place, std::vector<std::string>& bought);
    // The press that ends a selection or a menu, as the player's pointer
    // leaves it.
    void letGo();

    CSession& m_session;
    std::mt19937 m_random;
};
} // namespace game::runner
