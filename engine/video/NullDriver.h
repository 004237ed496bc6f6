#pragma once

#include "engine/core/Array.h"
#include "engine/core/RefPtr.h"
#include "engine/core/String.h"
#include "engine/video/FrameRateCounter.h"
#include "engine/video/GPUProgrammingServices.h"
#include "engine/video/MaterialRenderer.h"
#include "engine/video/VideoDriver.h"

namespace ketra
{
struct SKetraCreationParameters;
}

namespace ketra::io
{
class IFileSystem;
}

namespace ketra::video
{
// One entry of a driver's material-renderer table; the index is the
// material type.  The table holds one reference to the renderer.
struct SMaterialRendererEntry
{
    core::stringc name;
    core::ref_ptr<IMaterialRenderer> renderer;
};

// The driver that accepts every call and draws nothing, and the base of
// every real driver: it keeps the state all drivers share (lights, the
// material-renderer table, transforms, view port and screen size, the frame
// counter, texture-creation flags, fog, feature switches, the quad batch)
// and builds the 2D operations that are made of other operations.
class CNullDriver : public IVideoDriver, public IGPUProgrammingServices
{
public:
    CNullDriver(const SKetraCreationParameters& parameters, io::IFileSystem* fileSystem);
    ~CNullDriver() override;

