/*
 * Turns a press on a named control of the level into an order for the castle, the warriors, the
 * altar or a menu. OnEventSceneNotifyPress tests the name in a fixed order: start card, hint
 * panels and menu, enemies and warriors, then the level's own nodes through findLevelTarget, the
 * spell and build buttons, buildings, the castle and the warrior purchase. A branch that returns
 * hides the ones after it, while an enemy hit lets the press run on. The order methods translate
 * the pressed node into the kind of work the castle or the warriors are given. m_selectedBuilding
 * carries the chosen building from one press to the next.
 */
#include "engine/audio/SoundManager.h"
#include "engine/core/Logger.h"
#include "engine/device/KetraDevice.h"
#include "engine/gui/ButtonNode.h"
#include "engine/io/Profile.h"
#include "engine/io/ProfileManager.h"
#include "game/gameplay/GamePlayScene.h"
#include "game/gameplay/LevelTargets.h"
#include "game/level/FieldNode.h"
#include "game/level/MapObjectKinds.h"
#include "game/level/NodeParts.h"
#include "game/level/ObjectCastleNode.h"
#include "game/level/ResourceNode.h"
#include "game/level/SoundCues.h"
#include "game/objects/MapObjects.h"
#include "game/scripts/Tutorial.h"
#include "game/shell/Campaign.h"
#include "game/units/EnemyController.h"
#include "game/units/EnemyNode.h"
#include "game/units/MainAltarNode.h"
#include "game/units/WarriorController.h"
#include "game/units/WarriorNode.h"

using namespace ketra;

