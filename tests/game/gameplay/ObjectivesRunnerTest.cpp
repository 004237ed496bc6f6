// Level objectives on levels run by the headless runner: every kind read
// from its "Objective" element and tested against the running level, the
// objectives panel in the HUD, and the end of a won level up to the
// results scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/EventNode.h"
#include "engine/core/RefPtr.h"
#include "engine/core/XmlReader.h"
#include "engine/io/VirtualFile.h"
#include "game/gameplay/GamePlayScene.h"
#include "game/level/GraphMov.h"
#include "game/level/LevelObjectives.h"
#include "game/level/ObjectAborigenNode.h"
#include "game/level/ObjectCastleNode.h"
#include "game/objects/ObjectNode.h"
#include "game/units/EnemyController.h"
#include "game/units/MainAltarNode.h"
#include "game/units/WarriorController.h"
#include "game/units/WeatherTowerNode.h"
#include "tests/game/driver/DataFixture.h"
#include "tests/game/gameplay/RunnerFixture.h"
#include "tools/level-runner/LevelRunner.h"

using namespace ketra;
using game::runner::CLevelRunner;
using game::runner::JsonValue;
using game::runner::SRunnerOptions;

namespace
{
using game::test::kSourceData;

// The text goes through a temporary stringc; the std::string returned is built before that
// temporary dies, so the caller owns its copy and can compare it with plain literals.
std::string narrow(const core::stringw& text)
{
    return core::stringc(text).c_str();
}

// Lets a test feed the reader XML from a string: the text goes into a memory file and an XML
// reader is opened over it. The reader stands before the first node, so a caller has to read() on
// to the element it wants.
core::ref_ptr<io::IXmlReader> readerOver(const std::string& text)
{
    auto file = core::ref_ptr<io::CVirtualFile>::adopt(new io::CVirtualFile(core::stringw(u"test.xml"), 256));
    file->write(text.data(), static_cast<u32>(text.size()));
    // Back to the start after the write, as the reader is to begin with the first byte of the text
    // and not behind the last.
    file->seek(0);
    return core::ref_ptr<io::IXmlReader>::adopt(io::createXmlReader(file.get()));
}

// One objective read from its element, as the level's loader reads it.
std::unique_ptr<game::ILevelObjective> readObjective(const std::string& element)
{
    // The list is only a means here: it dies with this function, and take(0) hands the objective
    // out of it so that it lives on with the caller.
    game::GLevelObjectives list;
    auto reader = readerOver("<Objectives>" + element + "</Objectives>");
    // One read() brings the reader onto the Objectives element, which is where load() is to be
    // called; the sequence test further down steps to the same element before it loads.
    reader->read();
    list.load(reader.get());
    // An element whose kind the loader does not know leaves the list empty, and the caller gets
    // null. The tests assert on that before they use the objective, so a misspelt type fails there
    // instead of crashing.
    if (list.size() != 1)
        return nullptr;
    return list.take(0);
}

// A level node of a class and template, named with its point number.
std::string levelNode(const std::string& type, const std::string& name, const std::string& templateName)
{
    // The nodes made here share one position and size; only class, name and template differ. The
    // values are pasted into the XML as they are, so they must not hold quotes or angle brackets.
    return R"(<SceneNode Type=")" + type + R"("><Properties><string Name="Name" Value=")" + name +
           R"("/><vector3d Name="Position" Value="420;450;0"/><vector3d Name="Bounds" Value="64;64;0"/><string Name="TemplateName" Value=")" +
           templateName + R"("/></Properties></SceneNode>)";
}

// Base of the objective tests: it makes changed copies of the sample data, gives the runner its
// options and reads single values out of the runner's dump. The tests never touch the source data,
// as the replacements are made in a copy named after the running test.
class ObjectivesRunnerTest : public game::test::CRunningLevelTest
{
protected:
    ObjectivesRunnerTest() : CRunningLevelTest("objectives_home_") {}

    // The run's settings for a data folder. Level 1 keeps the runner's default scene file; another
    // number names its own, so level 50 plays scenes/Scene50.kscn, which withObjectives has to
    // have made first.
    static SRunnerOptions options(const std::filesystem::path& data, int level = 1)
    {
        SRunnerOptions result;
        result.dataFolder = data.string();
        result.level = level;
        result.stepMs = 15;
        if (level != 1)
            result.sceneFile = "scenes/Scene" + std::to_string(level) + ".kscn";
        return result;
    }
    // Leaves the level at 1, so a test on another level has to build its runner from options()
    // with the number itself, as the last-level test does.
    SRunnerOptions optionsFor(const std::filesystem::path& data) const override { return options(data); }

