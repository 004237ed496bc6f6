/*
 * Stores a list's items and settings, finds the named parts in its template and ties the nodes
 * that show the rows into the control's drawing, hit tests, focus and event routing. The rows live
 * under a holder node that is not among the listed children, so each tree walk here runs the base
 * control's version and then repeats the step for the holder. instantiateTemplate must have run
 * with a scene manager before the buttons and slider can be used. Notifications arrive through the
 * event map and go to virtual methods, and a change of orientation calls rebuildRows, also
 * virtual.
 */
#include "engine/gui/BaseListNode.h"

#include "engine/content/AtlasTexture.h"
#include "engine/core/PropertyAdapters.h"
#include "engine/core/PropertyContainer.h"
#include "engine/core/PropertyDataValues.h"
#include "engine/gui/SliderNode.h"

namespace ketra::scene
{
SListItem::~SListItem()
{
    // Left to themselves, members are destroyed in reverse order of declaration, which would
    // release userObject before the images.
    images.clear();
    userObject = nullptr;
}

std::unique_ptr<SListItem> SListItem::copy() const
{
    // The copy constructor is deleted, so fields are copied one by one; a field added to SListItem
    // must be added here too.
    auto other = std::make_unique<SListItem>();
    other->texts = texts;
    other->images = images;
    other->templateName = templateName;
    other->checked = checked;
    other->enabled = enabled;
    other->userObject = userObject;
    return other;
}

// Orientation goes through its setter, so a value set by property is range-checked and rebuilds
// the rows; IsSelectWhileListingOn is written straight to its field.
KETRA_PROPERTIES_BEGIN(CBaseListNode, CControlNode)
KETRA_PROPERTY("Circular", (callSetter<ThisClass, &ThisClass::setCircular>),
               (callGetter<ThisClass, &ThisClass::isCircular>))
KETRA_PROPERTY("Orientation", (callSetter<ThisClass, &ThisClass::setOrientation>),
               (callGetter<ThisClass, &ThisClass::getOrientation>))
KETRA_PROPERTY("IsSelectWhileListingOn", (fieldSetter<ThisClass, &ThisClass::m_selectWhileListing>),
               (fieldGetter<ThisClass, &ThisClass::m_selectWhileListing>))
KETRA_PROPERTIES_END()

KETRA_EVENT_MAP_BEGIN(CBaseListNode, CControlNode)
KETRA_EVENT_HANDLER(CEventNodeClickedNotify::staticTypeId(), &ThisClass::onItemClicked)
KETRA_EVENT_HANDLER(CEventNodeButtonNotify::staticTypeId(), &ThisClass::onButtonNotify)
KETRA_EVENT_HANDLER(CEventNodeHoveredNotify::staticTypeId(), &ThisClass::onItemHovered)
KETRA_EVENT_HANDLER(CEventNodeUnhoveredNotify::staticTypeId(), &ThisClass::onItemUnhovered)
KETRA_EVENT_HANDLER(CEventNodeValueChanged::staticTypeId(), &ThisClass::onSliderValueChanged)
KETRA_EVENT_MAP_END()

CBaseListNode::CBaseListNode(const content::SContentRef& ref, CBaseNode* parent, CSceneManager* sceneManager)
    : CControlNode(ref, parent, sceneManager)
{
    setFocusOnHover(true);
    // Unlisted: generated, so neither cloned with the children nor saved.
    const auto holder =
        core::adopt(new CBaseNode(content::SContentRef(getContentManager(), core::stringw()), nullptr, nullptr));
    holder->setUnlisted(true);
    // If the parent does not take, m_rowsHolder stays null, which is why the other methods test it
    // before use.
    holder->setParent(this);
    if (holder->getParent() == this)
        m_rowsHolder = holder; // an unlisted child is held by its owner alone
}

CBaseListNode::~CBaseListNode()
{
    if (m_rowsHolder)
    {
        // The rows go first, while the template parts and the items still exist.
        m_rowsHolder->removeAllChildren();
        m_rowsHolder = nullptr;
    }
    releaseParts();
    m_items.clear();
}

CBaseNode* CBaseListNode::clone(CBaseNode* parent, CSceneManager* sceneManager) const
{
    return cloneNode(*this, parent, sceneManager);
}

void CBaseListNode::releaseParts()
{
    m_element = nullptr;
    m_prevButton = nullptr;
    m_nextButton = nullptr;
    m_slider = nullptr;
}

// ---- settings and items ---------------------------------------------------------

void CBaseListNode::setOrientation(s32 orientation)
{
    // The unsigned comparison catches negative numbers as well: -1 becomes 4294967295, which is
    // above LO_GRID_ACROSS (3), so it turns into LO_COLUMN just as 4 does.
    m_orientation = static_cast<u32>(orientation) > static_cast<u32>(LO_GRID_ACROSS) ? LO_COLUMN : orientation;
    rebuildRows();
}

core::NameId CBaseListNode::getItemTemplate(s32 index) const
{
    const SListItem* entry = item(index);
    return entry ? entry->templateName : core::NameId();
}

bool CBaseListNode::isItemChecked(s32 index) const
{
    const SListItem* entry = item(index);
    return entry && entry->checked;
}

bool CBaseListNode::isItemEnabled(s32 index) const
{
    // An index out of range reads as disabled, although a new item starts enabled.
    const SListItem* entry = item(index);
    return entry && entry->enabled;
}

void CBaseListNode::setItemTemplate(s32 index, core::NameId templateName)
{
    // The item setters ignore an index out of range and change only the stored item; they do not
    // call rebuildRows.
    if (SListItem* entry = item(index))
        entry->templateName = templateName;
}

void CBaseListNode::setItemChecked(s32 index, bool checked)
{
    if (SListItem* entry = item(index))
        entry->checked = checked;
}

void CBaseListNode::setItemEnabled(s32 index, bool enabled)
{
    if (SListItem* entry = item(index))
        entry->enabled = enabled;
}

void CBaseListNode::setListButtonsVisible(bool visible)
{
    if (m_prevButton)
        m_prevButton->setVisible(visible);
    if (m_nextButton)
        m_nextButton->setVisible(visible);
}

// ---- tree, drawing, routing --------------------------------------------------------

void CBaseListNode::instantiateTemplate()
{
    if (!getSceneManager())
        return;
    CControlNode::instantiateTemplate();
    // The old parts belong to the previous template. Dropping them before the lookup leaves them
    // all null when the new template has no root.
    releaseParts();
    // The holder is left out of the list's attachments: the rows must post
    // through the list's scene manager.
    if (m_rowsHolder && (m_rowsHolder->getSceneManager() != getSceneManager() || m_rowsHolder->getScene() != getScene()))
        m_rowsHolder->setSceneManager(getSceneManager(), getScene());
    CControlNode* root = getTemplateRoot();
    if (!root)
        return;
    m_element = core::share(root->findChild(core::NameId("Element"), 1));
    if (m_element)
    {
        // The element itself must neither show nor take presses.
        m_element->setVisible(false);
        m_element->setCanBeHit(false);
    }
    m_prevButton = core::share(root->findChild(core::NameId("PrevButton"), 1));
    m_nextButton = core::share(root->findChild(core::NameId("NextButton"), 1));
    // A node named "Slider" that is not a CSliderNode gives null, and the list then works without
    // a slider.
    m_slider = core::share(nodeCast<CSliderNode>(root->findChild(core::NameId("Slider"), 1)));
}

void CBaseListNode::collectRenderList(RenderList& list)
{
    if (!isVisible())
        return;
    // The rows holder is collected after the control's own walk: the
    // subtree with it is brought up to date first.
    if (isTransformDirty())
        updateAbsoluteTransformation();
    if (isTintDirty())
        updateAbsoluteTintColor();
    CControlNode::collectRenderList(list);
    if (m_rowsHolder && !isChildrenClipped())
        m_rowsHolder->collectRenderList(list);
}

bool CBaseListNode::hitTest(const core::vector2df& point)
{
    if (CControlNode::hitTest(point))
        return true;
    // Rows can lie outside the control's own area; a hit on one still counts as a hit on the list,
    // provided the list is visible and can be hit.
    return isVisible() && canBeHit() && m_rowsHolder && m_rowsHolder->hitNode(point) != nullptr;
}

void CBaseListNode::updateAbsoluteTransformation()
{
    // The list comes before the holder, because the holder's absolute transformation builds on its
    // parent's.
    CControlNode::updateAbsoluteTransformation();
    if (m_rowsHolder)
        m_rowsHolder->updateAbsoluteTransformation();
}

void CBaseListNode::setSubtreeTransformOwed(bool owed)
{
    CControlNode::setSubtreeTransformOwed(owed);
    if (m_rowsHolder)
        m_rowsHolder->setSubtreeTransformOwed(owed);
}

bool CBaseListNode::isSubtreeTransformCurrent() const
{
    return CControlNode::isSubtreeTransformCurrent() && (!m_rowsHolder || m_rowsHolder->isSubtreeTransformCurrent());
}

void CBaseListNode::updateAbsoluteTintColor()
{
    CControlNode::updateAbsoluteTintColor();
    if (m_rowsHolder)
        m_rowsHolder->updateAbsoluteTintColor();
}

bool CBaseListNode::isDescendant(const CBaseNode* node) const
{
    if (CControlNode::isDescendant(node))
        return true;
    return node && m_rowsHolder && (node == m_rowsHolder.get() || subtreeHolds(m_rowsHolder.get(), node));
}

// Notes the row that is gaining the focus for the length of the base call, so that holdsAsChild
// can answer for it. Only a direct child of the holder counts as a row; a node deeper inside one
// leaves the mark null. The previous mark is put back instead of null, so a nested call does not
// wipe the outer one's.
bool CBaseListNode::onFocused(CEventNodeFocused* event)
{
    const CBaseNode* row = event && event->newNode && m_rowsHolder && event->newNode->getParent() == m_rowsHolder.get()
                               ? event->newNode
                               : nullptr;
    const CBaseNode* before = m_rowTakingFocus;
    m_rowTakingFocus = row;
    const bool taken = CControlNode::onFocused(event);
    m_rowTakingFocus = before;
    return taken;
}

bool CBaseListNode::holdsAsChild(const CBaseNode* node) const
{
    // A row's parent is the holder, not the list, so the row taking the focus has to be accepted
    // here by name of the mark alone.
    return CControlNode::holdsAsChild(node) || (node && node == m_rowTakingFocus);
}

// Offers the event to the base control, then the buttons and the slider, then the rows in child
// order, and stops at the first that takes it.
bool CBaseListNode::routeEventDown(s32 mode, CEvent* event)
{
    if (CControlNode::routeEventDown(mode, event))
        return true;
    if (!event)
        return false;
    // A handler may drop the last outside reference to the list; this one keeps it alive until the
    // loops are done.
    const auto self = core::share(this);
    bool taken = false;
    CBaseNode* parts[3] = {m_prevButton.get(), m_nextButton.get(), m_slider.get()};
    for (u32 i = 0; i < 3 && !taken; ++i)
    {
        CBaseNode* part = parts[i];
        // Index 2 is the slider: it is passed over for key events, which go on to the rows.
        if (!part || !part->acceptsEvent(event) || (i == 2 && event->isKindOf(EV_INPUT_KEY)))
            continue;
        taken = core::share(part)->sendEvent(mode, event);
    }
    if (!taken && m_rowsHolder)
    {
        // Works on a shared snapshot, since a handler may rebuild the rows; the nodes and the
        // array being walked stay valid.
        const auto rows = core::shareAll(m_rowsHolder->getChildren());
        for (u32 i = 0; i < rows.size() && !taken; ++i)
            if (rows[i]->acceptsEvent(event))
                taken = rows[i]->sendEvent(mode, event);
    }
    return taken;
}

// ---- copies and scene files ------------------------------------------------------

void CBaseListNode::copyFrom(const CBaseNode* source, CSceneManager* sceneManager)
{
    CControlNode::copyFrom(source, sceneManager);
    const CBaseListNode* list = nodeCast<const CBaseListNode>(source);
    // Copying a list onto itself must stop here: the loop below would add an item for each one it
    // reads and never reach the end.
    if (!list || list == this)
        return;
    m_selectedItem = list->m_selectedItem;
    m_circular = list->m_circular;
    m_orientation = list->m_orientation;
    m_selectWhileListing = list->m_selectWhileListing;
    // Items are copied one by one, so later changes to an item's texts or flags stay in one list,
    // while images and user objects are shared. They are added after those already present.
    for (u32 i = 0; i < list->m_items.size(); ++i)
        m_items.push_back(list->m_items[i]->copy());
}

void CBaseListNode::saveProperties(CPropertyContainer* container) const
{
    if (!container)
        return;
    CControlNode::saveProperties(container);
    // Only values that differ from the defaults are written, and loadProperties leaves a setting
    // alone when its name is absent. The defaults tested here must therefore match the field
    // initialisers, or a saved list would load differently.
    if (m_selectedItem != 0)
        container->setInt("SelectedItem", m_selectedItem);
    if (!m_circular)
        container->setBool("Circular", false);
    if (m_orientation != LO_COLUMN)
        container->setInt("Orientation", m_orientation);
    if (m_selectWhileListing)
        container->setBool("IsSelectWhileListingOn", true);
}

void CBaseListNode::loadProperties(const CPropertyContainer* container)
{
    if (!container)
        return;
    CControlNode::loadProperties(container);
    // A property of another type reads as false, not as the default: "Circular" stored as a number
    // turns m_circular off.
    const auto boolOf = [container](const c8* name) {
        const CPropertyDataBool* flag = propertyCast<CPropertyDataBool>(container->get(name));
        return flag && flag->value;
    };
    if (container->contains("Circular"))
        m_circular = boolOf("Circular");
    if (container->contains("IsSelectWhileListingOn"))
        m_selectWhileListing = boolOf("IsSelectWhileListingOn");
    // Loaded last because setOrientation calls rebuildRows, which then sees the other two settings
    // already in place. A value that is not an integer becomes 0, LO_COLUMN.
    if (container->contains("Orientation"))
    {
        const CPropertyDataInt* number = propertyCast<CPropertyDataInt>(container->get("Orientation"));
        setOrientation(number ? number->value : 0);
    }
}
} // namespace ketra::scene
