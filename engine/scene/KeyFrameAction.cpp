#include "engine/scene/KeyFrameAction.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <mutex>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>

#include "engine/core/Easing.h"
#include "engine/core/Logger.h"
#include "engine/core/PropertyAdapters.h"
#include "engine/core/PropertyContainer.h"
#include "engine/core/PropertyDataValues.h"
#include "engine/core/RandomGenerator.h"
#include "engine/core/RefPtr.h"
#include "engine/core/TaskScheduler.h"
#include "engine/core/XmlReader.h"
#include "engine/core/XmlWriter.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/scene/NodeFactory.h"

namespace ketra::scene
{
namespace
{
const core::stringw kKeyFrameProperties(u"Properties");
const core::stringw kKeyFrame(u"KeyFrame");
const core::stringw kPeriodAttribute(u"Period");
const core::stringw kTimeShiftAttribute(u"TimeShift");
const core::stringw kFrameTimeAttribute(u"t");
const core::stringw kFrameGroupAttribute(u"g");
const core::stringw kFrameEasingAttribute(u"i");

// Whole milliseconds of a playback time; times before the start count as 0.
u32 toMilliseconds(f32 time)
{
    if (!(time > 0.0f))
        return 0;
    if (time >= 4294967040.0f)
        return 0xFFFFFFFFu;
    return static_cast<u32>(time);
}

s32 toSignedMilliseconds(f32 time)
{
    if (std::isnan(time))
        return 0;
    if (time >= 2147483520.0f)
        return 0x7FFFFFFF;
    if (time <= -2147483648.0f)
        return static_cast<s32>(0x80000000u);
    return static_cast<s32>(time);
}

core::stringw valueAttributeName(u32 index)
{
    core::stringw name(u"Value");
    name += index;
    return name;
}

CBaseAction* createKeyFrameAction()
{
    return new CKeyFrameAction();
}

bool sameVectorBits(const core::vector3df& a, const core::vector3df& b)
{
    return std::bit_cast<u32>(a.x) == std::bit_cast<u32>(b.x) && std::bit_cast<u32>(a.y) == std::bit_cast<u32>(b.y) &&
           std::bit_cast<u32>(a.z) == std::bit_cast<u32>(b.z);
}
} // namespace

void registerKeyFrameActionType(CNodeFactory* factory)
{
    if (factory)
        factory->registerActionType(u"KeyFrame", &createKeyFrameAction);
}

CKeyFrameAction::CKeyFrameAction()
{
    setRunFunction(&runTasks);
}

CKeyFrameAction::~CKeyFrameAction() = default;

void CKeyFrameAction::setNode(CBaseNode* node)
{
    dropTracks();
    CBaseAction::setNode(node);
    if (!node || !m_properties)
        return;
    const PropertyDescriptorList& descriptors = node->getPropertyDescriptors();
    m_propertyMap.clear();
    m_setters.clear();
    for (u32 p = 0; p < m_properties->getCount(); ++p)
    {
        const s32 index = findPropertyDescriptor(descriptors, m_properties->getNameByIndex(p));
        m_propertyMap.push_back(index);
        m_setters.push_back(index >= 0 && static_cast<u32>(index) < descriptors.size()
                                ? descriptors[static_cast<u32>(index)].setter
                                : nullptr);
    }
    m_settersNode = node;
    m_frameIndex = 0;
    m_timeInFrame = 0.0f;
}

bool CKeyFrameAction::advance(s32& frameIndex, f32& time) const
{
    bool looped = false;
    const s32 count = static_cast<s32>(m_timings.size());
    // Whole turns of a loop are skipped at once: meeting a jump back a
    // second time gives the exact length of one turn (the key-frame times
    // passed since it was last taken), and the time left is reduced modulo
    // that length.  A long time in a short loop would otherwise take a step
    // per turn, and beyond float precision it would never shrink at all.
    u64 passed = 0;
    // Per key frame, +1 (0: not taken yet); on the stack for the usual
    // short animations, so that a turn of a loop allocates nothing.
    u64 passedAtJumpHere[16];
    core::array<u64> passedAtJumpOnHeap;
    u64* passedAtJump = nullptr;
    while (frameIndex + 1 < count)
    {
        const SFrameTiming& next = m_timings[static_cast<u32>(frameIndex + 1)];
        if (static_cast<f32>(next.t) > time)
            break;
        time -= static_cast<f32>(next.t);
        passed += next.t;
        ++frameIndex;
        // Jumps were checked when the key frames were read or added; one
        // out of range is passed over here all the same.
        const s32 g = m_timings[static_cast<u32>(frameIndex)].g;
        if (g >= 0 && g < count)
        {
            if (g < frameIndex)
            {
                looped = true;
                if (!passedAtJump)
                {
                    if (count <= 16)
                        passedAtJump = passedAtJumpHere;
                    else
                    {
                        passedAtJumpOnHeap.set_used(static_cast<u32>(count));
                        passedAtJump = passedAtJumpOnHeap.pointer();
                    }
                    std::fill(passedAtJump, passedAtJump + count, u64(0));
                }
                u64& seen = passedAtJump[frameIndex];
                if (seen != 0)
                {
                    const f32 turn = static_cast<f32>(passed + 1 - seen);
                    if (turn > 0.0f && time >= turn)
                        time = std::fmod(time, turn);
                }
                seen = passed + 1;
            }
            frameIndex = g;
        }
    }
    return looped;
}

void CKeyFrameAction::setNodeValue(u32 property)
{
    if (!m_node || property >= m_propertyMap.size() || m_propertyMap[property] < 0)
        return;
    // The setter found with the map when the map was made for this node,
    // else the node's descriptor (a map kept from another node).
    if (m_node == m_settersNode && property < m_setters.size())
    {
        // A holder of its own keeps the value alive through the setter.
        if (const PropertySetter setter = m_setters[property])
            setter(m_node, m_properties->getByIndex(property));
        return;
    }
    m_node->setPropertyByIndex(m_propertyMap[property], m_properties->getByIndex(property));
}

void CKeyFrameAction::applyFrame(s32 k)
{
    if (!m_properties || k < 0 || k >= static_cast<s32>(m_keyFrames.size()) || m_properties->getCount() == 0)
        return;
    const SKeyFrame& frame = m_keyFrames[static_cast<u32>(k)];
    const u32 count = m_properties->getCount();
    prepareTracks();
    for (u32 p = 0; p < count && p < m_propertyMap.size(); ++p)
    {
        if (m_propertyMap[p] < 0 || p >= frame.values.size() || !frame.values[p])
            continue;
        const bool ready = tracksReady() && p < m_tracks.size();
        if (ready && m_tracks[p].kind > ETK_VALUES && m_tracks[p].value->getReferenceCount() == 2)
        {
            // Only the container and the track hold the working value,
            // which is of the key frame's class: nobody can tell it from a
            // clone of the key frame's value, so it takes that value in
            // place.
            const STrack& track = m_tracks[p];
            storeKeyValue(track, m_keyValues.pointer() + static_cast<u32>(k) * m_valueStride + track.offset);
            setTrackValue(track);
            continue;
        }
        // The new working value is of the key frame's class, so the
        // property's track stays as it is with the new value object (the
        // tracks are made again later when a setter is running).
        m_properties->setByIndex(p, frame.values[p].clone());
        if (ready && m_settersRunning == 0)
        {
            m_tracks[p].value = m_properties->getByIndex(p);
            m_tracksRevision = m_properties->getRevision();
            m_playback.segments = nullptr; // they write the old value object
        }
        setNodeValue(p);
    }
}

void CKeyFrameAction::interpolate(s32 k, u32 ms)
{
    if (!m_properties)
        return;
    const s32 count = static_cast<s32>(m_keyFrames.size());
    if (k + 1 >= count || k + 1 <= 0 || ms == 0)
    {
        applyFrame(k);
        return;
    }
    const SFrameTiming& timing = m_timings[static_cast<u32>(k + 1)];
    const u32 elapsed = ms < timing.t ? ms : timing.t;
    if (elapsed == timing.t)
    {
        applyFrame(k + 1);
        return;
    }
    const s32 easing = timing.i;
    if (easing < 0 || easing > 30)
        return; // the values of key frame k stay
    const f32 s = static_cast<f32>(elapsed) / static_cast<f32>(timing.t);
    const SKeyFrame& from = m_keyFrames[static_cast<u32>(k)];
    const SKeyFrame& next = m_keyFrames[static_cast<u32>(k + 1)];
    bool ready = tracksReady() || prepareTracks();
    if (ready)
        for (u32 p = 0; p < m_tracks.size(); ++p)
            __builtin_prefetch(m_tracks[p].value.get(), 1);
    const u32 properties = m_properties->getCount();
    for (u32 p = 0; p < properties && p < m_propertyMap.size(); ++p)
    {
        // Asked again after every setter: one may have changed the action
        // or its container, and the rest then goes through the value
        // objects.  The direct writes touch only the node.
        if (ready && p < m_tracks.size())
        {
            const STrack& track = m_tracks[p];
            if (track.kind == ETK_UNMAPPED)
                continue;
            if (track.kind != ETK_VALUES)
            {
                interpolateTrack(track, k, easing, s);
                if (track.write == ETW_SETTER)
                    ready = tracksReady();
                continue;
            }
        }
        interpolateValues(from, next, p, easing, s);
        ready = tracksReady();
    }
}

void CKeyFrameAction::interpolateValues(const SKeyFrame& from, const SKeyFrame& next, u32 p, s32 easing, f32 s)
{
    if (m_propertyMap[p] < 0 || p >= from.values.size() || p >= next.values.size() || !from.values[p])
        return;
    // The container keeps the value alive while it is written.
    IPropertyData* out = m_properties->peekByIndex(p);
    bool changed = false;
    if (easing == 0)
        changed = from.values[p]->interpolate(next.values[p].get(), out, s);
    else
        changed = from.values[p]->interpolateEased(next.values[p].get(), out, s, static_cast<u32>(easing), 0.0f, 0.0f);
    if (changed)
        setNodeValue(p);
}

// Kept in the loop of interpolate, which is what every step runs.
[[gnu::always_inline]] inline void CKeyFrameAction::interpolateTrack(const STrack& track, s32 k, s32 easing, f32 s)
{
    if (playTrack(track, k, easing, s))
        setTrackValue(track);
}

[[gnu::always_inline]] inline bool CKeyFrameAction::playTrack(const STrack& track, s32 k, s32 easing, f32 s)
{
    // The same arithmetic as the value classes' interpolate and
    // interpolateEased (colours have no eased form: they go linearly).
    // A value written directly is compared with the node's as computed,
    // not read back from the working value just stored.
    const u32* a = m_keyValues.pointer() + static_cast<u32>(k) * m_valueStride + track.offset;
    const u32* b = a + m_valueStride;
    auto f = [](const u32* words, u32 n) { return std::bit_cast<f32>(words[n]); };
    const u32 curve = static_cast<u32>(easing);
    IPropertyData* out = track.value.get();
    switch (track.kind)
    {
        case ETK_FLOAT:
            static_cast<CPropertyDataFloat*>(out)->value =
                curve == 0 ? CPropertyDataFloat::blend(f(a, 0), f(b, 0), s)
                           : CPropertyDataFloat::blendEased(f(a, 0), f(b, 0), s, curve);
            break;
        case ETK_COLOR:
        {
            const video::SColor colour = CPropertyDataColor::blend(video::SColor(a[0]), video::SColor(b[0]), s);
            static_cast<CPropertyDataColor*>(out)->value = colour;
            if (track.write == ETW_SETTER)
                break;
            writeNodeTint(colour);
            return false;
        }
        case ETK_COLORF:
            static_cast<CPropertyDataColorf*>(out)->value =
                CPropertyDataColorf::blend(video::SColorf(f(a, 0), f(a, 1), f(a, 2), f(a, 3)),
                                           video::SColorf(f(b, 0), f(b, 1), f(b, 2), f(b, 3)), s);
            break;
        case ETK_VECTOR2D:
        {
            const core::vector2df from(f(a, 0), f(a, 1));
            const core::vector2df to(f(b, 0), f(b, 1));
            static_cast<CPropertyDataVector2d*>(out)->value =
                curve == 0 ? CPropertyDataVector2d::blend(from, to, s)
                           : CPropertyDataVector2d::blendEased(from, to, s, curve);
            break;
        }
        case ETK_VECTOR3D:
        {
            const core::vector3df from(f(a, 0), f(a, 1), f(a, 2));
            const core::vector3df to(f(b, 0), f(b, 1), f(b, 2));
            core::vector3df v;
            if (curve == 0)
                v = CPropertyDataVector3d::blend(from, to, s);
            else
            {
                // CPropertyDataVector3d::blendEased, without its call.
                const f32 start[3] = {from.x, from.y, from.z};
                const f32 change[3] = {to.x - from.x, to.y - from.y, to.z - from.z};
                f32 eased[3];
                core::EasingTable::evaluateMany(curve, s, start, change, eased, 3);
                v.set(eased[0], eased[1], eased[2]);
            }
            static_cast<CPropertyDataVector3d*>(out)->value = v;
            if (track.write == ETW_SETTER)
                break;
            writeNodeVector(track.write, v);
            return false;
        }
        default:
            return false;
    }
    return true;
}

void CKeyFrameAction::storeKeyValue(const STrack& track, const u32* words)
{
    auto f = [words](u32 n) { return std::bit_cast<f32>(words[n]); };
    IPropertyData* out = track.value.get();
    switch (track.kind)
    {
        case ETK_FLOAT:
            static_cast<CPropertyDataFloat*>(out)->value = f(0);
            break;
        case ETK_COLOR:
            static_cast<CPropertyDataColor*>(out)->value = video::SColor(words[0]);
            break;
        case ETK_COLORF:
            static_cast<CPropertyDataColorf*>(out)->value = video::SColorf(f(0), f(1), f(2), f(3));
            break;
        case ETK_VECTOR2D:
            static_cast<CPropertyDataVector2d*>(out)->value = core::vector2df(f(0), f(1));
            break;
        case ETK_VECTOR3D:
            static_cast<CPropertyDataVector3d*>(out)->value = core::vector3df(f(0), f(1), f(2));
            break;
        default:
            break;
    }
}

[[gnu::always_inline]] inline void CKeyFrameAction::writeNodeValue(const STrack& track) const
{
    const IPropertyData* value = track.value.get();
    if (track.write == ETW_TINT)
        writeNodeTint(static_cast<const CPropertyDataColor*>(value)->value);
    else
        writeNodeVector(track.write, static_cast<const CPropertyDataVector3d*>(value)->value);
}

// What the node's setters do, skipped when the node holds these very bits
// already: its transform or tint is then not marked for recomputing.
[[gnu::always_inline]] inline void CKeyFrameAction::writeNodeTint(video::SColor tint) const
{
    if (tint != m_node->getTintColor())
        m_node->setTintColor(tint);
}

[[gnu::always_inline]] inline void CKeyFrameAction::writeNodeVector(ETrackWrite write, const core::vector3df& v) const
{
    CBaseNode* node = m_node;
    // The position first: most animations move their node.
    if (write == ETW_POSITION) [[likely]]
    {
        if (!sameVectorBits(v, node->getPosition()))
            node->setPosition(v);
        return;
    }
    switch (write)
    {
        case ETW_POSITION:
            if (!sameVectorBits(v, node->getPosition()))
                node->setPosition(v);
            break;
        case ETW_ROTATION:
            if (!sameVectorBits(v, node->getRotation()))
                node->setRotation(v);
            break;
        case ETW_SCALE:
            if (!sameVectorBits(v, node->getScale()))
                node->setScale(v);
            break;
        default:
            break;
    }
}

[[gnu::always_inline]] inline void CKeyFrameAction::setTrackValue(const STrack& track)
{
    if (track.write != ETW_SETTER)
    {
        writeNodeValue(track);
        return;
    }
    const PropertySetter setter = track.setter;
    if (!setter)
        return;
    // The track's holder keeps the value alive through the setter: while
    // one runs, the tracks stay as they are.
    ++m_settersRunning;
    setter(m_node, track.value);
    --m_settersRunning;
}

bool CKeyFrameAction::tracksReady() const
{
    return m_tracksValid && m_node && m_node == m_tracksNode && m_properties.get() == m_tracksContainer &&
           m_properties->getRevision() == m_tracksRevision;
}

bool CKeyFrameAction::prepareTracks()
{
    if (tracksReady())
        return true;
    dropTracks();
    if (!m_node || !m_properties || m_node != m_settersNode || m_settersRunning != 0)
        return false;
    const u32 count = m_properties->getCount();
    const u32 frames = m_keyFrames.size();
    m_tracks.set_used(count);
    m_tracksDirect = false;
    u32 stride = 0;
    for (u32 p = 0; p < count; ++p)
    {
        STrack& track = m_tracks[p];
        track = STrack();
        if (p >= m_propertyMap.size() || m_propertyMap[p] < 0)
            continue;
        track.setter = p < m_setters.size() ? m_setters[p] : nullptr;
        track.value = m_properties->getByIndex(p);
        track.kind = ETK_VALUES;
        const IPropertyData* out = track.value.get();
        if (!out)
            continue;
        // Only the exact classes: a derived class may interpolate its own way.
        const std::type_info& type = typeid(*out);
        if (type == typeid(CPropertyDataFloat))
            track.kind = ETK_FLOAT;
        else if (type == typeid(CPropertyDataColor))
            track.kind = ETK_COLOR;
        else if (type == typeid(CPropertyDataColorf))
            track.kind = ETK_COLORF;
        else if (type == typeid(CPropertyDataVector2d))
            track.kind = ETK_VECTOR2D;
        else if (type == typeid(CPropertyDataVector3d))
            track.kind = ETK_VECTOR3D;
        // Every key frame must hold a value of that same class.
        for (u32 k = 0; k < frames && track.kind != ETK_VALUES; ++k)
        {
            const core::array<PropertyDataPtr>& values = m_keyFrames[k].values;
            const IPropertyData* value = p < values.size() ? values[p].get() : nullptr;
            if (!value || typeid(*value) != type)
                track.kind = ETK_VALUES;
        }
        if (track.kind == ETK_VALUES)
            continue;
        // The node's own setters of its transform and tint, known by their
        // adapters.
        if (track.kind == ETK_VECTOR3D)
        {
            if (track.setter == &callSetter<CBaseNode, &CBaseNode::setPosition>)
                track.write = ETW_POSITION;
            else if (track.setter == &callSetter<CBaseNode, &CBaseNode::setRotation>)
                track.write = ETW_ROTATION;
            else if (track.setter == &callSetter<CBaseNode, &CBaseNode::setScale>)
                track.write = ETW_SCALE;
        }
        else if (track.kind == ETK_COLOR && track.setter == &callSetter<CBaseNode, &CBaseNode::setTintColor>)
            track.write = ETW_TINT;
        track.offset = stride;
        // Words of the value in the flat key values.
        if (track.kind == ETK_FLOAT || track.kind == ETK_COLOR)
            stride += 1;
        else if (track.kind == ETK_VECTOR2D)
            stride += 2;
        else if (track.kind == ETK_VECTOR3D)
            stride += 3;
        else
            stride += 4;
    }
    m_valueStride = stride;
    m_keyValues.set_used(frames * stride);
    m_tracksDirect = true;
    for (u32 p = 0; p < count; ++p)
        if (m_tracks[p].kind != ETK_UNMAPPED && m_tracks[p].write == ETW_SETTER)
            m_tracksDirect = false;
    for (u32 k = 0; k < frames; ++k)
    {
        u32* words = m_keyValues.pointer() + k * stride;
        for (u32 p = 0; p < count; ++p)
        {
            const STrack& track = m_tracks[p];
            u32* at = words + track.offset;
            const IPropertyData* value = track.kind > ETK_VALUES ? m_keyFrames[k].values[p].get() : nullptr;
            auto put = [&at](f32 x) { *at++ = std::bit_cast<u32>(x); };
            switch (track.kind)
            {
                case ETK_FLOAT:
                    put(static_cast<const CPropertyDataFloat*>(value)->value);
                    break;
                case ETK_COLOR:
                    *at = static_cast<const CPropertyDataColor*>(value)->value.color;
                    break;
                case ETK_COLORF:
                {
                    const video::SColorf& c = static_cast<const CPropertyDataColorf*>(value)->value;
                    put(c.r);
                    put(c.g);
                    put(c.b);
                    put(c.a);
                    break;
                }
                case ETK_VECTOR2D:
                {
                    const core::vector2df& v = static_cast<const CPropertyDataVector2d*>(value)->value;
                    put(v.x);
                    put(v.y);
                    break;
                }
                case ETK_VECTOR3D:
                {
                    const core::vector3df& v = static_cast<const CPropertyDataVector3d*>(value)->value;
                    put(v.x);
                    put(v.y);
                    put(v.z);
                    break;
                }
                default:
                    break;
            }
        }
    }
    m_tracksNode = m_node;
    m_tracksContainer = m_properties.get();
    m_tracksRevision = m_properties->getRevision();
    m_tracksValid = true;
    return true;
}

void CKeyFrameAction::seek(f32 timeMs, bool apply)
{
    f32 time = timeMs;
    if (time == 0.0f)
    {
        time = static_cast<f32>(m_timeShift);
        if (m_timeShift < 0)
        {
            const s32 total = getDuration();
            CEngineRegistry* registry = getEngineRegistry();
            core::CRandomGenerator* random = registry ? registry->getRandomGenerator() : nullptr;
            if (total > 0 && random)
                time = static_cast<f32>(random->nextMultiplyWithCarry() % static_cast<u32>(total) + 1u);
        }
    }
    m_timeInFrame = time;
    m_frameIndex = 0;
    advance(m_frameIndex, m_timeInFrame);
    if (!m_properties || !apply)
        return;
    const u32 next = static_cast<u32>(m_frameIndex + 1);
    if (m_timeInFrame > 0.0f && next < m_timings.size() && m_timings[next].i == -1)
        applyFrame(m_frameIndex);
    else
        interpolate(m_frameIndex, toMilliseconds(m_timeInFrame));
}

f32 CKeyFrameAction::getTime() const
{
    f32 time = m_timeInFrame;
    for (s32 k = 0; k <= m_frameIndex && k < static_cast<s32>(m_keyFrames.size()); ++k)
        time += static_cast<f32>(m_keyFrames[static_cast<u32>(k)].t);
    return time;
}

s32 CKeyFrameAction::getDuration() const
{
    u32 total = 0;
    for (u32 k = 0; k < m_keyFrames.size(); ++k)
        total += m_keyFrames[k].t;
    return static_cast<s32>(total);
}

bool CKeyFrameAction::update(u32 elapsedMs)
{
    if (!m_node || !getScheduler() || elapsedMs == 0)
        return true;
    if (stepLaidOut(elapsedMs, CPropertyContainer::getRevisionsOfAll()))
        return true;
    return step(elapsedMs);
}

[[gnu::always_inline]] inline bool CKeyFrameAction::stepLaidOut(u32 elapsedMs, u64 revisionsOfAll)
{
    SPlayback& playback = m_playback;
    const u32 frame = static_cast<u32>(m_frameIndex);
    if (!playback.segments || frame >= playback.segmentCount)
        return false;
    if (playback.revisionsOfAll != revisionsOfAll) [[unlikely]]
    {
        // Some container changed: the working values are still those of
        // the tracks as long as this one's revision stands.
        if (m_properties->getRevision() != playback.revision)
            return false;
        playback.revisionsOfAll = revisionsOfAll;
    }
    const SSegment& segment = playback.segments[frame];
    const f32 time = m_timeInFrame + m_speed * static_cast<f32>(elapsedMs);
    if (!(segment.length > time)) [[unlikely]]
        return crossLaidOut(time);
    // toMilliseconds, for a time below the segment's length (at most 2^32,
    // so at most the float below it): a step within its first millisecond
    // (or before the start) is left to step.
    if (!(time >= 1.0f))
        return false;
    const u32 ms = static_cast<u32>(time);
    if (ms >= segment.lengthMs)
        return false;
    m_timeInFrame = time;
    if (segment.curve == kHeldCurve)
        return true; // the values of the key frame stay
    playSegment(segment, ms);
    return true;
}

bool CKeyFrameAction::crossLaidOut(f32 time)
{
    // advance over the segments: each one's end leads to the key frame it
    // names, and the walk stops in the first segment that time does not
    // pass.  A loop the action is to report, the last key frame (the end)
    // and a second loop in one step (which advance shortens) are left to
    // step.
    const SPlayback& playback = m_playback;
    const s32 before = m_frameIndex;
    s32 frame = before;
    bool looped = false;
    do
    {
        const SSegment& passed = playback.segments[frame];
        time -= passed.length;
        if (passed.loops)
        {
            if (looped || m_running)
                return false;
            looped = true;
        }
        frame = passed.next;
        if (static_cast<u32>(frame) >= playback.segmentCount)
            return false;
    } while (!(playback.segments[frame].length > time));
    const SSegment& segment = playback.segments[frame];
    const u32 ms = toMilliseconds(time);
    if (ms >= segment.lengthMs)
        return false;
    // What step does there: the key frame's values on it, and at the start
    // of a held segment reached from another; else the segment's curve.
    if (ms == 0 || (segment.curve == kHeldCurve && frame != before))
    {
        if (!applySegmentStart(segment))
            return false;
    }
    else if (segment.curve != kHeldCurve)
        playSegment(segment, ms);
    m_frameIndex = frame;
    m_timeInFrame = time;
    return true;
}

[[gnu::always_inline]] inline void CKeyFrameAction::playSegment(const SSegment& segment, u32 ms)
{
    // What playTrack does for a colour and for vectors written directly,
    // at s = ms / length.
    const SPlayback& playback = m_playback;
    core::SEasingSample at;
    if (segment.samples) [[likely]]
        at = segment.samples[ms];
    else
        at.t = static_cast<f32>(ms) / segment.length;
    if (playback.tinted)
    {
        // CPropertyDataColor::blend.
        const video::SColor colour = video::SColor::blendChannels(segment.tintTo, segment.tintFrom, at.t);
        playback.tintValue->value = colour;
        writeNodeTint(colour);
    }
    // The first vector here, the others (rarer) apart.
    if (playback.vectorCount == 0)
        return;
    playVector(segment, 0, at);
    if (playback.vectorCount > 1)
        playMoreVectors(segment, at);
}

[[gnu::always_inline]] inline void CKeyFrameAction::playVector(const SSegment& segment, u32 n, core::SEasingSample at)
{
    const f32* start = segment.vectors[n];
    const f32* change = start + 3;
    const u32 curve = segment.curve;
    const f32 s = at.t;
    core::vector3df value;
    if (curve == 0)
        value.set(start[0] + change[0] * s, start[1] + change[1] * s, start[2] + change[2] * s);
    else if (segment.factored)
    {
        const f32 k = at.k;
        value.set(core::EasingTable::fromFactor(curve, k, start[0], change[0]),
                  core::EasingTable::fromFactor(curve, k, start[1], change[1]),
                  core::EasingTable::fromFactor(curve, k, start[2], change[2]));
    }
    else
    {
        f32 eased[3];
        segment.easeThree(s, start, change, eased);
        value.set(eased[0], eased[1], eased[2]);
    }
    m_playback.vectorValues[n]->value = value;
    writeNodeVector(m_playback.vectorWrites[n], value);
}

bool CKeyFrameAction::applySegmentStart(const SSegment& segment)
{
    // applyFrame stores a key value in place only in a working value that
    // the container and the track alone hold.
    const SPlayback& playback = m_playback;
    if (playback.tinted && playback.tintValue->getReferenceCount() != 2)
        return false;
    for (u32 n = 0; n < playback.vectorCount; ++n)
        if (playback.vectorValues[n]->getReferenceCount() != 2)
            return false;
    if (playback.tinted)
    {
        const video::SColor tint(segment.tintWord);
        playback.tintValue->value = tint;
        writeNodeTint(tint);
    }
    for (u32 n = 0; n < playback.vectorCount; ++n)
    {
        const f32* start = segment.vectors[n];
        const core::vector3df value(start[0], start[1], start[2]);
        playback.vectorValues[n]->value = value;
        writeNodeVector(playback.vectorWrites[n], value);
    }
    return true;
}

void CKeyFrameAction::playMoreVectors(const SSegment& segment, core::SEasingSample at)
{
    for (u32 n = 1; n < m_playback.vectorCount; ++n)
        playVector(segment, n, at);
}

void CKeyFrameAction::layOutAllSegments()
{
    SPlayback& playback = m_playback;
    const u32 count = m_timings.size();
    if (!m_tracksDirect || count < 2 || !tracksReady())
        return;
    playback.tinted = false;
    playback.vectorCount = 0;
    u32 written = 0; // a bit per ETrackWrite
    for (const STrack& track : m_tracks)
    {
        // With every track written directly, the mapped ones are the tint
        // and vectors of the transform.
        if (track.kind != ETK_COLOR && track.kind != ETK_VECTOR3D)
            continue;
        const u32 bit = 1u << track.write;
        if (written & bit)
            return; // a property with two tracks: step plays them in order
        written |= bit;
        if (track.kind == ETK_COLOR)
        {
            playback.tinted = true;
            playback.tintValue = static_cast<CPropertyDataColor*>(track.value.get());
            continue;
        }
        const u32 n = playback.vectorCount++;
        playback.vectorValues[n] = static_cast<CPropertyDataVector3d*>(track.value.get());
        playback.vectorWrites[n] = track.write;
    }
    const u32 stride = m_valueStride;
    std::vector<SSegment> segments(count - 1);
    for (u32 k = 0; k + 1 < count; ++k)
    {
        SSegment& segment = segments[k];
        // Zero to the padding: identical runs are found by their bytes.
        std::memset(static_cast<void*>(&segment), 0, sizeof segment);
        const SFrameTiming& timing = m_timings[k + 1];
        segment.lengthMs = timing.t;
        segment.length = static_cast<f32>(timing.t);
        segment.curve = timing.i < 0 || timing.i > 30 ? kHeldCurve : static_cast<u8>(timing.i);
        // advance's step over the segment's end.
        segment.next = static_cast<s32>(k + 1);
        if (timing.g >= 0 && timing.g < static_cast<s32>(count))
        {
            segment.loops = timing.g < segment.next;
            segment.next = timing.g;
        }
        if (segment.curve != kHeldCurve)
        {
            segment.samples = core::EasingTable::getSamples(segment.curve, segment.lengthMs);
            segment.factored = segment.samples && core::EasingTable::hasSampledFactor(segment.curve);
            if (segment.curve != 0)
                segment.easeThree = core::EasingTable::getThree(segment.curve);
        }
        const u32* run = m_keyValues.pointer() + k * stride;
        u32 vector = 0;
        for (const STrack& track : m_tracks)
        {
            const u32* a = run + track.offset;
            const u32* b = a + stride;
            if (track.kind == ETK_COLOR)
            {
                segment.tintWord = a[0];
                segment.tintFrom = video::SColor::SChannels(video::SColor(a[0]));
                segment.tintTo = video::SColor::SChannels(video::SColor(b[0]));
            }
            else if (track.kind == ETK_VECTOR3D)
            {
                f32* values = segment.vectors[vector++];
                for (u32 c = 0; c < 3; ++c)
                {
                    const f32 from = std::bit_cast<f32>(a[c]);
                    values[c] = from;
                    values[3 + c] = std::bit_cast<f32>(b[c]) - from;
                }
            }
        }
    }
    playback.revision = m_tracksRevision;
    playback.revisionsOfAll = CPropertyContainer::getRevisionsOfAll();
    playback.segmentCount = count - 1;
    m_segments = shareSegments(std::move(segments));
    playback.segments = m_segments->data();
}

std::shared_ptr<const std::vector<CKeyFrameAction::SSegment>> CKeyFrameAction::shareSegments(
    std::vector<SSegment>&& segments)
{
    static_assert(std::is_trivially_copyable_v<SSegment>);
    // Every run laid out and still played, by a hash of its bytes (the
    // easing tables and functions it points to are made once each).
    using SegmentRun = std::shared_ptr<const std::vector<SSegment>>;
    static std::mutex mutex;
    static std::unordered_multimap<u64, std::weak_ptr<const std::vector<SSegment>>> runs;
    static size_t sweptSize = 0;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(segments.data());
    const size_t size = segments.size() * sizeof(SSegment);
    u64 hash = 14695981039346656037ull;
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ bytes[i]) * 1099511628211ull;

