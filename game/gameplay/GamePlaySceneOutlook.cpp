/*
 * Answers questions about what the level script may still bring and ends the level as lost when
 * the outlook is hopeless. The small queries pass the question to m_tutorial and fall back to a
 * fixed answer when no script is running. judgeLevelOutlook asks the GLevelOutlook object for a
 * verdict and opens the notice over the scene if the verdict has text.
 */
#include "engine/core/Logger.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/TextNode.h"
#include "game/gameplay/GamePlayScene.h"
#include "game/level/GraphMov.h"
#include "game/level/LevelOutlook.h"
#include "game/scripts/Tutorial.h"
#include "game/shell/ShellSupport.h"

using namespace ketra;

namespace game
{
// Made on first use and then kept, so later calls get the same object.
GLevelOutlook& GGamePlayScene::getOutlook()
{
    if (!m_outlook)
        m_outlook = std::make_unique<GLevelOutlook>(*this);
    return *m_outlook;
}

bool GGamePlayScene::mayStillSendEnemies() const
{
    // Without a script the answer is true, unlike mayStillUnlockAltar and paidOnceShown, which
    // then answer false.
    return !m_tutorial || m_tutorial->mayStillSendEnemies();
}

const char* GGamePlayScene::kindOfEnemiesStillToCome() const
{
    return m_tutorial ? m_tutorial->kindOfEnemiesStillToCome() : nullptr;
}

u32 GGamePlayScene::enemiesComeWhileFewerThan() const
{
    return m_tutorial ? m_tutorial->enemiesComeWhileFewerThan() : 0;
}

bool GGamePlayScene::mayStillUnlockAltar(s32 weather) const
{
    return m_tutorial && m_tutorial->mayStillUnlockAltar(weather);
}

u32 GGamePlayScene::workersToOpen(const GObjectNode& object) const
{
    return m_tutorial ? m_tutorial->workersToOpen(object) : 0;
}

bool GGamePlayScene::paidOnceShown(const GObjectNode& object) const
{
    return m_tutorial && m_tutorial->paidOnceShown(object);
}

const GObjectNode* GGamePlayScene::pickupShownBy(const GResourceNode& pickup) const
{
    if (!m_tutorial)
        return nullptr;
    // The script is asked by position in m_pickups, not by pointer: the third pickup is asked for
    // as 2. A pickup not in the list gives null.
    for (u32 i = 0; i < m_pickups.size(); ++i)
        if (m_pickups[i] == &pickup)
            return m_tutorial->pickupShownBy(i);
    return nullptr;
}

void GGamePlayScene::judgeLevelOutlook()
{
    if (m_levelLost || m_levelEnded || m_waitingForStart || !m_graph || !m_graph->getObjectives())
        return;
    const core::stringw text = getOutlook().judge();
    if (text.empty())
        return;
    // Set before the notice opens, so the next call stops at the first test and the notice is not
    // opened again.
    m_levelLost = true;
    CLogger::getInstance()->log(core::stringw(u"Level lost: ") + text, LOG_INFO);
    scene::CSceneNode* notice = shell::openOver(this, u"scenes/LevelLostScene.kscn", true, "NoTransTo", "NavTo");
    scene::CBaseNode* root = notice ? notice->findChild(core::NameId("Scene"), 1) : nullptr;
    if (auto* question = scene::nodeCast<scene::CTextNode>(root ? root->findChild(core::NameId("Question"), 1) : nullptr))
        question->setText(shell::escapeDictionaryText(text));
    // The level stands still under the notice: it is drawn once, veil and
    // all, and that picture stands for it until the notice goes.
    scene::CSceneManager* manager = getSceneManager();
    if (scene::CBaseNode* veil = root ? root->findChild(core::NameId("Veil"), 1) : nullptr; veil && manager)
        manager->holdPictureUnder(veil);
}
} // namespace game
