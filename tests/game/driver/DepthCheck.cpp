/*
 * Looks for pictures that overlap at exactly the same depth. The entry points refresh the tree's
 * transformations and tints, then let a finder collect render lists: one for the root and one for
 * each hidden node, shown for the moment. Every pair in a list is compared by depth, then by
 * texture or by level thing, and last by screen rectangle. The data-wide checks run this over the
 * scene files and put the file's name before each line.
 */
#include "tests/game/driver/DepthCheck.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>

#include "engine/content/AtlasTexture.h"
#include "engine/content/ContentManager.h"
#include "engine/core/Utf8.h"
#include "engine/device/KetraDevice.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/RenderEntry.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SpriteNode.h"
#include "engine/scene/TemplateCollectionNode.h"
#include "game/shell/GameController.h"
#include "tests/game/driver/DataCheck.h"
#include "tests/game/driver/GameDriver.h"

using namespace ketra;

namespace game::test
{
namespace
{
// The node's name path under the root; a control's template instance shows
// as its template's name in brackets.
std::string pathOf(const scene::CBaseNode* node, const scene::CBaseNode* root)
{
    // Built from the node upwards, each parent put in front: "veil", then "[start_panel]/veil",
    // then "start_panel/[start_panel]/veil". Nodes without a name show as "?".
    std::string path;
    for (const scene::CBaseNode* n = node; n && n != root; n = n->getParent())
    {
        std::string part = n->getName().getText().c_str();
        const auto* control = dynamic_cast<const scene::CControlNode*>(n->getParent());
        if (control && control->getTemplateRoot() == n)
            part = "[" + std::string(control->getTemplateName().getText().c_str()) + "]";
        else if (part.empty())
            part = "?";
        path = path.empty() ? part : part + "/" + path;
    }
    return path.empty() ? "(root)" : path;
}

// An upright box in screen units, with left <= right and top <= bottom once screenRect has filled
// it.
struct SScreenRect
{
    f32 left, top, right, bottom;
};

// The node's drawn rectangle on screen: a sprite's quad, else its bounds.
SScreenRect screenRect(scene::CBaseNode* node)
{
    core::vector3df corners[4];
    if (const auto* sprite = scene::nodeCast<scene::CSpriteNode>(node))
    {
        // The quad's positions are taken as they stand, while the bounds below still need the
        // node's absolute transformation.
        for (u32 i = 0; i < 4; ++i)
            corners[i] = sprite->getQuad()[i].pos;
    }
    else
    {
        const core::vector3df bounds = node->getBounds();
        // Together with the untouched zeros this gives the corners (0,0), (x,0), (x,y) and (0,y)
        // in the node's own space.
        corners[1].x = corners[2].x = bounds.x;
        corners[2].y = corners[3].y = bounds.y;
        for (core::vector3df& corner : corners)
            node->getAbsoluteTransformation().transformVector(corner);
    }
    // The smallest upright box round the four corners, so for a turned sprite it is larger than
    // the picture, and an overlap may be reported where just the boxes meet.
    SScreenRect rect{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (u32 i = 1; i < 4; ++i)
    {
        rect.left = std::min(rect.left, corners[i].x);
        rect.right = std::max(rect.right, corners[i].x);
        rect.top = std::min(rect.top, corners[i].y);
        rect.bottom = std::max(rect.bottom, corners[i].y);
    }
    return rect;
}

// Strict comparisons: boxes that merely touch, such as 0 to 10 and 10 to 20, do not overlap, and
// neither does a box without width or height.
bool overlap(const SScreenRect& a, const SScreenRect& b)
{
    return std::min(a.right, b.right) > std::max(a.left, b.left) &&
           std::min(a.bottom, b.bottom) > std::max(a.top, b.top);
}

std::string textureName(const scene::CBaseNode* node)
{
    const scene::SAtlasTexture* atlas = nullptr;
    if (const auto* sprite = dynamic_cast<const scene::CSpriteNode*>(node))
        atlas = sprite->getAtlasTexture();
    return atlas ? std::string(core::wideToUtf8(atlas->getContentName()).c_str()) : "?";
}

// Gathers the problems of one tree. The caller runs checkGroup on the root and then walk, which
// adds the hidden nodes; both feed the same set of lines.
class CFinder
{
public:
    // With `levelThings`, only pairs of two different things of the level
    // count, whatever their textures.
    explicit CFinder(scene::CBaseNode* root, bool levelThings = false) : m_root(root), m_levelThings(levelThings) {}

    // Every node that starts a group of nodes shown together: the root and
    // each hidden node below it.
    void walk(scene::CBaseNode* node)
    {
        // The root is left out because the caller checks it as a group of its own.
        if (node != m_root && !node->isVisible())
            checkGroup(node);
        // The template instance is reached through its control, apart from the ordinary children.
        if (const auto* control = scene::nodeCast<scene::CControlNode>(node))
            if (control->getTemplateRoot())
                walk(control->getTemplateRoot());
        for (u32 i = 0; i < node->getChildCount(); ++i)
            walk(node->getChild(i));
    }

    void checkGroup(scene::CBaseNode* group)
    {
        // The flag is changed just for this group and put back afterwards, so the tree leaves as
        // it came. Hidden nodes further down keep theirs and get their own turn in walk.
        const bool visible = group->isVisible();
        group->setVisible(true);
        scene::RenderList list;
        group->collectRenderList(list);
        checkList(list);
        group->setVisible(visible);
    }

    std::vector<std::string> problems() const { return {m_problems.begin(), m_problems.end()}; }

private:
    // One sorted list: a clipping node's entry stands for its own list.
    void checkList(const scene::RenderList& list)
    {
        // Compares every pair, not just neighbours, so the result does not depend on the order of
        // the list.
        for (u32 i = 0; i < list.size(); ++i)
        {
            const scene::SRenderEntry& a = list[i];
            // An entry with key 0 is not compared itself. If its node clips its children, their
            // separate list is checked instead, and clipping nodes inside that one in turn.
            if (a.batchKey == 0)
            {
                if (a.node->isChildrenClipped() && !scene::nodeCast<scene::CSceneManager>(a.node))
                    checkList(clippedList(a.node));
                continue;
            }
            for (u32 j = i + 1; j < list.size(); ++j)
            {
                const scene::SRenderEntry& b = list[j];
                if (b.batchKey == 0 || b.depth != a.depth)
                    continue;
                // In level mode the texture does not matter and the two must belong to different
                // things; otherwise a shared texture settles the order and the pair is dropped.
                if (m_levelThings ? !differentThings(a.node, b.node) : b.batchKey == a.batchKey)
                    continue;
                const SScreenRect ra = screenRect(a.node);
                const SScreenRect rb = screenRect(b.node);
                if (!overlap(ra, rb))
                    continue;
                std::string first = pathOf(a.node, m_root) + " (" + textureName(a.node) + ")";
                std::string second = pathOf(b.node, m_root) + " (" + textureName(b.node) + ")";
                // Puts the names in a fixed order, so a pair reads the same whichever of the two
                // came first in the list.
                if (second < first)
                    std::swap(first, second);
                std::ostringstream line;
                // The size is that of the shared area: 0 to 10 against 6 to 20 gives 4.
                line << first << " and " << second << " overlap by "
                     << std::min(ra.right, rb.right) - std::max(ra.left, rb.left) << "x"
                     << std::min(ra.bottom, rb.bottom) - std::max(ra.top, rb.top) << " at depth " << a.depth;
                m_problems.insert(line.str());
            }
        }
    }

    // The thing of the level a node belongs to: "Scene/<list>/<thing>".
    std::string thingOf(const scene::CBaseNode* node) const
    {
        // "Scene/objects/hut/roof" gives "Scene/objects/hut", and so does the hut itself. The list
        // node "Scene/objects" gives an empty string, as does a node outside "Scene". Things are
        // told apart by name alone.
        const std::string path = pathOf(node, m_root);
        if (path.rfind("Scene/", 0) != 0)
            return {};
        const size_t list = path.find('/', 6);
        if (list == std::string::npos)
            return {};
        return path.substr(0, path.find('/', list + 1));
    }

    bool differentThings(const scene::CBaseNode* a, const scene::CBaseNode* b) const
    {
        const std::string first = thingOf(a);
        const std::string second = thingOf(b);
        return !first.empty() && !second.empty() && first != second;
    }

    // Collects from the template and the children, not from the node: its own entry would
    // otherwise turn up again and checkList would descend into it without end.
    static scene::RenderList clippedList(scene::CBaseNode* node)
    {
        scene::RenderList list;
        if (auto* control = scene::nodeCast<scene::CControlNode>(node))
            if (control->getTemplateRoot())
                control->getTemplateRoot()->collectRenderList(list);
        for (u32 i = 0; i < node->getChildCount(); ++i)
            node->getChild(i)->collectRenderList(list);
        return list;
    }

    scene::CBaseNode* m_root;
    bool m_levelThings;
    // A set, so that a line found twice is kept once and the answer comes out sorted.
    std::set<std::string> m_problems;
};

} // namespace

std::vector<std::string> findEqualDepthOverlaps(scene::CBaseNode* root)
{
    if (!root)
        return {};
    // Positions and tints must be current before the lists are collected: the rectangles come from
    // the first, and see-through sprites are left out by the second.
    root->updateAbsoluteTransformation();
    root->updateAbsoluteTintColor();
    CFinder finder(root);
    finder.checkGroup(root);
    finder.walk(root);
    return finder.problems();
}

std::vector<std::string> findLevelThingOverlaps(scene::CBaseNode* root)
{
    if (!root)
        return {};
    root->updateAbsoluteTransformation();
    root->updateAbsoluteTintColor();
    // Same steps as findEqualDepthOverlaps, with the finder in level mode.
    CFinder finder(root, true);
    finder.checkGroup(root);
    finder.walk(root);
    return finder.problems();
}

std::vector<std::string> checkLevelThingOverlaps(CGameDriver& game, int& levels)
{
    levels = 0;
    // "scenes/Scene" + the level's number + ".kscn".
    auto isLevel = [](const std::string& file) {
        // The prefix has 12 characters and the ending 5, so more than 17 means at least one digit.
        // In "scenes/Scene12.kscn" (19 characters) the first non-digit is at 14, which is 19 - 5;
        // "scenes/SceneMenu.kscn" fails there at 12.
        return file.rfind("scenes/Scene", 0) == 0 && file.size() > 17 &&
               file.find_first_not_of("0123456789", 12) == file.size() - 5 &&
               file.compare(file.size() - 5, 5, ".kscn") == 0;
    };
    return forEachFilledScene(
        game,
        [&levels](const std::string& file, scene::CBaseNode* root) {
            // Counts a level when its root arrives here, whether or not it has overlaps.
            ++levels;
            std::vector<std::string> found = findLevelThingOverlaps(root);
            for (std::string& line : found)
                line = file + ": " + line;
            return found;
        },
        isLevel);
}

std::vector<std::string> checkEqualDepthOverlaps(CGameDriver& game)
{
    return forEachFilledScene(game, [](const std::string& file, scene::CBaseNode* root) {
        std::vector<std::string> found;
        // With a template as the root its own name is missing from the paths, so it is put in
        // front of each line.
        if (scene::nodeCast<scene::CTemplateCollectionNode>(root))
        {
            // Templates lie on top of each other in their collection; each
            // is checked alone.
            for (u32 i = 0; i < root->getChildCount(); ++i)
                for (const std::string& line : findEqualDepthOverlaps(root->getChild(i)))
                    found.push_back(std::string(root->getChild(i)->getName().getText().c_str()) + "/" + line);
        }
        else
        {
            found = findEqualDepthOverlaps(root);
        }
        for (std::string& line : found)
            line = file + ": " + line;
        return found;
    });
}
} // namespace game::test