    const std::lock_guard<std::mutex> lock(mutex);
    const auto [first, last] = runs.equal_range(hash);
    for (auto it = first; it != last; ++it)
        if (SegmentRun run = it->second.lock())
            if (run->size() == segments.size() && std::memcmp(run->data(), bytes, size) == 0)
                return run;
    // Runs no action plays any more are forgotten now and then.
    if (runs.size() > 2 * sweptSize + 64)
    {
        std::erase_if(runs, [](const auto& entry) { return entry.second.expired(); });
        sweptSize = runs.size();
    }
    SegmentRun run = std::make_shared<const std::vector<SSegment>>(std::move(segments));
    runs.emplace(hash, run);
    return run;
}

u32 CKeyFrameAction::runTasks(core::STaskEntry* entries, u32 count, core::STaskRun& run)
{
    const u64 now = run.now;
    const core::ITaskScheduler* scheduler = run.scheduler;
    // Only step's own calls (through stepQuietly) may change a container.
    u64 revisionsOfAll = CPropertyContainer::getRevisionsOfAll();
    u32 n = 0;
    for (; n < count; ++n)
    {
        core::STaskEntry& entry = entries[n];
        if (entry.run != &runTasks)
            break;
        // The actions lie apart on the heap: fetch a few rows ahead, every
        // line a step reads (the task's fields, the playback's, the count).
        if (n + 4 < count)
        {
            const char* ahead = reinterpret_cast<const char*>(entries[n + 4].task);
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + 64);
            __builtin_prefetch(ahead + 128);
            __builtin_prefetch(entries[n + 4].counted);
        }
        CKeyFrameAction* action = static_cast<CKeyFrameAction*>(entry.task);
        if (action->getScheduler() != scheduler)
        {
            run.sweep = true;
            continue;
        }
        const u64 lastRun = entry.lastRun;
        if (now >= lastRun + action->getPeriod())
        {
            const u64 elapsed = now - lastRun;
            const u32 passed = elapsed > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<u32>(elapsed);
            // update, where it calls nothing outside the action and its
            // node; the rest goes through the scheduler's own call.
            if (passed != 0 && !action->stepLaidOut(passed, revisionsOfAll))
            {
                if (!action->stepQuietly(passed))
                    break;
                revisionsOfAll = CPropertyContainer::getRevisionsOfAll();
            }
            entry.lastRun = now;
        }
        if (entry.counted->getReferenceCount() == 1)
            run.sweep = true;
    }
    return n;
}