    // Part of the data folder's name, which keeps the copies of different tests apart. GoogleTest
    // knows a current test only while one runs, so this must not be called from static set-up.
    static std::string testName() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }

    // The sample level with its objectives replaced.
    static game::test::CDataFixture withObjectives(const std::string& objectives, int level = 1)
    {
        // The copy is made first and changed afterwards; what is returned is the fixture that
        // stands for that copy, and a runner reads its files from there.
        auto data = game::test::CDataFixture::copyOf(kSourceData, "objectives_" + testName());
        const auto scenes = data.assets() / "scenes";
        // The element is matched as exact text, so this literal has to follow the sample graph
        // letter for letter. An empty replacement leaves the level without objectives of its own.
        replaceIn(scenes / "Level1Graph.xml", R"(<Objective Type="Obj_collect_food" Value="5" InfoStr="obj_food_5"/>)",
                  objectives);
        // Another level number plays the same sample level under that number's file names. This
        // comes after the replacement above, so the copied graph already has the new objectives.
        if (level != 1)
        {
            // Without this option copy_file reports an error when the target exists, as it may
            // when the data already has a level of that number.
            const auto replace = std::filesystem::copy_options::overwrite_existing;
            std::filesystem::copy_file(scenes / "Scene1.kscn", scenes / ("Scene" + std::to_string(level) + ".kscn"),
                                       replace);
            std::filesystem::copy_file(scenes / "Level1Graph.xml",
                                       scenes / ("Level" + std::to_string(level) + "Graph.xml"), replace);
        }
        return data;
    }

    // The sample level with one or two of everything the kinds look at:
    // map objects of each kind the kinds name, buildings, the main altar, an
    // altar of every weather and a warrior controller.
    static game::test::CDataFixture withEverything()
    {
        // The folder has a prefix other than that of withObjectives, so the two kinds of copy do
        // not meet even under one test name.
        auto data = game::test::CDataFixture::copyOf(kSourceData, "kinds_" + testName());
        std::string objects;
        // Templates that the table below counts up to two stand here twice, the others once. Dam
        // and barrier1 share a class and differ only in template, which is what the test about the
        // plain dam rests on. A row with a higher count needs another object here.
        const std::pair<const char*, const char*> kObjects[] = {
            {"GObjectBridgeNode", "bridge3"},       {"GObjectBridgeNode", "bridge3"},
            {"GObjectDamNode", "dam"},              {"GObjectDamNode", "barrier1"},
            {"GObjectDamNode", "barrier1"},         {"GObjectWellNode", "well"},
            {"GObjectWellNode", "well"},            {"GObjectLairNode", "lair"},
            {"GObjectLairNode", "lair"},            {"GObjectEggNode", "egg"},
            {"GObjectEggNode", "egg"},              {"GObjectSwampNode", "swamp"},
            {"GObjectSmogNode", "smog"},            {"GObjectStoneGatesNode", "stone_gates"},
            {"GObjectWoodGatesNode", "wood_gates"}, {"GObjectEntBossNode", "ent_boss"},
            {"GObjectOgreBossNode", "ogre_boss"},   {"GObjectDragonNode", "dragon"},
            {"GObjectAerostatNode", "aerostat"},    {"GObjectBigBridgeNode", "bridge7_1"},
            {"GObjectStatueNode", "statue"},        {"GObjectCrystalNode", "crystal"},
        };
        // The running number keeps the names of equal templates apart: the first two objects
        // become 9bridge30 and 9bridge31, with the 9 in front as the point number.
        int n = 0;
        for (const auto& [type, templateName] : kObjects)
            objects += levelNode(type, "9" + std::string(templateName) + std::to_string(n++), templateName);
        // The opening of the "objects" node is replaced by itself plus the new nodes, which makes
        // them its first children and leaves those the sample already has in place.
        replaceIn(data.assets() / "scenes" / "Scene1.kscn",
                  R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="objects"/></Properties>)",
                  R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="objects"/></Properties>)" +
                      objects);
        // The buildings go in the same way. Which ones are listed matters: the test of the kinds
        // of buildings expects a farm, a camp, a mine and these two towers to be found, and the
        // others to be missing.
        replaceIn(data.assets() / "scenes" / "Scene1.kscn",
                  R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="buildings"/></Properties>)",
                  R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="buildings"/></Properties>)" +
                      levelNode("GFarmNode", "9farm", "farm") + levelNode("GLumberCampNode", "9camp", "lumbercamp") +
                      levelNode("GMineNode", "9mine", "mine") + levelNode("GTowerNode", "9sun", "sun_tower") +
                      levelNode("GTowerNode", "9wind", "wind_tower") +
                      levelNode("GMainAltarNode", "9altar", "altar_main"));
        // One altar for each weather, so that every artefact kind in the table has an altar to
        // unlock.
        std::string altars;
        for (const char* weather : {"rain", "lightning", "sun", "wind", "snow"})
            altars += levelNode("GWeatherTowerNode", std::string("9") + weather, std::string("altar_") + weather);
        // Here the matched text includes the closing tag, as the sample's "altars" node has no
        // children. The replacement therefore has to close the node itself, and the two
        // controllers follow it as siblings, not as children.
        replaceIn(data.assets() / "scenes" / "Scene1.kscn",
                  R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="altars"/></Properties></SceneNode>)",
                  R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="altars"/></Properties>)" +
                      altars + "</SceneNode>" +
                      R"(<SceneNode Type="GWarriorController"><Properties><string Name="Name" Value="warriorController"/></Properties></SceneNode>)"
                      R"(<SceneNode Type="GEnemyController"><Properties><string Name="Name" Value="enemyController"/></Properties></SceneNode>)");
        // An enemy point 7 behind the build place.
        replaceIn(data.assets() / "scenes" / "Scene1.kscn",
                  R"(<string Name="Name" Value="6buildplace"/><vector3d Name="Position" Value="420;300;0"/></Properties></SceneNode>)",
                  R"(<string Name="Name" Value="6buildplace"/><vector3d Name="Position" Value="420;300;0"/></Properties></SceneNode>)"
                  R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="7enemy"/><vector3d Name="Position" Value="700;250;0"/></Properties></SceneNode>)");
        // The graph has to know the new point as well as the scene: the edge joins 7 to the build
        // place 6, and the enemyP entry names 6 as its active point.
        replaceIn(data.assets() / "scenes" / "Level1Graph.xml", R"(<warriorP point="1"/>)",
                  R"(<warriorP point="1"/><edge ID1="6" ID2="7"/><enemyP point="7" active_point="6"/>)");
        return data;
    }

    // How many open scenes carry the name, and the text of a dumped value.
    static int openScenes(const CLevelRunner& runner, const std::string& name)
    {
        // One dump serves the whole count, so the length and the entries belong to the same
        // moment.
        const JsonValue dump = runner.dump();
        JsonValue length;
        // A dump without the list gives -1, which can't be mistaken for a count of no scenes or of
        // one.
        if (!dump.lookup("scenes.length", length))
            return -1;
        int count = 0;
        for (int i = 0; i < std::stoi(length.plainText()); ++i)
        {
            JsonValue entry;
            // The comparison adds 1 or 0. An index that the dump does not hold fails the lookup
            // first and adds nothing.
            count += dump.lookup("scenes." + std::to_string(i), entry) && entry.plainText() == name;
        }
        return count;
    }
    static std::string dumped(const CLevelRunner& runner, const std::string& path)
    {
        // A path that is not there reads as "(none)", so a comparison with an expected figure
        // fails with a readable text.
        JsonValue value;
        return runner.lookup(path, value) ? value.plainText() : "(none)";
    }
};

