// Key-frame playback: nodes each playing a looping state that moves
// Position (eased) and fades TintColor (linear), advanced one 20 ms frame
// per iteration; and reading such a state from its XML form.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/Logger.h"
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

void BM_KeyFramePlayback(benchmark::State& st)
{
    CLogger::getInstance()->setMinimumLevel(LOG_USER);
    core::CTaskScheduler* scheduler = new core::CTaskScheduler();
    scene::CSceneNode* sceneNode = new scene::CSceneNode(content::SContentRef(), nullptr, nullptr);
    sceneNode->setTaskScheduler(scheduler);
    const s32 count = static_cast<s32>(st.range(0));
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
    for (auto _ : st)
        scheduler->update(20);
    st.SetItemsProcessed(st.iterations() * count);
    sceneNode->drop();
    scheduler->drop();
}
BENCHMARK(BM_KeyFramePlayback)->Arg(100)->Arg(1000)->Arg(10000);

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
