#pragma once

#include "engine/core/Array.h"
#include "engine/core/NameId.h"
#include "engine/scene/BaseAction.h"

namespace ketra::scene
{
// A state to set on the node (no children named) or to play on the named
// descendants.
struct SStateTarget
{
    core::NameId state;
    core::array<core::NameId> children;
};

// Sets states when the state that lists it applies it (seek with apply):
// on the node itself with setState, or on named descendants with
// playState.  Like SetProps it never reports an end.
class CSetStatesAction : public CBaseAction
{
    KETRA_TYPE_IDENTITY(EAT_SET_STATES, CBaseAction, "SetStates", "SetStates")

public:
    CSetStatesAction();
    ~CSetStatesAction() override;

    void seek(f32 timeMs, bool apply) override;

    bool deserialize(io::IXmlReader* reader, content::CContentManager* contentManager,
                     const core::stringw& elementName) override;
    void serialize(io::IXmlWriter* writer, const core::stringw& elementName) const override;
    CBaseAction* clone() const override;

    // Entries with an empty state are ignored.
    void addEntry(const SStateTarget& entry);
    const core::array<SStateTarget>& getEntries() const { return m_entries; }

private:
    core::array<SStateTarget> m_entries;
};

void registerSetStatesActionType(class CNodeFactory* factory);
} // namespace ketra::scene
