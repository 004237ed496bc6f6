/*
 * Ties the class names used in scene files to the functions that create the nodes. One constant
 * table holds a row for each class that can be created, with its name, type id and creator.
 * Registration walks the table and hands name and creator to the node factory, while the accessor
 * exposes the same rows, ids included, to other code. Nothing is built at run time and the table
 * never changes, so both functions can be called in any order.
 */
#include "game/shell/GameNodeClasses.h"

#include "engine/scene/NodeFactory.h"
#include "game/gameplay/GamePlayScene.h"
#include "game/level/BuildingNode.h"
#include "game/level/FarmNode.h"
#include "game/level/FieldNode.h"
#include "game/level/LumberCampNode.h"
#include "game/level/MineNode.h"
#include "game/level/ObjectAborigenNode.h"
#include "game/level/ObjectCastleNode.h"
#include "game/level/ResourceNode.h"
#include "game/objects/MapObjects.h"
#include "game/objects/ObjectNode.h"
#include "game/units/EnemyController.h"
#include "game/units/MainAltarNode.h"
#include "game/units/PeopleNode.h"
#include "game/units/TowerNode.h"
#include "game/units/WarriorController.h"
#include "game/units/WeatherTowerNode.h"
#include "game/shell/AchivmentsScene.h"
#include "game/shell/AuthorsScene.h"
#include "game/shell/CartoonScene.h"
#include "game/shell/ChoiceLevelScene.h"
#include "game/shell/DeletePlayerScene.h"
#include "game/shell/GameMenuScene.h"
#include "game/shell/IntroScene.h"
#include "game/shell/LoadingLevelScene.h"
#include "game/shell/LevelResultsScene.h"
#include "game/shell/LogosScene.h"
#include "game/shell/MapScene.h"
#include "game/shell/OptionsScene.h"
#include "game/shell/QuitScene.h"
#include "game/shell/SelectPlayerInputNameScene.h"
#include "game/shell/SelectPlayerScene.h"
#include "game/shell/StartLevelScene.h"

