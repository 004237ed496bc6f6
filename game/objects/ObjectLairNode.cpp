/*
 * Supplies a three-worker site with the lair's figures and stages and adds two touches of its own:
 * a title chosen by the look, and snow on some levels. init puts the snow on and beforeStage takes
 * it off.
 */
#include "game/objects/ObjectLairNode.h"

#include <cstring>

#include "game/level/LevelServices.h"
#include "game/level/MapObjectIdentities.h"

using namespace ketra;

namespace game
{
namespace
{
// Each row starts from the state the row before it ends in, so the picture steps 1, 2, 3, 4. The
// number of rows is repeated in kTraits and must be changed with them.
const SSiteStage kLairStages[] = {{15000, "1", "2"}, {10000, "2", "3"}, {5000, "3", "4"}};

// The looks of the lairs of the other enemies and their titles.
struct SLairLook
{
    const char* look;
    const char* titleKey;
};
const SLairLook kLairLooks[] = {
    {"lair_yeti", "Lair_yeti"},
    {"lair_ent", "Lair_ent"},
    {"lair_golem", "Lair_golem"},
    {"lair_birdman", "Lair_birdman"},
};
} // namespace

// Matched to SSiteTraits by position; the 3 after kLairStages is its row count.
const SSiteTraits GObjectLairNode::kTraits = {
    mapObjectIdentity(MO_LAIR),
    false,
    "food",
    10,
    20000,
    kLairStages,
    3,
    {core::vector3df(0, 0, 0), core::vector3df(20, 0, 0), core::vector3df(40, 0, 0)},
    {"right_top", "top", "left_top"},
    true,
    true,
    false,
    false,
    "cur wor ",
    core::vector2df(35, 40),
    "Lair",
    false,
    false,
    core::vector2df(0, 0),
};

GObjectLairNode::GObjectLairNode(const content::SContentRef& ref, scene::CBaseNode* parent,
                                 scene::CSceneManager* sceneManager)
    : GThreeWorkerSite(ref, parent, sceneManager, kTraits)
{
}

scene::CBaseNode* GObjectLairNode::clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) const
{
    return scene::cloneNode(*this, parent, sceneManager);
}

void GObjectLairNode::init(GLevelServices* scene)
{
    GThreeWorkerSite::init(scene);
    // Without a scene the level counts as 0 and no snow is shown; levels 31 and 40 are both
    // included.
    const s32 level = scene ? scene->getLevelNumber() : 0;
    if (level >= 31 && level <= 40)
        showIt("snow", true);
}

const char* GObjectLairNode::titleKey() const
{
    // The look's name must match a row exactly. Any other name, "lair" among them, falls back to
    // the title in the traits.
    const core::stringc& look = getTemplateName().getText();
    for (const SLairLook& other : kLairLooks)
        if (look == other.look)
            return other.titleKey;
    return m_traits.titleKey;
}

// The stage is recognised by its end state "3", so renaming that state in kLairStages means
// changing it here too.
void GObjectLairNode::beforeStage(const SSiteStage& stage)
{
    // The snow goes with the second stage.
    if (std::strcmp(stage.to, "3") == 0)
        showIt("snow", false);
}
} // namespace game