// The level's things the table changes, found once the level runs.
struct SLevel
{
    // Borrowed from the runner, so an SLevel may be used only as long as the runner it was made
    // from lives.
    game::GGamePlayScene* scene = nullptr;

    // Goes by template name and not by class, in the order of the scene's map objects. That order
    // decides which ones finish() takes first.
    std::vector<game::GObjectNode*> objects(const char* templateName) const
    {
        std::vector<game::GObjectNode*> found;
        for (game::GObjectNode* object : scene->getMapObjects())
            if (object->getTemplateName().getText() == templateName)
                found.push_back(object);
        return found;
    }
    // The first n objects of the template are done (no longer active).
    void finish(const char* templateName, int n) const
    {
        // Sets every object of the template, not only the first n: with two lairs, n = 0 makes
        // both active, n = 1 ends the first and keeps the second, n = 2 ends both. A template the
        // level lacks changes nothing, so a misspelt name shows only as an objective that is not
        // met.
        std::vector<game::GObjectNode*> found = objects(templateName);
        for (size_t i = 0; i < found.size(); ++i)
            found[i]->setActive(static_cast<int>(i) >= n);
    }
    void unlock(s32 weather, int n) const
    {
        // Only zero or not matters: n = 0 locks each altar of that weather and a higher n unlocks
        // it, so the count of an artefact kind stays within 0 and 1.
        for (game::GWeatherTowerNode* altar : scene->getAltars())
            if (altar->getWeatherKind() == weather)
                altar->setLocked(n == 0);
    }
};

// One row of the table test: an objective kind, the value it asks for, the way to bring the level
// to a count, and how its progress reads.
struct SKindCase
{
    // The Type attribute as the loader compares it; upper and lower case matter, as the test with
    // the lower-case obj_collect_gold shows.
    const char* type;
    int value;
    // Brings the level to a count of n (only ever raised).
    std::function<void(const SLevel&, int n)> reach;
    // The last count tried. It is never below the value, and lies above it where the level can
    // give more, so that a kind met exactly at its value and lost again past it would be caught.
    int highest;
    // The kind shows what is left of its value; else its stored text.
    bool counts;
};

// Each row gets a running level of its own, because the counts only go up and one row's kills or
// finished objects would count for the next. The objective is read apart from the level and asked
// directly, so no update of the level comes between a change and its answer.
TEST_F(ObjectivesRunnerTest, EveryKindIsMetAtItsValueAndStaysMetPastIt)
{
    using L = const SLevel&;
    // Take the food row: the counts run from 0 to 52, the objective is open up to 49, met from 50
    // on, and what is left reads 50 at the start and 0 at 50, 51 and 52.
    const std::vector<SKindCase> cases = {
        {"Obj_collect_food", 50, [](L l, int n) { l.scene->setFood(n); }, 52, true},
        {"Obj_collect_wood", 7, [](L l, int n) { l.scene->setWood(n); }, 9, true},
        {"Obj_collect_gold", 100, [](L l, int n) { l.scene->setGold(n); }, 130, true},
        {"Obj_kill_enemy", 10, [](L l, int n) {
             // The controller is raised one kill at a time until it has n, so a repeated call with
             // the same n adds nothing and n = 0 leaves it alone.
             while (l.scene->getWarriorController()->getEnemiesKilled() < n)
                 l.scene->getWarriorController()->incrementEnemiesKilled();
         }, 12, true},
        {"Obj_kill_enemy_golem", 2, [](L l, int n) {
             while (l.scene->getWarriorController()->getGolemsKilled() < n)
                 l.scene->getWarriorController()->incrementGolemsKilled();
         }, 3, true},
        {"Obj_add_worker", 3, [](L l, int n) {
             // The castle may have workers already; the loop only fills up to n and can't go below
             // what is there. That is why the counting for this row does not start at 0.
             while (l.scene->getCastle()->getWorkerCount() < n)
                 l.scene->getCastle()->addWorker();
         }, 4, true},
        {"Obj_add_some_warrior", 2, [](L l, int n) {
             while (l.scene->getWarriorController()->getWarriorCount() < n)
                 l.scene->getWarriorController()->addWarrior();
         }, 3, true},
        {"Obj_add_warrior", 1, [](L l, int n) {
             // The same warriors as in the row above, but this kind only asks whether there is
             // one, so its text stays the same while the count rises.
             while (l.scene->getWarriorController()->getWarriorCount() < n)
                 l.scene->getWarriorController()->addWarrior();
         }, 2, false},
        {"Obj_repair_bridges", 1, [](L l, int n) { l.finish("bridge3", n); }, 2, true},
        {"Obj_repair_bridges_dam", 1, [](L l, int n) { l.finish("barrier1", n); }, 2, true},
        {"Obj_water_well", 1, [](L l, int n) { l.finish("well", n); }, 2, true},
        {"Obj_break_some_lair", 1, [](L l, int n) { l.finish("lair", n); }, 2, true},
        {"Obj_break_some_eggs", 1, [](L l, int n) { l.finish("egg", n); }, 2, true},
        {"Obj_rain_artefact", 1, [](L l, int n) { l.unlock(game::WK_RAIN, n); }, 1, false},
        {"Obj_Lightning_artefact", 1, [](L l, int n) { l.unlock(game::WK_LIGHTNING, n); }, 1, false},
        {"Obj_sun_artefact", 1, [](L l, int n) { l.unlock(game::WK_SUN, n); }, 1, false},
        {"Obj_wind_artefact", 1, [](L l, int n) { l.unlock(game::WK_WIND, n); }, 1, false},
        {"Obj_snow_artefact", 1, [](L l, int n) { l.unlock(game::WK_SNOW, n); }, 1, false},
        {"Obj_unknown_artefact1", 1, [](L l, int n) { if (n) l.scene->setUnknownArtefactFound(); }, 1, false},
        {"Obj_scroll", 1, [](L l, int n) { if (n) l.scene->addScroll(); }, 1, false},
        {"Obj_repair_altar", 1, [](L l, int n) { l.scene->getMainAltar()->setBroken(n == 0); }, 1, false},
        {"Obj_break_dam", 1, [](L l, int n) { l.finish("dam", n); }, 1, false},
        {"Obj_drain_swamp", 1, [](L l, int n) { l.finish("swamp", n); }, 1, false},
        {"Obj_dispel_smog", 1, [](L l, int n) { l.finish("smog", n); }, 1, false},
        {"Obj_open_stone_gates", 1, [](L l, int n) { l.finish("stone_gates", n); }, 1, false},
        {"Obj_break_wood_gates", 1, [](L l, int n) { l.finish("wood_gates", n); }, 1, false},
        {"Obj_break_spell", 1, [](L l, int n) { l.finish("ent_boss", n); }, 1, false},
        {"Obj_kill_big_ogre", 1, [](L l, int n) { l.finish("ogre_boss", n); }, 1, false},
        {"Obj_kill_dragon", 1, [](L l, int n) { l.finish("dragon", n); }, 1, false},
        {"Obj_fly_aerostat", 1, [](L l, int n) { l.finish("aerostat", n); }, 1, false},
        {"Obj_break_lair", 1, [](L l, int n) { l.finish("lair", n); }, 2, false},
        {"Obj_repair_big_bridge", 1, [](L l, int n) { l.finish("bridge7_1", n); }, 1, false},
        {"Obj_repair_statue", 1, [](L l, int n) { l.finish("statue", n); }, 1, false},
        {"Obj_repair_crystal", 1, [](L l, int n) { l.finish("crystal", n); }, 1, false},
    };
    // One copy of the data serves all rows: the changes are made in the running level, and each
    // new runner loads the files afresh.
    auto data = withEverything();
    for (const SKindCase& c : cases)
    {
        SCOPED_TRACE(c.type);
        CLevelRunner runner(options(data.dir()));
        ASSERT_TRUE(started(runner));
        SLevel level{runner.getScene()};
        // The rows call straight through these pointers, so a level without them has to stop the
        // test here.
        ASSERT_NE(level.scene->getWarriorController(), nullptr);
        ASSERT_NE(level.scene->getMainAltar(), nullptr);
        auto objective = readObjective(std::string("<Objective Type=\"") + c.type + "\" Value=\"" +
                                       std::to_string(c.value) + "\" InfoStr=\"Level\"/>");
        ASSERT_NE(objective, nullptr);
        // The text is the info key's with the value in it when the kind
        // counts.
        const std::string text = c.counts ? "Level " + std::to_string(c.value) : "Level ";
        // InfoStr names the dictionary key "Level", whose text takes a number at its end. A kind
        // that counts gives "Level 50" for a value of 50, the others "Level " with the trailing
        // space left where the number would be.
        EXPECT_EQ(narrow(objective->getText(level.scene)), text);
        EXPECT_EQ(narrow(objective->getInfoText()), text);
        // Workers begin at what the castle already has, since reach() can't take any away: a lower
        // n would be compared with a level that holds more than n. The other rows begin at 0.
        const int start = c.counts && std::string(c.type) == "Obj_add_worker" ? level.scene->getCastle()->getWorkerCount() : 0;
        for (int n = start; n <= c.highest; ++n)
        {
            SCOPED_TRACE("count " + std::to_string(n));
            c.reach(level, n);
            EXPECT_EQ(objective->isComplete(level.scene), n >= c.value);
            const std::string progress = narrow(objective->getProgressText(level.scene));
            // What is left is the last word of the progress text, whatever sentence stands before
            // it. It stops at 0: with a value of 100, a stock of 130 gold shows 0 and not -30. A
            // text without a space is compared whole, because npos + 1 wraps to 0.
            if (c.counts)
                EXPECT_EQ(progress.substr(progress.rfind(' ') + 1), std::to_string(std::max(c.value - n, 0)))
                    << progress;
            else
                EXPECT_EQ(progress, text);
        }
    }
}

