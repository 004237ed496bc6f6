#pragma once

#include "engine/core/ContentRef.h"
#include "engine/core/Reflection.h"
#include "engine/core/Types.h"
#include "engine/scene/NodeFactory.h"

namespace game
{
// Class type ids of the game's classes (the engine's node classes use 0 to
// 23).  A class answers its own id and, through isOfType, every id of its
// bases.
namespace TypeIds
{
using ketra::TypeId;
// Scenes.
inline constexpr TypeId BaseScene = 1100;
inline constexpr TypeId LogosScene = 1101;
inline constexpr TypeId IntroScene = 1102;
inline constexpr TypeId MainMenuScene = 1104; // never created
inline constexpr TypeId SelectPlayerScene = 1109;
inline constexpr TypeId SelectPlayerInputNameScene = 1110;
inline constexpr TypeId OptionsScene = 1111;
inline constexpr TypeId MapScene = 1117;
inline constexpr TypeId LoadingLevelScene = 1120;
inline constexpr TypeId GamePlayScene = 1121;
inline constexpr TypeId QuitScene = 1170;
inline constexpr TypeId ChoiceLevelScene = 1172;
inline constexpr TypeId LevelResultsScene = 1173;
inline constexpr TypeId GameMenuScene = 1175;
inline constexpr TypeId StartLevelScene = 1176;
inline constexpr TypeId DeletePlayerScene = 1177;
inline constexpr TypeId AuthorsScene = 1178;
inline constexpr TypeId AchivmentsScene = 1224;
inline constexpr TypeId CartoonScene = 1225;
// Level nodes.
inline constexpr TypeId WeatherNode = 1161;
inline constexpr TypeId FarmNode = 1165;
inline constexpr TypeId BuildingNode = 1179;
inline constexpr TypeId PeopleNode = 1180;
inline constexpr TypeId LumberCampNode = 1181;
inline constexpr TypeId WarriorController = 1182;
inline constexpr TypeId EnemyController = 1183;
inline constexpr TypeId TowerNode = 1184;
inline constexpr TypeId MineNode = 1185;
inline constexpr TypeId ObjectNode = 1186;
inline constexpr TypeId ObjectSwampNode = 1187;
inline constexpr TypeId ObjectTreeBridgeNode = 1188;
inline constexpr TypeId ObjectWellNode = 1189;
inline constexpr TypeId ObjectIceNode = 1190;
inline constexpr TypeId ObjectFlyButtonNode = 1191;
inline constexpr TypeId ObjectWaterBridgeNode = 1192;
inline constexpr TypeId ObjectDamNode = 1193;
inline constexpr TypeId ObjectDamTreeNode = 1194;
inline constexpr TypeId ObjectEggNode = 1195;
inline constexpr TypeId ObjectAerostatNode = 1196;
inline constexpr TypeId ObjectStoneBridgeNode = 1197;
inline constexpr TypeId ObjectStoneGatesNode = 1198;
inline constexpr TypeId ObjectStoneButtonNode = 1199;
inline constexpr TypeId ObjectTeleportNode = 1201;
inline constexpr TypeId ObjectOgreBossNode = 1202;
inline constexpr TypeId ObjectDragonNode = 1203;
inline constexpr TypeId ObjectLairNode = 1204;
inline constexpr TypeId ObjectEntBossNode = 1205;
inline constexpr TypeId ObjectStatueNode = 1206;
inline constexpr TypeId ObjectCrystalNode = 1207;
inline constexpr TypeId ObjectWoodGatesNode = 1208;
inline constexpr TypeId ObjectBigBridgeNode = 1209;
inline constexpr TypeId ObjectStoneBlockNode = 1210;
inline constexpr TypeId ObjectBridgeNode = 1211;
inline constexpr TypeId ObjectBoxNode = 1212;
inline constexpr TypeId ObjectSmogNode = 1213;
inline constexpr TypeId FieldNode = 1214;
inline constexpr TypeId ResourceNode = 1215;
inline constexpr TypeId ObjectCastleNode = 1216;
inline constexpr TypeId ObjectAborigenNode = 1217;
inline constexpr TypeId ObjectLockedWorkerNode = 1218;
inline constexpr TypeId WeatherTowerNode = 1219;
inline constexpr TypeId MainAltarNode = 1220;
inline constexpr TypeId CastlePeopleNode = 1221;
inline constexpr TypeId WarriorNode = 1222;
inline constexpr TypeId EnemyNode = 1223;
} // namespace TypeIds

// The creator of a registered class: a new node of T with the content
// reference, no parent and no scene manager; the caller owns the reference.
template <class T>
ketra::scene::CBaseNode* createGameNode(const ketra::content::SContentRef& ref)
{
    return new T(ref, nullptr, nullptr);
}

// One registered class: the name scene files give it, its type id and its
// creator.
struct SGameNodeClass
{
    const char16_t* name;
    ketra::TypeId typeId;
    ketra::scene::CNodeFactory::NodeCreator creator;
};

// The registration table, in the order of registration (59 classes).
const SGameNodeClass* getGameNodeClasses(ketra::u32& count);

// Registers every class of the table, in table order, so that scene files
// can create them by class name.
void registerGameNodeClasses(ketra::scene::CNodeFactory* factory);
} // namespace game
