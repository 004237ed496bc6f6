#pragma once

#include "engine/gui/ButtonNode.h"

namespace ketra::scene
{
// A button with a checked flag: each press toggles it, shows it through the
// "...Check" family of states and posts a value-changed event (68) to the
// parent.  Hovering gives it the focus; it never shows "Pressed".
class CCheckBoxNode : public CButtonNode
{
    KETRA_NODE_TYPE_IDENTITY(NT_CHECK_BOX_NODE, CButtonNode, "CheckBoxNode")
    KETRA_NODE_PASSES_FLOW_EVENTS(CCheckBoxNode)
    KETRA_DECLARE_PROPERTIES()

public:
    CCheckBoxNode(const content::SContentRef& ref, CBaseNode* parent, CSceneManager* sceneManager);

    CBaseNode* clone(CBaseNode* parent = nullptr, CSceneManager* sceneManager = nullptr) const override;
    void copyFrom(const CBaseNode* source, CSceneManager* sceneManager) override;
    void instantiateTemplate() override;
    bool press() override;
    void showPressState() override;
    void showPressedState() override {}
    void showReleaseState() override {}
    void showHoverState() override;
    void showFocusState() override;
    void saveProperties(CPropertyContainer* container) const override;
    void loadProperties(const CPropertyContainer* container) override;

    // Stores the flag and shows it; posts no event.
    void setChecked(bool checked);
    bool isChecked() const { return m_checked; }

    // Shows the state of the current flags.
    virtual void refreshCheckState();

    // The check box's mapping of missing states, then the control's.
    static core::NameId resolveStateFallback(core::NameId state);
    // The state for the current flags (hover leaving states when leaving).
    core::NameId getCheckStateName(bool leavingHover = false) const;

private:
    bool m_checked = false;
};
} // namespace ketra::scene