// What the table cannot raise on the level's units: the kinds hold until
// their counts come.
TEST_F(ObjectivesRunnerTest, KindsOfUnitsAndBuildingsAnswerTheLevelAsItStands)
{
    // What a kind answers on the untouched level: whether it is met, and its whole progress text.
    struct SCase
    {
        const char* type;
        bool complete;
        const char* progress;
    };
    const SCase cases[] = {
        // The level starts with a farm, a lumber camp, a mine, a sun and a
        // wind tower; no mill and no lightning or snow tower.
        {"Obj_build_farm", true, "Level "},
        {"Obj_build_lumbercamp", true, "Level "},
        {"Obj_build_mine", true, "Level "},
        {"Obj_build_sun_tower", true, "Level "},
        {"Obj_build_wind_tower", true, "Level "},
        {"Obj_build_mill", false, "Level "},
        {"Obj_build_lightning_tower", false, "Level "},
        {"Obj_build_snow_tower", false, "Level "},
        // Nobody rescued, freed or recruited yet.
        {"Obj_save_aborigen", false, "Level "},
        {"Obj_save_worker", false, "Level "},
        {"Obj_add_warrior", false, "Level "},
        {"Obj_save_some_aborigen", false, "Natives still to rescue: 2"},
        {"Obj_add_some_warrior", false, "Warriors still to recruit: 2"},
    };
    // The level is loaded but "start" is not played and no time passes, so the answers come from
    // what the scene file holds.
    ASSERT_TRUE(startOn(withEverything()));
    CLevelRunner& runner = *m_runner;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.type);
        // All rows ask for a value of 2. The building kinds are met by a single building all the
        // same and show no number, while the two "some" kinds count down from it and read 2 with
        // none done.
        auto objective = readObjective(std::string("<Objective Type=\"") + c.type + "\" Value=\"2\" InfoStr=\"Level\"/>");
        ASSERT_NE(objective, nullptr);
        EXPECT_EQ(objective->isComplete(runner.getScene()), c.complete);
        EXPECT_EQ(narrow(objective->getProgressText(runner.getScene())), c.progress);
    }
}

