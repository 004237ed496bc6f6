#pragma once

#include "game/shell/BaseScene.h"
#include "game/shell/ProfileNotices.h"

namespace game
{
// The scene shown after a won level.  The level hands its results over
// through the setters before it opens the scene; on opening, the scene
// fills its texts, shows the medal, records the medal and the achievement
// counters in the active player's profile, shows the achievement medals
// won in this level and opens the next level on the map.
class GLevelResultsScene : public GBaseScene
{
    KETRA_NODE_TYPE_IDENTITY(TypeIds::LevelResultsScene, GBaseScene, "GLevelResultsScene")

public:
    // One achievement counter: its profile key, its tiers (highest first)
    // and the medal image of each tier.
    struct SAchievement
    {
        const char* key;
        ketra::u32 thresholds[3];
        const char16_t* images[3];
    };
    static constexpr ketra::u32 ACHIEVEMENT_COUNT = 6;
    static const SAchievement kAchievements[ACHIEVEMENT_COUNT];

    GLevelResultsScene(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                       ketra::scene::CSceneManager* sceneManager);

    ketra::scene::CBaseNode* clone(ketra::scene::CBaseNode* parent = nullptr,
                                   ketra::scene::CSceneManager* sceneManager = nullptr) const override;
    // Binds "Scene".
    void onLoaded() override;
    // Does nothing.
    bool update(ketra::u32 elapsedMs) override;
    // Keys do nothing here.
    bool onKeyUp(ketra::CEventInputKeyUp* event) override;

    bool OnEventSceneNotifyNavigatePreview(ketra::CEventNodeSceneTransitionNotify* event) override;
    // Once the results are in, says over them when they could not be saved.
    bool OnEventSceneNotifyNavigateComplete(ketra::CEventNodeSceneTransitionA* event) override;
    bool OnEventSceneNotifyPress(ketra::CEventNodeButtonNotify* event) override;

    void setLevelCompleted(bool completed) { m_levelCompleted = completed; }
    void setPlayTime(ketra::f32 milliseconds) { m_playTime = milliseconds; }
    void setLevelIndex(ketra::s32 index) { m_levelIndex = index; }
    void setMedal(ketra::s32 medal) { m_medal = medal; }
    void setResourcesCollected(ketra::s32 count) { m_resourcesCollected = count; }
    void setBuildingsBuilt(ketra::s32 count) { m_buildingsBuilt = count; }
    void setEnemiesKilled(ketra::s32 count) { m_enemiesKilled = count; }
    void setFoodCollected(ketra::s32 count) { m_foodCollected = count; }
    void setGoldCollected(ketra::s32 count) { m_goldCollected = count; }
    void setRescuedCount(ketra::s32 count) { m_rescuedCount = count; }
    void setRepairedCount(ketra::s32 count) { m_repairedCount = count; }

    ketra::s32 getLevelIndex() const { return m_levelIndex; }
    ketra::s32 getMedal() const { return m_medal; }
    bool isLevelCompleted() const { return m_levelCompleted; }
    ketra::f32 getPlayTime() const { return m_playTime; }
    ketra::s32 getResourcesCollected() const { return m_resourcesCollected; }
    ketra::s32 getBuildingsBuilt() const { return m_buildingsBuilt; }
    ketra::s32 getEnemiesKilled() const { return m_enemiesKilled; }
    ketra::s32 getFoodCollected() const { return m_foodCollected; }
    ketra::s32 getGoldCollected() const { return m_goldCollected; }
    ketra::s32 getRescuedCount() const { return m_rescuedCount; }
    ketra::s32 getRepairedCount() const { return m_repairedCount; }

    // The play time as shown: "MM:SS" below one hour, the whole minutes
    // past it ("65:00").
    static ketra::core::stringw formatPlayTime(ketra::f32 milliseconds);
    // The level value stored after a result: a stored medal is never
    // lowered (1 is the best, 0 means not yet won).
    static ketra::s32 storedLevelValue(bool hasStored, ketra::s32 stored, ketra::s32 medal);

private:
    void showResults();
    ketra::s32 addedValue(ketra::u32 achievement) const;

    ketra::scene::CBaseNode* m_sceneRoot = nullptr;
    ketra::f32 m_playTime = 0.0f;
    ketra::s32 m_levelIndex = 0;
    ketra::s32 m_medal = 3;
    ketra::s32 m_resourcesCollected = 0;
    ketra::s32 m_buildingsBuilt = 0;
    ketra::s32 m_enemiesKilled = 0;
    ketra::s32 m_foodCollected = 0;
    ketra::s32 m_goldCollected = 0;
    ketra::s32 m_rescuedCount = 0;
    ketra::s32 m_repairedCount = 0;
    bool m_levelCompleted = true;
    // How the recorded results were saved, until the player is told.
    notices::ESaveOutcome m_saveOutcome = notices::ESaveOutcome::SAVED;
};
} // namespace game