bool CKeyFrameAction::stepQuietly(u32 elapsedMs)
{
    // Every track written directly: no setter runs.
    if (!m_tracksDirect || !tracksReady())
        return false;
    // Where step's walk of the key frames ends, found before anything
    // changes: neither at the end nor at a loop that is to be reported.
    s32 frame = m_frameIndex;
    f32 time = m_timeInFrame + m_speed * static_cast<f32>(elapsedMs);
    const u32 following = static_cast<u32>(frame + 1);
    if (following >= m_timings.size())
        return false;
    if (!(static_cast<f32>(m_timings[following].t) > time) && advance(frame, time) && m_running)
        return false;
    const u32 next = static_cast<u32>(frame + 1);
    if (next >= m_timings.size())
        return false;
    // The rest of step.
    const s32 before = m_frameIndex;
    m_frameIndex = frame;
    m_timeInFrame = time;
    const SFrameTiming& timing = m_timings[next];
    const u32 ms = toMilliseconds(time);
    // What follows applies the key frame (on it, or at the start of a held
    // segment), or plays an eased or linear segment past its start: the
    // segments laid out do either as step's own calls would, bit for bit.
    const bool atKeyFrame = ms == 0 || (timing.i == -1 && m_frameIndex != before);
    if (atKeyFrame || (timing.i >= 0 && timing.i <= 30 && ms < timing.t))
    {
        layOutSegments();
        if (m_playback.segments && static_cast<u32>(m_frameIndex) < m_playback.segmentCount)
        {
            const SSegment& segment = m_playback.segments[m_frameIndex];
            if (!atKeyFrame)
            {
                playSegment(segment, ms);
                return true;
            }
            if (applySegmentStart(segment))
                return true;
        }
    }
    if (timing.i == -1 && m_frameIndex != before)
        applyFrame(m_frameIndex);
    else
        interpolate(m_frameIndex, ms);
    layOutSegments();
    return true;
}

