#pragma once

#include "engine/core/Array.h"
#include "engine/core/PropertyData.h"
#include "engine/scene/BaseAction.h"

namespace ketra
{
class CPropertyContainer;
}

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
class CKeyFrameAction : public CBaseAction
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
    CPropertyContainer* getProperties() const { return m_properties; }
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
    void applyFrame(s32 k);
    void interpolate(s32 k, u32 ms);
    void setNodeValue(u32 property);
    // Refuses jumps out of range and loops that take no time (log lines).
    void checkJumps();

    core::array<s32> m_propertyMap;
    // The node's setter per animated property (null: none), looked up with
    // the map for m_settersNode.
    core::array<PropertySetter> m_setters;
    const CBaseNode* m_settersNode = nullptr;
    core::array<SKeyFrame> m_keyFrames;
    s32 m_frameIndex = 0;
    f32 m_timeInFrame = 0.0f;
    CPropertyContainer* m_properties = nullptr;
    s32 m_timeShift = 0;
    f32 m_speed = 1.0f;
};

void registerKeyFrameActionType(class CNodeFactory* factory);
} // namespace ketra::scene
