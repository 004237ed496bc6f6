#pragma once

#include <string>

namespace game::runner
{
class CLevelRunner;

// The medal a play declares on its first line, "# medal: gold", "silver" or
// "bronze": 1, 2 or 3 as the level counts medals; 0 when the line is
// missing or names none.
int declaredMedal(const std::string& script);

// The name of a medal as the level counts it ("gold" for 1).
const char* medalName(int medal);

// Whether a win at that game time came too quickly for the level: past the
// three teaching levels a play that wins in under a fifth of the gold time
// shows a level that asks too little of its player.
bool wonTooQuickly(int level, double wonMs, double goldMs);

// How long after its goals are met a level's results may take to open: the
// longest the level may hold its end (5 s, or 15 s while its closing scene
// plays; the dump's "end.holdBound"), then the 4 s of fireworks and a second
// to spare.
unsigned resultsWaitMs(double holdBoundMs);

// Judges a play that ran clean: the level must never have been called lost
// (the notice that it can no longer be won), must have ended won and opened its
// results within resultsWaitMs of game time of its goals being met (the verdict
// waits that long for them), the win must come before the level's bronze time and earn at least
// the declared medal, and not too quickly (wonTooQuickly).  report gets one line: the game time of the win, the
// medal and the level's medal times, or why the play is no win.
bool judgeWin(CLevelRunner& runner, int declared, std::string& report);
} // namespace game::runner
