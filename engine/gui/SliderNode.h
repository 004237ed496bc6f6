#pragma once

#include "engine/gui/GuiSupport.h"
#include "engine/scene/ControlNode.h"

namespace ketra::scene
{
// A float value between a minimum and a maximum shown by the place or size
// of the template's "Knob" inside its "SlidingArea".  The player changes it
// by dragging or clicking in the area, with the template's "PrevButton" and
// "NextButton" (one DeltaValue per press) and with the arrow, Home and End
// keys; each such change posts a value-changed event (68) to the parent.
// Values set in code send nothing.
//
// Knob types: 0 a moving knob, 1 a fill from the start of the area, 2 a
// knob whose size stands for the page size (at least 25 pixels).
class CSliderNode : public CControlNode
{
    KETRA_NODE_TYPE_IDENTITY(NT_SLIDER_NODE, CControlNode, "SliderNode")
    KETRA_DECLARE_PROPERTIES()
    KETRA_DECLARE_EVENT_MAP()

public:
    static constexpr s32 KNOB_MOVING = 0;
    static constexpr s32 KNOB_FILL = 1;
    static constexpr s32 KNOB_PROPORTIONAL = 2;

    CSliderNode(const content::SContentRef& ref, CBaseNode* parent, CSceneManager* sceneManager);
    ~CSliderNode() override;

    CBaseNode* clone(CBaseNode* parent = nullptr, CSceneManager* sceneManager = nullptr) const override;
    void copyFrom(const CBaseNode* source, CSceneManager* sceneManager) override;
    void instantiateTemplate() override;
    bool onMouseMove(CEventInputMouseMove* event) override;
    bool onMouseLeftDown(CEventInputMouseLeftDown* event) override;
    bool onKeyDown(CEventInputKeyDown* event) override;
    bool onKeyUp(CEventInputKeyUp* event) override;
    bool routeEventDown(s32 mode, CEvent* event) override;
    void saveProperties(CPropertyContainer* container) const override;
    // Stores the values as they are: no limits, the knob is not moved.
    void loadProperties(const CPropertyContainer* container) override;

    void setMinValue(f32 value);
    void setMaxValue(f32 value);
    void setValue(f32 value);
    // The part of the range the knob stands for; not saved.
    void setPageSize(f32 size);
    f32 getMinValue() const { return m_range.minValue; }
    f32 getMaxValue() const { return m_range.maxValue; }
    f32 getValue() const { return m_range.value; }
    f32 getPageSize() const { return m_pageSize; }
    f32 getDeltaValue() const { return m_deltaValue; }
    void setDeltaValue(f32 delta) { m_deltaValue = delta; }
    s32 getKnobType() const { return m_knobType; }
    void setKnobType(s32 type) { m_knobType = type; }

    CBaseNode* getSlidingArea() const { return m_slidingArea.get(); }
    CBaseNode* getKnob() const { return m_knob.get(); }
    CBaseNode* getNextButton() const { return m_nextButton.get(); }
    CBaseNode* getPrevButton() const { return m_prevButton.get(); }

    virtual void updateKnob();
    // Sets the value under a screen point inside the sliding area.
    virtual void setValueFromPoint(const core::vector2df& point);
    virtual f32 knobPositionFromValue(f32 start, f32 size, f32 knobSize, f32 valueFraction, f32 pageFraction);
    // The value fraction for a knob centred on the position.
    virtual f32 valueFromKnobPosition(f32 size, f32 knobSize, f32 position, f32 pageFraction);
    virtual bool onClickedNotify(CEventNodeClickedNotify* event);
    // The template's buttons step the value; false, so the notice goes on.
    virtual bool onButtonNotify(CEventNodeButtonNotify* event);

    bool isHorizontal() const;

private:
    void releaseParts();
    // The page size as a part of the range, at most 1 (0 for an empty range).
    f32 pageFraction() const;
    // Posts event 68 when the value differs from the one before.
    void reportChange(f32 before);

    core::ref_ptr<CBaseNode> m_slidingArea;
    core::ref_ptr<CBaseNode> m_knob;
    core::ref_ptr<CBaseNode> m_nextButton;
    core::ref_ptr<CBaseNode> m_prevButton;
    gui::SValueRange m_range;
    f32 m_pageSize = 0.0f;
    f32 m_deltaValue = 5.0f;
    s32 m_knobType = 0;
};
} // namespace ketra::scene