namespace game
{
namespace
{
audio::CSoundManager* sounds()
{
    return getDevice() ? getDevice()->getSoundManager() : nullptr;
}

// Null when there is no device, no profile manager or no active player, so callers have to test
// the result.
CProfile* activeProfile()
{
    CProfileManager* profiles = getDevice() ? getDevice()->getProfileManager() : nullptr;
    return profiles ? profiles->getActiveProfile() : nullptr;
}
} // namespace

// The first press while the start card shows puts it away and starts the
// level.  True when the press ends there: the last level's closing card
// only goes away.
bool GGamePlayScene::takeStartPress()
{
    // Cleared before either way out, so the next press skips the start branch and
    // judgeLevelOutlook no longer stops at this flag.
    m_waitingForStart = false;
    m_startPressBegun = false;
    // While m_finalPicturePending is set, the last level passes this test and starts like any
    // other.
    if (!m_finalPicturePending && getLevelNumber() == kLevelCount)
        return true;
    if (scene::CBaseNode* panel = hudChild("start_panel"))
        panel->setVisible(false);
    setObjectsEnabled(true);
    createTutorial();
    return false;
}

// Returns true on every path, also for a null event or one without a control. What a press does
// depends on the control's name and on the order of the tests, so moving a block can change which
// one wins.
bool GGamePlayScene::OnEventSceneNotifyPress(CEventNodeButtonNotify* event)
{
    scene::CControlNode* pressed = event ? event->control : nullptr;
    if (!pressed)
        return true;
    const core::NameId name = pressed->getName();
    logLine("OnEventSceneNotifyPress", LOG_INFO);
    logLine(name.getText(), LOG_INFO);
    logLine(core::stringc("parent name: ") +
                (pressed->getParent() ? pressed->getParent()->getName().getText() : core::stringc()),
            LOG_INFO);

    // The first press of the level puts the start panel away and then acts
    // like any other; one begun before the card had been seen does nothing.
    if (m_waitingForStart && (!startCardSeen() || m_startCard.pressUnseen))
    {
        logLine("a press made before the start card was seen is ignored", LOG_INFO);
        return true;
    }
    // takeStartPress returns false when the level really starts, and the same press is then
    // handled below: a first press on menu_button both starts the level and opens the menu.
    if (m_waitingForStart && takeStartPress())
        return true;

    // The level script's hint panel and switching the hints off.
    if (name == core::NameId("tutorial_list"))
    {
        if (m_tutorial)
            m_tutorial->onPanelClick(true);
        return true;
    }
    if (name == core::NameId("delete_tutorial"))
    {
        if (scene::CBaseNode* panel = hudChild("tutor_panel"))
            panel->setVisible(true);
        // Level objects stay disabled while the question is open. Both answers, deleteTutor_no and
        // deleteTutor_yes, have to enable them again.
        setObjectsEnabled(false);
        return true;
    }
    if (name == core::NameId("deleteTutor_no"))
    {
        if (scene::CBaseNode* panel = hudChild("tutor_panel"))
            panel->setVisible(false);
        setObjectsEnabled(true);
        return true;
    }
    if (name == core::NameId("deleteTutor_yes"))
    {
        if (scene::CBaseNode* panel = hudChild("tutor_panel"))
            panel->setVisible(false);
        CProfileManager* profiles = getDevice() ? getDevice()->getProfileManager() : nullptr;
        // The choice is stored under the key that applyHintsSetting reads when a level script is
        // created, so it reaches later levels. Without an active profile only the running script
        // is silenced.
        if (CProfile* profile = activeProfile())
        {
            profile->setBool(core::stringc("TutorialActive"), false);
            saveActivePlayer(profiles, profile, "switching the hints off");
        }
        else
            logLine("no active player to keep the hints switched off", LOG_WARNING);
        if (m_tutorial)
            m_tutorial->setHintsEnabled(false);
        setObjectsEnabled(true);
        return true;
    }
    if (name == core::NameId("menu_button"))
    {
        if (audio::CSoundManager* manager = sounds())
            manager->play(SoundCueIds::ButtonClick, true, 0);
        openGameMenu();
        return true;
    }

    // Enemies under attack; the press goes on to the warriors.
    if (m_enemyController)
    {
        const core::array<GEnemyNode*>& enemies = m_enemyController->getEnemies();
        // There is no break or return here: each attackable enemy of this name is passed to the
        // warriors, and the name is then still tested against everything below.
        for (u32 i = 0; i < enemies.size(); ++i)
            if (enemies[i]->getName() == name && enemies[i]->canBeAttacked() && m_warriorController)
                m_warriorController->sendWarriorToEnemy(enemies[i]);
    }
    if (m_warriorController)
        for (GWarriorNode* warrior : m_warriorController->getWarriors())
            if (warrior->getName() == name)
            {
                m_warriorController->healWarrior(warrior);
                return true;
            }

    // Looked up once and used twice. The switch finishes fields, pickups, objects and cancel
    // buttons; building, upgrade and delete hits pass through it and are handled after the spell
    // and build buttons.
    const SLevelTarget target = findLevelTarget(*this, name);
    switch (target.kind)
    {
    case SLevelTarget::LT_FIELD: orderField(target.field); return true;
    case SLevelTarget::LT_PICKUP: orderPickup(target.pickup); return true;
    case SLevelTarget::LT_OBJECT:
        orderObject(target.object);
        // The object is marked as selected even when orderObject gave no order, for example
        // because onClick returned false.
        target.object->setSelected(true);
        return true;
    case SLevelTarget::LT_CANCEL: target.object->cancelWork(); return true;
    default: break;
    }

    // Pairs each button name with the altar method it calls, so another spell needs only another
    // row. On a level without an altar the press is logged and still ends here.
    const struct
    {
        const char* button;
        void (GMainAltarNode::*cast)();
    } spells[] = {{"speedButton", &GMainAltarNode::castSpeed},
                  {"growButton", &GMainAltarNode::castGrow},
                  {"attackButton", &GMainAltarNode::castAttack}};
    for (const auto& spell : spells)
        if (name == core::NameId(spell.button))
        {
            if (m_mainAltar)
                (m_mainAltar->*spell.cast)();
            else
                logLine(core::stringc("Level has no main altar for ") + spell.button, LOG_WARNING);
            return true;
        }

    const struct
    {
        const char* button;
        s32 kind;
    } buildButtons[] = {{"mill_build", BK_MILL},         {"farm_build", BK_FARM},
                        {"mine_build", BK_MINE},         {"lumbercamp_build", BK_LUMBER_CAMP},
                        {"sun_build", BK_SUN_TOWER},     {"wind_build", BK_WIND_TOWER},
                        {"lightning_build", BK_LIGHTNING_TOWER}, {"snow_build", BK_SNOW_TOWER}};
    for (const auto& build : buildButtons)
        if (name == core::NameId(build.button))
        {
            orderBuilding(build.kind);
            return true;
        }

    // The build buttons return above this line, so the place selected by an earlier press is still
    // in m_selectedBuilding when orderBuilding runs. Resetting it any earlier would lose that
    // place.
    m_selectedBuilding = nullptr;
    // The variable lives through the whole if chain, so the upgrade and delete branches also get
    // the owner of the pressed button, which findLevelTarget left in target.building.
    if (GBuildingNode* building = target.building; target.kind == SLevelTarget::LT_BUILDING)
    {
        if (building->isBuildPlace())
        {
            if (scene::CBaseNode* panel = hudChild("active_panel"))
                panel->playState(core::NameId("open"));
            if (audio::CSoundManager* manager = sounds())
                manager->play(SoundCueIds::Panel, false, 0);
            refreshBuildMenus();
            setObjectsEnabled(false);
            // The place's own bubble goes: the menu opened there says the rest.
            building->setFocused(false);
        }
        building->setSelected(true);
        m_selectedBuilding = building;
        // A press on the altar doubles as its repair order, given only if there is a castle and
        // canOrderRepair agrees. Other buildings run on to the tests below.
        if (building == m_mainAltar)
        {
            if (m_castle && m_mainAltar->canOrderRepair())
                m_castle->orderWork(m_mainAltar, m_mainAltar->getKind());
            return true;
        }
    }
    else if (target.kind == SLevelTarget::LT_UPGRADE)
    {
        upgradeBuilding(building);
        return true;
    }
    else if (target.kind == SLevelTarget::LT_DELETE)
    {
        demolishBuilding(building);
        return true;
    }

    if (m_castle && m_castle->getName() == name)
    {
        m_castle->setSelected(true);
        m_selectedBuilding = m_castle;
    }

    // The price is tested and taken in the same step: with 5 food a warrior is added and 0 is
    // left, with 4 nothing happens.
    if (name == core::NameId("add_warrior") && m_warriorController && m_food >= 5)
    {
        spendFood(5);
        m_warriorController->addWarrior();
    }
    return true;
}

void GGamePlayScene::orderField(GFieldNode* field)
{
    if (!field || !m_castle)
        return;
    const core::stringc& kind = field->getTemplateName().getText();
    // Stays -1 for a template outside the names below, and such a field gets no harvest order.
    s32 order = -1;
    if (kind == "pumpkin_field")
        order = RK_FOOD;
    else if (kind == "mine_field")
        order = RK_GOLD;
    else if (kind == "tree_field" || kind == "tree_field_snow")
        order = RK_WOOD;
    // The castle tests whether the field takes one more worker, counting
    // the orders of this tick that are not confirmed yet.
    if (order >= 0)
        m_castle->orderHarvest(field, order);
    else
        field->canTakeWorker(m_castle->pendingOrdersFor(field));
}

void GGamePlayScene::orderPickup(GResourceNode* pickup)
{
    // A pickup that is already claimed is left alone, so a second press on it does not order it
    // twice.
    if (!pickup || !m_castle || !pickup->isUnclaimed())
        return;
    const s32 kind = pickup->getOrderKind();
    if (kind >= 0)
        m_castle->orderPickup(pickup, kind);
}

void GGamePlayScene::orderObject(GObjectNode* object)
{
    // onClick is called for each press that gets this far and can veto the order by returning
    // false.
    if (!object || !m_castle || !object->onClick())
        return;
    if (object->getKind() == MK_EGG)
    {
        // An egg whose "full" part exists but is hidden is collected as gold. One with the part
        // visible, or without such a part, goes on to the ordinary work order at the end.
        scene::CBaseNode* full = templatePart(object, "full");
        if (full && !full->isVisible())
        {
            m_castle->orderPickup(object, RK_GOLD);
            return;
        }
    }
    // The boss is the warriors' business: without a warrior controller the press gives no order,
    // and the castle is not asked instead.
    if (object->getTemplateName().getText() == "ogre_boss")
    {
        if (m_warriorController)
            m_warriorController->sendWarriorToBoss(scene::nodeCast<GObjectOgreBossNode>(object));
        return;
    }
    m_castle->orderWork(object, object->getKind());
}
} // namespace game
