/*
 * Checks how a progress bar turns its value into the position or size of a knob inside a sliding
 * area. The tests build a bar either from its own child nodes or from a template, change value,
 * range and knob type, and read the knob's position and bounds back. They also cover the limits on
 * the range, loading, saving and cloning, and a bar that has no parts at all.
 */
#include <gtest/gtest.h>

#include "engine/core/PropertyContainer.h"
#include "engine/core/PropertyDataValues.h"
#include "engine/core/RefPtr.h"
#include "engine/gui/ProgressBarNode.h"
#include "tests/gui/GuiTestSupport.h"

namespace ketra::scene::test
{
namespace
{
// Builds bars under the panel of the base fixture and remembers the knob of the latest one.
class ProgressBars : public GuiFixture
{
protected:
    // A bar with an area at (10, 5) of the given size and a knob 20 x 8.
    CProgressBarNode* addBar(f32 areaWidth, f32 areaHeight, s32 knobType)
    {
        CProgressBarNode* bar = new CProgressBarNode(content::SContentRef(), nullptr, nullptr);
        // Both parts are created before onLoaded, under the names the bar knows them by. The
        // offset of the area and the knob's z of 2 are not zero, so a test can tell whether the
        // bar adds the one and keeps the other.
        CFaceNode* area = new CFaceNode(bar, "SlidingArea", areaWidth, areaHeight);
        area->setPosition(core::vector3df(10.0f, 5.0f, 0.0f));
        knob = new CFaceNode(bar, "Knob", 20.0f, 8.0f);
        knob->setPosition(core::vector3df(0.0f, 0.0f, 2.0f));
        bar->setKnobType(knobType);
        bar->onLoaded();
        return add(bar, "Bar");
    }
    // Replaced by each addBar call. It is a plain pointer into the node tree, so after the panel
    // is emptied it must not be used until the next addBar.
    CFaceNode* knob = nullptr;
};

TEST_F(ProgressBars, KnobFollowsTheValue)
{
    struct SCase
    {
        f32 areaWidth, areaHeight;
        s32 knobType;
        f32 value;
        core::vector3df position, bounds;
    };
    // A moving knob travels the area's length less its own: at 50 of 100 on a width of 200 it is
    // at 10 + 0.5 * (200 - 20) = 100. Upright, on a height of 108, it is at 5 + 0.5 * (108 - 8) =
    // 55. A fill instead keeps the area's start and takes the share as its length, so 25 of 100 on
    // a height of 200 is 50. The other axis and z keep the knob's own values.
    const SCase cases[] = {
        // Fill: 50 of [0, 100] on an area 200 wide is 100 wide from its left.
        {200.0f, 10.0f, 1, 50.0f, {10.0f, 0.0f, 2.0f}, {100.0f, 8.0f, 0.0f}},
        {10.0f, 200.0f, 1, 25.0f, {0.0f, 5.0f, 2.0f}, {20.0f, 50.0f, 0.0f}},
        // Moving knob (any type but 1): from the start to the far edge.
        {200.0f, 10.0f, 0, 0.0f, {10.0f, 0.0f, 2.0f}, {20.0f, 8.0f, 0.0f}},
        {200.0f, 10.0f, 0, 100.0f, {190.0f, 0.0f, 2.0f}, {20.0f, 8.0f, 0.0f}},
        {200.0f, 10.0f, 2, 50.0f, {100.0f, 0.0f, 2.0f}, {20.0f, 8.0f, 0.0f}},
        {10.0f, 108.0f, 0, 50.0f, {0.0f, 55.0f, 2.0f}, {20.0f, 8.0f, 0.0f}},
        // Square areas count as horizontal.
        {50.0f, 50.0f, 0, 100.0f, {40.0f, 0.0f, 2.0f}, {20.0f, 8.0f, 0.0f}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.areaWidth << "x" << c.areaHeight << " type " << c.knobType << " value "
                                        << c.value);
        panel->removeAllChildren();
        CProgressBarNode* bar = addBar(c.areaWidth, c.areaHeight, c.knobType);
        bar->setValue(c.value);
        EXPECT_EQ(knob->getPosition(), c.position);
        EXPECT_EQ(knob->getBoundsRef(), c.bounds);
    }
}

TEST_F(ProgressBars, RangeRulesAndLoadedValues)
{
    CProgressBarNode* bar = addBar(200.0f, 10.0f, 0);
    EXPECT_EQ(bar->getValue(), 50.0f);
    bar->setValue(-5.0f);
    EXPECT_EQ(bar->getValue(), 0.0f);
    bar->setValue(500.0f);
    EXPECT_EQ(bar->getValue(), 100.0f);
    bar->setMaxValue(-1.0f);
    EXPECT_EQ(bar->getMaxValue(), 100.0f) << "not above the minimum: ignored";
    // Lowering the maximum pulls the current value down with it, here from 100 to 80.
    bar->setMaxValue(80.0f);
    EXPECT_EQ(bar->getValue(), 80.0f);
    // A minimum equal to the maximum is refused as well, so the setters cannot produce an empty
    // range; loading can, as shown below.
    bar->setMinValue(80.0f);
    EXPECT_EQ(bar->getMinValue(), 0.0f) << "not below the maximum: ignored";
    bar->setMinValue(20.0f);
    bar->setValue(20.0f);
    // The position is measured from the minimum: 20 in [20, 80] is a share of 0, which puts the
    // knob at the area's start.
    EXPECT_EQ(knob->getPosition().x, 10.0f);

    // Loading stores without clamping; equal bounds give the start.
    CPropertyContainer values(nullptr);
    values.setFloat("MinValue", 30.0f);
    values.setFloat("MaxValue", 30.0f);
    values.setFloat("Value", 90.0f);
    values.setInt("KnobType", 1);
    bar->loadProperties(&values);
    EXPECT_EQ(bar->getValue(), 90.0f);
    EXPECT_EQ(bar->getKnobType(), 1);
    // With both bounds at 30 the range is 0 and must not be divided by. The knob is now a fill, so
    // standing at the start means a width of 0.
    bar->updateKnob();
    EXPECT_EQ(knob->getBoundsRef().x, 0.0f);
    values.setInt("Value", 7);
    values.setFloat("KnobType", 1.0f);
    bar->loadProperties(&values);
    // The 0 is below the loaded minimum of 30 and still stays, as loading does not clamp.
    EXPECT_EQ(bar->getValue(), 0.0f) << "a value that is not a float reads as 0";
    EXPECT_EQ(bar->getKnobType(), 0);

    // Defaults are not written.
    CProgressBarNode* fresh = addBar(200.0f, 10.0f, 0);
    CPropertyContainer saved(nullptr);
    fresh->saveProperties(&saved);
    EXPECT_FALSE(saved.contains("MinValue") || saved.contains("MaxValue") || saved.contains("Value") ||
                 saved.contains("KnobType"));
    fresh->setKnobType(1);
    // Only values that differ from the defaults are saved; 12 differs from the starting value of
    // 50.
    fresh->setValue(12.0f);
    fresh->saveProperties(&saved);
    EXPECT_EQ(saved.getFloat("Value"), 12.0f);
    EXPECT_EQ(saved.getInt("KnobType"), 1);

    // This clone is given the panel as its parent, so it is not adopted here as a clone without a
    // parent would be.
    CProgressBarNode* copy = nodeCast<CProgressBarNode>(fresh->clone(panel));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getValue(), 12.0f);
    EXPECT_EQ(copy->getKnobType(), 1);
    auto base = core::adopt(new CBaseProgressBarNode(content::SContentRef(), nullptr, nullptr));
    EXPECT_EQ(base->clone(), nullptr);
}

TEST_F(ProgressBars, PartsComeFromTheTemplateAndMissingPartsDoNothing)
{
    CTemplateCollectionNode* templates = new CTemplateCollectionNode(content::SContentRef(), nullptr, nullptr);
    // The parts hang below a node called "Bar", which is the name the bar asks for through
    // setTemplateName.
    CFaceNode* look = new CFaceNode(templates, "Bar", 200.0f, 10.0f);
    new CFaceNode(look, "SlidingArea", 200.0f, 10.0f);
    new CFaceNode(look, "Knob", 20.0f, 10.0f);
    useTemplates(templates);

    CProgressBarNode* bar = add(new CProgressBarNode(content::SContentRef(), nullptr, nullptr), "Bar");
    bar->setValue(10.0f);
    // The bar node is itself named "Bar", but that does not select a template; without a template
    // name it has no knob, and setValue must cope with that.
    EXPECT_EQ(bar->getKnob(), nullptr);
    bar->setTemplateName(core::NameId("Bar"));
    ASSERT_NE(bar->getKnob(), nullptr);
    EXPECT_EQ(bar->getKnob()->getParent(), bar->getTemplateRoot());
    // The value set before the knob existed is applied as soon as the template arrives: 0.1 * (200
    // - 20) = 18, with the area at 0.
    EXPECT_EQ(bar->getKnob()->getPosition().x, 18.0f);

    // A template without the parts leaves the bar without them.
    bar->setTemplateName(core::NameId("None"));
    EXPECT_EQ(bar->getKnob(), nullptr);
    bar->setValue(90.0f);
    EXPECT_EQ(bar->getValue(), 90.0f);
}
} // namespace
} // namespace ketra::scene::test
