/*
 * Runs a crystal with two phases, told apart by m_active. While it is true the crystal is a
 * three-worker building site; complete clears it, counts the repair and restores the fields. From
 * then on applyWeather accepts a sun cloud, and update waits for its effect to end, releases it
 * and restores the fields again. The crystal keeps its focus bubble in both phases, but the text
 * and the cursor change.
 */
#include "game/objects/ObjectCrystalNode.h"

#include <cmath>

#include "engine/content/Dictionary.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/scene/TextNode.h"
#include "game/level/LevelServices.h"
#include "game/level/FieldNode.h"
#include "game/level/MapObjectIdentities.h"
#include "game/level/NodeParts.h"
#include "game/units/WeatherNode.h"
#include "game/units/WeatherTowerNode.h"

using namespace ketra;

namespace game
{
namespace
{
// The number after this table in kTraits is its length, so a stage added or removed here must
// change that 3 as well.
const SSiteStage kCrystalStages[] = {{30000, "1", "2"}, {20000, "2", "3"}, {10000, "3", "4"}};
constexpr f32 kSunMs = 3000;
} // namespace

const SSiteTraits GObjectCrystalNode::kTraits = {
    mapObjectIdentity(MO_CRYSTAL),
    false,
    "gold",
    20,
    40000,
    kCrystalStages,
    3,
    {core::vector3df(0, 0, 0), core::vector3df(20, 0, 0), core::vector3df(40, 0, 0)},
    {"right_top", "top", "left_top"},
    false,
    true,
    true,
    true,
    nullptr,
    core::vector2df(60, 60),
    "Crystal",
    true,
    false,
    core::vector2df(0, 0),
};

GObjectCrystalNode::GObjectCrystalNode(const content::SContentRef& ref, scene::CBaseNode* parent,
                                       scene::CSceneManager* sceneManager)
    : GThreeWorkerSite(ref, parent, sceneManager, kTraits)
{
}

scene::CBaseNode* GObjectCrystalNode::clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) const
{
    return scene::cloneNode(*this, parent, sceneManager);
}

void GObjectCrystalNode::restoreFields()
{
    if (!m_gameScene)
        return;
    for (GFieldNode* field : m_gameScene->getFields())
        field->restore();
}

bool GObjectCrystalNode::onClick()
{
    // A repaired crystal still takes input for its bubble, so the click has to be refused here or
    // it would reach the site's work order.
    if (!m_active)
        return false;
    return GThreeWorkerSite::onClick();
}

void GObjectCrystalNode::complete()
{
    showWorkerMarkers(false);
    if (m_gameScene)
        m_gameScene->countRepair();
    // The repaired crystal stays clickable for its bubble; it no longer
    // stands in the way.
    m_active = false;
    // This is the first regrowth and comes with the repair itself; later ones need a sun cloud.
    restoreFields();
    playIt("anim", "work");
    for (const char* name : {"hit", "timing", "g1", "g2", "g3"})
        showIt(name, false);
    sendWorkersHome();
}

bool GObjectCrystalNode::applyWeather(GWeatherNode* cloud, const core::vector3df& point)
{
    // One cloud at a time: while m_weatherNode is set a second is refused, as is any cloud before
    // the repair is done.
    if (!cloud || m_weatherNode || m_active)
        return false;
    scene::CBaseNode* img = part("img");
    if (!img)
        return false;
    // The hit test relies on the absolute transformation, so it is brought up to date first; a
    // stale one would test the point against an old place.
    img->updateAbsoluteTransformation();
    if (!img->isPointInside(core::vector2df(point.x, point.y)))
        return false;
    // Checked after the hit test, and before the cloud is touched, so a cloud of another kind is
    // left as it was.
    if (cloud->getWeatherKind() != WK_SUN)
        return false;
    setWeatherNode(cloud);
    cloud->applyCloud(kSunMs);
    // The cloud's own timing bar is hidden while it works on the crystal.
    if (scene::CControlNode* sprite = cloud->getSprite())
        for (const char* name : {"timing_empty", "timing_full"})
            showPart(sprite, name, false);
    updateAbsoluteTransformation();
    const core::vector3df at = getAbsolutePosition();
    // The sum is rounded to whole pixels: an absolute x of 100.4 gives 165.4 and so 165.
    cloud->placeAt(core::vector2di(static_cast<s32>(std::lround(at.x + 65)), static_cast<s32>(std::lround(at.y))));
    playIt("anim", "work");
    return true;
}

bool GObjectCrystalNode::update(u32 elapsedMs)
{
    // The cloud's timer runs before the site's own update, and the fields are restored in the same
    // update in which the timer ends.
    if (GWeatherNode* cloud = m_weatherNode)
        if (cloud->updateEffectTimer(elapsedMs))
        {
            releaseCloud();
            restoreFields();
        }
    return GThreeWorkerSite::update(elapsedMs);
}

void GObjectCrystalNode::setFocused(bool focused)
{
    GLevelServices* level = m_gameScene;
    if (!level || !m_inputAllowed)
        return;
    m_focusedFlag = focused;
    // Before the repair the cursor offers building, afterwards it offers taking, in step with the
    // two bubble texts below.
    level->setCursor(!focused ? CK_NORMAL : m_active ? CK_BUILD : CK_TAKE);
    showIt("hit", focused);
    scene::CBaseNode* bubble = level->getFocusBubble();
    if (!bubble)
        return;
    const core::vector3df at = getPosition();
    bubble->setPosition(core::vector3df(at.x + 60, at.y + 60, 5100));
    bubble->setVisible(focused);
    for (u32 i = 0; i < bubble->getChildCount(); ++i)
        bubble->getChild(i)->setVisible(false);
    if (m_active)
    {
        // Before the repair the base class fills the bubble, and the sun effect line is left out.
        fillBubble(bubble);
        return;
    }
    IDictionary* dictionary = getEngineRegistry() ? getEngineRegistry()->getDictionary() : nullptr;
    if (auto* line = scene::nodeCast<scene::CTextNode>(bubble->findChild(core::NameId("title_mid"), 1)))
    {
        if (dictionary)
            line->setText(dictionary->getText(core::stringc("Effect_Sun_tower")));
        line->setVisible(true);
    }
    // The altar hint shows where a sun cloud can come from. It is tied to gaining the focus, so
    // losing it does not bring the hint up again.
    if (focused)
        if (GWeatherTowerNode* altar = level->findSunAltar())
            altar->showHint();
}
} // namespace game
