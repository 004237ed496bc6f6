#pragma once

#include "engine/core/Array.h"
#include "engine/core/RefPtr.h"
#include "engine/scene/BaseAction.h"

namespace ketra
{
class CPropertyContainer;
}

namespace ketra::scene
{
// Sets a fixed list of node properties when the state applies it (seek
// with apply): at the start or the end of a state, or at time 0 as a main
// action.  It never reports an end, so as a main action it keeps its state
// from ending by itself.
class CSetPropsAction : public CBaseAction
{
    KETRA_TYPE_IDENTITY(EAT_SET_PROPS, CBaseAction, "SetProps", "SetProps")

public:
    CSetPropsAction();
    ~CSetPropsAction() override;

    // Maps the values to the node's descriptors by exact name (-1: none).
    void setNode(CBaseNode* node) override;
    // With apply, hands every mapped value to the node; the time is ignored.
    void seek(f32 timeMs, bool apply) override;

    // Reads the typed values directly inside the action's element.
    bool deserialize(io::IXmlReader* reader, content::CContentManager* contentManager,
                     const core::stringw& elementName) override;
    void serialize(io::IXmlWriter* writer, const core::stringw& elementName) const override;
    CBaseAction* clone() const override;

    // Replaces the values (grabbed; null gives an empty list) and maps them
    // to the node again.
    void setProperties(CPropertyContainer* properties);
    CPropertyContainer* getProperties() const { return m_properties.get(); }
    const core::array<s32>& getPropertyMap() const { return m_propertyMap; }

private:
    core::array<s32> m_propertyMap;
    core::ref_ptr<CPropertyContainer> m_properties;
};

void registerSetPropsActionType(class CNodeFactory* factory);
} // namespace ketra::scene
