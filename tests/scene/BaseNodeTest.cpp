#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/EventSystem.h"
#include "engine/core/PropertyAdapters.h"
#include "engine/core/RefPtr.h"
#include "engine/video/CreationParameters.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SpriteNode.h"
#include "engine/video/NullDriver.h"
#include "engine/video/QuadBatch2D.h"
#include "engine/video/RenderMaterial.h"
#include "tests/scene/SceneTestNodes.h"

using namespace ketra;
using namespace ketra::scene;
using namespace ketra::scene::test;

namespace
{
CBaseNode* makeNode(CBaseNode* parent, const char* nodeName)
{
    // Under a parent the parent holds the node; without one the caller owns it.
    auto node = core::adopt(new CBaseNode(content::SContentRef(), parent, nullptr));
    node->setName(core::NameId(nodeName));
    return parent ? node.get() : node.release();
}

void expectNear(const core::vector3df& actual, f32 x, f32 y, f32 z)
{
    EXPECT_NEAR(actual.x, x, 1e-4f);
    EXPECT_NEAR(actual.y, y, 1e-4f);
    EXPECT_NEAR(actual.z, z, 1e-4f);
}

// A Null driver that writes down the scissor calls.
class CScissorDriver : public video::CNullDriver
{
public:
    CScissorDriver() : video::CNullDriver(parameters(), nullptr) {}

    static SKetraCreationParameters parameters()
    {
        SKetraCreationParameters p;
        p.windowSize = core::dimension2du(800, 600);
        p.bits = 32;
        return p;
    }

    void setScissorRect(const core::recti& rect) override { scissor = rect; }
    void enableScissor(bool on) override
    {
        scissorOn = on;
        scissorCalls.push_back(on);
    }
    void drawVertexPrimitiveList(const void*, u32, const void*, u32, u32, u32, u32) override
    {
        drawsWithScissor.push_back(scissorOn);
    }

    core::recti scissor;
    bool scissorOn = false;
    std::vector<bool> scissorCalls;
    std::vector<bool> drawsWithScissor;
};

// A node that draws one quad through the driver's batch.
class CQuadNode : public CBaseNode
{
public:
    explicit CQuadNode(CBaseNode* parent) : CBaseNode(content::SContentRef(), parent, nullptr)
    {
        if (parent)
            drop();
    }

    void collectRenderList(RenderList& list) override
    {
        SRenderEntry entry;
        entry.node = this;
        list.push_back(entry);
    }

    void render(video::IVideoDriver* driver, void*) override
    {
        const core::vector2df a(0.0f, 0.0f);
        const core::vector2df b(1.0f, 1.0f);
        driver->getQuadBatch()->addQuadCorners(&m_material, a, b, a, b, a, b, a, b, 0.0f, video::SColor(0xFFFFFFFFu));
    }

private:
    video::CRenderMaterial m_material;
};

// A node that lists itself through the engine's own listing walk, as
// sprites do.
class CListedNode : public CBaseNode
{
public:
    explicit CListedNode(CBaseNode* parent) : CBaseNode(content::SContentRef(), parent, nullptr)
    {
        if (parent)
            drop();
    }

    void collectRenderList(RenderList& list) override
    {
        collectSelfAndChildren(list, 7u, [] { return true; });
    }
};

// A listed node under the name; the parent, when given, holds it.
CBaseNode* makeListedNode(CBaseNode* parent, const char* name)
{
    CBaseNode* node = new CListedNode(parent);
    node->setName(core::NameId(name));
    return node;
}

bool sameBits(f32 a, f32 b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The depth listed for the node; NaN when it is not listed.
f32 listedDepth(const RenderList& list, const CBaseNode* node)
{
    for (u32 i = 0; i < list.size(); ++i)
        if (list[i].node == node)
            return list[i].depth;
    return std::nanf("");
}
} // namespace

TEST(BaseNode, ChildTransformDepthAndTintFollowTheParent)
{
    auto root = core::adopt<CBaseNode>(makeNode(nullptr, "root"));
    CBaseNode* child = makeNode(root.get(), "child");
    root->setPosition(core::vector3df(10.0f, 20.0f, 3.0f));
    child->setPosition(core::vector3df(5.0f, 5.0f, 5.0f));
    root->setTintColor(video::SColor(128, 255, 100, 255));
    child->setTintColor(video::SColor(128, 255, 255, 50));

    // Setters only mark the nodes dirty; the render-list pass refreshes.
    EXPECT_TRUE(child->isTransformDirty());
    expectNear(child->getAbsolutePosition(), 0.0f, 0.0f, 0.0f);
    RenderList list;
    root->collectRenderList(list);
    EXPECT_FALSE(child->isTransformDirty());
    EXPECT_FALSE(child->isTintDirty());
    expectNear(child->getAbsolutePosition(), 15.0f, 25.0f, 8.0f);
    EXPECT_EQ(child->getAbsoluteTintColor().color, video::SColor(64, 255, 100, 50).color);

    // Moving, turning and scaling the parent carries the child along.
    root->setPosition(core::vector3df(100.0f, 0.0f, 1.0f));
    root->setRotation(core::vector3df(0.0f, 0.0f, 90.0f));
    root->setScale(core::vector3df(2.0f, 2.0f, 1.0f));
    root->collectRenderList(list);
    expectNear(child->getAbsolutePosition(), 100.0f - 10.0f, 10.0f, 6.0f);

    // A pivot is the point placed at the position and turned about.
    child->setPivotPoint(core::vector2df(5.0f, 0.0f));
    child->updateAbsoluteTransformationNow();
    expectNear(child->getAbsolutePosition(), 100.0f - 10.0f, 0.0f, 6.0f);

    // Moved under another parent, it follows that one from the next pass.
    auto other = core::adopt<CBaseNode>(makeNode(nullptr, "other"));
    other->setPosition(core::vector3df(-50.0f, 0.0f, 10.0f));
    other->setTintColor(video::SColor(255, 0, 255, 255));
    other->collectRenderList(list);
    other->addChild(child);
    other->collectRenderList(list);
    expectNear(child->getAbsolutePosition(), -50.0f, 5.0f, 15.0f);
    EXPECT_EQ(child->getAbsoluteTintColor().color, video::SColor(128, 0, 255, 50).color);
}

TEST(BaseNode, TurnedAndScaledChainsComposeAsTheProductOfTheirTransforms)
{
    // root -> mid -> leaf, each turned, scaled and pivoted differently.
    auto root = core::adopt(makeNode(nullptr, "root"));
    CBaseNode* mid = makeNode(root.get(), "mid");
    CBaseNode* leaf = makeNode(mid, "leaf");
    root->setPosition(core::vector3df(50.0f, 60.0f, 1.0f));
    root->setRotation(core::vector3df(0.0f, 0.0f, 30.0f));
    root->setScale(core::vector3df(2.0f, 3.0f, 1.0f));
    root->setPivotPoint(core::vector2df(10.0f, 5.0f));
    mid->setPosition(core::vector3df(7.0f, -3.0f, 2.0f));
    mid->setRotation(core::vector3df(0.0f, 0.0f, 45.0f));
    mid->setScale(core::vector3df(0.5f, 1.0f, 1.0f));
    leaf->setPosition(core::vector3df(-4.0f, 9.0f, -0.5f));
    leaf->setRotation(core::vector3df(0.0f, 0.0f, -120.0f));
    leaf->setPivotPoint(core::vector2df(2.0f, 2.0f));
    RenderList list;
    root->collectRenderList(list);

    // A point of the leaf's space, placed step by step through each
    // node's position + R * S * (p - pivot).
    auto place = [](const CBaseNode* node, core::vector2df p) {
        const f32 radians = node->getRotation().z * core::MathConstants::DEG_TO_RAD;
        const f32 x = (p.x - node->getPivotPoint().x) * node->getScale().x;
        const f32 y = (p.y - node->getPivotPoint().y) * node->getScale().y;
        return core::vector2df(node->getPosition().x + x * std::cos(radians) - y * std::sin(radians),
                               node->getPosition().y + x * std::sin(radians) + y * std::cos(radians));
    };
    for (const core::vector2df& p : {core::vector2df(0.0f, 0.0f), core::vector2df(3.0f, -7.0f),
                                     core::vector2df(100.0f, 40.0f)})
    {
        const core::vector2df expected = place(root.get(), place(mid, place(leaf, p)));
        core::vector3df actual(p.x, p.y, 0.0f);
        leaf->getAbsoluteTransformation().transformVector(actual);
        EXPECT_NEAR(actual.x, expected.x, 1e-3f) << p.x << "," << p.y;
        EXPECT_NEAR(actual.y, expected.y, 1e-3f) << p.x << "," << p.y;
    }
    // Depths add along the chain.
    EXPECT_FLOAT_EQ(leaf->getAbsolutePosition().z, 2.5f);
}

TEST(BaseNode, TransformsAfterEveryKindOfChangeEqualAFreshBuildBitForBit)
{
    struct STransform
    {
        core::vector3df position, rotation, scale;
        core::vector2df pivot;
    };
    const STransform leaves[] = {
        {{10.0f, 20.0f, 1.0f}, {0.0f, 0.0f, 30.0f}, {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f}},
        {{-5.0f, 3.0f, 0.0f}, {0.0f, 0.0f, -0.0f}, {-1.0f, 2.0f, 1.0f}, {4.0f, -2.0f}},
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f}},
        // Nearly the identity before the scale: the scale alone remains.
        {{1e-7f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {2.0f, 2.0f, 1.0f}, {0.0f, 0.0f}},
        {{3.0f, 4.0f, 5.0f}, {0.0f, 0.0f, 720.5f}, {1.0f, -1.0f, 1.0f}, {0.0f, 0.0f}},
        {{3.0f, 4.0f, 5.0f}, {0.0f, 0.0f, 1e6f}, {0.5f, 0.25f, 1.0f}, {1e-7f, 0.0f}},
        {{2.0f, 2.0f, 2.0f}, {10.0f, 0.0f, 90.0f}, {1.0f, 1.0f, 1.0f}, {1.0f, 1.0f}},
        {{2.0f, 2.0f, 2.0f}, {-0.0f, 0.0f, -45.0f}, {1.0f, 1.0000005f, 1.0f}, {0.0f, 0.0f}},
    };
    const STransform panels[] = {
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f}},
        {{7.0f, -3.0f, 2.0f}, {0.0f, 0.0f, 15.0f}, {2.0f, -1.0f, 1.0f}, {0.5f, 0.0f}},
    };
    auto apply = [](CBaseNode* node, const STransform& t) {
        node->setPosition(t.position);
        node->setRotation(t.rotation);
        node->setScale(t.scale);
        node->setPivotPoint(t.pivot);
    };
    auto sameBits = [](const core::matrix4& a, const core::matrix4& b) {
        return std::memcmp(a.pointer(), b.pointer(), sizeof(f32) * 16) == 0;
    };
    for (const STransform& panelEnd : panels)
        for (const STransform& leafEnd : leaves)
        {
            // A tree drawn with other values first, then changed setter by
            // setter, then moved through its panel.
            auto root = core::adopt(makeNode(nullptr, "root"));
            CBaseNode* panel = makeNode(root.get(), "panel");
            CBaseNode* leaf = makeNode(panel, "leaf");
            apply(panel, {{1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 5.0f}, {3.0f, 3.0f, 1.0f}, {1.0f, 2.0f}});
            apply(leaf, {{9.0f, 8.0f, 7.0f}, {0.0f, 0.0f, 60.0f}, {1.5f, 1.5f, 1.0f}, {3.0f, 3.0f}});
            RenderList list;
            root->collectRenderList(list);
            leaf->setPosition(leafEnd.position);
            root->collectRenderList(list);
            leaf->setRotation(leafEnd.rotation);
            root->collectRenderList(list);
            leaf->setScale(leafEnd.scale);
            root->collectRenderList(list);
            leaf->setPivotPoint(leafEnd.pivot);
            root->collectRenderList(list);
            apply(panel, panelEnd);
            root->collectRenderList(list);
            leaf->setDepth(leafEnd.position.z + 1.0f);
            root->collectRenderList(list);
            leaf->setDepth(leafEnd.position.z);
            root->collectRenderList(list);

            // The same tree built once with the final values.
            auto freshRoot = core::adopt(makeNode(nullptr, "root"));
            CBaseNode* freshPanel = makeNode(freshRoot.get(), "panel");
            CBaseNode* freshLeaf = makeNode(freshPanel, "leaf");
            apply(freshPanel, panelEnd);
            apply(freshLeaf, leafEnd);
            freshRoot->collectRenderList(list);

            EXPECT_TRUE(sameBits(leaf->getAbsoluteTransformation(), freshLeaf->getAbsoluteTransformation()))
                << leafEnd.rotation.z << " under " << panelEnd.rotation.z;
            EXPECT_TRUE(sameBits(panel->getAbsoluteTransformation(), freshPanel->getAbsoluteTransformation()));

            // A node copied over another takes the copy's transform once it
            // is refreshed.
            leaf->copyFrom(freshPanel, nullptr);
            leaf->updateAbsoluteTransformationNow();
            CBaseNode* twin = makeNode(panel, "twin");
            apply(twin, panelEnd);
            root->collectRenderList(list);
            EXPECT_TRUE(sameBits(leaf->getAbsoluteTransformation(), twin->getAbsoluteTransformation()));
        }
}

