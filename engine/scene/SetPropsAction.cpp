/*
 * Keeps a list of named values and writes them to a node when a state applies the action. setNode
 * translates each name into an index in the node's descriptors, and seek then sets the values by
 * index without looking up names again. The map runs parallel to the value list, so whatever
 * replaces the list clears the map and calls setNode again.
 */
#include "engine/scene/SetPropsAction.h"

#include "engine/core/PropertyContainer.h"
#include "engine/core/XmlReader.h"
#include "engine/core/XmlWriter.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/NodeFactory.h"

namespace ketra::scene
{
namespace
{
CBaseAction* createSetPropsAction()
{
    return new CSetPropsAction();
}
} // namespace

void registerSetPropsActionType(CNodeFactory* factory)
{
    if (factory)
        factory->registerActionType(u"SetProps", &createSetPropsAction);
}

CSetPropsAction::CSetPropsAction() : m_properties(core::adopt(new CPropertyContainer()))
{
    setPeriod(1);
}

CSetPropsAction::~CSetPropsAction() = default;

void CSetPropsAction::setNode(CBaseNode* node)
{
    CBaseAction::setNode(node);
    if (!node || !m_properties || m_properties->getCount() == 0)
        return;
    const PropertyDescriptorList& descriptors = node->getPropertyDescriptors();
    m_propertyMap.clear();
    // Every value gets an entry, found or not, to keep positions equal. If the first and third
    // names are descriptors 2 and 5 and the second is unknown, the map is 2, -1, 5.
    for (u32 p = 0; p < m_properties->getCount(); ++p)
        m_propertyMap.push_back(findPropertyDescriptor(descriptors, m_properties->getNameByIndex(p)));
}

void CSetPropsAction::seek(f32, bool apply)
{
    if (!apply || !m_node || !m_properties)
        return;
    const auto node = core::share(m_node);
    // Values added behind the mapped ones since the last setNode have no entry yet and are
    // skipped.
    for (u32 p = 0; p < m_properties->getCount() && p < m_propertyMap.size(); ++p)
        if (m_propertyMap[p] >= 0)
            node->setPropertyByIndex(m_propertyMap[p], m_properties->getByIndex(p));
}

bool CSetPropsAction::deserialize(io::IXmlReader* reader, content::CContentManager* contentManager,
                                  const core::stringw& elementName)
{
    // Cleared here because setNode returns before its own clearing when the new list is empty,
    // which would leave old indices behind.
    m_propertyMap.clear();
    // The container made with the action is read into when nobody else
    // holds it (load empties it first); one shared elsewhere is left alone.
    if (m_properties && m_properties->getReferenceCount() == 1)
    {
        m_properties->clear();
        // The container made by the constructor was given no content manager.
        m_properties->setContentManager(contentManager);
    }
    else
        m_properties = core::adopt(new CPropertyContainer(contentManager));
    // Without a reader the action has already lost its former values.
    if (!reader)
        return false;
    m_properties->load(reader, true, elementName);
    if (m_node)
        setNode(m_node);
    return true;
}

void CSetPropsAction::serialize(io::IXmlWriter* writer, const core::stringw& elementName) const
{
    if (!writer)
        return;
    writeStart(writer, elementName, false);
    writer->writeLineBreak();
    if (m_properties && m_properties->getCount() > 0)
        m_properties->save(writer, false, elementName, false);
    writer->writeClosingTag(elementName.c_str());
    writer->writeLineBreak();
}

CBaseAction* CSetPropsAction::clone() const
{
    CSetPropsAction* copy = new CSetPropsAction();
    copyBaseTo(*copy);
    // The copy gets a container of its own but no map, since the indices hold only for one node's
    // descriptors; setNode builds it.
    copy->m_properties = core::adopt(m_properties ? m_properties->clone() : new CPropertyContainer());
    return copy;
}

void CSetPropsAction::setProperties(CPropertyContainer* properties)
{
    // The new reference is taken before the old one is released, so the current container may be
    // passed in again.
    m_properties = properties ? core::share(properties) : core::adopt(new CPropertyContainer());
    m_propertyMap.clear();
    setNode(m_node);
}
} // namespace ketra::scene