bool CKeyFrameAction::step(u32 elapsedMs)
{
    // The setters of tracks not written directly, the end of the task and
    // the end report may reach code that releases the state and its
    // actions: the action then holds itself for the rest of the step.
    core::ref_ptr<CKeyFrameAction> hold;
    if (!m_tracksDirect || !tracksReady())
        hold.reset(this);
    const s32 before = m_frameIndex;
    m_timeInFrame += m_speed * static_cast<f32>(elapsedMs);
    // The key frames are walked only once the next one's time has come
    // (advance stops at once otherwise).
    bool looped = false;
    const u32 following = static_cast<u32>(m_frameIndex + 1);
    if (following < m_timings.size() && !(static_cast<f32>(m_timings[following].t) > m_timeInFrame))
        looped = advance(m_frameIndex, m_timeInFrame);
    bool result = true;
    const u32 next = static_cast<u32>(m_frameIndex + 1);
    if (next < m_timings.size())
    {
        if (m_timings[next].i == -1 && m_frameIndex != before)
            applyFrame(m_frameIndex);
        else
            interpolate(m_frameIndex, toMilliseconds(m_timeInFrame));
    }
    else
    {
        if (!hold)
            hold.reset(this);
        applyFrame(static_cast<s32>(m_keyFrames.size()) - 1);
        setScheduler(nullptr);
        result = false;
    }
    if (m_running && (looped || !result))
    {
        if (!hold)
            hold.reset(this);
        notifyFinished(toSignedMilliseconds(m_timeInFrame), looped);
    }
    // Started again by its own end report (a state that chains into
    // itself): it runs on, and must not be taken out as finished.
    if (!result && m_running && getScheduler())
        result = true;
    if (result)
        layOutSegments();
    return result;
}

