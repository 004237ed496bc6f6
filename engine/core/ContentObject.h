#pragma once

#include "engine/core/ContentRef.h"
#include "engine/core/EventHandler.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace ketra::content
{
class CContentManager;

// A content type is four characters packed into 32 bits, the first
// character in the lowest byte, so the code reads as text in a memory dump.
constexpr u32 makeContentType(c8 a, c8 b, c8 c, c8 d)
{
    return static_cast<u32>(static_cast<u8>(a)) | (static_cast<u32>(static_cast<u8>(b)) << 8) |
           (static_cast<u32>(static_cast<u8>(c)) << 16) | (static_cast<u32>(static_cast<u8>(d)) << 24);
}

// From a four-character literal: makeContentType("imag").
constexpr u32 makeContentType(const c8 (&code)[5])
{
    return makeContentType(code[0], code[1], code[2], code[3]);
}

constexpr u32 CT_SCENE_NODE = makeContentType("snod");          // scene tree (root node)
constexpr u32 CT_IMAGE = makeContentType("imag");               // image in main memory
constexpr u32 CT_IMAGE_TEXTURE = makeContentType("itex");       // driver texture of an image
constexpr u32 CT_ATLAS_TEXTURE = makeContentType("atex");       // named rectangle of a texture
constexpr u32 CT_ATLAS_COLLECTION = makeContentType("atxc");    // atlas texture collection
constexpr u32 CT_FONT = makeContentType("font");                // font
constexpr u32 CT_SOUND_PACK = makeContentType("sndp");          // sound pack
constexpr u32 CT_SOUND = makeContentType("isnd");               // sound
constexpr u32 CT_PARTICLE_EMITTER = makeContentType("pemt");    // particle emitter
constexpr u32 CT_PARTICLE_COLLECTION = makeContentType("prtc"); // particle collection

static_assert(CT_IMAGE == 1734438249u);
static_assert(CT_SCENE_NODE == 1685024371u);

// How the content cache hands an object out.  With neither bit set the cache
// keeps the loaded object as a prototype and hands out clones of it.
enum EContentFlags : u32
{
    CONTENT_CLONED = 0,         // cached as a prototype, callers get cloneContent()
    CONTENT_SHARED = 1,         // callers get the cached object itself
    CONTENT_NOT_CACHEABLE = 2,  // never enters a cache, every request loads anew
};

// Builds a content reference from a name id interned earlier.
inline SContentRef makeContentRef(CContentManager* owner, u32 nameId)
{
    SContentRef ref;
    ref.owner = owner;
    ref.name = nameId;
    return ref;
}

// Base of every content object (images, textures, atlas textures, fonts,
// sounds, sound packs, emitters, collections, scene nodes).  The identity
// and the flags are fixed at construction; the owner is not counted.
class IContentObject : public IEventHandler
{
public:
    IContentObject(const SContentRef& ref, u32 flags) : m_contentFlags(flags), m_contentRef(ref) {}

    // A new object of the same class and content with one reference owned
    // by the caller; content that cannot be copied answers null.
    virtual IContentObject* cloneContent() { return nullptr; }

    virtual u32 getContentType() const = 0;

    u32 getContentFlags() const { return m_contentFlags; }
    bool hasContentFlag(u32 flag) const { return (m_contentFlags & flag) != 0; }

    const SContentRef& getContentRef() const { return m_contentRef; }
    CContentManager* getContentManager() const { return m_contentRef.owner; }
    const core::stringw& getContentName() const { return m_contentRef.getName(); }

protected:
    void setContentFlags(u32 flags) { m_contentFlags = flags; }
    void setContentRef(const SContentRef& ref) { m_contentRef = ref; }

    u32 m_contentFlags;
    SContentRef m_contentRef;
};

// The content type of a content class, for typed requests.  Classes name it
// with a static member CONTENT_TYPE; derived classes inherit it.
template <class T>
struct SContentTypeOf
{
    static constexpr u32 value = T::CONTENT_TYPE;
};
} // namespace ketra::content
