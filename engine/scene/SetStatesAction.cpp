/*
 * Puts a node, or named children of it, into other states when the action is applied. deserialize
 * reads State elements into a list of entries, each with a state name and a possibly empty list of
 * child names, and serialize writes them back. seek walks the list in order and looks the children
 * up by name each time, so the entries hold no node pointers.
 */
#include "engine/scene/SetStatesAction.h"

#include "engine/core/XmlReader.h"
#include "engine/core/XmlWriter.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/NodeFactory.h"

namespace ketra::scene
{
namespace
{
// The names deserialize looks for. serialize writes both attribute names as literals of its own,
// so a change here has to be made there too.
const core::stringw kStateElement(u"State");
const core::stringw kTargetStateAttribute(u"Name");
const core::stringw kTargetChildrenAttribute(u"Children");

CBaseAction* createSetStatesAction()
{
    return new CSetStatesAction();
}

// "a; b ;;c" -> a, b, c: pieces trimmed of blanks, tabs and line ends;
// empty pieces skipped.
core::array<core::NameId> splitChildren(const core::stringc& text)
{
    core::array<core::NameId> names;
    u32 start = 0;
    while (start <= text.size())
    {
        // For "a; b ;;c" the pieces start at 0, 2, 6 and 7. The second spans 2 to 5 and is trimmed
        // to 3 to 4, giving "b"; the third spans 6 to 6 and is dropped. The last finds no
        // semicolon, runs to the end of the text and ends the loop.
        s32 end = text.find(';', start);
        const u32 stop = end < 0 ? text.size() : static_cast<u32>(end);
        u32 first = start;
        u32 last = stop;
        auto blank = [](c8 c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
        while (first < last && blank(text[first]))
            ++first;
        while (last > first && blank(text[last - 1]))
            --last;
        if (last > first)
            names.push_back(core::NameId(text.subString(first, static_cast<s32>(last - first))));
        if (end < 0)
            break;
        start = stop + 1;
    }
    return names;
}
} // namespace

void registerSetStatesActionType(CNodeFactory* factory)
{
    if (factory)
        factory->registerActionType(u"SetStates", &createSetStatesAction);
}

CSetStatesAction::CSetStatesAction()
{
    setPeriod(1);
}

CSetStatesAction::~CSetStatesAction() = default;

void CSetStatesAction::seek(f32, bool apply)
{
    if (!apply || !m_node)
        return;
    // Playing states may run handlers that change the tree or this list.
    const auto node = core::share(m_node);
    const core::array<SStateTarget> entries(m_entries);
    for (u32 e = 0; e < entries.size(); ++e)
    {
        const SStateTarget& entry = entries[e];
        // An entry without child names is meant for the action's own node.
        if (entry.children.empty())
        {
            node->setState(entry.state, nullptr);
            continue;
        }
        // A name that finds no child is skipped and the rest still play. The child is held because
        // its handlers may remove it from the tree while playState runs.
        for (u32 c = 0; c < entry.children.size(); ++c)
            if (const auto child = core::share(node->findChild(entry.children[c], -1)))
                child->playState(entry.state, nullptr, core::NameId());
    }
}

bool CSetStatesAction::deserialize(io::IXmlReader* reader, content::CContentManager*,
                                   const core::stringw& elementName)
{
    m_entries.clear();
    if (!reader)
        return false;
    // An empty element has no end tag, so the loop below would read on into whatever follows the
    // action.
    if (reader->getNodeType() == io::EXN_ELEMENT && reader->isEmptyElement())
        return true;
    while (reader->read())
    {
        const io::XmlNodeType type = reader->getNodeType();
        // Stops on the action's own end tag, so the elements after it are left for the caller.
        if (type == io::EXN_ELEMENT_END && reader->getNodeName() == elementName)
            break;
        if (type != io::EXN_ELEMENT || reader->getNodeName() != kStateElement)
            continue;
        SStateTarget entry;
        entry.state = core::NameId(core::stringc(reader->getAttributeValue(kTargetStateAttribute)));
        // Missing or blank child names leave this list empty, which turns the entry into one for
        // the node itself.
        entry.children = splitChildren(core::stringc(reader->getAttributeValue(kTargetChildrenAttribute)));
        addEntry(entry);
    }
    return true;
}

void CSetStatesAction::serialize(io::IXmlWriter* writer, const core::stringw& elementName) const
{
    if (!writer)
        return;
    writeStart(writer, elementName, false);
    writer->writeLineBreak();
    for (u32 e = 0; e < m_entries.size(); ++e)
    {
        const SStateTarget& entry = m_entries[e];
        // addEntry turns away entries without a state, and reading one back would drop it as well.
        if (entry.state.isEmpty())
            continue;
        const core::stringw name(entry.state.getText());
        const core::stringw children = core::joinNameTexts(entry.children);
        writer->writeElement(kStateElement.c_str(), true, u"Name", name.c_str(), u"Children", children.c_str());
        writer->writeLineBreak();
    }
    writer->writeClosingTag(elementName.c_str());
    writer->writeLineBreak();
}

CBaseAction* CSetStatesAction::clone() const
{
    CSetStatesAction* copy = new CSetStatesAction();
    copyBaseTo(*copy);
    // Names alone are copied, so the copy works on whichever node it is given.
    copy->m_entries = m_entries;
    return copy;
}

void CSetStatesAction::addEntry(const SStateTarget& entry)
{
    // An entry without a state name is dropped silently; deserialize relies on this and does not
    // check for itself.
    if (!entry.state.isEmpty())
        m_entries.push_back(entry);
}
} // namespace ketra::scene
