// CPU cost of 2D drawing: quads per second submitted through a driver's
// quad batch into a driver that only counts what reaches it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "benchmarks/FloorRatio.h"

#include "engine/video/CreationParameters.h"
#include "engine/video/NullDriver.h"
#include "engine/video/QuadBatch2D.h"
#include "engine/video/RenderMaterial.h"

using namespace ketra;
using namespace ketra::video;

namespace
{
class CCountingDriver : public CNullDriver
{
public:
    CCountingDriver() : CNullDriver(SKetraCreationParameters(), nullptr) {}

    void drawVertexPrimitiveList(const void* vertices, u32 vertexCount, const void* indices, u32 primitiveCount,
                                 u32 vertexType, u32 indexType, u32 primitiveType) override
    {
        CNullDriver::drawVertexPrimitiveList(vertices, vertexCount, indices, primitiveCount, vertexType, indexType,
                                             primitiveType);
        ++drawCalls;
        benchmark::DoNotOptimize(vertices);
        if (record)
            recordDraw(*record, static_cast<const SVertex*>(vertices), vertexCount);
    }
    void setMaterial(const CRenderMaterial& material) override { benchmark::DoNotOptimize(&material); }

    // What each draw handed over: its vertex count, then its vertices' bytes.
    static void recordDraw(std::vector<u8>& out, const SVertex* vertices, u32 vertexCount)
    {
        const u8* count = reinterpret_cast<const u8*>(&vertexCount);
        out.insert(out.end(), count, count + sizeof(vertexCount));
        const u8* bytes = reinterpret_cast<const u8*>(vertices);
        out.insert(out.end(), bytes, bytes + static_cast<size_t>(vertexCount) * sizeof(SVertex));
    }

