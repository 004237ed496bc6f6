// Key-frame playback: nodes each playing a looping state that moves
// Position (eased) and fades TintColor (linear), advanced one 20 ms frame
// per iteration; and reading such a state from its XML form.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "benchmarks/FloorRatio.h"

#include "engine/core/Logger.h"
#include "engine/core/RefPtr.h"
#include "engine/core/TaskScheduler.h"
#include "engine/io/VirtualFile.h"
#include "engine/core/XmlReader.h"
#include "engine/scene/ActionAnimator.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/SceneNode.h"

using namespace ketra;

namespace
{
const std::string kState =
    "<State Name=\"Float\"><Animator Type=\"KeyFrame\"><Properties>"
    "<vector3d Name=\"Position\" Value=\"0,0,0\"/><color Name=\"TintColor\" Value=\"0\"/></Properties>"
    "<KeyFrame t=\"0\" Value0=\"0,0,0\" Value1=\"ffffffff\"/>"
    "<KeyFrame t=\"400\" i=\"18\" Value0=\"40,-20,0\" Value1=\"80ffffff\"/>"
    "<KeyFrame t=\"400\" i=\"0\" g=\"0\" Value0=\"0,0,0\" Value1=\"ffffffff\"/>"
    "</Animator></State>";

scene::CAnimator* readState(const std::string& text, scene::CBaseNode* node)
{
    io::CVirtualFile* file = new io::CVirtualFile(core::stringw(u"state.xml"), 4096);
    file->write(text.data(), static_cast<u32>(text.size()));
    file->seek(0);
    io::IXmlReader* reader = io::createXmlReader(file);
    file->drop();
    while (reader->read() && reader->getNodeType() != io::EXN_ELEMENT)
    {
    }
    scene::CAnimator* state = scene::readStateElement(reader, node);
    reader->drop();
    return state;
}

// A scene of count nodes, each playing kState from its start.
struct SEngineScene
{
    explicit SEngineScene(s32 count)
    {
        CLogger::getInstance()->setMinimumLevel(LOG_USER);
        scheduler = new core::CTaskScheduler();
        sceneNode = new scene::CSceneNode(content::SContentRef(), nullptr, nullptr);
        sceneNode->setTaskScheduler(scheduler);
        for (s32 i = 0; i < count; ++i)
        {
            scene::CBaseNode* node = new scene::CBaseNode(content::SContentRef(), sceneNode, nullptr);
            node->drop();
            scene::CAnimator* state = readState(kState, node);
            node->addState(state);
            state->drop();
        }
        sceneNode->setSceneManager(nullptr, sceneNode);
        for (u32 i = 0; i < sceneNode->getChildCount(); ++i)
            sceneNode->getChild(i)->playState(core::NameId("Float"));
    }
    ~SEngineScene()
    {
        sceneNode->drop();
        scheduler->drop();
    }
    SEngineScene(const SEngineScene&) = delete;
    SEngineScene& operator=(const SEngineScene&) = delete;

    core::CTaskScheduler* scheduler = nullptr;
    scene::CSceneNode* sceneNode = nullptr;
};

void BM_KeyFramePlayback(benchmark::State& st)
{
    const s32 count = static_cast<s32>(st.range(0));
    SEngineScene engine(count);
    for (auto _ : st)
        engine.scheduler->update(20);
    st.SetItemsProcessed(st.iterations() * count);
}
BENCHMARK(BM_KeyFramePlayback)->Arg(100)->Arg(1000)->Arg(10000);

// Floor: the same two tracks (Position eased by curve 18 then linear back,
// TintColor linear) stepped 20 ms per node and written where the engine
// writes them: into nodes of a scene of the same size, through the nodes'
// own setters and, as the engine does, only when the bits change.  The two
// curves are written out as the easing table computes them and the tint is
// blended by the colour's own blend of channels taken apart once.
struct SFloorPlayback
{
    explicit SFloorPlayback(s32 count) : times(static_cast<size_t>(count))
    {
        for (s32 i = 0; i < count; ++i)
        {
            // Held by the scene.
            const auto node = core::adopt(new scene::CBaseNode(content::SContentRef(), sceneNode.get(), nullptr));
            nodes.push_back(node.get());
        }
    }

