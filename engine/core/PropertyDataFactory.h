#pragma once

#include "engine/core/Map.h"
#include "engine/core/PropertyData.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"

namespace ketra
{
namespace content
{
class CContentManager;
}

// Makes a new, empty property value (one reference) for the type name of a
// value element.  The content manager (may be null) is kept by the values
// that load content by name.
using PropertyDataCreator = IPropertyData* (*)(content::CContentManager* contentManager);

class CPropertyDataFactory : public IReferenceCounted
{
public:
    // Registers the value types of the foundation: bool, int, float, color,
    // colorf, vector2d, vector3d, rect, string, stringw, stringwArray and
    // properties.  The content values (font, atlasTexture, sound) are
    // registered by the content layer.
    CPropertyDataFactory();
    ~CPropertyDataFactory() override = default;

    // A name already registered keeps its first creator; false then (and
    // for a null creator).
    bool registerType(const core::stringw& typeName, PropertyDataCreator creator);
    void unregisterType(const core::stringw& typeName);
    bool isRegistered(const core::stringw& typeName) const { return m_creators.contains(typeName); }

    // A new value, or null for a name that is not registered (exact,
    // case-sensitive).
    IPropertyData* create(const core::stringw& typeName, content::CContentManager* contentManager = nullptr) const;

    // The factory that property containers read with: the one installed
    // with setShared (the engine registry's), else a built-in one made on
    // first use.
    static CPropertyDataFactory* getShared();
    // Installs a factory (grabbed; null returns to the built-in one).
    static void setShared(CPropertyDataFactory* factory);

private:
    core::map<core::stringw, PropertyDataCreator> m_creators;
};
} // namespace ketra
