#pragma once

#include <memory>

#include "engine/core/Array.h"
#include "engine/core/RefPtr.h"
#include "engine/video/DriverLink.h"
#include "engine/video/NullDriver.h"
#include "engine/video/RenderMaterial.h"
#include "engine/video/opengl/GLExtensionSet.h"

namespace ketra::platform
{
class CGLContext;
class CWindow;
}

namespace ketra::video
{
class CGLDriver;
class CGLTexture;

using CGLDriverLink = TDriverLink<CGLDriver>;

// The video driver of type 3: draws through an OpenGL compatibility
// context on the device's window.  It keeps the Null driver's bookkeeping
// and adds the renderer services, the extension set, the current and last
// material, the render mode and the textures bound on each unit.
class CGLDriver : public CNullDriver, public IMaterialRendererServices
{
public:
    enum ERenderMode : u32
    {
        ERM_NONE = 0,
        ERM_2D = 1,
        ERM_3D = 2,
    };
    // Primitives drawn after which the context hands its work on (glFlush)
    // before the frame ends: five full quad batches.
    static constexpr u32 FLUSH_PRIMITIVES = 10230;

    CGLDriver(const SKetraCreationParameters& parameters, io::IFileSystem* fileSystem);
    ~CGLDriver() override;

    // Makes the context and sets everything up; false (with a log line) when
    // the window system refuses.
    bool initDriver(const SKetraCreationParameters& parameters);

    bool beginScene(bool backBuffer = true, bool zBuffer = true, SColor color = SColor(255, 0, 0, 0),
                    void* videoData = nullptr, const core::recti* sourceRect = nullptr) override;
    bool endScene() override;
    bool queryFeature(u32 feature) const override;
    bool setRenderStates3DMode() override;
    bool setRenderStates2DMode() override;
    void setTransform(u32 state, const core::matrix4& matrix) override;
    void setMaterial(const CRenderMaterial& material) override;
    ITexture* addRenderTargetTexture(const core::dimension2di& size, EColorFormat format) override;
    bool setRenderTargetByType(u32 target, bool clearBackBuffer, bool clearZBuffer, SColor color) override;
    bool setRenderTarget(ITexture* texture, bool clearBackBuffer = true, bool clearZBuffer = true,
                         SColor color = SColor(0, 0, 0, 0)) override;
    void setViewPort(const core::recti& area) override;
    ITexture* createDeviceTexture(CImageBuffer* image) override;
    bool makesDeviceTextures() const override { return true; }
    void drawVertexPrimitiveList(const void* vertices, u32 vertexCount, const void* indices, u32 primitiveCount,
                                 u32 vertexType = EVT_STANDARD, u32 indexType = EIT_16BIT,
                                 u32 primitiveType = EPT_TRIANGLES) override;
    void draw2DImageStretched(const ITexture* texture, const core::recti& destRect, const core::recti& sourceRect,
                              const core::recti* clipRect = nullptr, const SColor* colors = nullptr,
                              bool useAlphaChannel = false) override;
    void draw2DImagePart(const ITexture* texture, const core::position2di& position, const core::recti& sourceRect,
                         const core::recti* clipRect = nullptr, SColor color = SColor(255, 255, 255, 255),
                         bool useAlphaChannel = false) override;
    void draw2DRectangleGradient(const core::recti& rect, SColor colorLeftUp, SColor colorRightUp,
                                 SColor colorLeftDown, SColor colorRightDown,
                                 const core::recti* clipRect = nullptr) override;
    void draw2DRectangle(SColor color, const core::recti& rect, const core::recti* clipRect = nullptr) override;
    void draw2DLine(const core::position2di& start, const core::position2di& end,
                    SColor color = SColor(255, 255, 255, 255)) override;
    void drawPixel(u32 x, u32 y, SColor color) override;
    void drawStencilShadowVolume(const core::vector3df* triangles, s32 count, bool zFail = true) override;
    void drawStencilShadow(bool clearStencilBuffer = false, SColor leftUpEdge = SColor(255, 0, 0, 0),
                           SColor rightUpEdge = SColor(255, 0, 0, 0), SColor leftDownEdge = SColor(255, 0, 0, 0),
                           SColor rightDownEdge = SColor(255, 0, 0, 0)) override;
    void setFog(SColor color = SColor(0, 255, 255, 255), bool linearFog = true, f32 start = 50.0f, f32 end = 100.0f,
                f32 density = 0.01f, bool pixelFog = false, bool rangeFog = false) override;
    EColorFormat getColorFormat() const override;
    const core::dimension2du& getCurrentRenderTargetSize() const override;
    void deleteAllDynamicLights() override;
    s32 addDynamicLight(const SLight& light) override;
    u32 getMaxLightCount() const override;
    void setLightEnabled(s32 index, bool on) override;
    const c16* getName() const override;
    u32 getMaximalPrimitiveCount() const override;
    void OnResize(const core::dimension2du& size) override;
    EDriverType getDriverType() const override;
    IGPUProgrammingServices* getGPUProgrammingServices() override;
    void clearZBuffer() override;
    CImageBuffer* createScreenShot() override;
    bool setClipEquation(u32 index, const f32* equation, bool enable = false) override;
    void enableClipEquation(u32 index, bool enable) override;
    void setScissorRect(const core::recti& rect) override;
    void enableScissor(bool on) override;
    void setAmbientLight(const SColorf& color) override;
    core::stringc getVendorInfo() override;

