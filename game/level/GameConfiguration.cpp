/*
 * Fills the shared balance values from an XML document, leaving a field as it is wherever the
 * document is silent. loadFromFile opens the reader, loadGameConfiguration walks its nodes, and
 * readConfigurationProperties copies a container's keys into the public fields. Speeds and costs
 * are checked on the way in; a bad one is replaced and logged as a warning without stopping the
 * load. Containers are applied one after another to the same fields, so for a key they share the
 * later one wins.
 */
#include "game/level/GameConfiguration.h"

#include <cmath>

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

core::stringw numberText(f32 value)
{
    return core::stringw(core::stringc(value));
}

// Parts come out in field order, gold, wood, food, split by semicolons.
core::stringw vectorText(const core::vector3df& value)
{
    return numberText(value.x) + u";" + numberText(value.y) + u";" + numberText(value.z);
}

void logConfigurationProblem(const core::stringw& text)
{
    logLine(core::stringw(u"Game configuration: ") + text, LOG_WARNING);
}

// A speed must be a number of 0 or more: anything else takes the built-in
// value.  A speed of 0 is kept (a speed written as another type reads so)
// but said, since nothing given it moves.
void checkSpeed(const c8* key, f32& field, f32 builtIn)
{
    const core::stringw name = core::stringw(u"\"") + core::stringw(core::stringc(key)) + u"\"";
    // A comparison with NaN is false and infinity is not below 0, so the sign test alone would let
    // both through. A worker_speed_walk of -1.5 ends here as the built-in 1.
    if (!std::isfinite(field) || field < 0.0f)
    {
        // The text is put together before the field is overwritten; otherwise it would show the
        // replacement as the bad value.
        logConfigurationProblem(name + u" is " + numberText(field) + u", not a speed; the built-in " +
                                numberText(builtIn) + u" is used");
        field = builtIn;
    }
    else if (field == 0.0f)
        logConfigurationProblem(u"the speed " + name + u" is 0");
}

// A price below nothing would pay the player for building: such parts are
// made 0, and parts that are no number too.
void checkCost(const c8* key, core::vector3df& field)
{
    // The correction is made on a copy so that the log line can still show the cost as it was
    // read.
    core::vector3df safe = field;
    for (f32* part : {&safe.x, &safe.y, &safe.z})
        if (!std::isfinite(*part) || *part < 0.0f)
            *part = 0.0f;
    // NaN equals nothing, so a part that was NaN counts as changed and is reported. A cost of (-5,
    // 2, 3) goes on as (0, 2, 3).
    if (safe.x == field.x && safe.y == field.y && safe.z == field.z)
        return;
    logConfigurationProblem(core::stringw(u"\"") + core::stringw(core::stringc(key)) + u"\" costs less than nothing (" +
                            vectorText(field) + u"); " + vectorText(safe) + u" is used");
    field = safe;
}
} // namespace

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
    // A fresh object supplies the defaults, because this object's own fields may already hold
    // values from an earlier container.
    const GGameConfiguration builtIn;
    auto readSpeed = [properties](const c8* key, f32& field, f32 builtInSpeed) {
        // Leaving before the check keeps a missing key from logging anything about a field it did
        // not set.
        if (!properties->contains(core::stringc(key)))
            return;
        field = properties->getFloat(core::stringc(key));
        checkSpeed(key, field, builtInSpeed);
    };
    auto readVector = [properties](const c8* key, core::vector3df& field) {
        if (!properties->contains(core::stringc(key)))
            return;
        field = properties->getVector3d(core::stringc(key));
        checkCost(key, field);
    };
    auto readInt = [properties](const c8* key, s32& field) {
        if (properties->contains(core::stringc(key)))
            field = properties->getInt(core::stringc(key));
    };
    readSpeed("worker_speed_run", workerSpeedRun, builtIn.workerSpeedRun);
    readSpeed("worker_speed_walk", workerSpeedWalk, builtIn.workerSpeedWalk);
    readSpeed("worker_speed_panic", workerSpeedPanic, builtIn.workerSpeedPanic);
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
    // Stays null both without a file system and when opening fails, so one branch below serves
    // both.
    core::ref_ptr<io::IXmlReader> reader;
    if (fileSystem)
        reader = core::ref_ptr<io::IXmlReader>::adopt(fileSystem->createXMLReader(fileName));
    if (!reader)
    {
        logLine(core::stringw(u"Game configuration not found, using the built-in values: ") + fileName, LOG_ERROR);
        return false;
    }
    loadGameConfiguration(reader.get());
    // True says that the file was opened, no more; a document whose speeds or costs had to be
    // replaced also ends here.
    return true;
}
} // namespace game