void CKeyFrameAction::stop(bool jumpToEnd, bool notify)
{
    const s32 last = static_cast<s32>(m_keyFrames.size()) - 1;
    if (jumpToEnd && last >= 0 && m_frameIndex != last)
        applyFrame(last);
    CBaseAction::stop(jumpToEnd, notify);
}

void CKeyFrameAction::checkJumps()
{
    const s32 count = static_cast<s32>(m_keyFrames.size());
    for (s32 k = 0; k < count; ++k)
    {
        SKeyFrame& frame = m_keyFrames[static_cast<u32>(k)];
        if (frame.g != -1 && (frame.g < 0 || frame.g >= count))
        {
            core::stringc text("Key frame ");
            text += k;
            text += " jumps to key frame ";
            text += frame.g;
            text += " of ";
            text += count;
            text += "; jump ignored.";
            CLogger::getInstance()->log(text, LOG_WARNING);
            frame.g = -1;
        }
    }
    // A loop in which no key frame takes time would keep the playback from
    // ever leaving it: from every key frame, follow the steps that take no
    // time; more steps than key frames means such a loop, which loses the
    // jump that closed it.
    bool again = true;
    while (again)
    {
        again = false;
        for (s32 start = 0; start < count && !again; ++start)
        {
            s32 index = start;
            s32 steps = 0;
            while (index + 1 < count && m_keyFrames[static_cast<u32>(index + 1)].t == 0)
            {
                ++index;
                SKeyFrame& frame = m_keyFrames[static_cast<u32>(index)];
                if (frame.g == -1)
                    continue;
                if (++steps > count)
                {
                    core::stringc text("Key frame ");
                    text += index;
                    text += " closes a loop that takes no time; jump to key frame ";
                    text += frame.g;
                    text += " ignored.";
                    CLogger::getInstance()->log(text, LOG_WARNING);
                    frame.g = -1;
                    again = true;
                    break;
                }
                index = frame.g;
            }
        }
    }
    updateTimings();
}

