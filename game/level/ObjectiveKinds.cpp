/*
 * Turns an objective's type string into an object that tests the running level and words its own
 * goal and progress. createLevelObjective finds the row of kObjectiveKinds and builds its class;
 * load then reads the value and info text from XML. After that isComplete asks the scene for
 * stocks, objects, buildings, altars or controllers, and getProgressText words what is left. Class
 * templates carry the shared loading, texts and tests, and most concrete classes add just a type
 * string and a constant. Counting kinds word the count isComplete stored, so the test has to run
 * before the progress text is asked for.
 */
#include <limits>

#include "engine/content/Dictionary.h"
#include "engine/core/Logger.h"
#include "engine/core/XmlReader.h"
#include "engine/scene/EngineRegistry.h"
#include "game/level/LevelServices.h"
#include "game/level/LevelObjectives.h"
#include "game/level/MapObjectKinds.h"
#include "game/level/ObjectAborigenNode.h"
#include "game/level/ObjectCastleNode.h"
#include "game/objects/ObjectNode.h"
#include "game/units/MainAltarNode.h"
#include "game/units/WarriorController.h"
#include "game/units/WeatherTowerNode.h"

using namespace ketra;

// The 45 kinds of level objective.  Every kind reads the running level
// through the scene it is handed; the counting kinds keep the count their
// latest test found, which their progress text shows.
//
// A goal is met once its count reaches the value: a count past it (a third
// warrior recruited before the panel looked) still meets it, and the
// remainder shown never drops below 0.

namespace game
{
namespace
{
// Info texts and progress texts are both looked up here. Without a dictionary the text is empty,
// but the objective can still be tested.
core::stringw dictionaryText(const core::stringc& key, const core::stringw& argument)
{
    IDictionary* dictionary = getEngineRegistry()->getDictionary();
    return dictionary ? dictionary->formatText(key, argument) : core::stringw();
}

// "Value" read as a float and truncated toward zero; a value outside the
// type's range is held at its nearest end, so that no conversion is
// undefined, and a value that is no number reads as 0.  Either is logged
// with the objective's type.
template <class V>
V readValue(io::IXmlReader* reader, const c8* type)
{
    const f32 value = reader->getAttributeValueAsFloat(core::stringw(u"Value"), 0.f);
    // The range test is done in f64 because f32 cannot hold the top of either integer range:
    // 4294967295 would round up to 4294967296, and a value of 4294967296 would then pass the test
    // and overflow the cast.
    constexpr f64 low = static_cast<f64>(std::numeric_limits<V>::min());
    constexpr f64 high = static_cast<f64>(std::numeric_limits<V>::max());
    const f64 wide = static_cast<f64>(value);
    V result;
    // Only NaN differs from itself. It has its own test because both range comparisons below are
    // false for NaN, which would then reach the cast.
    if (!(value == value))
        result = 0;
    else if (wide < low)
        result = std::numeric_limits<V>::min();
    else if (wide > high)
        result = std::numeric_limits<V>::max();
    else
        return static_cast<V>(wide);
    // Only a replaced value gets this far, as one within range has already been returned. For u32,
    // -3 becomes 0 and 5000000000 becomes 4294967295; for s32, 3000000000 becomes 2147483647.
    core::stringw line(u"Objective ");
    line += core::stringw(core::stringc(type));
    line += u" has an unusable \"Value\" ";
    line += reader->getAttributeValue(core::stringw(u"Value"));
    line += u", ";
    line += core::stringw(result);
    line += u" is used";
    logLine(line, LOG_WARNING);
    return result;
}

// value - count, never below 0.
template <class V>
V remainder(V value, V count)
{
    if constexpr (std::numeric_limits<V>::is_signed)
    {
        // The difference is taken in 64 bits because a negative count can push it past the s32
        // range: 2147483647 - (-1) is 2147483648, which is held at 2147483647. A value of 5 with a
        // count of 7 gives -2 and so 0.
        const s64 left = static_cast<s64>(value) - static_cast<s64>(count);
        return left > 0 ? static_cast<V>(left > std::numeric_limits<V>::max() ? std::numeric_limits<V>::max() : left)
                        : 0;
    }
    else
    {
        // Unsigned values are compared before they are subtracted, since 3 - 5 in u32 would wrap
        // to 4294967294 instead of stopping at 0.
        return value > count ? value - count : 0;
    }
}

// What every kind holds: its value, its text and its info text (the same).
template <class V>
class GObjectiveData : public ILevelObjective
{
public:
    core::stringw getText(GLevelServices*) override { return m_text; }
    core::stringw getInfoText() override { return m_infoText; }
    const char* getType() const override { return m_type; }
    // s64 holds the full range of both value types in use, u32 and s32, so the number comes
    // through unchanged.
    s64 getValue() const override { return m_value; }

protected:
    // The pointer is kept, not a copy of the characters, so the string has to outlive the
    // objective; the classes below pass string literals.
    explicit GObjectiveData(const c8* type) : m_type(type) {}

