// Sprites per frame through the OpenGL driver: the game's own path (sprite
// nodes under a depth-sorting scene manager, the game's texture settings)
// and the quad batch, beside SDL2's renderer on OpenGL with its batching on
// and beside a bare OpenGL program that draws the same quads from one
// vertex buffer, handed to the rasteriser in the pieces the driver hands it
// (the limit of the rasteriser).  Needs a display (run by hand, for example
// under Xvfb): textured, blended 32x32 sprites, N per frame.
//
// The drawing happens on the rasteriser's threads, so each frame is timed
// by the wall clock from the clear to the present, with glFinish before the
// clock stops.  After the runs each path's last frame (read back before its
// present) is compared with the bare program's, pixel for pixel: a pair
// whose frames differ prints how instead of its ratio.
#include "benchmarks/FloorRatio.h"
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/video/ImageTexture.h"
#include "engine/video/CreationParameters.h"
#include "engine/platform/Window.h"
#include "engine/video/ImageBuffer.h"
#include "engine/video/QuadBatch2D.h"
#include "engine/video/Texture.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SpriteNode.h"
#include "engine/content/AtlasTexture.h"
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

using Clock = std::chrono::steady_clock;

// The last frame of each path (by case name), read back before its present.
std::map<std::string, std::vector<u8>>& lastFrames()
{
    static std::map<std::string, std::vector<u8>> frames;
    return frames;
}

void keepFrame(const benchmark::State& state, const char* path)
{
    std::vector<u8> pixels(static_cast<size_t>(WIDTH) * HEIGHT * 4);
    glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    lastFrames()[std::string(path) + "/" + std::to_string(state.range(0))] = std::move(pixels);
}

// Times one frame: draw() clears and draws, present() shows it; the clock
// stops once the rasteriser has finished.  The last frame is drawn again
// untimed and read back.
template <class Draw, class Present>
void timeFrames(benchmark::State& state, const char* path, Draw draw, Present present)
{
    // The first frames compile the rasteriser's shaders and fill its caches.
    for (int warm = 0; warm < 3; ++warm)
    {
        draw();
        present();
        glFinish();
    }
    for (auto _ : state)
    {
        const Clock::time_point start = Clock::now();
        draw();
        present();
        glFinish();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    draw();
    glFinish();
    keepFrame(state, path);
    present();
    state.SetItemsProcessed(static_cast<s64>(state.iterations()) * state.range(0));
}

// Sprites collected by the quad batch: one draw call per 1023 sprites.
void runBatchedSprites(benchmark::State& state, ESampling sampling, const char* path)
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
    timeFrames(
        state, path,
        [&] {
            scene.driver->beginScene(true, false, SColor(255, 30, 30, 60));
            batch->begin();
            for (u32 i = 0; i < count; ++i)
                batch->addQuad(scene.quad(i));
            batch->end();
        },
        [&] { scene.driver->endScene(); });
    scene.close();
}

void BM_DriverBatchedSprites(benchmark::State& state)
{
    runBatchedSprites(state, SAMPLING_DRIVER_DEFAULTS, "quad batch, driver defaults");
}
BENCHMARK(BM_DriverBatchedSprites)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DriverBatchedSpritesGameTextures(benchmark::State& state)
{
    runBatchedSprites(state, SAMPLING_GAME, "quad batch, game textures");
}
BENCHMARK(BM_DriverBatchedSpritesGameTextures)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

// With SDL_Renderer's sampler state: software rasterizers sample a
// single-level, edge-clamped texture on a cheaper path than a mip-mapped or
// clamped one (whose edge filtering reaches the border colour).
void BM_DriverBatchedSpritesPlainSampling(benchmark::State& state)
{
    runBatchedSprites(state, SAMPLING_PLAIN, "quad batch, plain sampling");
}
BENCHMARK(BM_DriverBatchedSpritesPlainSampling)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

