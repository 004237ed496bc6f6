#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Types.h"
#include "game/gameplay/GamePlayScene.h"
#include "game/scripts/Tutorial.h"
#include "tests/game/driver/DataFixture.h"
#include "tests/game/gameplay/RunnerFixture.h"
#include "tools/level-runner/LevelRunner.h"

namespace game
{
class GEnemyNode;
class GObjectNode;
} // namespace game

namespace game::test
{
// A small level written for one level script's test, played headless with
// the real play scene, the real HUD ("scenes/Interface.kscn") and the real
// script of the level number.
//
// Describe the level first (objects, pickups, fields and buildings in list
// order: the first one added is index 0 of its list; enemy points; texts),
// then start() it: the level opens and takes its first press, which
// creates the script.  Then drive it with advance(), the panel clicks, the
// runner's commands (run) and the seams below, and look at the script and
// the HUD.
//
//     TEST_F(CScriptFixture, Level7PointsAtTheHut)
//     {
//         setLevel(7);
//         object("GObjectSwampNode", "swamp", 500, 300);   // map object 0
//         pickup("resource_wood", 700, 420);                // pickup 0
//         dialog({"Hello.", "Hi!"});
//         ASSERT_TRUE(start());
//         clickPanel();
//         clickPanel();                                     // dialog over
//         EXPECT_EQ(script()->getStep(), 1);
//         advance(2000);
//         EXPECT_TRUE(hudVisible("tutorial_list"));
//         EXPECT_EQ(hudText("tutorial_list"), "...");
//     }
class CScriptFixture : public CRunnerHomeTest
{
protected:
    CScriptFixture() : CRunnerHomeTest("script_home_") {}
    ~CScriptFixture() override;

    // ---- the level, before start() ----
    // The level number (1-50): picks the script and the dialog keys.
    void setLevel(int level) { m_level = level; }
    int getLevel() const { return m_level; }
    // A path point joined to the castle (point 0); answers its id.
    int point(int x, int y);
    // A map object of a node class ("GObjectSwampNode") and template name
    // ("swamp") on a new point; parts: extra child XML (the usual markers
    // "g1".."g3", "n1", "hit" and a "look" are always there).  Answers the
    // point id.
    int object(const std::string& nodeClass, const std::string& templateName, int x, int y,
               const std::string& parts = "", bool visible = true);
    // A pickup ("resource_wood", "resource_food", ...) on a new point.
    int pickup(const std::string& templateName, int x, int y, bool visible = true);
    // A field (a grove by default) on a new point; parts replace the grove's.
    int field(const std::string& templateName, int x, int y, const std::string& parts = "");
    // A building or build place of a class ("GBuildingNode", "GTowerNode")
    // and template ("build_place", "farm", "sun_tower") on a new point.
    int building(const std::string& nodeClass, const std::string& templateName, int x, int y,
                 const std::string& parts = "");
    // An enemy point on a new path point; answers its index for
    // addEnemyOfKind.
    int enemyPoint(int x, int y);
    // An enemy point on a path point that is already there (an object's,
    // say); answers its index.
    int enemyPointOn(int pointId);
    // The level gets a warrior controller (an enemy controller is always there).
    void withWarriors() { m_warriors = true; }
    // A dictionary text (replacing the game's own, if any).
    void text(const std::string& key, const std::string& value);
    // The level's opening dialog, line by line; empty: the level has none.
    // Without a call the game's own dialog texts stay.
    void dialog(const std::vector<std::string>& lines);
    // A graph property, e.g. property("bool", "farm_button", "false").
    void property(const std::string& type, const std::string& name, const std::string& value);
    // The level's start stock.
    void startStock(unsigned food, unsigned wood, unsigned gold);
    // Extra XML under the level root's "artefact" node.
    void artefact(const std::string& xml) { m_artefact += xml; }
    // Extra XML under the level root's "altars" node, and as children of the
    // level root itself (after the controllers).
    void altars(const std::string& xml) { m_altars += xml; }
    void levelChild(const std::string& xml) { m_levelChildren += xml; }
    // The great tree ("big_tree") for levelChild(): its picture "img" with
    // the "down" and "up" states the tree sequence plays (half a second each).
    static std::string bigTreeNode();
    // The hints setting of the player.
    void setHintsSetting(bool on) { m_hintsSetting = on; }

    // ---- pieces many levels share, before start() ----
    // A native with its figure, waiting at a point joined to the castle.
    int native(int x, int y);
    // A dam: a map object that stands in the way until a seam clears it.
    int obstacle(int x, int y, bool visible = true);
    // A broken teleport.
    int teleport(int x, int y);
    // Path points up to and including the id, the last one at (x, y).
    void pointsUpTo(int id, int x, int y);