void CKeyFrameAction::updateTimings()
{
    m_timings.set_used(m_keyFrames.size());
    for (u32 k = 0; k < m_keyFrames.size(); ++k)
    {
        const SKeyFrame& frame = m_keyFrames[k];
        m_timings[k] = SFrameTiming{frame.t, frame.g, frame.i};
    }
    dropTracks(); // the key values go with the key frames
}

bool CKeyFrameAction::deserialize(io::IXmlReader* reader, content::CContentManager* contentManager,
                                  const core::stringw& elementName)
{
    m_keyFrames.clear();
    updateTimings();
    m_properties = nullptr;
    m_propertyMap.clear();
    m_frameIndex = 0;
    m_timeInFrame = 0.0f;
    if (!reader)
        return false;
    const s32 period = reader->getAttributeValueAsInt(kPeriodAttribute, static_cast<s32>(kDefaultPeriod));
    setPeriod(period < 0 ? kDefaultPeriod : static_cast<u32>(period));
    m_timeShift = reader->getAttributeValueAsInt(kTimeShiftAttribute, 0);
    const bool empty = reader->getNodeType() == io::EXN_ELEMENT && reader->isEmptyElement();
    // "Value0", "Value1" ...: made once for the element, not for every key frame.
    core::array<core::stringw> valueNames;
    while (!empty && reader->read())
    {
        const io::XmlNodeType type = reader->getNodeType();
        if (type == io::EXN_ELEMENT_END && reader->getNodeName() == elementName)
            break;
        if (type != io::EXN_ELEMENT)
            continue;
        const core::stringw& name = reader->getNodeName();
        if (name == kKeyFrameProperties)
        {
            m_properties = core::adopt(new CPropertyContainer(contentManager));
            m_properties->load(reader, true, kKeyFrameProperties);
        }
        else if (name == kKeyFrame)
        {
            // Key frames before any "Properties" element keep their timing
            // but hold no values.
            SKeyFrame frame;
            const s32 t = reader->getAttributeValueAsInt(kFrameTimeAttribute, 0);
            frame.t = t < 0 ? 0u : static_cast<u32>(t);
            frame.g = reader->getAttributeValueAsInt(kFrameGroupAttribute, -1);
            frame.i = reader->getAttributeValueAsInt(kFrameEasingAttribute, -1);
            if (frame.i < -1 || frame.i > 30)
                frame.i = -1;
            const u32 count = m_properties ? m_properties->getCount() : 0;
            while (valueNames.size() < count)
                valueNames.push_back(valueAttributeName(valueNames.size()));
            for (u32 p = 0; p < count; ++p)
            {
                PropertyDataPtr value = m_properties->getByIndex(p).clone();
                if (value)
                    value->fromStringW(reader->getAttributeValue(valueNames[p]));
                frame.values.push_back(value);
            }
            m_keyFrames.push_back(frame);
        }
    }
    for (u32 k = 1; k < m_keyFrames.size(); ++k)
    {
        const SKeyFrame& from = m_keyFrames[k - 1];
        const SKeyFrame& to = m_keyFrames[k];
        for (u32 p = 0; p < from.values.size() && p < to.values.size(); ++p)
            if (from.values[p])
                from.values[p]->prepareInterpolation(to.values[p].get());
    }
    checkJumps();
    if (m_node)
        setNode(m_node);
    return true;
}