// The game's path: sprite nodes of one atlas texture (the game's texture
// settings: no mip-maps) under a scene manager that sorts by depth, drawn as
// the game draws a frame (sprite nodes go through the quad batch).  Depths
// follow the sprites' order, so the sorted order is the order of the other
// paths.
void BM_GameSpriteNodes(benchmark::State& state)
{
    SEngineScene scene;
    if (!scene.open(SAMPLING_GAME))
    {
        state.SkipWithError("no OpenGL window");
        scene.close();
        return;
    }
    const u32 count = static_cast<u32>(state.range(0));
    auto* atlas = new scene::SAtlasTexture(content::SContentRef(), scene.imageTexture, core::rectf(0, 0, 1, 1),
                                           core::vector2df(0, 0), core::vector2df(0, 0));
    auto* manager = new scene::CSceneManager(content::SContentRef(), nullptr, nullptr);
    manager->setDepthSorting(true);
    for (u32 i = 0; i < count; ++i)
    {
        auto* sprite = new scene::CSpriteNode(content::SContentRef(), manager, manager);
        sprite->setAtlasTexture(atlas);
        sprite->setPosition(core::vector3df(spriteX(i), spriteY(i), static_cast<f32>(i)));
        sprite->drop();
    }
    CQuadBatch2D* batch = scene.driver->getQuadBatch();
    timeFrames(
        state, "game path, sprite nodes",
        [&] {
            scene.driver->beginScene(true, true, SColor(255, 30, 30, 60));
            manager->render(scene.driver);
            batch->flush();
        },
        [&] { scene.driver->endScene(); });
    manager->drop();
    atlas->drop();
    scene.close();
}
BENCHMARK(BM_GameSpriteNodes)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same sprites through SDL_Renderer on OpenGL, its batching on (naming
// a render driver turns it off unless asked for).
void BM_SDLRendererSprites(benchmark::State& state)
{
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    // Bilinear sampling, as the engine's sprite material asks for (the
    // engine itself filters unscaled sprites on whole pixels as nearest,
    // which gives the same pixels).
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
    timeFrames(
        state, "SDL_Renderer, batched",
        [&] {
            SDL_SetRenderDrawColor(renderer, 30, 30, 60, 255);
            SDL_RenderClear(renderer);
            for (u32 i = 0; i < count; ++i)
            {
                const SDL_Rect target = {static_cast<int>(spriteX(i)), static_cast<int>(spriteY(i)), SIDE, SIDE};
                SDL_RenderCopy(renderer, texture, nullptr, &target);
            }
            // The batch reaches OpenGL before the frame is read back.
            SDL_RenderFlush(renderer);
        },
        [&] { SDL_RenderPresent(renderer); });
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
BENCHMARK(BM_SDLRendererSprites)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

// The floor: a bare OpenGL program.  The quads of the frame are written
// into one vertex buffer (indices made once) and drawn in pieces of as many
// triangles as the driver sends the rasteriser before it flushes, each
// piece one call and a flush: a software rasteriser draws a frame handed
// over in pieces sooner than one handed over whole at its end.  Edge-clamped,
// single-level texture, alpha blending.  The sprites are unscaled on whole
// pixels, every sample falls on a texel centre, and nearest filtering gives
// the pixels of a bilinear one at less cost.
void BM_BareGLSprites(benchmark::State& state)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        state.SkipWithError("no display");
        return;
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow("bare sprites", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, WIDTH,
                                          HEIGHT, SDL_WINDOW_OPENGL);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    auto genBuffers = reinterpret_cast<PFNGLGENBUFFERSPROC>(SDL_GL_GetProcAddress("glGenBuffers"));
    auto bindBuffer = reinterpret_cast<PFNGLBINDBUFFERPROC>(SDL_GL_GetProcAddress("glBindBuffer"));
    auto bufferData = reinterpret_cast<PFNGLBUFFERDATAPROC>(SDL_GL_GetProcAddress("glBufferData"));
    auto bufferSubData = reinterpret_cast<PFNGLBUFFERSUBDATAPROC>(SDL_GL_GetProcAddress("glBufferSubData"));
    auto deleteBuffers = reinterpret_cast<PFNGLDELETEBUFFERSPROC>(SDL_GL_GetProcAddress("glDeleteBuffers"));
    if (!context || !genBuffers || !bindBuffer || !bufferData || !bufferSubData || !deleteBuffers)
    {
        state.SkipWithError("no OpenGL context");
        if (context)
            SDL_GL_DeleteContext(context);
        if (window)
            SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return;
    }
    SDL_GL_SetSwapInterval(0);
    glViewport(0, 0, WIDTH, HEIGHT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, WIDTH, HEIGHT, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    std::vector<u32> texels(SIDE * SIDE);
    for (int y = 0; y < SIDE; ++y)
        for (int x = 0; x < SIDE; ++x)
            texels[static_cast<size_t>(y * SIDE + x)] = discTexel(x, y);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, SIDE, SIDE, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);

    struct SBareVertex
    {
        f32 x, y;
        u8 r, g, b, a;
        f32 u, v;
    };
    const u32 count = static_cast<u32>(state.range(0));
    std::vector<SBareVertex> vertices(static_cast<size_t>(count) * 4);
    std::vector<u32> indices;
    indices.reserve(static_cast<size_t>(count) * 6);
    for (u32 i = 0; i < count; ++i)
        for (const u32 corner : {0u, 1u, 2u, 0u, 2u, 3u})
            indices.push_back(i * 4 + corner);
    GLuint buffers[2] = {0, 0};
    genBuffers(2, buffers);
    bindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    bufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(SBareVertex)), nullptr,
               GL_STREAM_DRAW);
    bindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    bufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(u32)), indices.data(),
               GL_STATIC_DRAW);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, sizeof(SBareVertex), reinterpret_cast<void*>(offsetof(SBareVertex, x)));
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(SBareVertex), reinterpret_cast<void*>(offsetof(SBareVertex, r)));
    glTexCoordPointer(2, GL_FLOAT, sizeof(SBareVertex), reinterpret_cast<void*>(offsetof(SBareVertex, u)));

    const u32 trianglesPerPiece = CGLDriver::FLUSH_PRIMITIVES;
    timeFrames(
        state, "bare OpenGL",
        [&] {
            glClearColor(30 / 255.0f, 30 / 255.0f, 60 / 255.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            for (u32 i = 0; i < count; ++i)
            {
                const f32 x = spriteX(i);
                const f32 y = spriteY(i);
                SBareVertex* v = &vertices[static_cast<size_t>(i) * 4];
                v[0] = {x, y, 255, 255, 255, 255, 0.0f, 0.0f};
                v[1] = {x + SIDE, y, 255, 255, 255, 255, 1.0f, 0.0f};
                v[2] = {x + SIDE, y + SIDE, 255, 255, 255, 255, 1.0f, 1.0f};
                v[3] = {x, y + SIDE, 255, 255, 255, 255, 0.0f, 1.0f};
            }
            bufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices.size() * sizeof(SBareVertex)),
                          vertices.data());
            const u32 triangles = count * 2;
            for (u32 first = 0; first < triangles; first += trianglesPerPiece)
            {
                const u32 piece = std::min(trianglesPerPiece, triangles - first);
                glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(piece * 3), GL_UNSIGNED_INT,
                               reinterpret_cast<void*>(static_cast<uintptr_t>(first) * 3 * sizeof(u32)));
                if (piece == trianglesPerPiece)
                    glFlush();
            }
        },
        [&] { SDL_GL_SwapWindow(window); });

    deleteBuffers(2, buffers);
    glDeleteTextures(1, &texture);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
