#pragma once

#include "engine/gui/GuiSupport.h"
#include "engine/scene/ControlNode.h"

namespace ketra::scene
{
// A float value between a minimum and a maximum, kept inside them by the
// setters; shows it through updateKnob, which the base leaves empty.  Not
// registered and not cloneable on its own.  Sends no events.
class CBaseProgressBarNode : public CControlNode
{
    KETRA_NODE_TYPE_IDENTITY(NT_BASE_PROGRESS_BAR_NODE, CControlNode, "BaseProgressBarNode")
    KETRA_DECLARE_PROPERTIES()

public:
    CBaseProgressBarNode(const content::SContentRef& ref, CBaseNode* parent, CSceneManager* sceneManager);

    CBaseNode* clone(CBaseNode* parent = nullptr, CSceneManager* sceneManager = nullptr) const override;
    void copyFrom(const CBaseNode* source, CSceneManager* sceneManager) override;
    void saveProperties(CPropertyContainer* container) const override;
    // Stores the values as they are: no clamping, no knob update.
    void loadProperties(const CPropertyContainer* container) override;

    // Ignored unless below the maximum; raises the value to it.
    void setMinValue(f32 value);
    // Ignored unless above the minimum; lowers the value to it.
    void setMaxValue(f32 value);
    // Clamped into [minimum, maximum].
    void setValue(f32 value);
    f32 getMinValue() const { return m_range.minValue; }
    f32 getMaxValue() const { return m_range.maxValue; }
    f32 getValue() const { return m_range.value; }

    // Shows the value; nothing here.
    virtual void updateKnob() {}

protected:
    gui::SValueRange m_range;
};

// A progress bar that moves (or, with KnobType 1, stretches) its "Knob"
// part inside its "SlidingArea" part; horizontal unless the area is taller
// than wide.
class CProgressBarNode : public CBaseProgressBarNode
{
    KETRA_NODE_TYPE_IDENTITY(NT_PROGRESS_BAR_NODE, CBaseProgressBarNode, "ProgressBarNode")
    KETRA_NODE_PASSES_FLOW_EVENTS(CProgressBarNode)
    KETRA_DECLARE_PROPERTIES()

public:
    static constexpr s32 KNOB_FILL = 1;

    CProgressBarNode(const content::SContentRef& ref, CBaseNode* parent, CSceneManager* sceneManager);
    ~CProgressBarNode() override;

    CBaseNode* clone(CBaseNode* parent = nullptr, CSceneManager* sceneManager = nullptr) const override;
    void copyFrom(const CBaseNode* source, CSceneManager* sceneManager) override;
    void instantiateTemplate() override;
    void onLoaded() override;
    void updateKnob() override;
    void saveProperties(CPropertyContainer* container) const override;
    void loadProperties(const CPropertyContainer* container) override;

    s32 getKnobType() const { return m_knobType; }
    // Stored only: shown at the next value change.
    void setKnobType(s32 type) { m_knobType = type; }
    CBaseNode* getSlidingArea() const { return m_slidingArea.get(); }
    CBaseNode* getKnob() const { return m_knob.get(); }

private:
    // Looks the parts up among the own children, then (when asked) among
    // the template instance's.
    void bindParts(bool includeTemplate);

    // Held with a reference: a part removed from the tree must not leave
    // the bar pointing at a freed node.
    core::ref_ptr<CBaseNode> m_slidingArea;
    core::ref_ptr<CBaseNode> m_knob;
    s32 m_knobType = 0;
};
} // namespace ketra::scene
