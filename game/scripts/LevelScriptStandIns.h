#pragma once

#include "game/scripts/Tutorial.h"

namespace game
{
// Placeholder scripts for the levels whose own script is not written yet:
// each only opens its level's dialog.  When a level's real class
// (game/scripts/TutorialLevel<N>.h) is added, its line below goes and its
// header is included in LevelScripts.cpp.
#define GAME_STAND_IN_SCRIPT(N)                                                                                        \
    class QXTutorial_level##N : public QXTutorial                                                                      \
    {                                                                                                                  \
    public:                                                                                                            \
        QXTutorial_level##N(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,                   \
                            ketra::scene::CSceneManager* sceneManager, bool mostDerived = true)                        \
            : QXTutorial(ref, parent, sceneManager, mostDerived)                                                       \
        {                                                                                                              \
            levelNumber = N;                                                                                           \
        }                                                                                                              \
        void init(GGamePlayScene* playScene) override                                                                  \
        {                                                                                                              \
            QXTutorial::init(playScene);                                                                               \
            startDialog("teacher", "worker");                                                                          \
        }                                                                                                              \
        bool update(ketra::u32) override { return true; }                                                             \
    };

// levels 18-24
// (end of levels 18-24)
// levels 25-30
// (end of levels 25-30)
// levels 31-35
// (end of levels 31-35)
// levels 36-40
// (end of levels 36-40)
// levels 41-45
// (end of levels 41-45)
// levels 46-50
// (end of levels 46-50)
#undef GAME_STAND_IN_SCRIPT
} // namespace game
