/*
 * Lets a whole container act as one value, so that properties can nest. The container is shared:
 * equality compares pointers, while clone copies deeply, so a clone of a held container is not
 * equal to its source. Reading and writing hand the inner values to the container's load and save,
 * and one depth counter, shared by all values of this class, bounds the recursion while reading.
 */
#include "engine/core/PropertyDataProperties.h"

#include "engine/core/Logger.h"
#include "engine/core/PropertyContainer.h"
#include "engine/core/XmlReader.h"
#include "engine/core/XmlWriter.h"

namespace ketra
{
namespace
{
// Nested containers read recursively; a document nested deeper than this is
// not a real one and must not exhaust the stack.
constexpr u32 kMaxNesting = 64;
// The number of nested loads now running. The 64th level is still read, entered at depth 63; the
// 65th is skipped.
u32 gReadDepth = 0;

// Consumes the rest of the element the reader stands on.
void skipElement(io::IXmlReader* reader)
{
    if (reader->isEmptyElement())
        return;
    // Empty elements are not counted because no end node follows them. For <a><b/><c></c></a> the
    // depth goes 1, 1, 2, 1, 0.
    u32 depth = 1;
    while (depth > 0 && reader->read())
    {
        if (reader->getNodeType() == io::EXN_ELEMENT && !reader->isEmptyElement())
            ++depth;
        else if (reader->getNodeType() == io::EXN_ELEMENT_END)
            --depth;
    }
}
} // namespace

CPropertyDataProperties::CPropertyDataProperties() = default;

CPropertyDataProperties::CPropertyDataProperties(CPropertyContainer* container) : m_container(container) {}

CPropertyDataProperties::~CPropertyDataProperties() = default;

void CPropertyDataProperties::setContainer(CPropertyContainer* container)
{
    if (container == m_container.get())
        return;
    m_container.reset(container);
}

IPropertyData* CPropertyDataProperties::clone() const
{
    auto* copy = new CPropertyDataProperties;
    if (m_container)
        copy->m_container = core::adopt(m_container->clone());
    return copy;
}

bool CPropertyDataProperties::equals(const IPropertyData& other) const
{
    const auto* o = propertyCast<CPropertyDataProperties>(&other);
    // Two values that hold no container are equal too.
    return o && o->m_container == m_container;
}

bool CPropertyDataProperties::interpolate(const IPropertyData*, IPropertyData*, f32) const { return false; }

void CPropertyDataProperties::readXml(io::IXmlReader* reader)
{
    if (!reader)
        return;
    if (gReadDepth >= kMaxNesting)
    {
        CLogger::getInstance()->log("Nested properties too deep, skipped.", LOG_ERROR);
        skipElement(reader);
        return;
    }
    // A container already held is refilled, not replaced, so others that share it see the values
    // read.
    if (!m_container)
        m_container = core::adopt(new CPropertyContainer(nullptr));
    static const core::stringw kElementName(u"properties");
    ++gReadDepth;
    m_container->load(reader, true, kElementName);
    --gReadDepth;
}

void CPropertyDataProperties::writeXml(io::IXmlWriter* writer, const core::stringc& name) const
{
    if (!writer || !m_container)
        return;
    const core::stringw wideName(name);
    writer->writeElement(u"properties", false, u"Name", wideName.c_str());
    writer->writeLineBreak();
    // No enclosing element here: the one carrying the name is already open.
    m_container->save(writer, false, core::stringw(u"properties"), false);
    writer->writeClosingTag(u"properties");
}
} // namespace ketra
