/*
 * Ties the four driver and device events to a processor's overridable handlers, and lets
 * processors of XML files make their readers from the file system held in the base.
 */
#include "engine/content/ContentProcessor.h"

#include "engine/io/FileSystem.h"

namespace ketra::content
{
KETRA_EVENT_MAP_BEGIN(IContentProcessor, IEventHandler)
KETRA_EVENT_HANDLER(CEventSystemVideoDriverReleased::staticTypeId(), &ThisClass::onVideoDriverReleased)
KETRA_EVENT_HANDLER(CEventSystemVideoDriverCreated::staticTypeId(), &ThisClass::onVideoDriverCreated)
KETRA_EVENT_HANDLER(CEventSystemAudioDriverReleased::staticTypeId(), &ThisClass::onAudioDriverReleased)
KETRA_EVENT_HANDLER(CEventSystemAudioDriverCreated::staticTypeId(), &ThisClass::onAudioDriverCreated)
KETRA_EVENT_MAP_END()

CXmlContentProcessor::CXmlContentProcessor(io::IFileSystem* fileSystem) : m_fileSystem(fileSystem) {}

CXmlContentProcessor::~CXmlContentProcessor() = default;

io::IXmlReader* CXmlContentProcessor::createReader(io::IReadFile* file) const
{
    // With no file system or no file the result is null and neither pointer is used.
    return m_fileSystem && file ? m_fileSystem->createXMLReader(file) : nullptr;
}
} // namespace ketra::content
