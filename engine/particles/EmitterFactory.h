#pragma once

#include "engine/core/EventHandler.h"
#include "engine/core/Map.h"
#include "engine/core/String.h"

namespace ketra::content
{
struct SContentRef;
}

namespace ketra::scene
{
class CBaseEmitter;

// Creates particle emitters by their wide type names ("PointEmitter",
// "RectangleEmitter").  Stand-in: both names create the base emitter, which
// remembers the type name, until the particle system brings its classes.
class CEmitterFactory : public IEventHandler
{
public:
    using EmitterCreator = CBaseEmitter* (*)(const content::SContentRef& ref, const core::stringw& typeName);

    CEmitterFactory();

    // The first creator registered under a name stays.
    void registerEmitterType(const core::stringw& typeName, EmitterCreator creator);

    // A new emitter with one reference, or null for a name nobody
    // registered (names compare whole, letter case included).
    CBaseEmitter* create(const core::stringw& typeName, const content::SContentRef& ref) const;

private:
    core::map<core::stringw, EmitterCreator> m_creators;
};
} // namespace ketra::scene