// A node without a transform of its own (as a control's template instance)
// reads as its parent, bit for bit and identity flag alike, whatever its
// matrix held before: taken under a parent turned out of the plane, copied
// from such a node, turned itself, moved to another parent, or moved with
// its parent.
TEST(BaseNode, NodeWithoutTransformReadsAsItsParentAfterEveryKindOfChange)
{
    const core::vector3df tilted(30.0f, 0.0f, 0.0f);
    // Under the still root at the origin a node's matrix is written whole,
    // under the moved one its 2D elements are multiplied.
    auto still = core::adopt(makeNode(nullptr, "still"));
    auto moved = core::adopt(makeNode(nullptr, "moved"));
    moved->setPosition(core::vector3df(5.0f, 7.0f, 1.0f));
    CBaseNode* plain = makeNode(moved.get(), "plain");
    plain->setPosition(core::vector3df(3.0f, 4.0f, 2.0f));
    CBaseNode* tilt = makeNode(still.get(), "tilt");
    tilt->setPosition(core::vector3df(3.0f, 4.0f, 2.0f));
    tilt->setRotation(tilted);
    // A node that takes a copy of a tilted matrix, under a parent of its
    // own (taking it brings its parent's matrix up to date).
    CBaseNode* tilt2 = makeNode(still.get(), "tilt2");
    tilt2->setRotation(tilted);
    CBaseNode* tiltCopy = makeNode(tilt2, "tiltCopy");
    CBaseNode* node = makeNode(tilt, "node");

    // Each step changes the tree, and the walk refreshes it; then the node
    // is compared with its parent unless it has a transform of its own.
    struct SStep
    {
        const char* change;
        void (*apply)(CBaseNode* node, CBaseNode* still, CBaseNode* plain, CBaseNode* tilt, CBaseNode* tiltCopy);
        bool ownTransform;
    };
    const SStep steps[] = {
        {"taken under a tilted parent", [](CBaseNode*, CBaseNode*, CBaseNode*, CBaseNode*, CBaseNode*) {}, false},
        {"moved to a plain parent",
         [](CBaseNode* n, CBaseNode*, CBaseNode* p, CBaseNode*, CBaseNode*) { n->setParent(p); }, false},
        {"moved with its parent",
         [](CBaseNode*, CBaseNode*, CBaseNode* p, CBaseNode*, CBaseNode*) {
             p->setPosition(core::vector3df(6.0f, 1.0f, 2.0f));
         },
         false},
        {"copied from a tilted node while its parent moves",
         [](CBaseNode* n, CBaseNode*, CBaseNode* p, CBaseNode*, CBaseNode* c) {
             n->copyFrom(c, nullptr);
             p->setPosition(core::vector3df(-2.0f, 9.0f, 2.0f));
         },
         false},
        {"moved with its parent again",
         [](CBaseNode*, CBaseNode*, CBaseNode* p, CBaseNode*, CBaseNode*) {
             p->setPosition(core::vector3df(4.0f, 4.0f, 0.5f));
         },
         false},
        {"back under the tilted parent as its root moves",
         [](CBaseNode* n, CBaseNode* r, CBaseNode*, CBaseNode* t, CBaseNode*) {
             n->setParent(t);
             r->setPosition(core::vector3df(2.0f, 3.0f, 0.0f));
         },
         false},
        {"turned out of the plane under the root back at the origin",
         [](CBaseNode* n, CBaseNode* r, CBaseNode*, CBaseNode*, CBaseNode*) {
             r->setPosition(core::vector3df(0.0f, 0.0f, 0.0f));
             n->setParent(r);
             n->setRotation(core::vector3df(0.0f, 20.0f, 0.0f));
         },
         true},
        {"turned back and moved to the plain parent while it moves",
         [](CBaseNode* n, CBaseNode*, CBaseNode* p, CBaseNode*, CBaseNode*) {
             n->setRotation(core::vector3df(0.0f, 0.0f, 0.0f));
             n->setParent(p);
             p->setPosition(core::vector3df(8.0f, 3.0f, 1.0f));
         },
         false},
        {"moved with its parent after the parent's matrix was read",
         [](CBaseNode*, CBaseNode*, CBaseNode* p, CBaseNode*, CBaseNode*) {
             (void)p->getAbsoluteTransformation().isIdentity();
             p->setPosition(core::vector3df(1.0f, 1.0f, 1.0f));
         },
         false},
    };
    auto sameBits = [](const core::matrix4& a, const core::matrix4& b) {
        return std::memcmp(a.pointer(), b.pointer(), sizeof(f32) * 16) == 0;
    };
    RenderList list;
    for (const SStep& step : steps)
    {
        step.apply(node, still.get(), plain, tilt, tiltCopy);
        still->collectRenderList(list);
        moved->collectRenderList(list);
        if (step.ownTransform)
            continue;
        // The node's matrix is read before its parent's.
        const core::matrix4 own = node->getAbsoluteTransformation();
        const core::matrix4& parent = node->getParent()->getAbsoluteTransformation();
        EXPECT_TRUE(sameBits(own, parent)) << step.change;
        EXPECT_EQ(own.isIdentity(), parent.isIdentity()) << step.change;
    }
}

