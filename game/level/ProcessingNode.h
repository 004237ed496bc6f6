#pragma once

#include "engine/core/NameId.h"
#include "game/level/BuildingNode.h"

namespace game
{
// What tells the lumber camp and the mine apart.
struct SProcessingLook
{
    ketra::s32 kind;
    const char* constructorLine;
    ketra::core::vector3df buttonPlace;
    const char* upgradeName;
    bool winterLook;
    // setLevel hides the digits num<first> to num<last>.
    ketra::s32 firstDigitHidden;
    ketra::s32 lastDigitHidden;
    const char* yieldPart;
    const ketra::core::NameId* selectionCue;
    ketra::f32 markerX;
    ketra::f32 markerY;
    ketra::f32 markerDepth;
    // The cue before the delete button (lumber camp) or after it (mine).
    bool cueBeforeDeleteButton;
    ketra::core::vector3df tooltipOffset;
    const char* tooltipTitle;
    const char* resourceIcon;
};

// The lumber camp and the mine: the level's processing buildings for wood
// and gold.  While the level has one built, harvested loads of its resource
// are carried there and each adds its delivery amount (3, or 5 after its
// one upgrade) to the stock.  Both have an upgrade and a delete button and
// a yield tooltip; neither has a worker figure of its own.
class GProcessingNode : public GBuildingNode
{
public:
    GProcessingNode(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                    ketra::scene::CSceneManager* sceneManager, const SProcessingLook& look);

    bool update(ketra::u32) override { return true; }
    bool upgrade() override;
    void setLevel(ketra::s32 level) override;
    void init(GLevelServices* scene) override;
    bool applyWeather(GWeatherNode*, const ketra::core::vector3df&) override { return false; }
    void setSelected(bool selected) override;
    void setFocused(bool focused) override;

protected:
    const SProcessingLook& m_look;
};
} // namespace game