BENCHMARK(BM_BareGLSprites)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

// The path whose last frame a benchmark case keeps.
std::string framePathOf(const std::string& caseName)
{
    static const std::pair<const char*, const char*> paths[] = {
        {"BM_GameSpriteNodes/", "game path, sprite nodes"},
        {"BM_DriverBatchedSpritesGameTextures/", "quad batch, game textures"},
        {"BM_DriverBatchedSpritesPlainSampling/", "quad batch, plain sampling"},
        {"BM_DriverBatchedSprites/", "quad batch, driver defaults"},
        {"BM_SDLRendererSprites/", "SDL_Renderer, batched"},
        {"BM_BareGLSprites/", "bare OpenGL"},
    };
    for (const auto& [prefix, path] : paths)
        if (caseName.rfind(prefix, 0) == 0)
        {
            const std::string rest = caseName.substr(std::strlen(prefix));
            return std::string(path) + "/" + rest.substr(0, rest.find('/'));
        }
    return std::string();
}

// How a case's last frame differs from the bare program's of the same
// count: the pixels that differ in any channel and the largest difference;
// empty when the two are the same pixel for pixel.
std::string frameDifference(const std::string& caseName)
{
    const std::string path = framePathOf(caseName);
    const auto frame = lastFrames().find(path);
    const auto bare = lastFrames().find("bare OpenGL" + path.substr(path.rfind('/')));
    if (path.empty() || frame == lastFrames().end() || bare == lastFrames().end())
        return "no last frame of " + caseName + " or of the bare program";
    if (frame == bare)
        return std::string();
    u32 differing = 0;
    int largest = 0;
    for (size_t p = 0; p < frame->second.size(); p += 4)
    {
        int most = 0;
        for (size_t c = 0; c < 3; ++c)
            most = std::max(most, std::abs(static_cast<int>(frame->second[p + c]) - static_cast<int>(bare->second[p + c])));
        differing += most > 0 ? 1 : 0;
        largest = std::max(largest, most);
    }
    if (differing == 0)
        return std::string();
    return path + "'s last frame differs from the bare program's in " + std::to_string(differing) +
           " pixels, by up to " + std::to_string(largest);
}