// A node's relative transformation is its turn, then its translation, then
// its scale and pivot multiplied on, bit for bit, signed zeros included:
// unturned nodes, turned ones and turns of -0 about any axis alike.
TEST(BaseNode, RelativeTransformationIsTheProductOfTurnTranslationScaleAndPivot)
{
    struct SCase
    {
        core::vector3df position, rotation, scale;
        core::vector2df pivot;
    };
    const SCase cases[] = {
        {{12.5f, -3.0f, 104.0f}, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f}},
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f}},
        {{7.0f, 8.0f, 1.0f}, {0.0f, 0.0f, 0.0f}, {2.0f, -0.5f, 1.0f}, {3.0f, -1.5f}},
        {{7.0f, 8.0f, 1.0f}, {0.0f, 0.0f, 0.0f}, {1.0000005f, 1.0f, 1.0f}, {1e-7f, 0.0f}},
        {{7.0f, 8.0f, 1.0f}, {0.0f, 0.0f, -0.0f}, {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f}},
        {{7.0f, 8.0f, 1.0f}, {-0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f}},
        {{7.0f, 8.0f, 1.0f}, {0.0f, -0.0f, 0.0f}, {3.0f, 3.0f, 1.0f}, {2.0f, 2.0f}},
        {{-4.0f, 9.0f, 0.5f}, {0.0f, 0.0f, 1e-30f}, {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f}},
        {{-4.0f, 9.0f, 0.5f}, {0.0f, 0.0f, 90.0f}, {1.0f, 2.0f, 1.0f}, {5.0f, 0.0f}},
        {{-4.0f, 9.0f, 0.5f}, {10.0f, 20.0f, -135.0f}, {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f}},
    };
    for (const SCase& c : cases)
    {
        core::matrix4 expected;
        expected.setRotationDegrees(c.rotation);
        expected.setTranslation(c.position);
        if (!c.scale.equals(core::vector3df(1.0f, 1.0f, 1.0f), 1e-6f))
        {
            core::matrix4 scale;
            scale.setScale(c.scale);
            expected *= scale;
        }
        if (c.pivot.x != 0.0f || c.pivot.y != 0.0f)
        {
            core::matrix4 pivot;
            pivot.setTranslation(core::vector3df(-c.pivot.x, -c.pivot.y, 0.0f));
            expected *= pivot;
        }
        // Turned one way first, so that nothing of an earlier build is left.
        auto node = core::adopt(makeNode(nullptr, "node"));
        node->setRotation(core::vector3df(0.0f, 0.0f, 33.0f));
        (void)node->getRelativeTransformation();
        node->setPosition(c.position);
        node->setRotation(c.rotation);
        node->setScale(c.scale);
        node->setPivotPoint(c.pivot);
        const core::matrix4 relative = node->getRelativeTransformation();
        EXPECT_EQ(std::memcmp(relative.pointer(), expected.pointer(), 16 * sizeof(f32)), 0)
            << c.rotation.x << "," << c.rotation.y << "," << c.rotation.z << " scale " << c.scale.x;
        EXPECT_EQ(relative.isIdentity(), expected.isIdentity()) << c.position.x;
    }
}

// One collection after a move or a tint brings every node below up to date,
// walked or not: a visible chain, a hidden subtree and a clipped one hold
// what a full refresh of a fresh tree gives, bit for bit.
TEST(BaseNode, OneCollectionRefreshesWalkedHiddenAndClippedSubtrees)
{
    struct SBranch
    {
        const char* name;
        bool visible;
        bool clipped;
    };
    const SBranch branches[] = {{"shown", true, false}, {"hidden", false, false}, {"clipped", true, true}};
    auto build = [&](CBaseNode* root) {
        CBaseNode* panel = makeNode(root, "panel");
        for (const SBranch& branch : branches)
        {
            CBaseNode* top = makeNode(panel, branch.name);
            top->setVisible(branch.visible);
            top->setChildrenClipped(branch.clipped);
            top->setPosition(core::vector3df(3.0f, 4.0f, 1.0f));
            top->setRotation(core::vector3df(0.0f, 0.0f, 30.0f));
            CBaseNode* leaf = makeNode(makeNode(top, "middle"), "leaf");
            leaf->setPosition(core::vector3df(-7.5f, 2.25f, 2.0f));
            leaf->setTintColor(video::SColor(200, 100, 150, 250));
        }
        return panel;
    };
    auto root = core::adopt<CBaseNode>(makeNode(nullptr, "root"));
    CBaseNode* panel = build(root.get());
    RenderList list;
    root->collectRenderList(list);
    panel->setPosition(core::vector3df(40.0f, -12.5f, 3.0f));
    panel->setRotation(core::vector3df(0.0f, 0.0f, 17.0f));
    panel->setTintColor(video::SColor(128, 255, 0, 90));
    list.set_used(0);
    root->collectRenderList(list);

    auto freshRoot = core::adopt<CBaseNode>(makeNode(nullptr, "root"));
    CBaseNode* freshPanel = build(freshRoot.get());
    freshPanel->setPosition(panel->getPosition());
    freshPanel->setRotation(panel->getRotation());
    freshPanel->setTintColor(panel->getTintColor());
    freshRoot->updateAbsoluteTransformationNow();
    freshRoot->updateAbsoluteTintColor();

    for (const SBranch& branch : branches)
    {
        const core::NameId name(branch.name);
        const CBaseNode* leaf = panel->findChild(name, 1)->findChild(core::NameId("leaf"));
        const CBaseNode* freshLeaf = freshPanel->findChild(name, 1)->findChild(core::NameId("leaf"));
        EXPECT_FALSE(leaf->isTransformDirty() || leaf->isTintDirty()) << branch.name;
        EXPECT_EQ(std::memcmp(leaf->getAbsoluteTransformation().pointer(),
                              freshLeaf->getAbsoluteTransformation().pointer(), 16 * sizeof(f32)),
                  0)
            << branch.name;
        EXPECT_EQ(leaf->getAbsoluteTintColor().color, freshLeaf->getAbsoluteTintColor().color) << branch.name;
    }
}

// A hidden part of a moving node (a walker's work bar) reads, to the bit,
// as the same part shown and walked every frame: right after each kind of
// change made to it between frames, and frames later; its dirty flags too.
TEST(BaseNode, HiddenPartsOfMovingNodesReadAsTheirShownTwins)
{
    struct SWalker
    {
        core::ref_ptr<CBaseNode> root;
        CBaseNode* walker = nullptr;
        CBaseNode* bar = nullptr;
    };
    auto build = [](bool barVisible) {
        SWalker w;
        w.root = core::adopt(makeNode(nullptr, "root"));
        w.walker = makeListedNode(w.root.get(), "walker");
        w.bar = makeListedNode(w.walker, "bar");
        w.bar->setPosition(core::vector3df(-22.0f, -62.0f, 2.0f));
        w.bar->setVisible(barVisible);
        // At the bar's origin: it takes the bar's matrix as it is.
        makeListedNode(w.bar, "back");
        CBaseNode* full = makeListedNode(w.bar, "full");
        full->setPosition(core::vector3df(2.0f, 2.0f, 0.0f));
        makeListedNode(full, "tip")->setPosition(core::vector3df(0.5f, -0.25f, 1.0f));
        return w;
    };
    auto part = [](const SWalker& w, const char* name) { return w.walker->findChild(core::NameId(name)); };
    struct SChange
    {
        const char* name;
        void (*apply)(CBaseNode* walker, CBaseNode* bar);
    };
    const SChange changes[] = {
        {"none", [](CBaseNode*, CBaseNode*) {}},
        {"part moved",
         [](CBaseNode*, CBaseNode* bar) {
             bar->findChild(core::NameId("full"))->setPosition(core::vector3df(5.0f, 1.0f, 0.5f));
         }},
        {"part scaled and turned",
         [](CBaseNode*, CBaseNode* bar) {
             CBaseNode* full = bar->findChild(core::NameId("full"));
             full->setScale(core::vector3df(0.5f, 1.0f, 1.0f));
             full->setRotation(core::vector3df(0.0f, 0.0f, 10.0f));
         }},
        {"bar moved", [](CBaseNode*, CBaseNode* bar) { bar->setPosition(core::vector3df(-20.0f, -61.0f, 2.0f)); }},
        {"part refreshed alone",
         [](CBaseNode*, CBaseNode* bar) {
             CBaseNode* full = bar->findChild(core::NameId("full"));
             full->setBounds(core::vector3df(20.0f, 4.0f, 0.0f));
             full->updateAbsoluteTransformationNow();
         }},
        {"part added", [](CBaseNode*, CBaseNode* bar) {
             makeListedNode(bar->findChild(core::NameId("full")), "added")->setPosition(core::vector3df(1.0f, 1.0f, 0.0f));
         }},
        {"part taken out", [](CBaseNode* walker, CBaseNode* bar) { bar->findChild(core::NameId("tip"))->setParent(walker); }},
        {"bar copied", [](CBaseNode* walker, CBaseNode* bar) { bar->clone(walker)->setName(core::NameId("copy")); }},
        {"bar shown", [](CBaseNode*, CBaseNode* bar) { bar->setVisible(true); }},
    };
    const char* const names[] = {"bar", "back", "full", "tip", "added", "copy"};
    auto expectSame = [&](const SWalker& hidden, const SWalker& shown, const std::string& when) {
        for (const char* name : names)
        {
            const CBaseNode* a = part(hidden, name);
            const CBaseNode* b = part(shown, name);
            ASSERT_EQ(a == nullptr, b == nullptr) << name << ", " << when;
            if (!a)
                continue;
            EXPECT_EQ(std::memcmp(a->getAbsoluteTransformation().pointer(),
                                  b->getAbsoluteTransformation().pointer(), 16 * sizeof(f32)),
                      0)
                << name << ", " << when;
            EXPECT_EQ(a->isTransformDirty(), b->isTransformDirty()) << name << ", " << when;
        }
    };
    for (const SChange& change : changes)
    {
        SWalker hidden = build(false);
        SWalker shown = build(true);
        f32 x = 100.0f;
        auto frame = [&] {
            x += 1.5f;
            for (SWalker* w : {&hidden, &shown})
            {
                w->walker->setPosition(core::vector3df(x, 0.75f * x, x / 10.0f + 100.0f));
                RenderList list;
                w->root->collectRenderList(list);
            }
        };
        // Frames first, unread, as the walk leaves a hidden part.
        for (int i = 0; i < 3; ++i)
            frame();
        change.apply(hidden.walker, hidden.bar);
        change.apply(shown.walker, shown.bar);
        expectSame(hidden, shown, std::string(change.name) + ", at once");
        for (int i = 0; i < 3; ++i)
            frame();
        expectSame(hidden, shown, std::string(change.name) + ", frames later");
    }
}