TEST_F(ObjectivesRunnerTest, NativesHomeMeetTheirKindsAlsoPastTheValue)
{
    // Two natives on the fields and a locked worker: their ways home are
    // clear.
    auto data = withObjectives("");
    // Builds a figure to be rescued or freed, with the two child nodes "worker" and "bubble"
    // inside it. The digit in front of the name is its point number; the position is given as
    // "x;y" and gets its third part here.
    auto figure = [](const char* type, const char* name, const char* at, const char* templateName) {
        return std::string(R"(<SceneNode Type=")") + type + R"("><Properties><string Name="Name" Value=")" + name +
               R"("/><vector3d Name="Position" Value=")" + at +
               R"(;0"/><vector3d Name="Bounds" Value="48;64;0"/><string Name="TemplateName" Value=")" + templateName +
               R"("/></Properties>)"
               R"(<SceneNode Type="GPeopleNode"><Properties><string Name="Name" Value="worker"/></Properties></SceneNode>)"
               R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="bubble"/></Properties></SceneNode>)"
               R"(</SceneNode>)";
    };
    // The first native stands alone at point 2; the second shares point 3 and its position with
    // the locked worker.
    replaceIn(data.assets() / "scenes" / "Scene1.kscn", R"(<string Name="Name" Value="objects"/></Properties>)",
              R"(<string Name="Name" Value="objects"/></Properties>)" +
                  figure("GObjectAborigenNode", "2native", "560;340", "aborigenController") +
                  figure("GObjectAborigenNode", "3native", "560;580", "aborigenController") +
                  figure("GObjectLockedWorkerNode", "3locked", "560;580", "lockWorkerController"));
    ASSERT_TRUE(startOn(std::move(data)));
    game::GGamePlayScene* scene = level();
    // Three objectives over the same figures: one with a value, which counts natives, one that is
    // content with any native, and one for the locked worker.
    auto some = readObjective(R"(<Objective Type="Obj_save_some_aborigen" Value="1" InfoStr="Level"/>)");
    auto any = readObjective(R"(<Objective Type="Obj_save_aborigen" InfoStr="Level"/>)");
    auto freed = readObjective(R"(<Objective Type="Obj_save_worker" InfoStr="Level"/>)");
    ASSERT_TRUE(some && any && freed);
    // Asked before the level starts, so that what is met later is known to come from the rescue
    // and not from the figures merely being there.
    EXPECT_FALSE(some->isComplete(scene));
    EXPECT_EQ(narrow(some->getProgressText(scene)), "Natives still to rescue: 1");
    EXPECT_FALSE(any->isComplete(scene));
    EXPECT_FALSE(freed->isComplete(scene));

    // Counts afresh on each call. The cast gives null for map objects of other classes, the locked
    // worker among them, so only natives add to the count.
    auto rescued = [scene] {
        int count = 0;
        for (game::GObjectNode* object : scene->getMapObjects())
            if (auto* native = scene::nodeCast<game::GObjectAborigenNode>(object))
                count += native->isRescued();
        return count;
    };
    ASSERT_EQ(play("start\n"), "");
    // Runs until the first native is home, for at most 4000 ticks of 30 ms, which is two minutes
    // of play. The limit ends the test with a failure instead of a hang when nobody arrives.
    for (int i = 0; i < 4000 && rescued() < 1; ++i)
        m_runner->tick(30);
    // At least one and not exactly one, since both natives may be counted within the same tick.
    ASSERT_GE(rescued(), 1);
    EXPECT_TRUE(some->isComplete(scene));
    EXPECT_TRUE(any->isComplete(scene));
    for (int i = 0; i < 4000 && rescued() < 2; ++i)
        m_runner->tick(30);
    ASSERT_EQ(rescued(), 2);
    // Two rescued where one was asked: still met, nothing left.
    EXPECT_TRUE(some->isComplete(scene));
    EXPECT_EQ(narrow(some->getProgressText(scene)), "Natives still to rescue: 0");
    // The worker has a limit of his own, as he may come free after both natives are home.
    for (int i = 0; i < 4000 && !freed->isComplete(scene); ++i)
        m_runner->tick(30);
    EXPECT_TRUE(freed->isComplete(scene));
}

TEST_F(ObjectivesRunnerTest, APlainDamDoneIsNoCrossingFinished)
{
    // The level has one dam and two barriers of the same class, so only the template can tell them
    // apart.
    ASSERT_TRUE(startOn(withEverything()));
    CLevelRunner& runner = *m_runner;
    SLevel level{runner.getScene()};
    auto crossings = readObjective(R"(<Objective Type="Obj_repair_bridges_dam" Value="1" InfoStr="Level"/>)");
    auto dam = readObjective(R"(<Objective Type="Obj_break_dam" InfoStr="Level"/>)");
    ASSERT_TRUE(crossings && dam);
    // The dam is finished and both barriers stay as they are: the dam's kind is met, while the
    // crossing kind still lacks its one and shows 1 - 0 = 1.
    level.finish("dam", 1);
    EXPECT_TRUE(dam->isComplete(level.scene));
    EXPECT_FALSE(crossings->isComplete(level.scene));
    EXPECT_EQ(narrow(crossings->getProgressText(level.scene)), "Barriers still to clear: 1");
}

TEST_F(ObjectivesRunnerTest, KindsThatNeedAMissingUnitAreNeverMet)
{
    // The sample level has no warrior controller and no main altar, and no
    // smog: its smog is dispelled from the start.
    ASSERT_TRUE(startOn(withObjectives("")));
    CLevelRunner& runner = *m_runner;
    for (const char* type : {"Obj_kill_enemy", "Obj_kill_enemy_golem", "Obj_add_warrior", "Obj_add_some_warrior",
                             "Obj_repair_altar", "Obj_break_dam"})
    {
        SCOPED_TRACE(type);
        auto objective = readObjective(std::string("<Objective Type=\"") + type + "\" Value=\"1\" InfoStr=\"Level\"/>");
        ASSERT_NE(objective, nullptr);
        // Asked twice in a row, since the first answer must not change the second.
        EXPECT_FALSE(objective->isComplete(runner.getScene()));
        EXPECT_FALSE(objective->isComplete(runner.getScene()));
    }
    // The opposite rule holds for smog: the kind is met when none is left, so a level without any
    // meets it.
    auto smog = readObjective(R"(<Objective Type="Obj_dispel_smog" InfoStr="Level"/>)");
    ASSERT_NE(smog, nullptr);
    EXPECT_TRUE(smog->isComplete(runner.getScene()));
}

