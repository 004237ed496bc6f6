#pragma once

#include "engine/core/Types.h"

namespace game
{
class GGamePlayScene;
class GObjectAborigenNode;
class GPeopleNode;

// The closing walk of three rescued natives that two levels play before the
// level may end: the figures leave the castle one after the other (at 0,
// 1500 and 3000 ms of the level's step timer) for a far point of the map;
// the script moves them itself, since the level stands still by then, and
// lets the level end once the third figure is out of sight.  Once sent, the
// walk is the level's closing scene: the end of a level whose goals are met
// waits for it (within the scene's own bound).
class CNativesWalkOff
{
public:
    // Takes the natives of three map objects (A, B, C); an entry that is
    // missing or not a native is logged and skipped: its walk counts as
    // done at once.
    // With allowEndOnFinish the level may end as soon as the third figure
    // is done; without it the level script decides when.
    void bind(GGamePlayScene* scene, ketra::u32 objectA, ketra::u32 objectB, ketra::u32 objectC,
              bool allowEndOnFinish = true);

    // True when each bound native has reached the castle (a missing one
    // counts as rescued).
    bool allRescued() const;

    // One tick of the sending: the first figure leaves at once (the units
    // are stopped then and the step timer reset; with resetTimerFirst the
    // timer is reset before the units stop; without stopUnits the units
    // go on), the second at 1500 ms, the third at 3000 ms of the step timer.
    void send(ketra::u32& stepTimer, ketra::s32 toPoint, bool resetTimerFirst, bool stopUnits = true);
    // One tick of the arrivals: each sent, visible figure walks one step;
    // a finished walk hides it; when the third is done the step timer is
    // reset (and the level may end, if bound so).  Answers the figures that
    // arrived in this tick, bit i for figure i.
    ketra::u32 advance(ketra::u32 elapsedMs, ketra::u32& stepTimer);

    bool wasSent(ketra::u32 i) const { return i < 3 && m_sent[i]; }
    bool isFinished() const { return m_finished; }
    GObjectAborigenNode* getNative(ketra::u32 i) const { return i < 3 ? m_natives[i] : nullptr; }
    GPeopleNode* getFigure(ketra::u32 i) const;

private:
    void sendOne(ketra::u32 i, ketra::s32 toPoint);
    void finish(ketra::u32& stepTimer);

    GGamePlayScene* m_scene = nullptr;
    GObjectAborigenNode* m_natives[3] = {};
    bool m_sent[3] = {};
    bool m_finished = false;
    bool m_allowEndOnFinish = true;
};
} // namespace game
