/*
 * Keeps one set of cloned animator states for many copies of a node and tells later whether a
 * table of states still equals that set. capture first checks every state against the kinds that
 * can be compared, then clones them into a new block; matches walks a table and the block side by
 * side; find lends out one held state. The checks for what may be held and the comparisons work as
 * pairs, from state to action to value. A class let in by a check needs a matching branch in the
 * comparison.
 */
#include "engine/scene/SharedStates.h"

#include <bit>
#include <typeinfo>

#include "engine/content/PropertyDataContent.h"
#include "engine/core/PropertyContainer.h"
#include "engine/core/PropertyDataValues.h"
#include "engine/core/RefPtr.h"
#include "engine/scene/ActionAnimator.h"
#include "engine/scene/BaseAction.h"
#include "engine/scene/SetPropsAction.h"

namespace ketra::scene
{
namespace
{
// Compares the stored bits instead of using float equality. 0.0f and -0.0f therefore differ, while
// a NaN equals a NaN with the same bits.
bool sameBits(f32 a, f32 b)
{
    return std::bit_cast<u32>(a) == std::bit_cast<u32>(b);
}

// Whether the value's clone is fully told by what sameValue compares.
bool isPlainValue(const IPropertyData* value)
{
    // A missing value counts as plain because sameValue can compare nulls.
    if (!value)
        return true;
    // typeid of the object gives its exact class, so a class derived from one of these is refused:
    // it could carry data that sameValue does not look at.
    const std::type_info& type = typeid(*value);
    return type == typeid(CPropertyDataAtlasTexture) || type == typeid(CPropertyDataBool) ||
           type == typeid(CPropertyDataInt) || type == typeid(CPropertyDataFloat) ||
           type == typeid(CPropertyDataColor) || type == typeid(CPropertyDataVector2d) ||
           type == typeid(CPropertyDataVector3d) || type == typeid(CPropertyDataString) ||
           type == typeid(CPropertyDataStringW);
}

// Whether clones of the two values are the same: the same class and the
// same bits of everything their clones take.
bool sameValue(const IPropertyData* a, const IPropertyData* b)
{
    // When either pointer is null, the pointers are equal only if both are null.
    if (!a || !b)
        return a == b;
    const std::type_info& type = typeid(*a);
    // Equal exact classes make the static casts of both sides below valid.
    if (type != typeid(*b))
        return false;
    if (type == typeid(CPropertyDataAtlasTexture))
    {
        const auto* x = static_cast<const CPropertyDataAtlasTexture*>(a);
        const auto* y = static_cast<const CPropertyDataAtlasTexture*>(b);
        // A clone with a texture takes the texture's content manager.
        if (x->getAtlasTexture() != y->getAtlasTexture() ||
            (!x->getAtlasTexture() && x->getContentManager() != y->getContentManager()))
            return false;
        const auto& xf = x->getFrames();
        const auto& yf = y->getFrames();
        if (xf.size() != yf.size())
            return false;
        // Frames are compared by identity and in order, so two separate frame objects with equal
        // contents count as different.
        for (u32 i = 0; i < xf.size(); ++i)
            if (xf[i].get() != yf[i].get())
                return false;
        return true;
    }
    if (type == typeid(CPropertyDataBool))
        return static_cast<const CPropertyDataBool*>(a)->value == static_cast<const CPropertyDataBool*>(b)->value;
    if (type == typeid(CPropertyDataInt))
        return static_cast<const CPropertyDataInt*>(a)->value == static_cast<const CPropertyDataInt*>(b)->value;
    if (type == typeid(CPropertyDataFloat))
        return sameBits(static_cast<const CPropertyDataFloat*>(a)->value,
                        static_cast<const CPropertyDataFloat*>(b)->value);
    if (type == typeid(CPropertyDataColor))
        return static_cast<const CPropertyDataColor*>(a)->value.color ==
               static_cast<const CPropertyDataColor*>(b)->value.color;
    if (type == typeid(CPropertyDataVector2d))
    {
        const core::vector2df& x = static_cast<const CPropertyDataVector2d*>(a)->value;
        const core::vector2df& y = static_cast<const CPropertyDataVector2d*>(b)->value;
        return sameBits(x.x, y.x) && sameBits(x.y, y.y);
    }
    if (type == typeid(CPropertyDataVector3d))
    {
        const core::vector3df& x = static_cast<const CPropertyDataVector3d*>(a)->value;
        const core::vector3df& y = static_cast<const CPropertyDataVector3d*>(b)->value;
        return sameBits(x.x, y.x) && sameBits(x.y, y.y) && sameBits(x.z, y.z);
    }
    if (type == typeid(CPropertyDataString))
        return static_cast<const CPropertyDataString*>(a)->value == static_cast<const CPropertyDataString*>(b)->value;
    if (type == typeid(CPropertyDataStringW))
        return static_cast<const CPropertyDataStringW*>(a)->value == static_cast<const CPropertyDataStringW*>(b)->value;
    // A class without a branch above is never equal, not even to itself. Adding one to
    // isPlainValue alone would make matches fail for each state that uses it.
    return false;
}

// Requires exactly CSetPropsAction, a property container and plain values throughout. Since a null
// container is refused here, sameAction can use both containers without testing them again.
bool isHeldAction(const CBaseAction* action)
{
    if (!action || typeid(*action) != typeid(CSetPropsAction))
        return false;
    const CPropertyContainer* values = static_cast<const CSetPropsAction*>(action)->getProperties();
    if (!values)
        return false;
    for (u32 p = 0; p < values->getCount(); ++p)
        if (!isPlainValue(values->peekByIndex(p)))
            return false;
    return true;
}

// A plain CAnimator passes at once. A CActionAnimator passes when all three of its lists hold
// nothing but held actions, and empty lists pass too.
bool isHeldState(const CAnimator* state)
{
    if (!state)
        return false;
    const std::type_info& type = typeid(*state);
    if (type == typeid(CAnimator))
        return true;
    if (type != typeid(CActionAnimator))
        return false;
    const auto* withActions = static_cast<const CActionAnimator*>(state);
    const CActionAnimator::ActionList* lists[3] = {&withActions->getActions(), &withActions->getStartActions(),
                                                   &withActions->getEndActions()};
    for (const CActionAnimator::ActionList* list : lists)
        for (u32 i = 0; i < list->size(); ++i)
            if (!isHeldAction((*list)[i].get()))
                return false;
    return true;
}

// Both set-properties actions: the same name, period and values.
bool sameAction(const CBaseAction* a, const CBaseAction* b)
{
    // The two isHeldAction calls must come first: they rule out null before the names are read and
    // make the casts below valid.
    if (!isHeldAction(a) || !isHeldAction(b) || a->getName() != b->getName() || a->getPeriod() != b->getPeriod())
        return false;
    const CPropertyContainer* x = static_cast<const CSetPropsAction*>(a)->getProperties();
    const CPropertyContainer* y = static_cast<const CSetPropsAction*>(b)->getProperties();
    if (x->getContentManager() != y->getContentManager() || x->getCount() != y->getCount())
        return false;
    // Values are compared index by index, so the same properties stored in another order count as
    // different.
    for (u32 p = 0; p < x->getCount(); ++p)
        if (x->getNameByIndex(p) != y->getNameByIndex(p) || !sameValue(x->peekByIndex(p), y->peekByIndex(p)))
            return false;
    return true;
}

// Whether clones of the two states are the same.
bool sameState(const CAnimator* a, const CAnimator* b)
{
    // isHeldState refuses null, which has to happen before typeid dereferences the pointers.
    if (!isHeldState(a) || !isHeldState(b) || typeid(*a) != typeid(*b) || a->getName() != b->getName() ||
        a->getNextState() != b->getNextState())
        return false;
    if (typeid(*a) == typeid(CAnimator))
        return true;
    const auto* x = static_cast<const CActionAnimator*>(a);
    const auto* y = static_cast<const CActionAnimator*>(b);
    const CActionAnimator::ActionList* xs[3] = {&x->getActions(), &x->getStartActions(), &x->getEndActions()};
    const CActionAnimator::ActionList* ys[3] = {&y->getActions(), &y->getStartActions(), &y->getEndActions()};
    for (u32 l = 0; l < 3; ++l)
    {
        // Equal sizes are needed before the loop, which uses one index for both lists. The order
        // of the actions counts as well.
        if (xs[l]->size() != ys[l]->size())
            return false;
        for (u32 i = 0; i < xs[l]->size(); ++i)
            if (!sameAction((*xs[l])[i].get(), (*ys[l])[i].get()))
                return false;
    }
    return true;
}
} // namespace

// Checks the whole table before cloning anything, so a refusal leaves nothing half built. An empty
// table gives an empty block, not null.
CSharedStates* CSharedStates::capture(const StateTable& states)
{
    for (auto it = states.begin(); it != states.end(); ++it)
        if (!isHeldState(it->getValue().get()) || it->getValue()->getName() != it->getKey())
            return nullptr;
    // The local reference owns the block while it is filled; release then passes that one
    // reference to the caller.
    auto shared = core::adopt(new CSharedStates());
    for (auto it = states.begin(); it != states.end(); ++it)
        shared->m_states.insert(it->getKey(), core::adopt(it->getValue()->clone()));
    return shared.release();
}

bool CSharedStates::matches(const StateTable& states) const
{
    // With equal sizes, held cannot run past its end while the loop follows the other table.
    if (states.size() != m_states.size())
        return false;
    auto held = m_states.begin();
    for (auto it = states.begin(); it != states.end(); ++it, ++held)
        if (it->getKey() != held->getKey() || !sameState(it->getValue().get(), held->getValue().get()))
            return false;
    return true;
}

// The pointer is borrowed: the reference stays with the table held here.
const CAnimator* CSharedStates::find(core::NameId state) const
{
    auto it = m_states.find(state);
    return it != m_states.end() ? it->getValue().get() : nullptr;
}
} // namespace ketra::scene
