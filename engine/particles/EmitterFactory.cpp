/*
 * Maps type names to creator functions and gives access to one shared factory. The constructor
 * registers the two built-in emitters, and createEmitter looks a name up and calls its creator.
 */
#include "engine/particles/EmitterFactory.h"

#include "engine/core/RefPtr.h"

#include "engine/particles/PointEmitter.h"
#include "engine/particles/RectangleEmitter.h"

namespace ketra::scene
{
namespace
{
// Gives each emitter class a plain function with the EmitterCreator signature, since a
// constructor's address cannot be taken.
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
    // Null creators are refused here, so createEmitter can call what it finds without a check.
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
core::ref_ptr<CEmitterFactory>& sharedEmitterFactory()
{
    // A function-local static is built on first use, so it is ready even for calls made during
    // static initialization.
    static core::ref_ptr<CEmitterFactory> holder;
    return holder;
}
} // namespace

CEmitterFactory* getEmitterFactory()
{
    core::ref_ptr<CEmitterFactory>& holder = sharedEmitterFactory();
    if (!holder)
        holder = core::adopt(new CEmitterFactory());
    return holder.get();
}

void setEmitterFactory(CEmitterFactory* factory)
{
    // After a null, the next getEmitterFactory builds a new factory with just the built-in types.
    sharedEmitterFactory().reset(factory);
}
} // namespace ketra::scene
