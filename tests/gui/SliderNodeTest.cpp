/*
 * Checks a slider built from a template: its range rules, where its knob is placed, and how
 * clicks, drags, step buttons and keys move its value. The fixture adds a slider to the panel,
 * routes input to it and then drains the queue, so that the notices counted by the panel can be
 * compared with the value. Setters, loading and input follow different rules: setters clamp
 * quietly, loading stores unchecked, and input reports a change to the panel.
 */
#include <gtest/gtest.h>

#include "engine/core/PropertyContainer.h"
#include "engine/core/PropertyDataValues.h"
#include "engine/core/RefPtr.h"
#include "engine/gui/ButtonNode.h"
#include "engine/gui/SliderNode.h"
#include "tests/gui/GuiTestSupport.h"

namespace ketra::scene::test
{
namespace
{
// Template "Slider": a sliding area of 100 x 10 at (10, 0), a knob of
// 20 x 10 and previous/next buttons of 10 x 10 at (-20, 0) and (120, 0).
// Template "Column": the same turned upright (area 10 x 100 at (0, 10)).
CTemplateCollectionNode* makeSliderTemplates()
{
    // Returned without an owner of its own; addSlider hands it to useTemplates.
    CTemplateCollectionNode* templates = new CTemplateCollectionNode(content::SContentRef(), nullptr, nullptr);
    for (bool upright : {false, true})
    {
        CFaceNode* look = new CFaceNode(templates, upright ? "Column" : "Slider", 140.0f, 10.0f);
        CFaceNode* area = new CFaceNode(look, "SlidingArea", upright ? 10.0f : 100.0f, upright ? 100.0f : 10.0f);
        area->setPosition(upright ? core::vector3df(0.0f, 10.0f, 0.0f) : core::vector3df(10.0f, 0.0f, 0.0f));
        new CFaceNode(look, "Knob", upright ? 10.0f : 20.0f, upright ? 20.0f : 10.0f);
        const char* names[2] = {"PrevButton", "NextButton"};
        for (u32 i = 0; i < 2; ++i)
        {
            CButtonNode* button = makeChild<CButtonNode>(look);
            button->setName(core::NameId(names[i]));
            // The buttons lie outside the area: -20 to -10 before it and 120 to 130 behind it,
            // with the horizontal area at 10 to 110. Both looks use these same x positions.
            button->setPosition(core::vector3df(i == 0 ? -20.0f : 120.0f, 0.0f, 0.0f));
            new CFaceNode(button, "Face", 10.0f, 10.0f);
        }
    }
    return templates;
}

class Sliders : public GuiFixture
{
protected:
    CSliderNode* addSlider(const char* look = "Slider")
    {
        // The manager keeps its collection between calls, so a test that clears the panel and adds
        // another slider reuses the templates.
        if (!manager->getTemplateCollection())
            useTemplates(makeSliderTemplates());
        CSliderNode* slider = add(new CSliderNode(content::SContentRef(), nullptr, nullptr), "Slider");
        slider->setTemplateName(core::NameId(look));
        // Events carry screen coordinates, so the absolute positions have to be current before the
        // first one is routed.
        slider->updateAbsoluteTransformationNow();
        return slider;
    }
    // Offers the event the way the scene does: down through the slider's
    // parts, then to the slider.
    template <class E>
    bool route(CSliderNode* slider, s32 x, s32 y)
    {
        auto event = core::adopt(new E(x, y));
        // The result tells whether the event was taken at once; effects that were queued show up
        // after the drain.
        const bool taken = slider->sendEvent(ERM_DOWN_SELF, event.get());
        event.reset();
        drain();
        return taken;
    }
};

TEST_F(Sliders, RangeRulesAndSceneFileForm)
{
    CSliderNode* slider = addSlider();
    EXPECT_EQ(slider->getValue(), 50.0f);
    EXPECT_EQ(slider->getDeltaValue(), 5.0f);
    CPropertyContainer fresh(nullptr);
    // Values still at their defaults are left out of the saved form.
    slider->saveProperties(&fresh);
    for (const char* key : {"MinValue", "MaxValue", "Value", "DeltaValue", "KnobType"})
        EXPECT_FALSE(fresh.contains(key)) << key;

    slider->setValue(150.0f);
    EXPECT_EQ(slider->getValue(), 100.0f);
    // A minimum above the maximum of 100 is refused and the old one stays.
    slider->setMinValue(200.0f);
    EXPECT_EQ(slider->getMinValue(), 0.0f);
    slider->setValue(50.0f);
    // Lowering the maximum below the value pulls the value along, from 50 to 40.
    slider->setMaxValue(40.0f);
    EXPECT_EQ(slider->getValue(), 40.0f);
    drain();
    EXPECT_EQ(panel->count(68), 0u) << "values set in code send nothing";

    // Loading stores as is; the knob is placed at the next instantiation.
    CPropertyContainer values(nullptr);
    // The maximum is 40 by now, so it is loaded as well: 500 / 100 of the 100 pixel area gives the
    // fill width of 500 below.
    values.setFloat("MaxValue", 100.0f);
    values.setFloat("Value", 500.0f);
    values.setFloat("DeltaValue", 2.0f);
    values.setInt("KnobType", 1);
    slider->loadProperties(&values);
    EXPECT_EQ(slider->getValue(), 500.0f);
    slider->setTemplateName(core::NameId("Slider"));
    EXPECT_EQ(slider->getKnob()->getBoundsRef().x, 500.0f) << "a fill of five times the area";
    CPropertyContainer saved(nullptr);
    slider->saveProperties(&saved);
    EXPECT_EQ(saved.getFloat("Value"), 500.0f);
    EXPECT_EQ(saved.getFloat("DeltaValue"), 2.0f);
    EXPECT_EQ(saved.getInt("KnobType"), 1);

    CSliderNode* copy = nodeCast<CSliderNode>(slider->clone(panel));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getValue(), 500.0f);
    EXPECT_EQ(copy->getKnobType(), 1);
}

TEST_F(Sliders, KnobShowsValueAndPage)
{
    struct SCase
    {
        s32 knobType;
        f32 minValue, maxValue, value, page;
        f32 x, width;
    };
    // Type 0 keeps the knob's own width of 20, so it travels 100 - 20 = 80 pixels from x 10: value
    // 50 of 100 gives 10 + 40 = 50. Type 1 stays at the start and grows with the value, and type 2
    // sizes the knob by page / range. A page shortens the range to scroll: 10 / (20 - 10) is
    // already the end, and a page of 40 in a range of 20 leaves nothing to scroll. In the last row
    // 80 / 3 is 26.67, and 36.67 is rounded to 37.
    const SCase cases[] = {
        {0, 0.0f, 100.0f, 0.0f, 0.0f, 10.0f, 20.0f},
        {0, 0.0f, 100.0f, 50.0f, 0.0f, 50.0f, 20.0f},
        {0, 0.0f, 100.0f, 100.0f, 0.0f, 90.0f, 20.0f},
        // With a page the last page's start fills the area.
        {0, 0.0f, 20.0f, 10.0f, 10.0f, 90.0f, 20.0f},
        {0, 0.0f, 20.0f, 5.0f, 40.0f, 10.0f, 20.0f},
        {1, 0.0f, 100.0f, 25.0f, 0.0f, 10.0f, 25.0f},
        // Proportional: 1 of 20 over 100 pixels is 5, raised to 25.
        {2, 0.0f, 20.0f, 10.0f, 1.0f, 60.0f, 25.0f},
        {2, 0.0f, 20.0f, 0.0f, 10.0f, 10.0f, 50.0f},
        // Whole pixels.
        {0, 0.0f, 3.0f, 1.0f, 0.0f, 37.0f, 20.0f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.knobType << " value " << c.value << " page " << c.page);
        panel->removeAllChildren();
        CSliderNode* slider = addSlider();
        slider->setKnobType(c.knobType);
        slider->setMinValue(c.minValue);
        slider->setMaxValue(c.maxValue);
        slider->setPageSize(c.page);
        // The value goes in last because its setter clamps to the range, which has to be in place
        // by then.
        slider->setValue(c.value);
        // In the proportional row the offset of 50 is where the 5 pixel knob would be, 10 / 19 of
        // the 95 pixels left; raising the width to 25 does not shift it.
        EXPECT_EQ(slider->getKnob()->getPosition().x, c.x);
        EXPECT_EQ(slider->getKnob()->getBoundsRef().x, c.width);
    }

    // An empty range (only by loading) keeps the knob at the start.
    CSliderNode* slider = addSlider();
    CPropertyContainer values(nullptr);
    values.setFloat("MinValue", 30.0f);
    values.setFloat("MaxValue", 30.0f);
    values.setFloat("Value", 30.0f);
    slider->loadProperties(&values);
    // Loading does not move the knob, so it is placed by hand. The range 30 - 30 = 0 must not end
    // up as a divisor.
    slider->updateKnob();
    EXPECT_EQ(slider->getKnob()->getPosition().x, 10.0f);

    // An upright area moves the knob down.
    panel->removeAllChildren();
    CSliderNode* column = addSlider("Column");
    EXPECT_FALSE(column->isHorizontal());
    column->setValue(100.0f);
    // The same travel as in the horizontal case, along y: 10 + 80 = 90.
    EXPECT_EQ(column->getKnob()->getPosition(), core::vector3df(0.0f, 90.0f, 0.0f));
}

TEST_F(Sliders, ClicksDragsAndButtonsChangeTheValueAndReportIt)
{
    CSliderNode* slider = addSlider();
    slider->setPressMode(2); // no press flow on the slider itself
    // A click in the area centres the knob on the point (area from 110).
    EXPECT_TRUE(route<CEventInputMouseLeftDown>(slider, 130, 105));
    // 130 is 20 pixels into the area; less half the knob, that is 10 of the 80 pixels of travel,
    // or 12.5 percent.
    EXPECT_EQ(slider->getValue(), 12.5f);
    EXPECT_EQ(panel->count(68), 1u);
    EXPECT_EQ(slider->getKnob()->getPosition().x, 20.0f);

    // Dragging follows the pointer while pressed.
    slider->setPressMode(0);
    EXPECT_TRUE(route<CEventInputMouseLeftDown>(slider, 160, 105));
    EXPECT_EQ(slider->getValue(), 50.0f);
    // 200 is 90 pixels into the area; less half the knob, that is the full travel of 80.
    EXPECT_TRUE(route<CEventInputMouseMove>(slider, 200, 105));
    EXPECT_EQ(slider->getValue(), 100.0f);
    EXPECT_EQ(panel->count(68), 3u);
    route<CEventInputMouseMove>(slider, 200, 105);
    EXPECT_EQ(panel->count(68), 3u) << "no change, no report";
    route<CEventInputMouseLeftUp>(slider, 200, 105);
    route<CEventInputMouseMove>(slider, 150, 105);
    EXPECT_EQ(slider->getValue(), 100.0f) << "released: moves do not drag";
    EXPECT_FALSE(route<CEventInputMouseMove>(slider, 400, 400));

    // The previous button steps down; a click on it is outside the area.
    panel->types.clear();
    EXPECT_TRUE(route<CEventInputMouseLeftDown>(slider, 85, 105));
    EXPECT_EQ(slider->getValue(), 100.0f);
    // The step of 5 comes when the button is let go, not when it is pressed.
    route<CEventInputMouseLeftUp>(slider, 85, 105);
    EXPECT_EQ(slider->getValue(), 95.0f);
    EXPECT_EQ(panel->count(68), 1u);
    EXPECT_EQ(panel->count(67), 1u) << "the button's notice goes on to the parent";

    // Next at the maximum changes nothing and reports nothing.
    slider->setValue(100.0f);
    route<CEventInputMouseLeftDown>(slider, 225, 105);
    route<CEventInputMouseLeftUp>(slider, 225, 105);
    // Still the one report from the previous button; setting the value in code added none.
    EXPECT_EQ(panel->count(68), 1u);

    // Disabled: no input at all.
    slider->setEnabled(false);
    EXPECT_FALSE(route<CEventInputMouseLeftDown>(slider, 130, 105));
    EXPECT_EQ(slider->getValue(), 100.0f);
}

TEST_F(Sliders, KeysStepAlongTheSlidersDirection)
{
    CSliderNode* slider = addSlider();
    struct SCase
    {
        u32 key;
        f32 start;
        bool handled;
        f32 value;
    };
    // Key 39 adds the delta and 37 subtracts it; 35 and 36 go to the maximum and the minimum. A
    // step key at its end of the range is not handled, while 36 counts as handled even when the
    // value is already 0. 38 and 40 belong to the other direction. 98 + 5 is clamped to 100.
    const SCase horizontal[] = {
        {39, 50.0f, true, 55.0f}, {37, 50.0f, true, 45.0f},  {35, 50.0f, true, 100.0f}, {36, 50.0f, true, 0.0f},
        {36, 0.0f, true, 0.0f},   {39, 100.0f, false, 100.0f}, {37, 0.0f, false, 0.0f},  {38, 50.0f, false, 50.0f},
        {40, 50.0f, false, 50.0f}, {39, 98.0f, true, 100.0f},
    };
    u32 reports = 0;
    for (const SCase& c : horizontal)
    {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " from " << c.start);
        slider->setValue(c.start);
        EXPECT_EQ(key(slider, c.key), c.handled);
        EXPECT_EQ(slider->getValue(), c.value);
        // The panel's count runs on across the cases, so the expected number is summed up; a
        // handled key that changes nothing adds no report.
        reports += c.value != c.start ? 1u : 0u;
        EXPECT_EQ(panel->count(68), reports);
    }

    panel->removeAllChildren();
    CSliderNode* column = addSlider("Column");
    column->setValue(50.0f);
    // On an upright slider 38 raises the value and 40 lowers it, although the knob moves down as
    // the value grows.
    EXPECT_TRUE(key(column, 38));
    EXPECT_EQ(column->getValue(), 55.0f);
    EXPECT_TRUE(key(column, 40));
    EXPECT_EQ(column->getValue(), 50.0f);
    EXPECT_FALSE(key(column, 37));
    EXPECT_FALSE(key(column, 39));
}
} // namespace
} // namespace ketra::scene::test