    // The text is the dictionary text of "InfoStr" with the argument in
    // place of its first placeholder.
    void readText(io::IXmlReader* reader, const core::stringw& argument)
    {
        // The attribute holds a dictionary key, not the text itself. The text is built once, at
        // load, and does not follow the progress.
        const core::stringc key(reader->getAttributeValue(core::stringw(u"InfoStr")));
        m_text = dictionaryText(key, argument);
        m_infoText = m_text;
    }

    // A level lacking what a kind reads (no castle, no warrior controller,
    // no main altar) can never meet it; that is said once.
    void reportMissing(const char* what)
    {
        // The flag belongs to this object, so two objectives that lack the same thing log one line
        // each, however often they are tested.
        if (m_reported)
            return;
        m_reported = true;
        logLine(core::stringc("Objective ") + m_type + " cannot be met: the level has no " + what, LOG_WARNING);
    }

    // Names the kind in the log; for the collecting and counting kinds it is also the dictionary
    // key of the progress text.
    const c8* m_type;
    // Stays 0 until load has run, and a stock or count of 0 already reaches that, so load has to
    // come before the first test.
    V m_value = 0;
    core::stringw m_text;
    core::stringw m_infoText;
    bool m_reported = false;
};

// Hold at least "Value" of one resource in the stock.
template <u32 (GLevelServices::*Stock)() const>
class GCollectObjective : public GObjectiveData<u32>
{
public:
    // The stock is read afresh and nothing is remembered: with a value of 50 the goal is met at 50
    // and unmet again once the stock falls to 49.
    bool isComplete(GLevelServices* scene) override { return scene && (scene->*Stock)() >= m_value; }
    // Reads the stock itself instead of relying on an earlier test. With a value of 100 and 30
    // held the text is given 70; without a scene it is given the full 100.
    core::stringw getProgressText(GLevelServices* scene) override
    {
        const u32 held = scene ? (scene->*Stock)() : 0;
        return dictionaryText(core::stringc(m_type), core::stringw(remainder(m_value, held)));
    }
    void load(io::IXmlReader* reader) override
    {
        // The value has to be read before the text, which takes it as its argument.
        m_value = readValue<u32>(reader, m_type);
        readText(reader, core::stringw(m_value));
    }

protected:
    using GObjectiveData::GObjectiveData;
};

// A kind whose text never changes: met when its test holds.  The value is
// read but not used ("Obj_add_warrior" does not even read it).
class GStoredObjective : public GObjectiveData<u32>
{
public:
    core::stringw getProgressText(GLevelServices*) override { return m_text; }
    void load(io::IXmlReader* reader) override
    {
        // When the read is skipped the value stays 0, which is what getValue then reports, and no
        // warning about an unusable "Value" can arise.
        if (m_readsValue)
            m_value = readValue<u32>(reader, m_type);
        readText(reader, core::stringw());
    }

protected:
    explicit GStoredObjective(const c8* type, bool readsValue = true) : GObjectiveData(type), m_readsValue(readsValue)
    {
    }

private:
    bool m_readsValue;
};

// A kind that counts things of the level: met when the count reaches the
// value; the progress text shows what is left.
template <class V>
class GCountingObjective : public GObjectiveData<V>
{
public:
    bool isComplete(GLevelServices* scene) override
    {
        // The count is stored as well as compared, because getProgressText does not count for
        // itself and shows what this call left behind. Without a scene the count goes back to 0.
        m_count = scene ? countIn(scene) : 0;
        // The this-> is required: m_value belongs to a base class that depends on V, and plain
        // names are not looked up there.
        return m_count >= this->m_value;
    }
    // Ignores the scene it is given. With a value of 5, a test that found 2 makes the text show 3,
    // and it goes on showing 3 until the next test, even if the level has changed.
    core::stringw getProgressText(GLevelServices*) override
    {
        return dictionaryText(core::stringc(this->m_type), core::stringw(remainder(this->m_value, m_count)));
    }
    void load(io::IXmlReader* reader) override
    {
        // Cleared before the text is built, so that loading the same objective again starts from
        // the whole value and not from an old count.
        m_count = 0;
        this->m_value = readValue<V>(reader, this->m_type);
        this->readText(reader, core::stringw(remainder(this->m_value, m_count)));
    }

protected:
    using GObjectiveData<V>::GObjectiveData;
    // isComplete calls this with a non-null scene only, so an implementation need not test the
    // scene, but it has to test what it fetches from it.
    virtual V countIn(GLevelServices* scene) = 0;

