#include "game/level/GameConfiguration.h"

#include "engine/core/Logger.h"
#include "engine/core/PropertyContainer.h"
#include "engine/core/RefPtr.h"
#include "engine/io/FileSystem.h"
#include "engine/core/XmlReader.h"

using namespace ketra;

namespace game
{
namespace
{
const c16 kConfigurationFile[] = u"scenes/GameConfiguration.xml";
}

GGameConfiguration::GGameConfiguration() = default;
GGameConfiguration::~GGameConfiguration() = default;

void GGameConfiguration::loadGameConfiguration(io::IXmlReader* reader)
{
    if (!reader)
        return;
    const core::stringw properties(u"Properties");
    const core::stringw level(u"Level");
    while (reader->read())
    {
        const io::XmlNodeType type = reader->getNodeType();
        if (type == io::EXN_ELEMENT && reader->getNodeName() == properties)
        {
            auto container = core::ref_ptr<CPropertyContainer>::adopt(new CPropertyContainer());
            container->load(reader);
            readConfigurationProperties(container.get());
        }
        else if (type == io::EXN_ELEMENT_END && reader->getNodeName() == level)
        {
            break;
        }
    }
}

void GGameConfiguration::readConfigurationProperties(CPropertyContainer* properties)
{
    if (!properties)
        return;
    auto readFloat = [properties](const c8* key, f32& field) {
        if (properties->contains(core::stringc(key)))
            field = properties->getFloat(core::stringc(key));
    };
    auto readVector = [properties](const c8* key, core::vector3df& field) {
        if (properties->contains(core::stringc(key)))
            field = properties->getVector3d(core::stringc(key));
    };
    auto readInt = [properties](const c8* key, s32& field) {
        if (properties->contains(core::stringc(key)))
            field = properties->getInt(core::stringc(key));
    };
    readFloat("worker_speed_run", workerSpeedRun);
    readFloat("worker_speed_walk", workerSpeedWalk);
    readFloat("worker_speed_panic", workerSpeedPanic);
    readVector("farm1", farm1Cost);
    readVector("farm2", farm2Cost);
    readVector("mill1", mill1Cost);
    readVector("mill2", mill2Cost);
    readVector("mine1", mine1Cost);
    readVector("mine2", mine2Cost);
    readVector("lumbercamp1", lumbercamp1Cost);
    readVector("lumbercamp2", lumbercamp2Cost);
    readVector("sun_tower1", sunTower1Cost);
    readVector("sun_tower2", sunTower2Cost);
    readVector("lightning_tower1", lightningTower1Cost);
    readVector("lightning_tower2", lightningTower2Cost);
    readVector("wind_tower1", windTower1Cost);
    readVector("wind_tower2", windTower2Cost);
    readVector("snow_tower1", snowTower1Cost);
    readVector("snow_tower2", snowTower2Cost);
    readInt("farm1_income", farm1Income);
    readInt("farm2_income", farm2Income);
    readInt("mill1_income", mill1Income);
    readInt("mill2_income", mill2Income);
    readInt("mine1_income", mine1Income);
    readInt("mine2_income", mine2Income);
    readInt("lumbercamp1_income", lumbercamp1Income);
    readInt("lumbercamp2_income", lumbercamp2Income);
}

bool GGameConfiguration::loadFromFile(io::IFileSystem* fileSystem)
{
    const core::stringw fileName(kConfigurationFile);
    core::ref_ptr<io::IXmlReader> reader;
    if (fileSystem)
        reader = core::ref_ptr<io::IXmlReader>::adopt(fileSystem->createXMLReader(fileName));
    if (!reader)
    {
        logLine(core::stringw(u"Game configuration not found, using the built-in values: ") + fileName, LOG_ERROR);
        return false;
    }
    loadGameConfiguration(reader.get());
    return true;
}
} // namespace game
