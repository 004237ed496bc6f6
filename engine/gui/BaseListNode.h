#pragma once

#include <memory>
#include <vector>

#include "engine/core/Array.h"
#include "engine/core/RefPtr.h"
#include "engine/gui/GuiEvents.h"
#include "engine/scene/ControlNode.h"

namespace ketra::scene
{
class CSliderNode;
struct SAtlasTexture;

// One item of a list: what the row that shows it gets.
struct SListItem
{
    SListItem() = default;
    SListItem(const SListItem&) = delete;
    SListItem& operator=(const SListItem&) = delete;
    // Lets the images go, then the user object.
    ~SListItem();

    // A copy sharing the same images and user object.
    std::unique_ptr<SListItem> copy() const;

    core::array<core::stringw> texts;
    core::array<core::ref_ptr<SAtlasTexture>> images; // null entries allowed
    core::NameId templateName;
    bool checked = false;
    bool enabled = true;
    core::ref_ptr<IReferenceCounted> userObject;
};

// How a list lays out its items; scene files store the number.
enum EListOrientation : s32
{
    LO_COLUMN = 0,      // one item per row, top to bottom
    LO_ROW = 1,         // one item per column, left to right
    LO_GRID_DOWN = 2,   // a grid filled column by column
    LO_GRID_ACROSS = 3, // a grid filled row by row
};

// The base of the list control: the items, the list's settings, the node
// that holds the rows, the template parts ("Element", "PrevButton",
// "NextButton", "Slider") and the routing of events to them.  The
// notifications of rows, buttons and slider become six virtual operations
// that do nothing here.  Not registered.
class CBaseListNode : public CControlNode
{
    KETRA_NODE_TYPE_IDENTITY(NT_BASE_LIST_NODE, CControlNode, "BaseListNode")
    KETRA_DECLARE_PROPERTIES()
    KETRA_DECLARE_EVENT_MAP()

public:
    CBaseListNode(const content::SContentRef& ref, CBaseNode* parent, CSceneManager* sceneManager);
    ~CBaseListNode() override;

    CBaseNode* clone(CBaseNode* parent = nullptr, CSceneManager* sceneManager = nullptr) const override;
    void copyFrom(const CBaseNode* source, CSceneManager* sceneManager) override;
    void instantiateTemplate() override;
    void collectRenderList(RenderList& list) override;
    bool hitTest(const core::vector2df& point) override;
    void updateAbsoluteTransformation() override;
    void setSubtreeTransformOwed(bool owed) override;
    bool isSubtreeTransformCurrent() const override;
    void updateAbsoluteTintColor() override;
    bool routeEventDown(s32 mode, CEvent* event) override;
    void saveProperties(CPropertyContainer* container) const override;
    void loadProperties(const CPropertyContainer* container) override;

    // One of EListOrientation (the number scene files store); other values
    // become LO_COLUMN.  Rebuilds the rows.
    void setOrientation(s32 orientation);
    s32 getOrientation() const { return m_orientation; }
    void setCircular(bool circular) { m_circular = circular; }
    bool isCircular() const { return m_circular; }
    s32 getSelectedItem() const { return m_selectedItem; }
    bool isSelectWhileListingOn() const { return m_selectWhileListing; }
    void setSelectWhileListingOn(bool on) { m_selectWhileListing = on; }

    u32 getItemsCount() const { return static_cast<u32>(m_items.size()); }
    core::NameId getItemTemplate(s32 index) const;
    bool isItemChecked(s32 index) const;
    bool isItemEnabled(s32 index) const;
    void setItemTemplate(s32 index, core::NameId templateName);
    void setItemChecked(s32 index, bool checked);
    void setItemEnabled(s32 index, bool enabled);
    void setListButtonsVisible(bool visible);

    CBaseNode* getRowsHolder() const { return m_rowsHolder.get(); }
    CBaseNode* getElement() const { return m_element.get(); }
    CBaseNode* getPrevButton() const { return m_prevButton.get(); }
    CBaseNode* getNextButton() const { return m_nextButton.get(); }
    CSliderNode* getSlider() const { return m_slider.get(); }
    s32 getColumns() const { return m_columns; }
    s32 getRows() const { return m_rows; }

    virtual void rebuildRows() {}
    virtual bool onItemClicked(CEventNodeClickedNotify*) { return false; }
    virtual bool onButtonNotify(CEventNodeButtonNotify*) { return false; }
    virtual bool onItemHovered(CEventNodeHoveredNotify*) { return false; }
    virtual bool onItemUnhovered(CEventNodeUnhoveredNotify*) { return false; }
    virtual bool onSliderValueChanged(CEventNodeValueChanged*) { return false; }

protected:
    // The rows live under the unlisted rows holder: a row that takes the
    // focus or the hover is one of the list's own.
    bool isDescendant(const CBaseNode* node) const override;
    // A row that takes the focus itself (a press on it) keeps it while the
    // list takes the focus too; otherwise the list gaining the focus gives
    // it to the selected row.
    bool onFocused(CEventNodeFocused* event) override;
    bool holdsAsChild(const CBaseNode* node) const override;

    SListItem* item(s32 index) const
    {
        return index >= 0 && static_cast<u32>(index) < m_items.size() ? m_items[static_cast<u32>(index)].get() : nullptr;
    }
    void releaseParts();

    std::vector<std::unique_ptr<SListItem>> m_items;
    s32 m_orientation = 0;
    bool m_circular = true;
    s32 m_selectedItem = 0;
    bool m_selectWhileListing = false;
    core::ref_ptr<CBaseNode> m_rowsHolder;
    // The row whose own focus request is being handled, else null.
    const CBaseNode* m_rowTakingFocus = nullptr;
    s32 m_columns = 0;
    s32 m_rows = 0;
    core::ref_ptr<CBaseNode> m_element;
    core::ref_ptr<CBaseNode> m_prevButton;
    core::ref_ptr<CBaseNode> m_nextButton;
    core::ref_ptr<CSliderNode> m_slider;
};
} // namespace ketra::scene
