// Property documents from arbitrary bytes: loading, saving what loaded and
// loading that again must never crash or leak.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/PropertyContainer.h"
#include "engine/core/RefPtr.h"
#include "engine/io/VirtualFile.h"
#include "engine/core/XmlReader.h"
#include "engine/core/XmlWriter.h"

using namespace ketra;

namespace
{
io::IXmlReader* readerOver(const void* data, size_t size)
{
    auto file = core::adopt(new io::CVirtualFile(core::stringw(u"fuzz.xml"), 4096));
    file->write(data, static_cast<u32>(size));
    // Writing leaves the position behind the data, so the reader needs it set back to the start.
    file->seek(0);
    io::IXmlReader* reader = io::createXmlReader(file.get());
    return reader;
}

std::string saved(const CPropertyContainer& container)
{
    auto file = core::adopt(new io::CVirtualFile(core::stringw(u"out.xml"), 4096));
    auto writer = core::adopt<io::IXmlWriter>(io::createXmlWriter(file.get()));
    container.save(writer.get(), true);
    // The writer goes before the size is taken, so that whatever it does on release is already in
    // the file.
    writer.reset();
    std::string bytes(static_cast<size_t>(file->getSize()), '\0');
    file->seek(0);
    file->read(bytes.data(), static_cast<u32>(bytes.size()));
    return bytes;
}

// Hands the reader to the container while it stands on the first element. Later elements are not
// tried when that load fails, and a document without an element gives false.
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
    // The limit of 1048576 bytes also keeps the casts of the size to u32 free of loss.
    if (size > (1u << 20))
        return 0;
    auto reader = core::adopt<io::IXmlReader>(readerOver(data, size));
    if (!reader)
        return 0;
    auto container = core::adopt<CPropertyContainer>(new CPropertyContainer);
    if (loadFirstElement(*container, reader.get()))
    {
        const std::string first = saved(*container);
        auto again = core::adopt<io::IXmlReader>(readerOver(first.data(), first.size()));
        auto reloaded = core::adopt<CPropertyContainer>(new CPropertyContainer);
        // The second text is dropped, not compared with the first: neither a difference between
        // them nor a refusal to load again counts as a failure here.
        if (again && loadFirstElement(*reloaded, again.get()))
            saved(*reloaded);
    }
    return 0;
}
