#include "game/shell/GameNodeClasses.h"

#include "engine/scene/NodeFactory.h"
#include "game/shell/IntroScene.h"
#include "game/shell/LoadingLevelScene.h"
#include "game/shell/LogosScene.h"

namespace game
{
namespace
{
using namespace TypeIds;

// A class joins the game by giving its row a creator (createGameNode<T>).
const SGameNodeClass kGameNodeClasses[] = {
    {u"GResourceNode", ResourceNode, nullptr},
    {u"GFieldNode", FieldNode, nullptr},
    {u"GWeatherTowerNode", WeatherTowerNode, nullptr},
    {u"GMainAltarNode", MainAltarNode, nullptr},
    {u"GObjectStoneBridgeNode", ObjectStoneBridgeNode, nullptr},
    {u"GObjectStoneGatesNode", ObjectStoneGatesNode, nullptr},
    {u"GObjectStoneButtonNode", ObjectStoneButtonNode, nullptr},
    {u"GObjectStoneBlockNode", ObjectStoneBlockNode, nullptr},
    {u"GObjectTeleportNode", ObjectTeleportNode, nullptr},
    {u"GObjectWoodGatesNode", ObjectWoodGatesNode, nullptr},
    {u"GObjectCastleNode", ObjectCastleNode, nullptr},
    {u"GObjectAborigenNode", ObjectAborigenNode, nullptr},
    {u"GObjectLockedWorkerNode", ObjectLockedWorkerNode, nullptr},
    {u"GObjectNode", ObjectNode, nullptr},
    {u"GObjectSwampNode", ObjectSwampNode, nullptr},
    {u"GObjectTreeBridgeNode", ObjectTreeBridgeNode, nullptr},
    {u"GObjectWellNode", ObjectWellNode, nullptr},
    {u"GObjectIceNode", ObjectIceNode, nullptr},
    {u"GObjectEggNode", ObjectEggNode, nullptr},
    {u"GObjectFlyButtonNode", ObjectFlyButtonNode, nullptr},
    {u"GObjectWaterBridgeNode", ObjectWaterBridgeNode, nullptr},
    {u"GObjectDamNode", ObjectDamNode, nullptr},
    {u"GObjectDamTreeNode", ObjectDamTreeNode, nullptr},
    {u"GObjectAerostatNode", ObjectAerostatNode, nullptr},
    {u"GObjectLairNode", ObjectLairNode, nullptr},
    {u"GObjectEntBossNode", ObjectEntBossNode, nullptr},
    {u"GObjectStatueNode", ObjectStatueNode, nullptr},
    {u"GObjectCrystalNode", ObjectCrystalNode, nullptr},
    {u"GObjectBigBridgeNode", ObjectBigBridgeNode, nullptr},
    {u"GObjectSmogNode", ObjectSmogNode, nullptr},
    {u"GObjectBridgeNode", ObjectBridgeNode, nullptr},
    {u"GObjectBoxNode", ObjectBoxNode, nullptr},
    {u"GObjectOgreBossNode", ObjectOgreBossNode, nullptr},
    {u"GObjectDragonNode", ObjectDragonNode, nullptr},
    {u"GMineNode", MineNode, nullptr},
    {u"GTowerNode", TowerNode, nullptr},
    {u"GWarriorController", WarriorController, nullptr},
    {u"GEnemyController", EnemyController, nullptr},
    {u"GFarmNode", FarmNode, nullptr},
    {u"GBuildingNode", BuildingNode, nullptr},
    {u"GLumberCampNode", LumberCampNode, nullptr},
    {u"GPeopleNode", PeopleNode, nullptr},
    {u"GGameMenuScene", GameMenuScene, nullptr},
    {u"GLogosScene", LogosScene, &createGameNode<GLogosScene>},
    {u"GIntroScene", IntroScene, &createGameNode<GIntroScene>},
    {u"GCartoonScene", CartoonScene, nullptr},
    {u"GAchivmentsScene", AchivmentsScene, nullptr},
    {u"GLoadingLevelScene", LoadingLevelScene, &createGameNode<GLoadingLevelScene>},
    {u"GOptionsScene", OptionsScene, nullptr},
    {u"GSelectPlayerScene", SelectPlayerScene, nullptr},
    {u"GSelectPlayerInputNameScene", SelectPlayerInputNameScene, nullptr},
    {u"GGamePlayScene", GamePlayScene, nullptr},
    {u"GQuitScene", QuitScene, nullptr},
    {u"GDeletePlayerScene", DeletePlayerScene, nullptr},
    {u"GAuthorsScene", AuthorsScene, nullptr},
    {u"GChoiceLevelScene", ChoiceLevelScene, nullptr},
    {u"GMapScene", MapScene, nullptr},
    {u"GLevelResultsScene", LevelResultsScene, nullptr},
    {u"GStartLevelScene", StartLevelScene, nullptr},
};
static_assert(sizeof(kGameNodeClasses) / sizeof(kGameNodeClasses[0]) == 59);
} // namespace

const SGameNodeClass* getGameNodeClasses(ketra::u32& count)
{
    count = sizeof(kGameNodeClasses) / sizeof(kGameNodeClasses[0]);
    return kGameNodeClasses;
}

void registerGameNodeClasses(ketra::scene::CNodeFactory* factory)
{
    if (!factory)
        return;
    for (const SGameNodeClass& entry : kGameNodeClasses)
    {
        if (entry.creator)
            factory->registerNodeType(ketra::core::stringw(entry.name), entry.creator);
    }
}
} // namespace game