    // Draws the rectangles named by the indices along a row with one set of
    // states (glyph runs).
    virtual void draw2DImageBatch(const ITexture* texture, const core::position2di& position,
                                  const core::array<core::recti>& sourceRects, const core::array<s32>& indices,
                                  const core::recti* clipRect = nullptr, SColor color = SColor(255, 255, 255, 255),
                                  bool useAlphaChannel = false);

    // Shader materials.
    s32 addHighLevelShaderMaterial(const c8* vertexProgram, const c8* vertexEntry, u32 vertexTarget,
                                   const c8* pixelProgram, const c8* pixelEntry, u32 pixelTarget,
                                   IShaderCallback* callback, s32 baseMaterial, s32 userData) override;
    s32 addShaderMaterial(const c8* vertexProgram, const c8* pixelProgram, IShaderCallback* callback,
                          s32 baseMaterial, s32 userData) override;
    using CNullDriver::addHighLevelShaderMaterialFromFiles;
    using CNullDriver::addShaderMaterialFromFiles;

    // Renderer services.
    void setBasicRenderStates(const CRenderMaterial& material, const CRenderMaterial& lastMaterial,
                              bool resetAllRenderStates) override;
    void setVertexShaderConstant(const f32* data, s32 startRegister, s32 constantCount = 1) override;
    bool setVertexShaderConstant(const c8* name, const f32* floats, s32 count) override;
    void setPixelShaderConstant(const f32* data, s32 startRegister, s32 constantCount = 1) override;
    bool setPixelShaderConstant(const c8* name, const f32* floats, s32 count) override;
    IVideoDriver* getVideoDriver() override { return this; }

    // Used by the textures and the material renderers.
    bool setActiveTexture(u32 unit, const ITexture* texture);
    // Binds the driver texture of a material layer (none for a layer beyond
    // the layer count or without texture).
    bool setLayerTexture(u32 unit, const CRenderMaterial& material, u32 layer);
    void disableTextures(u32 fromUnit = 0);
    void enter2DImageMode();
    void setRenderStates2DImageMode(bool alpha, bool texture, bool alphaChannel);
    void setWrapMode(const CRenderMaterial& material);
    bool testGLError() const { return false; }
    void clearBuffers(bool backBuffer, bool zBuffer, bool stencilBuffer, SColor color);
    const CGLExtensionSet& getExtensions() const { return m_extensions; }
    const CRenderMaterial& getCurrentMaterial() const { return m_material; }
    // Makes a texture unit active (when there are several).
    void selectTextureUnit(u32 unit);
    u32 getRenderMode() const { return m_renderMode; }
    // What textures hold to reach the driver; no reference added.
    CGLDriverLink* getLink() const { return m_link.get(); }
    // A texture was bound on unit 0 outside a material (upload, copy): the
    // next material applies all of its states, its textures among them.
    void textureBoundOutsideMaterial() { m_resetRenderStates = true; }
    // A texture goes away: no unit and no render target keeps pointing at it.
    void forgetTexture(const ITexture* texture);

protected:
    // Locked OpenGL textures always hand out A8R8G8B8 pixels.
    EColorFormat getLockedColorFormat(const ITexture*) const override { return ECF_A8R8G8B8; }

private:
    // The steps of setBasicRenderStates; each applies only what changed
    // since the last material (all of it on a reset).
    void applyColorMaterial(const CRenderMaterial& material, const CRenderMaterial& last, bool reset);
    void applyMaterialColors(const CRenderMaterial& material, const CRenderMaterial& last, bool reset);
    void applySpecular(const CRenderMaterial& material, const CRenderMaterial& last, bool reset);
    void applyTextureFilters(const CRenderMaterial& material);
    void applyRasterStates(const CRenderMaterial& material, const CRenderMaterial& last, bool reset);
    void applyAntiAliasing(const CRenderMaterial& material, const CRenderMaterial& last, bool reset);

