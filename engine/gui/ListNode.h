#pragma once

#include "engine/gui/BaseListNode.h"

namespace ketra::scene
{
class CTextNode;

// The list control: rows cloned from the template's "Element" show a
// window over the items; each row's "Text" and "Image" parts show the
// item's texts and images, a "CheckBox" part its checked flag, and the row
// of the selected item plays "Focus".  Scrolls by whole lines with the
// buttons, the slider and the arrow keys, wrapping when Circular.  Posts
// 69 (selected), 70 (pressed), 71 (checked), 72/73 (hovered/left) and 68
// (selection or scrolling changed by the pointer) to its parent.
class CListNode : public CBaseListNode
{
    KETRA_NODE_TYPE_IDENTITY(NT_LIST_NODE, CBaseListNode, "ListNode")
    KETRA_DECLARE_PROPERTIES()

public:
    CListNode(const content::SContentRef& ref, CBaseNode* parent, CSceneManager* sceneManager);

    CBaseNode* clone(CBaseNode* parent = nullptr, CSceneManager* sceneManager = nullptr) const override;
    void copyFrom(const CBaseNode* source, CSceneManager* sceneManager) override;
    void instantiateTemplate() override;
    void focusDefaultObject() override;
    bool onKeyDown(CEventInputKeyDown* event) override;
    void rebuildRows() override;
    bool onItemClicked(CEventNodeClickedNotify* event) override;
    bool onButtonNotify(CEventNodeButtonNotify* event) override;
    bool onItemHovered(CEventNodeHoveredNotify* event) override;
    bool onItemUnhovered(CEventNodeUnhoveredNotify* event) override;
    bool onSliderValueChanged(CEventNodeValueChanged* event) override;
    void saveProperties(CPropertyContainer* container) const override;
    void loadProperties(const CPropertyContainer* container) override;

    // Resizes the items (new ones empty, removed ones from the end); a
    // negative count or one above 1048576 is refused with a log line.
    void setItemsCount(s32 count);
    s32 getItemsCountInt() const { return static_cast<s32>(m_items.size()); }
    void setItemText(s32 index, s32 part, const core::stringw& text);
    core::stringw getItemText(s32 index, s32 part) const;
    void setItemImage(s32 index, s32 part, SAtlasTexture* image);
    SAtlasTexture* getItemImage(s32 index, s32 part) const;
    void setItemUserObject(s32 index, IReferenceCounted* object);
    IReferenceCounted* getItemUserObject(s32 index) const;
    void insertItem(s32 index);
    void removeItem(s32 index);
    void setStrings(const core::array<core::stringw>& strings);
    core::array<core::stringw> getStrings() const;

    void setSelectedItem(s32 index) { select(index, true); }
    void select(s32 index, bool scrollIntoView);
    void setTopItem(s32 index);
    s32 getTopItem() const { return m_topItem; }
    s32 getSeparationItemIndex() const { return m_separationItemIndex; }
    void setSeparationItemIndex(s32 index) { m_separationItemIndex = index; }
    f32 getSeparatorWidth() const { return m_separatorWidth; }
    void setSeparatorWidth(f32 width) { m_separatorWidth = width; }

    // Applies the items to the rows.
    void updateItems();
    virtual void updateListButtons();

    // The row at a row index, or null.
    CBaseNode* getRow(s32 row) const;
    // The text node that shows the given text part of the row, or null.
    CTextNode* getRowText(s32 row, s32 part) const;
    // The row that shows the item, or -1; visible when in [0, row count).
    s32 rowOfItem(s32 index) const;
    // The item index brought into [0, count) by the list's rules.
    s32 normalize(s32 index) const;
    // The top item allowed for a wanted one.
    s32 clampTop(s32 top) const;

private:
    // Items per line, visible lines and total lines of the orientation.
    void getPaging(s32& perLine, s32& visibleLines, s32& totalLines) const;
    s32 rowCount() const { return m_rowsHolder ? static_cast<s32>(m_rowsHolder->getChildCount()) : 0; }
    // The row index of a node in the rows holder, or -1.
    s32 rowIndexOf(const CBaseNode* node) const;
    void computeGrid();
    void layoutRows();
    void updateSlider();
    // Keeps the top item valid after the items changed.
    void refreshAfterResize();
    void post(CEvent* event);

    s32 m_topItem = 0;
    s32 m_separationItemIndex = -1;
    f32 m_separatorWidth = 0.0f;
    core::array<s32> m_imageParts;
    core::array<s32> m_textParts;
};
} // namespace ketra::scene