void CKeyFrameAction::serialize(io::IXmlWriter* writer, const core::stringw& elementName) const
{
    if (!writer)
        return;
    core::array<core::stringw> names;
    core::array<core::stringw> values;
    if (getPeriod() != kDefaultPeriod)
    {
        names.push_back(core::stringw(u"Period"));
        values.push_back(core::stringw(getPeriod()));
    }
    if (m_timeShift != 0)
    {
        names.push_back(core::stringw(u"TimeShift"));
        values.push_back(core::stringw(m_timeShift));
    }
    writeStart(writer, elementName, false, names, values);
    writer->writeLineBreak();
    if (m_properties && m_properties->getCount() > 0)
        m_properties->save(writer, false, kKeyFrameProperties, true);
    for (u32 k = 0; k < m_keyFrames.size(); ++k)
    {
        const SKeyFrame& frame = m_keyFrames[k];
        if (frame.values.empty())
            continue;
        names.clear();
        values.clear();
        names.push_back(core::stringw(u"t"));
        values.push_back(core::stringw(frame.t));
        if (frame.g != -1)
        {
            names.push_back(core::stringw(u"g"));
            values.push_back(core::stringw(frame.g));
        }
        if (frame.i != -1)
        {
            names.push_back(core::stringw(u"i"));
            values.push_back(core::stringw(frame.i));
        }
        for (u32 p = 0; p < frame.values.size(); ++p)
        {
            names.push_back(valueAttributeName(p));
            values.push_back(propertyToStringW(frame.values[p]));
        }
        writer->writeElement(kKeyFrame.c_str(), true, names, values);
        writer->writeLineBreak();
    }
    writer->writeClosingTag(elementName.c_str());
    writer->writeLineBreak();
}