    V m_count = 0;
};

// ---- what the tests read ----------------------------------------------------

template <class Test>
bool someObject(GLevelServices* scene, Test test)
{
    // Null entries are skipped, so the test is never handed null, and the search ends at the first
    // match.
    for (GObjectNode* object : scene->getMapObjects())
        if (object && test(object))
            return true;
    return false;
}

// Unlike someObject this walks the whole list each time, so every test of a kind that uses it
// costs a full pass over the map objects.
template <class Test>
u32 countObjects(GLevelServices* scene, Test test)
{
    u32 count = 0;
    for (GObjectNode* object : scene->getMapObjects())
        if (object && test(object))
            ++count;
    return count;
}

// The object type is compared first and the cast made after it. The cast's result is tested too,
// so an object of the type that is not of the class counts as not rescued instead of being used as
// null.
bool isRescuedNative(GObjectNode* object)
{
    if (object->getObjectType() != OT_NATIVE)
        return false;
    GObjectAborigenNode* native = scene::nodeCast<GObjectAborigenNode>(object);
    return native && native->isRescued();
}

// Works like isRescuedNative and shares its precondition: the object must not be null, which
// someObject and countObjects see to.
bool isFreedWorker(GObjectNode* object)
{
    if (object->getObjectType() != OT_LOCKED_WORKER)
        return false;
    GObjectLockedWorkerNode* worker = scene::nodeCast<GObjectLockedWorkerNode>(object);
    return worker && worker->isFreed();
}

// Only the kind is compared, so the building's level plays no part, and a single match is enough.
bool hasBuilding(GLevelServices* scene, s32 kind)
{
    for (GBuildingNode* building : scene->getBuildings())
        if (building && building->getKind() == kind)
            return true;
    return false;
}

// A locked altar does not end the search, because another altar of the same weather may be
// unlocked.
bool hasUnlockedAltar(GLevelServices* scene, s32 weather)
{
    for (GWeatherTowerNode* altar : scene->getAltars())
        if (altar && altar->getWeatherKind() == weather && !altar->isLocked())
            return true;
    return false;
}

// ---- kinds with a stored text --------------------------------------------------

// Some building of the kind stands.
template <s32 Kind>
class GBuildObjective : public GStoredObjective
{
public:
    // Nothing is remembered: if the last building of the kind leaves the list, the next test fails
    // again.
    bool isComplete(GLevelServices* scene) override { return scene && hasBuilding(scene, Kind); }

protected:
    using GStoredObjective::GStoredObjective;
};

// Some altar of the weather is unlocked.
template <s32 Weather>
class GArtefactObjective : public GStoredObjective
{
public:
    bool isComplete(GLevelServices* scene) override { return scene && hasUnlockedAltar(scene, Weather); }

protected:
    using GStoredObjective::GStoredObjective;
};

// Some map object of the BuildingKind is no longer active.
template <s32 Kind>
class GObjectDoneObjective : public GStoredObjective
{
public:
    // The object has to stay in the map list after it turns inactive to be found here. A map that
    // holds no object of the kind does not meet the goal.
    bool isComplete(GLevelServices* scene) override
    {
        return scene && someObject(scene, [](GObjectNode* o) { return o->getKind() == Kind && !o->isActive(); });
    }

protected:
    using GStoredObjective::GStoredObjective;
};

// Some map object of the object type is no longer active.
template <s32 Type>
class GObjectTypeDoneObjective : public GStoredObjective
{
public:
    // Compares getObjectType() where GObjectDoneObjective compares getKind(). Both templates take
    // a plain s32, so the compiler will not object if a constant meant for one is given to the
    // other.
    bool isComplete(GLevelServices* scene) override
    {
        return scene &&
               someObject(scene, [](GObjectNode* o) { return o->getObjectType() == Type && !o->isActive(); });
    }

protected:
    using GStoredObjective::GStoredObjective;
};

// Counts the map objects of the BuildingKind that are no longer active.
template <s32 Kind>
class GObjectsDoneObjective : public GCountingObjective<u32>
{
protected:
    using GCountingObjective::GCountingObjective;
    // Finished objects count for as long as they stay in the list; if one is removed, the next
    // test finds one fewer.
    u32 countIn(GLevelServices* scene) override
    {
        return countObjects(scene, [](GObjectNode* o) { return o->getKind() == Kind && !o->isActive(); });
    }
};

// ---- the kinds --------------------------------------------------------------------

class GFoodLevelObjective : public GCollectObjective<&GLevelServices::getFood>
{
public:
    // The same string stands in kObjectiveKinds. The row's string selects the class, while this
    // one names it in the log and keys its progress text, so the two have to be changed together.
    GFoodLevelObjective() : GCollectObjective("Obj_collect_food") {}
};
class GWoodLevelObjective : public GCollectObjective<&GLevelServices::getWood>
{
public:
    GWoodLevelObjective() : GCollectObjective("Obj_collect_wood") {}
};
class GGoldLevelObjective : public GCollectObjective<&GLevelServices::getGold>
{
public:
    GGoldLevelObjective() : GCollectObjective("Obj_collect_gold") {}
};

// One rescued native is enough, whatever "Value" says. GSaveSomeAborigenObjective applies the same
// test but measures the number found against the value.
class GSaveAborigenObjective : public GStoredObjective
{
public:
    GSaveAborigenObjective() : GStoredObjective("Obj_save_aborigen") {}
    bool isComplete(GLevelServices* scene) override { return scene && someObject(scene, isRescuedNative); }
};

class GSaveSomeAborigenObjective : public GCountingObjective<u32>
{
public:
    GSaveSomeAborigenObjective() : GCountingObjective("Obj_save_some_aborigen") {}

protected:
    u32 countIn(GLevelServices* scene) override { return countObjects(scene, isRescuedNative); }
};

// Looks for a freed worker among the map objects, whereas GAddWorkerObjective asks the castle for
// its number of workers.
class GSaveWorkerObjective : public GStoredObjective
{
public:
    GSaveWorkerObjective() : GStoredObjective("Obj_save_worker") {}
    bool isComplete(GLevelServices* scene) override { return scene && someObject(scene, isFreedWorker); }
};

class GAddWorkerObjective : public GCountingObjective<u32>
{
public:
    GAddWorkerObjective() : GCountingObjective("Obj_add_worker") {}

protected:
    u32 countIn(GLevelServices* scene) override
    {
        if (!scene->getCastle())
        {
            reportMissing("castle");
            return 0;
        }
        const s32 workers = scene->getCastle()->getWorkerCount();
        // A negative number would wrap when made unsigned (-1 becomes 4294967295) and meet any
        // value, so it counts as 0.
        return workers > 0 ? static_cast<u32>(workers) : 0;
    }
};

// The goal is fixed at one warrior, which is why this kind passes false and leaves "Value" unread.
class GAddWarriorObjective : public GStoredObjective
{
public:
    GAddWarriorObjective() : GStoredObjective("Obj_add_warrior", false) {}
    bool isComplete(GLevelServices* scene) override
    {
        if (!scene)
            return false;
        if (!scene->getWarriorController())
        {
            reportMissing("warrior controller");
            return false;
        }
        return scene->getWarriorController()->getWarriorCount() >= 1;
    }
};

// Takes the same controller count as GAddWarriorObjective but measures it against the value, so
// the progress text can tell how many are left.
class GAddSomeWarriorObjective : public GCountingObjective<u32>
{
public:
    GAddSomeWarriorObjective() : GCountingObjective("Obj_add_some_warrior") {}

protected:
    u32 countIn(GLevelServices* scene) override
    {
        if (!scene->getWarriorController())
        {
            reportMissing("warrior controller");
            return 0;
        }
        const s32 warriors = scene->getWarriorController()->getWarriorCount();
        // Held at 0 for the same reason as the worker count: a negative number must not wrap into
        // a huge one.
        return warriors > 0 ? static_cast<u32>(warriors) : 0;
    }
};

// Counts in s32, so the controller's number is taken as it is, without the clamp the u32 kinds
// need; remainder uses its signed branch for the text.
class GKillEnemyObjective : public GCountingObjective<s32>
{
public:
    GKillEnemyObjective() : GCountingObjective("Obj_kill_enemy") {}

protected:
    s32 countIn(GLevelServices* scene) override
    {
        if (!scene->getWarriorController())
        {
            reportMissing("warrior controller");
            return 0;
        }
        return scene->getWarriorController()->getEnemiesKilled();
    }
};

// Differs from GKillEnemyObjective only in its type string and in the controller number it reads.
class GKillEnemyGolemObjective : public GCountingObjective<s32>
{
public:
    GKillEnemyGolemObjective() : GCountingObjective("Obj_kill_enemy_golem") {}

protected:
    s32 countIn(GLevelServices* scene) override
    {
        if (!scene->getWarriorController())
        {
            reportMissing("warrior controller");
            return 0;
        }
        return scene->getWarriorController()->getGolemsKilled();
    }
};

// The weather kinds differ only in constant and type string; hasUnlockedAltar does the work for
// each of them.
class GRainArtefactObjective : public GArtefactObjective<WK_RAIN>
{
public:
    GRainArtefactObjective() : GArtefactObjective("Obj_rain_artefact") {}
};
class GLightningArtefactObjective : public GArtefactObjective<WK_LIGHTNING>
{
public:
    GLightningArtefactObjective() : GArtefactObjective("Obj_Lightning_artefact") {}
};
class GSunArtefactObjective : public GArtefactObjective<WK_SUN>
{
public:
    GSunArtefactObjective() : GArtefactObjective("Obj_sun_artefact") {}
};
class GWindArtefactObjective : public GArtefactObjective<WK_WIND>
{
public:
    GWindArtefactObjective() : GArtefactObjective("Obj_wind_artefact") {}
};
class GSnowArtefactObjective : public GArtefactObjective<WK_SNOW>
{
public:
    GSnowArtefactObjective() : GArtefactObjective("Obj_snow_artefact") {}
};

// Does not look at the altars as the weather kinds do, but at a flag the scene keeps.
class GUnknownArtefact1Objective : public GStoredObjective
{
public:
    GUnknownArtefact1Objective() : GStoredObjective("Obj_unknown_artefact1") {}
    bool isComplete(GLevelServices* scene) override { return scene && scene->isUnknownArtefactFound(); }
};

// Only scroll 0 is asked for, so having some other scroll does not meet the goal.
class GScrollObjective : public GStoredObjective
{
public:
    GScrollObjective() : GStoredObjective("Obj_scroll") {}
    bool isComplete(GLevelServices* scene) override { return scene && scene->hasScroll(0); }
};

// The building kinds search the scene's building list, not its map objects. The first building of
// the kind meets them, so a larger "Value" does not make them ask for more.
class GBuildFarmObjective : public GBuildObjective<BK_FARM>
{
public:
    GBuildFarmObjective() : GBuildObjective("Obj_build_farm") {}
};
class GBuildMillObjective : public GBuildObjective<BK_MILL>
{
public:
    GBuildMillObjective() : GBuildObjective("Obj_build_mill") {}
};
class GBuildLumbercampObjective : public GBuildObjective<BK_LUMBER_CAMP>
{
public:
    GBuildLumbercampObjective() : GBuildObjective("Obj_build_lumbercamp") {}
};
class GBuildMineObjective : public GBuildObjective<BK_MINE>
{
public:
    GBuildMineObjective() : GBuildObjective("Obj_build_mine") {}
};
class GBuildSunTowerObjective : public GBuildObjective<BK_SUN_TOWER>
{
public:
    GBuildSunTowerObjective() : GBuildObjective("Obj_build_sun_tower") {}
};
class GBuildLightningTowerObjective : public GBuildObjective<BK_LIGHTNING_TOWER>
{
public:
    GBuildLightningTowerObjective() : GBuildObjective("Obj_build_lightning_tower") {}
};
class GBuildWindTowerObjective : public GBuildObjective<BK_WIND_TOWER>
{
public:
    GBuildWindTowerObjective() : GBuildObjective("Obj_build_wind_tower") {}
};
class GBuildSnowTowerObjective : public GBuildObjective<BK_SNOW_TOWER>
{
public:
    GBuildSnowTowerObjective() : GBuildObjective("Obj_build_snow_tower") {}
};

// The main altar is a single object fetched from the scene, apart from the weather altars the
// artefact kinds search. It can be missing, hence the test before use.
class GRepairAltarObjective : public GStoredObjective
{
public:
    GRepairAltarObjective() : GStoredObjective("Obj_repair_altar") {}
    bool isComplete(GLevelServices* scene) override
    {
        if (!scene)
            return false;
        if (!scene->getMainAltar())
        {
            reportMissing("main altar");
            return false;
        }
        return !scene->getMainAltar()->isBroken();
    }
};

// One inactive object of the type is enough, and its template name is not looked at, unlike in
// GRepairBridgesDamObjective.
class GBreakDamObjective : public GObjectTypeDoneObjective<OT_DAM>
{
public:
    GBreakDamObjective() : GObjectTypeDoneObjective("Obj_break_dam") {}
};
class GDrainSwampObjective : public GObjectTypeDoneObjective<OT_SWAMP>
{
public:
    GDrainSwampObjective() : GObjectTypeDoneObjective("Obj_drain_swamp") {}
};

// Met while no smog is left on the map, so at once on a map without smog.
class GDispelSmogObjective : public GStoredObjective
{
public:
    GDispelSmogObjective() : GStoredObjective("Obj_dispel_smog") {}
    // Works the other way round from the other map goals: it searches for an object that is still
    // active and is met when none is found. The scene is tested outside the negation, so a null
    // scene gives false.
    bool isComplete(GLevelServices* scene) override
    {
        return scene && !someObject(scene, [](GObjectNode* o) { return o->getObjectType() == OT_SMOG && o->isActive(); });
    }
};

// From here the kinds match getKind(). Whether the goal is to open, break, kill or repair, the
// test is the same: one object of the kind that is no longer active.
class GOpenStoneGatesObjective : public GObjectDoneObjective<MK_STONE_GATES>
{
public:
    GOpenStoneGatesObjective() : GObjectDoneObjective("Obj_open_stone_gates") {}
};
class GBreakWoodGatesObjective : public GObjectDoneObjective<MK_WOOD_GATES>
{
public:
    GBreakWoodGatesObjective() : GObjectDoneObjective("Obj_break_wood_gates") {}
};
class GBreakSpellObjective : public GObjectDoneObjective<MK_ENT_BOSS>
{
public:
    GBreakSpellObjective() : GObjectDoneObjective("Obj_break_spell") {}
};
class GKillOgreBossObjective : public GObjectDoneObjective<MK_OGRE_BOSS>
{
public:
    GKillOgreBossObjective() : GObjectDoneObjective("Obj_kill_big_ogre") {}
};
class GKillDragonBossObjective : public GObjectDoneObjective<MK_DRAGON>
{
public:
    GKillDragonBossObjective() : GObjectDoneObjective("Obj_kill_dragon") {}
};
class GFlyAerostatObjective : public GObjectDoneObjective<MK_AEROSTAT>
{
public:
    GFlyAerostatObjective() : GObjectDoneObjective("Obj_fly_aerostat") {}
};
class GBreakLairObjective : public GObjectDoneObjective<MK_LAIR>
{
public:
    GBreakLairObjective() : GObjectDoneObjective("Obj_break_lair") {}
};
class GRepairBigBridgeObjective : public GObjectDoneObjective<MK_BIG_BRIDGE>
{
public:
    GRepairBigBridgeObjective() : GObjectDoneObjective("Obj_repair_big_bridge") {}
};
class GRepairStatueObjective : public GObjectDoneObjective<MK_STATUE>
{
public:
    GRepairStatueObjective() : GObjectDoneObjective("Obj_repair_statue") {}
};
class GRepairCrystalObjective : public GObjectDoneObjective<MK_CRYSTAL>
{
public:
    GRepairCrystalObjective() : GObjectDoneObjective("Obj_repair_crystal") {}
};

// Matches by object type, so GObjectsDoneObjective, which matches by getKind(), cannot serve here
// and the count is written out.
class GRepairBridgesObjective : public GCountingObjective<u32>
{
public:
    GRepairBridgesObjective() : GCountingObjective("Obj_repair_bridges") {}

protected:
    u32 countIn(GLevelServices* scene) override
    {
        return countObjects(scene, [](GObjectNode* o) { return o->getObjectType() == OT_BRIDGE && !o->isActive(); });
    }
};

// Counts the finished objects of type 2 but the plain dams themselves.
class GRepairBridgesDamObjective : public GCountingObjective<u32>
{
public:
    GRepairBridgesDamObjective() : GCountingObjective("Obj_repair_bridges_dam") {}

protected:
    u32 countIn(GLevelServices* scene) override
    {
        return countObjects(scene, [](GObjectNode* o) {
            // Only the template name tells the plain dams from the other objects of this type.
            // With one inactive "dam" and two inactive objects of other templates the count is 2.
            return o->getObjectType() == OT_DAM && o->getTemplateName().getText() != "dam" && !o->isActive();
        });
    }
};

// Counts map objects whose kind is BK_WELL, not entries of the building list, and each one counts
// once it is inactive.
class GWaterWellObjective : public GObjectsDoneObjective<BK_WELL>
{
public:
    GWaterWellObjective() : GObjectsDoneObjective("Obj_water_well") {}
};
// The 26 here and the 25 below are compared with getKind(), as the named constants of the other
// kinds are, and not with the object type.
class GBreakSomeLairObjective : public GObjectsDoneObjective<26>
{
public:
    GBreakSomeLairObjective() : GObjectsDoneObjective("Obj_break_some_lair") {}
};
class GBreakSomeEggsObjective : public GObjectsDoneObjective<25>
{
public:
    GBreakSomeEggsObjective() : GObjectsDoneObjective("Obj_break_some_eggs") {}
};

// Gives each class a creator with the same signature, which lets the table hold them as plain
// function pointers.
template <class T>
std::unique_ptr<ILevelObjective> make()
{
    return std::make_unique<T>();
}

struct SObjectiveKind
{
    const char16_t* type;
    // A function and not a ready object, so nothing is built until the kind is asked for, and each
    // call gives a new objective with its own count and texts.
    std::unique_ptr<ILevelObjective> (*create)();
};

// The first row with an equal string wins, so a type should stand here once. A new kind needs its
// class, a row here and a higher number in the static_assert.
const SObjectiveKind kObjectiveKinds[] = {
    {u"Obj_collect_food", make<GFoodLevelObjective>},
    {u"Obj_collect_wood", make<GWoodLevelObjective>},
    {u"Obj_collect_gold", make<GGoldLevelObjective>},
    {u"Obj_save_aborigen", make<GSaveAborigenObjective>},
    {u"Obj_save_some_aborigen", make<GSaveSomeAborigenObjective>},
    {u"Obj_save_worker", make<GSaveWorkerObjective>},
    {u"Obj_add_worker", make<GAddWorkerObjective>},
    {u"Obj_add_warrior", make<GAddWarriorObjective>},
    {u"Obj_add_some_warrior", make<GAddSomeWarriorObjective>},
    {u"Obj_kill_enemy", make<GKillEnemyObjective>},
    {u"Obj_kill_enemy_golem", make<GKillEnemyGolemObjective>},
    {u"Obj_rain_artefact", make<GRainArtefactObjective>},
    {u"Obj_Lightning_artefact", make<GLightningArtefactObjective>},
    {u"Obj_sun_artefact", make<GSunArtefactObjective>},
    {u"Obj_wind_artefact", make<GWindArtefactObjective>},
    {u"Obj_snow_artefact", make<GSnowArtefactObjective>},
    {u"Obj_unknown_artefact1", make<GUnknownArtefact1Objective>},
    {u"Obj_scroll", make<GScrollObjective>},
    {u"Obj_build_farm", make<GBuildFarmObjective>},
    {u"Obj_build_mill", make<GBuildMillObjective>},
    {u"Obj_build_lumbercamp", make<GBuildLumbercampObjective>},
    {u"Obj_build_mine", make<GBuildMineObjective>},
    {u"Obj_build_sun_tower", make<GBuildSunTowerObjective>},
    {u"Obj_build_lightning_tower", make<GBuildLightningTowerObjective>},
    {u"Obj_build_wind_tower", make<GBuildWindTowerObjective>},
    {u"Obj_build_snow_tower", make<GBuildSnowTowerObjective>},
    {u"Obj_repair_altar", make<GRepairAltarObjective>},
    {u"Obj_break_dam", make<GBreakDamObjective>},
    {u"Obj_drain_swamp", make<GDrainSwampObjective>},
    {u"Obj_dispel_smog", make<GDispelSmogObjective>},
    {u"Obj_open_stone_gates", make<GOpenStoneGatesObjective>},
    {u"Obj_break_wood_gates", make<GBreakWoodGatesObjective>},
    {u"Obj_break_spell", make<GBreakSpellObjective>},
    {u"Obj_kill_big_ogre", make<GKillOgreBossObjective>},
    {u"Obj_kill_dragon", make<GKillDragonBossObjective>},
    {u"Obj_fly_aerostat", make<GFlyAerostatObjective>},
    {u"Obj_break_lair", make<GBreakLairObjective>},
    {u"Obj_repair_big_bridge", make<GRepairBigBridgeObjective>},
    {u"Obj_repair_statue", make<GRepairStatueObjective>},
    {u"Obj_repair_crystal", make<GRepairCrystalObjective>},
    {u"Obj_repair_bridges", make<GRepairBridgesObjective>},
    {u"Obj_repair_bridges_dam", make<GRepairBridgesDamObjective>},
    {u"Obj_water_well", make<GWaterWellObjective>},
    {u"Obj_break_some_lair", make<GBreakSomeLairObjective>},
    {u"Obj_break_some_eggs", make<GBreakSomeEggsObjective>},
};
static_assert(sizeof(kObjectiveKinds) / sizeof(kObjectiveKinds[0]) == 45);
} // namespace

// The caller owns the result and has to call load on it before the first test. An unknown type
// gives nullptr, which has to be checked.
std::unique_ptr<ILevelObjective> createLevelObjective(const core::stringw& type)
{
    for (const SObjectiveKind& kind : kObjectiveKinds)
        if (type == core::stringw(kind.type))
            return kind.create();
    return nullptr;
}
} // namespace game
