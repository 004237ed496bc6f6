#include "engine/particles/EmitterFactory.h"

#include "engine/particles/BaseEmitter.h"

namespace ketra::scene
{
namespace
{
CBaseEmitter* createBaseEmitter(const content::SContentRef& ref, const core::stringw& typeName)
{
    return new CBaseEmitter(ref, typeName);
}
} // namespace

CEmitterFactory::CEmitterFactory()
{
    registerEmitterType(u"PointEmitter", &createBaseEmitter);
    registerEmitterType(u"RectangleEmitter", &createBaseEmitter);
}

void CEmitterFactory::registerEmitterType(const core::stringw& typeName, EmitterCreator creator)
{
    if (creator)
        m_creators.insert(typeName, creator);
}

CBaseEmitter* CEmitterFactory::create(const core::stringw& typeName, const content::SContentRef& ref) const
{
    const auto* entry = m_creators.findNode(typeName);
    return entry ? entry->getValue()(ref, typeName) : nullptr;
}
} // namespace ketra::scene