TEST_F(ObjectivesRunnerTest, ObjectivesElementKeepsOrderSkipsUnknownKindsAndReplacesAnEarlierList)
{
    ASSERT_TRUE(startOn(withObjectives("")));
    CLevelRunner& runner = *m_runner;
    game::GGamePlayScene* scene = runner.getScene();
    // Set to exactly the whole part of the 7.9 below: rounding the value up to 8 would leave the
    // objective open.
    scene->setGold(7);

    game::GLevelObjectives list;
    // Of everything inside the Objectives element only the gold and the kill entries are known
    // kinds. The lower-case type, the unknown type, the comment and the foreign element have to be
    // passed over, and the food entry stands outside the element.
    auto reader = readerOver(R"(<LevelPaths>
  <Objectives>
    <Objective Type="Obj_collect_gold" Value="7.9" InfoStr="Level"/>
    <Objective Type="obj_collect_gold" Value="3"/>
    <Objective Type="Obj_nothing" Value="3"/>
    <!-- a comment -->
    <Other/>
    <Objective Type="Obj_kill_enemy" InfoStr="Level"/>
  </Objectives>
  <Objective Type="Obj_collect_food" Value="1"/>
</LevelPaths>)");
    // Stops with the reader on the opening Objectives tag, or at the end of the text if there is
    // none.
    while (reader->read() && narrow(reader->getNodeName()) != "Objectives")
    {
    }
    list.load(reader.get());
    // The two that remain keep the order of the XML: gold first, kills second, with nothing left
    // in the places of the skipped ones.
    ASSERT_EQ(list.size(), 2u);
    // 7.9 gold is 7: met with 7 in stock.
    EXPECT_EQ(narrow(list[0]->getText(scene)), "Level 7");
    EXPECT_TRUE(list[0]->isComplete(scene));
    // A missing value is 0: no kill is needed.
    EXPECT_EQ(narrow(list[1]->getText(scene)), "Level 0");
    // Reading stopped at the end of the element: the next element is the
    // one after it.
    while (reader->read() && reader->getNodeType() != io::EXN_ELEMENT)
    {
    }
    // Had load() read on past its closing tag, the food entry would be gone and this search would
    // run to the end of the text.
    EXPECT_EQ(narrow(reader->getNodeName()), "Objective");
    EXPECT_EQ(narrow(reader->getAttributeValue(core::stringw(u"Type"))), "Obj_collect_food");

    auto second = readerOver(R"(<Objectives><Objective Type="Obj_collect_wood" Value="2" InfoStr="Level"/></Objectives>)");
    second->read();
    // Loading into a list already in use replaces its content: the size afterwards is 1, not 2 +
    // 1.
    list.load(second.get());
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(narrow(list[0]->getText(scene)), "Level 2");
}

TEST_F(ObjectivesRunnerTest, PanelShowsThreeLinesAndBringsTheWaitingOnesIn)
{
    // Five objectives for three places, so two have to wait. The values are chosen against the
    // starting stock: 5 food meets the first but leaves the fourth one short, and the 8 and 20
    // gold stay open through the whole test.
    auto data = withObjectives(R"(<Objective Type="Obj_collect_food" Value="5" InfoStr="Level"/>
    <Objective Type="Obj_collect_wood" Value="9" InfoStr="Level"/>
    <Objective Type="Obj_collect_gold" Value="8" InfoStr="Level"/>
    <Objective Type="Obj_collect_food" Value="6" InfoStr="Level"/>
    <Objective Type="Obj_collect_gold" Value="20" InfoStr="Level"/>)");
    // A mine field in place of a pumpkin field keeps every goal within the
    // level's reach (20 gold asks for one), so the level is never called lost.
    replaceIn(data.assets() / "scenes" / "Scene1.kscn", R"(Value="pumpkin_field")", R"(Value="mine_field")");
    ASSERT_TRUE(startOn(std::move(data)));
    // A tasks.N index follows one line from start to end, and its name tells where that line
    // stands: task1 to task3 are the places shown, task4 waits unseen, and task0 is a line that
    // has left. The name changes when the line moves, so each step checks which line took which
    // place.
    EXPECT_EQ(play(R"(
# Nothing is shown before the level starts.
expect tasks.0.text == ""
expect tasks.0.mark == false
start
tick 30
# Stock 0 food, 2 wood, 3 gold.
expect tasks.0.name == task1
expect tasks.0.text == "Food the store still lacks: 5"
expect tasks.0.mark == true
expect tasks.1.text == "Wood the store still lacks: 7"
expect tasks.2.text == "Gold the store still lacks: 5"
expect tasks.3.name == task4
expect tasks.3.visible == false
expect tasks.3.text == ""
# The first is met: its line leaves, the fourth comes in at place 3 and the
# fifth is next in line.
stock food 5
tick 30
expect objectives.length == 4
expect tasks.0.name == task0
expect tasks.0.visible == false
expect tasks.0.text == "Food the store still lacks: 5"
expect tasks.1.name == task1
expect tasks.2.name == task2
expect tasks.3.name == task3
expect tasks.3.visible == true
expect tasks.4.name == task4
expect tasks.4.visible == false
expect cues contains Task_Ready
expect cues contains Add_Task
tick 30
expect tasks.3.text == "Food the store still lacks: 1"
expect tasks.1.text == "Wood the store still lacks: 7"
# The third place is met: no waiting line moves, the fifth comes in.
stock food 6
tick 30
expect objectives.length == 3
expect tasks.3.name == task0
expect tasks.4.name == task3
expect tasks.4.visible == true
expect levelEnded == false
)"),
              "");
    // Two objectives were met, which gives two Task_Ready cues. Add_Task is heard only for the
    // fourth line; the fifth comes in without it.
    const std::vector<std::string>& cues = m_runner->getCuesPlayed();
    EXPECT_EQ(std::count(cues.begin(), cues.end(), "Task_Ready"), 2);
    EXPECT_EQ(std::count(cues.begin(), cues.end(), "Add_Task"), 1);
}

