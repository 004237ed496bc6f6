/*
 * Keeps a value within a range and shows it by moving or stretching a knob part inside a sliding
 * area part. The base class owns the range and calls the virtual updateKnob when a setter takes
 * effect; the derived class finds the parts and does the placing. Copying and loading write the
 * fields without touching the knob, so the picture catches up at the next updateKnob, which
 * instantiateTemplate also calls.
 */
#include "engine/gui/ProgressBarNode.h"

#include "engine/core/PropertyAdapters.h"
#include "engine/core/PropertyContainer.h"
#include "engine/core/PropertyDataValues.h"

namespace ketra::scene
{
KETRA_PROPERTIES_BEGIN(CBaseProgressBarNode, CControlNode)
KETRA_PROPERTY("MinValue", (callSetter<ThisClass, &ThisClass::setMinValue>),
               (callGetter<ThisClass, &ThisClass::getMinValue>))
KETRA_PROPERTY("MaxValue", (callSetter<ThisClass, &ThisClass::setMaxValue>),
               (callGetter<ThisClass, &ThisClass::getMaxValue>))
KETRA_PROPERTY("Value", (callSetter<ThisClass, &ThisClass::setValue>), (callGetter<ThisClass, &ThisClass::getValue>))
KETRA_PROPERTIES_END()

CBaseProgressBarNode::CBaseProgressBarNode(const content::SContentRef& ref, CBaseNode* parent,
                                           CSceneManager* sceneManager)
    : CControlNode(ref, parent, sceneManager)
{
}

CBaseNode* CBaseProgressBarNode::clone(CBaseNode*, CSceneManager*) const
{
    return nullptr;
}

void CBaseProgressBarNode::setMinValue(f32 value)
{
    if (m_range.setMin(value))
        updateKnob();
}

void CBaseProgressBarNode::setMaxValue(f32 value)
{
    if (m_range.setMax(value))
        updateKnob();
}

void CBaseProgressBarNode::setValue(f32 value)
{
    m_range.setValue(value);
    updateKnob();
}

void CBaseProgressBarNode::copyFrom(const CBaseNode* source, CSceneManager* sceneManager)
{
    CControlNode::copyFrom(source, sceneManager);
    const CBaseProgressBarNode* bar = nodeCast<const CBaseProgressBarNode>(source);
    if (!bar || bar == this)
        return;
    // Copies the range as a whole, which avoids the order in which the setters would accept the
    // limits.
    m_range = bar->m_range;
}

void CBaseProgressBarNode::saveProperties(CPropertyContainer* container) const
{
    if (!container)
        return;
    CControlNode::saveProperties(container);
    m_range.save(container);
}

void CBaseProgressBarNode::loadProperties(const CPropertyContainer* container)
{
    if (!container)
        return;
    CControlNode::loadProperties(container);
    m_range.load(container);
}

// ---- progress bar -------------------------------------------------------------

KETRA_PROPERTIES_BEGIN(CProgressBarNode, CBaseProgressBarNode)
KETRA_PROPERTY("KnobType", (callSetter<ThisClass, &ThisClass::setKnobType>),
               (callGetter<ThisClass, &ThisClass::getKnobType>))
KETRA_PROPERTIES_END()

CProgressBarNode::CProgressBarNode(const content::SContentRef& ref, CBaseNode* parent, CSceneManager* sceneManager)
    : CBaseProgressBarNode(ref, parent, sceneManager)
{
}

CProgressBarNode::~CProgressBarNode()
{
    m_slidingArea = nullptr;
    m_knob = nullptr;
}

CBaseNode* CProgressBarNode::clone(CBaseNode* parent, CSceneManager* sceneManager) const
{
    return cloneNode(*this, parent, sceneManager);
}

// Clears both parts first, so a part that can no longer be found does not linger from an earlier
// template. Each part is looked up by itself: an own child wins, and the template fills in only
// what is missing.
void CProgressBarNode::bindParts(bool includeTemplate)
{
    m_slidingArea = nullptr;
    m_knob = nullptr;
    const core::NameId areaName("SlidingArea");
    const core::NameId knobName("Knob");
    CBaseNode* slidingArea = findChild(areaName, 1);
    CBaseNode* knob = findChild(knobName, 1);
    if (includeTemplate)
        if (CControlNode* root = getTemplateRoot())
        {
            if (!slidingArea)
                slidingArea = root->findChild(areaName, 1);
            if (!knob)
                knob = root->findChild(knobName, 1);
        }
    m_slidingArea.reset(slidingArea);
    m_knob.reset(knob);
}

void CProgressBarNode::onLoaded()
{
    CBaseProgressBarNode::onLoaded();
    // Considers own children only; instantiateTemplate binds again with the template included.
    bindParts(false);
}

void CProgressBarNode::instantiateTemplate()
{
    if (!getSceneManager())
        return;
    // The base call has to come first, because bindParts searches the template root and updateKnob
    // needs the parts it binds.
    CBaseProgressBarNode::instantiateTemplate();
    bindParts(true);
    updateKnob();
}

void CProgressBarNode::updateKnob()
{
    if (!m_slidingArea || !m_knob)
        return;
    const core::vector3df& areaPosition = m_slidingArea->getPosition();
    const core::vector3df& area = m_slidingArea->getBoundsRef();
    core::vector3df position = m_knob->getPosition();
    core::vector3df bounds = m_knob->getBoundsRef();
    // A square area counts as horizontal.
    const bool horizontal = !(area.y > area.x);
    // Fraction of the range, 0 when the range is empty, which also avoids dividing by zero. A
    // value of 50 in 0..200 gives 0.25.
    const f32 c = m_range.maxValue > m_range.minValue ? (m_range.value - m_range.minValue) / (m_range.maxValue - m_range.minValue) : 0.0f;
    if (m_knobType == KNOB_FILL)
    {
        if (horizontal)
        {
            // With an area at 10 that is 100 wide, a fraction of 0.25 puts the knob at 10 with
            // width 25.
            position.x = areaPosition.x;
            bounds.x = area.x * c;
        }
        else
        {
            position.y = areaPosition.y;
            bounds.y = area.y * c;
        }
        m_knob->setBounds(bounds);
    }
    else if (horizontal)
        position.x = areaPosition.x + c * (area.x - bounds.x);
    else
        position.y = areaPosition.y + c * (area.y - bounds.y);
    m_knob->setPosition(position);
}

void CProgressBarNode::copyFrom(const CBaseNode* source, CSceneManager* sceneManager)
{
    CBaseProgressBarNode::copyFrom(source, sceneManager);
    // The parts are not copied, since they belong to the source's own tree.
    if (const CProgressBarNode* bar = nodeCast<const CProgressBarNode>(source); bar && bar != this)
        m_knobType = bar->m_knobType;
}

void CProgressBarNode::saveProperties(CPropertyContainer* container) const
{
    if (!container)
        return;
    CBaseProgressBarNode::saveProperties(container);
    // Type 0 is left out of the file, which fits the member's initial value.
    if (m_knobType != 0)
        container->setInt("KnobType", m_knobType);
}

void CProgressBarNode::loadProperties(const CPropertyContainer* container)
{
    if (!container)
        return;
    CBaseProgressBarNode::loadProperties(container);
    if (container->contains("KnobType"))
    {
        const CPropertyDataInt* number = propertyCast<CPropertyDataInt>(container->get("KnobType"));
        // A stored value that is not an integer gives type 0, not the previous type.
        m_knobType = number ? number->value : 0;
    }
}
} // namespace ketra::scene
