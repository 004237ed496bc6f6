// Feeds arbitrary bytes to the XML reader and walks every node and attribute.
#include <cstring>

#include "engine/core/Logger.h"
#include "engine/io/BufferFile.h"
#include "engine/io/XmlReader.h"

extern "C" int LLVMFuzzerTestOneInput(const ketra::u8* data, size_t size)
{
    using namespace ketra;
    static const bool quiet = [] {
        CLogger::getInstance()->setMinimumLevel(LOG_USER);
        return true;
    }();
    (void)quiet;
    if (size > (1u << 20))
        return 0;
    // A copy of exactly the input, so reads past it are caught.
    u8* copy = new u8[size ? size : 1];
    if (size)
        std::memcpy(copy, data, size);
    io::CBufferFile file(copy, static_cast<s32>(size), core::stringw("fuzz.xml"), true);
    io::IXmlReader* reader = io::createXmlReader(&file);
    u32 sum = 0;
    for (u32 nodes = 0; reader->read() && nodes < 100000; ++nodes)
    {
        sum += reader->getNodeType() + reader->getNodeName().size();
        for (u32 i = 0; i <= reader->getAttributeCount(); ++i)
        {
            sum += reader->getAttributeName(i).size();
            sum += static_cast<u32>(reader->getAttributeValueAsInt(i, 1));
            sum += static_cast<u32>(reader->getAttributeValueAsInt64(i, 1));
            sum += static_cast<u32>(reader->getAttributeValueAsFloat(i, 1.f) != 0.f);
            sum += reader->getAttributeValue(reader->getAttributeName(i)).size();
        }
    }
    reader->drop();
    return static_cast<int>(sum & 0);
}
