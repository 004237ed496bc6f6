/*
 * Keeps an ordered list of named values and reads and writes it as XML. Lookups by name go through
 * indexOf, which scans a short list and searches an index of names to positions once the list
 * holds kIndexedCount entries. Both ways must give the same answer, the last entry of a name, so
 * code that changes names or positions has to keep the index in step. The typed setters wrap a
 * plain value in its value class and pass it to set; the typed readers give a zero or empty result
 * for a missing value or one of another class.
 */
#include "engine/core/PropertyContainer.h"

#include "engine/core/PropertyAdapters.h"
#include "engine/core/PropertyDataFactory.h"
#include "engine/core/PropertyDataProperties.h"
#include "engine/core/PropertyDataValues.h"
#include "engine/core/XmlReader.h"
#include "engine/core/XmlWriter.h"

namespace ketra
{
namespace
{
// Built on first use and kept from then on, so load and save can bind a reference to it instead of
// copying the name.
const core::stringw& defaultElementName()
{
    static const core::stringw name(u"Properties");
    return name;
}

const core::stringw& nameAttribute()
{
    static const core::stringw name(u"Name");
    return name;
}
} // namespace

CPropertyContainer::CPropertyContainer(content::CContentManager* contentManager) : m_contentManager(contentManager)
{
}

CPropertyContainer::~CPropertyContainer() { clear(); }

void CPropertyContainer::clear()
{
    m_entries.clear();
    m_index.clear();
    nextRevision();
}

// Does not look for an existing entry, so a name may occur several times; lookups then answer the
// newest one. The index is built in full when the list reaches kIndexedCount, because the earlier
// entries were never put in it. After that, setting the new position is enough.
void CPropertyContainer::add(const core::stringc& name, const PropertyDataPtr& value)
{
    m_entries.push_back(std::make_unique<Entry>(Entry{name, value}));
    if (m_entries.size() == kIndexedCount)
        rebuildIndex();
    else if (m_entries.size() > kIndexedCount)
        m_index.set(name, static_cast<s32>(m_entries.size() - 1));
    nextRevision();
}

void CPropertyContainer::set(const core::stringc& name, const PropertyDataPtr& value)
{
    const s32 index = indexOf(name);
    if (index >= 0)
    {
        // The entry keeps its name and position, so the index needs no update. Of several entries
        // with the same name, only the last is changed.
        m_entries[static_cast<u32>(index)]->value = value;
        nextRevision();
    }
    else
        add(name, value);
}

void CPropertyContainer::setByIndex(u32 index, const PropertyDataPtr& value)
{
    if (index < m_entries.size())
    {
        m_entries[index]->value = value;
        nextRevision();
    }
}

// A null result can mean that the name is missing or that its entry holds a null value; indexOf
// tells the two apart.
PropertyDataPtr CPropertyContainer::get(NameText name) const
{
    const s32 index = indexOf(name);
    return index >= 0 ? m_entries[static_cast<u32>(index)]->value : PropertyDataPtr();
}

PropertyDataPtr CPropertyContainer::getByIndex(u32 index) const
{
    return index < m_entries.size() ? m_entries[index]->value : PropertyDataPtr();
}

const core::stringc& CPropertyContainer::getNameByIndex(u32 index) const
{
    return index < m_entries.size() ? m_entries[index]->name : core::emptyStringC();
}

s32 CPropertyContainer::indexOf(NameText name) const
{
    if (m_entries.size() < kIndexedCount)
    {
        // The last entry of the name, as the index would answer.
        for (u32 i = m_entries.size(); i-- > 0;)
        {
            const core::stringc& key = m_entries[i]->name;
            if (key.size() == name.size() && std::memcmp(key.c_str(), name.data(), name.size()) == 0)
                return static_cast<s32>(i);
        }
        return -1;
    }
    // The order of the index's keys (stringc's operator<): characters as
    // signed values up to the shorter length, then the shorter first.
    const auto* node = m_index.findNodeBy([name](const core::stringc& key) {
        const u32 length = name.size() < key.size() ? name.size() : key.size();
        const c8* text = name.data();
        const c8* keyText = key.c_str();
        for (u32 i = 0; i < length; ++i)
        {
            // The sign matters for bytes above 127: 0xC3 is -61 here and sorts before 'a' (97).
            // Compared as unsigned it would sort after, and the search would take the wrong branch
            // of the index.
            const s32 a = static_cast<s8>(text[i]);
            const s32 b = static_cast<s8>(keyText[i]);
            if (a != b)
                return a < b ? -1 : 1;
        }
        if (name.size() == key.size())
            return 0;
        return name.size() < key.size() ? -1 : 1;
    });
    return node ? node->getValue() : -1;
}

// An index out of range is ignored, which lets remove pass on the -1 of an unknown name. When a
// name occurs twice, removing it takes the last entry, and the earlier one answers from then on.
void CPropertyContainer::removeAt(s32 index)
{
    if (index < 0 || static_cast<u32>(index) >= m_entries.size())
        return;
    m_entries.erase(m_entries.begin() + index);
    nextRevision();
    // Every entry behind the removed one has moved down by one, so the stored positions are out of
    // date. The rebuild also empties the index when the list has dropped below kIndexedCount.
    rebuildIndex();
}

void CPropertyContainer::remove(NameText name) { removeAt(indexOf(name)); }

void CPropertyContainer::rebuildIndex()
{
    m_index.clear();
    if (m_entries.size() < kIndexedCount)
        return;
    // Goes upwards so that the last entry of a repeated name overwrites the earlier positions,
    // matching the backward scan in indexOf.
    for (u32 i = 0; i < m_entries.size(); ++i)
        m_index.set(m_entries[i]->name, static_cast<s32>(i));
}

CPropertyContainer* CPropertyContainer::clone() const
{
    CPropertyContainer* copy = new CPropertyContainer(m_contentManager);
    copy->m_entries.reserve(m_entries.size());
    for (u32 i = 0; i < m_entries.size(); ++i)
    {
        // Each value is cloned instead of sharing its pointer. Entries keep their order, repeated
        // names included, so the index can be copied as it is afterwards.
        copy->m_entries.push_back(std::make_unique<Entry>(Entry{m_entries[i]->name, m_entries[i]->value.clone()}));
    }
    copy->m_index = m_index;
    return copy;
}

bool CPropertyContainer::load(io::IXmlReader* reader, bool checkName, const core::stringw& elementName, s32)
{
    if (!reader)
        return false;
    // Comes before the name check, so a load refused for a wrong element name leaves the container
    // empty. Only a null reader leaves the old entries in place.
    clear();
    const core::stringw& name = elementName.empty() ? defaultElementName() : elementName;
    if (checkName && reader->getNodeName() != name)
        return false;
    // An empty element has no closing tag; reading on would take the elements that follow it as
    // properties.
    if (reader->isEmptyElement())
        return true;
    // Stops at the closing tag of this name or when the reader has no more nodes; both count as
    // success.
    while (reader->read())
    {
        const io::XmlNodeType type = reader->getNodeType();
        if (type == io::EXN_ELEMENT)
            readProperty(reader);
        else if (type == io::EXN_ELEMENT_END && reader->getNodeName() == name)
            break;
    }
    return true;
}

void CPropertyContainer::readProperty(io::IXmlReader* reader)
{
    if (!reader)
        return;
    // The name is narrowed before the value reads on (a properties value
    // reads its own elements); the element's name is only needed until then.
    const core::stringc valueName(reader->getAttributeValue(nameAttribute()));
    // The element's name selects the value class, while its name attribute becomes the property's
    // name. If the factory gives no value, the property is still added with a null one. An element
    // without a name has its value read first, which moves the reader along, and is then dropped.
    PropertyDataPtr value(CPropertyDataFactory::getShared()->create(reader->getNodeName(), m_contentManager));
    if (value)
        value->readXml(reader);
    if (valueName.empty())
        return;
    add(valueName, value);
}

bool CPropertyContainer::save(io::IXmlWriter* writer, bool writeHeader, const core::stringw& elementName,
                              bool writeEnclosing) const
{
    if (!writer)
        return false;
    if (writeHeader)
        writer->writeXMLHeader();
    const core::stringw& name = elementName.empty() ? defaultElementName() : elementName;
    // Without the enclosing element only the property elements are written, so a caller can place
    // them inside an element of its own.
    if (writeEnclosing)
    {
        writer->writeElement(name.c_str(), false);
        writer->writeLineBreak();
    }
    for (u32 i = 0; i < m_entries.size(); ++i)
    {
        const Entry* entry = m_entries[i].get();
        // Null values are left out, so a saved and reloaded container can have fewer entries than
        // this one.
        if (!entry->value)
            continue;
        entry->value->writeXml(writer, entry->name);
        writer->writeLineBreak();
    }
    if (writeEnclosing)
    {
        writer->writeClosingTag(name.c_str());
        writer->writeLineBreak();
    }
    return true;
}

// ---------------------------------------------------------------------------
// Typed access

s32 CPropertyContainer::intValueOf(const PropertyDataPtr& value) { return readPropertyValue<s32>(value); }

// As with the other readers built on readPropertyValue, nothing is converted: a value stored as an
// integer reads as false here, even if it is 1.
bool CPropertyContainer::boolValueOf(const PropertyDataPtr& value) { return readPropertyValue<bool>(value); }

f32 CPropertyContainer::floatValueOf(const PropertyDataPtr& value) { return readPropertyValue<f32>(value); }

video::SColor CPropertyContainer::colorValueOf(const PropertyDataPtr& value)
{
    return readPropertyValue<video::SColor>(value);
}

video::SColorf CPropertyContainer::colorfValueOf(const PropertyDataPtr& value)
{
    return readPropertyValue<video::SColorf>(value);
}

core::vector2df CPropertyContainer::vector2dValueOf(const PropertyDataPtr& value)
{
    return readPropertyValue<core::vector2df>(value);
}

core::vector3df CPropertyContainer::vector3dValueOf(const PropertyDataPtr& value)
{
    return readPropertyValue<core::vector3df>(value);
}

core::rectf CPropertyContainer::rectValueOf(const PropertyDataPtr& value)
{
    return readPropertyValue<core::rectf>(value);
}

core::stringw CPropertyContainer::stringwValueOf(const PropertyDataPtr& value)
{
    return readPropertyValue<core::stringw>(value);
}

// Asks the value itself for its text, so it works for other classes than strings too. getString
// differs: it reads only string values and answers an empty text for the rest.
core::stringc CPropertyContainer::stringValueOf(const PropertyDataPtr& value)
{
    return value ? value->toString() : core::stringc();
}

core::NameId CPropertyContainer::nameIdValueOf(const PropertyDataPtr& value)
{
    // A text value is interned as it stands, without a copy of its text.
    if (const auto* text = propertyCast<CPropertyDataString>(value))
        return core::NameId(text->value);
    return core::NameId(stringValueOf(value));
}

core::stringc CPropertyContainer::getString(NameText name) const
{
    return readPropertyValue<core::stringc>(get(name));
}

core::array<core::stringw> CPropertyContainer::getStringWArray(NameText name) const
{
    return readPropertyValue<core::array<core::stringw>>(get(name));
}

CPropertyContainer* CPropertyContainer::getProperties(NameText name) const
{
    // The pointer returned by get is gone after this statement; v can still be used on the next
    // line because the entry holds the value.
    const auto* v = propertyCast<CPropertyDataProperties>(get(name));
    return v ? v->getContainer() : nullptr;
}

// Like the setters below, this stores a new value object instead of changing the old one. The
// class may change with it: setInt on a name that held a float leaves an integer there, and
// reading it as a float then gives 0.
void CPropertyContainer::setInt(const core::stringc& name, s32 value) { set(name, CPropertyDataInt::create(value)); }

void CPropertyContainer::setBool(const core::stringc& name, bool value) { set(name, CPropertyDataBool::create(value)); }

void CPropertyContainer::setFloat(const core::stringc& name, f32 value)
{
    set(name, CPropertyDataFloat::create(value));
}

void CPropertyContainer::setColor(const core::stringc& name, video::SColor value)
{
    set(name, CPropertyDataColor::create(value));
}

void CPropertyContainer::setColorf(const core::stringc& name, const video::SColorf& value)
{
    set(name, PropertyDataPtr(new CPropertyDataColorf(value)));
}

void CPropertyContainer::setVector2d(const core::stringc& name, const core::vector2df& value)
{
    set(name, CPropertyDataVector2d::create(value));
}

void CPropertyContainer::setVector3d(const core::stringc& name, const core::vector3df& value)
{
    set(name, CPropertyDataVector3d::create(value));
}

void CPropertyContainer::setRect(const core::stringc& name, const core::rectf& value)
{
    set(name, PropertyDataPtr(new CPropertyDataRect(value)));
}

void CPropertyContainer::setString(const core::stringc& name, const core::stringc& value)
{
    set(name, CPropertyDataString::create(value));
}

void CPropertyContainer::setStringW(const core::stringc& name, const core::stringw& value)
{
    set(name, CPropertyDataStringW::create(value));
}

void CPropertyContainer::setStringWArray(const core::stringc& name, const core::array<core::stringw>& value)
{
    set(name, CPropertyDataStringWArray::create(value));
}

// Stores the container under the value class that getProperties tests for, so containers can be
// nested.
void CPropertyContainer::setProperties(const core::stringc& name, CPropertyContainer* value)
{
    set(name, CPropertyDataProperties::create(value));
}
} // namespace ketra
