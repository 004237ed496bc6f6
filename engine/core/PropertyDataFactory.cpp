#include "engine/core/PropertyDataFactory.h"

#include "engine/core/PropertyDataProperties.h"
#include "engine/core/PropertyDataValues.h"

namespace ketra
{
namespace
{
template <class T>
IPropertyData* createValue(content::CContentManager*)
{
    return new T;
}

// The installed factory (holding a reference) and the built-in one.
struct SSharedFactory
{
    CPropertyDataFactory* installed = nullptr;
    CPropertyDataFactory* builtIn = nullptr;
    ~SSharedFactory()
    {
        if (installed)
            installed->drop(); // the shared factory's reference
        if (builtIn)
            builtIn->drop(); // the shared factory's reference
    }
};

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
        return shared.installed;
    if (!shared.builtIn)
        shared.builtIn = new CPropertyDataFactory;
    return shared.builtIn;
}

void CPropertyDataFactory::setShared(CPropertyDataFactory* factory)
{
    SSharedFactory& shared = sharedFactory();
    if (factory == shared.installed)
        return;
    if (factory)
        factory->grab();
    if (shared.installed)
        shared.installed->drop(); // the old factory's reference
    shared.installed = factory;
}
} // namespace ketra
