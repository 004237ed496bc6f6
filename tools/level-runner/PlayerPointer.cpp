#include "tools/level-runner/PlayerPointer.h"

#include <vector>

#include "engine/content/AtlasTexture.h"
#include "engine/core/EventInput.h"
#include "engine/core/RefPtr.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/SceneNode.h"
#include "engine/scene/SpriteNode.h"
#include "game/level/BuildingNode.h"
#include "game/shell/BaseScene.h"

using namespace ketra;

namespace game::runner
{
namespace
{
// The tint alpha at or below which a picture lets the pointer through.
constexpr u32 kSeeThroughAlpha = 20;

// The HUD's panels that cover the map while they are open.
const char* const kPanels[] = {"active_panel",   "tutor_panel",   "start_panel", "tutorial",
                               "tutorial_right", "tutorial_list", "artef_panel"};

scene::CBaseNode* hitIn(scene::CBaseNode* node, const core::vector2df& point, bool drawnLooks);

// The node's own hit: the engine's test, and with drawnLooks a picture
// without a driver texture on its rectangle.
bool ownHit(scene::CBaseNode* node, const core::vector2df& point, bool drawnLooks)
{
    if (node->hitTest(point))
        return true;
    if (!drawnLooks)
        return false;
    if (auto* sprite = scene::nodeCast<scene::CSpriteNode>(node))
        return !scene::driverTextureOf(sprite->getAtlasTexture()) &&
               sprite->getTintColor().getAlpha() > kSeeThroughAlpha && sprite->isPointInside(point);
    auto* control = scene::nodeCast<scene::CControlNode>(node);
    if (!control || !control->isVisible() || !control->canBeHit() || !control->getTemplateRoot())
        return false;
    // A level node whose look is spelled out in its file is hit on that
    // look alone, which the engine's test has answered.
    static const core::NameId kLooks[] = {core::NameId("look"), core::NameId("img")};
    if (scene::nodeCast<GBuildingNode>(control))
        for (const core::NameId& name : kLooks)
            if (scene::CBaseNode* look = control->findChild(name, 1); look && look->isVisible())
                return false;
    return hitIn(control->getTemplateRoot(), point, true) != nullptr;
}

// The pointer test of controls (the node, else the first hit among its
// visible, hittable children).
scene::CBaseNode* hitIn(scene::CBaseNode* node, const core::vector2df& point, bool drawnLooks)
{
    if (!node->isVisible() || !node->canBeHit())
        return nullptr;
    if (ownHit(node, point, drawnLooks))
        return node;
    for (u32 i = 0; i < node->getChildCount(); ++i)
    {
        scene::CBaseNode* child = node->getChild(i);
        if (!child->isVisible() || !child->canBeHit())
            continue;
        if (scene::CBaseNode* hit = hitIn(child, point, drawnLooks))
            return hit;
    }
    return nullptr;
}

SPointerHit takerIn(scene::CBaseNode* node, const core::vector2df& point, bool drawnLooks, const CEvent* press)
{
    auto* control = scene::nodeCast<scene::CControlNode>(node);
    if (control && (!control->isEnabled() || !control->isVisible()))
        return {};
    for (u32 i = node->getChildCount(); i-- > 0;)
    {
        scene::CBaseNode* child = node->getChild(i);
        if (!child->acceptsEvent(press))
            continue;
        const SPointerHit hit = takerIn(child, point, drawnLooks, press);
        if (hit.taker)
            return hit;
    }
    if (!control)
        return {};
    // A game scene takes every press that nothing on it took.
    if (dynamic_cast<GBaseScene*>(control))
        return {control, nullptr};
    if (scene::CBaseNode* drawn = hitIn(control, point, drawnLooks))
        return {control, drawn};
    return {};
}

bool isInside(const scene::CBaseNode* node, const scene::CBaseNode* ancestor)
{
    for (; node; node = node->getParent())
        if (node == ancestor)
            return true;
    return false;
}

// Whether the point lies on a shown part of the node's subtree.
bool coversPoint(scene::CBaseNode* node, const core::vector2df& point)
{
    if (!node->isVisible())
        return false;
    if (node->getBounds().x > 0 && node->getBounds().y > 0 && node->isPointInside(point))
        return true;
    for (u32 i = 0; i < node->getChildCount(); ++i)
        if (coversPoint(node->getChild(i), point))
            return true;
    return false;
}

// The open panel of the HUD drawn over the point, unless the control is
// part of it.
scene::CBaseNode* coveringPanel(scene::CControlNode* control, scene::CBaseNode* hud, const core::vector2df& point)
{
    if (!hud || !hud->isVisible())
        return nullptr;
    static const auto kPanelNames = [] {
        std::vector<core::NameId> names;
        for (const char* name : kPanels)
            names.emplace_back(name);
        return names;
    }();
    for (const core::NameId& name : kPanelNames)
    {
        scene::CBaseNode* panel = hud->findChild(name, 1);
        if (panel && !isInside(control, panel) && coversPoint(panel, point))
            return panel;
    }
    return nullptr;
}
} // namespace

std::string nodeName(const scene::CBaseNode* node)
{
    return node ? std::string(node->getName().getText().c_str()) : std::string("nothing");
}

SPointerHit findPointerHit(scene::CSceneNode* scene, const core::vector2df& point, bool drawnLooks)
{
    if (!scene)
        return {};
    const auto press = core::adopt(new CEventInputMouseLeftDown(static_cast<s32>(point.x), static_cast<s32>(point.y)));
    return takerIn(scene, point, drawnLooks, press.get());
}

std::string pressBlocker(scene::CControlNode* control, scene::CSceneNode* shown)
{
    if (!shown)
        return "no scene takes the pointer while one comes in or goes";
    const scene::CBaseNode* top = control;
    for (const scene::CBaseNode* node = control; node; node = node->getParent())
    {
        top = node;
        if (!node->isVisible())
            return node == control ? "it is hidden" : "it is inside the hidden " + nodeName(node);
        const auto* above = scene::nodeCast<const scene::CControlNode>(node);
        if (!node->canBeHit() || (above && !above->isEnabled()))
            return node == control ? "it is disabled" : "it is inside the disabled " + nodeName(node);
        if (node == shown)
            return std::string();
    }
    if (top == shown->getParent())
        return "the scene " + nodeName(shown) + " is open over it";
    return "it is gone from the screen";
}

std::string pointerMiss(scene::CControlNode* control, scene::CSceneNode* shown, scene::CBaseNode* hud,
                        const core::vector2df& point)
{
    // The HUD is drawn over the map, though the map's nodes are offered the
    // pointer before it: what an open panel covers cannot be seen.
    if (scene::CBaseNode* panel = coveringPanel(control, hud, point))
        return "it is under the open panel " + nodeName(panel);
    const SPointerHit hit = findPointerHit(shown, point, true);
    if (hit.taker == control)
        return std::string();
    if (!hit.drawn)
        return "the pointer finds nothing there";
    std::string found = "the pointer's press there goes to " + nodeName(hit.taker);
    if (hit.drawn != hit.taker)
        found += " (its " + nodeName(hit.drawn) + ")";
    return found;
}
} // namespace game::runner