    void setProgramLocalParameters(GLenum target, const f32* data, s32 startRegister, s32 constantCount);
    static bool refuseNamedConstant();
    struct SClipEquation
    {
        f32 equation[4] = {0.0f, 1.0f, 0.0f, 0.0f};
        bool enabled = false;
    };
    struct SHardwareLight
    {
        SLight light;
        s32 hardwareLight = -1;
        bool on = true;
    };

    bool createContext(const SKetraCreationParameters& parameters);
    bool genericInit(const core::dimension2du& windowSize, bool stencilBuffer);
    void createMaterialRenderers();
    // The renderer switch shared by the 2D and 3D modes.
    void applyMaterial();
    void loadModelView();
    void setOrthoProjection();
    void assignHardwareLight(u32 index);
    void uploadClipEquation(u32 index);
    void setTextureCoordinatesForRenderTarget(u32 layer, const core::matrix4& matrix);
    void drawQuad2D(const core::recti& rect, const SColor colors[4], const core::rectf* texCoords);
    // Switches texturing off for drawing without textures; the material in
    // the context then no longer has its textures bound.
    void disableTexturesOutsideMaterial();
    // True when every sample of these quads (four vertices each, drawn in
    // 2D with the current material) falls on a texel centre inside the
    // texture of unit 0.
    bool quadsSampleInsideTexture(const SVertex* quads, u32 quadCount) const;
    // Gives the texture of unit 0 the filters and wrap mode for a draw
    // whose samples all fall on texel centres inside it (on is true), or
    // its own ones back (on is false).
    void setTexelCentreSampling(bool nearest, bool edgeClamp, bool on);
    // True when a draw reads only the vertices it was given.
    bool verticesInRange(u32 vertexCount, const void* indices, u32 elementCount, u32 indexType) const;

    CGLExtensionSet m_extensions;
    core::ref_ptr<CGLDriverLink> m_link;
    core::stringw m_name;
    core::array<u8> m_colorBuffer;
    // Triangles (or other primitives) drawn since the context last handed
    // its work on: see drawVertexPrimitiveList.
    u32 m_primitivesSinceFlush = 0;
    u32 m_renderMode = ERM_NONE;
    // The context holds the image mode's matrices rather than the world's.
    bool m_imageModeMatrices = false;
    bool m_resetRenderStates = true;
    // The material set clamp (GL_CLAMP) on the texture of unit 0, and clamp
    // to edge is available.
    bool m_clampOnUnit0 = false;
    // The filters the material set on the texture of unit 0 (GL_NEAREST
    // both when the material had no texture there).
    GLint m_minFilterOnUnit0 = GL_NEAREST;
    GLint m_magFilterOnUnit0 = GL_NEAREST;
    u8 m_antiAlias;
    CRenderMaterial m_material;
    CRenderMaterial m_lastMaterial;
    ITexture* m_renderTarget = nullptr;
    const ITexture* m_boundTextures[4] = {nullptr, nullptr, nullptr, nullptr};
    core::array<SClipEquation> m_clipEquations;
    core::dimension2du m_renderTargetSize;
    core::stringc m_vendor;
    core::matrix4 m_renderTargetFlip;
    EColorFormat m_frameBufferFormat = ECF_R8G8B8;
    u32 m_currentTarget = ERT_FRAME_BUFFER;
    bool m_doubleBuffer = true;
    // The context's debug output logs each failing call (debug builds).
    bool m_driverReportsErrors = false;
    bool m_stereoBuffer = false;
    core::array<SHardwareLight> m_hardwareLights;
    std::unique_ptr<platform::CGLContext> m_context;
    platform::CWindow* m_window = nullptr;
};

// The driver of type 3, or null (with a log line) when it cannot be made.
IVideoDriver* createOpenGLDriver(const SKetraCreationParameters& parameters, io::IFileSystem* fileSystem);
} // namespace ketra::video