TEST_F(ObjectivesRunnerTest, AWaitThatNeverHoldsFailsAfterItsTimeWithTheLastValue)
{
    ASSERT_TRUE(startOn(withObjectives(R"(<Objective Type="Obj_collect_food" Value="5" InfoStr="Level"/>)")));
    CLevelRunner& runner = *m_runner;
    // play() returns the failure as text, or an empty string when all went well. The wait stands
    // on the script's second line, after "start", and the message gives that line, the condition,
    // the limit and the value last seen.
    EXPECT_EQ(play(runner, "start\nwait 300 levelEnded == true\n"),
              "line 2: wait levelEnded == true for 300 ms, but it is false");
    // The wait used up its 300 ms and no more, and "start" took no time.
    EXPECT_EQ(dumped(runner, "elapsed"), "300");
}

TEST_F(ObjectivesRunnerTest, TwoObjectivesMetTogetherLeaveOneUpdateApartAndTheLastEndsTheLevel)
{
    // Wood starts at 2, so the second line lacks 3 - 2 = 1. Both goals are then met before one and
    // the same update, and only one may leave in it; the level ends with the next update, when the
    // list is empty.
    auto data = withObjectives(R"(<Objective Type="Obj_collect_food" Value="2" InfoStr="Level"/>
    <Objective Type="Obj_collect_wood" Value="3" InfoStr="Level"/>)");
    ASSERT_TRUE(startOn(std::move(data)));
    // One update of the level task: 30 ms.
    EXPECT_EQ(play(R"(
start
tick 30
expect tasks.1.text == "Wood the store still lacks: 1"
stock food 9
stock wood 9
tick 30
expect objectives.length == 1
expect levelEnded == false
expect tasks.0.name == task0
expect tasks.1.name == task1
tick 30
expect objectives.length == 0
expect levelEnded == true
expect tasks.1.name == task0
)"),
              "");
}

TEST_F(ObjectivesRunnerTest, SecondLineMetWhileTwoRemainLeavesTheFirstAlone)
{
    // Only wood is met at first, which is the lower line. The line above it has to keep its place
    // as task1 and stay visible, as nothing below a line moves it.
    auto data = withObjectives(R"(<Objective Type="Obj_collect_food" Value="2" InfoStr="Level"/>
    <Objective Type="Obj_collect_wood" Value="3" InfoStr="Level"/>)");
    ASSERT_TRUE(startOn(std::move(data)));
    EXPECT_EQ(play(R"(
start
stock wood 3
tick 30
expect objectives.length == 1
expect tasks.0.name == task1
expect tasks.0.visible == true
expect tasks.1.name == task0
expect tasks.1.visible == false
expect levelEnded == false
stock food 2
tick 30
expect levelEnded == true
)"),
              "");
}

TEST_F(ObjectivesRunnerTest, EndOfLevelStopsTheUnitsAndOpensTheResultsOnceWithTheFigures)
{
    ASSERT_TRUE(startOn(withEverything()));
    CLevelRunner& runner = *m_runner;
    game::GGamePlayScene* scene = runner.getScene();
    // These four kills are the figure the results have to show at the end.
    for (int i = 0; i < 4; ++i)
        scene->getWarriorController()->incrementEnemiesKilled();
    // A worker beyond those the castle has, so that one is at home when another goes out to
    // harvest.
    scene->getCastle()->addWorker();
    ASSERT_NE(scene->getEnemyController(), nullptr);
    // The harvest brings in the single food that counts as collected. The 2100 ticks of 30 ms are
    // 63 seconds of play, which is enough to lose the gold medal.
    EXPECT_EQ(play(runner, R"(
start
order harvest 2field 0
# Past the gold time: silver.
tick 30 x2100
expect medal == 2
expect totals.foodCollected == 1
)"),
              "");
    // Three enemies are alive when the level is won: the end kills them, but
    // those kills are not the player's.
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(scene->getEnemyController()->addEnemyOfKind(0, "ogre"), nullptr);
    // The end's timer starts with the tick that starts the end: 30 ms, then 132 more ticks make
    // 3990, just short of the 4 seconds. The next tick passes them and opens the results. Loading
    // the results scene may take longer, hence the wait.
    EXPECT_EQ(play(runner, R"(
expect medal == 2
stock food 5
tick 30
expect levelEnded == true
expect end.started == false
tick 30
expect end.started == true
expect end.salutVisible == true
expect cues contains Level_End
expect end.enemiesLeft == 3
# The worker at home lines up in front of the castle.
expect walkers contains LinedUp
expect end.resultsOpened == false
tick 30 x132
expect end.timer == 3990
expect end.resultsOpened == false
tick 30
expect end.resultsOpened == true
wait 3000 navigations contains LevelResultsScene
)"),
              "");
    EXPECT_EQ(openScenes(runner, "LevelResultsScene"), 1);
    EXPECT_EQ(dumped(runner, "results.completed"), "true");
    // The index counts from 0, so level 1 is 0 here.
    EXPECT_EQ(dumped(runner, "results.levelIndex"), "0");
    EXPECT_EQ(dumped(runner, "results.medal"), "2");
    EXPECT_EQ(dumped(runner, "results.enemiesKilled"), "4");
    // Only the harvested food is in the figures. The 5 that the script put into the store met the
    // objective but were not collected by anybody.
    EXPECT_EQ(dumped(runner, "results.foodCollected"), "1");
    EXPECT_EQ(dumped(runner, "results.resourcesCollected"), "1");
    EXPECT_EQ(dumped(runner, "results.goldCollected"), "0");
    EXPECT_EQ(dumped(runner, "results.playTime"), dumped(runner, "elapsed"));
    // Asked again, the end opens no second results scene.
    scene->updateEndOfLevel(30);
    // Three more seconds, as long as the wait above allowed for the first results scene, so that a
    // second one would have had time to appear.
    runner.tick(3000);
    EXPECT_EQ(openScenes(runner, "LevelResultsScene"), 1);
    const std::vector<std::string>& cues = runner.getCuesPlayed();
    EXPECT_EQ(std::count(cues.begin(), cues.end(), "Level_End"), 1);
}

