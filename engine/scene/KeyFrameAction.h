#pragma once

#include <memory>
#include <vector>

#include "engine/core/Array.h"
#include "engine/core/Color.h"
#include "engine/core/Easing.h"
#include "engine/core/PropertyData.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Vector3d.h"
#include "engine/scene/BaseAction.h"

namespace ketra
{
class CPropertyContainer;
class CPropertyDataColor;
class CPropertyDataVector3d;
} // namespace ketra

namespace ketra::scene
{
// One key frame: a value per animated property (in the order of the
// action's properties container), the time from the previous key frame, an
// optional jump and the interpolation of the segment that ends here.
struct SKeyFrame
{
    core::array<PropertyDataPtr> values;
    // Milliseconds from the previous key frame (the first one's counts only
    // for the total length).
    u32 t = 0;
    // When the animation reaches this key frame it continues from key frame
    // g (an earlier one makes a loop); -1 = none.
    s32 g = -1;
    // -1 = none (the previous values hold until this key frame), 0 = linear,
    // 1..30 = easing curve.
    s32 i = -1;
};

// Moves reflected properties of a node through key frames with per-segment
// easing, loops (jumps back) and a start offset.  Runs as a task of the
// scene's scheduler and reports its end once: when it reaches its last key
// frame, or (looped) the first time it jumps back.
class CKeyFrameAction final : public CBaseAction
{
    KETRA_TYPE_IDENTITY(EAT_KEY_FRAME, CBaseAction, "KeyFrame", "KeyFrame")

public:
    CKeyFrameAction();
    ~CKeyFrameAction() override;

    // Maps the animated properties to the node's descriptors by exact name
    // (-1 for names the node lacks) and rewinds to key frame 0.
    void setNode(CBaseNode* node) override;
    // Time 0 means the start offset ("TimeShift"; a negative one picks a
    // random start within the animation).
    void seek(f32 timeMs, bool apply) override;
    // Milliseconds from the start of the animation to the current position.
    f32 getTime() const override;
    // The sum of the key frames' times.
    s32 getDuration() const override;
    // With jumpToEnd the last key frame is applied first.
    void stop(bool jumpToEnd, bool notify) override;

    bool deserialize(io::IXmlReader* reader, content::CContentManager* contentManager,
                     const core::stringw& elementName) override;
    void serialize(io::IXmlWriter* writer, const core::stringw& elementName) const override;
    // Shares the key frames' value objects (playback only reads them).
    CBaseAction* clone() const override;

    bool update(u32 elapsedMs) override;

    // ---- editing ------------------------------------------------------

    // Appends a copy that shares the key frame's values.  A jump outside
    // the key frames, or one that closes a loop taking no time, is refused
    // (log line; the key frame is added without its jump).
    void addKeyFrame(const SKeyFrame& keyFrame);
    // Ignores an index out of range.
    void removeKeyFrame(u32 index);
    // Replaces one value of a key frame (this action's frame only; the
    // value objects it shared stay as they were).  False when the frame or
    // the value is out of range.
    bool setKeyFrameValue(u32 index, u32 valueIndex, const PropertyDataPtr& value);
    u32 getKeyFrameCount() const { return m_keyFrames.size(); }
    const SKeyFrame& getKeyFrame(u32 index) const { return m_keyFrames[index]; }
    // Makes the container the animated properties (grabbed; null for none)
    // and rebuilds the key frames' values for it: values of properties that
    // both containers name move along, the others start from one clone of
    // the new container's value.
    void setProperties(CPropertyContainer* properties);
    CPropertyContainer* getProperties() const { return m_properties.get(); }
    // Descriptor index per animated property (-1: the node has none).
    const core::array<s32>& getPropertyMap() const { return m_propertyMap; }

    s32 getFrameIndex() const { return m_frameIndex; }
    f32 getTimeInFrame() const { return m_timeInFrame; }
    s32 getTimeShift() const { return m_timeShift; }
    void setTimeShift(s32 shiftMs) { m_timeShift = shiftMs; }

    // Walks frameIndex and time (milliseconds past that key frame) over the
    // key frames whose times have passed, following jumps; true when a jump
    // went back (a loop).
    bool advance(s32& frameIndex, f32& time) const;

private:
    // The timing of a key frame, kept apart from its values so that walking
    // the key frames reads one short array.
    struct SFrameTiming
    {
        u32 t = 0;
        s32 g = -1;
        s32 i = -1;
    };

