/*
 * Checks that the game's node classes can be created by name through the engine's node factory and
 * that their type ids and casts agree with the C++ types. Three arrays of expected classes, split
 * into scenes, level nodes and walking figures, are compared with the registration table that
 * getGameNodeClasses returns. Data runs from a class name through registerGameNodeClasses and
 * createNode to a node, which is then asked for its id, its names and its casts. A class has to
 * stand both in the registration table and in one of the arrays here, because the tests compare
 * the two counts. The tests share no factory: those that need one build and fill their own.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/RefPtr.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/SceneNode.h"
#include "game/gameplay/GamePlayScene.h"
#include "game/level/FarmNode.h"
#include "game/level/FieldNode.h"
#include "game/level/LumberCampNode.h"
#include "game/level/MineNode.h"
#include "game/level/ObjectAborigenNode.h"
#include "game/level/ObjectCastleNode.h"
#include "game/level/ResourceNode.h"
#include "game/objects/MapObjects.h"
#include "game/units/EnemyController.h"
#include "game/units/MainAltarNode.h"
#include "game/units/PeopleNode.h"
#include "game/units/TowerNode.h"
#include "game/units/WarriorController.h"
#include "game/units/WeatherTowerNode.h"
#include "game/shell/AchivmentsScene.h"
#include "game/shell/AuthorsScene.h"
#include "game/shell/BaseScene.h"
#include "game/shell/CartoonScene.h"
#include "game/shell/ChoiceLevelScene.h"
#include "game/shell/DeletePlayerScene.h"
#include "game/shell/GameMenuScene.h"
#include "game/shell/GameNodeClasses.h"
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

using namespace ketra;
using namespace game;

namespace
{
// Keeps the low byte of each character, which is exact for the plain ASCII class names used here
// and would garble anything else. The text must be non-null and end in a zero character, as the
// loop has no other stop. The result serves for comparison with ordinary literals and for readable
// failure messages.
std::string narrow(const char16_t* text)
{
    std::string out;
    for (; *text; ++text)
        out += static_cast<char>(*text);
    return out;
}

// Every class of the game, with the cast each must pass.  A new class adds
// its row here and to the registration table.
struct SWrittenClass
{
    // Key handed to createNode, so it must match the registered spelling letter for letter.
    const char16_t* name;
    // Id that a created node must report as its own, not merely one that it answers to through a
    // base class.
    TypeId id;
    // A plain function pointer, because the target class of a cast is fixed at compile time: each
    // row stores its own instance of castsTo, and the loops can then treat the rows alike.
    bool (*castsToItself)(scene::CBaseNode* node);
};

// True when nodeCast accepts the node as a T and the pointer still denotes the same object. A null
// node gives false.
template <class T>
bool castsTo(scene::CBaseNode* node)
{
    T* cast = scene::nodeCast<T>(node);
    // Converting the result back to the base must return the starting address. This catches a cast
    // that recognises the class but hands back a wrongly adjusted pointer, which a null check
    // alone would let through.
    return cast != nullptr && static_cast<scene::CBaseNode*>(cast) == node;
}

// The scenes. The creation test demands that each of these is a GBaseScene and that none of them
// is of another row's type, so a scene deriving from another one listed here would not fit this
// array as the checks stand.
const SWrittenClass kWritten[] = {
    {u"GLogosScene", TypeIds::LogosScene, &castsTo<GLogosScene>},
    {u"GIntroScene", TypeIds::IntroScene, &castsTo<GIntroScene>},
    {u"GLoadingLevelScene", TypeIds::LoadingLevelScene, &castsTo<GLoadingLevelScene>},
    {u"GGamePlayScene", TypeIds::GamePlayScene, &castsTo<GGamePlayScene>},
    {u"GGameMenuScene", TypeIds::GameMenuScene, &castsTo<GGameMenuScene>},
    {u"GOptionsScene", TypeIds::OptionsScene, &castsTo<GOptionsScene>},
    {u"GQuitScene", TypeIds::QuitScene, &castsTo<GQuitScene>},
    {u"GAuthorsScene", TypeIds::AuthorsScene, &castsTo<GAuthorsScene>},
    {u"GAchivmentsScene", TypeIds::AchivmentsScene, &castsTo<GAchivmentsScene>},
    {u"GChoiceLevelScene", TypeIds::ChoiceLevelScene, &castsTo<GChoiceLevelScene>},
    {u"GSelectPlayerScene", TypeIds::SelectPlayerScene, &castsTo<GSelectPlayerScene>},
    {u"GSelectPlayerInputNameScene", TypeIds::SelectPlayerInputNameScene, &castsTo<GSelectPlayerInputNameScene>},
    {u"GDeletePlayerScene", TypeIds::DeletePlayerScene, &castsTo<GDeletePlayerScene>},
    {u"GMapScene", TypeIds::MapScene, &castsTo<GMapScene>},
    {u"GLevelResultsScene", TypeIds::LevelResultsScene, &castsTo<GLevelResultsScene>},
    {u"GStartLevelScene", TypeIds::StartLevelScene, &castsTo<GStartLevelScene>},
    {u"GCartoonScene", TypeIds::CartoonScene, &castsTo<GCartoonScene>},
};

// The level's node classes written so far: each is a building node (the
// interface of everything on the map) and no scene.
const SWrittenClass kWrittenLevelNodes[] = {
    {u"GResourceNode", TypeIds::ResourceNode, &castsTo<GResourceNode>},
    {u"GFieldNode", TypeIds::FieldNode, &castsTo<GFieldNode>},
    {u"GWeatherTowerNode", TypeIds::WeatherTowerNode, &castsTo<GWeatherTowerNode>},
    {u"GMainAltarNode", TypeIds::MainAltarNode, &castsTo<GMainAltarNode>},
    {u"GObjectCastleNode", TypeIds::ObjectCastleNode, &castsTo<GObjectCastleNode>},
    {u"GObjectAborigenNode", TypeIds::ObjectAborigenNode, &castsTo<GObjectAborigenNode>},
    {u"GObjectLockedWorkerNode", TypeIds::ObjectLockedWorkerNode, &castsTo<GObjectLockedWorkerNode>},
    {u"GObjectNode", TypeIds::ObjectNode, &castsTo<GObjectNode>},
    {u"GMineNode", TypeIds::MineNode, &castsTo<GMineNode>},
    {u"GTowerNode", TypeIds::TowerNode, &castsTo<GTowerNode>},
    {u"GWarriorController", TypeIds::WarriorController, &castsTo<GWarriorController>},
    {u"GEnemyController", TypeIds::EnemyController, &castsTo<GEnemyController>},
    {u"GFarmNode", TypeIds::FarmNode, &castsTo<GFarmNode>},
    {u"GBuildingNode", TypeIds::BuildingNode, &castsTo<GBuildingNode>},
    {u"GLumberCampNode", TypeIds::LumberCampNode, &castsTo<GLumberCampNode>},
    {u"GObjectSwampNode", TypeIds::ObjectSwampNode, &castsTo<GObjectSwampNode>},
    {u"GObjectTreeBridgeNode", TypeIds::ObjectTreeBridgeNode, &castsTo<GObjectTreeBridgeNode>},
    {u"GObjectBridgeNode", TypeIds::ObjectBridgeNode, &castsTo<GObjectBridgeNode>},
    {u"GObjectEntBossNode", TypeIds::ObjectEntBossNode, &castsTo<GObjectEntBossNode>},
    {u"GObjectWellNode", TypeIds::ObjectWellNode, &castsTo<GObjectWellNode>},
    {u"GObjectIceNode", TypeIds::ObjectIceNode, &castsTo<GObjectIceNode>},
    {u"GObjectFlyButtonNode", TypeIds::ObjectFlyButtonNode, &castsTo<GObjectFlyButtonNode>},
    {u"GObjectDamNode", TypeIds::ObjectDamNode, &castsTo<GObjectDamNode>},
    {u"GObjectDamTreeNode", TypeIds::ObjectDamTreeNode, &castsTo<GObjectDamTreeNode>},
    {u"GObjectEggNode", TypeIds::ObjectEggNode, &castsTo<GObjectEggNode>},
    {u"GObjectAerostatNode", TypeIds::ObjectAerostatNode, &castsTo<GObjectAerostatNode>},
    {u"GObjectWaterBridgeNode", TypeIds::ObjectWaterBridgeNode, &castsTo<GObjectWaterBridgeNode>},
    {u"GObjectStoneBridgeNode", TypeIds::ObjectStoneBridgeNode, &castsTo<GObjectStoneBridgeNode>},
    {u"GObjectStoneGatesNode", TypeIds::ObjectStoneGatesNode, &castsTo<GObjectStoneGatesNode>},
    {u"GObjectStoneButtonNode", TypeIds::ObjectStoneButtonNode, &castsTo<GObjectStoneButtonNode>},
    {u"GObjectLairNode", TypeIds::ObjectLairNode, &castsTo<GObjectLairNode>},
    {u"GObjectStatueNode", TypeIds::ObjectStatueNode, &castsTo<GObjectStatueNode>},
    {u"GObjectCrystalNode", TypeIds::ObjectCrystalNode, &castsTo<GObjectCrystalNode>},
    {u"GObjectWoodGatesNode", TypeIds::ObjectWoodGatesNode, &castsTo<GObjectWoodGatesNode>},
    {u"GObjectStoneBlockNode", TypeIds::ObjectStoneBlockNode, &castsTo<GObjectStoneBlockNode>},
    {u"GObjectBigBridgeNode", TypeIds::ObjectBigBridgeNode, &castsTo<GObjectBigBridgeNode>},
    {u"GObjectSmogNode", TypeIds::ObjectSmogNode, &castsTo<GObjectSmogNode>},
    {u"GObjectBoxNode", TypeIds::ObjectBoxNode, &castsTo<GObjectBoxNode>},
    {u"GObjectTeleportNode", TypeIds::ObjectTeleportNode, &castsTo<GObjectTeleportNode>},
    {u"GObjectOgreBossNode", TypeIds::ObjectOgreBossNode, &castsTo<GObjectOgreBossNode>},
    {u"GObjectDragonNode", TypeIds::ObjectDragonNode, &castsTo<GObjectDragonNode>},
};

// The walking figures written so far: neither a building nor a scene.
const SWrittenClass kWrittenFigures[] = {
    {u"GPeopleNode", TypeIds::PeopleNode, &castsTo<GPeopleNode>},
};
} // namespace

// Pins the registration table itself, without creating a node. Of the order, the first and the
// last entry are compared; the entries between them are checked for range and uniqueness.
TEST(GameNodeClasses, TableHoldsTheFiftyNineClassesInRegistrationOrderWithDistinctIds)
{
    u32 count = 0;
    const SGameNodeClass* table = getGameNodeClasses(count);
    // Has to stop the test on a mismatch, since the lines below index entry 58, the last of 59,
    // and a shorter table would be read past its end.
    ASSERT_EQ(count, 59u);
    EXPECT_EQ(narrow(table[0].name), "GResourceNode");
    // Ids are written as numbers here rather than as TypeIds constants, so renumbering a constant
    // fails the test even when the table follows it.
    EXPECT_EQ(table[0].typeId, 1215);
    EXPECT_EQ(narrow(table[58].name), "GStartLevelScene");
    EXPECT_EQ(table[58].typeId, 1176);
    std::set<TypeId> ids;
    std::set<std::string> names;
    for (u32 i = 0; i < count; ++i)
    {
        // Both ends are allowed: 1100 and 1225 themselves would pass.
        EXPECT_GE(table[i].typeId, 1100);
        EXPECT_LE(table[i].typeId, 1225);
        ids.insert(table[i].typeId);
        names.insert(narrow(table[i].name));
    }
    // A set drops repeats, so two entries sharing one id would leave 58 here. The names are held
    // to the same rule on the next line.
    EXPECT_EQ(ids.size(), 59u);
    EXPECT_EQ(names.size(), 59u);
}

// Walks the registration table first, to tie names, creators and ids together, and then the three
// arrays, to check what the created nodes can be cast to. Both directions are needed: the table
// does not know the C++ types, and the arrays alone would not notice an extra entry in the table.
TEST(GameNodeClasses, EveryWrittenClassIsCreatedByNameWithItsIdAndPassesItsCasts)
{
    auto factory = core::adopt(new scene::CNodeFactory());
    registerGameNodeClasses(factory.get());
    u32 count = 0;
    const SGameNodeClass* table = getGameNodeClasses(count);
    u32 withCreator = 0;
    for (u32 i = 0; i < count; ++i)
    {
        const core::stringw name(table[i].name);
        // Works both ways: an entry with a creator must be known to the factory, and one without a
        // creator must be unknown to it.
        EXPECT_EQ(factory->isNodeTypeRegistered(name), table[i].creator != nullptr) << narrow(table[i].name);
        if (!table[i].creator)
            continue;
        ++withCreator;
        // The handle takes over the created node, so the node is released at the end of each
        // round.
        auto node = core::adopt(factory->createNode(name, content::SContentRef()));
        // Stops the test here, because the checks below dereference the node.
        ASSERT_TRUE(node) << narrow(table[i].name);
        EXPECT_EQ(node->getTypeId(), table[i].typeId) << narrow(table[i].name);
        // The type name and the class name are two separate queries, and both must give back the
        // name used for creation.
        EXPECT_EQ(node->getTypeName(), name);
        EXPECT_EQ(node->getClassName(), name);
    }
    // The arrays hold 17 scenes, 41 level nodes and 1 figure, 59 in all, which equals the table's
    // size, so at present every entry needs a creator. Registering a class without adding a row to
    // one of the arrays breaks this sum.
    EXPECT_EQ(withCreator, sizeof(kWritten) / sizeof(kWritten[0]) +
                               sizeof(kWrittenLevelNodes) / sizeof(kWrittenLevelNodes[0]) +
                               sizeof(kWrittenFigures) / sizeof(kWrittenFigures[0]));

    // The node's own id is not compared in this loop, as the walk over the table above has already
    // done that for every entry with a creator.
    for (const SWrittenClass& written : kWrittenFigures)
    {
        // Adds the class name to any failure in this round, since the expectations below do not
        // print it themselves.
        SCOPED_TRACE(narrow(written.name));
        auto node = core::adopt(factory->createNode(core::stringw(written.name), content::SContentRef()));
        ASSERT_TRUE(node);
        EXPECT_TRUE(written.castsToItself(node.get()));
        // The negative checks are what separate the three arrays: a figure that became a building
        // would still pass its own cast and fail here.
        EXPECT_FALSE(castsTo<GBuildingNode>(node.get()));
        EXPECT_FALSE(node->isOfType(TypeIds::BaseScene));
    }

    for (const SWrittenClass& written : kWrittenLevelNodes)
    {
        SCOPED_TRACE(narrow(written.name));
        auto node = core::adopt(factory->createNode(core::stringw(written.name), content::SContentRef()));
        ASSERT_TRUE(node);
        EXPECT_EQ(node->getTypeId(), written.id);
        EXPECT_TRUE(written.castsToItself(node.get()));
        // Goes through castsTo and not just isOfType, so the pointer conversion to the shared
        // building interface is covered as well. For the GBuildingNode row this repeats its own
        // cast.
        EXPECT_TRUE(castsTo<GBuildingNode>(node.get()));
        EXPECT_FALSE(node->isOfType(TypeIds::BaseScene));
    }

    for (const SWrittenClass& written : kWritten)
    {
        SCOPED_TRACE(narrow(written.name));
        auto node = core::adopt(factory->createNode(core::stringw(written.name), content::SContentRef()));
        ASSERT_TRUE(node);
        EXPECT_EQ(node->getTypeId(), written.id);
        EXPECT_TRUE(written.castsToItself(node.get()));
        // Every scene is a base scene and a scene node.
        EXPECT_TRUE(node->isOfType(TypeIds::BaseScene));
        // This id comes from the engine class itself and not from the game's TypeIds, so the check
        // spans the step from game classes to engine classes.
        EXPECT_TRUE(node->isOfType(scene::CSceneNode::staticTypeId()));
        EXPECT_TRUE(castsTo<GBaseScene>(node.get()));
        // ... and no other game class.
        for (const SWrittenClass& other : kWritten)
            if (other.id != written.id)
            {
                // isOfType also answers for base classes, so this fails if one listed scene
                // derives from another or if two of them answer to the same id.
                EXPECT_FALSE(node->isOfType(other.id));
            }
        if (written.id != TypeIds::GamePlayScene)
        {
            EXPECT_FALSE(node->isOfType(TypeIds::GamePlayScene));
        }
    }
}

// These names must stay out of the factory even though some of them are real classes: GBaseScene
// is cast to in this file, yet it cannot be created by name.
TEST(GameNodeClasses, ClassesTheProgramCreatesItselfFindNoCreator)
{
    auto factory = core::adopt(new scene::CNodeFactory());
    registerGameNodeClasses(factory.get());
    for (const char16_t* name : {u"GWeatherNode", u"GBaseScene", u"GBaseSceneNode", u"GMainMenuScene"})
    {
        EXPECT_FALSE(factory->isNodeTypeRegistered(core::stringw(name))) << narrow(name);
        // An unknown name gives null rather than some default node, so callers have to check the
        // result.
        EXPECT_EQ(factory->createNode(core::stringw(name), content::SContentRef()), nullptr);
    }
}

// Covers the three ways a cast can fail: no node at all, a plain engine node cast to a game class,
// and one scene cast to a sibling scene.
TEST(GameNodeClasses, CastsOfNullAndOfOtherClassesGiveNull)
{
    // The null is given the type of a base node pointer, the same static type the other casts here
    // start from.
    EXPECT_EQ(scene::nodeCast<GIntroScene>(static_cast<scene::CBaseNode*>(nullptr)), nullptr);
    auto plain = core::adopt(new scene::CSceneNode(content::SContentRef(), nullptr, nullptr));
    EXPECT_EQ(scene::nodeCast<GBaseScene>(static_cast<scene::CBaseNode*>(plain.get())), nullptr);
    auto logos = core::adopt(new GLogosScene(content::SContentRef(), nullptr, nullptr));
    EXPECT_EQ(scene::nodeCast<GIntroScene>(static_cast<scene::CBaseNode*>(logos.get())), nullptr);
    // Plain numbers again, so the ids are held fixed independently of the constants: the scene's
    // own id is 1101, and it also answers to 1100 through its ancestry.
    EXPECT_EQ(logos->getTypeId(), 1101);
    EXPECT_TRUE(logos->isOfType(1100));
}
