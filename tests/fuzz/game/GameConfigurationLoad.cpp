// "scenes/GameConfiguration.xml" from arbitrary bytes: whatever the file
// holds, every speed must come out a number of 0 or more and every cost a
// price of 0 or more in each resource; never a crash, a hang or a leak.
#include <cmath>

#include "engine/core/RefPtr.h"
#include "engine/core/XmlReader.h"
#include "game/level/GameConfiguration.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const ketra::u8* data, size_t size)
{
    using namespace ketra;
    fuzz::quietLog();
    auto file = core::adopt<io::IReadFile>(fuzz::inputFile(data, size, "scenes/GameConfiguration.xml"));
    if (!file)
        return 0;
    auto reader = core::adopt<io::IXmlReader>(io::createXmlReader(file.get()));
    auto configuration = core::adopt(new game::GGameConfiguration());
    configuration->loadGameConfiguration(reader.get());

    for (const f32 speed : {configuration->workerSpeedRun, configuration->workerSpeedWalk,
                            configuration->workerSpeedPanic})
        if (!std::isfinite(speed) || speed < 0.0f)
            __builtin_trap();
    const game::GGameConfiguration& c = *configuration;
    for (const core::vector3df* cost :
         {&c.farm1Cost, &c.farm2Cost, &c.mill1Cost, &c.mill2Cost, &c.mine1Cost, &c.mine2Cost, &c.lumbercamp1Cost,
          &c.lumbercamp2Cost, &c.sunTower1Cost, &c.sunTower2Cost, &c.lightningTower1Cost, &c.lightningTower2Cost,
          &c.windTower1Cost, &c.windTower2Cost, &c.snowTower1Cost, &c.snowTower2Cost})
        for (const f32 part : {cost->x, cost->y, cost->z})
            if (!std::isfinite(part) || part < 0.0f)
                __builtin_trap();
    return 0;
}
