#pragma once

#include "engine/core/Array.h"
#include "engine/core/RefPtr.h"
#include "engine/core/PropertyData.h"

namespace ketra
{
class CPropertyDataFactory;
namespace content
{
class CContentManager;
}
namespace scene
{
class CFontBase;
struct SAtlasTexture;
} // namespace scene
namespace audio
{
class ISound;
}

// Property values that hold a loaded content object and read and write it
// as its content name.  Names read from text are resolved against the
// content manager's current base directory (the file being read); names
// written are made relative to it.  The content manager is not held; the
// object is.

class CPropertyDataFont : public IPropertyData
{
    KETRA_TYPE_IDENTITY(EPT_FONT, IPropertyData, "font", "CPropertyDataFont")

public:
    // Without a content manager, text cannot be read into the value.
    explicit CPropertyDataFont(content::CContentManager* contentManager = nullptr);
    // Holds the font; its content manager becomes the value's.
    explicit CPropertyDataFont(scene::CFontBase* font);
    ~CPropertyDataFont() override;

    IPropertyData* clone() const override;
    core::stringw toStringW() const override;
    core::stringc toString() const override;
    void fromString(const core::stringc& text) override;
    // Loads the named font; an empty text or a name that does not load
    // leaves the value holding nothing.
    void fromStringW(const core::stringw& text) override;
    bool equals(const IPropertyData& other) const override;
    // out takes the target's font at t >= 1, else this one's.
    bool interpolate(const IPropertyData* target, IPropertyData* out, f32 t) const override;

    scene::CFontBase* getFont() const { return m_font.get(); }
    void setFont(scene::CFontBase* font);
    content::CContentManager* getContentManager() const { return m_contentManager; }

private:
    core::ref_ptr<scene::CFontBase> m_font;
    content::CContentManager* m_contentManager = nullptr;
};

class CPropertyDataSound : public IPropertyData
{
    KETRA_TYPE_IDENTITY(EPT_SOUND, IPropertyData, "sound", "CPropertyDataSound")

public:
    explicit CPropertyDataSound(content::CContentManager* contentManager = nullptr);
    explicit CPropertyDataSound(audio::ISound* sound);
    ~CPropertyDataSound() override;

    IPropertyData* clone() const override;
    core::stringw toStringW() const override;
    core::stringc toString() const override;
    void fromString(const core::stringc& text) override;
    void fromStringW(const core::stringw& text) override;
    bool equals(const IPropertyData& other) const override;
    bool interpolate(const IPropertyData* target, IPropertyData* out, f32 t) const override;

    audio::ISound* getSound() const { return m_sound.get(); }
    void setSound(audio::ISound* sound);
    content::CContentManager* getContentManager() const { return m_contentManager; }

private:
    core::ref_ptr<audio::ISound> m_sound;
    content::CContentManager* m_contentManager = nullptr;
};

// An atlas texture, animated by frame: textures whose names differ only in
// the number before the extension ("walk0001.png" ... "walk0005.png") are
// the frames between two values.
class CPropertyDataAtlasTexture : public IPropertyData
{
    KETRA_TYPE_IDENTITY(EPT_ATLAS_TEXTURE, IPropertyData, "atlasTexture", "CPropertyDataAtlasTexture")

public:
    explicit CPropertyDataAtlasTexture(content::CContentManager* contentManager = nullptr);
    explicit CPropertyDataAtlasTexture(scene::SAtlasTexture* texture);
    ~CPropertyDataAtlasTexture() override;

    static PropertyDataPtr create(scene::SAtlasTexture* texture)
    {
        return PropertyDataPtr(new CPropertyDataAtlasTexture(texture));
    }

    IPropertyData* clone() const override;
    core::stringw toStringW() const override;
    core::stringc toString() const override;
    void fromString(const core::stringc& text) override;
    // An empty text leaves the value unchanged.
    void fromStringW(const core::stringw& text) override;
    bool equals(const IPropertyData& other) const override;
    // Between two numbered frames, the frame at t of the way; otherwise a
    // switch to the target at t >= 1.
    bool interpolate(const IPropertyData* target, IPropertyData* out, f32 t) const override;
    // Loads the frames from this value's number to the target's.
    void prepareInterpolation(const IPropertyData* target) override;

    scene::SAtlasTexture* getAtlasTexture() const { return m_texture.get(); }
    void setAtlasTexture(scene::SAtlasTexture* texture);
    content::CContentManager* getContentManager() const { return m_contentManager; }
    const core::array<core::ref_ptr<scene::SAtlasTexture>>& getFrames() const { return m_frames; }

    // The texture of the same name with another frame number, or null.
    static core::ref_ptr<scene::SAtlasTexture> loadFrame(const scene::SAtlasTexture* texture, s32 frame);

private:
    void clearFrames();

    core::array<core::ref_ptr<scene::SAtlasTexture>> m_frames; // entries may be null
    core::ref_ptr<scene::SAtlasTexture> m_texture;
    content::CContentManager* m_contentManager = nullptr;
};

namespace content
{
// Registers "font", "sound" and "atlasTexture" with the factory (a name
// already registered keeps its creator).
void registerContentPropertyTypes(CPropertyDataFactory* factory);
} // namespace content
} // namespace ketra
