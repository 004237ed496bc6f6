/*
 * Checks that the map object classes keep the identities that scene files and scripts of the game
 * rely on. Each table row is created by name through a node factory, as a scene file would do it,
 * then asked for its type id, names and casts, and after init for its kind, point id and object
 * type. Further tests compare the table with the full list of registered classes and try the
 * requested-worker count. Every test that needs a factory makes its own and must register the game
 * classes before using it.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/RefPtr.h"
#include "engine/scene/NodeFactory.h"
#include "game/level/CastlePeopleNode.h"
#include "game/level/FieldNode.h"
#include "game/level/ObjectAborigenNode.h"
#include "game/level/ObjectCastleNode.h"
#include "game/level/ResourceNode.h"
#include "game/objects/MapObjects.h"
#include "game/shell/GameNodeClasses.h"

using namespace ketra;

namespace
{
using CastTest = bool (*)(scene::CBaseNode*);
// Gives the cast to any class the same signature, so a table row can carry it as a function
// pointer. A node of another class makes nodeCast return null, which becomes false here.
template <class T>
bool castsTo(scene::CBaseNode* node)
{
    return scene::nodeCast<T>(node) != nullptr;
}

// Marks the rows for the field and the resource, which are buildings but not GObjectNode. They
// have no object type to compare, and no other row uses -1.
constexpr s32 kNotAMapObject = -1;

// What one class must answer. Kind and object type are not unique: several classes share kind 43,
// and many share object type 100, so only the name and the type id tell all rows apart.
struct SIdentity
{
    const char16_t* name;
    TypeId typeId;
    s32 kind;
    s32 objectType;
    CastTest castToOwnClass;
};

// One row per class of the map objects' identity table, by registered name.
const SIdentity kIdentities[] = {
    {u"GObjectNode", 1186, 43, 100, castsTo<game::GObjectNode>},
    {u"GObjectSwampNode", 1187, 43, 0, castsTo<game::GObjectSwampNode>},
    {u"GObjectTreeBridgeNode", 1188, 21, 100, castsTo<game::GObjectTreeBridgeNode>},
    {u"GObjectWellNode", 1189, 11, 100, castsTo<game::GObjectWellNode>},
    {u"GObjectIceNode", 1190, 20, 100, castsTo<game::GObjectIceNode>},
    {u"GObjectFlyButtonNode", 1191, 22, 100, castsTo<game::GObjectFlyButtonNode>},
    {u"GObjectWaterBridgeNode", 1192, 43, 1, castsTo<game::GObjectWaterBridgeNode>},
    {u"GObjectDamNode", 1193, 23, 2, castsTo<game::GObjectDamNode>},
    {u"GObjectDamTreeNode", 1194, 24, 100, castsTo<game::GObjectDamTreeNode>},
    {u"GObjectEggNode", 1195, 25, 100, castsTo<game::GObjectEggNode>},
    {u"GObjectAerostatNode", 1196, 39, 100, castsTo<game::GObjectAerostatNode>},
    {u"GObjectStoneBridgeNode", 1197, 36, 100, castsTo<game::GObjectStoneBridgeNode>},
    {u"GObjectStoneGatesNode", 1198, 37, 100, castsTo<game::GObjectStoneGatesNode>},
    {u"GObjectStoneButtonNode", 1199, 34, 100, castsTo<game::GObjectStoneButtonNode>},
    {u"GObjectTeleportNode", 1201, 38, 100, castsTo<game::GObjectTeleportNode>},
    {u"GObjectOgreBossNode", 1202, 30, 100, castsTo<game::GObjectOgreBossNode>},
    {u"GObjectDragonNode", 1203, 31, 100, castsTo<game::GObjectDragonNode>},
    {u"GObjectLairNode", 1204, 26, 3, castsTo<game::GObjectLairNode>},
    {u"GObjectEntBossNode", 1205, 27, 100, castsTo<game::GObjectEntBossNode>},
    {u"GObjectStatueNode", 1206, 28, 100, castsTo<game::GObjectStatueNode>},
    {u"GObjectCrystalNode", 1207, 40, 100, castsTo<game::GObjectCrystalNode>},
    {u"GObjectWoodGatesNode", 1208, 29, 100, castsTo<game::GObjectWoodGatesNode>},
    {u"GObjectBigBridgeNode", 1209, 32, 100, castsTo<game::GObjectBigBridgeNode>},
    {u"GObjectStoneBlockNode", 1210, 33, 100, castsTo<game::GObjectStoneBlockNode>},
    {u"GObjectBridgeNode", 1211, 9, 4, castsTo<game::GObjectBridgeNode>},
    {u"GObjectBoxNode", 1212, 10, 100, castsTo<game::GObjectBoxNode>},
    {u"GObjectSmogNode", 1213, 43, 8, castsTo<game::GObjectSmogNode>},
    {u"GFieldNode", 1214, 13, kNotAMapObject, castsTo<game::GFieldNode>},
    {u"GResourceNode", 1215, 14, kNotAMapObject, castsTo<game::GResourceNode>},
    {u"GObjectCastleNode", 1216, 12, 5, castsTo<game::GObjectCastleNode>},
    {u"GObjectAborigenNode", 1217, 43, 6, castsTo<game::GObjectAborigenNode>},
    {u"GObjectLockedWorkerNode", 1218, 43, 7, castsTo<game::GObjectLockedWorkerNode>},
};

// Cuts each 16-bit unit down to one char, which is right for ASCII text only. The class names it
// is used on in the table are plain ASCII.
std::string narrow(const char16_t* text)
{
    std::string out;
    for (; *text; ++text)
        out += static_cast<char>(*text);
    return out;
}

class MapObjectIdentity : public ::testing::TestWithParam<SIdentity>
{
};

// Scene files create every map object by its class name; the object
// answers the table's type id, kind and object type once bound, casts to
// its own class (and, as every game class, to its bases), and never to a
// sibling class.
TEST_P(MapObjectIdentity, RegisteredNameMakesTheClassOfTheTable)
{
    const SIdentity& row = GetParam();
    scene::CNodeFactory factory;
    game::registerGameNodeClasses(&factory);
    const core::stringw name(row.name);
    // An unregistered name ends the test here, before the factory is asked to create it.
    ASSERT_TRUE(factory.isNodeTypeRegistered(name)) << narrow(row.name);

    // The node is made through the factory and not with new, so a name registered for the wrong
    // class shows up in the checks below.
    auto node = core::ref_ptr<scene::CBaseNode>::adopt(factory.createNode(name, content::SContentRef()));
    ASSERT_NE(node.get(), nullptr);
    EXPECT_EQ(node->getTypeId(), row.typeId);
    EXPECT_EQ(node->getTypeName(), name);
    EXPECT_EQ(node->getClassName(), name);
    EXPECT_TRUE(row.castToOwnClass(node.get()));
    // This holds for every row, the field and the resource included, and the checks after init
    // depend on it.
    EXPECT_NE(scene::nodeCast<game::GBuildingNode>(node.get()), nullptr);
    // A swamp is no dam, every other class is no swamp.
    if (row.typeId == 1187)
        EXPECT_EQ(scene::nodeCast<game::GObjectDamNode>(node.get()), nullptr);
    else
        EXPECT_EQ(scene::nodeCast<game::GObjectSwampNode>(node.get()), nullptr);

    auto* building = scene::nodeCast<game::GBuildingNode>(node.get());
    // The name is set before init because the point id expected afterwards, 17, is the number in
    // that name.
    building->setName(core::NameId("17"));
    building->init(nullptr);
    EXPECT_EQ(building->getKind(), row.kind);
    EXPECT_EQ(building->getPointId(), 17);

    auto* object = scene::nodeCast<game::GObjectNode>(node.get());
    // For the field and the resource the failed cast is the expected result. The test must end
    // here, as there is no object to ask for the rest.
    if (row.objectType == kNotAMapObject)
    {
        EXPECT_EQ(object, nullptr);
        return;
    }
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->getObjectType(), row.objectType);
    // Natives and locked workers never stand in anybody's way, and a
    // teleport stands open until a script breaks it: their set-up clears
    // the flag; every other object starts active.
    const bool open = row.objectType == game::OT_NATIVE || row.objectType == game::OT_LOCKED_WORKER ||
                      row.typeId == game::TypeIds::ObjectTeleportNode;
    // The teleport is recognised by its type id, since its object type 100 is shared with many
    // classes that do start active. Natives and locked workers have object types of their own, 6
    // and 7 in the table.
    EXPECT_EQ(object->isActive(), !open);
    EXPECT_EQ(object->getRequestedWorkers(), 0u);
}

// Names each case after its class. Googletest needs these names to be unique and made of letters,
// digits or underscores, so a new row must not repeat a class name.
INSTANTIATE_TEST_SUITE_P(EveryClass, MapObjectIdentity, ::testing::ValuesIn(kIdentities),
                         [](const ::testing::TestParamInfo<SIdentity>& info) { return narrow(info.param.name); });

// The worker record is made by the castle itself, never by a scene file;
// no class takes the id 1200.
TEST(MapObjectIdentities, WorkerIsNotRegisteredAndNoClassTakes1200)
{
    scene::CNodeFactory factory;
    game::registerGameNodeClasses(&factory);
    EXPECT_FALSE(factory.isNodeTypeRegistered(core::stringw(u"GCastlePeopleNode")));
    // The factory has no entry for this class, so the node is built directly.
    auto worker = core::ref_ptr<game::GCastlePeopleNode>::adopt(
        new game::GCastlePeopleNode(content::SContentRef(), nullptr, nullptr));
    EXPECT_EQ(worker->getTypeId(), 1221);

    // The call fills count with the length of the array it returns, so it has to come before the
    // loop.
    u32 count = 0;
    const game::SGameNodeClass* classes = game::getGameNodeClasses(count);
    // Collects the ids to find duplicates: inserting an id that is already there reports false,
    // and the expectation fails with the name of the second class.
    std::set<TypeId> ids;
    for (u32 i = 0; i < count; ++i)
    {
        EXPECT_NE(classes[i].typeId, 1200) << narrow(classes[i].name);
        EXPECT_TRUE(ids.insert(classes[i].typeId).second) << narrow(classes[i].name);
    }
    // The comparison runs one way only. Each table id must be registered, but registered classes
    // without a table row are accepted.
    for (const SIdentity& row : kIdentities)
        EXPECT_TRUE(ids.count(row.typeId)) << narrow(row.name);
}

// The requested-worker count of the three-worker sites never wraps.
TEST(MapObjectIdentities, RequestedWorkersCountUpAndDownToZero)
{
    auto lair = core::ref_ptr<game::GObjectLairNode>::adopt(
        new game::GObjectLairNode(content::SContentRef(), nullptr, nullptr));
    // Two requests are followed by three removals, so the count goes 2, 1, 0 and must then stay at
    // 0. An unsigned count without that stop would jump to its largest value on the third removal.
    lair->addRequestedWorker();
    lair->addRequestedWorker();
    EXPECT_EQ(lair->getRequestedWorkers(), 2u);
    lair->removeRequestedWorker();
    lair->removeRequestedWorker();
    lair->removeRequestedWorker();
    EXPECT_EQ(lair->getRequestedWorkers(), 0u);
    // Sets the count outright, from 0 to 3, without going through single requests.
    lair->setRequestedWorkers(3);
    EXPECT_EQ(lair->getRequestedWorkers(), 3u);
}
} // namespace
