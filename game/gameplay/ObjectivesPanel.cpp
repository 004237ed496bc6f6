#include "engine/audio/SoundManager.h"
#include "engine/core/Logger.h"
#include "engine/device/KetraDevice.h"
#include "engine/scene/TextNode.h"
#include "game/gameplay/GamePlayScene.h"
#include "game/level/GraphMov.h"
#include "game/level/LevelObjectives.h"
#include "game/level/SoundCues.h"

using namespace ketra;

// The objectives panel of the HUD.  Its lines are known only by their
// names: line n shows the objective at index n - 1 of the level's list, the
// lines of the objectives waiting beyond the third are hidden ("task4" comes
// in next), and a finished line is hidden and named "task0".

namespace game
{
namespace
{
core::NameId lineName(u32 number)
{
    return core::NameId((core::stringc("task") + core::stringc(number)).c_str());
}

void playOn(scene::CBaseNode* node, const char* state)
{
    if (node)
        node->playState(core::NameId(state));
}
} // namespace

scene::CBaseNode* GGamePlayScene::panelLine(u32 number)
{
    scene::CBaseNode* line = m_hud ? m_hud->findChild(lineName(number), 1) : nullptr;
    if (!line && !m_missingLineReported)
    {
        // Said once: the panel runs every tick.
        m_missingLineReported = true;
        logLine(core::stringc("Objectives panel: the HUD has no line \"task") + core::stringc(number) +
                    "\"; the lines it lacks are skipped",
                LOG_ERROR);
    }
    return line;
}

void GGamePlayScene::updateObjectivesPanel()
{
    if (m_levelEnded || !m_graph || !m_graph->getObjectives())
        return;
    const GLevelObjectives& objectives = *m_graph->getObjectives();
    const u32 total = objectives.size();
    const u32 shown = total < 3 ? total : 3;
    for (u32 i = 0; i < shown; ++i)
    {
        ILevelObjective* objective = objectives[i];
        if (objective->isComplete(this))
        {
            // One per update: the lines after it are written next time.
            completeObjective(i, total);
            return;
        }
        scene::CBaseNode* line = panelLine(i + 1);
        if (!line)
            continue;
        if (auto* text = scene::nodeCast<scene::CTextNode>(line))
            text->setText(objective->getProgressText(this));
        if (scene::CBaseNode* mark = line->findChild(core::NameId("m"), 1))
            mark->setVisible(true);
    }
}

void GGamePlayScene::completeObjective(u32 index, u32 total)
{
    playCue(SoundCueIds::TaskReady);
    if (scene::CBaseNode* line = panelLine(index + 1))
    {
        line->setVisible(false);
        line->setName(core::NameId("task0"));
    }
    if (total == 1)
        m_levelEnded = true;
    if (index == 0 && total >= 4)
        playCue(SoundCueIds::AddTask);

    // The visible lines below move up one place.
    const u32 lastShown = total < 3 ? total : 3;
    for (u32 number = index + 2; number <= lastShown; ++number)
    {
        scene::CBaseNode* line = panelLine(number);
        playOn(line, number == 2 ? "2-1" : "3-2");
        if (line)
            line->setName(lineName(number - 1));
    }
    // The first waiting objective comes in at place 3, and the waiting
    // lines behind it move up one name.
    if (total >= 4)
    {
        scene::CBaseNode* incoming = panelLine(4);
        playOn(incoming, "1-3");
        if (incoming)
            incoming->setVisible(true);
        for (const char* star : {"new_task_star1", "new_task_star2", "new_task_star3"})
            playOn(hudChild(star), "work");
        if (incoming)
            incoming->setName(lineName(3));
        for (u32 number = 5; number <= total; ++number)
            if (scene::CBaseNode* waiting = panelLine(number))
                waiting->setName(lineName(number - 1));
    }

    m_graph->getObjectives()->take(index).reset();
}
} // namespace game
