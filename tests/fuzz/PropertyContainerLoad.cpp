// Property documents from arbitrary bytes: loading, saving what loaded and
// loading that again must never crash or leak.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/PropertyContainer.h"
#include "engine/io/VirtualFile.h"
#include "engine/core/XmlReader.h"
#include "engine/core/XmlWriter.h"

using namespace ketra;

namespace
{
io::IXmlReader* readerOver(const void* data, size_t size)
{
    io::CVirtualFile* file = new io::CVirtualFile(core::stringw(u"fuzz.xml"), 4096);
    file->write(data, static_cast<u32>(size));
    file->seek(0);
    io::IXmlReader* reader = io::createXmlReader(file);
    file->drop();
    return reader;
}

std::string saved(const CPropertyContainer& container)
{
    io::CVirtualFile* file = new io::CVirtualFile(core::stringw(u"out.xml"), 4096);
    io::IXmlWriter* writer = io::createXmlWriter(file);
    container.save(writer, true);
    writer->drop();
    std::string bytes(static_cast<size_t>(file->getSize()), '\0');
    file->seek(0);
    file->read(bytes.data(), static_cast<u32>(bytes.size()));
    file->drop();
    return bytes;
}

bool loadFirstElement(CPropertyContainer& container, io::IXmlReader* reader)
{
    while (reader->read())
        if (reader->getNodeType() == io::EXN_ELEMENT)
            return container.load(reader, true);
    return false;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    io::IXmlReader* reader = readerOver(data, size);
    if (!reader)
        return 0;
    CPropertyContainer* container = new CPropertyContainer;
    if (loadFirstElement(*container, reader))
    {
        const std::string first = saved(*container);
        io::IXmlReader* again = readerOver(first.data(), first.size());
        CPropertyContainer* reloaded = new CPropertyContainer;
        if (again && loadFirstElement(*reloaded, again))
            saved(*reloaded);
        reloaded->drop();
        if (again)
            again->drop();
    }
    container->drop();
    reader->drop();
    return 0;
}