// How far each path's last frame is from the bare program's: pixels with a
// channel apart, and the largest difference.
void printFrameDifferences()
{
    // The digest (FNV-1a over the RGBA bytes) tells two builds' frames apart
    // to the bit.
    const auto digest = [](const std::vector<u8>& bytes) {
        u64 hash = 14695981039346656037ull;
        for (const u8 byte : bytes)
            hash = (hash ^ byte) * 1099511628211ull;
        return static_cast<unsigned long long>(hash);
    };
    std::printf("\n%-48s %12s %9s %16s\n", "last frame against bare OpenGL", "pixels", "largest", "digest");
    for (const auto& [name, pixels] : lastFrames())
    {
        if (name.rfind("bare OpenGL", 0) == 0)
        {
            // What the comparison rests on: the sprites' pixels of the
            // bare program's frame (not the clear colour).
            u32 drawn = 0;
            for (size_t p = 0; p < pixels.size(); p += 4)
                drawn += pixels[p] != 30 || pixels[p + 1] != 30 || pixels[p + 2] != 60 ? 1 : 0;
            std::printf("%-48s %12u %9s %016llx\n", (name + " (pixels drawn)").c_str(), drawn, "", digest(pixels));
            continue;
        }
        const std::string count = name.substr(name.rfind('/'));
        const auto bare = lastFrames().find("bare OpenGL" + count);
        if (bare == lastFrames().end() || bare->first == name || bare->second.size() != pixels.size())
            continue;
        u32 differing = 0;
        int largest = 0;
        for (size_t p = 0; p < pixels.size(); p += 4)
        {
            int most = 0;
            for (size_t c = 0; c < 3; ++c)
                most = std::max(most, std::abs(static_cast<int>(pixels[p + c]) - static_cast<int>(bare->second[p + c])));
            differing += most > 0 ? 1 : 0;
            largest = std::max(largest, most);
        }
        std::printf("%-48s %12u %9d %016llx\n", name.c_str(), differing, largest, digest(pixels));
    }
}
} // namespace

KETRA_FLOOR_RATIO("sprites, game path, 10,000 (vs bare GL)", "BM_GameSpriteNodes/10000/manual_time",
                  "BM_BareGLSprites/10000/manual_time", 0.9);
KETRA_FLOOR_RATIO("sprites, game path, 10,000 (vs SDL batched)", "BM_GameSpriteNodes/10000/manual_time",
                  "BM_SDLRendererSprites/10000/manual_time", 1.0);
KETRA_FLOOR_RATIO("sprites, quad batch, game tex. (vs bare GL)", "BM_DriverBatchedSpritesGameTextures/10000/manual_time",
                  "BM_BareGLSprites/10000/manual_time", 0.9);
KETRA_FLOOR_RATIO("sprites, quad batch, game tex. (vs SDL batched)",
                  "BM_DriverBatchedSpritesGameTextures/10000/manual_time", "BM_SDLRendererSprites/10000/manual_time",
                  1.0);

int main(int argc, char** argv)
{
    // A pair's ratio is printed only when both its paths drew the bare
    // program's frame.
    ketra::bench::floorCheck() = [](const ketra::bench::SFloorPair& pair) {
        std::string why = frameDifference(pair.engineCase);
        if (why.empty())
            why = frameDifference(pair.floorCase);
        return why;
    };
    const int result = ketra::bench::runWithRatios(argc, argv);
    printFrameDifferences();
    return result;
}
