/*
 * Moves three natives' figures from the castle to a far point and tells the scene when the level
 * may end. After bind, the owner calls send and advance on each tick with its own step timer: send
 * starts the figures by time, advance moves those already sent and hides the ones that arrive.
 * Both can reach finish, which acts once per bind.
 */
#include "game/scripts/NativesWalkOff.h"

#include "engine/core/Logger.h"
#include "game/gameplay/GamePlayScene.h"
#include "game/level/ObjectAborigenNode.h"
#include "game/level/ObjectCastleNode.h"
#include "game/units/PeopleNode.h"

using namespace ketra;

namespace game
{
// Clears the sent and finished flags, so one object can be bound again for a new walk. With a null
// scene the three entries stay null and are logged.
void CNativesWalkOff::bind(GGamePlayScene* scene, u32 objectA, u32 objectB, u32 objectC, bool allowEndOnFinish)
{
    m_scene = scene;
    m_allowEndOnFinish = allowEndOnFinish;
    m_finished = false;
    const u32 objects[3] = {objectA, objectB, objectC};
    for (u32 i = 0; i < 3; ++i)
    {
        m_sent[i] = false;
        m_natives[i] = nullptr;
        if (scene && objects[i] < scene->getMapObjects().size())
            m_natives[i] = ketra::scene::nodeCast<GObjectAborigenNode>(scene->getMapObjects()[objects[i]]);
        // The two warnings differ in effect: an entry that is not a native is null and counts as
        // rescued, while a native without a figure stays bound, so allRescued still waits for it.
        if (!m_natives[i])
            logLine(core::stringc("Closing walk: map object ") + core::stringc(objects[i]) +
                        " is not a native; its walk is skipped",
                    LOG_WARNING);
        else if (!m_natives[i]->getWorker())
            logLine(core::stringc("Closing walk: the native of map object ") + core::stringc(objects[i]) +
                        " has no figure; its walk is skipped",
                    LOG_WARNING);
    }
}

bool CNativesWalkOff::allRescued() const
{
    for (GObjectAborigenNode* native : m_natives)
        if (native && !native->isRescued())
            return false;
    return true;
}

GPeopleNode* CNativesWalkOff::getFigure(u32 i) const
{
    GObjectAborigenNode* native = getNative(i);
    return native ? native->getWorker() : nullptr;
}

void CNativesWalkOff::sendOne(u32 i, s32 toPoint)
{
    // Marked before the checks, so a missing figure is not tried again on the next tick.
    m_sent[i] = true;
    GPeopleNode* figure = getFigure(i);
    if (!figure || !m_scene)
        return;
    GObjectCastleNode* castle = m_scene->getCastle();
    figure->setVisible(true);
    figure->moveTo(castle ? castle->getPointId() : 0, toPoint, m_scene->getLevelGraph(), core::vector3df(0, 0, 0));
}

void CNativesWalkOff::send(u32& stepTimer, s32 toPoint, bool resetTimerFirst, bool stopUnits)
{
    if (!m_sent[0])
    {
        // The walk ends by itself: the level's end waits for it.
        if (m_scene)
            m_scene->setClosingScenePlaying(true);
        // Both paths leave the timer at zero; the flag only decides what it holds while
        // stopAllUnits runs. With zero here, neither test below can pass in this tick.
        if (resetTimerFirst)
            stepTimer = 0;
        if (m_scene && stopUnits)
            m_scene->stopAllUnits();
        stepTimer = 0;
        sendOne(0, toPoint);
    }
    // Both delays count from the first figure's start. A tick that takes the timer from 1400 to
    // 3100 sends the second and third together.
    if (stepTimer >= 1500 && !m_sent[1])
        sendOne(1, toPoint);
    if (stepTimer >= 3000 && !m_sent[2])
    {
        sendOne(2, toPoint);
        // Without a figure the last walk is over as soon as it starts.
        if (!getFigure(2))
            finish(stepTimer);
    }
}

void CNativesWalkOff::finish(u32& stepTimer)
{
    // A repeated call must not reset a timer that the script already uses for its next wait.
    if (m_finished)
        return;
    m_finished = true;
    stepTimer = 0;
    if (m_scene && m_allowEndOnFinish)
        m_scene->setLevelMayEnd(true);
}

u32 CNativesWalkOff::advance(u32 elapsedMs, u32& stepTimer)
{
    u32 arrived = 0;
    for (u32 i = 0; i < 3; ++i)
    {
        GPeopleNode* figure = getFigure(i);
        if (!m_sent[i] || !figure || !figure->isVisible())
            continue;
        // True means the figure is still walking. An arrived figure is hidden, and the visibility
        // test above then skips it, so its bit is reported once. Figures 1 and 2 arriving together
        // give 2 | 4 = 6.
        if (figure->update(elapsedMs))
            continue;
        figure->setVisible(false);
        arrived |= 1u << i;
        if (i == 2)
            finish(stepTimer);
    }
    return arrived;
}
} // namespace game
