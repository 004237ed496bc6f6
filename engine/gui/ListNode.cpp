/*
 * Shows a window of items through a fixed set of rows cloned from a template node.
 * instantiateTemplate notes which template children take texts and images, computeGrid works out
 * how many rows fit, rebuildRows clones them and updateItems fills them with the items from
 * m_topItem on. Scrolling therefore moves no rows: it changes m_topItem and fills the same rows
 * again. Key, paging button and slider input goes through select and setTopItem. Row numbers and
 * item indices are separate counts, converted by rowOfItem one way and by normalize(row +
 * m_topItem) the other.
 */
#include "engine/gui/ListNode.h"

#include <cmath>

#include "engine/core/KeyCodes.h"
#include "engine/content/AtlasTexture.h"
#include "engine/core/Logger.h"
#include "engine/core/PropertyAdapters.h"
#include "engine/core/PropertyContainer.h"
#include "engine/core/PropertyDataValues.h"
#include "engine/gui/CheckBoxNode.h"
#include "engine/gui/SliderNode.h"
#include "engine/scene/SpriteNode.h"
#include "engine/scene/TextNode.h"

namespace ketra::scene
{
namespace
{
// Most rows a list builds.
constexpr s32 kMaxRows = 4096;
// Most items a list holds: far beyond any list a player reads, and a count
// from a broken scene file cannot exhaust the memory.
constexpr s32 kMaxItems = 1 << 20;

// Whole cells of a size in a length; 0 for cells without size.
s32 cellsIn(f32 length, f32 cell)
{
    // The negated tests also turn away NaN, which fails every comparison.
    if (!(cell > 0.0f) || !(length > 0.0f))
        return 0;
    // A length of 100 with cells of 30 gives 3.33, cut to 3 whole cells.
    const f32 cells = length / cell;
    // A tiny cell in a huge list would ask for more rows than can exist.
    return cells >= 4096.0f ? 4096 : static_cast<s32>(cells);
}

void setStringsProperty(IObjectWithProperties* object, const PropertyDataPtr& value)
{
    if (CListNode* list = detail::downCast<CListNode>(object))
    {
        // A value of another type empties the list instead of keeping the old strings.
        const CPropertyDataStringWArray* strings = propertyCast<CPropertyDataStringWArray>(value);
        list->setStrings(strings ? strings->value : core::array<core::stringw>());
    }
}

PropertyDataPtr getStringsProperty(IObjectWithProperties* object)
{
    CListNode* list = detail::downCast<CListNode>(object);
    return CPropertyDataStringWArray::create(list ? list->getStrings() : core::array<core::stringw>());
}

void setSelectedProperty(IObjectWithProperties* object, const PropertyDataPtr& value)
{
    if (CListNode* list = detail::downCast<CListNode>(object))
    {
        const CPropertyDataInt* number = propertyCast<CPropertyDataInt>(value);
        // A value that is no int selects item 0.
        list->select(number ? number->value : 0, true);
    }
}
} // namespace

// SelectedItem and Strings have adapters of their own because select takes a second argument and
// both need a fallback for a value of the wrong type.
KETRA_PROPERTIES_BEGIN(CListNode, CBaseListNode)
KETRA_PROPERTY("SelectedItem", &setSelectedProperty, (callGetter<ThisClass, &ThisClass::getSelectedItem>))
KETRA_PROPERTY("TopItem", (callSetter<ThisClass, &ThisClass::setTopItem>),
               (callGetter<ThisClass, &ThisClass::getTopItem>))
KETRA_PROPERTY("ItemsCount", (callSetter<ThisClass, &ThisClass::setItemsCount>),
               (callGetter<ThisClass, &ThisClass::getItemsCountInt>))
KETRA_PROPERTY("Strings", &setStringsProperty, &getStringsProperty)
KETRA_PROPERTY("SeparationItemIndex", (fieldSetter<ThisClass, &ThisClass::m_separationItemIndex>),
               (fieldGetter<ThisClass, &ThisClass::m_separationItemIndex>))
KETRA_PROPERTY("SeparatorWidth", (fieldSetter<ThisClass, &ThisClass::m_separatorWidth>),
               (fieldGetter<ThisClass, &ThisClass::m_separatorWidth>))
KETRA_PROPERTIES_END()

CListNode::CListNode(const content::SContentRef& ref, CBaseNode* parent, CSceneManager* sceneManager)
    : CBaseListNode(ref, parent, sceneManager)
{
}

CBaseNode* CListNode::clone(CBaseNode* parent, CSceneManager* sceneManager) const
{
    return cloneNode(*this, parent, sceneManager);
}

// Expects a freshly created event. The caller must not use the pointer afterwards, since the
// reference taken over here is dropped on return.
void CListNode::post(CEvent* event)
{
    // Takes over the caller's creation reference.
    const auto held = core::adopt(event);
    postEventToParent(ERM_SELF_UP, event);
}

// ---- index rules -------------------------------------------------------------------

s32 CListNode::normalize(s32 index) const
{
    const s32 n = getItemsCountInt();
    // An empty list has no valid index. The 0 is only a placeholder, so callers that go on to use
    // the item test it against the item count.
    if (n == 0)
        return 0;
    if (index >= 0 && index < n)
        return index;
    // The remainder keeps the sign of the index in C++, so n is added before the second one: with
    // 5 items, -1 becomes 4 and 7 becomes 2.
    if (m_circular)
        return ((index % n) + n) % n;
    // Without wrapping the index stops at the ends: with 5 items, -1 becomes 0 and 7 becomes 4.
    return index < 0 ? 0 : n - 1;
}

// The inverse of the row filling in updateItems. For an item out of view the result may be
// negative or past the last row, so callers must check it against 0 and rowCount().
s32 CListNode::rowOfItem(s32 index) const
{
    const s32 n = getItemsCountInt();
    if (n == 0)
        return -1;
    const s32 rows = rowCount();
    if (m_topItem + rows < n || (m_topItem <= index && index < n))
        return index - m_topItem;
    if (index < 0)
        return -1;
    // The window has run past the last item and goes on with item 0. With 10 items, 4 rows and top
    // item 8, end is 2: item 1 is in row 4 + 1 - 2 = 3, and item 2 is not shown.
    const s32 end = (m_topItem + rows) % n;
    return index < end ? rows + index - end : -1;
}

// A line is what one scrolling step moves: a single item in a column or row list, a whole column
// in LO_GRID_DOWN, a whole row in LO_GRID_ACROSS. The top item moves by perLine, so paging buttons
// and slider both count in these lines.
void CListNode::getPaging(s32& perLine, s32& visibleLines, s32& totalLines) const
{
    switch (m_orientation)
    {
    case LO_ROW:
        perLine = 1;
        visibleLines = m_columns;
        break;
    case LO_GRID_DOWN:
        perLine = m_rows;
        visibleLines = m_columns;
        break;
    case LO_GRID_ACROSS:
        perLine = m_columns;
        visibleLines = m_rows;
        break;
    default:
        perLine = 1;
        visibleLines = m_rows;
        break;
    }
    const s32 n = getItemsCountInt();
    // Rounded up so that a partly filled last line counts: 10 items at 4 per line give 13 / 4 = 3
    // lines.
    totalLines = perLine > 0 ? (n + perLine - 1) / perLine : 0;
}

// Limits the top item so that the last line of items stops at the end of the window. A circular
// list has no such end and only wraps the index.
s32 CListNode::clampTop(s32 top) const
{
    if (m_circular)
        return normalize(top);
    const s32 n = getItemsCountInt();
    if (n < 1 || m_columns * m_rows < 1 || top < 0)
        return 0;
    s32 perLine = 0, visible = 0, lines = 0;
    getPaging(perLine, visible, lines);
    // With 18 items, 4 per line and 3 visible lines there are 5 lines, so the top item can be at
    // most (5 - 3) * 4 = 8. When everything fits, last is zero or negative and the top becomes 0.
    const s32 last = (lines - visible) * perLine;
    return top < (last > 0 ? last : 0) ? top : (last > 0 ? last : 0);
}

// Answers null past the last row; the focus loop in select relies on this to end.
CBaseNode* CListNode::getRow(s32 row) const
{
    if (!m_rowsHolder || row < 0 || row >= rowCount())
        return nullptr;
    return m_rowsHolder->getChild(static_cast<u32>(row));
}

CTextNode* CListNode::getRowText(s32 row, s32 part) const
{
    CBaseNode* node = getRow(row);
    if (!node || part < 0 || static_cast<u32>(part) >= m_textParts.size())
        return nullptr;
    // A part number counts only the text children, so it is translated to the child's position in
    // the row. The row may have fewer children than the template had, hence the check.
    const u32 index = static_cast<u32>(m_textParts[static_cast<u32>(part)]);
    return index < node->getChildCount() ? nodeCast<CTextNode>(node->getChild(index)) : nullptr;
}

// Finds direct children of the rows holder only. For a control inside a row, onButtonNotify asks
// again with the control's parent.
s32 CListNode::rowIndexOf(const CBaseNode* node) const
{
    if (!node || !m_rowsHolder || node->getParent() != m_rowsHolder.get())
        return -1;
    const core::array<CBaseNode*>& rows = m_rowsHolder->getChildren();
    for (u32 i = 0; i < rows.size(); ++i)
        if (rows[i] == node)
            return static_cast<s32>(i);
    return -1;
}

// ---- rows ----------------------------------------------------------------------------

void CListNode::computeGrid()
{
    // Without a template the former counts stay and only the limits below apply.
    if (m_element)
    {
        const core::vector3df& bounds = getBoundsRef();
        const core::vector3df& cell = m_element->getBoundsRef();
        m_columns = cellsIn(bounds.x, cell.x);
        m_rows = cellsIn(bounds.y, cell.y);
    }
    // rebuildRows clones columns * rows nodes, but layoutRows places a single line here. The other
    // count must be 1, or clones without a place of their own would be built.
    if (m_orientation == LO_COLUMN)
        m_columns = 1;
    else if (m_orientation == LO_ROW)
        m_rows = 1;
    if (m_columns < 0)
        m_columns = 0;
    if (m_rows < 0)
        m_rows = 0;
    // A list far larger than its row template (a broken scene file) would
    // build rows without end.
    if (m_columns > 0 && m_rows > kMaxRows / m_columns)
    {
        CLogger::getInstance()->log("List: too many rows for its size; the grid is cut.", LOG_WARNING);
        // With 100 columns, 4096 / 100 leaves 40 rows and so 4000 clones. The test above divides
        // too, which keeps the product from overflowing.
        m_rows = kMaxRows / m_columns;
    }
}

// Replaces all rows, so row pointers taken earlier no longer belong to the list. The new rows
// carry the template's contents until updateItems fills them.
void CListNode::rebuildRows()
{
    computeGrid();
    if (!m_rowsHolder)
        return;
    m_rowsHolder->removeAllChildren();
    if (!m_element)
        return;
    const s32 count = m_columns * m_rows;
    for (s32 i = 0; i < count; ++i)
    {
        CBaseNode* row = m_element->clone(m_rowsHolder.get(), getSceneManager());
        // A failed clone leaves fewer rows than the grid has cells, and layoutRows then places
        // none.
        if (!row)
            continue;
        core::stringc name("Element");
        name += core::stringc(static_cast<u32>(i));
        row->setName(core::NameId(name.c_str()));
        // Set explicitly, because the clone may bring other flags from the template.
        row->setVisible(true);
        row->setCanBeHit(true);
    }
    layoutRows();
}

void CListNode::layoutRows()
{
    const s32 count = m_columns * m_rows;
    if (count == 0 || !m_element || !m_rowsHolder)
        return;
    const s32 needed = m_orientation == LO_COLUMN ? m_rows : m_orientation == LO_ROW ? m_columns : count;
    // The loops below use getRow without a null test, so every row they ask for must exist.
    if (rowCount() < needed)
        return;
    const f32 w = m_element->getBoundsRef().x;
    const f32 h = m_element->getBoundsRef().y;
    if (m_orientation == LO_COLUMN || m_orientation == LO_ROW)
    {
        f32 at = 0.0f;
        for (s32 i = 0; i < needed; ++i)
        {
            getRow(i)->setPosition(m_orientation == LO_COLUMN ? core::vector3df(0.0f, at, 0.0f)
                                                      : core::vector3df(at, 0.0f, 0.0f));
            const f32 step = m_orientation == LO_COLUMN ? h : w;
            at += step;
            // The gap is measured in row steps, not in units. With rows 20 high, index 1 and width
            // 0.5, the rows start at 0, 20, 50 and 70.
            if (i == m_separationItemIndex)
                at += m_separatorWidth * step;
        }
        return;
    }
    for (s32 c = 0; c < m_columns; ++c)
        for (s32 r = 0; r < m_rows; ++r)
        {
            // The index runs along the line that getPaging counts. With 3 rows, column 1 and row 2
            // give 5 in LO_GRID_DOWN; with 4 columns, row 1 and column 2 give 6 in LO_GRID_ACROSS.
            const s32 index = m_orientation == LO_GRID_DOWN ? c * m_rows + r : r * m_columns + c;
            getRow(index)->setPosition(core::vector3df(static_cast<f32>(c) * w, static_cast<f32>(r) * h, 0.0f));
        }
}

// Needs a scene manager, since the rows are cloned into it. The part lists must be ready before
// updateItems, which fills the rows through them.
void CListNode::instantiateTemplate()
{
    if (!getSceneManager())
        return;
    CBaseListNode::instantiateTemplate();
    if (!m_element)
        return;
    m_textParts.clear();
    m_imageParts.clear();
    const core::NameId textName("Text");
    const core::NameId imageName("Image");
    // Positions are stored rather than pointers, because the same positions are then looked up in
    // each cloned row. Several children may share the name \"Text\" or \"Image\"; their order
    // gives the part numbers.
    const core::array<CBaseNode*>& children = m_element->getChildren();
    for (u32 i = 0; i < children.size(); ++i)
    {
        if (children[i]->getName() == textName && nodeCast<CTextNode>(children[i]))
            m_textParts.push_back(static_cast<s32>(i));
        else if (children[i]->getName() == imageName && nodeCast<CSpriteNode>(children[i]))
            m_imageParts.push_back(static_cast<s32>(i));
    }
    rebuildRows();
    updateItems();
}

// Brings the rows in line with the item data. The item setters change only the data, so call this
// after them to make the change visible.
void CListNode::updateItems()
{
    // Holds a reference so that the list outlives the calls made on its child nodes.
    const auto self = core::share(this);
    const s32 n = getItemsCountInt();
    const s32 rows = rowCount();
    // May lie outside the rows when the selected item is out of view; then no row matches it
    // below.
    const s32 selectedRow = rowOfItem(m_selectedItem);
    const core::NameId checkBoxName("CheckBox");
    for (s32 r = 0; r < rows; ++r)
    {
        CBaseNode* row = getRow(r);
        if (!row)
            continue;
        s32 b = m_topItem + r;
        if (b >= n)
        {
            // Wraps only when there are more items than rows, as otherwise one item would appear
            // in two rows. With 10 items and top item 8, row 3 shows item 11 % 10 = 1.
            if (m_circular && rows < n)
                b %= n;
            else
            {
                row->setVisible(false);
                continue;
            }
        }
        row->setVisible(true);
        const SListItem* entry = item(b);
        if (!entry)
            continue;
        CControlNode* control = nodeCast<CControlNode>(row);
        if (control)
            control->setTemplateName(entry->templateName);
        for (u32 j = 0; j < m_textParts.size(); ++j)
        {
            const u32 index = static_cast<u32>(m_textParts[j]);
            CTextNode* text = index < row->getChildCount() ? nodeCast<CTextNode>(row->getChild(index)) : nullptr;
            if (!text)
                continue;
            // Parts the item lacks are cleared, since the row may still hold the text of the item
            // it showed before.
            text->setText(j < entry->texts.size() ? entry->texts[j] : core::stringw());
            text->setWordWrap(text->getWordWrap());
        }
        for (u32 j = 0; j < m_imageParts.size(); ++j)
        {
            const u32 index = static_cast<u32>(m_imageParts[j]);
            CSpriteNode* sprite =
                index < row->getChildCount() ? nodeCast<CSpriteNode>(row->getChild(index)) : nullptr;
            if (sprite)
                sprite->setAtlasTexture(j < entry->images.size() ? entry->images[j].get() : nullptr);
        }
        if (control)
            control->setEnabled(entry->enabled);
        if (r == selectedRow)
            row->setState(core::NameId("Focus"));
        if (CCheckBoxNode* box = nodeCast<CCheckBoxNode>(row->findChild(checkBoxName, 1)))
            box->setChecked(entry->checked);
    }
    layoutRows();
    updateSlider();
    updateListButtons();
}

// The slider counts lines, not items: its value is the line of the top item and its page is the
// visible lines. With 10 items in a column of 4 rows the maximum is 10, the page 4, and the value
// reaches 6 at the end.
void CListNode::updateSlider()
{
    if (!m_slider)
        return;
    s32 perLine = 0, visible = 0, lines = 0;
    getPaging(perLine, visible, lines);
    // With nothing to page through, the slider keeps its former values.
    if (perLine == 0 || visible == 0 || lines == 0)
        return;
    m_slider->setMinValue(0.0f);
    m_slider->setMaxValue(static_cast<f32>(lines));
    m_slider->setValue(static_cast<f32>(m_topItem / perLine));
    m_slider->setPageSize(static_cast<f32>(visible));
}

void CListNode::updateListButtons()
{
    // A circular list can be paged on from any position, so its buttons are left as they are.
    if (m_circular)
        return;
    if (CControlNode* prev = nodeCast<CControlNode>(m_prevButton.get()))
        prev->setEnabled(m_topItem != 0);
    // Tries one step further and sees whether the limit pushes it back. With 10 items in a column
    // of 4 rows, top 6 gives clampTop(7) = 6, so the button is disabled.
    if (CControlNode* next = nodeCast<CControlNode>(m_nextButton.get()))
        next->setEnabled(clampTop(m_topItem + 1) != m_topItem);
}

// ---- items ----------------------------------------------------------------------------

void CListNode::refreshAfterResize()
{
    m_topItem = clampTop(m_topItem);
    // clampTop only wraps the index in a circular list, so a list that fits entirely is put back
    // to its start here.
    if (rowCount() >= getItemsCountInt())
        m_topItem = 0;
    updateItems();
    // The selected item may be gone, so its index is normalized again: with 5 items left, 8
    // becomes 4, or 3 in a circular list. No scrolling, as the view should stay.
    select(m_selectedItem, false);
    updateSlider();
}

void CListNode::setItemsCount(s32 count)
{
    if (count < 0)
    {
        CLogger::getInstance()->log("List: a negative item count is refused.", LOG_WARNING);
        return;
    }
    if (count > kMaxItems)
    {
        CLogger::getInstance()->log("List: an item count above 1048576 is refused.", LOG_WARNING);
        return;
    }
    const u32 wanted = static_cast<u32>(count);
    // Resizing works at the end of the list only, so the items that remain keep their contents.
    while (m_items.size() > wanted)
    {
        m_items.pop_back();
    }
    while (m_items.size() < wanted)
        m_items.push_back(std::make_unique<SListItem>());
    refreshAfterResize();
}

// Fills the gap up to the part with empty strings: setting part 2 of an item without texts gives
// it three. The row shows the text after the next updateItems.
void CListNode::setItemText(s32 index, s32 part, const core::stringw& text)
{
    SListItem* entry = item(index);
    if (!entry || part < 0)
        return;
    while (entry->texts.size() <= static_cast<u32>(part))
        entry->texts.push_back(core::stringw());
    entry->texts[static_cast<u32>(part)] = text;
}

core::stringw CListNode::getItemText(s32 index, s32 part) const
{
    const SListItem* entry = item(index);
    if (!entry || part < 0 || static_cast<u32>(part) >= entry->texts.size())
        return core::stringw();
    return entry->texts[static_cast<u32>(part)];
}

// Missing slots before the part are filled with null images.
void CListNode::setItemImage(s32 index, s32 part, SAtlasTexture* image)
{
    SListItem* entry = item(index);
    if (!entry || part < 0)
        return;
    while (entry->images.size() <= static_cast<u32>(part))
        entry->images.push_back(nullptr);
    entry->images[static_cast<u32>(part)].reset(image);
}

SAtlasTexture* CListNode::getItemImage(s32 index, s32 part) const
{
    const SListItem* entry = item(index);
    if (!entry || part < 0 || static_cast<u32>(part) >= entry->images.size())
        return nullptr;
    return entry->images[static_cast<u32>(part)].get();
}

void CListNode::setItemUserObject(s32 index, IReferenceCounted* object)
{
    SListItem* entry = item(index);
    if (!entry)
        return;
    entry->userObject.reset(object);
}

IReferenceCounted* CListNode::getItemUserObject(s32 index) const
{
    const SListItem* entry = item(index);
    return entry ? entry->userObject.get() : nullptr;
}

void CListNode::insertItem(s32 index)
{
    // An index equal to the item count is accepted and appends.
    if (index < 0 || static_cast<u32>(index) > m_items.size())
        return;
    m_items.insert(m_items.begin() + index, std::make_unique<SListItem>());
    // Setting the same top item again applies its limits to the new count and refills the rows.
    setTopItem(m_topItem);
}

void CListNode::removeItem(s32 index)
{
    SListItem* entry = item(index);
    if (!entry)
        return;
    m_items.erase(m_items.begin() + index);
    refreshAfterResize();
}

// Replaces the first text of each item. Other texts, images and flags of items that stay are kept.
void CListNode::setStrings(const core::array<core::stringw>& strings)
{
    setItemsCount(static_cast<s32>(strings.size()));
    for (u32 i = 0; i < strings.size(); ++i)
        setItemText(static_cast<s32>(i), 0, strings[i]);
    // setItemsCount has already refilled the rows, but before the texts were written.
    updateItems();
}

core::array<core::stringw> CListNode::getStrings() const
{
    core::array<core::stringw> strings;
    // An item without texts gives an empty string, so positions in the result match item indices.
    for (u32 i = 0; i < m_items.size(); ++i)
        strings.push_back(m_items[i]->texts.empty() ? core::stringw() : m_items[i]->texts[0]);
    return strings;
}

// ---- selection and scrolling ------------------------------------------------------------

void CListNode::select(s32 index, bool scrollIntoView)
{
    const auto self = core::share(this);
    const s32 old = m_selectedItem;
    // Stored before any scrolling, because setTopItem calls select again with this field.
    m_selectedItem = normalize(index);
    const s32 row = rowOfItem(m_selectedItem);
    // The selected item is out of view. A row that kept the focus would now stand for a different
    // item.
    if (row < 0 || row >= rowCount())
    {
        if (CControlNode* focused = nodeCast<CControlNode>(getFocusedDescendant()))
            focused->setFocused(false);
        // setTopItem calls back into select without scrolling, so the recursion ends there. That
        // inner call finds the index unchanged, and the event below is posted once.
        if (scrollIntoView)
            setTopItem(m_selectedItem);
    }
    else if (isFocused())
    {
        // The rows sit in a holder node that passes focus changes neither
        // up nor down: the row that had the focus gives it up here, so that
        // only the selected row looks chosen.
        for (s32 other = 0; CBaseNode* node = getRow(other); ++other)
            if (CControlNode* otherControl = nodeCast<CControlNode>(node); otherControl && other != row &&
                                                                        otherControl->isFocused())
                otherControl->setFocused(false);
        CControlNode* rowControl = nodeCast<CControlNode>(getRow(row));
        if (rowControl && !rowControl->isFocused())
            rowControl->setFocused(true);
    }
    // Compares the normalized index, so pressing against the end of a list that does not wrap
    // posts nothing.
    if (m_selectedItem != old)
        post(new CEventNodeListItemSelected(this, m_selectedItem));
}

void CListNode::setTopItem(s32 index)
{
    m_topItem = clampTop(index);
    // Needed for a circular list, where clampTop accepts any item as top even if all of them fit.
    if (rowCount() >= getItemsCountInt())
        m_topItem = 0;
    updateItems();
    select(m_selectedItem, false);
    updateSlider();
}

// Selecting the current item again scrolls it into view and gives its row the focus if the list
// has it.
void CListNode::focusDefaultObject()
{
    select(m_selectedItem, true);
}

bool CListNode::onKeyDown(CEventInputKeyDown* event)
{
    s32 step = 0;
    const u32 key = event->key;
    switch (m_orientation)
    {
    case LO_COLUMN:
        step = key == KEY_UP ? -1 : key == KEY_DOWN ? 1 : 0;
        break;
    case LO_ROW:
        step = key == KEY_LEFT ? -1 : key == KEY_RIGHT ? 1 : 0;
        break;
    case LO_GRID_DOWN:
        // Items run down the columns, so left and right jump by a whole column: with 3 rows, right
        // leads from item 4 to item 7.
        step = key == KEY_LEFT ? -m_rows : key == KEY_UP ? -1 : key == KEY_RIGHT ? m_rows : key == KEY_DOWN ? 1 : 0;
        break;
    case LO_GRID_ACROSS:
        step = key == KEY_LEFT     ? -1
               : key == KEY_UP    ? -m_columns
               : key == KEY_RIGHT ? 1
               : key == KEY_DOWN  ? m_columns
                                  : 0;
        break;
    default:
        break;
    }
    if (step != 0)
    {
        // A jump past the end is clamped or wrapped: with 8 items, 6 + 3 becomes 7, or 1 in a
        // circular list. If the selection cannot move, the key goes on to the base class.
        const s32 target = normalize(m_selectedItem + step);
        if (target != m_selectedItem)
        {
            select(target, true);
            return true;
        }
    }
    return CControlNode::onKeyDown(event);
}

// ---- notifications -------------------------------------------------------------------------

bool CListNode::onItemClicked(CEventNodeClickedNotify* event)
{
    // Only claims clicks on rows. The selection changes in onButtonNotify.
    return event && rowIndexOf(event->control) >= 0;
}

bool CListNode::onButtonNotify(CEventNodeButtonNotify* event)
{
    CBaseNode* sender = event ? event->control : nullptr;
    if (!sender)
        return false;
    const auto self = core::share(this);
    // Remembered so that one value change event at the end covers whichever branch moved the
    // selection or the top item.
    const s32 oldSelected = m_selectedItem;
    const s32 oldTop = m_topItem;
    s32 perLine = 0, visible = 0, lines = 0;
    getPaging(perLine, visible, lines);
    const s32 n = getItemsCountInt();
    bool handled = true;
    if (sender == m_prevButton || sender == m_nextButton)
    {
        // Pages by one line, not by a window: 4 items in a grid of 4 columns with LO_GRID_ACROSS.
        const s32 top = clampTop(sender == m_prevButton ? m_topItem - perLine : m_topItem + perLine);
        setTopItem(top);
        if (m_selectWhileListing)
            select(top, false);
    }
    else if (const s32 row = rowIndexOf(sender); row >= 0)
    {
        // In an empty list normalize answers 0, which the test against n then rejects.
        const s32 index = normalize(row + m_topItem);
        if (index < n)
        {
            // Set directly instead of through select, so a press posts its own event and no
            // CEventNodeListItemSelected.
            m_selectedItem = index;
            post(new CEventNodeListItemPressed(this, index, sender->getName()));
        }
    }
    else if (const s32 parentRow = rowIndexOf(sender->getParent()); parentRow >= 0)
    {
        const s32 index = normalize(parentRow + m_topItem);
        CCheckBoxNode* box = nodeCast<CCheckBoxNode>(sender);
        if (index < n)
        {
            if (box && sender->getName() == core::NameId("CheckBox"))
            {
                // The item keeps the flag because the row is reused: updateItems sets the box from
                // it when the item comes into view again.
                m_items[static_cast<u32>(index)]->checked = box->isChecked();
                post(new CEventNodeListItemChecked(this, index, box->isChecked() ? 1 : 0));
            }
            else
            {
                m_selectedItem = index;
                post(new CEventNodeListItemPressed(this, index, sender->getName()));
            }
        }
    }
    else
    {
        handled = false;
    }
    // A check box press changes neither value, so only its own event goes out.
    if (m_selectedItem != oldSelected || m_topItem != oldTop)
        post(new CEventNodeValueChanged(this));
    return handled;
}

bool CListNode::onItemHovered(CEventNodeHoveredNotify* event)
{
    const s32 row = event ? rowIndexOf(event->newNode) : -1;
    if (row < 0)
        return false;
    const s32 index = normalize(row + m_topItem);
    // Guards the empty list, where normalize answers 0 although there is no item.
    if (index < getItemsCountInt())
        post(new CEventNodeListItemHovered(this, index));
    return true;
}

bool CListNode::onItemUnhovered(CEventNodeUnhoveredNotify* event)
{
    // Looks at the node being left, where onItemHovered looks at the one being entered.
    const s32 row = event ? rowIndexOf(event->oldNode) : -1;
    if (row < 0)
        return false;
    const s32 index = normalize(row + m_topItem);
    if (index < getItemsCountInt())
        post(new CEventNodeListItemLeft(this, index));
    return true;
}

bool CListNode::onSliderValueChanged(CEventNodeValueChanged* event)
{
    // Value changes of other controls are not handled here.
    if (!event || !m_slider || event->control != m_slider.get())
        return false;
    s32 perLine = 0, visible = 0, lines = 0;
    getPaging(perLine, visible, lines);
    const f32 value = m_slider->getValue();
    // Out-of-range floats are no line number.
    const s32 line = std::fabs(value) < 2147483520.0f ? static_cast<s32>(value) : 0;
    // Computed wide: a slider range set from outside may hold more lines
    // than the list has.
    const s64 wide = static_cast<s64>(line) * perLine;
    const s32 top = wide > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<s32>(wide);
    setTopItem(top);
    if (m_selectWhileListing)
        select(top, false);
    return true;
}

// ---- copies and scene files -----------------------------------------------------------------

void CListNode::copyFrom(const CBaseNode* source, CSceneManager* sceneManager)
{
    CBaseListNode::copyFrom(source, sceneManager);
    const CListNode* list = nodeCast<const CListNode>(source);
    if (!list || list == this)
        return;
    // Items and the selected index are not copied at this level.
    m_topItem = list->m_topItem;
    m_separationItemIndex = list->m_separationItemIndex;
    m_separatorWidth = list->m_separatorWidth;
}

void CListNode::saveProperties(CPropertyContainer* container) const
{
    if (!container)
        return;
    CBaseListNode::saveProperties(container);
    if (m_topItem != 0)
        container->setInt("TopItem", m_topItem);
    if (!m_items.empty())
    {
        container->setInt("ItemsCount", getItemsCountInt());
        // Holds only the first text of each item; further texts, images and check flags are not
        // written here.
        container->setStringWArray("Strings", getStrings());
    }
    // A negative index means no separator, as no row number matches it in layoutRows.
    if (m_separationItemIndex >= 0)
        container->setInt("SeparationItemIndex", m_separationItemIndex);
    if (std::fabs(m_separatorWidth) > 1e-6f)
        container->setFloat("SeparatorWidth", m_separatorWidth);
}

void CListNode::loadProperties(const CPropertyContainer* container)
{
    if (!container)
        return;
    CBaseListNode::loadProperties(container);
    const auto intOf = [container](const c8* name) {
        const CPropertyDataInt* number = propertyCast<CPropertyDataInt>(container->get(name));
        // A property of another type counts as 0.
        return number ? number->value : 0;
    };
    // The count comes first, since select and setTopItem limit their index by the items present;
    // in an empty list both would end at 0.
    if (container->contains("ItemsCount"))
        setItemsCount(intOf("ItemsCount"));
    if (container->contains("SelectedItem"))
        select(intOf("SelectedItem"), true);
    if (container->contains("TopItem"))
        setTopItem(intOf("TopItem"));
    if (container->contains("Strings"))
    {
        const CPropertyDataStringWArray* strings = propertyCast<CPropertyDataStringWArray>(container->get("Strings"));
        // setStrings sets the item count again, so the number of strings wins over ItemsCount: 3
        // strings after a count of 5 leave 3 items.
        setStrings(strings ? strings->value : core::array<core::stringw>());
    }
    if (container->contains("SeparationItemIndex"))
        m_separationItemIndex = intOf("SeparationItemIndex");
    if (container->contains("SeparatorWidth"))
    {
        const CPropertyDataFloat* number = propertyCast<CPropertyDataFloat>(container->get("SeparatorWidth"));
        m_separatorWidth = number ? number->value : 0.0f;
    }
}
} // namespace ketra::scene
