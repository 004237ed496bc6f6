// Sprites per second through the OpenGL driver, beside SDL2's own renderer
// on its OpenGL back end as a reference.  Needs a display (run by hand, for
// example under Xvfb): textured, blended 32x32 sprites, N per frame.
#include "benchmarks/FloorRatio.h"
#include <benchmark/benchmark.h>

#include <SDL.h>

#include "engine/video/ImageTexture.h"
#include "engine/video/CreationParameters.h"
#include "engine/platform/Window.h"
#include "engine/video/ImageBuffer.h"
#include "engine/video/QuadBatch2D.h"
#include "engine/video/Texture.h"
#include "engine/video/opengl/GLDriver.h"

using namespace ketra;
using namespace ketra::video;

namespace
{
constexpr int WIDTH = 800;
constexpr int HEIGHT = 600;
constexpr int SIDE = 32;

// A soft disc: opaque in the middle, transparent at the corners.
u32 discTexel(int x, int y)
{
    const int dx = 2 * x - SIDE + 1;
    const int dy = 2 * y - SIDE + 1;
    const int d2 = dx * dx + dy * dy;
    const u32 alpha = d2 >= SIDE * SIDE ? 0 : 255 - static_cast<u32>(255 * d2 / (SIDE * SIDE));
    return (alpha << 24) | (static_cast<u32>(x * 8) << 16) | (static_cast<u32>(y * 8) << 8) | 0x80;
}

f32 spriteX(u32 i)
{
    return static_cast<f32>((i * 37) % (WIDTH - SIDE));
}

f32 spriteY(u32 i)
{
    return static_cast<f32>((i * 53) % (HEIGHT - SIDE));
}

// How the sprite texture is made and sampled.
enum ESampling
{
    // The driver's defaults: mip-maps, sprite nodes' clamp wrap.
    SAMPLING_DRIVER_DEFAULTS,
    // As the game sets the driver up (no mip-maps), with clamp wrap.
    SAMPLING_GAME,
    // SDL_Renderer's sampler state: no mip-maps, clamp-to-edge wrap.
    SAMPLING_PLAIN
};

struct SEngineScene
{
    bool open(ESampling sampling = SAMPLING_DRIVER_DEFAULTS)
    {
        if (!platform::initVideo())
            return false;
        platform::SWindowDescription description;
        description.title = "sprites";
        description.width = WIDTH;
        description.height = HEIGHT;
        description.opengl = true;
        window = platform::CWindow::create(description);
        if (!window)
            return false;
        SKetraCreationParameters parameters;
        parameters.driverType = EDT_OPENGL;
        parameters.windowSize = core::dimension2du(WIDTH, HEIGHT);
        parameters.bits = 32;
        parameters.windowHandle = window;
        driver = createOpenGLDriver(parameters, nullptr);
        if (!driver)
            return false;
        if (sampling != SAMPLING_DRIVER_DEFAULTS)
            driver->setTextureCreationFlag(ETCF_CREATE_MIP_MAPS, false);
        CImageBuffer* image = new CImageBuffer(content::SContentRef(), ECF_A8R8G8B8, core::dimension2di(SIDE, SIDE));
        for (int y = 0; y < SIDE; ++y)
            for (int x = 0; x < SIDE; ++x)
                image->setPixel(static_cast<u32>(x), static_cast<u32>(y), SColor(discTexel(x, y)));
        ITexture* texture = driver->createDeviceTexture(image);
        image->drop();
        imageTexture = new scene::SImageTexture(content::SContentRef(), u"disc", texture);
        texture->drop();
        material.materialType = EMT_SPRITE_COLOR_MODULATE;
        material.layerCount = 1;
        material.layers[0].texture = imageTexture;
        material.layers[0].textureWrap = sampling == SAMPLING_PLAIN ? ETC_CLAMP_TO_EDGE : ETC_CLAMP;
        material.lighting = 0;
        material.zBuffer = 0;
        material.zWriteEnable = 0;
        return true;
    }

    void close()
    {
        if (imageTexture)
            imageTexture->drop();
        if (driver)
            driver->drop();
        delete window;
        platform::shutdownVideo();
    }

    SQuad2D quad(u32 i) const
    {
        SQuad2D q;
        q.material = &material;
        const f32 x = spriteX(i);
        const f32 y = spriteY(i);
        const SColor white(0xFFFFFFFF);
        q.vertices[0] = SVertex(x, y, 0.0f, white, 0.0f, 0.0f);
        q.vertices[1] = SVertex(x + SIDE, y, 0.0f, white, 1.0f, 0.0f);
        q.vertices[2] = SVertex(x + SIDE, y + SIDE, 0.0f, white, 1.0f, 1.0f);
        q.vertices[3] = SVertex(x, y + SIDE, 0.0f, white, 0.0f, 1.0f);
        return q;
    }