    void step()
    {
        const size_t count = nodes.size();
        for (size_t n = 0; n < count; ++n)
        {
            scene::CBaseNode* node = nodes[n];
            const u32 time = times[n] = (times[n] + 20) % 800;
            const u32 segment = time < 400 ? 0 : 1;
            const f32 t = static_cast<f32>(time - segment * 400) / 400.0f;
            const core::vector3df& a = positions[segment];
            const core::vector3df& b = positions[segment + 1];
            const core::vector3df c = b - a;
            core::vector3df position;
            if (segment == 0)
            {
                // Curve 18 (sine in-out): its cosine depends on t alone and
                // is taken once for the three components.
                const f32 k = std::cos(kPi * t) - 1.0f;
                position.set(-c.x / 2.0f * k + a.x, -c.y / 2.0f * k + a.y, -c.z / 2.0f * k + a.z);
            }
            else
                position.set(c.x * t + a.x, c.y * t + a.y, c.z * t + a.z);
            const core::vector3df& was = node->getPosition();
            if (std::memcmp(&was.x, &position.x, sizeof(f32)) != 0 || std::memcmp(&was.y, &position.y, sizeof(f32)) != 0 ||
                std::memcmp(&was.z, &position.z, sizeof(f32)) != 0)
                node->setPosition(position);
            const video::SColor tint = video::SColor::blendChannels(tintChannels[segment + 1], tintChannels[segment], t);
            if (tint != node->getTintColor())
                node->setTintColor(tint);
        }
    }

    core::ref_ptr<scene::CSceneNode> sceneNode =
        core::adopt(new scene::CSceneNode(content::SContentRef(), nullptr, nullptr));
    // Borrowed from the scene.
    std::vector<scene::CBaseNode*> nodes;
    std::vector<u32> times;
    // The constant the easing curves take for pi.
    static constexpr f32 kPi = 3.1415927f;
    const core::vector3df positions[3] = {{0, 0, 0}, {40, -20, 0}, {0, 0, 0}};
    const video::SColor::SChannels tintChannels[3] = {video::SColor::SChannels(video::SColor(0xFFFFFFFFu)),
                                                      video::SColor::SChannels(video::SColor(0x80FFFFFFu)),
                                                      video::SColor::SChannels(video::SColor(0xFFFFFFFFu))};
};

// Why the floor's values differ from the nodes' Position and TintColor
// after each frame of two turns of the loop; empty when they are the same
// to the bit.
std::string floorDifferences(s32 count)
{
    SEngineScene engine(count);
    SFloorPlayback floor(count);
    for (u32 frame = 0; frame < 80; ++frame)
    {
        engine.scheduler->update(20);
        floor.step();
        for (u32 i = 0; i < engine.sceneNode->getChildCount(); ++i)
        {
            const scene::CBaseNode* node = engine.sceneNode->getChild(i);
            const scene::CBaseNode* floorNode = floor.nodes[i];
            const core::vector3df& position = node->getPosition();
            const core::vector3df& floorPosition = floorNode->getPosition();
            const f32 engineValues[] = {position.x, position.y, position.z};
            const f32 floorValues[] = {floorPosition.x, floorPosition.y, floorPosition.z};
            if (std::memcmp(engineValues, floorValues, sizeof engineValues) != 0 ||
                node->getTintColor() != floorNode->getTintColor())
                return "node " + std::to_string(i) + " differs after frame " + std::to_string(frame);
        }
    }
    return std::string();
}

void BM_FloorEasedValues(benchmark::State& st)
{
    const s32 count = static_cast<s32>(st.range(0));
    const std::string why = floorDifferences(count);
    if (!why.empty())
    {
        st.SkipWithError(("the floor differs from the engine: " + why).c_str());
        return;
    }
    SFloorPlayback floor(count);
    for (auto _ : st)
    {
        floor.step();
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(st.iterations() * count);
}
BENCHMARK(BM_FloorEasedValues)->Arg(1000)->Arg(10000);
KETRA_FLOOR_RATIO("key-frame playback, 1000 nodes, one frame", "BM_KeyFramePlayback/1000", "BM_FloorEasedValues/1000",
                  0.7);
// Beyond the caches: a figure to watch, held to the same goal.
KETRA_FLOOR_RATIO("key-frame playback, 10,000 nodes, one frame", "BM_KeyFramePlayback/10000",
                  "BM_FloorEasedValues/10000", 0.7);

void BM_ReadKeyFrameState(benchmark::State& st)
{
    CLogger::getInstance()->setMinimumLevel(LOG_USER);
    scene::CBaseNode* node = new scene::CBaseNode(content::SContentRef(), nullptr, nullptr);
    for (auto _ : st)
    {
        scene::CAnimator* state = readState(kState, node);
        benchmark::DoNotOptimize(state);
        state->drop();
    }
    node->drop();
}
BENCHMARK(BM_ReadKeyFrameState);
} // namespace

KETRA_BENCHMARK_MAIN_WITH_RATIOS()
