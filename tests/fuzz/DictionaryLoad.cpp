// Dictionary documents from arbitrary bytes: loading, looking every key up,
// translating every text (and the raw input as a text with references) and
// formatting every text with placeholders must never crash, hang or leak.
#include "engine/content/Dictionary.h"
#include "engine/core/RefPtr.h"
#include "engine/core/XmlReader.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const ketra::u8* data, size_t size)
{
    using namespace ketra;
    fuzz::quietLog();
    auto file = core::adopt<io::IReadFile>(fuzz::inputFile(data, size, "strings/Dictionary.xml"));
    if (!file)
        return 0;
    auto reader = core::adopt<io::IXmlReader>(io::createXmlReader(file.get()));
    auto dictionary = core::adopt(new CDictionary());
    if (!dictionary->load(reader.get()))
        __builtin_trap(); // a reader is there, so the load answers true

    core::array<core::stringc> keys;
    const u32 count = dictionary->getTextCount();
    reader.reset();

    // The raw bytes as a text with references, as a text node would hand it.
    core::stringw raw;
    for (size_t i = 0; i < size && i < 4096; ++i)
        raw += static_cast<c16>(data[i]);
    const core::stringw translated = dictionary->translateText(raw);

    // Keys cut from the raw text between "%" signs, as text nodes would ask.
    u32 lookups = 0;
    for (s32 start = raw.find(u'%'); start >= 0 && lookups < 64; ++lookups)
    {
        const s32 end = raw.find(u'%', static_cast<u32>(start) + 1);
        if (end < 0)
            break;
        const core::stringc key(raw.subString(static_cast<u32>(start) + 1, end - start - 1));
        keys.push_back(key);
        const core::stringw text = dictionary->getText(key);
        if (!dictionary->hasText(key) && text.size() != key.size() + 2)
            __builtin_trap(); // a missing key answers itself between two "%"
        dictionary->translateText(text);
        dictionary->formatText(key, raw, core::stringw(u"#p"), text, core::stringw());
        start = end;
    }
    dictionary->formatText(core::stringc("missing"), raw, raw, raw, raw);
    if (dictionary->getTextCount() != count)
        __builtin_trap(); // looking up never adds texts

    // Setting texts and loading the same document over them merges.
    for (u32 i = 0; i < keys.size(); ++i)
        dictionary->setText(keys[i], translated);
    file->seek(0);
    auto again = core::adopt<io::IXmlReader>(io::createXmlReader(file.get()));
    dictionary->load(again.get());
    again.reset();
    dictionary->clear();
    if (dictionary->getTextCount() != 0)
        __builtin_trap();

    return 0;
}
