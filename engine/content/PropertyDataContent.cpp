/*
 * Property values that hold a content object (a font, a sound or an atlas texture) and use its
 * content name as their text form. An empty value knows only a content manager; fromString loads
 * the object by name through it, and the setter keeps the object and takes over that object's
 * manager. Such objects are not blended, so interpolate switches: fonts and sounds change over at
 * t = 1, while atlas textures step through numbered frames that prepareInterpolation can load
 * beforehand. interpolate returns true only when it changed the output value. At the end the three
 * types are registered with the property factory by name.
 */
#include "engine/content/PropertyDataContent.h"

#include <cstdio>

#include "engine/core/Sound.h"
#include "engine/content/AtlasTexture.h"
#include "engine/content/ContentManager.h"
#include "engine/content/FontBase.h"
#include "engine/core/PropertyDataFactory.h"
#include "engine/core/RefPtr.h"

namespace ketra
{
namespace
{
// Replaces a held content object: the same object stays, another is
// grabbed before the old one is dropped.
template <class T>
bool replaceHeld(core::ref_ptr<T>& held, T* object)
{
    if (held == object)
        return false;
    held.reset(object);
    return true;
}

// The content name as seen from the file being read or written.
core::stringw relativeName(const content::IContentObject* object, content::CContentManager* manager)
{
    if (!object)
        return core::stringw();
    const core::stringw& name = object->getContentName();
    return manager ? manager->makeRelativeToBaseDirectory(name) : name;
}

// The first value holds through the whole span: at t = 0.99 the result is still from's object, and
// from t = 1 on it is the target's. Gives false, with out untouched, when target or out is not a
// Value or out already holds that object.
template <class Value, class Object>
bool switchAt(const Value* from, const IPropertyData* target, IPropertyData* out, f32 t, Object* (Value::*get)() const,
              void (Value::*set)(Object*))
{
    const Value* to = propertyCast<Value>(target);
    Value* result = propertyCast<Value>(out);
    if (!to || !result)
        return false;
    Object* candidate = t >= 1.0f ? (to->*get)() : (from->*get)();
    if ((result->*get)() == candidate)
        return false;
    (result->*set)(candidate);
    return true;
}
} // namespace

// ---- font ------------------------------------------------------------------

CPropertyDataFont::CPropertyDataFont(content::CContentManager* contentManager) : m_contentManager(contentManager) {}

CPropertyDataFont::CPropertyDataFont(scene::CFontBase* font)
{
    setFont(font);
}

CPropertyDataFont::~CPropertyDataFont() = default;

IPropertyData* CPropertyDataFont::clone() const
{
    // An empty value keeps its content manager, as an empty atlas texture
    // does: key frames are clones of an empty template that then read
    // their own names.
    return m_font ? new CPropertyDataFont(m_font.get()) : new CPropertyDataFont(m_contentManager);
}

void CPropertyDataFont::setFont(scene::CFontBase* font)
{
    // Setting null drops the font but keeps the manager, so that a later fromString can still load
    // through it.
    if (replaceHeld(m_font, font) && font)
        m_contentManager = font->getContentManager();
}

core::stringw CPropertyDataFont::toStringW() const
{
    return relativeName(m_font.get(), m_contentManager);
}

core::stringc CPropertyDataFont::toString() const
{
    return core::stringc(toStringW());
}

void CPropertyDataFont::fromString(const core::stringc& text)
{
    fromStringW(core::stringw(text));
}

void CPropertyDataFont::fromStringW(const core::stringw& text)
{
    if (!m_contentManager)
        return;
    setFont(m_contentManager->loadContent<scene::CFontBase>(content::CT_FONT, text, true).get());
}

// Compares the held objects themselves, not their names; two empty values are equal even if their
// managers differ.
bool CPropertyDataFont::equals(const IPropertyData& other) const
{
    const auto* o = propertyCast<CPropertyDataFont>(&other);
    return o && o->m_font == m_font;
}

bool CPropertyDataFont::interpolate(const IPropertyData* target, IPropertyData* out, f32 t) const
{
    return switchAt(this, target, out, t, &CPropertyDataFont::getFont, &CPropertyDataFont::setFont);
}

// ---- sound -----------------------------------------------------------------

CPropertyDataSound::CPropertyDataSound(content::CContentManager* contentManager) : m_contentManager(contentManager)
{
}

CPropertyDataSound::CPropertyDataSound(audio::ISound* sound)
{
    setSound(sound);
}

CPropertyDataSound::~CPropertyDataSound() = default;

IPropertyData* CPropertyDataSound::clone() const
{
    // A held sound brings its manager along through setSound; an empty copy has to be given one,
    // or fromStringW would do nothing on it.
    return m_sound ? new CPropertyDataSound(m_sound.get()) : new CPropertyDataSound(m_contentManager);
}

void CPropertyDataSound::setSound(audio::ISound* sound)
{
    if (replaceHeld(m_sound, sound) && sound)
        m_contentManager = sound->getContentManager();
}

core::stringw CPropertyDataSound::toStringW() const
{
    return relativeName(m_sound.get(), m_contentManager);
}

core::stringc CPropertyDataSound::toString() const
{
    return core::stringc(toStringW());
}

void CPropertyDataSound::fromString(const core::stringc& text)
{
    fromStringW(core::stringw(text));
}

void CPropertyDataSound::fromStringW(const core::stringw& text)
{
    if (!m_contentManager)
        return;
    setSound(m_contentManager->loadContent<audio::ISound>(content::CT_SOUND, text, true).get());
}

bool CPropertyDataSound::equals(const IPropertyData& other) const
{
    const auto* o = propertyCast<CPropertyDataSound>(&other);
    return o && o->m_sound == m_sound;
}

bool CPropertyDataSound::interpolate(const IPropertyData* target, IPropertyData* out, f32 t) const
{
    return switchAt(this, target, out, t, &CPropertyDataSound::getSound, &CPropertyDataSound::setSound);
}

// ---- atlas texture ---------------------------------------------------------

CPropertyDataAtlasTexture::CPropertyDataAtlasTexture(content::CContentManager* contentManager)
    : m_contentManager(contentManager)
{
}

CPropertyDataAtlasTexture::CPropertyDataAtlasTexture(scene::SAtlasTexture* texture)
{
    setAtlasTexture(texture);
}

CPropertyDataAtlasTexture::~CPropertyDataAtlasTexture()
{
    clearFrames();
    m_texture = nullptr;
}

void CPropertyDataAtlasTexture::clearFrames()
{
    m_frames.clear();
}

IPropertyData* CPropertyDataAtlasTexture::clone() const
{
    CPropertyDataAtlasTexture* copy = m_texture ? new CPropertyDataAtlasTexture(m_texture.get())
                                                : new CPropertyDataAtlasTexture(m_contentManager);
    // The prepared frames are shared with the copy, which can then interpolate without loading
    // them again.
    for (u32 i = 0; i < m_frames.size(); ++i)
        copy->m_frames.push_back(m_frames[i]);
    return copy;
}

// Leaves m_frames alone: after a change of texture the frames are still those of the old one until
// prepareInterpolation runs again.
void CPropertyDataAtlasTexture::setAtlasTexture(scene::SAtlasTexture* texture)
{
    if (replaceHeld(m_texture, texture) && texture)
        m_contentManager = texture->getContentManager();
}

core::stringw CPropertyDataAtlasTexture::toStringW() const
{
    return relativeName(m_texture.get(), m_texture ? m_texture->getContentManager() : nullptr);
}

core::stringc CPropertyDataAtlasTexture::toString() const
{
    return core::stringc(toStringW());
}

void CPropertyDataAtlasTexture::fromString(const core::stringc& text)
{
    fromStringW(core::stringw(text));
}

void CPropertyDataAtlasTexture::fromStringW(const core::stringw& text)
{
    // Empty text keeps the present texture; the font and sound values pass it on to the content
    // manager.
    if (!m_contentManager || text.empty())
        return;
    setAtlasTexture(m_contentManager->loadContent<scene::SAtlasTexture>(content::CT_ATLAS_TEXTURE, text, true).get());
}

bool CPropertyDataAtlasTexture::equals(const IPropertyData& other) const
{
    const auto* o = propertyCast<CPropertyDataAtlasTexture>(&other);
    return o && o->m_texture == m_texture;
}

// Builds the name from the texture's prefix, the frame number padded to four digits and its
// suffix: with prefix "walk_", suffix ".png" and frame 7 it is "walk_0007.png". Null when there is
// no texture or no manager.
core::ref_ptr<scene::SAtlasTexture> CPropertyDataAtlasTexture::loadFrame(const scene::SAtlasTexture* texture, s32 frame)
{
    content::CContentManager* manager = texture ? texture->getContentManager() : nullptr;
    if (!manager)
        return nullptr;
    // The whole number is printed: frames past 9999 keep their digits.
    c8 digits[16];
    std::snprintf(digits, sizeof digits, "%04d", static_cast<int>(frame));
    core::stringw name = texture->getNamePrefix();
    name += core::stringw(digits);
    name += texture->getNameSuffix();
    return manager->loadContent<scene::SAtlasTexture>(content::CT_ATLAS_TEXTURE, name, false);
}

// Loads one texture for each frame from this value's to the target's, both ends included: 3 to 6
// gives frames 3, 4, 5, 6, and 6 to 3 the reverse. The index in m_frames is thus the distance from
// the first frame, which interpolate relies on.
void CPropertyDataAtlasTexture::prepareInterpolation(const IPropertyData* target)
{
    const auto* to = propertyCast<CPropertyDataAtlasTexture>(target);
    if (!to || !m_texture || !to->m_texture)
        return;
    clearFrames();
    const s32 first = m_texture->getFrameNumber();
    const s32 last = to->m_texture->getFrameNumber();
    // A frame number of -1 is taken as none. With no run of frames to step through, m_frames stays
    // empty.
    if (first == -1 || last == -1 || first == last)
        return;
    const s32 step = last > first ? 1 : -1;
    for (s32 frame = first;; frame += step)
    {
        // A null from loadFrame is pushed too, as leaving it out would shift the frames after it.
        m_frames.push_back(loadFrame(m_texture.get(), frame));
        if (frame == last)
            break;
    }
}

bool CPropertyDataAtlasTexture::interpolate(const IPropertyData* target, IPropertyData* out, f32 t) const
{
    const auto* to = propertyCast<CPropertyDataAtlasTexture>(target);
    auto* result = propertyCast<CPropertyDataAtlasTexture>(out);
    if (!to || !result)
        return false;
    scene::SAtlasTexture* candidate = m_texture.get();
    if (t >= 1.0f)
    {
        // The target's own texture is used at the end, since a frame loaded by number takes its
        // name from the first texture.
        candidate = to->m_texture.get();
    }
    else if (m_texture && to->m_texture && m_texture->getFrameNumber() != -1 && to->m_texture->getFrameNumber() != -1)
    {
        const s32 first = m_texture->getFrameNumber();
        const s32 distance = to->m_texture->getFrameNumber() - first;
        // The cast cuts toward zero in both directions. From frame 3 to 6 the distance is 3, so t
        // = 0.5 gives 1.5, step 1 and frame 4. From 6 to 3 it gives step -1, index 1 and frame 5.
        const s32 step = static_cast<s32>(t * static_cast<f32>(distance));
        const u32 index = static_cast<u32>(step < 0 ? -step : step);
        if (index < m_frames.size() && m_frames[index])
        {
            candidate = m_frames[index].get();
        }
        else
        {
            // Reached when the frames were not prepared or this one did not load; it is then asked
            // for by name on each call. If that gives null, the result ends up without a texture.
            const auto loaded = loadFrame(m_texture.get(), first + step);
            if (loaded == result->m_texture)
                return false;
            result->setAtlasTexture(loaded.get());
            return true;
        }
    }
    if (candidate == result->m_texture)
        return false;
    result->setAtlasTexture(candidate);
    return true;
}

// ---- registration ----------------------------------------------------------

namespace content
{
namespace
{
// The three creators make empty values that know only their manager, ready for fromString to load
// the object.
IPropertyData* createFontValue(CContentManager* manager)
{
    return new CPropertyDataFont(manager);
}
IPropertyData* createSoundValue(CContentManager* manager)
{
    return new CPropertyDataSound(manager);
}
IPropertyData* createAtlasTextureValue(CContentManager* manager)
{
    return new CPropertyDataAtlasTexture(manager);
}
} // namespace

void registerContentPropertyTypes(CPropertyDataFactory* factory)
{
    if (!factory)
        return;
    factory->registerType(core::stringw(u"font"), &createFontValue);
    factory->registerType(core::stringw(u"atlasTexture"), &createAtlasTextureValue);
    factory->registerType(core::stringw(u"sound"), &createSoundValue);
}
} // namespace content
} // namespace ketra
