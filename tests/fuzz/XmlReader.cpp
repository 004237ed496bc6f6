// Feeds arbitrary bytes to the XML reader and walks every node and attribute.
#include "engine/core/XmlReader.h"
#include "tests/fuzz/FuzzInput.h"
#include "engine/core/RefPtr.h"

// Reads each attribute by index in several types and then looks its value up again by name. The
// results go into one sum, which gives the calls a use but is not checked.
extern "C" int LLVMFuzzerTestOneInput(const ketra::u8* data, size_t size)
{
    using namespace ketra;
    fuzz::quietLog();
    auto file = core::adopt<io::IReadFile>(fuzz::inputFile(data, size, "fuzz.xml"));
    if (!file)
        return 0;
    auto reader = core::adopt<io::IXmlReader>(io::createXmlReader(file.get()));
    u32 sum = 0;
    for (u32 nodes = 0; reader->read() && nodes < 100000; ++nodes)
    {
        sum += reader->getNodeType() + reader->getNodeName().size();
        // The index goes one past the last attribute, so the getters must also answer for one that
        // is absent.
        for (u32 i = 0; i <= reader->getAttributeCount(); ++i)
        {
            sum += reader->getAttributeName(i).size();
            sum += static_cast<u32>(reader->getAttributeValueAsInt(i, 1));
            sum += static_cast<u32>(reader->getAttributeValueAsInt64(i, 1));
            // Compared instead of converted, because casting a NaN or an out-of-range float to an
            // integer is undefined.
            sum += static_cast<u32>(reader->getAttributeValueAsFloat(i, 1.f) != 0.f);
            sum += reader->getAttributeValue(reader->getAttributeName(i)).size();
        }
    }
    // The mask makes this 0 whatever the sum holds.
    return static_cast<int>(sum & 0);
}
