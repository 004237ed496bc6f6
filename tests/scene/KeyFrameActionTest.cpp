#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/scene/AnimationTestSupport.h"
#include "engine/core/PropertyAdapters.h"
#include "engine/core/PropertyContainer.h"
#include "engine/core/PropertyDataValues.h"
#include "engine/core/RefPtr.h"

using namespace ketra;
using namespace ketra::scene;
using namespace ketra::scene::test;

namespace
{
// A "Move" state whose one main action animates Position through the given
// key frames.
std::string moveState(const std::string& attributes, const std::string& keyFrames,
                      const std::string& extra = std::string())
{
    return "<State Name=\"Move\"><Animator Type=\"KeyFrame\" Name=\"Slide\"" + attributes +
           "><Properties><vector3d Name=\"Position\" Value=\"0,0,0\"/></Properties>" + keyFrames +
           "</Animator>" + extra + "</State>";
}

std::string frame(const std::string& attributes, f32 x)
{
    return "<KeyFrame " + attributes + " Value0=\"" + std::to_string(x) + ",0,0\"/>";
}

using KeyFrameAction = AnimationFixture;
} // namespace

TEST_F(KeyFrameAction, PositionsOverTimeFollowTheSegmentsInterpolation)
{
    struct SStep
    {
        u32 elapsed;
        f32 x;
    };
    struct SCase
    {
        const char* what;
        std::string attributes;
        std::string frames;
        f32 startX;
        std::vector<SStep> steps;
    };
    const std::vector<SCase> cases = {
        {"linear then quadratic ease-in",
         "",
         frame("t=\"0\"", 0) + frame("t=\"500\" i=\"0\"", 100) + frame("t=\"500\" i=\"1\"", 300),
         0.0f,
         {{250, 50.0f}, {250, 100.0f}, {250, 150.0f}, {250, 300.0f}}},
        {"quadratic ease-out",
         "",
         frame("t=\"0\"", 0) + frame("t=\"400\" i=\"2\"", 400),
         0.0f,
         {{100, 175.0f}, {100, 300.0f}, {200, 400.0f}}},
        {"a held segment shows the next frame only at its time",
         "",
         frame("t=\"0\"", 0) + frame("t=\"300\"", 100) + frame("t=\"300\" i=\"0\"", 200),
         0.0f,
         {{100, 0.0f}, {200, 100.0f}, {150, 150.0f}, {150, 200.0f}}},
        {"interpolation numbers outside -1..30 read as held",
         "",
         frame("t=\"0\"", 0) + frame("t=\"200\" i=\"31\"", 100) + frame("t=\"200\" i=\"-7\"", 200),
         0.0f,
         {{100, 0.0f}, {100, 100.0f}, {100, 100.0f}, {100, 200.0f}}},
        {"a time shift starts the animation later",
         " TimeShift=\"300\"",
         frame("t=\"0\"", 0) + frame("t=\"1000\" i=\"0\"", 1000),
         300.0f,
         {{200, 500.0f}, {500, 1000.0f}}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        node->setPosition(core::vector3df(-1.0f, 0.0f, 0.0f));
        node->clearStates();
        node->events.clear();
        addStateFromXml(node, moveState(c.attributes, c.frames));
        node->playState(core::NameId("Move"));
        EXPECT_FLOAT_EQ(x(), c.startX);
        for (const SStep& step : c.steps)
        {
            advance(step.elapsed);
            EXPECT_FLOAT_EQ(x(), step.x) << "after another " << step.elapsed << " ms";
        }
        // The last key frame ends the animation: one report, not looped,
        // and the state ends by itself.
        const std::vector<SAnimationEvent> expected = {{76, 0, "Move"}, {75, 0, ""}, {77, 0, "Move"}};
        EXPECT_EQ(node->events, expected);
        CActionAnimator* state = dynamic_cast<CActionAnimator*>(node->getStateAnimator(core::NameId("Move")));
        ASSERT_NE(state, nullptr);
        EXPECT_FALSE(state->getActions()[0]->isAttached());
        EXPECT_FALSE(state->isRunning());
    }
}

TEST_F(KeyFrameAction, LoopReportsOnceAndKeepsRunningWithoutEndActions)
{
    CActionAnimator* state = addStateFromXml(
        node, moveState("", frame("t=\"0\"", 0) + frame("t=\"100\" i=\"0\" g=\"0\"", 100),
                        "<EndAnimator Type=\"SetProps\"><bool Name=\"Visible\" Value=\"false\"/></EndAnimator>"));
    node->playState(core::NameId("Move"));
    advance(150); // 100 ms to the end, jump back, 50 ms into the loop again
    EXPECT_FLOAT_EQ(x(), 50.0f);
    const std::vector<SAnimationEvent> expected = {{76, 0, "Move"}, {75, 1, ""}, {77, 0, "Move"}};
    EXPECT_EQ(node->events, expected);
    EXPECT_TRUE(node->isVisible()) << "a loop does not apply the end actions";

    CBaseAction* slide = state->findAction(core::NameId("Slide"));
    ASSERT_NE(slide, nullptr);
    EXPECT_TRUE(slide->isAttached());
    EXPECT_TRUE(slide->update(0)) << "no time passed";
    EXPECT_FLOAT_EQ(x(), 50.0f);
    advance(30);
    advance(100);
    EXPECT_FLOAT_EQ(x(), 80.0f);
    EXPECT_EQ(node->events.size(), expected.size()) << "later loops report nothing";

    // Stopping the looping state now applies the end actions.
    state->stop(false);
    EXPECT_FALSE(node->isVisible());
    EXPECT_FALSE(slide->isAttached());
}

TEST_F(KeyFrameAction, StoppedWithOrWithoutJumpingToTheEnd)
{
    for (bool jump : {false, true})
    {
        SCOPED_TRACE(jump ? "jump to end" : "stay");
        node->clearStates();
        node->events.clear();
        node->setVisible(true);
        CActionAnimator* state = addStateFromXml(
            node, moveState("", frame("t=\"0\"", 0) + frame("t=\"1000\" i=\"0\"", 100),
                            "<EndAnimator Type=\"SetProps\"><bool Name=\"Visible\" Value=\"false\"/></EndAnimator>"));
        node->playState(core::NameId("Move"));
        advance(250);
        EXPECT_FLOAT_EQ(x(), 25.0f);

        EXPECT_TRUE(state->stop(jump));
        EXPECT_FLOAT_EQ(x(), jump ? 100.0f : 25.0f);
        EXPECT_FALSE(node->isVisible());
        const std::vector<SAnimationEvent> expected = {{76, 0, "Move"}, {77, 1, "Move"}};
        EXPECT_EQ(node->events, expected) << "the stopped action itself reports nothing";

        // Stopping again: no second report, the end actions are not applied
        // again, and the animation stays where it was.
        node->setVisible(true);
        advance(1000);
        EXPECT_FALSE(state->stop(jump));
        EXPECT_TRUE(node->isVisible());
        EXPECT_FLOAT_EQ(x(), jump ? 100.0f : 25.0f);
        EXPECT_EQ(node->events, expected);
    }
}

TEST_F(KeyFrameAction, StoppingAnIdleStateOnlyAppliesItsEndActionsOnce)
{
    CActionAnimator* state = addStateFromXml(
        node, moveState("", frame("t=\"0\"", 0) + frame("t=\"1000\" i=\"0\"", 100),
                        "<EndAnimator Type=\"SetProps\"><bool Name=\"Visible\" Value=\"false\"/></EndAnimator>"));
    EXPECT_FALSE(state->stop(false));
    EXPECT_FALSE(node->isVisible());
    node->setVisible(true);
    state->stop(true);
    EXPECT_TRUE(node->isVisible());
    EXPECT_TRUE(node->events.empty());
}

TEST_F(KeyFrameAction, BrokenJumpsAreRefusedWithALogLine)
{
    struct SCase
    {
        const char* what;
        std::string frames;
        const char* logged;
        f32 endX;
    };
    const std::vector<SCase> cases = {
        {"jump past the last key frame",
         frame("t=\"0\"", 0) + frame("t=\"100\" i=\"0\" g=\"7\"", 50) + frame("t=\"100\" i=\"0\"", 100),
         "jumps to key frame 7 of 3", 100.0f},
        {"negative jump", frame("t=\"0\"", 0) + frame("t=\"100\" i=\"0\" g=\"-3\"", 100), "jumps to key frame -3",
         100.0f},
        {"loop of key frames without time",
         frame("t=\"0\"", 0) + frame("t=\"0\"", 10) + frame("t=\"0\" g=\"0\"", 20), "takes no time", 20.0f},
        {"loop without time after a timed start",
         frame("t=\"0\"", 0) + frame("t=\"50\" i=\"0\"", 10) + frame("t=\"0\"", 20) + frame("t=\"0\" g=\"1\"", 30),
         "takes no time", 30.0f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        node->clearStates();
        node->events.clear();
        ::testing::internal::CaptureStdout();
        addStateFromXml(node, moveState("", c.frames));
        const std::string output = ::testing::internal::GetCapturedStdout();
        EXPECT_NE(output.find(c.logged), std::string::npos) << output;

        // The animation plays through to its last key frame and ends.
        node->playState(core::NameId("Move"));
        advance(500);
        EXPECT_FLOAT_EQ(x(), c.endX);
        const std::vector<SAnimationEvent> expected = {{76, 0, "Move"}, {75, 0, ""}, {77, 0, "Move"}};
        EXPECT_EQ(node->events, expected);
    }
}

TEST_F(KeyFrameAction, UnknownPropertiesAreSkippedAndOthersAnimate)
{
    addStateFromXml(node, "<State Name=\"Fade\"><Animator Type=\"KeyFrame\"><Properties>"
                          "<float Name=\"Wobble\" Value=\"0\"/><color Name=\"TintColor\" Value=\"0\"/>"
                          "</Properties>"
                          "<KeyFrame t=\"0\" Value0=\"1\" Value1=\"ff000000\"/>"
                          "<KeyFrame t=\"100\" i=\"0\" Value0=\"2\" Value1=\"ffffffff\"/>"
                          "</Animator></State>");
    CActionAnimator* state = dynamic_cast<CActionAnimator*>(node->getStateAnimator(core::NameId("Fade")));
    ASSERT_NE(state, nullptr);
    auto* fade = nodeCast<CKeyFrameAction>(state->getActions()[0].get());
    ASSERT_NE(fade, nullptr);
    ASSERT_EQ(fade->getPropertyMap().size(), 2u);
    EXPECT_EQ(fade->getPropertyMap()[0], -1);
    EXPECT_EQ(fade->getPropertyMap()[1], node->findProperty("TintColor"));

    node->playState(core::NameId("Fade"));
    EXPECT_EQ(node->getTintColor().color, 0xFF000000u);
    advance(100);
    EXPECT_EQ(node->getTintColor().color, 0xFFFFFFFFu);
}

TEST_F(KeyFrameAction, NegativeTimeShiftStartsSomewhereInsideTheAnimation)
{
    CActionAnimator* state = addStateFromXml(
        node, moveState(" TimeShift=\"-1\"", frame("t=\"0\"", 0) + frame("t=\"40\" i=\"0\"", 40)));
    CBaseAction* slide = state->getActions()[0].get();
    EXPECT_EQ(slide->getDuration(), 40);
    for (int i = 0; i < 20; ++i)
    {
        slide->seek(0.0f, true);
        EXPECT_GE(slide->getTime(), 1.0f);
        EXPECT_LE(slide->getTime(), 40.0f);
        EXPECT_FLOAT_EQ(x(), slide->getTime() == 40.0f ? 40.0f : slide->getTime());
    }
}

// A state whose next state is itself plays again and again: the action
// started anew by its own end report keeps running.
TEST_F(KeyFrameAction, AStateChainedToItselfLoopsOnAndOn)
{
    addStateFromXml(node, "<State Name=\"Pulse\" NextState=\"Pulse\"><Animator Type=\"KeyFrame\"><Properties>"
                          "<vector3d Name=\"Position\" Value=\"0,0,0\"/></Properties>" +
                              frame("t=\"0\"", 0) + frame("t=\"100\" i=\"0\"", 100) + "</Animator></State>");
    node->playState(core::NameId("Pulse"));
    for (int turn = 0; turn < 5; ++turn)
    {
        SCOPED_TRACE(turn);
        advance(50);
        EXPECT_NEAR(x(), 50.0f, 1.0f);
        advance(50);
        // The end reached, the next turn starts over.
        EXPECT_TRUE(x() == 100.0f || x() == 0.0f) << x();
    }
    advance(30);
    EXPECT_NEAR(x(), 30.0f, 1.0f);
}

TEST_F(KeyFrameAction, WrittenStateReadsBackTheSame)
{
    const std::string xml =
        "<State Name=\"Pulse\" NextState=\"Rest\">"
        "<StartAnimator Type=\"SetProps\" Name=\"Show\"><bool Name=\"Visible\" Value=\"true\"/></StartAnimator>"
        "<Animator Type=\"KeyFrame\" Name=\"Grow\" Period=\"40\" TimeShift=\"10\"><Properties>"
        "<vector3d Name=\"Scale\" Value=\"1,1,1\"/></Properties>"
        "<KeyFrame t=\"0\" Value0=\"1,1,1\"/><KeyFrame t=\"300\" i=\"5\" g=\"0\" Value0=\"2,2,1\"/></Animator>"
        "<Animator Type=\"Mystery\"><Inner/></Animator>"
        "<EndAnimator Type=\"SetStates\"><State Name=\"Glow\" Children=\"a;b\"/><State Name=\"Calm\"/>"
        "</EndAnimator></State>";
    auto write = [](const CAnimator* state)
    {
        auto file = core::adopt(new io::CVirtualFile(core::stringw(u"out.xml"), 256));
        auto writer = core::adopt<io::IXmlWriter>(io::createXmlWriter(file.get()));
        writer->writeXMLHeader();
        writeStateElement(state, writer.get());
        writer.reset();
        std::string bytes(static_cast<size_t>(file->getSize()), '\0');
        file->seek(0);
        file->read(bytes.data(), static_cast<u32>(bytes.size()));
        return bytes;
    };
    CActionAnimator* first = addStateFromXml(node, xml);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getActions().size(), 1u) << "the unknown action type is passed over";
    EXPECT_EQ(first->getStartActions().size(), 1u);
    EXPECT_EQ(first->getEndActions().size(), 1u);
    EXPECT_EQ(first->getActions()[0]->getPeriod(), 40u);

    // Read back through the writer's own bytes (UTF-16 with a byte-order
    // mark), and once more from a clone.
    const std::string written = write(first);
    auto other = core::adopt(new CBaseNode(content::SContentRef(), nullptr, nullptr));
    core::ref_ptr<io::IXmlReader> reader;
    {
        auto file = core::adopt(new io::CVirtualFile(core::stringw(u"again.xml"), 256));
        file->write(written.data(), static_cast<u32>(written.size()));
        file->seek(0);
        reader = core::adopt(io::createXmlReader(file.get()));
        file.reset();
        while (reader->read() && reader->getNodeType() != io::EXN_ELEMENT)
        {
        }
    }
    auto second = core::adopt<CAnimator>(readStateElement(reader.get(), other.get()));
    reader.reset();
    EXPECT_EQ(write(second.get()), written);
    EXPECT_EQ(second->getNextState(), core::NameId("Rest"));
    auto copy = core::adopt<CAnimator>(first->clone());
    EXPECT_EQ(write(copy.get()), written);
}

namespace
{
// A task between two animated nodes in the scheduler's list: records where
// both stand when it runs.
class CPositionProbe final : public core::ITask
{
public:
    CPositionProbe(const CBaseNode* first, const CBaseNode* second) : m_first(first), m_second(second)
    {
        setPeriod(20);
    }
    bool update(u32) override
    {
        seen.emplace_back(m_first->getPosition().x, m_second->getPosition().x);
        return true;
    }
    std::vector<std::pair<f32, f32>> seen;

private:
    const CBaseNode* m_first;
    const CBaseNode* m_second;
};
} // namespace

TEST_F(KeyFrameAction, ActionsAndOtherTasksRunInTheSchedulersOrder)
{
    // The first node's action, the probe, then the second node's action
    // (x = ms, looping every 160 ms): the probe sees the first node one
    // step ahead of the second, across the loop's jump as well.
    CBaseNode* second = new CBaseNode(content::SContentRef(), scene.get(), nullptr);
    second->drop(); // held by the scene
    const std::string state = moveState("", frame("t=\"0\"", 0) + frame("t=\"160\" i=\"0\" g=\"0\"", 160));
    addStateFromXml(node, state);
    addStateFromXml(second, state);
    node->playState(core::NameId("Move"));
    auto probe = core::adopt(new CPositionProbe(node, second));
    scheduler->addTask(probe.get());
    second->playState(core::NameId("Move"));
    for (int step = 0; step < 10; ++step)
        advance(20);
    const std::vector<std::pair<f32, f32>> expected = {{20, 0},   {40, 20},   {60, 40}, {80, 60}, {100, 80},
                                                       {120, 100}, {140, 120}, {0, 140}, {20, 0}, {40, 20}};
    EXPECT_EQ(probe->seen, expected);
    EXPECT_EQ(second->getPosition().x, 40.0f);
}

TEST_F(KeyFrameAction, AnActionOnlyItsSchedulerHoldsIsReleasedAfterItsNextUpdate)
{
    // Started by hand and dropped: stepped once more when due, then let go
    // at the end of that update, whether or not it was due.
    for (const char* period : {"20", "1000"})
    {
        SCOPED_TRACE(period);
        node->setPosition(core::vector3df(0, 0, 0));
        registerActionTypes();
        auto reader = core::adopt<io::IXmlReader>(
            xmlReaderOn(std::string("<Animator Type=\"KeyFrame\" Period=\"") + period +
                        "\"><Properties><vector3d Name=\"Position\" Value=\"0,0,0\"/></Properties>" +
                        frame("t=\"0\"", 0) + frame("t=\"160\" i=\"0\"", 160) + "</Animator>"));
        CKeyFrameAction* action = new CKeyFrameAction();
        action->deserialize(reader.get(), nullptr, core::stringw(u"Animator"));
        action->setNode(node);
        action->seek(0.0f, true);
        action->start(scheduler.get());
        action->drop();
        ASSERT_EQ(scheduler->getTaskCount(), 1u);
        advance(20);
        EXPECT_EQ(scheduler->getTaskCount(), 0u);
        EXPECT_EQ(x(), period[0] == '2' ? 20.0f : 0.0f);
    }
}

TEST_F(KeyFrameAction, LongTimesInShortLoopsAreReachedWithoutStepsPerTurn)
{
    // 2e9 ms into a 30 ms loop: 2e9 mod 30 = 20 ms into the turn.
    CActionAnimator* state = addStateFromXml(
        node, moveState(" TimeShift=\"2000000000\"", frame("t=\"0\"", 0) + frame("t=\"30\" i=\"0\" g=\"0\"", 30)));
    node->playState(core::NameId("Move"));
    EXPECT_FLOAT_EQ(x(), 20.0f);

    // A loop that passes two jumps back per turn (7 -> 4, 5 -> 0) and a
    // jump forward (2 -> 6): it still comes to rest at once.
    node->clearStates();
    std::string frames;
    const char* attributes[] = {"t=\"0\"",        "t=\"10\" i=\"0\"",       "t=\"10\" i=\"0\" g=\"6\"",
                                "t=\"10\" i=\"0\"", "t=\"10\" i=\"0\"",       "t=\"10\" i=\"0\" g=\"0\"",
                                "t=\"10\" i=\"0\"", "t=\"10\" i=\"0\" g=\"4\""};
    for (int k = 0; k < 8; ++k)
        frames += frame(attributes[k], static_cast<f32>(k));
    state = addStateFromXml(node, moveState(" TimeShift=\"2000000000\"", frames));
    node->playState(core::NameId("Move"));
    CBaseAction* slide = state->getActions()[0].get();
    auto* keyFrames = nodeCast<CKeyFrameAction>(slide);
    ASSERT_NE(keyFrames, nullptr);
    EXPECT_LT(keyFrames->getTimeInFrame(), 10.0f);
    advance(0xFFFFFFF0u);
    EXPECT_LT(keyFrames->getTimeInFrame(), 10.0f);
    EXPECT_TRUE(slide->isAttached());
}

namespace
{
// One call of an animated property's setter: the property and the bits of
// the value it was given.
struct SSetterCall
{
    std::string property;
    std::vector<u32> bits;
    bool operator==(const SSetterCall& other) const = default;
};

// A node whose animated properties record every setter call, one property
// per plain value class and an int (which key frames always interpolate
// through its value objects).
class CRecordingNode : public CBaseNode
{
    KETRA_DECLARE_PROPERTIES()

public:
    explicit CRecordingNode(CBaseNode* parent) : CBaseNode(content::SContentRef(), parent, nullptr) { drop(); }

    std::vector<SSetterCall> calls;
};

const char* const kRecordedNames[] = {"Slide", "Shade", "Fade", "Glow", "Offset", "Level"};

template <class T, int Slot>
void recordSetter(IObjectWithProperties* object, const PropertyDataPtr& value)
{
    const T typed = readPropertyValue<T>(value);
    std::vector<u32> bits((sizeof(T) + 3) / 4, 0u);
    std::memcpy(bits.data(), &typed, sizeof(T));
    static_cast<CRecordingNode*>(object)->calls.push_back({kRecordedNames[Slot], bits});
}

KETRA_PROPERTIES_BEGIN(CRecordingNode, CBaseNode)
KETRA_PROPERTY("Slide", (recordSetter<core::vector3df, 0>), nullptr)
KETRA_PROPERTY("Shade", (recordSetter<video::SColor, 1>), nullptr)
KETRA_PROPERTY("Fade", (recordSetter<f32, 2>), nullptr)
KETRA_PROPERTY("Glow", (recordSetter<video::SColorf, 3>), nullptr)
KETRA_PROPERTY("Offset", (recordSetter<core::vector2df, 4>), nullptr)
KETRA_PROPERTY("Level", (recordSetter<s32, 5>), nullptr)
KETRA_PROPERTIES_END()

// The same value class under another type: key frames holding such values
// are interpolated by the value objects themselves, as every value was
// before playback kept its own copy of the plain ones.
template <class Base>
class CThroughObjects : public Base
{
public:
    using Base::Base;
    IPropertyData* clone() const override { return new CThroughObjects(this->value); }
};

PropertyDataPtr throughObjects(const PropertyDataPtr& value)
{
    IPropertyData* v = value.get();
    if (auto* x = dynamic_cast<CPropertyDataVector3d*>(v))
        return PropertyDataPtr(new CThroughObjects<CPropertyDataVector3d>(x->value));
    if (auto* x = dynamic_cast<CPropertyDataColor*>(v))
        return PropertyDataPtr(new CThroughObjects<CPropertyDataColor>(x->value));
    if (auto* x = dynamic_cast<CPropertyDataFloat*>(v))
        return PropertyDataPtr(new CThroughObjects<CPropertyDataFloat>(x->value));
    if (auto* x = dynamic_cast<CPropertyDataColorf*>(v))
        return PropertyDataPtr(new CThroughObjects<CPropertyDataColorf>(x->value));
    if (auto* x = dynamic_cast<CPropertyDataVector2d*>(v))
        return PropertyDataPtr(new CThroughObjects<CPropertyDataVector2d>(x->value));
    return value.clone();
}

// Every curve 0..30 once, a held segment and a loop back to key frame 1,
// over the given properties; values(k, a, b) are key frame k's value
// attributes, from two numbers that vary with k.
std::string everyCurveState(const std::string& properties,
                            const std::function<std::string(int k, f32 a, f32 b)>& values)
{
    std::string xml = "<State Name=\"Curves\"><Animator Type=\"KeyFrame\" Period=\"1\"><Properties>" + properties +
                      "</Properties>";
    for (int k = 0; k <= 33; ++k)
    {
        const f32 a = static_cast<f32>(k * 37 % 101) - 50.3f;
        const f32 b = static_cast<f32>(k * 53 % 89) * 0.37f;
        std::string attributes = "t=\"" + std::to_string(k == 0 ? 0 : 40 + 7 * k) + "\"";
        if (k >= 1 && k <= 31)
            attributes += " i=\"" + std::to_string(k - 1) + "\"";
        else if (k == 33)
            attributes += " i=\"4\" g=\"1\"";
        xml += "<KeyFrame " + attributes + values(k, a, b) + "/>";
    }
    return xml + "</Animator></State>";
}

std::string colourOf(int k)
{
    char colour[16];
    std::snprintf(colour, sizeof colour, "%08x", static_cast<unsigned>(0x9E3779B9u * static_cast<u32>(k + 1)));
    return colour;
}

// The recorded properties and one the node does not have.
std::string recordedCurveState()
{
    return everyCurveState(
        "<vector3d Name=\"Slide\" Value=\"0,0,0\"/><color Name=\"Shade\" Value=\"0\"/>"
        "<float Name=\"Missing\" Value=\"0\"/><float Name=\"Fade\" Value=\"0\"/>"
        "<colorf Name=\"Glow\" Value=\"0;0;0;0\"/><vector2d Name=\"Offset\" Value=\"0,0\"/>"
        "<int Name=\"Level\" Value=\"0\"/>",
        [](int k, f32 a, f32 b) {
            return " Value0=\"" + std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(a * b) +
                   "\" Value1=\"" + colourOf(k) + "\" Value2=\"1\" Value3=\"" + std::to_string(b - a) +
                   "\" Value4=\"" + std::to_string(b / 89.0f) + ";" + std::to_string(a / 51.0f) + ";0.5;" +
                   std::to_string(b) + "\" Value5=\"" + std::to_string(a) + "," + std::to_string(-b) +
                   "\" Value6=\"" + std::to_string(k * 1000 - 7000) + "\"";
        });
}

// Gives an action's working values and key values derived classes, so that
// its playback goes through the value objects and the setters.
void playThroughObjects(CKeyFrameAction* action)
{
    CPropertyContainer* working = action->getProperties();
    for (u32 p = 0; p < working->getCount(); ++p)
    {
        working->setByIndex(p, throughObjects(working->getByIndex(p)));
        for (u32 k = 0; k < action->getKeyFrameCount(); ++k)
            action->setKeyFrameValue(k, p, throughObjects(action->getKeyFrame(k).values[p]));
    }
}
// Two plain nodes in the scene play the state's "Curves", the second one
// through the value objects.
void playTwins(CSceneNode* scene, const std::string& xml, CBaseNode* (&nodes)[2], CKeyFrameAction* (&actions)[2])
{
    for (int n = 0; n < 2; ++n)
    {
        nodes[n] = new CBaseNode(content::SContentRef(), scene, nullptr);
        nodes[n]->drop(); // held by the scene
        CActionAnimator* state = addStateFromXml(nodes[n], xml);
        actions[n] = nodeCast<CKeyFrameAction>(state->getActions()[0].get());
        ASSERT_NE(actions[n], nullptr);
    }
    playThroughObjects(actions[1]);
    for (CBaseNode* n : nodes)
        n->playState(core::NameId("Curves"));
}

// A value's bytes, for comparing floats bit for bit.
template <class T>
std::vector<u8> bits(const T& value)
{
    std::vector<u8> out(sizeof value);
    std::memcpy(out.data(), &value, sizeof value);
    return out;
}

// A matrix's elements and its identity flag, which follows them: the bytes
// after the flag are padding, which a copy of a whole matrix brings along
// from wherever it was built.
std::vector<u8> bits(const core::matrix4& value)
{
    static_assert(sizeof(value.M) == 16 * sizeof(f32));
    std::vector<u8> out(sizeof value.M + sizeof(bool));
    std::memcpy(out.data(), &value, out.size());
    return out;
}
} // namespace

TEST_F(KeyFrameAction, PlaybackGivesTheValueObjectsResultsToTheBit)
{
    // Two nodes play the same state; the second one's key frames and
    // working values are of derived classes, so its playback goes through
    // the value objects.  Both must see the same setter calls with the same
    // bits, in the same order.
    CRecordingNode* plain = new CRecordingNode(scene.get());
    CRecordingNode* objects = new CRecordingNode(scene.get());
    CKeyFrameAction* actions[2] = {};
    CRecordingNode* nodes[2] = {plain, objects};
    for (int n = 0; n < 2; ++n)
    {
        CActionAnimator* state = addStateFromXml(nodes[n], recordedCurveState());
        actions[n] = nodeCast<CKeyFrameAction>(state->getActions()[0].get());
        ASSERT_NE(actions[n], nullptr);
    }
    playThroughObjects(actions[1]);
    CPropertyContainer* working = actions[1]->getProperties();
    for (CRecordingNode* n : nodes)
        n->playState(core::NameId("Curves"));

    u32 seed = 12345;
    for (int step = 0; step < 1500; ++step)
    {
        seed = seed * 1664525u + 1013904223u;
        advance(1 + (seed >> 24) % 23);
        if (step == 700)
        {
            // A key frame's value changed while playing, as the game aims
            // its projectiles.
            const PropertyDataPtr aim = CPropertyDataVector3d::create(core::vector3df(12.5f, -3.25f, 0.1f));
            actions[0]->setKeyFrameValue(9, 0, aim);
            actions[1]->setKeyFrameValue(9, 0, throughObjects(aim));
        }
    }
    ASSERT_GT(plain->calls.size(), 5000u);
    ASSERT_EQ(plain->calls.size(), objects->calls.size());
    for (size_t c = 0; c < plain->calls.size(); ++c)
        ASSERT_EQ(plain->calls[c], objects->calls[c]) << "setter call " << c << " of " << plain->calls[c].property;
    for (u32 p = 0; p < working->getCount(); ++p)
        EXPECT_EQ(propertyToString(actions[0]->getProperties()->getByIndex(p)),
                  propertyToString(working->getByIndex(p)))
            << "working value " << p;
}

TEST_F(KeyFrameAction, TheNodesTransformAndTintTakeTheValueObjectsResultsToTheBit)
{
    // Playback writes a node's own Position, Rotation, Scale and TintColor
    // directly, and leaves them unmarked when they hold those very bits
    // already (Rotation repeats over pairs of key frames, and its x over
    // fours); PivotPoint goes
    // through its setter.  A second node plays the state through the value
    // objects and setters: after every step both must hold the same values
    // and, brought up to date where marked as a render walk does, the same
    // absolute transform and tint.
    const std::string xml = everyCurveState(
        "<vector3d Name=\"Position\" Value=\"0,0,0\"/><vector3d Name=\"Rotation\" Value=\"0,0,0\"/>"
        "<vector3d Name=\"Scale\" Value=\"1,1,1\"/><color Name=\"TintColor\" Value=\"ffffffff\"/>"
        "<vector2d Name=\"PivotPoint\" Value=\"0,0\"/>",
        [](int k, f32 a, f32 b) {
            return " Value0=\"" + std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(a * b) +
                   "\" Value1=\"" + std::to_string(k / 4 * 17 % 90) + ",0," + std::to_string(k / 2 * 0.25f) +
                   "\" Value2=\"" + std::to_string(b / 29.0f + 0.5f) + "," + std::to_string(a / 51.0f) +
                   ",1\" Value3=\"" + colourOf(k) + "\" Value4=\"" + std::to_string(a / 7.0f) + "," +
                   std::to_string(-b) + "\"";
        });
    CBaseNode* nodes[2] = {};
    CKeyFrameAction* actions[2] = {};
    ASSERT_NO_FATAL_FAILURE(playTwins(scene.get(), xml, nodes, actions));
    u32 seed = 777;
    for (int step = 0; step < 1500; ++step)
    {
        seed = seed * 1664525u + 1013904223u;
        advance(1 + (seed >> 24) % 23);
        for (CBaseNode* n : nodes)
        {
            if (n->isTransformDirty())
                n->updateAbsoluteTransformationNow();
            if (n->isTintDirty())
                n->updateAbsoluteTintColor();
        }
        ASSERT_EQ(bits(nodes[0]->getPosition()), bits(nodes[1]->getPosition())) << "step " << step;
        ASSERT_EQ(bits(nodes[0]->getRotation()), bits(nodes[1]->getRotation())) << "step " << step;
        ASSERT_EQ(bits(nodes[0]->getScale()), bits(nodes[1]->getScale())) << "step " << step;
        ASSERT_EQ(nodes[0]->getTintColor().color, nodes[1]->getTintColor().color) << "step " << step;
        ASSERT_EQ(bits(nodes[0]->getPivotPoint()), bits(nodes[1]->getPivotPoint())) << "step " << step;
        ASSERT_EQ(bits(nodes[0]->getAbsoluteTransformation()), bits(nodes[1]->getAbsoluteTransformation()))
            << "step " << step;
        ASSERT_EQ(nodes[0]->getAbsoluteTintColor().color, nodes[1]->getAbsoluteTintColor().color) << "step " << step;
    }
    EXPECT_NE(nodes[0]->getPosition(), core::vector3df(0, 0, 0));
}

TEST_F(KeyFrameAction, DirectPlaybackFollowsWhatChangesAroundItWhilePlaying)
{
    // As above, one node played directly and one through the value objects,
    // while between steps the key values, the working value objects, other
    // containers and the node's own values change from outside: after
    // every step both nodes and both containers' working values hold the
    // same bits.
    const std::string xml = everyCurveState(
        "<vector3d Name=\"Position\" Value=\"0,0,0\"/><vector3d Name=\"Scale\" Value=\"1,1,1\"/>"
        "<color Name=\"TintColor\" Value=\"ffffffff\"/>",
        [](int k, f32 a, f32 b) {
            return " Value0=\"" + std::to_string(a) + "," + std::to_string(b) + ",0\" Value1=\"" +
                   std::to_string(b / 29.0f + 0.5f) + "," + std::to_string(a / 51.0f) + ",1\" Value2=\"" +
                   colourOf(k) + "\"";
        });
    CBaseNode* nodes[2] = {};
    CKeyFrameAction* actions[2] = {};
    ASSERT_NO_FATAL_FAILURE(playTwins(scene.get(), xml, nodes, actions));
    auto colourValue = [](const PropertyDataPtr& value) { return readPropertyValue<video::SColor>(value).color; };
    CPropertyContainer unrelated;
    u32 seed = 4242;
    for (int step = 0; step < 1200; ++step)
    {
        seed = seed * 1664525u + 1013904223u;
        switch (step % 50)
        {
            case 7: // a key value aimed anew
            {
                const PropertyDataPtr aim =
                    CPropertyDataVector3d::create(core::vector3df(static_cast<f32>(step), -3.25f, 0.0f));
                const u32 k = static_cast<u32>(step / 50 % 33 + 1);
                actions[0]->setKeyFrameValue(k, 0, aim);
                actions[1]->setKeyFrameValue(k, 0, throughObjects(aim));
                break;
            }
            case 19: // a working value object replaced
                for (CKeyFrameAction* action : actions)
                {
                    CPropertyContainer* working = action->getProperties();
                    const u32 p = static_cast<u32>(step / 50 % 3);
                    working->setByIndex(p, working->getByIndex(p).clone());
                }
                break;
            case 23: // another container changed
                unrelated.setFloat("Other", static_cast<f32>(step));
                break;
            case 31: // the node moved and tinted by hand
                for (CBaseNode* n : nodes)
                {
                    n->setPosition(core::vector3df(1.0f, 2.0f, 3.0f));
                    n->setTintColor(video::SColor(0x12345678u));
                }
                break;
            default:
                break;
        }
        advance(1 + (seed >> 24) % 23);
        ASSERT_EQ(bits(nodes[0]->getPosition()), bits(nodes[1]->getPosition())) << "step " << step;
        ASSERT_EQ(bits(nodes[0]->getScale()), bits(nodes[1]->getScale())) << "step " << step;
        ASSERT_EQ(nodes[0]->getTintColor().color, nodes[1]->getTintColor().color) << "step " << step;
        const CPropertyContainer* working[2] = {actions[0]->getProperties(), actions[1]->getProperties()};
        ASSERT_EQ(bits(readPropertyValue<core::vector3df>(working[0]->getByIndex(0))),
                  bits(readPropertyValue<core::vector3df>(working[1]->getByIndex(0))))
            << "step " << step;
        ASSERT_EQ(bits(readPropertyValue<core::vector3df>(working[0]->getByIndex(1))),
                  bits(readPropertyValue<core::vector3df>(working[1]->getByIndex(1))))
            << "step " << step;
        ASSERT_EQ(colourValue(working[0]->getByIndex(2)), colourValue(working[1]->getByIndex(2))) << "step " << step;
    }
}

namespace
{
// A node whose "Slide" setter reaches back into the action playing it: it
// gives the action's container a new working value, makes the action seek
// (which calls the setter again from inside), then reads the value it was
// handed once more.
class CReentrantNode : public CBaseNode
{
    KETRA_DECLARE_PROPERTIES()

public:
    explicit CReentrantNode(CBaseNode* parent) : CBaseNode(content::SContentRef(), parent, nullptr) { drop(); }

    static void slideSetter(IObjectWithProperties* object, const PropertyDataPtr& value)
    {
        CReentrantNode* node = static_cast<CReentrantNode*>(object);
        const core::vector3df before = readPropertyValue<core::vector3df>(value);
        if (node->action && node->depth == 0)
        {
            ++node->depth;
            node->action->getProperties()->setByIndex(0, CPropertyDataVector3d::create(core::vector3df(-1, -1, -1)));
            node->action->seek(node->action->getTime() + 5.0f, true);
            --node->depth;
            node->handed.push_back({before, readPropertyValue<core::vector3df>(value)});
        }
    }

    CKeyFrameAction* action = nullptr;
    int depth = 0;
    std::vector<std::pair<core::vector3df, core::vector3df>> handed;
};

KETRA_PROPERTIES_BEGIN(CReentrantNode, CBaseNode)
KETRA_PROPERTY("Slide", (&CReentrantNode::slideSetter), nullptr)
KETRA_PROPERTIES_END()
} // namespace

TEST_F(KeyFrameAction, ASetterThatReplacesAndReplaysItsActionKeepsTheValueItWasHanded)
{
    CReentrantNode* reentrant = new CReentrantNode(scene.get());
    CActionAnimator* state = addStateFromXml(
        reentrant, "<State Name=\"Move\"><Animator Type=\"KeyFrame\" Period=\"1\"><Properties><vector3d Name=\"Slide\" "
                   "Value=\"0,0,0\"/></Properties><KeyFrame t=\"0\" Value0=\"0,0,0\"/>"
                   "<KeyFrame t=\"100\" i=\"0\" Value0=\"100,0,0\"/><KeyFrame t=\"100\" i=\"0\" g=\"0\" "
                   "Value0=\"0,0,0\"/></Animator></State>");
    reentrant->action = nodeCast<CKeyFrameAction>(state->getActions()[0].get());
    ASSERT_NE(reentrant->action, nullptr);
    reentrant->playState(core::NameId("Move"));
    for (int step = 0; step < 60; ++step)
        advance(7);
    // Each outer call kept its value alive and unchanged through the
    // replacement and the nested playback (the sanitizer tree checks the
    // reads), and playback went on along the key frames.
    ASSERT_GE(reentrant->handed.size(), 60u);
    f32 furthest = 0.0f;
    for (const auto& [before, after] : reentrant->handed)
    {
        EXPECT_EQ(before, after);
        furthest = std::max(furthest, before.x);
    }
    EXPECT_GT(furthest, 50.0f);
}

TEST_F(KeyFrameAction, StepsLandingOnKeyFramesGiveTheValueObjectsResultsToTheBit)
{
    // Steps that end on a key frame, or cross one into an eased, a linear
    // or a held segment (or several, and more than a turn of the loop, in
    // one step), and the loop's jump back: the node played directly
    // and its twin played through the value objects hold the same bits in
    // the node and in the working values after every step.
    const std::string xml =
        "<State Name=\"Curves\"><Animator Type=\"KeyFrame\" Period=\"1\"><Properties>"
        "<vector3d Name=\"Position\" Value=\"0,0,0\"/><color Name=\"TintColor\" Value=\"ffffffff\"/></Properties>"
        "<KeyFrame t=\"0\" Value0=\"-0.0,3.5,0\" Value1=\"ffffffff\"/>"
        "<KeyFrame t=\"60\" i=\"18\" Value0=\"40.25,-20,1e-40\" Value1=\"80ff40ff\"/>"
        "<KeyFrame t=\"60\" i=\"0\" Value0=\"-7,0.1,-0.0\" Value1=\"10203040\"/>"
        "<KeyFrame t=\"60\" Value0=\"3,3,3\" Value1=\"ff00ff00\"/>"
        "<KeyFrame t=\"60\" i=\"4\" g=\"1\" Value0=\"0,-1,2\" Value1=\"00ffffff\"/>"
        "</Animator></State>";
    auto colourValue = [](const PropertyDataPtr& value) { return readPropertyValue<video::SColor>(value).color; };
    for (const u32 stepMs : {20u, 30u, 60u, 7u, 45u, 130u, 250u})
    {
        SCOPED_TRACE(stepMs);
        CBaseNode* nodes[2] = {};
        CKeyFrameAction* actions[2] = {};
        ASSERT_NO_FATAL_FAILURE(playTwins(scene.get(), xml, nodes, actions));
        for (int step = 0; step < 60; ++step)
        {
            advance(stepMs);
            ASSERT_EQ(bits(nodes[0]->getPosition()), bits(nodes[1]->getPosition())) << "step " << step;
            ASSERT_EQ(nodes[0]->getTintColor().color, nodes[1]->getTintColor().color) << "step " << step;
            const CPropertyContainer* working[2] = {actions[0]->getProperties(), actions[1]->getProperties()};
            ASSERT_EQ(bits(readPropertyValue<core::vector3df>(working[0]->getByIndex(0))),
                      bits(readPropertyValue<core::vector3df>(working[1]->getByIndex(0))))
                << "step " << step;
            ASSERT_EQ(colourValue(working[0]->getByIndex(1)), colourValue(working[1]->getByIndex(1)))
                << "step " << step;
        }
        for (CBaseNode* n : nodes)
            n->removeFromParent();
    }
}

TEST_F(KeyFrameAction, ActionsPlayingAlikeKeepTheirOwnValuesWhenOneOfThemChanges)
{
    // Four nodes loop an eased move and a fade; the fourth's middle key
    // frame differs from the start, and the second's is aimed at the same
    // values while playing.  However the actions' laid-out segments are
    // kept, each node must follow its own key frames only: the first and
    // the third stay alike throughout, the second moves as the first until
    // its change and as the fourth after it.
    auto loop = [](const std::string& middle) {
        return "<State Name=\"Move\"><Animator Type=\"KeyFrame\"><Properties>"
               "<vector3d Name=\"Position\" Value=\"0,0,0\"/><color Name=\"TintColor\" Value=\"0\"/></Properties>"
               "<KeyFrame t=\"0\" Value0=\"0,0,0\" Value1=\"ffffffff\"/>"
               "<KeyFrame t=\"300\" i=\"18\" " +
               middle +
               "/><KeyFrame t=\"300\" i=\"0\" g=\"0\" Value0=\"0,0,0\" Value1=\"ffffffff\"/></Animator></State>";
    };
    const std::string near = "Value0=\"40,-20,0\" Value1=\"80ffffff\"";
    const std::string far = "Value0=\"90,15,0\" Value1=\"20ffffff\"";
    CBaseNode* nodes[4] = {};
    CKeyFrameAction* actions[4] = {};
    for (int n = 0; n < 4; ++n)
    {
        nodes[n] = new CBaseNode(content::SContentRef(), scene.get(), nullptr);
        nodes[n]->drop(); // held by the scene
        CActionAnimator* state = addStateFromXml(nodes[n], loop(n == 3 ? far : near));
        actions[n] = nodeCast<CKeyFrameAction>(state->getActions()[0].get());
        ASSERT_NE(actions[n], nullptr);
    }
    for (CBaseNode* n : nodes)
        n->playState(core::NameId("Move"));
    auto same = [](const CBaseNode* a, const CBaseNode* b) {
        return bits(a->getPosition()) == bits(b->getPosition()) && a->getTintColor() == b->getTintColor();
    };
    bool apart = false;
    for (int step = 0; step < 240; ++step)
    {
        if (step == 60)
        {
            actions[1]->setKeyFrameValue(1, 0, CPropertyDataVector3d::create(core::vector3df(90.0f, 15.0f, 0.0f)));
            actions[1]->setKeyFrameValue(1, 1, CPropertyDataColor::create(video::SColor(0x20FFFFFFu)));
        }
        advance(7 + static_cast<u32>(step % 13));
        ASSERT_TRUE(same(nodes[0], nodes[2])) << "step " << step;
        ASSERT_TRUE(same(nodes[1], nodes[step < 60 ? 0 : 3])) << "step " << step;
        apart |= !same(nodes[0], nodes[3]);
    }
    EXPECT_TRUE(apart);
}
