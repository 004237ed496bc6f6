#include "engine/particles/EmitterFactory.h"

#include "engine/particles/PointEmitter.h"
#include "engine/particles/RectangleEmitter.h"

namespace ketra::scene
{
namespace
{
template <class T>
CBaseEmitter* createEmitterOf(const content::SContentRef& ref)
{
    return new T(ref);
}
} // namespace

CEmitterFactory::CEmitterFactory()
{
    registerEmitterType(u"PointEmitter", &createEmitterOf<CPointEmitter>);
    registerEmitterType(u"RectangleEmitter", &createEmitterOf<CRectangleEmitter>);
}

void CEmitterFactory::registerEmitterType(const core::stringw& typeName, EmitterCreator creator)
{
    if (creator)
        m_creators.insert(typeName, creator);
}

void CEmitterFactory::unregisterEmitterType(const core::stringw& typeName)
{
    m_creators.erase(typeName);
}

CBaseEmitter* CEmitterFactory::createEmitter(const core::stringw& typeName, const content::SContentRef& ref) const
{
    const auto* entry = m_creators.findNode(typeName);
    return entry ? entry->getValue()(ref) : nullptr;
}

namespace
{
struct SSharedEmitterFactory
{
    ~SSharedEmitterFactory() { dropAndClear(factory); }
    CEmitterFactory* factory = nullptr;
};

SSharedEmitterFactory& sharedEmitterFactory()
{
    static SSharedEmitterFactory holder;
    return holder;
}
} // namespace

CEmitterFactory* getEmitterFactory()
{
    SSharedEmitterFactory& holder = sharedEmitterFactory();
    if (!holder.factory)
        holder.factory = new CEmitterFactory();
    return holder.factory;
}

void setEmitterFactory(CEmitterFactory* factory)
{
    SSharedEmitterFactory& holder = sharedEmitterFactory();
    grabIfNotNull(factory);
    dropAndClear(holder.factory);
    holder.factory = factory;
}
} // namespace ketra::scene