CBaseAction* CKeyFrameAction::clone() const
{
    CKeyFrameAction* copy = new CKeyFrameAction();
    copyBaseTo(*copy);
    copy->m_timeShift = m_timeShift;
    copy->m_properties = core::adopt(m_properties ? m_properties->clone() : nullptr);
    copy->m_keyFrames = m_keyFrames;
    copy->m_timings = m_timings;
    return copy;
}

void CKeyFrameAction::addKeyFrame(const SKeyFrame& keyFrame)
{
    m_keyFrames.push_back(keyFrame);
    SKeyFrame& added = m_keyFrames.getLast();
    if (added.i < -1 || added.i > 30)
        added.i = -1;
    checkJumps();
}

bool CKeyFrameAction::setKeyFrameValue(u32 index, u32 valueIndex, const PropertyDataPtr& value)
{
    if (index >= m_keyFrames.size() || valueIndex >= m_keyFrames[index].values.size())
        return false;
    m_keyFrames[index].values[valueIndex] = value;
    dropTracks();
    return true;
}

void CKeyFrameAction::removeKeyFrame(u32 index)
{
    if (index >= m_keyFrames.size())
        return;
    m_keyFrames.erase(index);
    checkJumps();
    const s32 last = static_cast<s32>(m_keyFrames.size()) - 1;
    if (m_frameIndex > last)
    {
        m_frameIndex = last < 0 ? 0 : last;
        m_timeInFrame = 0.0f;
    }
}

void CKeyFrameAction::setProperties(CPropertyContainer* properties)
{
    auto held = core::share(properties);
    auto old = m_properties;
    const u32 count = properties ? properties->getCount() : 0;
    core::array<PropertyDataPtr> shared;
    for (u32 p = 0; p < count; ++p)
        shared.push_back(properties->getByIndex(p).clone());
    for (u32 k = 0; k < m_keyFrames.size(); ++k)
    {
        SKeyFrame& frame = m_keyFrames[k];
        core::array<PropertyDataPtr> values;
        for (u32 p = 0; p < count; ++p)
        {
            const s32 oldIndex = old ? old->indexOf(properties->getNameByIndex(p)) : -1;
            if (oldIndex >= 0 && static_cast<u32>(oldIndex) < frame.values.size())
                values.push_back(frame.values[static_cast<u32>(oldIndex)]);
            else
                values.push_back(shared[p]);
        }
        frame.values = values;
    }
    dropTracks();
    m_properties = std::move(held);
    old.reset();
    m_propertyMap.clear();
    setNode(m_node);
}
} // namespace ketra::scene
