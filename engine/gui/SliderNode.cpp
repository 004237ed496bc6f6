/*
 * Turns pointer, key and button input into a value within a range, and places a knob part to show
 * it. Input handlers remember the value, change it through setValue and then call reportChange,
 * which tells the parent only if it really changed; setValue called from code moves the knob but
 * posts nothing. The parts come from the template and are null until it is instantiated, so the
 * code that uses them checks first. A page size lets the knob stand for a visible window over a
 * longer content.
 */
#include "engine/gui/SliderNode.h"

#include <cmath>

#include "engine/core/KeyCodes.h"
#include "engine/core/PropertyAdapters.h"
#include "engine/core/PropertyContainer.h"
#include "engine/core/PropertyDataValues.h"
#include "engine/gui/GuiEvents.h"

namespace ketra::scene
{
namespace
{
// Smallest size of a proportional knob, in pixels.
constexpr f32 kMinProportionalKnob = 25.0f;
} // namespace

// Writes through this table use the setters, while loadProperties stores the fields directly; of
// these setters, the range ones also move the knob.
KETRA_PROPERTIES_BEGIN(CSliderNode, CControlNode)
KETRA_PROPERTY("MinValue", (callSetter<ThisClass, &ThisClass::setMinValue>),
               (callGetter<ThisClass, &ThisClass::getMinValue>))
KETRA_PROPERTY("MaxValue", (callSetter<ThisClass, &ThisClass::setMaxValue>),
               (callGetter<ThisClass, &ThisClass::getMaxValue>))
KETRA_PROPERTY("Value", (callSetter<ThisClass, &ThisClass::setValue>), (callGetter<ThisClass, &ThisClass::getValue>))
KETRA_PROPERTY("DeltaValue", (callSetter<ThisClass, &ThisClass::setDeltaValue>),
               (callGetter<ThisClass, &ThisClass::getDeltaValue>))
KETRA_PROPERTY("KnobType", (callSetter<ThisClass, &ThisClass::setKnobType>),
               (callGetter<ThisClass, &ThisClass::getKnobType>))
KETRA_PROPERTIES_END()

KETRA_EVENT_MAP_BEGIN(CSliderNode, CControlNode)
KETRA_EVENT_HANDLER(CEventNodeClickedNotify::staticTypeId(), &ThisClass::onClickedNotify)
KETRA_EVENT_HANDLER(CEventNodeButtonNotify::staticTypeId(), &ThisClass::onButtonNotify)
KETRA_EVENT_MAP_END()

CSliderNode::CSliderNode(const content::SContentRef& ref, CBaseNode* parent, CSceneManager* sceneManager)
    : CControlNode(ref, parent, sceneManager)
{
}

CSliderNode::~CSliderNode()
{
    releaseParts();
}

CBaseNode* CSliderNode::clone(CBaseNode* parent, CSceneManager* sceneManager) const
{
    return cloneNode(*this, parent, sceneManager);
}

void CSliderNode::releaseParts()
{
    // Drops the references held on the parts. instantiateTemplate relies on this to forget the
    // parts of an earlier template before it looks for new ones.
    m_slidingArea = nullptr;
    m_knob = nullptr;
    m_nextButton = nullptr;
    m_prevButton = nullptr;
}

// ---- value ---------------------------------------------------------------------

void CSliderNode::setMinValue(f32 value)
{
    // The knob moves only if the range accepted the new limit.
    if (m_range.setMin(value))
        updateKnob();
}

void CSliderNode::setMaxValue(f32 value)
{
    if (m_range.setMax(value))
        updateKnob();
}

void CSliderNode::setValue(f32 value)
{
    m_range.setValue(value);
    updateKnob();
}

void CSliderNode::setPageSize(f32 size)
{
    m_pageSize = size;
    updateKnob();
}

// Share of the range that one page covers, capped at 1. In 0..100 a page of 20 gives 0.2 and a
// page of 150 gives 1; an empty range gives 0.
f32 CSliderNode::pageFraction() const
{
    if (!(m_range.maxValue > m_range.minValue))
        return 0.0f;
    const f32 d = m_pageSize / (m_range.maxValue - m_range.minValue);
    return d > 1.0f ? 1.0f : d;
}

bool CSliderNode::isHorizontal() const
{
    // Without a sliding area the slider counts as horizontal, which decides which arrow keys work.
    if (!m_slidingArea)
        return true;
    const core::vector3df& area = m_slidingArea->getBoundsRef();
    return !(area.y > area.x);
}

void CSliderNode::reportChange(f32 before)
{
    // Exact comparison is right here: the earlier value was read from this same field, so an
    // untouched value compares equal.
    if (m_range.value == before)
        return;
    postEventToParent(ERM_SELF_UP, core::adopt(new CEventNodeValueChanged(this)).get());
}

// ---- knob ------------------------------------------------------------------------

f32 CSliderNode::knobPositionFromValue(f32 start, f32 size, f32 knobSize, f32 valueFraction, f32 pageFraction)
{
    // The page fills the whole range, so there is nowhere to travel, and the formula below would
    // divide by zero.
    if (pageFraction == 1.0f)
        return start;
    // With a page, the highest useful value is the maximum less one page, and dividing by 1 -
    // pageFraction stretches that onto the full travel. Size 200, knob 40, fraction 0.8 and page
    // 0.2 give 160 * 0.8 / 0.8 = 160, where the knob touches the end.
    return start + (size - knobSize) * valueFraction / (1.0f - pageFraction);
}

f32 CSliderNode::valueFromKnobPosition(f32 size, f32 knobSize, f32 position, f32 pageFraction)
{
    // The position is taken as the knob's centre, so half the knob is removed to get its leading
    // edge. Positions that would push the knob to or past an end return exactly 0 or 1.
    const f32 e = position - knobSize / 2.0f;
    if (e <= 0.0f)
        return 0.0f;
    if (e >= size - knobSize)
        return 1.0f;
    if (size == knobSize)
        return 0.0f;
    // Inverse of knobPositionFromValue for a start of 0. With size 200, knob 40 and page 0.2,
    // position 100 gives edge 80 and 80 * 0.8 / 160 = 0.4, which maps back to 80.
    return e * (1.0f - pageFraction) / (size - knobSize);
}

void CSliderNode::updateKnob()
{
    if (!m_slidingArea || !m_knob)
        return;
    // Value and page fractions stay 0 for an empty range, which puts the knob at the start.
    f32 c = 0.0f;
    f32 d = 0.0f;
    if (m_range.maxValue > m_range.minValue)
    {
        c = (m_range.value - m_range.minValue) / (m_range.maxValue - m_range.minValue);
        d = pageFraction();
    }
    const core::vector3df& areaPosition = m_slidingArea->getPosition();
    const core::vector3df& area = m_slidingArea->getBoundsRef();
    core::vector3df position = m_knob->getPosition();
    core::vector3df bounds = m_knob->getBoundsRef();
    const bool horizontal = isHorizontal();
    switch (m_knobType)
    {
    case KNOB_MOVING:
        if (horizontal)
            position.x = knobPositionFromValue(areaPosition.x, area.x, bounds.x, c, d);
        else
            position.y = knobPositionFromValue(areaPosition.y, area.y, bounds.y, c, d);
        break;
    case KNOB_FILL:
        if (horizontal)
        {
            position.x = areaPosition.x;
            bounds.x = area.x * c;
        }
        else
        {
            position.y = areaPosition.y;
            bounds.y = area.y * c;
        }
        break;
    case KNOB_PROPORTIONAL:
        if (horizontal)
        {
            // The position needs no page correction here, because the knob's length is itself the
            // page. In a 200 pixel area, value fraction 0.8 and page 0.2 give a knob from 160 to
            // 200.
            position.x = areaPosition.x + area.x * c;
            bounds.x = d * area.x;
            // Keeps a short page large enough to grab: 0.05 of 200 pixels would be 10 and becomes
            // 25.
            if (bounds.x < kMinProportionalKnob)
                bounds.x = kMinProportionalKnob;
        }
        else
        {
            position.y = areaPosition.y + area.y * c;
            bounds.y = d * area.y;
            if (bounds.y < kMinProportionalKnob)
                bounds.y = kMinProportionalKnob;
        }
        break;
    default:
        break;
    }
    // Rounds to whole pixels on both axes, including the one the knob does not travel on; the size
    // is not rounded.
    position.x = std::floor(position.x + 0.5f);
    position.y = std::floor(position.y + 0.5f);
    m_knob->setPosition(position);
    m_knob->setBounds(bounds);
}

void CSliderNode::setValueFromPoint(const core::vector2df& point)
{
    if (!m_slidingArea || !m_knob)
        return;
    // The point is in absolute coordinates, so the area's transformation has to be current before
    // it is inverted, or the press would be measured against an old position.
    if (m_slidingArea->isTransformDirty())
        m_slidingArea->updateAbsoluteTransformation();
    if (m_slidingArea->isTintDirty())
        m_slidingArea->updateAbsoluteTintColor();
    core::matrix4 inverse(core::matrix4::INIT_NOTHING);
    // An area that cannot be inverted, for example one scaled to zero, leaves the value unchanged.
    // The matrix starts uninitialised and must not be read in that case.
    if (!m_slidingArea->getAbsoluteTransformation().getInverse(inverse))
        return;
    core::vector2df local(point);
    inverse.transformVector(local);
    const core::vector3df& area = m_slidingArea->getBoundsRef();
    // Points outside the area are ignored and not clamped to its ends, so a drag that leaves the
    // area keeps the last value.
    if (!(local.x >= 0.0f && local.x <= area.x && local.y >= 0.0f && local.y <= area.y))
        return;
    const f32 d = pageFraction();
    const f32 range = m_range.maxValue - m_range.minValue;
    const core::vector3df& knob = m_knob->getBoundsRef();
    const bool horizontal = isHorizontal();
    f32 v = m_range.value;
    switch (m_knobType)
    {
    case KNOB_MOVING:
    case KNOB_PROPORTIONAL: {
        // Centres the knob on the pointer; no offset is kept from where the knob was first
        // grabbed.
        const f32 fraction = horizontal ? valueFromKnobPosition(area.x, knob.x, local.x, d)
                                        : valueFromKnobPosition(area.y, knob.y, local.y, d);
        v = m_range.minValue + range * fraction;
        break;
    }
    case KNOB_FILL:
        // The fill ends at the pointer: 50 of 200 pixels in a range of 0..100 gives 25. An area
        // without length keeps the current value and avoids the division.
        if (horizontal && area.x > 0.0f)
            v = m_range.minValue + local.x / area.x * range;
        else if (!horizontal && area.y > 0.0f)
            v = m_range.minValue + range * local.y / area.y;
        if (v < m_range.minValue)
            v = m_range.minValue;
        // Leaves room for one page, so a page of 20 in 0..100 stops at 80. If the page exceeds the
        // range this falls below the minimum, and setValue brings it back up.
        if (v + m_pageSize > m_range.maxValue)
            v = m_range.maxValue - m_pageSize;
        break;
    default:
        break;
    }
    setValue(v);
}

// ---- input -----------------------------------------------------------------------

bool CSliderNode::onMouseMove(CEventInputMouseMove* event)
{
    CControlNode::onMouseMove(event);
    const core::vector2df point(static_cast<f32>(event->x), static_cast<f32>(event->y));
    // Returns true for a plain hover as well; the value follows only while the slider is pressed.
    if (!hitNode(point))
        return false;
    if (isPressed())
    {
        const f32 before = m_range.value;
        setValueFromPoint(point);
        reportChange(before);
    }
    return true;
}

bool CSliderNode::onMouseLeftDown(CEventInputMouseLeftDown* event)
{
    // Keeps the slider alive until the return, since handlers reached by the base call or by the
    // posted change may drop the last other reference to it.
    const auto self = core::share(this);
    const bool taken = CControlNode::onMouseLeftDown(event);
    if (taken)
    {
        const f32 before = m_range.value;
        // The press itself already sets the value, without waiting for a move.
        setValueFromPoint(core::vector2df(static_cast<f32>(event->x), static_cast<f32>(event->y)));
        reportChange(before);
    }
    return taken;
}

bool CSliderNode::onKeyDown(CEventInputKeyDown* event)
{
    const f32 before = m_range.value;
    const bool horizontal = isHorizontal();
    bool handled = false;
    switch (event->key)
    {
    case KEY_END:
        // Home and End count as handled even when the value is already there, unlike the arrows.
        setValue(m_range.maxValue);
        handled = true;
        break;
    case KEY_HOME:
        setValue(m_range.minValue);
        handled = true;
        break;
    case KEY_LEFT:
    case KEY_DOWN:
        // Only the arrow along the slider's axis works: Left passes when horizontal and Down when
        // vertical. At the minimum the key is not handled and goes on to the base class.
        if ((event->key == KEY_LEFT) == horizontal && m_range.value > m_range.minValue)
        {
            setValue(m_range.value - m_deltaValue);
            handled = true;
        }
        break;
    case KEY_RIGHT:
    case KEY_UP:
        if ((event->key == KEY_RIGHT) == horizontal && m_range.value < m_range.maxValue)
        {
            // The range clamps the step, so 98 plus a step of 5 stops at 100.
            setValue(m_range.value + m_deltaValue);
            handled = true;
        }
        break;
    default:
        break;
    }
    // Posts nothing when no key matched, because the value is then untouched.
    reportChange(before);
    if (handled)
        return true;
    return CControlNode::onKeyDown(event);
}

bool CSliderNode::onKeyUp(CEventInputKeyUp*)
{
    // Key releases are reported as not handled and are not passed to the base class.
    return false;
}

bool CSliderNode::onClickedNotify(CEventNodeClickedNotify*)
{
    return false;
}

bool CSliderNode::onButtonNotify(CEventNodeButtonNotify* event)
{
    const f32 before = m_range.value;
    CBaseNode* sender = event ? event->control : nullptr;
    // The null check on the sender matters: a button absent from the template is null too, and
    // would otherwise match an event without a sender.
    if (sender && sender == m_prevButton)
        setValue(m_range.value - m_deltaValue);
    else if (sender && sender == m_nextButton)
        setValue(m_range.value + m_deltaValue);
    reportChange(before);
    // Returns false even after a step, so the notification is not consumed here.
    return false;
}

// Offers the event to the base class first, then to the previous button, the next button and the
// knob, stopping at the first that takes it.
bool CSliderNode::routeEventDown(s32 mode, CEvent* event)
{
    if (CControlNode::routeEventDown(mode, event))
        return true;
    // Disabled or hidden sliders withhold input events from their parts, but still pass on other
    // kinds.
    if (!event || ((!isEnabled() || !isVisible()) && event->isKindOf(EV_INPUT)))
        return false;
    const bool pointerEvent = event->getTypeId() == CEventInputMouseMove::staticTypeId() ||
                              event->getTypeId() == CEventInputMouseLeftDown::staticTypeId();
    CBaseNode* parts[3] = {m_prevButton.get(), m_nextButton.get(), m_knob.get()};
    for (u32 i = 0; i < 3; ++i)
    {
        CBaseNode* part = parts[i];
        if (!part || !part->acceptsEvent(event))
            continue;
        // The extra reference holds the part through its own handlers, which might lead to the
        // parts being released.
        const bool taken = core::share(part)->sendEvent(mode, event);
        // A press or move taken by the knob does not end the routing, so that the slider can still
        // use it for dragging.
        if (taken && !(i == 2 && pointerEvent))
            return true;
    }
    return false;
}

// ---- template, copies, scene files ---------------------------------------------

void CSliderNode::instantiateTemplate()
{
    if (!getSceneManager())
        return;
    CControlNode::instantiateTemplate();
    // Done even if no template root exists, so that parts of a previous template are not kept.
    // Only the template is searched, not the slider's own children.
    releaseParts();
    if (CControlNode* root = getTemplateRoot())
    {
        m_slidingArea = core::share(root->findChild(core::NameId("SlidingArea"), 1));
        m_knob = core::share(root->findChild(core::NameId("Knob"), 1));
        m_nextButton = core::share(root->findChild(core::NameId("NextButton"), 1));
        m_prevButton = core::share(root->findChild(core::NameId("PrevButton"), 1));
    }
    updateKnob();
}

void CSliderNode::copyFrom(const CBaseNode* source, CSceneManager* sceneManager)
{
    CControlNode::copyFrom(source, sceneManager);
    const CSliderNode* slider = nodeCast<const CSliderNode>(source);
    if (!slider || slider == this)
        return;
    // The page size is neither copied here nor saved; it has to be set again on the copy.
    m_range = slider->m_range;
    m_deltaValue = slider->m_deltaValue;
    m_knobType = slider->m_knobType;
}

void CSliderNode::saveProperties(CPropertyContainer* container) const
{
    if (!container)
        return;
    CControlNode::saveProperties(container);
    m_range.save(container);
    // A step of 5 is left out, and loading keeps the member when the key is absent, so 5 has to
    // equal the step a new slider starts with.
    if (m_deltaValue != 5.0f)
        container->setFloat("DeltaValue", m_deltaValue);
    if (m_knobType != 0)
        container->setInt("KnobType", m_knobType);
}

void CSliderNode::loadProperties(const CPropertyContainer* container)
{
    if (!container)
        return;
    CControlNode::loadProperties(container);
    // The loaded values reach the knob at the next updateKnob, for example when the template is
    // instantiated.
    m_range.load(container);
    if (container->contains("DeltaValue"))
        m_deltaValue = gui::floatProperty(container, "DeltaValue");
    if (container->contains("KnobType"))
    {
        const CPropertyDataInt* number = propertyCast<CPropertyDataInt>(container->get("KnobType"));
        // A stored type that is not an integer becomes 0.
        m_knobType = number ? number->value : 0;
    }
}
} // namespace ketra::scene
