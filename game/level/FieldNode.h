#pragma once

#include "game/level/BuildingNode.h"

namespace game
{
// A place where the castle's workers harvest: a pumpkin field (food), a
// tree grove (wood) or a mine field (gold), chosen by the template name.
// It holds three harvests; each finished harvest moves it one stage down,
// and an exhausted field grows back under rain (pumpkins, trees) or is
// re-opened by one worker (mine).  Enemies block it; a yeti leaves ice, an
// ent roots.  The looks are named children of the template instance.
class GFieldNode : public GBuildingNode
{
    GAME_NODE_CLASS(GFieldNode, GBuildingNode, TypeIds::FieldNode, "GFieldNode")
public:
    enum FieldKind : ketra::s32
    {
        FK_PUMPKIN = 0,
        FK_TREE = 1,
        FK_MINE = 2,
    };

    bool update(ketra::u32 elapsedMs) override;
    void init(GLevelServices* scene) override;
    void setFocused(bool on) override;
    // The field's area: a "look" spelled out in the level file, else the
    // rectangle of its template's "img".
    bool hitTest(const ketra::core::vector2df& point) override;
    bool isFocused() const override { return m_focusedFlag; }
    void showWorkerMarkers(bool on) override;
    ketra::core::vector3df takeWorkPosition() override;
    ketra::core::stringc getWorkPlaceName() override;
    void releaseWorkerMarker() override;
    // A cloud dropped at a screen point: rain grows an exhausted pumpkin
    // field or grove back, sun melts ice; true when the field takes it.
    bool applyWeather(GWeatherNode* cloud, const ketra::core::vector3df& point) override;
    // Highlights the field while a cloud it would take is dragged over it.
    void previewWeather(GWeatherNode* cloud, const ketra::core::vector3df& point, bool dragging) override;

    // Whether one more harvest order is allowed now.  pendingOrders are
    // orders the castle holds for the field that have not shown their
    // marker yet; they count as promised workers.  A carried field takes
    // none.
    bool canTakeWorker(ketra::s32 pendingOrders = 0);
    // A field a level script has lifted out of its bed (a hanging garden
    // under its balloon) is harvested nowhere: its workers would work at
    // the empty bed.  Set down again, it takes workers as before.
    void setCarried(bool carried) { m_carried = carried; }
    bool isCarried() const { return m_carried; }
    void leaveWorkPlace();
    void showChopEffect(const ketra::core::vector3df& position, bool on);
    void finishHarvest();
    void clearRoots();
    void block(const ketra::core::stringc& blockerName, bool instant);
    void unblock();
    // A field that starts its level used up (it bears again after rain):
    // stage 3 with its used-up look from the start, without the breaking
    // effect of a field worked bare.
    void startUsedUp();
    void restore();

    ketra::s32 getFieldType() const { return m_fieldKind; }
    ketra::s32 getStage() const { return m_stage; }
    ketra::s32 getMarkedWorkers() const { return m_markedWorkers; }
    ketra::s32 getPlacedWorkers() const { return m_placedWorkers; }
    bool isBlocked() const { return m_blocked; }
    bool isFrozen() const { return m_frozen; }
    bool isRooted() const { return m_rooted; }
    // How many times the refusal sign "n1" was played.
    ketra::u32 getRefusals() const { return m_refusals; }
    // The OrderKind of a harvest here: 0 food, 2 wood, 3 gold.
    ketra::s32 getHarvestOrderKind() const;

private:
    void stageStep();
    void refuse();
    void growBack();
    // Attaches the cloud for its 5000 ms effect over the field's "pos".
    void takeCloud(GWeatherNode* cloud);
    void dropCloud();
    bool isInZone(const ketra::core::vector3df& point) const;
    void applyExhaustedLook();
    void showOnlyHitChild(const char* name);
    ketra::scene::CBaseNode* part(const char* name) const;
    ketra::scene::CBaseNode* hitChild(const char* name) const;
    ketra::scene::CBaseNode* splitter(const char* name) const;

    ketra::s32 m_stage = 0;
    ketra::s32 m_markedWorkers = 0;
    ketra::s32 m_placedWorkers = 0;
    ketra::s32 m_fieldKind = FK_PUMPKIN;
    bool m_blocked = false;
    bool m_frozen = false;
    bool m_rooted = false;
    bool m_carried = false;
    ketra::s32 m_breakTimer = 0;
    ketra::u32 m_refusals = 0;
};
} // namespace game
