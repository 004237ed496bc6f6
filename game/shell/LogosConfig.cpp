#include "game/shell/LogosConfig.h"

#include "engine/core/PropertyDataValues.h"
#include "engine/core/XmlReader.h"

using namespace ketra;

namespace game
{
void GLogosConfig::load(io::IXmlReader* reader)
{
    if (!reader)
        return;
    const core::stringw logos(u"Logos");
    while (reader->read())
    {
        const io::XmlNodeType type = reader->getNodeType();
        const core::stringw& name = reader->getNodeName();
        if (type == io::EXN_ELEMENT)
        {
            if (name == u"Logo")
            {
                SLogo entry;
                entry.image = reader->getAttributeValue(core::stringw(u"Image"));
                entry.time = reader->getAttributeValueAsInt(core::stringw(u"Time"), 0);
                entry.skippable = reader->getAttributeValue(core::stringw(u"Skippable")) == u"true";
                m_logos.push_back(entry);
            }
            else if (name == u"MMLogo")
            {
                SMMLogo entry;
                entry.image = reader->getAttributeValue(core::stringw(u"Image"));
                entry.position = parseVector2dW(reader->getAttributeValue(core::stringw(u"Pos")));
                entry.url = core::stringc(reader->getAttributeValue(core::stringw(u"URL")));
                m_mmLogos.push_back(entry);
            }
        }
        else if (type == io::EXN_ELEMENT_END && name == logos)
            break;
    }
}
} // namespace game