// A subtree reads as current exactly when a refresh of it would write
// nothing new: right after a walk it does, and a refresh then leaves every
// transform bit for bit; after each change of a node in it, or of the hidden
// part's parent (a refresh put off), it does not, until it is refreshed.
TEST(BaseNode, SubtreeReadsAsCurrentOnlyWhileARefreshWouldWriteNothingNew)
{
    struct SCase
    {
        const char* name;
        bool barVisible;
        void (*change)(CBaseNode* root, CBaseNode* walker, CBaseNode* tip);
        bool current;
    };
    const SCase cases[] = {
        {"walked", true, [](CBaseNode*, CBaseNode*, CBaseNode*) {}, true},
        {"walked, part hidden", false, [](CBaseNode*, CBaseNode*, CBaseNode*) {}, true},
        {"tip moved", true, [](CBaseNode*, CBaseNode*, CBaseNode* tip) { tip->setPosition(core::vector3df(3, 4, 0)); },
         false},
        {"tip turned", true,
         [](CBaseNode*, CBaseNode*, CBaseNode* tip) { tip->setRotation(core::vector3df(0, 0, 30)); }, false},
        {"tip resized", true, [](CBaseNode*, CBaseNode*, CBaseNode* tip) { tip->setBounds(core::vector3df(9, 9, 0)); },
         false},
        {"walker moved", true,
         [](CBaseNode*, CBaseNode* walker, CBaseNode*) { walker->setPosition(core::vector3df(7, 8, 1)); }, false},
        {"walker moved and walked, part hidden", false,
         [](CBaseNode* root, CBaseNode* walker, CBaseNode*) {
             walker->setPosition(core::vector3df(7, 8, 1));
             RenderList list;
             root->collectRenderList(list);
         },
         false},
        {"walker moved and walked", true,
         [](CBaseNode* root, CBaseNode* walker, CBaseNode*) {
             walker->setPosition(core::vector3df(7, 8, 1));
             RenderList list;
             root->collectRenderList(list);
         },
         true},
    };
    for (const SCase& c : cases)
    {
        auto root = core::adopt(makeNode(nullptr, "root"));
        CBaseNode* walker = makeListedNode(root.get(), "walker");
        walker->setPosition(core::vector3df(100.0f, 75.0f, 10.0f));
        CBaseNode* bar = makeListedNode(walker, "bar");
        bar->setPosition(core::vector3df(-22.0f, -62.0f, 2.0f));
        bar->setVisible(c.barVisible);
        CBaseNode* tip = makeListedNode(bar, "tip");
        tip->setPosition(core::vector3df(0.5f, -0.25f, 1.0f));
        tip->setScale(core::vector3df(0.5f, 2.0f, 1.0f));
        root->updateAbsoluteTransformation();
        RenderList list;
        root->collectRenderList(list);
        c.change(root.get(), walker, tip);
        ASSERT_EQ(walker->isSubtreeTransformCurrent(), c.current) << c.name;
        if (c.current)
        {
            // Read without settling anything: nothing is owed.
            core::matrix4 before[3];
            const CBaseNode* nodes[] = {walker, bar, tip};
            for (int i = 0; i < 3; ++i)
                before[i] = nodes[i]->getAbsoluteTransformation();
            walker->updateAbsoluteTransformation();
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(
                    std::memcmp(before[i].pointer(), nodes[i]->getAbsoluteTransformation().pointer(), 16 * sizeof(f32)),
                    0)
                    << c.name << ", node " << i;
        }
        walker->updateAbsoluteTransformation();
        EXPECT_TRUE(walker->isSubtreeTransformCurrent()) << c.name << ", refreshed";
    }
}

// Every node of a deep chain holds, to the bit, its parent's absolute
// transform concatenated with its own relative one in two dimensions (the
// relative one alone under an identity parent, the parent's under an
// identity relative one, elements 2, 3, 6-11 and 15 kept), and is listed at
// that transform's depth; after the first build and after moves that take
// nodes from one of these cases into another.
TEST(BaseNode, DeepChainsHoldTheTwoDimensionalProductBitForBit)
{
    struct STransform
    {
        core::vector3df position, rotation, scale;
        core::vector2df pivot;
    };
    const STransform chain[] = {
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f}},
        {{12.5f, -3.0f, 1.0f}, {0.0f, 0.0f, 33.0f}, {1.5f, 0.75f, 1.0f}, {4.0f, 2.0f}},
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f}},
        {{-7.25f, 19.0f, 2.0f}, {0.0f, 0.0f, -71.0f}, {-1.0f, 2.0f, 1.0f}, {0.0f, 0.0f}},
        {{3.0f, 3.0f, -0.5f}, {0.0f, 0.0f, 180.5f}, {0.3f, 0.3f, 1.0f}, {-2.0f, 5.0f}},
        {{1e-7f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f}},
        {{100.0f, -100.0f, 3.0f}, {0.0f, 0.0f, 359.99f}, {1.0f, 1.0000005f, 1.0f}, {0.0f, 0.0f}},
        {{0.1f, 0.2f, 0.3f}, {20.0f, 0.0f, 90.0f}, {2.0f, 2.0f, 1.0f}, {0.5f, 0.5f}},
    };
    constexpr u32 kCount = sizeof chain / sizeof chain[0];
    auto root = core::adopt<CBaseNode>(new CListedNode(nullptr));
    CBaseNode* nodes[kCount] = {root.get()};
    for (u32 i = 1; i < kCount; ++i)
        nodes[i] = new CListedNode(nodes[i - 1]);
    auto apply = [](CBaseNode* node, const STransform& t) {
        node->setPosition(t.position);
        node->setRotation(t.rotation);
        node->setScale(t.scale);
        node->setPivotPoint(t.pivot);
    };
    for (u32 i = 0; i < kCount; ++i)
        apply(nodes[i], chain[i]);

    // What each node must hold, computed here step by step.
    core::matrix4 expected[kCount];
    auto check = [&](const char* step) {
        RenderList list;
        root->collectRenderList(list);
        for (u32 i = 0; i < kCount; ++i)
        {
            const core::matrix4 relative = nodes[i]->getRelativeTransformation();
            if (i == 0 || expected[i - 1].isIdentityUncached())
                expected[i] = relative;
            else if (relative.isIdentityUncached())
                expected[i] = expected[i - 1];
            else
            {
                const f32* a = expected[i - 1].pointer();
                const f32* b = relative.pointer();
                core::matrix4& m = expected[i];
                m[0] = a[0] * b[0] + a[4] * b[1];
                m[1] = a[1] * b[0] + a[5] * b[1];
                m[4] = a[0] * b[4] + a[4] * b[5];
                m[5] = a[1] * b[4] + a[5] * b[5];
                m[12] = a[0] * b[12] + a[4] * b[13] + a[12];
                m[13] = a[1] * b[12] + a[5] * b[13] + a[13];
                m[14] = a[14] + b[14];
            }
            const core::matrix4& actual = nodes[i]->getAbsoluteTransformation();
            EXPECT_EQ(std::memcmp(actual.pointer(), expected[i].pointer(), 16 * sizeof(f32)), 0)
                << step << ": node " << i;
            EXPECT_TRUE(sameBits(listedDepth(list, nodes[i]), expected[i][14])) << step << ": node " << i;
        }
    };
    check("built");
    // The root leaves the identity, the near-identity node becomes a real
    // move, an identity node turns.
    nodes[0]->setPosition(core::vector3df(-40.0f, 8.5f, 0.25f));
    nodes[5]->setPosition(core::vector3df(1.0f, 0.0f, 0.0f));
    nodes[2]->setRotation(core::vector3df(0.0f, 0.0f, -12.0f));
    check("moved");
    // Back to the identity at the root and at node 2; a middle node scales.
    nodes[0]->setPosition(core::vector3df(0.0f, 0.0f, 0.0f));
    nodes[2]->setRotation(core::vector3df(0.0f, 0.0f, 0.0f));
    nodes[4]->setScale(core::vector3df(-0.5f, 4.0f, 1.0f));
    check("moved back");
    // Only the leaf moves.
    nodes[kCount - 1]->setPosition(core::vector3df(-0.1f, 6.0f, -2.0f));
    check("leaf moved");
}

// Listing a node forgets its matrix's cached identity (as reading the depth
// through the writable accessor does), however the flag came to be set
// since the node was last listed: by an identity test of the handed-out
// matrix, by a child's refresh testing it as its parent, or by a copy.  The
// nodes sit a hair from the identity, so a matrix still flagged compares
// equal to the identity and one with the flag forgotten does not.
TEST(BaseNode, ListingForgetsTheMatrixIdentityFlagHoweverItWasSet)
{
    enum class ESetBy
    {
        IdentityTest,
        ChildRefresh,
        Copy
    };
    for (const ESetBy setBy : {ESetBy::IdentityTest, ESetBy::ChildRefresh, ESetBy::Copy})
    {
        SCOPED_TRACE(static_cast<int>(setBy));
        auto root = core::adopt(makeNode(nullptr, "root"));
        CBaseNode* node = new CListedNode(root.get());
        node->setPosition(core::vector3df(1e-7f, 0.0f, 0.0f));
        CBaseNode* child = new CListedNode(node);
        child->setPosition(core::vector3df(5.0f, 6.0f, 2.0f));
        auto source = core::adopt(makeNode(nullptr, "source"));
        source->setPosition(core::vector3df(0.0f, 1e-7f, 0.0f));
        source->updateAbsoluteTransformationNow();
        // The first pass's child refresh flags the node; the second forgets.
        RenderList list;
        root->collectRenderList(list);
        root->collectRenderList(list);
        ASSERT_NE(node->getAbsoluteTransformation(), core::matrix4());
        // Nothing has set the flag since this pass.
        root->collectRenderList(list);

        switch (setBy)
        {
        case ESetBy::IdentityTest:
            EXPECT_TRUE(node->getAbsoluteTransformation().isIdentity());
            break;
        case ESetBy::ChildRefresh:
            child->setPosition(core::vector3df(5.0f, 6.0f, 3.0f));
            root->collectRenderList(list);
            break;
        case ESetBy::Copy:
            EXPECT_TRUE(source->getAbsoluteTransformation().isIdentity());
            node->copyFrom(source.get(), nullptr);
            break;
        }
        list.set_used(0);
        root->collectRenderList(list);
        EXPECT_NE(node->getAbsoluteTransformation(), core::matrix4());
        EXPECT_TRUE(sameBits(listedDepth(list, node), node->getAbsoluteTransformation()[14]));
        EXPECT_TRUE(sameBits(listedDepth(list, child), child->getAbsoluteTransformation()[14]));
    }
}

