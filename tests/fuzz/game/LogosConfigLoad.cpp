// "logos/Logos.xml" and "images/cartoon/Cartoon.xml" (one reader serves
// both) from arbitrary bytes: loading twice, the second time checking the
// values, appends the same entries again, and every entry can be read;
// never a crash, a hang or a leak.
#include "engine/core/RefPtr.h"
#include "engine/core/XmlReader.h"
#include "engine/io/DataDamage.h"
#include "game/shell/LogosConfig.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const ketra::u8* data, size_t size)
{
    using namespace ketra;
    fuzz::quietLog();
    auto file = core::adopt<io::IReadFile>(fuzz::inputFile(data, size, "logos/Logos.xml"));
    if (!file)
        return 0;
    auto config = core::adopt(new game::GLogosConfig());
    auto reader = core::adopt<io::IXmlReader>(io::createXmlReader(file.get()));
    config->load(reader.get());
    const u32 logos = config->getLogos().size();
    const u32 mmLogos = config->getMMLogos().size();

    file->seek(0);
    reader = core::adopt<io::IXmlReader>(io::createXmlReader(file.get()));
    io::CDataDamage damage;
    config->load(reader.get(), &damage);
    if (config->getLogos().size() != 2 * logos || config->getMMLogos().size() != 2 * mmLogos)
        __builtin_trap();

    u64 total = 0;
    for (const game::GLogosConfig::SLogo& logo : config->getLogos())
        total += logo.image.size() + static_cast<u32>(logo.time) + (logo.skippable ? 1u : 0u);
    for (const game::GLogosConfig::SMMLogo& logo : config->getMMLogos())
        total += logo.image.size() + logo.url.size() + static_cast<u64>(logo.position.x != logo.position.x);
    total += damage.describe().size() + damage.count();
    volatile u64 sink = total;
    (void)sink;
    return 0;
}