    // How playback writes one animated property.
    enum ETrackKind : u8
    {
        ETK_UNMAPPED, // the node has no such property
        ETK_VALUES,   // through the key frames' value objects
        ETK_FLOAT,    // the value classes below: from the flat key values
        ETK_COLOR,
        ETK_COLORF,
        ETK_VECTOR2D,
        ETK_VECTOR3D,
    };

    // How a track's value reaches the node: the node's own setters of the
    // transform and tint are called directly (and not at all when the value
    // is the node's already), every other one through its setter.
    enum ETrackWrite : u8
    {
        ETW_SETTER,
        ETW_POSITION,
        ETW_ROTATION,
        ETW_SCALE,
        ETW_TINT,
    };

    // One animated property as playback reaches it without going through
    // the container and the key frames' value objects.
    struct STrack
    {
        PropertySetter setter = nullptr;
        // The container's working value, held here as well: the setters
        // are handed this holder, which nothing replaces while a setter
        // runs (the tracks are neither made again nor patched then).
        PropertyDataPtr value;
        // First word of the property in a key frame's run of m_keyValues.
        u32 offset = 0;
        ETrackKind kind = ETK_UNMAPPED;
        ETrackWrite write = ETW_SETTER;
    };

    static constexpr u32 kSegmentVectors = 3;

    // A segment laid out, from the key frame it starts at to the next, as
    // a step inside it reads it: every mapped track is written directly
    // (the tint and the vectors of the transform) and each of those
    // properties has one track at most, so the tracks may be played in any
    // order.  The segments of an animation are laid out together, once:
    // crossing a key frame moves to the next one.
    struct SSegment
    {
        // The next key frame's time.
        f32 length = 0.0f;
        u32 lengthMs = 0;
        // The key frame playback goes on from once the segment's end is
        // passed: the next one, or where that one's jump leads.
        s32 next = 0;
        // The curve, 0..30; kHeldCurve: the values of the key frame stay.
        u8 curve = 0;
        // The jump at its end goes back (a loop).
        bool loops = false;
        // The curve's factor is in the samples (a sine curve sampled).
        bool factored = false;
        // The segment's time (and the sine curves' factor) at each whole
        // millisecond, null for a held segment or one too long to sample;
        // the curve's function for three values, null for a linear or a
        // held segment.
        const core::SEasingSample* samples = nullptr;
        core::EasingThreeFunction easeThree = nullptr;
        // The tint's two ends, taken apart, and the tint of the key frame
        // the segment starts at.
        video::SColor::SChannels tintFrom;
        video::SColor::SChannels tintTo;
        u32 tintWord = 0;
        // Per vector of the playback: its start (x, y, z) and its change
        // (end - start).
        f32 vectors[kSegmentVectors][6] = {};
    };

    // What every laid-out segment writes: the working values (their
    // tracks hold them) and where they go on the node.
    struct SPlayback
    {
        // The segments laid out, one per key frame but the last; null when
        // they are to be laid out again.
        const SSegment* segments = nullptr;
        CPropertyDataColor* tintValue = nullptr;
        CPropertyDataVector3d* vectorValues[kSegmentVectors] = {};
        // The container's revision the tracks were made for, and the count
        // of every container's revisions when that was last seen to hold.
        u64 revisionsOfAll = 0;
        u32 revision = 0;
        u32 segmentCount = 0;
        ETrackWrite vectorWrites[kSegmentVectors] = {};
        u8 vectorCount = 0;
        bool tinted = false;
    };
    static constexpr u8 kHeldCurve = 0xFF;