// A level script holds the end while it plays its own ending, but the goals
// met end the level all the same a few seconds later: the script that lets
// go at 2 s starts the end then, one that never does at 5 s (at 15 s while
// it says a closing scene that ends by itself plays), and the results open
// 4 s after the end starts.
TEST_F(ObjectivesRunnerTest, ALevelScriptHoldsTheEndForAFewSecondsAtMost)
{
    // One run of the level: when the script lets go of the end, whether it says that a closing
    // scene plays, and when the end has to start.
    struct Case
    {
        unsigned releasedAfterMs; // 0: never
        bool closingScene;
        // For a script that lets go this is its own time; for one that never does it is the limit
        // the scene sets, which is longer while a closing scene plays. The release at 9000 lies
        // beyond the shorter limit and shows that the longer one applies.
        unsigned endStartsMs;
    } cases[] = {{2010, false, 2010},
                 {0, false, game::GGamePlayScene::kLongestEndHoldMs},
                 {9000, true, 9000},
                 {0, true, game::GGamePlayScene::kLongestClosingSceneMs}};
    // Kept in the fixture's member, since four runners are started over the same data one after
    // the other.
    m_data = std::make_unique<game::test::CDataFixture>(
        withObjectives(R"(<Objective Type="Obj_collect_food" Value="1" InfoStr="Level"/>)"));
    for (const Case& c : cases)
    {
        // Replaces m_runner on each pass, so the reference to it has to be taken anew below and
        // must not be kept from an earlier case.
        ASSERT_TRUE(startRunner(optionsFor(m_data->dir())));
        CLevelRunner& runner = *m_runner;
        // Set before the level starts, so that the end is already held when the only objective is
        // met.
        runner.getScene()->setLevelMayEnd(false);
        runner.getScene()->setClosingScenePlaying(c.closingScene);
        EXPECT_EQ(play(runner, "start\nstock food 1\ntick 30\nexpect levelEnded == true\n"), "");
        // The scene has begun to count the wait in the tick that met the objective. The test goes
        // on from that figure, so that both clocks agree.
        const unsigned ended = runner.getScene()->getEndWaitMs();
        unsigned waited = ended;
        // The bound lies above the longest limit, so an end that never starts leaves the loop and
        // fails the checks below.
        while (!runner.getScene()->isEndStarted() && waited < 20000)
        {
            // Lets go before the first tick at or after the release time. With 2010 the flag is
            // set once 2010 ms have passed, the next tick may start the end, and the loop leaves
            // with 2040.
            if (c.releasedAfterMs != 0 && waited >= c.releasedAfterMs)
                runner.getScene()->setLevelMayEnd(true);
            runner.tick(30);
            waited += 30;
        }
        EXPECT_GE(waited, c.endStartsMs) << c.releasedAfterMs;
        // Two ticks of slack, because time moves in steps of 30 ms and the release is noticed only
        // in the tick after it.
        EXPECT_LE(waited, c.endStartsMs + 60) << c.releasedAfterMs;
        EXPECT_EQ(play(runner, "wait 4100 end.resultsOpened == true\nwait 3000 navigations contains "
                               "LevelResultsScene\nexpect results.levelIndex == 0\n"),
                  "");
        // The hold, the 4 seconds up to the results and two ticks of slack: a release at 2010
        // allows 6070 in all.
        EXPECT_LE(runner.getScene()->getEndWaitMs(), c.endStartsMs + 4060) << c.releasedAfterMs;
        // Without a warrior controller the results keep their own count.
        EXPECT_EQ(dumped(runner, "results.enemiesKilled"), "0");
    }
}

TEST_F(ObjectivesRunnerTest, LastLevelShowsTheClosingPanelAndOpensTheResultsAfterTheNextPress)
{
    // Level 50 is the sample level under another number, with one objective that a single food
    // meets.
    auto data = withObjectives(R"(<Objective Type="Obj_collect_food" Value="1" InfoStr="Level"/>)", 50);
    // Built here and not by startOn, because optionsFor() would give level 1. Data and runner are
    // locals, and the runner, declared second, is destroyed first.
    CLevelRunner runner(options(data.dir(), 50));
    ASSERT_TRUE(started(runner));
    // The level's set-up marks the last level's closing panel as due.
    runner.getScene()->setFinalPicturePending(true);
    // The first two ticks end the level and start the end; 134 more bring its timer to 4050 ms,
    // past the point where another level opens its results. Here the closing panel comes instead,
    // and the 3 seconds of ticks after it must not open them either.
    EXPECT_EQ(play(runner, R"(
start
stock food 1
tick 30 x2
expect end.started == true
tick 30 x134
expect end.resultsOpened == false
expect end.startPanelVisible == true
expect end.closingVisible == true
expect end.closingText == "The whole kingdom is saved! Thank you for playing."
expect waitingForStart == true
expect end.finalPicturePending == false
# The level stands while the panel is up.
tick 30 x100
expect end.resultsOpened == false
)"),
              "");
    // The player's next press on the panel (the press handler's way in).
    auto* panel = scene::nodeCast<scene::CControlNode>(
        runner.getScene()->getInterfaceScene()->findChild(core::NameId("start_panel"), 1));
    // The event below is made for this control, so the test has to stop if the interface has no
    // such panel.
    ASSERT_NE(panel, nullptr);
    auto press = core::ref_ptr<CEventNodeButtonNotify>::adopt(new CEventNodeButtonNotify(panel));
    // Given straight to the scene's handler, so the test needs no pointer position.
    runner.getScene()->OnEventSceneNotifyPress(press.get());
    // The press itself ends the waiting, before any time passes, but the results open only with
    // the next update. The panel stays up meanwhile. Level 50 has the index 49.
    EXPECT_EQ(play(runner, R"(
expect waitingForStart == false
expect end.startPanelVisible == true
tick 30
expect end.resultsOpened == true
expect end.startPanelVisible == true
wait 3000 navigations contains LevelResultsScene
expect results.levelIndex == 49
)"),
              "");
    // The press and the ticks while the panel stood must have opened the results once between
    // them.
    EXPECT_EQ(openScenes(runner, "LevelResultsScene"), 1);
}
} // namespace