namespace game
{
namespace
{
using namespace TypeIds;

// A class joins the game by giving its row a creator (createGameNode<T>).
const SGameNodeClass kGameNodeClasses[] = {
    {u"GResourceNode", ResourceNode, &createGameNode<GResourceNode>},
    {u"GFieldNode", FieldNode, &createGameNode<GFieldNode>},
    {u"GWeatherTowerNode", WeatherTowerNode, &createGameNode<GWeatherTowerNode>},
    {u"GMainAltarNode", MainAltarNode, &createGameNode<GMainAltarNode>},
    {u"GObjectStoneBridgeNode", ObjectStoneBridgeNode, &createGameNode<GObjectStoneBridgeNode>},
    {u"GObjectStoneGatesNode", ObjectStoneGatesNode, &createGameNode<GObjectStoneGatesNode>},
    {u"GObjectStoneButtonNode", ObjectStoneButtonNode, &createGameNode<GObjectStoneButtonNode>},
    {u"GObjectStoneBlockNode", ObjectStoneBlockNode, &createGameNode<GObjectStoneBlockNode>},
    {u"GObjectTeleportNode", ObjectTeleportNode, &createGameNode<GObjectTeleportNode>},
    {u"GObjectWoodGatesNode", ObjectWoodGatesNode, &createGameNode<GObjectWoodGatesNode>},
    {u"GObjectCastleNode", ObjectCastleNode, &createGameNode<GObjectCastleNode>},
    {u"GObjectAborigenNode", ObjectAborigenNode, &createGameNode<GObjectAborigenNode>},
    {u"GObjectLockedWorkerNode", ObjectLockedWorkerNode, &createGameNode<GObjectLockedWorkerNode>},
    {u"GObjectNode", ObjectNode, &createGameNode<GObjectNode>},
    {u"GObjectSwampNode", ObjectSwampNode, &createGameNode<GObjectSwampNode>},
    {u"GObjectTreeBridgeNode", ObjectTreeBridgeNode, &createGameNode<GObjectTreeBridgeNode>},
    {u"GObjectWellNode", ObjectWellNode, &createGameNode<GObjectWellNode>},
    {u"GObjectIceNode", ObjectIceNode, &createGameNode<GObjectIceNode>},
    {u"GObjectEggNode", ObjectEggNode, &createGameNode<GObjectEggNode>},
    {u"GObjectFlyButtonNode", ObjectFlyButtonNode, &createGameNode<GObjectFlyButtonNode>},
    {u"GObjectWaterBridgeNode", ObjectWaterBridgeNode, &createGameNode<GObjectWaterBridgeNode>},
    {u"GObjectDamNode", ObjectDamNode, &createGameNode<GObjectDamNode>},
    {u"GObjectDamTreeNode", ObjectDamTreeNode, &createGameNode<GObjectDamTreeNode>},
    {u"GObjectAerostatNode", ObjectAerostatNode, &createGameNode<GObjectAerostatNode>},
    {u"GObjectLairNode", ObjectLairNode, &createGameNode<GObjectLairNode>},
    {u"GObjectEntBossNode", ObjectEntBossNode, &createGameNode<GObjectEntBossNode>},
    {u"GObjectStatueNode", ObjectStatueNode, &createGameNode<GObjectStatueNode>},
    {u"GObjectCrystalNode", ObjectCrystalNode, &createGameNode<GObjectCrystalNode>},
    {u"GObjectBigBridgeNode", ObjectBigBridgeNode, &createGameNode<GObjectBigBridgeNode>},
    {u"GObjectSmogNode", ObjectSmogNode, &createGameNode<GObjectSmogNode>},
    {u"GObjectBridgeNode", ObjectBridgeNode, &createGameNode<GObjectBridgeNode>},
    {u"GObjectBoxNode", ObjectBoxNode, &createGameNode<GObjectBoxNode>},
    {u"GObjectOgreBossNode", ObjectOgreBossNode, &createGameNode<GObjectOgreBossNode>},
    {u"GObjectDragonNode", ObjectDragonNode, &createGameNode<GObjectDragonNode>},
    {u"GMineNode", MineNode, &createGameNode<GMineNode>},
    {u"GTowerNode", TowerNode, &createGameNode<GTowerNode>},
    {u"GWarriorController", WarriorController, &createGameNode<GWarriorController>},
    {u"GEnemyController", EnemyController, &createGameNode<GEnemyController>},
    {u"GFarmNode", FarmNode, &createGameNode<GFarmNode>},
    {u"GBuildingNode", BuildingNode, &createGameNode<GBuildingNode>},
    {u"GLumberCampNode", LumberCampNode, &createGameNode<GLumberCampNode>},
    {u"GPeopleNode", PeopleNode, &createGameNode<GPeopleNode>},
    {u"GGameMenuScene", GameMenuScene, &createGameNode<GGameMenuScene>},
    {u"GLogosScene", LogosScene, &createGameNode<GLogosScene>},
    {u"GIntroScene", IntroScene, &createGameNode<GIntroScene>},
    {u"GCartoonScene", CartoonScene, &createGameNode<GCartoonScene>},
    {u"GAchivmentsScene", AchivmentsScene, &createGameNode<GAchivmentsScene>},
    {u"GLoadingLevelScene", LoadingLevelScene, &createGameNode<GLoadingLevelScene>},
    {u"GOptionsScene", OptionsScene, &createGameNode<GOptionsScene>},
    {u"GSelectPlayerScene", SelectPlayerScene, &createGameNode<GSelectPlayerScene>},
    {u"GSelectPlayerInputNameScene", SelectPlayerInputNameScene, &createGameNode<GSelectPlayerInputNameScene>},
    {u"GGamePlayScene", GamePlayScene, &createGameNode<GGamePlayScene>},
    {u"GQuitScene", QuitScene, &createGameNode<GQuitScene>},
    {u"GDeletePlayerScene", DeletePlayerScene, &createGameNode<GDeletePlayerScene>},
    {u"GAuthorsScene", AuthorsScene, &createGameNode<GAuthorsScene>},
    {u"GChoiceLevelScene", ChoiceLevelScene, &createGameNode<GChoiceLevelScene>},
    {u"GMapScene", MapScene, &createGameNode<GMapScene>},
    {u"GLevelResultsScene", LevelResultsScene, &createGameNode<GLevelResultsScene>},
    {u"GStartLevelScene", StartLevelScene, &createGameNode<GStartLevelScene>},
};
// Guards the size of the table: a row added or lost by accident stops the build. Whoever adds a
// class changes this number too, and the count given in the header. It checks the number of rows
// only, so a name or id entered twice still compiles. Ids without a row, such as BaseScene,
// WeatherNode or WarriorNode, are not part of the 59.
static_assert(sizeof(kGameNodeClasses) / sizeof(kGameNodeClasses[0]) == 59);
} // namespace

// Gives a view of the table, not a copy. The rows are constants that live as long as the program,
// so the caller may keep the pointer and must not free it. Valid indexes run from 0 to count - 1,
// which is 0 to 58 with the present 59 rows, and no end marker follows the last row.
const SGameNodeClass* getGameNodeClasses(ketra::u32& count)
{
    // The size of the whole array divided by the size of one row gives the number of rows, so the
    // count follows the table without being kept by hand. This works only where the array itself
    // is visible, since a pointer to it would have lost its length.
    count = sizeof(kGameNodeClasses) / sizeof(kGameNodeClasses[0]);
    return kGameNodeClasses;
}

// Only the name and the creator reach the factory; the type id in the row is not passed on. A
// class is therefore found by the exact text of its name, and must be registered before a scene
// file that names it is read. Each call walks the whole table again, because nothing here
// remembers that a factory was already filled.
void registerGameNodeClasses(ketra::scene::CNodeFactory* factory)
{
    // Without a factory there is nowhere to register, so the call does nothing and reports
    // nothing.
    if (!factory)
        return;
    for (const SGameNodeClass& entry : kGameNodeClasses)
    {
        // A row without a creator is skipped here but still counted by getGameNodeClasses, so the
        // table can list a class that scene files cannot create. At present each row has one, and
        // all 59 are registered.
        if (entry.creator)
            factory->registerNodeType(ketra::core::stringw(entry.name), entry.creator);
    }
}
} // namespace game
