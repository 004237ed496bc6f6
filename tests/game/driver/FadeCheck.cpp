/*
 * Reads the tint values in the key frames of the nodes' states without playing any animation. One
 * walk compares neighbouring key frames and reports tint changes that lack blending; the other
 * looks at the first key frame of arriving states and reports a tint that is not opaque. Both go
 * down through the ordinary children and name nodes by path. The data-wide checks run them over
 * the scene files and put the file's name before each line.
 */
#include "tests/game/driver/FadeCheck.h"

#include <cstdio>
#include <algorithm>
#include <set>

#include "engine/core/PropertyContainer.h"
#include "engine/core/PropertyDataValues.h"
#include "engine/scene/ActionAnimator.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/KeyFrameAction.h"
#include "tests/game/driver/DataCheck.h"

using namespace ketra;

namespace game::test
{
namespace
{
// Key frames shorter than this are jumps, not fades.
constexpr u32 kJumpUnderMs = 17;

// Unlike the path in the depth check, this one has no brackets for templates and no "?" for nodes
// without a name.
std::string statePathOf(const scene::CBaseNode* node, const scene::CBaseNode* root)
{
    std::string path;
    for (const scene::CBaseNode* n = node; n && n != root; n = n->getParent())
    {
        std::string part = n->getName().getText().c_str();
        path = path.empty() ? part : part + "/" + path;
    }
    return path.empty() ? "(root)" : path;
}

std::string tintText(video::SColor colour)
{
    // Eight hex digits and the closing zero; smaller values are padded, so 0xff reads "000000ff".
    char text[9];
    std::snprintf(text, sizeof text, "%08x", colour.color);
    return text;
}

// The tint a key frame holds at `index`, or null when the index is negative, the frame has fewer
// values or the value is not a colour. The frame keeps ownership.
const CPropertyDataColor* tintAt(const scene::SKeyFrame& frame, s32 index)
{
    if (index < 0 || static_cast<u32>(index) >= frame.values.size())
        return nullptr;
    const IPropertyData* value = frame.values[static_cast<u32>(index)].get();
    return dynamic_cast<const CPropertyDataColor*>(value);
}

void checkTintAction(const scene::CKeyFrameAction& action, const std::string& where, std::set<std::string>& found)
{
    const CPropertyContainer* properties = action.getProperties();
    if (!properties)
        return;
    // The property's place in the container is also the place of its value in each key frame.
    const s32 tint = properties->indexOf("TintColor");
    if (tint < 0)
        return;
    // Starts at 1 because each key frame is compared with the one before; an action with fewer
    // than two has nothing to report.
    for (u32 k = 1; k < action.getKeyFrameCount(); ++k)
    {
        const scene::SKeyFrame& frame = action.getKeyFrame(k);
        // A key frame that jumps elsewhere is never followed by the next.
        if (action.getKeyFrame(k - 1).g >= 0)
            continue;
        const CPropertyDataColor* from = tintAt(action.getKeyFrame(k - 1), tint);
        const CPropertyDataColor* to = tintAt(frame, tint);
        // A change over 16 ms passes as a jump, one over 17 ms is looked at further.
        if (!from || !to || from->value == to->value || frame.t < kJumpUnderMs)
            continue;
        // An interpolation from 0 to 30 counts as blending; a value outside, such as -1, leaves
        // the change to be reported.
        if (frame.i >= 0 && frame.i <= 30)
            continue;
        // Any difference in alpha makes it a fade, even if the colour changes too.
        const bool fade = from->value.getAlpha() != to->value.getAlpha();
        found.insert(where + ": key frame " + std::to_string(k) + (fade ? " fades " : " tints ") +
                     tintText(from->value) + " to " + tintText(to->value) + " over " + std::to_string(frame.t) +
                     " ms without blending");
    }
}

// Collects into a set shared by the whole walk, so equal lines from nodes with the same path and
// state name appear once.
void walkStates(scene::CBaseNode* node, scene::CBaseNode* root, std::set<std::string>& found)
{
    for (auto it = node->getStates().begin(); it != node->getStates().end(); ++it)
    {
        const auto* animator = dynamic_cast<const scene::CActionAnimator*>(it->getValue().get());
        // States run by another kind of animator hold no action list to read and are passed over.
        if (!animator)
            continue;
        const std::string where =
            statePathOf(node, root) + " state " + std::string(it->getKey().getText().c_str());
        for (u32 a = 0; a < animator->getActions().size(); ++a)
            if (const auto* action = dynamic_cast<const scene::CKeyFrameAction*>(animator->getActions()[a].get()))
                checkTintAction(*action, where, found);
    }
    for (u32 i = 0; i < node->getChildCount(); ++i)
        walkStates(node->getChild(i), root, found);
}
} // namespace

std::vector<std::string> findUnblendedTints(scene::CBaseNode* root)
{
    // A null root gives an empty answer, not an error.
    std::set<std::string> found;
    if (root)
        walkStates(root, root, found);
    return {found.begin(), found.end()};
}

std::vector<std::string> checkUnblendedTints(CGameDriver& game)
{
    return forEachFilledScene(game, [](const std::string& file, scene::CBaseNode* root) {
        std::vector<std::string> found = findUnblendedTints(root);
        for (std::string& line : found)
            line = file + ": " + line;
        return found;
    });
}

namespace
{
// The first key frames of the node's arriving states (and its children's)
// whose tint is not opaque; `states` counts the arriving states found.
void walkArrivals(scene::CBaseNode* node, scene::CBaseNode* root, std::vector<std::string>& found, int& states)
{
    for (auto it = node->getStates().begin(); it != node->getStates().end(); ++it)
    {
        const std::string name = it->getKey().getText().c_str();
        // Just these two spellings count as arriving.
        if (name != "navTo" && name != "NavTo")
            continue;
        // Counted before the animator is looked at, so a state without key frames still shows that
        // the screen has a way in.
        ++states;
        const auto* animator = dynamic_cast<const scene::CActionAnimator*>(it->getValue().get());
        if (!animator)
            continue;
        for (u32 a = 0; a < animator->getActions().size(); ++a)
        {
            const auto* action = dynamic_cast<const scene::CKeyFrameAction*>(animator->getActions()[a].get());
            const CPropertyContainer* properties = action ? action->getProperties() : nullptr;
            const s32 tint = properties ? properties->indexOf("TintColor") : -1;
            // A missing action or container leaves `tint` at -1, so this test also keeps the null
            // `action` from being used below.
            if (tint < 0 || action->getKeyFrameCount() == 0)
                continue;
            // Just the first key frame matters here: alpha 254 is reported, 255 is not, and later
            // frames may be see-through.
            if (const CPropertyDataColor* first = tintAt(action->getKeyFrame(0), tint);
                first && first->value.getAlpha() != 255)
                found.push_back(statePathOf(node, root) + " state " + name + " starts see-through (" +
                                tintText(first->value) + ")");
        }
    }
    for (u32 i = 0; i < node->getChildCount(); ++i)
        walkArrivals(node->getChild(i), root, found, states);
}
} // namespace

std::vector<std::string> checkOpaqueArrivals(CGameDriver& game, const std::vector<std::string>& files)
{
    // Notes which of the wanted files really reached the callback, for the comparison at the end.
    std::set<std::string> seen;
    std::vector<std::string> problems = forEachFilledScene(
        game,
        [&](const std::string& file, scene::CBaseNode* root) {
            seen.insert(file);
            std::vector<std::string> found;
            int states = 0;
            walkArrivals(root, root, found, states);
            // Without this line a screen lacking any arriving state would pass unnoticed, as the
            // walk has nothing to report for it.
            if (states == 0)
                found.push_back("has no state that brings it in");
            for (std::string& line : found)
                line = file + ": " + line;
            return found;
        },
        [&](const std::string& file) { return std::find(files.begin(), files.end(), file) != files.end(); });
    // A misspelt or unloaded file would otherwise look like one without problems. Names must match
    // the data's own exactly.
    for (const std::string& file : files)
        if (!seen.count(file))
            problems.push_back(file + ": not among the data's scene files");
    return problems;
}
} // namespace game::test