    bool beginScene(bool backBuffer = true, bool zBuffer = true, SColor color = SColor(255, 0, 0, 0),
                    void* videoData = nullptr, const core::recti* sourceRect = nullptr) override;
    bool endScene() override;
    bool queryFeature(u32 feature) const override;
    void setFeatureEnabled(u32 feature, bool on) override;
    bool setRenderStates3DMode() override;
    bool setRenderStates2DMode() override;
    void setTransform(u32 state, const core::matrix4& matrix) override;
    const core::matrix4& getTransform(u32 state) const override;
    void setMaterial(const CRenderMaterial& material) override;
    ITexture* addTexture(CImageBuffer* image) override;
    ITexture* addEmptyTexture(const core::dimension2di& size, EColorFormat format) override;
    ITexture* addRenderTargetTexture(const core::dimension2di& size, EColorFormat format) override;
    void makeColorKeyTexture(ITexture* texture, core::position2di position) override;
    void makeColorKeyTextureByColor(ITexture* texture, SColor color) override;
    bool setRenderTargetByType(u32 target, bool clearBackBuffer, bool clearZBuffer, SColor color) override;
    bool setRenderTarget(ITexture* texture, bool clearBackBuffer = true, bool clearZBuffer = true,
                         SColor color = SColor(0, 0, 0, 0)) override;
    void setViewPort(const core::recti& area) override;
    const core::recti& getViewPort() const override;
    ITexture* createDeviceTexture(CImageBuffer* image) override;
    // The Null driver makes no textures; the drivers built on it that do
    // answer true.
    bool makesDeviceTextures() const override { return false; }
    void drawVertexPrimitiveList(const void* vertices, u32 vertexCount, const void* indices, u32 primitiveCount,
                                 u32 vertexType = EVT_STANDARD, u32 indexType = EIT_16BIT,
                                 u32 primitiveType = EPT_TRIANGLES) override;
    void drawIndexedTriangles(const SVertexTangents* vertices, u32 vertexCount, const u16* indices,
                              u32 triangleCount) override;
    void drawIndexedTriangles(const SVertexNormal2TCoords* vertices, u32 vertexCount, const u16* indices,
                              u32 triangleCount) override;
    void drawIndexedTriangles(const SVertexNormal* vertices, u32 vertexCount, const u16* indices,
                              u32 triangleCount) override;
    void drawIndexedTriangleFan(const SVertexNormal2TCoords* vertices, u32 vertexCount, const u16* indices,
                                u32 triangleCount) override;
    void drawIndexedTriangleFan(const SVertexNormal* vertices, u32 vertexCount, const u16* indices,
                                u32 triangleCount) override;
    void draw2DImageStretched(const ITexture* texture, const core::recti& destRect, const core::recti& sourceRect,
                              const core::recti* clipRect = nullptr, const SColor* colors = nullptr,
                              bool useAlphaChannel = false) override;
    void draw2DImageRects(const ITexture* texture, const core::position2di& position,
                          const core::array<core::recti>& sourceRects, const core::array<s32>& indices,
                          s32 kerningWidth = 0, const core::recti* clipRect = nullptr,
                          SColor color = SColor(255, 255, 255, 255), bool useAlphaChannel = false) override;
    void draw2DImagePart(const ITexture* texture, const core::position2di& position, const core::recti& sourceRect,
                         const core::recti* clipRect = nullptr, SColor color = SColor(255, 255, 255, 255),
                         bool useAlphaChannel = false) override;
    void draw2DImage(const ITexture* texture, const core::position2di& position) override;
    void draw2DRectangleGradient(const core::recti& rect, SColor colorLeftUp, SColor colorRightUp,
                                 SColor colorLeftDown, SColor colorRightDown,
                                 const core::recti* clipRect = nullptr) override;
    void draw2DRectangle(SColor color, const core::recti& rect, const core::recti* clipRect = nullptr) override;
    void draw2DLine(const core::position2di& start, const core::position2di& end,
                    SColor color = SColor(255, 255, 255, 255)) override;
    void drawPixel(u32 x, u32 y, SColor color) override;
    void draw2DPolygon(core::vector2df center, f32 radius, SColor color = SColor(100, 255, 255, 255),
                       s32 count = 10) override;
    void drawStencilShadowVolume(const core::vector3df* triangles, s32 count, bool zFail = true) override;
    void drawStencilShadow(bool clearStencilBuffer = false, SColor leftUpEdge = SColor(255, 0, 0, 0),
                           SColor rightUpEdge = SColor(255, 0, 0, 0), SColor leftDownEdge = SColor(255, 0, 0, 0),
                           SColor rightDownEdge = SColor(255, 0, 0, 0)) override;
    void drawMeshBuffer(const IMeshBuffer* meshBuffer) override;
    void setFog(SColor color = SColor(0, 255, 255, 255), bool linearFog = true, f32 start = 50.0f, f32 end = 100.0f,
                f32 density = 0.01f, bool pixelFog = false, bool rangeFog = false) override;
    const core::dimension2du& getScreenSize() const override;
    u32 getBitsPerPixel() const override;
    EColorFormat getColorFormat() const override;
    const core::dimension2du& getCurrentRenderTargetSize() const override;
    s32 getFPS() const override;
    u32 getPrimitiveCountDrawn(u32 mode = 0) const override;
    void deleteAllDynamicLights() override;
    s32 addDynamicLight(const SLight& light) override;
    u32 getMaxLightCount() const override;
    u32 getLightCount() const override;
    void setLightEnabled(s32 index, bool on) override;
    const SLight* getLight(u32 index) const override;
    const c16* getName() const override;
    u32 getMaximalPrimitiveCount() const override;
    void setTextureCreationFlag(u32 flag, bool enabled = true) override;
    bool getTextureCreationFlag(u32 flag) const override;
    CImageBuffer* createImageFromData(EColorFormat format, const core::dimension2di& size, void* data,
                                      bool ownForeignMemory = false, bool deleteMemory = true) override;
    void OnResize(const core::dimension2du& size) override;
    s32 setMaterialRenderer(s32 index, IMaterialRenderer* renderer, const c8* name = nullptr) override;
    IMaterialRenderer* getMaterialRenderer(u32 index) override;
    u32 getMaterialRendererCount() const override;
    const c8* getMaterialRendererName(u32 index) const override;
    void setMaterialRendererName(s32 index, const c8* name) override;
    CPropertyContainer* createMaterialProperties() override;
    void applyMaterialProperties(CRenderMaterial& material, const CPropertyContainer* properties) override;
    const SExposedVideoData& getExposedVideoData() override;
    EDriverType getDriverType() const override;
    IGPUProgrammingServices* getGPUProgrammingServices() override;
    CQuadBatch2D* getQuadBatch() override;
    void clearZBuffer() override;
    CImageBuffer* createScreenShot() override;
    bool setClipEquation(u32 index, const f32* equation, bool enable = false) override;
    void enableClipEquation(u32 index, bool enable) override;
    void setScissorRect(const core::recti& rect) override;
    void enableScissor(bool on) override;
    void setAmbientLight(const SColorf& color) override;
    core::stringc getVendorInfo() override;
    u32 getReservedWord() const override;