    u64 drawCalls = 0;
    std::vector<u8>* record = nullptr;
};

SQuad2D makeQuad(const CRenderMaterial* material, f32 x, f32 y)
{
    SQuad2D quad;
    quad.material = material;
    const SColor white(0xFFFFFFFF);
    quad.vertices[0] = SVertex(x, y, 0.5f, white, 0.0f, 0.0f);
    quad.vertices[1] = SVertex(x + 8.0f, y, 0.5f, white, 1.0f, 0.0f);
    quad.vertices[2] = SVertex(x + 8.0f, y + 8.0f, 0.5f, white, 1.0f, 1.0f);
    quad.vertices[3] = SVertex(x, y + 8.0f, 0.5f, white, 0.0f, 1.0f);
    return quad;
}

CRenderMaterial spriteMaterial(uintptr_t texture)
{
    CRenderMaterial material;
    material.materialType = EMT_SPRITE_COLOR_MODULATE;
    material.layerCount = 1;
    material.layers[0].texture = reinterpret_cast<scene::SImageTexture*>(texture * 16);
    material.lighting = 0;
    material.zBuffer = 0;
    material.zWriteEnable = 0;
    return material;
}

// The floor's frame (below), recorded as the counting driver records draws.
std::vector<u8> floorOutput(u32 count);

// Draws one more frame untimed and compares what reached the driver with
// the floor's output, bit for bit.
template <class Frame>
void checkAgainstFloor(benchmark::State& state, CCountingDriver* driver, u32 count, Frame frame)
{
    std::vector<u8> drawn;
    driver->record = &drawn;
    frame();
    driver->record = nullptr;
    if (drawn != floorOutput(count))
        state.SkipWithError("the batch's draws differ from the floor's");
}

// Glyph-like quads that share one material (text): one draw call per 1023.
void BM_QuadsOneMaterial(benchmark::State& state)
{
    CCountingDriver* driver = new CCountingDriver();
    CQuadBatch2D* batch = driver->getQuadBatch();
    const CRenderMaterial material = spriteMaterial(1);
    const u32 count = static_cast<u32>(state.range(0));
    const auto frame = [&] {
        batch->begin();
        for (u32 i = 0; i < count; ++i)
            batch->addQuad(makeQuad(&material, static_cast<f32>(i % 100) * 8.0f, static_cast<f32>(i / 100) * 8.0f));
        batch->end();
    };
    for (auto _ : state)
        frame();
    checkAgainstFloor(state, driver, count, frame);
    state.SetItemsProcessed(static_cast<s64>(state.iterations()) * count);
    state.counters["drawCalls/frame"] =
        benchmark::Counter(static_cast<double>(driver->drawCalls) / static_cast<double>(state.iterations()));
    driver->drop();
}
BENCHMARK(BM_QuadsOneMaterial)->Arg(100)->Arg(1000)->Arg(10000);

// Writes the quads first to end - 1 of makeQuad's grid (100 to a row) in
// place, each vertex straight into its slot, as a caller that owns its
// vertices does: shared by the run case and its floor, so that both do the
// same work per quad.  The coordinates are makeQuad's to the bit (whole
// numbers of pixels, exact in float).
[[gnu::always_inline]] inline void writeGridQuads(SVertex* out, u32 first, u32 end)
{
    const SColor white(0xFFFFFFFF);
    u32 column = first % 100;
    f32 y = static_cast<f32>(first / 100) * 8.0f;
    for (u32 i = first; i < end; ++i, out += 4)
    {
        const f32 x = static_cast<f32>(column) * 8.0f;
        out[0] = SVertex(x, y, 0.5f, white, 0.0f, 0.0f);
        out[1] = SVertex(x + 8.0f, y, 0.5f, white, 1.0f, 0.0f);
        out[2] = SVertex(x + 8.0f, y + 8.0f, 0.5f, white, 1.0f, 1.0f);
        out[3] = SVertex(x, y + 8.0f, 0.5f, white, 0.0f, 1.0f);
        if (++column == 100)
        {
            column = 0;
            y += 8.0f;
        }
    }
}

// The floor of the run form (below), recorded as the counting driver
// records draws.
std::vector<u8> floorRunOutput(u32 count);

// The same quads written as a run of one material: the caller asks the
// batch for room for up to 1023 quads at a time and writes them in place.
// (Each quad built first as an SQuad2D on the stack and then copied reads
// back 16 bytes at a time what was stored 4 and 8 bytes at a time just
// before: loads that cannot take their data from the stores still in
// flight.  Where the copy follows the stores closely, as in a loop that
// does nothing else, that wait cost three times the rest of the quad.)
void BM_QuadRunsOneMaterial(benchmark::State& state)
{
    CCountingDriver* driver = new CCountingDriver();
    CQuadBatch2D* batch = driver->getQuadBatch();
    const CRenderMaterial material = spriteMaterial(1);
    const u32 count = static_cast<u32>(state.range(0));
    const auto frame = [&] {
        batch->begin();
        for (u32 first = 0; first < count; first += CQuadBatch2D::QUAD_RUN_CAPACITY)
        {
            const u32 run = std::min(count - first, CQuadBatch2D::QUAD_RUN_CAPACITY);
            writeGridQuads(batch->appendQuads(&material, run), first, first + run);
        }
        batch->end();
    };
    for (auto _ : state)
        frame();
    std::vector<u8> drawn;
    driver->record = &drawn;
    frame();
    driver->record = nullptr;
    if (drawn != floorOutput(count) || drawn != floorRunOutput(count))
        state.SkipWithError("the batch's draws differ from the floors'");
    state.SetItemsProcessed(static_cast<s64>(state.iterations()) * count);
    state.counters["drawCalls/frame"] =
        benchmark::Counter(static_cast<double>(driver->drawCalls) / static_cast<double>(state.iterations()));
    driver->drop();
}
BENCHMARK(BM_QuadRunsOneMaterial)->Arg(10000);

[[gnu::noinline]] void floorFlush(const SVertex* vertices, u32 quads, u64& calls)
{
    benchmark::DoNotOptimize(vertices);
    benchmark::DoNotOptimize(quads);
    ++calls;
}

// Floor: the same quads written four vertices at a time into a buffer of
// 1023 quads, handed on whenever it fills.
template <class Flush>
[[gnu::always_inline]] inline void floorFrame(const CRenderMaterial& material, u32 count, std::vector<SVertex>& buffer,
                                              Flush flush)
{
    const u32 capacity = 1023;
    u32 used = 0;
    for (u32 i = 0; i < count; ++i)
    {
        const SQuad2D quad = makeQuad(&material, static_cast<f32>(i % 100) * 8.0f, static_cast<f32>(i / 100) * 8.0f);
        if (used == capacity)
        {
            flush(buffer.data(), used);
            used = 0;
        }
        SVertex* out = &buffer[used * 4];
        for (u32 v = 0; v < 4; ++v)
            out[v] = quad.vertices[v];
        ++used;
    }
    if (used)
        flush(buffer.data(), used);
}

void BM_FloorQuadWrites(benchmark::State& state)
{
    const CRenderMaterial material = spriteMaterial(1);
    const u32 count = static_cast<u32>(state.range(0));
    std::vector<SVertex> buffer(1023 * 4);
    u64 calls = 0;
    for (auto _ : state)
        floorFrame(material, count, buffer, [&](const SVertex* vertices, u32 quads) { floorFlush(vertices, quads, calls); });
    state.SetItemsProcessed(static_cast<s64>(state.iterations()) * count);
}

std::vector<u8> floorOutput(u32 count)
{
    const CRenderMaterial material = spriteMaterial(1);
    std::vector<SVertex> buffer(1023 * 4);
    std::vector<u8> output;
    floorFrame(material, count, buffer, [&](const SVertex* vertices, u32 quads) {
        CCountingDriver::recordDraw(output, vertices, quads * 4);
    });
    return output;
}
BENCHMARK(BM_FloorQuadWrites)->Arg(10000);
KETRA_FLOOR_RATIO("quad batch, 10,000 quads one material", "BM_QuadsOneMaterial/10000", "BM_FloorQuadWrites/10000", 0.9);

// Floor of the run form: the same quads written in place by the same
// writer into a buffer of 1023 quads, run by run, handed on after each run.
template <class Flush>
[[gnu::always_inline]] inline void floorRunFrame(u32 count, std::vector<SVertex>& buffer, Flush flush)
{
    const u32 capacity = 1023;
    for (u32 first = 0; first < count; first += capacity)
    {
        const u32 run = std::min(count - first, capacity);
        writeGridQuads(buffer.data(), first, first + run);
        flush(buffer.data(), run);
    }
}

void BM_FloorQuadRunWrites(benchmark::State& state)
{
    const u32 count = static_cast<u32>(state.range(0));
    std::vector<SVertex> buffer(1023 * 4);
    u64 calls = 0;
    for (auto _ : state)
        floorRunFrame(count, buffer, [&](const SVertex* vertices, u32 quads) { floorFlush(vertices, quads, calls); });
    state.SetItemsProcessed(static_cast<s64>(state.iterations()) * count);
}

std::vector<u8> floorRunOutput(u32 count)
{
    std::vector<SVertex> buffer(1023 * 4);
    std::vector<u8> output;
    floorRunFrame(count, buffer, [&](const SVertex* vertices, u32 quads) {
        CCountingDriver::recordDraw(output, vertices, quads * 4);
    });
    return output;
}
BENCHMARK(BM_FloorQuadRunWrites)->Arg(10000);
KETRA_FLOOR_RATIO("quad batch, 10,000 quads as runs", "BM_QuadRunsOneMaterial/10000", "BM_FloorQuadRunWrites/10000",
                  0.9);

// Corner form with a freshly built (equal) material per quad: the
// field-by-field comparison runs on every quad.
void BM_QuadCornersFreshMaterials(benchmark::State& state)
{
    CCountingDriver* driver = new CCountingDriver();
    CQuadBatch2D* batch = driver->getQuadBatch();
    const u32 count = static_cast<u32>(state.range(0));
    const SColor white(0xFFFFFFFF);
    for (auto _ : state)
    {
        batch->begin();
        for (u32 i = 0; i < count; ++i)
        {
            const CRenderMaterial material = spriteMaterial(1);
            const f32 x = static_cast<f32>(i % 100) * 8.0f;
            const f32 y = static_cast<f32>(i / 100) * 8.0f;
            batch->addQuadCorners(&material, {x, y}, {x + 8, y}, {x + 8, y + 8}, {x, y + 8}, {0, 0}, {1, 0}, {1, 1},
                                  {0, 1}, 0.5f, white);
        }
        batch->end();
    }
    state.SetItemsProcessed(static_cast<s64>(state.iterations()) * count);
    driver->drop();
}
BENCHMARK(BM_QuadCornersFreshMaterials)->Arg(1000)->Arg(10000);

// Worst case: every quad changes the texture, so every quad is one call.
void BM_QuadsAlternatingMaterials(benchmark::State& state)
{
    CCountingDriver* driver = new CCountingDriver();
    CQuadBatch2D* batch = driver->getQuadBatch();
    const CRenderMaterial materials[2] = {spriteMaterial(1), spriteMaterial(2)};
    const u32 count = static_cast<u32>(state.range(0));
    for (auto _ : state)
    {
        batch->begin();
        for (u32 i = 0; i < count; ++i)
            batch->addQuad(makeQuad(&materials[i & 1], static_cast<f32>(i % 100) * 8.0f, 0.0f));
        batch->end();
    }
    state.SetItemsProcessed(static_cast<s64>(state.iterations()) * count);
    driver->drop();
}
BENCHMARK(BM_QuadsAlternatingMaterials)->Arg(1000);
} // namespace

KETRA_BENCHMARK_MAIN_WITH_RATIOS()