// A node copied over a clean one holds the copied transform and is listed
// at its depth before anything refreshes it; the source was last refreshed
// under a moved parent.
TEST(BaseNode, CopiedNodeIsListedAtTheCopiedDepth)
{
    auto root = core::adopt(makeNode(nullptr, "root"));
    CBaseNode* node = new CListedNode(root.get());
    node->setDepth(2.0f);
    auto sourceParent = core::adopt(makeNode(nullptr, "sourceParent"));
    sourceParent->setPosition(core::vector3df(-3.0f, 1.0f, 0.5f));
    CBaseNode* source = new CListedNode(sourceParent.get());
    source->setPosition(core::vector3df(4.0f, 5.0f, 9.0f));
    source->setRotation(core::vector3df(0.0f, 0.0f, 30.0f));
    RenderList list;
    sourceParent->collectRenderList(list);
    root->collectRenderList(list);
    ASSERT_FALSE(node->isTransformDirty());

    node->copyFrom(source, nullptr);
    list.set_used(0);
    root->collectRenderList(list);
    EXPECT_EQ(listedDepth(list, node), 9.5f);
    EXPECT_EQ(node->getAbsolutePosition().z, 9.5f);
    EXPECT_EQ(std::memcmp(node->getAbsoluteTransformation().pointer(), source->getAbsoluteTransformation().pointer(),
                          16 * sizeof(f32)),
              0);
    EXPECT_EQ(node->getAbsolutePosition().x, 1.0f);
}

TEST(BaseNode, PointInsideIsStrictAndFollowsThePivot)
{
    auto node = core::adopt<CBaseNode>(makeNode(nullptr, "n"));
    node->setPivotPoint(core::vector2df(50.0f, 50.0f));
    node->setPosition(core::vector3df(200.0f, 200.0f, 0.0f));
    node->updateAbsoluteTransformationNow();
    EXPECT_TRUE(node->isPointInside(core::vector2df(200.0f, 200.0f)));
    EXPECT_FALSE(node->isPointInside(core::vector2df(150.0f, 150.0f))); // on the border
    EXPECT_TRUE(node->isPointInside(core::vector2df(150.5f, 249.5f)));
    EXPECT_FALSE(node->isPointInside(core::vector2df(250.0f, 200.0f)));

    // A scale of 0 cannot be inverted: the point is used as it is.
    node->setScale(core::vector3df(0.0f, 0.0f, 1.0f));
    node->updateAbsoluteTransformationNow();
    EXPECT_TRUE(node->isPointInside(core::vector2df(50.0f, 50.0f)));
}

// A node refreshed under a moved parent (the 2D concatenation, not a copy)
// answers from its new transform everywhere, without its matrix being
// read first: its position, its pointer test and its clipping rectangle.
TEST(BaseNode, NodesMovedWithTheirParentAnswerFromTheNewTransform)
{
    std::vector<std::string> drawn;
    auto manager = core::adopt(new CSceneManager(content::SContentRef(), nullptr, nullptr));
    CBaseNode* parent = makeNode(nullptr, "parent");
    manager->addChild(core::adopt(parent).get()); // the manager takes it over
    parent->setPosition(core::vector3df(100.0f, 50.0f, 1.0f));
    CBaseNode* clip = makeNode(parent, "clip");
    clip->setChildrenClipped(true);
    clip->setPosition(core::vector3df(10.0f, 20.0f, 1.0f));
    clip->setBounds(core::vector3df(50.0f, 40.0f, 0.0f));
    // Not at the origin: a child at the origin copies the clip's matrix.
    (new CDrawNode(clip, "inner", 0, &drawn))->setPosition(core::vector3df(1.0f, 1.0f, 0.0f));
    auto driver = core::adopt(new CScissorDriver());
    manager->renderAll(driver.get());
    EXPECT_EQ(driver->scissor, core::recti(110, 70, 160, 110));

    parent->setPosition(core::vector3df(300.0f, 70.0f, 1.5f));
    manager->renderAll(driver.get());
    EXPECT_EQ(driver->scissor, core::recti(310, 90, 360, 130));
    parent->setPosition(core::vector3df(-20.0f, 10.0f, 1.0f));
    RenderList list;
    parent->collectRenderList(list);
    EXPECT_TRUE(clip->isPointInside(core::vector2df(-5.0f, 35.0f)));
    EXPECT_FALSE(clip->isPointInside(core::vector2df(315.0f, 95.0f)));
    const core::vector3df position = clip->getAbsolutePosition();
    EXPECT_EQ(position.x, -10.0f);
    EXPECT_EQ(position.y, 30.0f);
    EXPECT_EQ(position.z, 2.0f);
}

// A settled frame leaves every shown node where a drawn frame leaves it,
// among them a node that moved by itself inside clipped nodes (which
// collect their children only as they draw), and draws nothing.
TEST(BaseNode, SettledFrameLeavesTheTreeAsADrawnOne)
{
    struct STree
    {
        core::ref_ptr<CSceneManager> manager;
        std::vector<CBaseNode*> nodes;
        std::vector<std::string> drawn;
    };
    const auto build = [](STree& tree) {
        tree.manager = core::adopt(new CSceneManager(content::SContentRef(), nullptr, nullptr));
        CBaseNode* parent = makeNode(nullptr, "parent");
        tree.manager->addChild(core::adopt(parent).get()); // the manager takes it over
        CBaseNode* clip = makeNode(parent, "clip");
        CBaseNode* inner = makeNode(clip, "inner");
        for (CBaseNode* clipping : {clip, inner})
        {
            clipping->setChildrenClipped(true);
            clipping->setPosition(core::vector3df(10.0f, 20.0f, 0.0f));
            clipping->setBounds(core::vector3df(50.0f, 40.0f, 0.0f));
        }
        auto* deep = new CDrawNode(inner, "deep", 0, &tree.drawn);
        auto* beside = new CDrawNode(parent, "beside", 0, &tree.drawn);
        tree.nodes = {parent, clip, inner, deep, beside};
    };
    STree drawn;
    STree settled;
    build(drawn);
    build(settled);
    auto driver = core::adopt(new CScissorDriver());
    // The parent moves, then the deep node alone (which only the clipped
    // nodes' drawing reaches, as they collect their children), then the
    // parent again.
    const struct
    {
        size_t node;
        float x;
        float y;
    } moves[] = {{0, 100.0f, 50.0f}, {3, 3.0f, 4.0f}, {3, -7.5f, 12.0f}, {0, -20.0f, 7.5f}};
    for (const auto& move : moves)
    {
        for (STree* tree : {&drawn, &settled})
            tree->nodes[move.node]->setPosition(core::vector3df(move.x, move.y, move.node == 0 ? 1.0f : 0.0f));
        drawn.manager->renderAll(driver.get());
        settled.manager->settleAll();
        for (size_t i = 0; i < drawn.nodes.size(); ++i)
        {
            const core::vector3df want = drawn.nodes[i]->getAbsolutePosition();
            const core::vector3df got = settled.nodes[i]->getAbsolutePosition();
            EXPECT_TRUE(got.x == want.x && got.y == want.y && got.z == want.z)
                << drawn.nodes[i]->getName().getText().c_str() << " after the move to " << move.x;
        }
    }
    EXPECT_EQ(drawn.drawn.size(), 2u * std::size(moves));
    EXPECT_TRUE(settled.drawn.empty());
}

TEST(BaseNode, FindChildSearchesTheDepthsAsked)
{
    // root -> a -> a1 -> x(deep), root -> b -> x(shallow); root -> c
    auto root = core::adopt<CBaseNode>(makeNode(nullptr, "root"));
    CBaseNode* a = makeNode(root.get(), "a");
    CBaseNode* a1 = makeNode(a, "a1");
    CBaseNode* deep = makeNode(a1, "x");
    CBaseNode* b = makeNode(root.get(), "b");
    CBaseNode* shallow = makeNode(b, "x");
    CBaseNode* c = makeNode(root.get(), "c");

    const struct
    {
        s32 depth;
        CBaseNode* expected;
    } cases[] = {
        {-1, deep},       // the first child's whole subtree is searched first
        {0, deep},        //
        {1, nullptr},     // direct children only
        {2, shallow},     // two levels: only b's child is in reach
        {3, deep},        //
        {-2, nullptr},    // below -1 behaves like 1
        {-100, nullptr},  //
    };
    for (const auto& test : cases)
        EXPECT_EQ(root->findChild(core::NameId("x"), test.depth), test.expected) << "depth " << test.depth;

    EXPECT_EQ(root->findChild(core::NameId("c"), 1), c);
    EXPECT_EQ(root->findChild(core::NameId("nobody"), -1), nullptr);
    // A direct child wins over deeper nodes of the same name.
    CBaseNode* direct = makeNode(root.get(), "x");
    EXPECT_EQ(root->findChild(core::NameId("x"), -1), direct);
}

