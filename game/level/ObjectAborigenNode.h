#pragma once

#include "game/objects/ObjectNode.h"

namespace game
{
class GCastlePeopleNode;

// A figure standing on the level map that runs to the castle on its own as
// soon as the way from its point to the castle is clear: no map object on
// the route is still active and no pickup still lies on it.  The route is
// checked every update while it waits; the update after the check that
// finds it clear starts the walk.  The figure is the node's child "worker";
// its "bubble" shows while it waits.  It shows no hover information of its
// own: the player frees it by clearing the way, not by a press on it.
class GObjectRunnerNode : public GObjectNode
{
public:
    GObjectRunnerNode(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                      ketra::scene::CSceneManager* sceneManager, const SMapObjectIdentity& identity);
    ~GObjectRunnerNode() override;

    void init(GLevelServices* scene) override;
    bool update(ketra::u32 elapsedMs) override;
    // Hides the HUD's focus bubble whatever the argument.
    void setFocused(bool focused) override;

    bool isRunning() const { return m_running; }
    bool hasArrived() const { return m_arrived; }
    // The result of the last route check: true while something is in the way.
    bool isRouteBlocked() const;
    ketra::s32 getCastlePointId() const { return m_castlePointId; }

protected:
    // The walk begins: each kind sets its figure up and sounds its cue
    // around the common start.
    virtual void startRunning() = 0;
    // The figure has reached the castle.
    virtual void arrive() = 0;
    void walkToCastle();

private:
    void checkRoute();
    void passTeleports();

    // Hidden child whose blocked flag holds the last route check.
    ketra::core::ref_ptr<GCastlePeopleNode> m_orderRecord;
    ketra::s32 m_castlePointId = 0;
    bool m_running = false;
    bool m_arrived = false;
    bool m_noRouteLogged = false;
};

// A native: once home it counts as rescued for the level.
class GObjectAborigenNode : public GObjectRunnerNode
{
    KETRA_TYPE_IDENTITY(TypeIds::ObjectAborigenNode, GObjectNode, "GObjectAborigenNode", "GObjectAborigenNode")
public:
    GObjectAborigenNode(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                        ketra::scene::CSceneManager* sceneManager);
    ketra::scene::CBaseNode* clone(ketra::scene::CBaseNode* parent = nullptr,
                                   ketra::scene::CSceneManager* sceneManager = nullptr) const override;

    // True from the moment the way to him is clear and he starts his run to
    // the castle, and still once he is home.
    bool isReached() const { return isRunning() || hasArrived(); }
    bool isRescued() const { return hasArrived(); }

protected:
    void startRunning() override;
    void arrive() override;
};

// A locked worker: once home he is one more worker of the castle.
class GObjectLockedWorkerNode : public GObjectRunnerNode
{
    KETRA_TYPE_IDENTITY(TypeIds::ObjectLockedWorkerNode, GObjectNode, "GObjectLockedWorkerNode",
                        "GObjectLockedWorkerNode")
public:
    GObjectLockedWorkerNode(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                            ketra::scene::CSceneManager* sceneManager);
    ketra::scene::CBaseNode* clone(ketra::scene::CBaseNode* parent = nullptr,
                                   ketra::scene::CSceneManager* sceneManager = nullptr) const override;

    bool isFreed() const { return hasArrived(); }

protected:
    void startRunning() override;
    void arrive() override;
};
} // namespace game
