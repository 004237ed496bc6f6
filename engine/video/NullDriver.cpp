/*
 * Provides a video driver that draws nothing but keeps state that callers can read back, such as
 * transforms, viewport, lights and material renderers. The convenience draw calls funnel into
 * drawVertexPrimitiveList, draw2DImagePart and draw2DRectangleGradient, which here count
 * primitives or do nothing. beginScene resets that count and endScene hands it to the frame
 * counter. Shader calls that take files go in steps from names to opened files to program texts,
 * and end in a call that reports failure here. createNullDriver registers the renderers of the
 * built-in materials once the driver is constructed.
 */
#include "engine/video/NullDriver.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Logger.h"
#include "engine/core/PropertyContainer.h"
#include "engine/video/CreationParameters.h"
#include "engine/io/FileSystem.h"
#include "engine/io/ReadFile.h"
#include "engine/platform/Clock.h"
#include "engine/video/ImageBuffer.h"
#include "engine/video/MeshBuffer.h"
#include "engine/video/QuadBatch2D.h"
#include "engine/video/RenderMaterial.h"
#include "engine/video/Texture.h"

namespace ketra::video
{
namespace
{
// The renderer of every built-in material type of the Null driver.
class CNullMaterialRenderer : public IMaterialRenderer
{
};

// Reads a whole file into a new NUL-terminated text (null for no file).
std::unique_ptr<c8[]> readWholeFile(io::IReadFile* file)
{
    if (!file)
        return nullptr;
    const s32 size = file->getSize();
    // A size of zero or less gives an empty text, so that null keeps meaning there was no file.
    const u32 length = size > 0 ? static_cast<u32>(size) : 0;
    std::unique_ptr<c8[]> text(new c8[length + 1]);
    const s32 got = length ? file->read(text.get(), length) : 0;
    // The text ends after the bytes really read: if only 80 of 100 arrive, the NUL goes to index
    // 80 and the unfilled rest stays out of the text.
    text[got > 0 ? static_cast<u32>(got) : 0] = 0;
    return text;
}

// Alpha forced on: a pixel and the key match whatever their alpha.
constexpr u32 OPAQUE_32 = 0xFF000000u;
// The one alpha bit of A1R5G5B5.
constexpr u16 OPAQUE_16 = 0x8000u;

// Keeps the top bit of alpha and the top five bits of each colour channel. 0xFFFF8040 yields the
// parts 0x8000, 0x7C00, 0x0200 and 0x0008, together 0xFE08.
u16 toA1R5G5B5(SColor color)
{
    const u32 c = color.color;
    return static_cast<u16>(((c >> 16) & 0x8000) | ((c >> 9) & 0x7C00) | ((c >> 6) & 0x03E0) | ((c >> 3) & 0x001F));
}
} // namespace

CNullDriver::CNullDriver(const SKetraCreationParameters& parameters, io::IFileSystem* fileSystem)
    : m_fileSystem(fileSystem), m_screenSize(parameters.windowSize), m_colorBits(parameters.bits)
{

    // Inside the constructor this reaches CNullDriver's own getName, so the line would say Null
    // Device even while a derived class is being built.
    logRendererName();

    m_textureCreationFlags = ETCF_CREATE_MIP_MAPS;
    m_viewPort = core::recti(0, 0, static_cast<s32>(m_screenSize.width), static_cast<s32>(m_screenSize.height));
    m_quadBatch = core::adopt(new CQuadBatch2D(this));
    // The switches start on, although queryFeature reports no feature as supported here.
    for (u8& enabled : m_featureEnabled)
        enabled = 1;
}

CNullDriver::~CNullDriver()
{
    m_fileSystem = nullptr;
    m_quadBatch.reset(); // before the renderers it may use
    deleteMaterialRenderers();
    deleteAllDynamicLights();
}

// Null without a file system. A returned file carries a reference that the caller must release;
// the callers below adopt it.
io::IReadFile* CNullDriver::openProgramFile(const c8* name)
{
    return m_fileSystem ? m_fileSystem->createAndOpenFile(core::stringw(name)) : nullptr;
}

u32 CNullDriver::getRealTime() const
{
    return platform::getMonotonicMilliseconds();
}

// Tells how the pixels returned by lock are laid out, which need not be the texture's own format.
// The colour key methods ask this before they cast the locked pointer.
EColorFormat CNullDriver::getLockedColorFormat(const ITexture* texture) const
{
    return texture->getColorFormat();
}

bool CNullDriver::beginScene(bool, bool, SColor, void*, const core::recti*)
{
    m_primitivesDrawn = 0;
    return true;
}

bool CNullDriver::endScene()
{
    m_frameCounter.registerFrame(getRealTime(), m_primitivesDrawn);
    return true;
}

bool CNullDriver::queryFeature(u32) const
{
    return false;
}

void CNullDriver::setFeatureEnabled(u32 feature, bool on)
{
    // Larger numbers would index past the array and are ignored.
    if (feature < EVDF_COUNT)
        m_featureEnabled[feature] = on ? 1 : 0;
}

bool CNullDriver::setRenderStates3DMode()
{
    return false;
}

bool CNullDriver::setRenderStates2DMode()
{
    return false;
}

void CNullDriver::setTransform(u32 state, const core::matrix4& matrix)
{
    // Kept, so that what was set can be read back on every driver.
    if (state >= ETS_COUNT)
        return;
    m_transforms[state] = matrix;
    m_transformationChanged = 1;
}

const core::matrix4& CNullDriver::getTransform(u32 state) const
{
    // Matches setTransform, which stores nothing for such a state.
    if (state >= ETS_COUNT)
        return core::getIdentityMatrix();
    return m_transforms[state];
}

void CNullDriver::setMaterial(const CRenderMaterial&)
{
}

ITexture* CNullDriver::addTexture(CImageBuffer* image)
{
    return image ? createDeviceTexture(image) : nullptr;
}

ITexture* CNullDriver::addEmptyTexture(const core::dimension2di& size, EColorFormat format)
{
    if (!isAcceptableImageSize(size.width, size.height))
    {
        logLine("Could not create empty texture: invalid size.", LOG_ERROR);
        return nullptr;
    }
    // The image only carries size and format into createDeviceTexture; the reference held here
    // ends on return.
    const auto image = core::adopt(new CImageBuffer(content::SContentRef(), format, size));
    return createDeviceTexture(image.get());
}

ITexture* CNullDriver::addRenderTargetTexture(const core::dimension2di&, EColorFormat)
{
    return nullptr;
}

// Takes the colour of the texel at position as the key and leaves the replacing to
// makeColorKeyTextureByColor. That method locks the texture itself, so each branch unlocks it
// before the call.
void CNullDriver::makeColorKeyTexture(ITexture* texture, core::position2di position)
{
    if (!texture)
        return;
    const EColorFormat format = texture->getColorFormat();
    if (format != ECF_A1R5G5B5 && format != ECF_A8R8G8B8)
    {
        logLine("Error: Unsupported texture color format for making color key channel.", LOG_ERROR);
        return;
    }
    // The key texel must lie inside the texture.
    const core::dimension2di& size = texture->getSize();
    if (position.x < 0 || position.y < 0 || position.x >= size.width || position.y >= size.height)
    {
        logLine("Error: Color key position lies outside the texture.", LOG_ERROR);
        return;
    }
    void* pixels = texture->lock(false);
    if (!pixels)
    {
        logLine("Could not lock texture for making color key channel.", LOG_ERROR);
        return;
    }
    const u32 offset = static_cast<u32>(position.y) * static_cast<u32>(size.width) + static_cast<u32>(position.x);
    SColor key;
    if (getLockedColorFormat(texture) == ECF_A1R5G5B5)
    {
        // Widen the 16-bit texel so that both formats share one key path.
        const u16 texel = static_cast<const u16*>(pixels)[offset];
        texture->unlock();
        // Each channel lands in the top five bits of its byte and the low three stay 0. Texel
        // 0x7FFF becomes 0x00F8F8F8, which toA1R5G5B5 narrows back to exactly 0x7FFF.
        key = SColor(((texel & 0x8000) ? 0x80000000u : 0u) | (static_cast<u32>(texel & 0x7C00) << 9) |
                     (static_cast<u32>(texel & 0x03E0) << 6) | (static_cast<u32>(texel & 0x001F) << 3));
    }
    else
    {
        key = SColor(static_cast<const u32*>(pixels)[offset]);
        texture->unlock();
    }
    makeColorKeyTextureByColor(texture, key);
}

// Turns texels of the given colour into 0, fully transparent, and forces alpha on for the others,
// so any partial alpha they had is lost. Alpha plays no part in the comparison, because it is
// forced on for key and texel alike.
void CNullDriver::makeColorKeyTextureByColor(ITexture* texture, SColor color)
{
    if (!texture)
        return;
    const EColorFormat format = texture->getColorFormat();
    if (format != ECF_A1R5G5B5 && format != ECF_A8R8G8B8)
    {
        logLine("Error: Unsupported texture color format for making color key channel.", LOG_ERROR);
        return;
    }
    u8* pixels = static_cast<u8*>(texture->lock(false));
    if (!pixels)
    {
        logLine("Could not lock texture for making color key channel.", LOG_ERROR);
        return;
    }

    const u32 rows = texture->getSize().height > 0 ? static_cast<u32>(texture->getSize().height) : 0;
    const u32 pitch = texture->getPitch();
    if (getLockedColorFormat(texture) == ECF_A1R5G5B5)
    {
        const u16 key = static_cast<u16>(toA1R5G5B5(color) | OPAQUE_16);
        // Counted from the pitch, so padding at the end of a row is processed like texels: a pitch
        // of 130 bytes gives 65 of them.
        const u32 perRow = pitch / 2;
        for (u32 y = 0; y < rows; ++y)
        {
            u16* row = reinterpret_cast<u16*>(pixels + y * perRow * 2);
            for (u32 x = 0; x < perRow; ++x)
            {
                const u16 p = static_cast<u16>(row[x] | OPAQUE_16);
                // With key 0xFC1F, the texel 0x7C1F matches once its alpha bit is set and becomes
                // 0, while 0x7C1E is stored as 0xFC1E.
                row[x] = p == key ? 0 : p;
            }
        }
    }
    else
    {
        const u32 key = color.color | OPAQUE_32;
        // A 16-bit texture handed out widened to 32 bits matches at its own
        // 5-bit precision, as it would in its own format.
        const bool fiveBits = format == ECF_A1R5G5B5;
        // Narrowing drops the low three bits of each channel, so 0xFFFF00FB and 0xFFFF00FF both
        // become 0xFC1F and count as the same colour.
        const u16 key16 = toA1R5G5B5(SColor(key));
        const u32 perRow = pitch / 4;
        for (u32 y = 0; y < rows; ++y)
        {
            u32* row = reinterpret_cast<u32*>(pixels + y * perRow * 4);
            for (u32 x = 0; x < perRow; ++x)
            {
                const u32 p = row[x] | OPAQUE_32;
                const bool match = fiveBits ? toA1R5G5B5(SColor(p)) == key16 : p == key;
                row[x] = match ? 0 : p;
            }
        }
    }
    // Reached from both branches, since neither returns early while the texture is locked.
    texture->unlock();
}

bool CNullDriver::setRenderTargetByType(u32 target, bool clearBackBuffer, bool clearZBuffer, SColor color)
{
    // The frame buffer is expressed as a null render target; other target types are refused.
    if (target == ERT_FRAME_BUFFER)
        return setRenderTarget(nullptr, clearBackBuffer, clearZBuffer, color);
    return false;
}

bool CNullDriver::setRenderTarget(ITexture*, bool, bool, SColor)
{
    return false;
}

void CNullDriver::setViewPort(const core::recti& area)
{
    m_viewPort = area;
}

const core::recti& CNullDriver::getViewPort() const
{
    return m_viewPort;
}

// Makes nothing here, so addTexture and addEmptyTexture return null on this driver even for valid
// input.
ITexture* CNullDriver::createDeviceTexture(CImageBuffer*)
{
    return nullptr;
}

void CNullDriver::drawVertexPrimitiveList(const void*, u32, const void*, u32 primitiveCount, u32, u32, u32)
{
    // Counts primitives, not vertices or calls; endScene reports the sum.
    m_primitivesDrawn += primitiveCount;
}

// This and the following typed overloads only add the matching vertex type and primitive type. A
// new vertex struct needs its own overload, because the untyped pointer no longer tells the
// layout.
void CNullDriver::drawIndexedTriangles(const SVertexTangents* vertices, u32 vertexCount, const u16* indices,
                                       u32 triangleCount)
{
    drawVertexPrimitiveList(vertices, vertexCount, indices, triangleCount, EVT_TANGENTS, EIT_16BIT, EPT_TRIANGLES);
}

void CNullDriver::drawIndexedTriangles(const SVertexNormal2TCoords* vertices, u32 vertexCount, const u16* indices,
                                       u32 triangleCount)
{
    drawVertexPrimitiveList(vertices, vertexCount, indices, triangleCount, EVT_NORMAL_2TCOORDS, EIT_16BIT,
                            EPT_TRIANGLES);
}

void CNullDriver::drawIndexedTriangles(const SVertexNormal* vertices, u32 vertexCount, const u16* indices,
                                       u32 triangleCount)
{
    drawVertexPrimitiveList(vertices, vertexCount, indices, triangleCount, EVT_NORMAL, EIT_16BIT, EPT_TRIANGLES);
}

void CNullDriver::drawIndexedTriangleFan(const SVertexNormal2TCoords* vertices, u32 vertexCount,
                                         const u16* indices, u32 triangleCount)
{
    drawVertexPrimitiveList(vertices, vertexCount, indices, triangleCount, EVT_NORMAL_2TCOORDS, EIT_16BIT,
                            EPT_TRIANGLE_FAN);
}

void CNullDriver::drawIndexedTriangleFan(const SVertexNormal* vertices, u32 vertexCount, const u16* indices,
                                         u32 triangleCount)
{
    drawVertexPrimitiveList(vertices, vertexCount, indices, triangleCount, EVT_NORMAL, EIT_16BIT, EPT_TRIANGLE_FAN);
}

void CNullDriver::draw2DImageStretched(const ITexture*, const core::recti&, const core::recti&, const core::recti*,
                                       const SColor*, bool)
{
}

// Draws the chosen rectangles side by side from left to right, each one moving the position by its
// width plus kerningWidth. Starting at x 20 with widths 8 and 10 and a kerning of 1, the parts are
// drawn at 20 and 29. A negative kerningWidth makes them overlap.
void CNullDriver::draw2DImageRects(const ITexture* texture, const core::position2di& position,
                                   const core::array<core::recti>& sourceRects, const core::array<s32>& indices,
                                   s32 kerningWidth, const core::recti* clipRect, SColor color, bool useAlphaChannel)
{
    core::position2di target = position;
    for (u32 i = 0; i < indices.size(); ++i)
    {
        const s32 index = indices[i];
        // A bad index draws nothing and does not move the position, so the next rectangle closes
        // the gap. The sign is tested first because the cast would turn a negative index into a
        // huge one.
        if (index < 0 || static_cast<u32>(index) >= sourceRects.size())
        {
            logLine("Skipped an image rectangle index outside the rectangle list.", LOG_WARNING);
            continue;
        }
        const core::recti& source = sourceRects[static_cast<u32>(index)];
        draw2DImagePart(texture, target, source, clipRect, color, useAlphaChannel);
        target.x += source.getWidth() + kerningWidth;
    }
}

void CNullDriver::draw2DImagePart(const ITexture*, const core::position2di&, const core::recti&, const core::recti*,
                                  SColor, bool)
{
}

void CNullDriver::draw2DImage(const ITexture* texture, const core::position2di& position)
{
    if (!texture)
        return;
    // Covers the picture's original size, which may differ from the size of the texture that holds
    // it.
    const core::dimension2di& size = texture->getOriginalSize();
    draw2DImagePart(texture, position, core::recti(0, 0, size.width, size.height), nullptr, SColor(0xFFFFFFFF),
                    false);
}

void CNullDriver::draw2DRectangleGradient(const core::recti&, SColor, SColor, SColor, SColor, const core::recti*)
{
}

void CNullDriver::draw2DRectangle(SColor color, const core::recti& rect, const core::recti* clipRect)
{
    // Four equal corner colours make the gradient a plain fill.
    draw2DRectangleGradient(rect, color, color, color, color, clipRect);
}

void CNullDriver::draw2DLine(const core::position2di&, const core::position2di&, SColor)
{
}

void CNullDriver::drawPixel(u32, u32, SColor)
{
}

// Draws the outline of a regular polygon as a line strip; fewer than three corners draw nothing.
// Corner i lies at i/count of a full turn, starting at the offset (0, radius). With count 4 and
// radius 10 the offsets are about (0, 10), (10, 0), (0, -10) and (-10, 0).
void CNullDriver::draw2DPolygon(core::vector2df center, f32 radius, SColor color, s32 count)
{
    if (count < 3)
        return;

    // Kept between calls (and shared by every driver); it only grows.
    static core::array<SVertex> vertices;
    const u32 corners = static_cast<u32>(count);
    // One more than the corners, because the last vertex repeats the first to close the strip: 4
    // corners take 5 vertices and give 4 lines.
    vertices.set_used(corners + 1);
    for (u32 i = 0; i < corners; ++i)
    {
        const f32 angle = static_cast<f32>(i) / static_cast<f32>(corners) * 6.2831855f;
        vertices[i] = SVertex(center.x + std::sin(angle) * radius, center.y + std::cos(angle) * radius, 0.0f, color,
                              0.0f, 0.0f);
    }
    vertices[corners] = vertices[0];

    // The states have to be switched before the draw, since drawVertexPrimitiveList is not told
    // whether it draws in 2D or 3D.
    setRenderStates2DMode();
    drawVertexPrimitiveList(vertices.const_pointer(), corners + 1, nullptr, corners, EVT_STANDARD, EIT_16BIT,
                            EPT_LINE_STRIP);
}

void CNullDriver::drawStencilShadowVolume(const core::vector3df*, s32, bool)
{
}

void CNullDriver::drawStencilShadow(bool, SColor, SColor, SColor, SColor)
{
}

void CNullDriver::drawMeshBuffer(const IMeshBuffer* meshBuffer)
{
    if (!meshBuffer)
        return;
    // Count and type come from the buffer's public fields, not from its index list, so whoever
    // fills the buffer must keep them in step.
    drawVertexPrimitiveList(meshBuffer->getVertices(), meshBuffer->getVertexCount(), meshBuffer->getIndices(),
                            meshBuffer->primitiveCount, meshBuffer->getVertexType(), EIT_16BIT,
                            meshBuffer->primitiveType);
}

void CNullDriver::setFog(SColor color, bool linearFog, f32 start, f32 end, f32 density, bool pixelFog, bool rangeFog)
{
    m_fogColor = color;
    // 1 stands for linear fog, 0 for the other kind.
    m_fogType = linearFog ? 1 : 0;
    m_fogStart = start;
    m_fogEnd = end;
    m_fogDensity = density;
    m_pixelFog = pixelFog;
    m_rangeFog = rangeFog;
}

const core::dimension2du& CNullDriver::getScreenSize() const
{
    return m_screenSize;
}

u32 CNullDriver::getBitsPerPixel() const
{
    return m_colorBits;
}

EColorFormat CNullDriver::getColorFormat() const
{
    return ECF_R5G6B5;
}

const core::dimension2du& CNullDriver::getCurrentRenderTargetSize() const
{
    // No other render target can be set on this driver, so the current one is the screen.
    return m_screenSize;
}

s32 CNullDriver::getFPS() const
{
    return static_cast<s32>(m_frameCounter.getFPS());
}

u32 CNullDriver::getPrimitiveCountDrawn(u32 mode) const
{
    switch (mode)
    {
    case 0:
        return m_frameCounter.getPrimitive();
    case 1:
        return m_frameCounter.getPrimitiveAverage();
    // Any mode other than 0 and 1 reads the total.
    default:
        return m_frameCounter.getPrimitiveTotal();
    }
}

void CNullDriver::deleteAllDynamicLights()
{
    m_lights.set_used(0);
}

// Returns the index under which getLight finds the light. Indices count up from 0 and hold until
// deleteAllDynamicLights empties the list.
s32 CNullDriver::addDynamicLight(const SLight& light)
{
    m_lights.push_back(light);
    return static_cast<s32>(m_lights.size() - 1);
}

u32 CNullDriver::getMaxLightCount() const
{
    // No light can take effect here, although addDynamicLight still stores lights for reading
    // back.
    return 0;
}

u32 CNullDriver::getLightCount() const
{
    return m_lights.size();
}

void CNullDriver::setLightEnabled(s32, bool)
{
}

const SLight* CNullDriver::getLight(u32 index) const
{
    // Points at the list's own element, not at a copy, so it should not be held across changes to
    // the list.
    return index < m_lights.size() ? &m_lights[index] : nullptr;
}

const c16* CNullDriver::getName() const
{
    return u"Null Device";
}

u32 CNullDriver::getMaximalPrimitiveCount() const
{
    // The largest u32, so under this limit checkPrimitiveCount accepts every count.
    return 0xFFFFFFFFu;
}

void CNullDriver::setTextureCreationFlag(u32 flag, bool enabled)
{
    // "Always 16 bit" and "always 32 bit" exclude each other.
    if (enabled && (flag == ETCF_ALWAYS_16_BIT || flag == ETCF_ALWAYS_32_BIT))
    {
        // Both are cleared before the requested one is set below, so switching on 16 bit while 32
        // bit is set leaves only 16 bit. The inner calls pass false and therefore do not enter
        // this branch again.
        setTextureCreationFlag(ETCF_ALWAYS_16_BIT, false);
        setTextureCreationFlag(ETCF_ALWAYS_32_BIT, false);
    }
    m_textureCreationFlags = enabled ? (m_textureCreationFlags | flag) : (m_textureCreationFlags & ~flag);
}

bool CNullDriver::getTextureCreationFlag(u32 flag) const
{
    // For a mask of several flags, one set bit is enough.
    return (m_textureCreationFlags & flag) != 0;
}

CImageBuffer* CNullDriver::createImageFromData(EColorFormat format, const core::dimension2di& size, void* data,
                                               bool ownForeignMemory, bool deleteMemory)
{
    // After a refusal nothing has taken over data, whatever the two memory flags say, so it
    // remains the caller's to free.
    if (!data || !isAcceptableImageSize(size.width, size.height))
    {
        logLine("Could not create image from data: no pixels or an invalid size.", LOG_ERROR);
        return nullptr;
    }
    return new CImageBuffer(content::SContentRef(), format, size, data, ownForeignMemory, deleteMemory);
}

void CNullDriver::OnResize(const core::dimension2du& size)
{
    // A viewport as large as the old screen follows the new size, while a smaller one is kept:
    // going from 800x600 to 1024x768 enlarges an 800x600 viewport but leaves one of 400x600 alone.
    // Only width and height are compared, not the position. The test needs the old m_screenSize,
    // so it must run before the assignment below.
    if (static_cast<u32>(m_viewPort.getWidth()) == m_screenSize.width &&
        static_cast<u32>(m_viewPort.getHeight()) == m_screenSize.height)
        m_viewPort = core::recti(0, 0, static_cast<s32>(size.width), static_cast<s32>(size.height));
    m_screenSize = size;
    m_transformationChanged = 1;
}

// Puts a renderer into the table and returns the index used, or -1 for a null renderer or an index
// below -1. An entry already at that index is replaced together with its name. The table holds its
// own reference, and the caller keeps the one it had.
s32 CNullDriver::setMaterialRenderer(s32 index, IMaterialRenderer* renderer, const c8* name)
{
    if (!renderer)
        return -1;
    // -1 asks for a new entry after the last one (shader materials).
    if (index == -1)
        index = static_cast<s32>(m_materialRenderers.size());
    else if (index < 0)
        return -1;

    // Without a given name, a built-in index takes the name of its material type.
    const c8* entryName = name;
    if (!entryName)
        entryName = index < EMT_COUNT_BUILT_IN ? getBuiltInMaterialTypeName(index) : "";

    const u32 position = static_cast<u32>(index);
    // Grows the table up to the wanted position: index 5 on a table of 3 appends entries 3, 4 and
    // 5. Entries 3 and 4 stay without a renderer, so getMaterialRenderer can return null for an
    // index below the count.
    while (m_materialRenderers.size() < position + 1)
    {
        SMaterialRendererEntry filler;
        filler.name = "null";
        m_materialRenderers.push_back(filler);
    }

    // Fetched only after the growing is done, because appending may move the entries.
    SMaterialRendererEntry& entry = m_materialRenderers[position];
    entry.renderer.reset(renderer);
    entry.name = entryName;
    return index;
}

IMaterialRenderer* CNullDriver::getMaterialRenderer(u32 index)
{
    return index < m_materialRenderers.size() ? m_materialRenderers[index].renderer.get() : nullptr;
}

u32 CNullDriver::getMaterialRendererCount() const
{
    return m_materialRenderers.size();
}

const c8* CNullDriver::getMaterialRendererName(u32 index) const
{
    // Points into the entry's own string, so renaming or replacing the entry can invalidate it.
    return index < m_materialRenderers.size() ? m_materialRenderers[index].name.c_str() : nullptr;
}

void CNullDriver::setMaterialRendererName(s32 index, const c8* name)
{
    // Built-in types keep their names.
    if (!name || index < EMT_COUNT_BUILT_IN || static_cast<u32>(index) >= m_materialRenderers.size())
        return;
    m_materialRenderers[static_cast<u32>(index)].name = name;
}

CPropertyContainer* CNullDriver::createMaterialProperties()
{
    // A new container on each call, which passes to the caller; this driver puts no properties
    // into it.
    return new CPropertyContainer(nullptr);
}

void CNullDriver::applyMaterialProperties(CRenderMaterial&, const CPropertyContainer*)
{
}

const SExposedVideoData& CNullDriver::getExposedVideoData()
{
    return m_exposedData;
}

EDriverType CNullDriver::getDriverType() const
{
    return EDT_NULL;
}

IGPUProgrammingServices* CNullDriver::getGPUProgrammingServices()
{
    return nullptr;
}

CQuadBatch2D* CNullDriver::getQuadBatch()
{
    // The driver keeps its own reference; a caller that only borrows the batch must not release
    // it.
    return m_quadBatch.get();
}

void CNullDriver::clearZBuffer()
{
}

CImageBuffer* CNullDriver::createScreenShot()
{
    return nullptr;
}

bool CNullDriver::setClipEquation(u32, const f32*, bool)
{
    return false;
}

void CNullDriver::enableClipEquation(u32, bool)
{
}

void CNullDriver::setScissorRect(const core::recti&)
{
}

void CNullDriver::enableScissor(bool)
{
}

void CNullDriver::setAmbientLight(const SColorf&)
{
}

core::stringc CNullDriver::getVendorInfo()
{
    return core::stringc("Not available on this driver.");
}

u32 CNullDriver::getReservedWord() const
{
    return m_reservedWord;
}

// Unlike drawVertexPrimitiveList, this adds nothing to the frame's primitive count.
void CNullDriver::draw2DVertexPrimitiveList(const void*, u32, const void*, u32, u32, u32, u32)
{
}

// Picks the format in which to store a texture, from the wanted format and the creation flags.
// Alpha is removed first and the size flags act on the result: A8R8G8B8 without alpha becomes
// R8G8B8, which "always 16 bit" then turns into R5G6B5.
EColorFormat CNullDriver::getBestTextureFormat(EColorFormat format)
{
    const bool always16 = getTextureCreationFlag(ETCF_ALWAYS_16_BIT);
    const bool always32 = getTextureCreationFlag(ETCF_ALWAYS_32_BIT);

    if (getTextureCreationFlag(ETCF_NO_ALPHA_CHANNEL))
    {
        if (format == ECF_A1R5G5B5 || format == ECF_A4R4G4B4)
            format = ECF_R5G6B5;
        else if (format == ECF_A8R8G8B8)
            format = ECF_R8G8B8;
    }
    // The 16-bit formats change only under always32 and the wider ones only under always16.
    switch (format)
    {
    case ECF_A1R5G5B5:
        return always32 ? ECF_A8R8G8B8 : ECF_A1R5G5B5;
    case ECF_A4R4G4B4:
        return always32 ? ECF_A8R8G8B8 : ECF_A4R4G4B4;
    case ECF_R5G6B5:
        return always32 ? ECF_A8R8G8B8 : ECF_R5G6B5;
    case ECF_R8G8B8:
        return always16 ? ECF_R5G6B5 : ECF_R8G8B8;
    case ECF_A8R8G8B8:
        // Shrinks to four bits per channel, which keeps graded alpha where A1R5G5B5 would leave
        // one bit.
        return always16 ? ECF_A4R4G4B4 : ECF_A8R8G8B8;
    // Any other format falls back to A8R8G8B8, whatever the size flags say.
    default:
        return ECF_A8R8G8B8;
    }
}

s32 CNullDriver::addHighLevelShaderMaterial(const c8*, const c8*, u32, const c8*, const c8*, u32, IShaderCallback*,
                                            s32, s32)
{
    logLine("High level shader materials not available (yet) in this driver, sorry", LOG_INFO);
    // The failure value, which the file-based variants pass on unchanged.
    return -1;
}

s32 CNullDriver::addHighLevelShaderMaterialFromFiles(io::IReadFile* vertexProgram, const c8* vertexEntry,
                                                     u32 vertexTarget, io::IReadFile* pixelProgram,
                                                     const c8* pixelEntry, u32 pixelTarget,
                                                     IShaderCallback* callback, s32 baseMaterial, s32 userData)
{
    // Both texts are freed when this method returns, so addHighLevelShaderMaterial may use the
    // pointers only during the call. A null file gives a null text, which means that program is
    // absent.
    const std::unique_ptr<c8[]> vertexText = readWholeFile(vertexProgram);
    // One file may hold both programs: read it again from the start.
    if (pixelProgram && pixelProgram == vertexProgram)
        pixelProgram->seek(0);
    const std::unique_ptr<c8[]> pixelText = readWholeFile(pixelProgram);

    return addHighLevelShaderMaterial(vertexText.get(), vertexEntry, vertexTarget, pixelText.get(), pixelEntry,
                                      pixelTarget, callback, baseMaterial, userData);
}

// Opens the named files and hands them to the overload above. A null name skips that program,
// whereas a name that cannot be opened ends in -1 before any program is read. The references close
// out both files on every return path, including the one where only the second fails to open.
s32 CNullDriver::addHighLevelShaderMaterialFromFiles(const c8* vertexFileName, const c8* vertexEntry,
                                                     u32 vertexTarget, const c8* pixelFileName,
                                                     const c8* pixelEntry, u32 pixelTarget,
                                                     IShaderCallback* callback, s32 baseMaterial, s32 userData)
{
    core::ref_ptr<io::IReadFile> vertexFile;
    core::ref_ptr<io::IReadFile> pixelFile;
    if (vertexFileName)
    {
        vertexFile = core::adopt(openProgramFile(vertexFileName));
        if (!vertexFile)
        {
            logLine(core::stringc("Could not open vertex shader program file: ") + vertexFileName, LOG_WARNING);
            return -1;
        }
    }
    if (pixelFileName)
    {
        pixelFile = core::adopt(openProgramFile(pixelFileName));
        if (!pixelFile)
        {
            logLine(core::stringc("Could not open pixel shader program file: ") + pixelFileName, LOG_WARNING);
            return -1;
        }
    }

    return addHighLevelShaderMaterialFromFiles(vertexFile.get(), vertexEntry, vertexTarget, pixelFile.get(),
                                               pixelEntry, pixelTarget, callback, baseMaterial, userData);
}

s32 CNullDriver::addShaderMaterial(const c8*, const c8*, IShaderCallback*, s32, s32)
{
    logLine("Shader materials not implemented yet in this driver, sorry.", LOG_INFO);
    return -1;
}

// Treats names as the high level variant does: null skips a program, and a file that does not open
// gives -1.
s32 CNullDriver::addShaderMaterialFromFiles(const c8* vertexFileName, const c8* pixelFileName,
                                            IShaderCallback* callback, s32 baseMaterial, s32 userData)
{
    core::ref_ptr<io::IReadFile> vertexFile;
    core::ref_ptr<io::IReadFile> pixelFile;
    if (vertexFileName)
    {
        vertexFile = core::adopt(openProgramFile(vertexFileName));
        if (!vertexFile)
        {
            logLine(core::stringc("Could not open vertex shader program file: ") + vertexFileName, LOG_WARNING);
            return -1;
        }
    }
    if (pixelFileName)
    {
        pixelFile = core::adopt(openProgramFile(pixelFileName));
        if (!pixelFile)
        {
            logLine(core::stringc("Could not open pixel shader program file: ") + pixelFileName, LOG_WARNING);
            return -1;
        }
    }

    // The arguments are file pointers, so this selects the overload below rather than calling
    // itself.
    return addShaderMaterialFromFiles(vertexFile.get(), pixelFile.get(), callback, baseMaterial, userData);
}

s32 CNullDriver::addShaderMaterialFromFiles(io::IReadFile* vertexProgram, io::IReadFile* pixelProgram,
                                            IShaderCallback* callback, s32 baseMaterial, s32 userData)
{
    const std::unique_ptr<c8[]> vertexText = readWholeFile(vertexProgram);
    const std::unique_ptr<c8[]> pixelText = readWholeFile(pixelProgram);
    // The texts live only until this returns, so addShaderMaterial must not keep the pointers.
    return addShaderMaterial(vertexText.get(), pixelText.get(), callback, baseMaterial, userData);
}

// Only reports: a false result is logged here, but skipping the draw is left to the caller.
bool CNullDriver::checkPrimitiveCount(u32 count) const
{
    const u32 maximum = getMaximalPrimitiveCount();
    if (count <= maximum)
        return true;
    c8 text[128];
    // Even with two ten-digit numbers the message fits the buffer, and snprintf would cut a longer
    // one short.
    std::snprintf(text, sizeof text, "Could not draw triangles, too many primitives(%u), maxium is %u.", count,
                  maximum);
    logLine(text, LOG_ERROR);
    return false;
}

void CNullDriver::logRendererName() const
{
    logLine(core::stringw(u"Using renderer: ") + getName(), LOG_INFO);
}

void CNullDriver::deleteMaterialRenderers()
{
    // Lets go of each renderer before the table is emptied; one that is also referenced elsewhere
    // lives on.
    for (SMaterialRendererEntry& entry : m_materialRenderers)
        entry.renderer = nullptr;
    m_materialRenderers.clear();
}

s32 CNullDriver::setMaterialRendererAndDrop(s32 index, IMaterialRenderer* renderer)
{
    // Takes over the caller's creation reference.
    const auto held = core::adopt(renderer);
    // If this refuses the index, the reference in held was the creation reference and its release
    // can destroy the renderer, so callers must not use the pointer after -1.
    return setMaterialRenderer(index, renderer, nullptr);
}

void CNullDriver::buildProjectionMatrixOrtho(core::matrix4& matrix, f32 width, f32 height, f32 zNear, f32 zFar)
{
    // Fills only the caller's matrix; the transforms kept by setTransform do not change.
    matrix.buildProjectionMatrixOrtho(width, height, zNear, zFar);
}

IVideoDriver* createNullDriver(const SKetraCreationParameters& parameters, io::IFileSystem* fileSystem)
{
    CNullDriver* driver = new CNullDriver(parameters, fileSystem);
    // Gives each built-in type a renderer of its own, in index order, so the table has no gaps and
    // a later index of -1 appends behind the built-in types.
    for (s32 type = 0; type < EMT_COUNT_BUILT_IN; ++type)
        driver->setMaterialRendererAndDrop(type, new CNullMaterialRenderer());
    // The creation reference passes to the caller, who has to release the driver.
    return driver;
}
} // namespace ketra::video