TEST(BaseNode, HitTestsSkipHiddenAndDisabledNodes)
{
    // root (base, never hit itself) -> panel (base) -> front, back (drawn,
    // both covering (10,10)-(30,30) of the panel)
    auto root = core::adopt<CBaseNode>(makeNode(nullptr, "root"));
    CBaseNode* panel = makeNode(root.get(), "panel");
    panel->setPosition(core::vector3df(100.0f, 100.0f, 0.0f));
    auto* first = new CDrawNode(panel, "first", 0, nullptr);
    auto* second = new CDrawNode(panel, "second", 0, nullptr);
    for (CBaseNode* node : {static_cast<CBaseNode*>(first), static_cast<CBaseNode*>(second)})
    {
        node->setPosition(core::vector3df(10.0f, 10.0f, 0.0f));
        node->setBounds(core::vector3df(20.0f, 20.0f, 0.0f));
    }
    root->updateAbsoluteTransformationNow();
    const core::vector2df inside(115.0f, 115.0f);

    EXPECT_EQ(root->hitNode(inside), first); // children in order, first to last
    EXPECT_EQ(root->hitNode(core::vector2df(15.0f, 15.0f)), nullptr);

    first->setVisible(false);
    EXPECT_EQ(root->hitNode(inside), second);
    first->setVisible(true);
    first->setCanBeHit(false);
    EXPECT_EQ(root->hitNode(inside), second);

    // A hidden or disabled ancestor hides the whole subtree.
    panel->setVisible(false);
    EXPECT_EQ(root->hitNode(inside), nullptr);
    panel->setVisible(true);
    panel->setCanBeHit(false);
    EXPECT_EQ(root->hitNode(inside), nullptr);
}

TEST(BaseNode, RenderListIsSortedByDepthThenBatchKey)
{
    std::vector<std::string> drawn;
    auto manager = core::adopt(new CSceneManager(content::SContentRef(), nullptr, nullptr));
    CBaseNode* scene = makeNode(nullptr, "scene");
    manager->addChild(core::adopt(scene).get()); // the manager takes it over

    auto* parent = new CDrawNode(scene, "parent3", 0, &drawn);
    parent->setDepth(3.0f);
    auto* child = new CDrawNode(parent, "child8", 0, &drawn);
    child->setDepth(5.0f);
    auto* seven = new CDrawNode(scene, "seven", 0, &drawn);
    seven->setDepth(7.0f);
    auto* keyHigh = new CDrawNode(scene, "key0xF0000000", 0xF0000000u, &drawn);
    auto* keyLow = new CDrawNode(scene, "key5", 5, &drawn);
    (void)child;
    (void)keyHigh;
    (void)keyLow;

    auto driver = core::adopt<video::IVideoDriver>(new CScissorDriver());
    manager->renderAll(driver.get());
    EXPECT_EQ(drawn, (std::vector<std::string>{"parent3", "child8", "seven", "key0xF0000000", "key5"}));

    drawn.clear();
    manager->setDepthSorting(true);
    manager->renderAll(driver.get());
    EXPECT_EQ(drawn, (std::vector<std::string>{"key5", "key0xF0000000", "parent3", "seven", "child8"}));

    // Hidden subtrees add nothing.
    drawn.clear();
    parent->setVisible(false);
    manager->renderAll(driver.get());
    EXPECT_EQ(drawn, (std::vector<std::string>{"key5", "key0xF0000000", "seven"}));
}

TEST(BaseNode, ClippedNodeDrawsItsSubtreeInsideItsBounds)
{
    std::vector<std::string> drawn;
    auto manager = core::adopt(new CSceneManager(content::SContentRef(), nullptr, nullptr));
    CBaseNode* clip = makeNode(nullptr, "clip");
    manager->addChild(core::adopt(clip).get()); // the manager takes it over
    clip->setChildrenClipped(true);
    clip->setPosition(core::vector3df(10.5f, 20.9f, 2.0f));
    clip->setBounds(core::vector3df(50.0f, 40.0f, 0.0f));

    // Without children a clipped node adds nothing.
    RenderList list;
    clip->collectRenderList(list);
    EXPECT_TRUE(list.empty());

    new CDrawNode(clip, "inner", 0, &drawn);
    clip->collectRenderList(list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].node, clip);
    EXPECT_FLOAT_EQ(list[0].depth, 2.0f);

    auto driver = core::adopt(new CScissorDriver());
    manager->renderAll(driver.get());
    EXPECT_EQ(drawn, (std::vector<std::string>{"inner"}));
    EXPECT_EQ(driver->scissor, core::recti(10, 20, 60, 60));
    EXPECT_EQ(driver->scissorCalls, (std::vector<bool>{true, false}));

    // What the subtree puts into the batch is drawn before clipping ends.
    new CQuadNode(clip);
    manager->renderAll(driver.get());
    EXPECT_EQ(driver->drawsWithScissor, (std::vector<bool>{true}));
}

TEST(BaseNode, ChildrenMoveBetweenParentsWithTheirReferences)
{
    auto first = core::adopt(makeNode(nullptr, "first"));
    auto second = core::adopt(makeNode(nullptr, "second"));
    auto node = core::adopt(makeNode(nullptr, "node"));
    first->addChild(node.get());
    EXPECT_EQ(node->getReferenceCount(), 2);
    second->addChild(node.get());
    EXPECT_EQ(first->getChildCount(), 0u);
    EXPECT_EQ(node->getParent(), second.get());
    EXPECT_EQ(node->getReferenceCount(), 2);

    node->addChild(node.get()); // ignored
    node->addChild(nullptr);
    EXPECT_EQ(node->getChildCount(), 0u);
    // An ancestor cannot become a child: the tree would loop.
    CBaseNode* below = makeNode(node.get(), "below");
    below->addChild(second.get());
    below->insertChild(node.get(), nullptr);
    EXPECT_EQ(below->getChildCount(), 0u);
    EXPECT_EQ(second->getParent(), nullptr);
    // Refused by way of setParent too, without letting go of the node held
    // only by its parent.
    CBaseNode* inner = makeNode(below, "inner");
    below->setParent(inner);
    EXPECT_EQ(below->getParent(), node.get());
    EXPECT_EQ(node->getChildCount(), 1u);
    EXPECT_EQ(below->getReferenceCount(), 1);
    EXPECT_EQ(inner->getParent(), below);
    node->removeChild(below);

    CBaseNode* a = makeNode(second.get(), "a");
    second->insertChild(core::adopt(makeNode(nullptr, "front")).get(), nullptr);
    second->insertChild(a, second->getChild(0)); // moves a behind front
    ASSERT_EQ(second->getChildCount(), 3u);
    EXPECT_EQ(second->getChild(0)->getName(), core::NameId("front"));
    EXPECT_EQ(second->getChild(1), a);
    EXPECT_EQ(second->getChild(2), node.get());
    EXPECT_EQ(a->getReferenceCount(), 1);

    // Removing clears the links of the subtree.
    auto manager = core::adopt(new CSceneManager(content::SContentRef(), nullptr, nullptr));
    CBaseNode* grandChild = makeNode(node.get(), "grand");
    second->setSceneManager(manager.get(), nullptr);
    EXPECT_EQ(grandChild->getSceneManager(), manager.get());
    EXPECT_TRUE(second->removeChild(node.get()));
    EXPECT_FALSE(second->removeChild(node.get()));
    EXPECT_EQ(node->getParent(), nullptr);
    EXPECT_EQ(node->getSceneManager(), nullptr);
    EXPECT_EQ(grandChild->getSceneManager(), nullptr);
    EXPECT_EQ(node->getReferenceCount(), 1);

    node->setParent(first.get());
    EXPECT_EQ(node->getParent(), first.get());
}

