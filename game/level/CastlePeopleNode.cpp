#include "game/level/CastlePeopleNode.h"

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
    logLine("destr man", LOG_INFO);
}

scene::CBaseNode* GCastlePeopleNode::clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) const
{
    return scene::cloneNode(*this, parent, sceneManager);
}

void GCastlePeopleNode::stopWorkSound()
{
    if (!workSound)
        return;
    logLine("__________snd stop1___________", LOG_INFO);
    workSound->stop(0);
    workSound = nullptr;
    logLine("__________snd stop2___________", LOG_INFO);
}
} // namespace game
