#pragma once

#include "engine/core/Array.h"
#include "engine/core/Color.h"
#include "engine/core/Matrix4.h"
#include "engine/core/Rect.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/core/Vector2d.h"
#include "engine/core/Vector3d.h"
#include "engine/video/ColorFormat.h"
#include "engine/video/VideoTypes.h"

namespace ketra
{
class CPropertyContainer;
}

namespace ketra::video
{
class CImageBuffer;
class CQuadBatch2D;
class CRenderMaterial;
class IGPUProgrammingServices;
class IMaterialRenderer;
class IMeshBuffer;
class ITexture;

// The one interface through which everything is drawn.  The device creates
// exactly one driver, begins and ends every frame on it and tells it about
// resizes; nodes set a material and a world transform and feed quads into
// the driver's quad batch.  Rectangles are (x1, y1, x2, y2) with x2 and y2
// exclusive.
class IVideoDriver : public virtual IReferenceCounted
{
public:
    // Starts a frame; primitives are counted from here.
    virtual bool beginScene(bool backBuffer = true, bool zBuffer = true, SColor color = SColor(255, 0, 0, 0),
                            void* videoData = nullptr, const core::recti* sourceRect = nullptr) = 0;
    // Ends a frame and counts it.
    virtual bool endScene() = 0;
    virtual bool queryFeature(u32 feature) const = 0;
    virtual void setFeatureEnabled(u32 feature, bool on) = 0;
    virtual bool setRenderStates3DMode() = 0;
    // Enters 2D drawing with the current material.
    virtual bool setRenderStates2DMode() = 0;
    virtual void setTransform(u32 state, const core::matrix4& matrix) = 0;
    virtual const core::matrix4& getTransform(u32 state) const = 0;
    virtual void setMaterial(const CRenderMaterial& material) = 0;
    // A texture made from the image (the caller owns it), or null.
    virtual ITexture* addTexture(CImageBuffer* image) = 0;
    virtual ITexture* addEmptyTexture(const core::dimension2di& size, EColorFormat format) = 0;
    virtual ITexture* addRenderTargetTexture(const core::dimension2di& size, EColorFormat format) = 0;
    // Makes the texels equal to the texel at the position transparent and
    // all others opaque.
    virtual void makeColorKeyTexture(ITexture* texture, core::position2di position) = 0;
    // Makes the texels equal to the colour transparent and all others opaque.
    virtual void makeColorKeyTextureByColor(ITexture* texture, SColor color) = 0;
    virtual bool setRenderTargetByType(u32 target, bool clearBackBuffer, bool clearZBuffer, SColor color) = 0;
    // Draws into a render-target texture, or into the frame buffer for null.
    virtual bool setRenderTarget(ITexture* texture, bool clearBackBuffer = true, bool clearZBuffer = true,
                                 SColor color = SColor(0, 0, 0, 0)) = 0;
    virtual void setViewPort(const core::recti& area) = 0;
    virtual const core::recti& getViewPort() const = 0;
    // Turns an image into a texture of this driver (the caller owns it).
    virtual ITexture* createDeviceTexture(CImageBuffer* image) = 0;
    // False for a driver that makes no device texture of any image (the
    // Null driver): content that would only be decoded for a texture is
    // then not decoded at all.  A driver that overrides createDeviceTexture
    // to make textures answers true.
    virtual bool makesDeviceTextures() const = 0;
    // Draws primitives from a vertex array and an optional index list.
    virtual void drawVertexPrimitiveList(const void* vertices, u32 vertexCount, const void* indices,
                                         u32 primitiveCount, u32 vertexType = EVT_STANDARD,
                                         u32 indexType = EIT_16BIT, u32 primitiveType = EPT_TRIANGLES) = 0;
    virtual void drawIndexedTriangles(const SVertexTangents* vertices, u32 vertexCount, const u16* indices,
                                         u32 triangleCount) = 0;
    virtual void drawIndexedTriangles(const SVertexNormal2TCoords* vertices, u32 vertexCount, const u16* indices,
                                         u32 triangleCount) = 0;
    virtual void drawIndexedTriangles(const SVertexNormal* vertices, u32 vertexCount, const u16* indices,
                                         u32 triangleCount) = 0;
    virtual void drawIndexedTriangleFan(const SVertexNormal2TCoords* vertices, u32 vertexCount, const u16* indices,
                                        u32 triangleCount) = 0;
    virtual void drawIndexedTriangleFan(const SVertexNormal* vertices, u32 vertexCount, const u16* indices,
                                        u32 triangleCount) = 0;
    // colors: four corner colours (upper left, lower left, lower right, upper
    // right) or null for white.
    virtual void draw2DImageStretched(const ITexture* texture, const core::recti& destRect,
                                      const core::recti& sourceRect, const core::recti* clipRect = nullptr,
                                      const SColor* colors = nullptr, bool useAlphaChannel = false) = 0;
    // Draws the rectangles named by the indices one after another along a
    // row, kerningWidth pixels apart.
    virtual void draw2DImageRects(const ITexture* texture, const core::position2di& position,
                                  const core::array<core::recti>& sourceRects, const core::array<s32>& indices,
                                  s32 kerningWidth = 0, const core::recti* clipRect = nullptr,
                                  SColor color = SColor(255, 255, 255, 255), bool useAlphaChannel = false) = 0;
    virtual void draw2DImagePart(const ITexture* texture, const core::position2di& position,
                                 const core::recti& sourceRect, const core::recti* clipRect = nullptr,
                                 SColor color = SColor(255, 255, 255, 255), bool useAlphaChannel = false) = 0;
    virtual void draw2DImage(const ITexture* texture, const core::position2di& position) = 0;
    virtual void draw2DRectangleGradient(const core::recti& rect, SColor colorLeftUp, SColor colorRightUp,
                                         SColor colorLeftDown, SColor colorRightDown,
                                         const core::recti* clipRect = nullptr) = 0;
    virtual void draw2DRectangle(SColor color, const core::recti& rect, const core::recti* clipRect = nullptr) = 0;
    virtual void draw2DLine(const core::position2di& start, const core::position2di& end,
                            SColor color = SColor(255, 255, 255, 255)) = 0;
    virtual void drawPixel(u32 x, u32 y, SColor color) = 0;
    // Outline of a regular polygon with count corners.
    virtual void draw2DPolygon(core::vector2df center, f32 radius, SColor color = SColor(100, 255, 255, 255),
                               s32 count = 10) = 0;
    virtual void drawStencilShadowVolume(const core::vector3df* triangles, s32 count, bool zFail = true) = 0;
    virtual void drawStencilShadow(bool clearStencilBuffer = false, SColor leftUpEdge = SColor(255, 0, 0, 0),
                                   SColor rightUpEdge = SColor(255, 0, 0, 0),
                                   SColor leftDownEdge = SColor(255, 0, 0, 0),
                                   SColor rightDownEdge = SColor(255, 0, 0, 0)) = 0;
    virtual void drawMeshBuffer(const IMeshBuffer* meshBuffer) = 0;
    virtual void setFog(SColor color = SColor(0, 255, 255, 255), bool linearFog = true, f32 start = 50.0f,
                        f32 end = 100.0f, f32 density = 0.01f, bool pixelFog = false, bool rangeFog = false) = 0;
    virtual const core::dimension2du& getScreenSize() const = 0;
    virtual u32 getBitsPerPixel() const = 0;
    virtual EColorFormat getColorFormat() const = 0;
    virtual const core::dimension2du& getCurrentRenderTargetSize() const = 0;
    virtual s32 getFPS() const = 0;
    // 0: primitives of the last frame; 1: per second over the last measuring
    // period; any other: the total since the driver was made.
    virtual u32 getPrimitiveCountDrawn(u32 mode = 0) const = 0;
    virtual void deleteAllDynamicLights() = 0;
    virtual s32 addDynamicLight(const SLight& light) = 0;
    virtual u32 getMaxLightCount() const = 0;
    virtual u32 getLightCount() const = 0;
    virtual void setLightEnabled(s32 index, bool on) = 0;
    // The light, or null when the index is out of range.
    virtual const SLight* getLight(u32 index) const = 0;
    virtual const c16* getName() const = 0;
    virtual u32 getMaximalPrimitiveCount() const = 0;
    virtual void setTextureCreationFlag(u32 flag, bool enabled = true) = 0;
    virtual bool getTextureCreationFlag(u32 flag) const = 0;
    // A new image over (or copied from) the caller's pixels.
    virtual CImageBuffer* createImageFromData(EColorFormat format, const core::dimension2di& size, void* data,
                                              bool ownForeignMemory = false, bool deleteMemory = true) = 0;
    virtual void OnResize(const core::dimension2du& size) = 0;
    // Registers a renderer as a material type; answers the type or -1.
    virtual s32 setMaterialRenderer(s32 index, IMaterialRenderer* renderer, const c8* name = nullptr) = 0;
    virtual IMaterialRenderer* getMaterialRenderer(u32 index) = 0;
    virtual u32 getMaterialRendererCount() const = 0;
    // The renderer's name, or null when the index is out of range.
    virtual const c8* getMaterialRendererName(u32 index) const = 0;
    virtual void setMaterialRendererName(s32 index, const c8* name) = 0;
    // A new empty property container; the caller owns it.
    virtual CPropertyContainer* createMaterialProperties() = 0;
    virtual void applyMaterialProperties(CRenderMaterial& material, const CPropertyContainer* properties) = 0;
    virtual const SExposedVideoData& getExposedVideoData() = 0;
    virtual EDriverType getDriverType() const = 0;
    virtual IGPUProgrammingServices* getGPUProgrammingServices() = 0;
    // The driver's quad batch; no reference is added.
    virtual CQuadBatch2D* getQuadBatch() = 0;
    virtual void clearZBuffer() = 0;
    // A picture of the frame buffer (the caller owns it), or null.
    virtual CImageBuffer* createScreenShot() = 0;
    // equation: the four coefficients of a clip plane.
    virtual bool setClipEquation(u32 index, const f32* equation, bool enable = false) = 0;
    virtual void enableClipEquation(u32 index, bool enable) = 0;
    virtual void setScissorRect(const core::recti& rect) = 0;
    virtual void enableScissor(bool on) = 0;
    virtual void setAmbientLight(const SColorf& color) = 0;
    virtual core::stringc getVendorInfo() = 0;
    // A reserved word, 0 in every driver.
    virtual u32 getReservedWord() const = 0;
};
} // namespace ketra::video
