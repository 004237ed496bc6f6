#pragma once

#include "game/scripts/LaterLevelScript.h"

namespace game
{
// Level 23: an ent walks in at the start, and another 8 seconds of empty map
// after the last one came, until ten enemies have fallen.
class QXTutorial_level23 : public QXLaterLevelScript
{
public:
    static constexpr ketra::u32 kEmptyMapMs = 8000;
    static constexpr ketra::s32 kLastKill = 10;

    QXTutorial_level23(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                       ketra::scene::CSceneManager* sceneManager, bool mostDerived = true);

    void init(GGamePlayScene* scene) override;
    bool update(ketra::u32 elapsedMs) override;

private:
    ketra::s32 kills() const;
};
} // namespace game