// The listing walk enters a node's children however they came or went:
// given to a node already listed as a leaf, inserted, taken from another
// parent, removed down to none and given again.
TEST(BaseNode, ListingFollowsChildrenHoweverTheyChange)
{
    struct SCase
    {
        const char* what;
        void (*change)(CBaseNode* leaf, CBaseNode* other, CBaseNode* kept);
        std::vector<std::string> listed;
    };
    const SCase cases[] = {
        {"added to a leaf", [](CBaseNode* leaf, CBaseNode*, CBaseNode*) { makeListedNode(leaf, "new"); },
         {"leaf", "new", "other", "kept"}},
        {"inserted into a leaf",
         [](CBaseNode* leaf, CBaseNode*, CBaseNode*) {
             leaf->insertChild(core::adopt(makeListedNode(nullptr, "new")).get(), nullptr);
         },
         {"leaf", "new", "other", "kept"}},
        {"taken from another parent", [](CBaseNode* leaf, CBaseNode*, CBaseNode* kept) { leaf->addChild(kept); },
         {"leaf", "kept", "other"}},
        {"the last one removed", [](CBaseNode*, CBaseNode* other, CBaseNode* kept) { other->removeChild(kept); },
         {"leaf", "other"}},
        {"removed and given again",
         [](CBaseNode*, CBaseNode* other, CBaseNode* kept) {
             const auto held = core::share(kept);
             other->removeChild(kept);
             other->addChild(kept);
         },
         {"leaf", "other", "kept"}},
        {"all removed, then one added",
         [](CBaseNode*, CBaseNode* other, CBaseNode*) {
             other->removeAllChildren();
             makeListedNode(other, "new");
         },
         {"leaf", "other", "new"}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto root = core::adopt(makeNode(nullptr, "root"));
        CBaseNode* leaf = makeListedNode(root.get(), "leaf");
        CBaseNode* other = makeListedNode(root.get(), "other");
        CBaseNode* kept = makeListedNode(other, "kept");
        RenderList list;
        root->collectRenderList(list);
        c.change(leaf, other, kept);
        list.set_used(0);
        root->collectRenderList(list);
        std::vector<std::string> listed;
        for (u32 i = 0; i < list.size(); ++i)
            listed.push_back(list[i].node->getName().getText().c_str());
        EXPECT_EQ(listed, c.listed);
    }
}

// The listed nodes of the subtree that a walk reaches, in tree order.
void appendShownListed(CBaseNode* node, std::vector<const CBaseNode*>& listed)
{
    if (!node->isVisible())
        return;
    if (dynamic_cast<CListedNode*>(node))
        listed.push_back(node);
    for (u32 i = 0; i < node->getChildCount(); ++i)
        appendShownListed(node->getChild(i), listed);
}

TEST(BaseNode, LongChildListsAreListedAsTheyStandAfterEveryChange)
{
    // Long enough for the walk to keep a record of the children's lines,
    // which then goes stale in each way: nodes freed, moved, added, hidden.
    constexpr u32 kChildren = 4600;
    struct SCase
    {
        const char* what;
        void (*change)(CBaseNode* root, CBaseNode* elsewhere);
    };
    const SCase cases[] = {
        {"nothing changed", [](CBaseNode*, CBaseNode*) {}},
        {"children in the middle removed and freed",
         [](CBaseNode* root, CBaseNode*) {
             for (u32 k = 0; k < 400; ++k)
                 root->removeChild(root->getChild(1600));
         }},
        {"children inserted at the front",
         [](CBaseNode* root, CBaseNode*) {
             for (u32 k = 0; k < 7; ++k)
                 root->insertChild(core::adopt(makeListedNode(nullptr, "new")).get(), nullptr);
         }},
        {"parts taken to another parent and freed there",
         [](CBaseNode* root, CBaseNode* elsewhere) {
             for (u32 i = 0; i < root->getChildCount(); i += 3)
                 elsewhere->addChild(root->getChild(i)->getChild(0));
             elsewhere->removeAllChildren();
         }},
        {"parts hidden and parts added",
         [](CBaseNode* root, CBaseNode*) {
             for (u32 i = 0; i < root->getChildCount(); i += 2)
                 root->getChild(i)->getChild(0)->setVisible(false);
             for (u32 i = 1; i < root->getChildCount(); i += 5)
                 makeListedNode(root->getChild(i), "added");
         }},
        {"the list cut short",
         [](CBaseNode* root, CBaseNode*) {
             while (root->getChildCount() > 10)
                 root->removeChild(root->getChild(root->getChildCount() - 1));
         }},
        {"the parent moved", [](CBaseNode* root, CBaseNode*) { root->setPosition(core::vector3df(5.0f, 6.0f, 7.0f)); }},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto root = core::adopt(makeNode(nullptr, "root"));
        auto elsewhere = core::adopt(makeNode(nullptr, "elsewhere"));
        for (u32 i = 0; i < kChildren; ++i)
            makeListedNode(makeListedNode(root.get(), "child"), "part");
        RenderList list;
        // The children move by themselves between walks, as walkers do.
        const auto walk = [&](u32 step) {
            for (u32 i = 0; i < root->getChildCount(); ++i)
                root->getChild(i)->setPosition(core::vector3df(static_cast<f32>(i), static_cast<f32>(step), 1.0f));
            list.set_used(0);
            root->collectRenderList(list);
        };
        for (u32 step = 0; step < 20; ++step)
            walk(step);
        c.change(root.get(), elsewhere.get());
        for (u32 step = 20; step < 22; ++step)
        {
            walk(step);
            std::vector<const CBaseNode*> expected;
            appendShownListed(root.get(), expected);
            ASSERT_EQ(list.size(), expected.size());
            for (u32 i = 0; i < list.size(); ++i)
            {
                ASSERT_EQ(list[i].node, expected[i]) << "entry " << i;
                EXPECT_TRUE(sameBits(list[i].depth, list[i].node->getAbsolutePosition().z)) << "entry " << i;
            }
        }
    }
}

TEST(BaseNode, PropertiesReadAndWriteTheNode)
{
    auto node = core::adopt<CBaseNode>(makeNode(nullptr, "n"));
    const PropertyDescriptorList& list = node->getPropertyDescriptors();
    const char* expected[] = {"Name",        "Visible",     "Position",     "Rotation",         "Scale",
                              "Bounds",      "PivotPoint",  "TintColor",    "AlignmentX",       "AlignmentY",
                              "AnchorX",     "AnchorY",     "SizePolicyX",  "SizePolicyY",      "DefaultState",
                              "ChildrenClipped", "CanBeHit", "DebugDataVisible", "BubbleAnimStateEvents"};
    ASSERT_EQ(list.size(), std::size(expected));
    for (u32 i = 0; i < list.size(); ++i)
        EXPECT_EQ(list[i].name, core::stringc(expected[i]));

    node->updateAbsoluteTransformationNow();
    EXPECT_TRUE(node->setPropertyByName("Position", makePropertyValue(core::vector3df(1.0f, 2.0f, 3.0f))));
    EXPECT_TRUE(node->isTransformDirty());
    EXPECT_EQ(readPropertyValue<core::vector3df>(node->getPropertyByName("Position")),
              core::vector3df(1.0f, 2.0f, 3.0f));

    // A value of another type reads as the type's zero.
    node->setPropertyByName("Visible", makePropertyValue(s32(1)));
    EXPECT_FALSE(node->isVisible());

    // Layout values keep four bits each; AlignmentX reads back signed.
    const struct
    {
        const char* property;
        s32 written;
        s32 read;
    } layout[] = {{"AlignmentX", 12, -4}, {"AlignmentX", 3, 3},  {"AlignmentY", 12, 12},
                  {"AnchorX", 17, 1},     {"SizePolicyY", -1, 15}};
    for (const auto& test : layout)
    {
        node->setPropertyByName(test.property, makePropertyValue(test.written));
        EXPECT_EQ(readPropertyValue<s32>(node->getPropertyByName(test.property)), test.read) << test.property;
    }
    EXPECT_EQ(node->getLayout() & 0xFFu, 0u);

    node->setPropertyByName("Name", CPropertyDataString::create(""));
    EXPECT_TRUE(node->getName().isEmpty());
    node->setPropertyByName("DefaultState", CPropertyDataString::create("Idle"));
    EXPECT_EQ(node->getDefaultState(), core::NameId("Idle"));
}

TEST(BaseNode, CloneCopiesSettingsChildrenAndStates)
{
    auto manager = core::adopt(new CSceneManager(content::SContentRef(), nullptr, nullptr));
    auto source = core::adopt(new CBaseNode(content::SContentRef(nullptr, u"scenes/a.kscn"), nullptr, manager.get()));
    source->setName(core::NameId("src"));
    source->setPosition(core::vector3df(4.0f, 5.0f, 6.0f));
    source->setTintColor(video::SColor(1, 2, 3, 4));
    source->setAnchorY(7);
    source->setBubbleStateEvents(true);
    makeNode(source.get(), "kid");
    // A generated child (marked after it was attached) is not copied.
    makeNode(source.get(), "generated")->setUnlisted(true);
    auto state = core::adopt(new CAnimator(core::NameId("Shown")));
    state->setNextState(core::NameId("Idle"));
    source->addState(state.get());

    auto copy = core::adopt(source->clone());
    EXPECT_EQ(copy->getReferenceCount(), 1);
    EXPECT_EQ(copy->getContentRef(), source->getContentRef());
    EXPECT_EQ(copy->getSceneManager(), manager);
    EXPECT_EQ(copy->getName(), core::NameId("src"));
    EXPECT_EQ(copy->getPosition(), core::vector3df(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(copy->getTintColor().color, video::SColor(1, 2, 3, 4).color);
    EXPECT_EQ(copy->getAnchorY(), 7);
    EXPECT_TRUE(copy->getBubbleStateEvents());
    ASSERT_EQ(copy->getChildCount(), 1u);
    EXPECT_NE(copy->getChild(0), source->getChild(0));
    EXPECT_EQ(copy->getChild(0)->getName(), core::NameId("kid"));
    CAnimator* copiedState = copy->getStateAnimator(core::NameId("Shown"));
    ASSERT_NE(copiedState, nullptr);
    EXPECT_NE(copiedState, state);
    EXPECT_EQ(copiedState->getNode(), copy);
    EXPECT_EQ(copiedState->getNextState(), core::NameId("Idle"));

    // Under a parent the clone is held by the parent alone.
    auto holder = core::adopt(makeNode(nullptr, "holder"));
    CBaseNode* held = source->clone(holder.get());
    EXPECT_EQ(held->getParent(), holder);
    EXPECT_EQ(held->getReferenceCount(), 1);

    // Copying a node into itself leaves its children as they are.
    copy->copyFrom(copy.get(), nullptr);
    EXPECT_EQ(copy->getChildCount(), 1u);

    auto content = core::adopt(source->cloneContent());
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->getContentType(), content::CT_SCENE_NODE);
}

// Copying from an ancestor (or cloning an ancestor's children into a node
// below it) copies the subtree as it stood before the copy, once.
TEST(BaseNode, CopyFromAnAncestorCopiesTheSubtreeAsItWas)
{
    struct SCase
    {
        int ancestorLevels; // 1: the parent, 2: the grandparent
        bool throughCopyFrom;
    };
    const SCase cases[] = {{1, true}, {2, true}, {1, false}, {2, false}};
    for (const SCase& test : cases)
    {
        // root -> [middle -> [target, other], side]
        auto root = core::adopt(makeNode(nullptr, "root"));
        CBaseNode* middle = makeNode(root.get(), "middle");
        CBaseNode* side = makeNode(root.get(), "side");
        CBaseNode* target = makeNode(middle, "target");
        makeNode(middle, "other");
        CBaseNode* source = test.ancestorLevels == 1 ? middle : root.get();
        if (test.throughCopyFrom)
            target->copyFrom(source, nullptr);
        else
            source->cloneChildrenAndStates(target);

        SCOPED_TRACE(testing::Message() << "levels " << test.ancestorLevels << " copyFrom " << test.throughCopyFrom);
        EXPECT_EQ(target->getName(),
                  core::NameId(!test.throughCopyFrom ? "target" : test.ancestorLevels == 1 ? "middle" : "root"));
        ASSERT_EQ(target->getChildCount(), source->getChildCount());
        const char* const copiedNames[2][2] = {{"target", "other"}, {"middle", "side"}};
        for (u32 i = 0; i < source->getChildCount(); ++i)
        {
            EXPECT_NE(target->getChild(i), source->getChild(i));
            EXPECT_EQ(target->getChild(i)->getName(), core::NameId(copiedNames[test.ancestorLevels - 1][i]));
            EXPECT_EQ(target->getChild(i)->getParent(), target);
        }
        // The copy of the branch holding the target holds the target as it
        // was: a leaf.
        const CBaseNode* copiedBranch = test.ancestorLevels == 1 ? target : target->getChild(0);
        ASSERT_EQ(copiedBranch->getChildCount(), 2u);
        EXPECT_EQ(copiedBranch->getChild(0)->getName(), core::NameId("target"));
        EXPECT_EQ(copiedBranch->getChild(0)->getChildCount(), 0u);
        EXPECT_EQ(copiedBranch->getChild(1)->getName(), core::NameId("other"));
        // The source keeps its own children.
        EXPECT_EQ(root->getChildCount(), 2u);
        EXPECT_EQ(root->getChild(1), side);
        EXPECT_EQ(middle->getChildCount(), 2u);
        EXPECT_EQ(middle->getChild(0), target);
    }
}

TEST(BaseNode, EventsRouteUpToTheParentAndDownFromTheLastChild)
{
    SStateEventLog log;
    auto root = core::adopt(new CStateLogNode(nullptr, "root", &log));
    auto* first = new CStateLogNode(root.get(), "first", &log);
    auto* last = new CStateLogNode(root.get(), "last", &log);

    auto event = core::adopt<CEvent>(new CEventNodeStateApplied(first, core::NameId("S")));
    EXPECT_FALSE(first->sendEvent(ERM_SELF_UP, event.get()));
    EXPECT_EQ(log.entries.size(), 2u);
    EXPECT_EQ(log.entries[1].receiver, root.get());

    log.entries.clear();
    EXPECT_FALSE(root->sendEvent(ERM_DOWN_SELF, event.get()));
    ASSERT_EQ(log.entries.size(), 3u);
    EXPECT_EQ(log.entries[0].receiver, last);
    EXPECT_EQ(log.entries[1].receiver, first);
    EXPECT_EQ(log.entries[2].receiver, root.get());

    // A child whose mask lacks the category is passed over.
    log.entries.clear();
    last->setEventCategoryMask(EC_SYSTEM);
    root->routeEventDown(ERM_SELF, event.get());
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].receiver, first);
}

