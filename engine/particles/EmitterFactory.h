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

// Creates particle emitters by their wide type names.  The constructor
// registers "PointEmitter" and "RectangleEmitter"; the base emitter has no
// name here.  Handles no events.
class CEmitterFactory : public IEventHandler
{
public:
    // A new emitter with one reference for the caller.
    using EmitterCreator = CBaseEmitter* (*)(const content::SContentRef& ref);

    CEmitterFactory();

    // The first creator registered under a name stays.
    void registerEmitterType(const core::stringw& typeName, EmitterCreator creator);
    void unregisterEmitterType(const core::stringw& typeName);
    bool isEmitterTypeRegistered(const core::stringw& typeName) const { return m_creators.contains(typeName); }

    // A new emitter with one reference owned by the caller, or null for a
    // name nobody registered (names compare whole, letter case included).
    CBaseEmitter* createEmitter(const core::stringw& typeName, const content::SContentRef& ref) const;
    CBaseEmitter* create(const core::stringw& typeName, const content::SContentRef& ref) const
    {
        return createEmitter(typeName, ref);
    }

private:
    core::map<core::stringw, EmitterCreator> m_creators;
};

// The shared factory the particle loaders reach at every call.  The engine
// registry hands in its own when it is built; without it one is built on
// first use and released at exit.  Setting one replaces it (the old one is
// dropped, the new one held).
CEmitterFactory* getEmitterFactory();
void setEmitterFactory(CEmitterFactory* factory);
} // namespace ketra::scene