    // Added by the base and shared by every driver.
    virtual void draw2DVertexPrimitiveList(const void* vertices, u32 vertexCount, const void* indices,
                                           u32 primitiveCount, u32 vertexType = EVT_STANDARD,
                                           u32 indexType = EIT_16BIT, u32 primitiveType = EPT_TRIANGLES);
    // The colour format a texture is stored in for an image of the given
    // format, following the texture-creation flags.
    virtual EColorFormat getBestTextureFormat(EColorFormat format);

    // Shader materials: the base has none.
    s32 addHighLevelShaderMaterial(const c8* vertexProgram, const c8* vertexEntry, u32 vertexTarget,
                                   const c8* pixelProgram, const c8* pixelEntry, u32 pixelTarget,
                                   IShaderCallback* callback, s32 baseMaterial, s32 userData) override;
    s32 addHighLevelShaderMaterialFromFiles(io::IReadFile* vertexProgram, const c8* vertexEntry, u32 vertexTarget,
                                            io::IReadFile* pixelProgram, const c8* pixelEntry, u32 pixelTarget,
                                            IShaderCallback* callback, s32 baseMaterial, s32 userData) override;
    s32 addHighLevelShaderMaterialFromFiles(const c8* vertexFileName, const c8* vertexEntry, u32 vertexTarget,
                                            const c8* pixelFileName, const c8* pixelEntry, u32 pixelTarget,
                                            IShaderCallback* callback, s32 baseMaterial, s32 userData) override;
    s32 addShaderMaterial(const c8* vertexProgram, const c8* pixelProgram, IShaderCallback* callback,
                          s32 baseMaterial, s32 userData) override;
    s32 addShaderMaterialFromFiles(const c8* vertexFileName, const c8* pixelFileName, IShaderCallback* callback,
                                   s32 baseMaterial, s32 userData) override;
    s32 addShaderMaterialFromFiles(io::IReadFile* vertexProgram, io::IReadFile* pixelProgram,
                                   IShaderCallback* callback, s32 baseMaterial, s32 userData) override;

    // True when a draw of this many primitives is allowed; logs otherwise.
    bool checkPrimitiveCount(u32 count) const;
    void logRendererName() const;
    // Releases every renderer and empties the table.
    void deleteMaterialRenderers();
    // Registers a renderer under its built-in name and releases the caller's
    // reference; answers the material type or -1.
    s32 setMaterialRendererAndDrop(s32 index, IMaterialRenderer* renderer);

    // The projection of the 2D modes: width and height map to [-1, 1]
    // (callers pass a negative height to flip y), depth near..far to 0..1.
    static void buildProjectionMatrixOrtho(core::matrix4& matrix, f32 width, f32 height, f32 zNear, f32 zFar);

protected:
    // Opens a shader program file through the file system; null on failure.
    io::IReadFile* openProgramFile(const c8* name);

    // Milliseconds of the real-time clock that frames are measured with.
    virtual u32 getRealTime() const;
    // The format of the pixels that locking one of this driver's textures
    // hands out (the texture's own format unless the driver converts).
    virtual EColorFormat getLockedColorFormat(const ITexture* texture) const;

    core::array<SLight> m_lights;
    core::array<SMaterialRendererEntry> m_materialRenderers;
    core::ref_ptr<io::IFileSystem> m_fileSystem;
    core::ref_ptr<CQuadBatch2D> m_quadBatch;
    core::matrix4 m_transforms[ETS_COUNT];
    // Set whenever a transform or the screen size changes; a driver reloads
    // its matrices while it is set.
    u32 m_transformationChanged = 1;
    core::recti m_viewPort;
    core::dimension2du m_screenSize;
    u32 m_colorBits;
    CFrameRateCounter m_frameCounter;
    u32 m_primitivesDrawn = 0;
    u32 m_textureCreationFlags = 0;
    // Nonzero: linear fog; 0: exponential.
    u32 m_fogType = 1;
    f32 m_fogStart = 50.0f;
    f32 m_fogEnd = 100.0f;
    f32 m_fogDensity = 0.01f;
    bool m_pixelFog = false;
    bool m_rangeFog = false;
    SColor m_fogColor = SColor(0x00FFFFFF);
    SExposedVideoData m_exposedData;
    u8 m_featureEnabled[EVDF_COUNT];
    u32 m_reservedWord = 0;
};

// The driver of type 0: a Null driver with a do-nothing renderer for every
// built-in material type.  The caller owns the driver.
IVideoDriver* createNullDriver(const SKetraCreationParameters& parameters, io::IFileSystem* fileSystem);
} // namespace ketra::video