    // ---- running ----
    // Writes the level, opens it and gives it its first press.  False (with
    // a test failure naming the reason) when the level does not open.
    bool start();
    runner::CLevelRunner& runner() { return *m_runner; }
    GGamePlayScene* level() const;
    QXTutorial* script() const;
    template <class T> T* scriptAs() const { return dynamic_cast<T*>(script()); }
    // Puts a script of the test's own in place of the level's (after
    // start()): the scene keeps it, binds it with init and gives it the
    // player's hints setting.
    void useScript(QXTutorial* script);
    // Advances the level (the whole play-scene tick) in runner steps.
    void advance(unsigned ms);
    // Advances in steps until the condition holds; false when it did not
    // within limitMs of level time.
    bool advanceUntil(const std::function<bool()>& condition, unsigned limitMs = 60000);
    // Runner commands (one per line); an empty text when all held, else the
    // failure.
    std::string run(const std::string& commands);
    // A left release on the map, as the player's click on a dialog.
    void clickPanel();
    // A press on the hint panel itself.
    void pressHintPanel();

    // ---- the HUD ----
    ketra::scene::CBaseNode* hud(const std::string& name, const std::string& child = "") const;
    bool hudVisible(const std::string& name, const std::string& child = "") const;
    // The text of the panel's "text": "tutorial"/"tutorial_right" read their
    // bubble's, "tutorial_list" its own; "" when there is none.
    std::string hudText(const std::string& name) const;
    // The visible portraits of a dialog panel, space-separated.
    std::string speakers(const std::string& panel) const;

    // ---- seams ----
    void setStock(unsigned food, unsigned wood, unsigned gold);
    // Meets the objective every level of the fixture holds to stay open
    // (the castle's workers reach its count), so that the level may end.
    void meetTheOpenGoal();
    static constexpr int kOpenGoalWorkers = 1000;
    // The map object of that index made active or not.
    void setActive(unsigned objectIndex, bool active);
    // The building of the kind (BuildingKind) stands on the build place of
    // that index of the building list, as when its workers finished it.
    void build(unsigned buildingIndex, ketra::s32 kind);
    // Counts rescued natives as the level does.
    void rescue(int count = 1);
    // One enemy of the kind at the enemy point; null when refused.
    GEnemyNode* addEnemy(int enemyPointIndex, const std::string& kind = "ogre");
    int enemyCount() const;
    // Every enemy takes its death blow; removes them after the fall.
    void killEnemies();
    // Every enemy falls at once; the level runs on only as long as the fall
    // takes.
    void killAllNow();

    // ---- waiting ----
    // Level time in runner steps until the condition holds (or past the
    // limit).
    unsigned timeUntil(const std::function<bool()>& condition, unsigned limitMs);
    // One update of the level: the play scene runs its task every 30 ms of
    // the runner's 15 ms steps.
    void oneUpdate();
    // Starts the level with the farm button closed and that stock of wood
    // and gold; false (with a test failure) when it does not open or its
    // first update does not open the button by the level's farm rule.
    bool startWithFarmRule(unsigned wood, unsigned gold = 0);
    // The runner's commands that order a farm on the build place of that
    // point and expect `ordered` farm orders; release: a command between
    // the choice and the check ("mouse up 100 740").
    static std::string farmOrder(int place, int ordered, const std::string& release = "");
    bool farmButton() const;

    // ---- reading the level ----
    GObjectNode* mapObject(unsigned index) const;
    bool objectActive(unsigned index) const;
    unsigned timer() const;
    // The enemies on the map as "kind@point", in the order they came;
    // markGreat puts "great " before a great one.
    std::string spawns(bool markGreat = false) const;
    int enemiesOfKind(const char* kind) const;
    // The name of the node's running animator; "" when none.
    static std::string stateOf(const ketra::scene::CBaseNode* node);
    // The node at the path of names below the level root.
    ketra::scene::CBaseNode* levelPart(std::initializer_list<const char*> path) const;
    // The colour of the lit glow of the teleport at that map index; "" when
    // none is lit.
    std::string glowOf(unsigned index) const;

private:
    std::string sceneXml() const;
    std::string graphXml() const;
    void writeDictionary(const std::filesystem::path& assets) const;

    int m_level = 1;
    int m_nextPoint = 1;
    std::vector<std::pair<int, std::pair<int, int>>> m_points;
    std::vector<std::string> m_objects, m_pickups, m_fields, m_buildings;
    std::vector<int> m_enemyPoints;
    std::map<std::string, std::string> m_texts;
    bool m_replaceDialog = false;
    std::vector<std::string> m_properties;
    std::string m_artefact;
    std::string m_altars;
    std::string m_levelChildren;
    bool m_warriors = false;
    bool m_hintsSetting = true;
    unsigned m_startFood = 0, m_startWood = 0, m_startGold = 0;
    std::unique_ptr<CDataFixture> m_data;
    std::unique_ptr<runner::CLevelRunner> m_runner;
};
} // namespace game::test
