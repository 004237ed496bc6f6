#pragma once

#include "game/objects/ThreeWorkerSite.h"

namespace game
{
// A stone block on a route that three workers push away together.  It
// costs nothing and has no timed work: one or two workers wait at it,
// protected from enemies; the third starts the push, the three ride with
// the block for 3000 ms, the block is gone, and 500 ms later the workers
// are set down and walk home.  A cancel button sends waiting workers home.
class GObjectStoneBlockNode : public GThreeWorkerSite
{
    KETRA_TYPE_IDENTITY(TypeIds::ObjectStoneBlockNode, GObjectNode, "GObjectStoneBlockNode", "GObjectStoneBlockNode")

public:
    static const SSiteTraits kTraits;

    GObjectStoneBlockNode(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                          ketra::scene::CSceneManager* sceneManager);
    ketra::scene::CBaseNode* clone(ketra::scene::CBaseNode* parent = nullptr,
                                   ketra::scene::CSceneManager* sceneManager = nullptr) const override;

    bool update(ketra::u32 elapsedMs) override;
    void init(GLevelServices* scene) override;
    bool onClick() override;
    void onWorkerArrived(GCastlePeopleNode* worker) override;
    void onWorkerLeft(GCastlePeopleNode* worker) override;

    void startPush();
    void stopAllWork() override;

    bool isPushing() const { return m_pushing; }
    // The push has ended and the pushers still stand on the block.
    bool isPushDone() const { return m_pushDone; }
    // The block has been pushed away; it stays so for the rest of the level.
    bool isPushedAway() const { return m_pushedAway; }

protected:
    void workPosition(ketra::u32 index, ketra::core::vector3df& offset, ketra::core::stringc& facing) const override;
    ketra::s32 neededCount() const override { return 3 - m_working; }
    bool needUnmet() const override;

private:
    bool hasLeftPart() const;
    void playOwn(const char* state);
    // A worker riding on the block goes back where he came from.
    void setDown(GCastlePeopleNode* worker);

    ketra::scene::CBaseNode* m_savedParent = nullptr;
    bool m_pushing = false;
    ketra::s32 m_pushTimer = 0;
    bool m_pushDone = false;
    bool m_pushedAway = false;
};
} // namespace game