    // The whole of a step of update: walking the key frames, applying or
    // interpolating, the end and the end report.
    [[gnu::noinline]] bool step(u32 elapsedMs);
    // A step through the segments laid out, past the start of the one it
    // ends in: what step does there, without its checks, calling nothing
    // that could release the action.  False, with nothing changed, for a
    // step that needs step.
    // revisionsOfAll is CPropertyContainer::getRevisionsOfAll().
    bool stepLaidOut(u32 elapsedMs, u64 revisionsOfAll);
    // stepLaidOut's step that passes the end of its segment, to time.
    [[gnu::noinline]] bool crossLaidOut(f32 time);
    // A step through step's walk and playing alone, for a step that needs
    // nothing else: every track written directly, not ending the action,
    // not reporting a loop.  It then calls nothing outside the action and
    // its node.  False, with nothing changed, for a step that needs step.
    [[gnu::noinline]] bool stepQuietly(u32 elapsedMs);
    // The scheduler's run function of key-frame actions: a row of them is
    // stepped in one loop as long as each step calls nothing outside the
    // action and its node.
    static u32 runTasks(core::STaskEntry* entries, u32 count, core::STaskRun& run);
    // The segment's tracks ms milliseconds into it.
    void playSegment(const SSegment& segment, u32 ms);
    void playVector(const SSegment& segment, u32 n, core::SEasingSample at);
    [[gnu::noinline]] void playMoreVectors(const SSegment& segment, core::SEasingSample at);
    // applyFrame of the key frame the segment starts at, where applyFrame
    // would store the key values in the working values in place and write
    // them directly; false, with nothing changed, elsewhere.
    bool applySegmentStart(const SSegment& segment);
    // Lays out the segments when they are not, and their tracks are all
    // written directly, one per property; else none.
    void layOutSegments()
    {
        if (!m_playback.segments)
            layOutAllSegments();
    }
    [[gnu::noinline]] void layOutAllSegments();
    // The run of segments laid out the same way by another action, when
    // one is still played; else the run itself, kept for the next.  Every
    // action reads them alone and often: one run in the caches serves all.
    static std::shared_ptr<const std::vector<SSegment>> shareSegments(std::vector<SSegment>&& segments);
    // The tracks (and with them the segment) are to be made again.
    void dropTracks()
    {
        m_tracksValid = false;
        m_playback.segments = nullptr;
    }
    void applyFrame(s32 k);
    void interpolate(s32 k, u32 ms);
    // One property of a segment through the value objects.
    void interpolateValues(const SKeyFrame& from, const SKeyFrame& next, u32 p, s32 easing, f32 s);
    // One property of a segment from the flat key values.
    void interpolateTrack(const STrack& track, s32 k, s32 easing, f32 s);
    // Its value into the track's working value, and into the node for a
    // track written directly; true when the setter is still to be called.
    bool playTrack(const STrack& track, s32 k, s32 easing, f32 s);
    // Writes a key value of the track (its words in m_keyValues) into the
    // track's working value.
    static void storeKeyValue(const STrack& track, const u32* words);
    // Hands the track's working value to the node: written directly for
    // the node's own transform and tint, else through the setter.
    void setTrackValue(const STrack& track);
    // The direct write of a track's working value, for a track whose write
    // is not ETW_SETTER.
    void writeNodeValue(const STrack& track) const;
    void writeNodeTint(video::SColor tint) const;
    void writeNodeVector(ETrackWrite write, const core::vector3df& value) const;
    void setNodeValue(u32 property);
    // Refuses jumps out of range and loops that take no time (log lines).
    void checkJumps();
    // Copies the key frames' timings after the key frames changed.
    void updateTimings();
    // True when the tracks were made for this node, this container and
    // its present value objects.
    bool tracksReady() const;
    // Makes the tracks again when they are not ready; false when playback
    // must go through the value objects (no node, a property map kept
    // from another node, or asked from inside one of this action's
    // setters).
    bool prepareTracks();

    // What a step reads comes first, next to the action's node and task
    // fields, so that it lies in few cache lines.
    SPlayback m_playback;
    s32 m_frameIndex = 0;
    f32 m_timeInFrame = 0.0f;
    f32 m_speed = 1.0f;

    u32 m_valueStride = 0;
    // Setters of tracks running now (a setter may reach this action again).
    u32 m_settersRunning = 0;
    core::ref_ptr<CPropertyContainer> m_properties;
    bool m_tracksValid = false;
    // Every mapped track is of a plain value class and written directly:
    // a step through such tracks calls no code outside the action and its
    // node, which could release the action.
    bool m_tracksDirect = false;
    u32 m_tracksRevision = 0;
    const CBaseNode* m_tracksNode = nullptr;
    const CPropertyContainer* m_tracksContainer = nullptr;
    core::array<SFrameTiming> m_timings;
    // Per animated property; made on first playback after the node, the
    // key frames or the container's value objects changed.
    core::array<STrack> m_tracks;
    // The key frames' values of the tracks of plain value classes, one run
    // of m_valueStride words per key frame, in key-frame order.
    core::array<u32> m_keyValues;
    core::array<SKeyFrame> m_keyFrames;
    core::array<s32> m_propertyMap;
    // The node's setter per animated property (null: none), looked up with
    // the map for m_settersNode.
    core::array<PropertySetter> m_setters;
    const CBaseNode* m_settersNode = nullptr;
    s32 m_timeShift = 0;

    // The segments laid out (m_playback.segments, when it is not null),
    // shared by every action that lays out the same run.
    std::shared_ptr<const std::vector<SSegment>> m_segments;
};

void registerKeyFrameActionType(class CNodeFactory* factory);
} // namespace ketra::scene
