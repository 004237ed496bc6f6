/*
 * Turns the XML goal list of a level into owned objective objects: a factory picks the kind from
 * the type text, then the object reads its own attributes from the same reader.
 */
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
    m_objectives.clear();
}

std::unique_ptr<ILevelObjective> GLevelObjectives::take(u32 index)
{
    // The index is not checked, so it must be below size(). The move leaves a null slot, which the
    // erase then removes.
    std::unique_ptr<ILevelObjective> objective = std::move(m_objectives[index]);
    m_objectives.erase(m_objectives.begin() + index);
    return objective;
}

void GLevelObjectives::load(io::IXmlReader* reader)
{
    clear();
    // The old list is already gone here, so a null reader leaves it empty. An empty element has no
    // closing tag to stop the loop below.
    if (!reader || reader->isEmptyElement())
        return;
    const core::stringw objective(u"Objective"), objectivesName(u"Objectives"), typeName(u"Type");
    while (reader->read())
    {
        const io::XmlNodeType type = reader->getNodeType();
        if (type == io::EXN_ELEMENT && reader->getNodeName() == objective)
        {
            std::unique_ptr<ILevelObjective> created = createLevelObjective(reader->getAttributeValue(typeName));
            if (created)
            {
                created->load(reader);
                m_objectives.push_back(std::move(created));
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
            // Leaves the reader on the closing tag, so the caller can read on from there.
            break;
        }
    }
}
} // namespace game