namespace
{
// A sprite of a class derived from one that passes flow events down, which
// takes them: writes its name into the log and runs its hook once.
class CFlowLogNode : public CSpriteNode
{
public:
    CFlowLogNode(CBaseNode* parent, const char* nodeName, std::vector<std::string>* log)
        : CSpriteNode(content::SContentRef(), parent, nullptr), m_log(log)
    {
        setName(core::NameId(nodeName));
        if (parent)
            drop();
    }

    bool onEvent(CEvent* event) override
    {
        if (event->getCategory() == EC_FLOW)
        {
            m_log->push_back(getName().getText().c_str());
            if (hook)
                std::exchange(hook, nullptr)();
        }
        return CSpriteNode::onEvent(event);
    }

    std::function<void()> hook;

private:
    std::vector<std::string>* m_log;
};

// A pre- or post-handler that writes its label into the log.
class CFlowRecorder : public IEventHandler
{
public:
    CFlowRecorder(const char* label, std::vector<std::string>* log) : m_label(label), m_log(log)
    {
        m_categoryMask = EC_ALL;
    }
    bool onEvent(CEvent*) override
    {
        m_log->push_back(m_label);
        return false;
    }

private:
    std::string m_label;
    std::vector<std::string>* m_log;
};

// root: left (deep sprite: leaf), right (resident, which takes flow events).
struct SFlowTree
{
    std::vector<std::string> log;
    core::ref_ptr<CBaseNode> root = core::adopt(makeNode(nullptr, "root"));
    CBaseNode* left = makeNode(root.get(), "left");
    CBaseNode* deep = new CSpriteNode(content::SContentRef(), left, nullptr);
    CBaseNode* leaf = makeNode(deep, "leaf");
    CBaseNode* right = makeNode(root.get(), "right");
    CFlowLogNode* resident = new CFlowLogNode(right, "resident", &log);
    core::ref_ptr<CFlowRecorder> pre = core::adopt(new CFlowRecorder("pre", &log));
    core::ref_ptr<CFlowRecorder> post = core::adopt(new CFlowRecorder("post", &log));

    SFlowTree() { deep->drop(); }
    ~SFlowTree()
    {
        for (CBaseNode* node : {root.get(), left, deep, leaf, right})
        {
            node->removePreHandler(pre.get());
            node->removePostHandler(post.get());
        }
    }

    std::vector<std::string> route(CBaseNode* from, s32 mode)
    {
        log.clear();
        from->routeEventDown(mode, core::adopt<CEvent>(new CEventSystemFlowUpdate(15)).get());
        return log;
    }
};
} // namespace

// Flow events routed down pass over the subtrees where no node takes them,
// and still reach every node that does, however the tree or the handlers
// changed since the counts were last taken, even while the event is on its
// way.
TEST(BaseNode, FlowEventsReachEveryNodeThatTakesThemAfterAnyChange)
{
    struct SCase
    {
        const char* what;
        std::function<void(SFlowTree&)> change;
        std::vector<std::string> reached;
        u32 listeners;
        bool upFromLeft = false;
    };
    const std::vector<SCase> cases = {
        {"nothing changed", [](SFlowTree&) {}, {"resident"}, 1},
        {"a node taking them added deep under quiet ones",
         [](SFlowTree& t) { new CFlowLogNode(t.leaf, "added", &t.log); }, {"resident", "added"}, 2},
        {"a pre-handler on a quiet leaf", [](SFlowTree& t) { t.leaf->addPreHandler(t.pre.get()); }, {"resident", "pre"}, 2},
        {"a post-handler on a quiet node", [](SFlowTree& t) { t.deep->addPostHandler(t.post.get()); },
         {"resident", "post"}, 2},
        {"a pre-handler added and taken off again",
         [](SFlowTree& t) {
             t.leaf->addPreHandler(t.pre.get());
             t.leaf->removePreHandler(t.pre.get());
         },
         {"resident"}, 1},
        {"the node taking them moved under a quiet subtree", [](SFlowTree& t) { t.leaf->addChild(t.resident); },
         {"resident"}, 1},
        {"a subtree holding one brought in from outside the tree",
         [](SFlowTree& t) {
             auto holder = core::adopt(makeNode(nullptr, "holder"));
             new CFlowLogNode(holder.get(), "guest", &t.log);
             t.left->addChild(holder.get());
         },
         {"resident", "guest"}, 2},
        {"the node taking them removed", [](SFlowTree& t) { t.right->removeChild(t.resident); }, {}, 0},
        {"all children of its parent removed", [](SFlowTree& t) { t.right->removeAllChildren(); }, {}, 0},
        {"one added on the way, under a sibling routed later",
         [](SFlowTree& t) { t.resident->hook = [&t] { new CFlowLogNode(t.leaf, "late", &t.log); }; },
         {"resident", "late"}, 2},
        {"one removed on the way, from under a sibling routed later",
         [](SFlowTree& t) {
             CFlowLogNode* doomed = new CFlowLogNode(t.leaf, "doomed", &t.log);
             t.resident->hook = [&t, doomed] { t.leaf->removeChild(doomed); };
         },
         {"resident"}, 1},
        // Routed down in an upward mode, each child hands the event back up
        // to its ancestors, which a quiet subtree must not skip.
        {"routed down from a quiet node in an upward mode", [](SFlowTree& t) { t.root->addPreHandler(t.pre.get()); },
         {"pre"}, 2, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        SFlowTree tree;
        // The first event teaches every node its class's answer: only the
        // resident's subtree is routed to from then on.
        EXPECT_EQ(tree.route(tree.root.get(), ERM_SELF_DOWN), std::vector<std::string>{"resident"});
        EXPECT_EQ(tree.root->getFlowListenerCount(), 1u);
        EXPECT_EQ(tree.left->getFlowListenerCount(), 0u);
        c.change(tree);
        const std::vector<std::string> reached = c.upFromLeft ? tree.route(tree.left, ERM_SELF_UP)
                                                              : tree.route(tree.root.get(), ERM_SELF_DOWN);
        EXPECT_EQ(reached, c.reached);
        EXPECT_EQ(tree.root->getFlowListenerCount(), c.listeners);
    }
}

namespace
{
// A family of controls that pass flow events down, the derived class too.
class CFlowFamilyNode : public CControlNode
{
    KETRA_NODE_FAMILY_PASSES_FLOW_EVENTS(CControlNode)

public:
    CFlowFamilyNode(CBaseNode* parent) : CControlNode(content::SContentRef(), parent, nullptr)
    {
        if (parent)
            drop();
    }
};

class CFlowFamilyMember : public CFlowFamilyNode
{
public:
    using CFlowFamilyNode::CFlowFamilyNode;
};
} // namespace

// A class of a family that passes flow events down, and one derived from it,
// are passed over; a handler hooked on a member is still reached.
TEST(BaseNode, FlowEventsPassOverAFamilyThatPassesThemDown)
{
    std::vector<std::string> log;
    auto root = core::adopt(makeNode(nullptr, "root"));
    CBaseNode* family = new CFlowFamilyNode(root.get());
    CBaseNode* member = new CFlowFamilyMember(family);
    makeNode(member, "leaf");
    const auto route = [&] {
        log.clear();
        root->routeEventDown(ERM_SELF_DOWN, core::adopt<CEvent>(new CEventSystemFlowUpdate(15)).get());
        return log;
    };
    route();
    EXPECT_TRUE(member->passesFlowEventsDown());
    EXPECT_EQ(root->getFlowListenerCount(), 0u);
    const auto pre = core::adopt(new CFlowRecorder("pre", &log));
    member->addPreHandler(pre.get());
    EXPECT_EQ(route(), std::vector<std::string>{"pre"});
    EXPECT_EQ(root->getFlowListenerCount(), 1u);
    member->removePreHandler(pre.get());
    EXPECT_EQ(root->getFlowListenerCount(), 0u);
}
