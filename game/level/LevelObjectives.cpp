#include "game/level/LevelObjectives.h"

#include "engine/core/Logger.h"
#include "engine/core/XmlReader.h"

using namespace ketra;

namespace game
{
GLevelObjectives::~GLevelObjectives()
{
    clear();
}

void GLevelObjectives::clear()
{
    for (u32 i = 0; i < objectives.size(); ++i)
        delete objectives[i];
    objectives.clear();
}

void GLevelObjectives::load(io::IXmlReader* reader)
{
    clear();
    if (!reader || reader->isEmptyElement())
        return;
    const core::stringw objective(u"Objective"), objectivesName(u"Objectives"), typeName(u"Type");
    while (reader->read())
    {
        const io::XmlNodeType type = reader->getNodeType();
        if (type == io::EXN_ELEMENT && reader->getNodeName() == objective)
        {
            ILevelObjective* created = createLevelObjective(reader->getAttributeValue(typeName));
            if (created)
            {
                created->load(reader);
                objectives.push_back(created);
            }
            else
            {
                // The level is won without it: said, so that the data is mended.
                logLine(core::stringw(u"Level objective of an unknown type skipped: \"") +
                            reader->getAttributeValue(typeName) + u"\"",
                        LOG_WARNING);
            }
        }
        else if (type == io::EXN_ELEMENT_END && reader->getNodeName() == objectivesName)
        {
            break;
        }
    }
}
} // namespace game
