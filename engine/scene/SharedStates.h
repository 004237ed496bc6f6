#pragma once

#include "engine/core/Map.h"
#include "engine/core/NameId.h"
#include "engine/core/RefPtr.h"
#include "engine/core/ReferenceCounted.h"

namespace ketra::scene
{
class CAnimator;

// The states of a node as its copies start with them, held once for all
// the copies: unbound copies of the node's states, made when the node was
// first copied and never handed out, so that nothing changes them.  A copy
// of the node takes a state of its own, made from the one held here, when
// it first plays it or looks at it; until then it has only this block.
//
// Only states whose whole definition is known here are held: plain states
// and states of action lists made of set-properties actions with values of
// the plain classes and atlas textures.  A node with any other state is
// copied state by state at once.
class CSharedStates : public IReferenceCounted
{
public:
    using StateTable = core::map<core::NameId, core::ref_ptr<CAnimator>>;

    // Copies of the states of the table (one reference, the caller's), or
    // null when one of them is not of a kind held here or is stored under a
    // name that is no longer its own.
    static CSharedStates* capture(const StateTable& states);

    // Whether copies made from the table now would be the same as copies
    // made from the states held here.
    bool matches(const StateTable& states) const;

    u32 getCount() const { return m_states.size(); }
    // The held state of that name, or null; it is only ever copied.
    const CAnimator* find(core::NameId state) const;
    const StateTable& getStates() const { return m_states; }

private:
    CSharedStates() = default;

    StateTable m_states;
};
} // namespace ketra::scene
