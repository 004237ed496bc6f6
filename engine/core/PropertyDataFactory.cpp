/*
 * Maps the type name of an XML value element to a function that makes an empty value of that type.
 * The constructor fills the map, and further types join through registerType. getShared hands out
 * the installed factory, or else a built-in one that is made when first needed. The two have
 * separate maps, so a type registered on one is unknown to the other.
 */
#include "engine/core/PropertyDataFactory.h"

#include "engine/core/PropertyDataProperties.h"
#include "engine/core/PropertyDataValues.h"

namespace ketra
{
namespace
{
// Each instantiation is a plain function whose address fits PropertyDataCreator. The manager is
// ignored because these types load no content. The caller receives the creation reference and has
// to adopt it.
template <class T>
IPropertyData* createValue(content::CContentManager*)
{
    return new T;
}

// The installed factory and the built-in one (declared so that the
// installed one goes first).
struct SSharedFactory
{
    core::ref_ptr<CPropertyDataFactory> builtIn;
    core::ref_ptr<CPropertyDataFactory> installed;
};

// A local static is built on the first call, so the holders exist even for a caller that runs
// during static initialisation.
SSharedFactory& sharedFactory()
{
    static SSharedFactory shared;
    return shared;
}
} // namespace

CPropertyDataFactory::CPropertyDataFactory()
{
    registerType(u"bool", &createValue<CPropertyDataBool>);
    registerType(u"int", &createValue<CPropertyDataInt>);
    registerType(u"float", &createValue<CPropertyDataFloat>);
    registerType(u"color", &createValue<CPropertyDataColor>);
    registerType(u"colorf", &createValue<CPropertyDataColorf>);
    registerType(u"vector2d", &createValue<CPropertyDataVector2d>);
    registerType(u"vector3d", &createValue<CPropertyDataVector3d>);
    registerType(u"rect", &createValue<CPropertyDataRect>);
    registerType(u"string", &createValue<CPropertyDataString>);
    registerType(u"stringw", &createValue<CPropertyDataStringW>);
    registerType(u"stringwArray", &createValue<CPropertyDataStringWArray>);
    registerType(u"properties", &createValue<CPropertyDataProperties>);
}

bool CPropertyDataFactory::registerType(const core::stringw& typeName, PropertyDataCreator creator)
{
    if (!creator)
        return false;
    return m_creators.insert(typeName, creator).inserted;
}

void CPropertyDataFactory::unregisterType(const core::stringw& typeName) { m_creators.erase(typeName); }

IPropertyData* CPropertyDataFactory::create(const core::stringw& typeName,
                                            content::CContentManager* contentManager) const
{
    const auto* node = m_creators.findNode(typeName);
    return node ? node->getValue()(contentManager) : nullptr;
}

CPropertyDataFactory* CPropertyDataFactory::getShared()
{
    SSharedFactory& shared = sharedFactory();
    if (shared.installed)
        return shared.installed.get();
    // Once made, the built-in factory is kept while another is installed, so going back to it also
    // brings back the types registered on it.
    if (!shared.builtIn)
        shared.builtIn = core::adopt(new CPropertyDataFactory);
    return shared.builtIn.get();
}

void CPropertyDataFactory::setShared(CPropertyDataFactory* factory)
{
    SSharedFactory& shared = sharedFactory();
    if (factory == shared.installed.get())
        return;
    shared.installed.reset(factory);
}
} // namespace ketra