    platform::CWindow* window = nullptr;
    IVideoDriver* driver = nullptr;
    scene::SImageTexture* imageTexture = nullptr;
    CRenderMaterial material;
};

// Sprites collected by the quad batch: one draw call per 1023 sprites.
void runBatchedSprites(benchmark::State& state, ESampling sampling)
{
    SEngineScene scene;
    if (!scene.open(sampling))
    {
        state.SkipWithError("no OpenGL window");
        scene.close();
        return;
    }
    const u32 count = static_cast<u32>(state.range(0));
    CQuadBatch2D* batch = scene.driver->getQuadBatch();
    for (auto _ : state)
    {
        scene.driver->beginScene(true, false, SColor(255, 30, 30, 60));
        batch->begin();
        for (u32 i = 0; i < count; ++i)
            batch->addQuad(scene.quad(i));
        batch->end();
        scene.driver->endScene();
    }
    state.SetItemsProcessed(static_cast<s64>(state.iterations()) * count);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    scene.close();
}

void BM_DriverBatchedSprites(benchmark::State& state)
{
    runBatchedSprites(state, SAMPLING_DRIVER_DEFAULTS);
}
BENCHMARK(BM_DriverBatchedSprites)->Arg(100)->Arg(1000)->Arg(10000)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_DriverBatchedSpritesGameTextures(benchmark::State& state)
{
    runBatchedSprites(state, SAMPLING_GAME);
}
BENCHMARK(BM_DriverBatchedSpritesGameTextures)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// With SDL_Renderer's sampler state, the like-for-like comparison of the two
// drawing paths: software rasterizers sample a single-level, edge-clamped
// 8-bit texture on a much cheaper path than a mip-mapped or clamped one
// (whose edge filtering reaches the border colour).
void BM_DriverBatchedSpritesPlainSampling(benchmark::State& state)
{
    runBatchedSprites(state, SAMPLING_PLAIN);
}
BENCHMARK(BM_DriverBatchedSpritesPlainSampling)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Sprites drawn one call each, as sprite nodes draw themselves.
void BM_DriverSingleSprites(benchmark::State& state)
{
    SEngineScene scene;
    if (!scene.open())
    {
        state.SkipWithError("no OpenGL window");
        scene.close();
        return;
    }
    const u32 count = static_cast<u32>(state.range(0));
    for (auto _ : state)
    {
        scene.driver->beginScene(true, false, SColor(255, 30, 30, 60));
        scene.driver->setRenderStates2DMode();
        for (u32 i = 0; i < count; ++i)
        {
            const SQuad2D q = scene.quad(i);
            scene.driver->setMaterial(scene.material);
            scene.driver->drawVertexPrimitiveList(q.vertices, 4, nullptr, 2, EVT_STANDARD, EIT_16BIT,
                                                  EPT_TRIANGLE_FAN);
        }
        scene.driver->endScene();
    }
    state.SetItemsProcessed(static_cast<s64>(state.iterations()) * count);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    scene.close();
}
BENCHMARK(BM_DriverSingleSprites)->Arg(100)->Arg(1000)->Arg(10000)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same sprites through SDL_Renderer on OpenGL.
void BM_SDLRendererSprites(benchmark::State& state)
{
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    // Bilinear sampling, as the engine's sprite material uses: the same work
    // per pixel on both sides.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        state.SkipWithError("no display");
        return;
    }
    SDL_Window* window =
        SDL_CreateWindow("sdl sprites", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, WIDTH, HEIGHT, 0);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (!renderer)
    {
        state.SkipWithError("no SDL renderer");
        if (window)
            SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return;
    }
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, SIDE, SIDE);
    u32 pixels[SIDE * SIDE];
    for (int y = 0; y < SIDE; ++y)
        for (int x = 0; x < SIDE; ++x)
            pixels[y * SIDE + x] = discTexel(x, y);
    SDL_UpdateTexture(texture, nullptr, pixels, SIDE * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);

    const u32 count = static_cast<u32>(state.range(0));
    for (auto _ : state)
    {
        SDL_SetRenderDrawColor(renderer, 30, 30, 60, 255);
        SDL_RenderClear(renderer);
        for (u32 i = 0; i < count; ++i)
        {
            const SDL_Rect target = {static_cast<int>(spriteX(i)), static_cast<int>(spriteY(i)), SIDE, SIDE};
            SDL_RenderCopy(renderer, texture, nullptr, &target);
        }
        SDL_RenderPresent(renderer);
    }
    state.SetItemsProcessed(static_cast<s64>(state.iterations()) * count);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
BENCHMARK(BM_SDLRendererSprites)->Arg(100)->Arg(1000)->Arg(10000)->UseRealTime()->Unit(benchmark::kMillisecond);
} // namespace

KETRA_FLOOR_RATIO("sprites through the OpenGL driver, 10,000 (vs SDL_Renderer)", "BM_DriverBatchedSprites/10000/real_time",
                  "BM_SDLRendererSprites/10000/real_time", 1.0);
KETRA_BENCHMARK_MAIN_WITH_RATIOS()
