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
    if (!(value < m_maxValue))
        return;
    m_minValue = value;
    if (m_value < value)
        m_value = value;
    updateKnob();
}

void CBaseProgressBarNode::setMaxValue(f32 value)
{
    if (!(value > m_minValue))
        return;
    m_maxValue = value;
    if (m_value > value)
        m_value = value;
    updateKnob();
}

void CBaseProgressBarNode::setValue(f32 value)
{
    if (value < m_minValue)
        value = m_minValue;
    if (value > m_maxValue)
        value = m_maxValue;
    m_value = value;
    updateKnob();
}

void CBaseProgressBarNode::copyFrom(const CBaseNode* source, CSceneManager* sceneManager)
{
    CControlNode::copyFrom(source, sceneManager);
    const CBaseProgressBarNode* bar = nodeCast<const CBaseProgressBarNode>(source);
    if (!bar || bar == this)
        return;
    m_minValue = bar->m_minValue;
    m_maxValue = bar->m_maxValue;
    m_value = bar->m_value;
}

void CBaseProgressBarNode::saveProperties(CPropertyContainer* container) const
{
    if (!container)
        return;
    CControlNode::saveProperties(container);
    if (m_minValue != 0.0f)
        container->setFloat("MinValue", m_minValue);
    if (m_maxValue != 100.0f)
        container->setFloat("MaxValue", m_maxValue);
    if (m_value != 50.0f)
        container->setFloat("Value", m_value);
}

void CBaseProgressBarNode::loadProperties(const CPropertyContainer* container)
{
    if (!container)
        return;
    CControlNode::loadProperties(container);
    const auto floatOf = [container](const c8* name) {
        const CPropertyDataFloat* number = propertyCast<CPropertyDataFloat>(container->get(name));
        return number ? number->value : 0.0f;
    };
    if (container->contains("MinValue"))
        m_minValue = floatOf("MinValue");
    if (container->contains("MaxValue"))
        m_maxValue = floatOf("MaxValue");
    if (container->contains("Value"))
        m_value = floatOf("Value");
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
    dropAndClear(m_slidingArea);
    dropAndClear(m_knob);
}

CBaseNode* CProgressBarNode::clone(CBaseNode* parent, CSceneManager* sceneManager) const
{
    return cloneNode(*this, parent, sceneManager);
}

void CProgressBarNode::bindParts(bool includeTemplate)
{
    dropAndClear(m_slidingArea);
    dropAndClear(m_knob);
    const core::NameId areaName("SlidingArea");
    const core::NameId knobName("Knob");
    m_slidingArea = findChild(areaName, 1);
    m_knob = findChild(knobName, 1);
    if (includeTemplate)
        if (CControlNode* root = getTemplateRoot())
        {
            if (!m_slidingArea)
                m_slidingArea = root->findChild(areaName, 1);
            if (!m_knob)
                m_knob = root->findChild(knobName, 1);
        }
    grabIfNotNull(m_slidingArea);
    grabIfNotNull(m_knob);
}

void CProgressBarNode::onLoaded()
{
    CBaseProgressBarNode::onLoaded();
    bindParts(false);
}

void CProgressBarNode::instantiateTemplate()
{
    if (!getSceneManager())
        return;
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
    const bool horizontal = !(area.y > area.x);
    const f32 c = m_maxValue > m_minValue ? (m_value - m_minValue) / (m_maxValue - m_minValue) : 0.0f;
    if (m_knobType == KNOB_FILL)
    {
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
    if (const CProgressBarNode* bar = nodeCast<const CProgressBarNode>(source); bar && bar != this)
        m_knobType = bar->m_knobType;
}

void CProgressBarNode::saveProperties(CPropertyContainer* container) const
{
    if (!container)
        return;
    CBaseProgressBarNode::saveProperties(container);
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
        m_knobType = number ? number->value : 0;
    }
}
} // namespace ketra::scene
