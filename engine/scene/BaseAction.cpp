/*
 * Gives scene actions their common behaviour as scheduled tasks that report their end to a
 * listening animator. Starting puts the task in a scheduler, stopping takes it out, and
 * notifyFinished turns the end into an event. Derived actions can build on the helpers for writing
 * common attributes, copying settings into a clone and passing over an XML element.
 */
#include "engine/scene/BaseAction.h"

#include "engine/core/RefPtr.h"
#include "engine/core/TaskScheduler.h"
#include "engine/core/EventNode.h"
#include "engine/core/XmlReader.h"
#include "engine/core/XmlWriter.h"
#include "engine/scene/Animator.h"

namespace ketra::scene
{
CBaseAction::CBaseAction()
{
    setPeriod(kDefaultPeriod);
}

CBaseAction::~CBaseAction()
{
    // ITask's destructor takes the task out of its scheduler; nothing is
    // reported from a dying action.
    m_listener = nullptr;
}

bool CBaseAction::start(core::ITaskScheduler* scheduler)
{
    // An action already in this scheduler is not moved, only marked running.
    if (scheduler != getScheduler())
        setScheduler(scheduler);
    m_running = true;
    return true;
}

void CBaseAction::stop(bool, bool notify)
{
    if (getScheduler())
        setScheduler(nullptr);
    if (notify)
        notifyFinished(0, false);
}

bool CBaseAction::deserialize(io::IXmlReader* reader, content::CContentManager*, const core::stringw&)
{
    if (!reader)
        return false;
    skipXmlElement(reader);
    return true;
}

void CBaseAction::serialize(io::IXmlWriter* writer, const core::stringw& elementName) const
{
    if (!writer)
        return;
    writeStart(writer, elementName, true);
    writer->writeLineBreak();
}

CBaseAction* CBaseAction::clone() const
{
    CBaseAction* copy = new CBaseAction();
    copyBaseTo(*copy);
    return copy;
}

bool CBaseAction::update(u32)
{
    return false;
}

bool CBaseAction::notifyFinished(s32 timeMs, bool looped)
{
    // Cleared before the listener hears of it, so an action restarted in reply stays marked as
    // running.
    m_running = false;
    CAnimator* listener = m_listener;
    if (!listener || (listener->getEventCategoryMask() & EC_NODE) == 0)
        return false;
    auto event = core::adopt(new CEventNodeActionFinished(this, timeMs, looped ? 1 : 0));
    const bool taken = listener->onEvent(event.get());
    return taken;
}

void CBaseAction::writeStart(io::IXmlWriter* writer, const core::stringw& elementName, bool empty,
                             const core::array<core::stringw>& extraNames,
                             const core::array<core::stringw>& extraValues) const
{
    core::array<core::stringw> names;
    core::array<core::stringw> values;
    names.push_back(core::stringw(u"Type"));
    values.push_back(getTypeName());
    if (!m_name.isEmpty())
    {
        names.push_back(core::stringw(u"Name"));
        values.push_back(core::stringw(m_name.getText()));
    }
    // Stops at the shorter array: three names with two values write two pairs.
    for (u32 i = 0; i < extraNames.size() && i < extraValues.size(); ++i)
    {
        names.push_back(extraNames[i]);
        values.push_back(extraValues[i]);
    }
    writer->writeElement(elementName.c_str(), empty, names, values);
}

void CBaseAction::copyBaseTo(CBaseAction& target) const
{
    // Node, listener and running flag are left alone, so a fresh clone stays unbound and idle.
    target.m_name = m_name;
    target.setPeriod(getPeriod());
}

void skipXmlElement(io::IXmlReader* reader)
{
    // An empty element has no closing tag; reading on would run into what follows it.
    if (!reader || reader->getNodeType() != io::EXN_ELEMENT || reader->isEmptyElement())
        return;
    // Nested elements of the same name are counted so that only the
    // element's own closing tag ends the walk.
    const core::stringw name = reader->getNodeName();
    // Starts at 1 for the element itself. A nested one of the same name makes it 2, its closing
    // tag 1 again, and the outer closing tag 0, which returns with the reader on that tag.
    u32 depth = 1;
    while (reader->read())
    {
        const io::XmlNodeType type = reader->getNodeType();
        if (type == io::EXN_ELEMENT && !reader->isEmptyElement() && reader->getNodeName() == name)
            ++depth;
        else if (type == io::EXN_ELEMENT_END && reader->getNodeName() == name && --depth == 0)
            return;
    }
}
} // namespace ketra::scene
