/*
 * Builds, copies and tears down a castle worker, and cuts its work sound on request; the states
 * and timers in its fields are driven by the castle.
 */
#include "game/level/CastlePeopleNode.h"
#include "game/shell/KeptTraceLines.h"

#include "engine/audio/SoundCue.h"
#include "engine/core/Logger.h"

using namespace ketra;

namespace game
{
GCastlePeopleNode::GCastlePeopleNode(const content::SContentRef& ref, scene::CBaseNode* parent,
                                     scene::CSceneManager* sceneManager)
    : GPeopleNode(ref, parent, sceneManager)
{
}

GCastlePeopleNode::~GCastlePeopleNode()
{
    workSound = nullptr;
    logKeptTraceLine("destr man");
}

scene::CBaseNode* GCastlePeopleNode::clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) const
{
    return scene::cloneNode(*this, parent, sceneManager);
}

void GCastlePeopleNode::stopWorkSound()
{
    // A worker without a sound returns here, so repeated calls do nothing and log nothing.
    if (!workSound)
        return;
    logKeptTraceLine("__________snd stop1___________");
    workSound->stop(0);
    workSound = nullptr;
    logKeptTraceLine("__________snd stop2___________");
}
} // namespace game
