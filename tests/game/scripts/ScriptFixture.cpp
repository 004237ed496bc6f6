/*
 * Builds a small level from the pieces a test describes, writes it into a copy of the game data
 * and plays it through the level runner. Before start() the describing calls only collect XML
 * fragments and numbers in members. start() turns them into a scene file, a path graph and
 * dictionary texts, opens the runner and sends the first command, so a piece described later no
 * longer reaches the files. The id that point() hands out ties the three views of a place
 * together: the node's name, its entry under "positions" and its edge in the graph. After start()
 * the seams and readers work on the running scene through level().
 */
#include "tests/game/scripts/ScriptFixture.h"

#include <fstream>
#include <sstream>

#include "engine/device/KetraDevice.h"
#include "engine/io/Profile.h"
#include "engine/io/ProfileManager.h"
#include "engine/scene/Animator.h"
#include "engine/scene/SceneNode.h"
#include "engine/scene/TextNode.h"
#include "game/level/GraphMov.h"
#include "game/level/NodeParts.h"
#include "game/level/ObjectCastleNode.h"
#include "game/objects/ObjectNode.h"
#include "game/objects/ObjectTeleportNode.h"
#include "game/units/EnemyController.h"
#include "game/units/EnemyNode.h"
#include "tools/level-runner/RunnerScript.h"

using namespace ketra;

namespace game::test
{
namespace
{
// A bare named node, used for the markers the game code looks up by name. The name goes in
// unescaped, so it must hold no XML special characters.
std::string part(const std::string& name, bool visible)
{
    return R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value=")" + name +
           R"("/><bool Name="Visible" Value=")" + (visible ? "true" : "false") + R"("/></Properties></SceneNode>)";
}

// The picture is shifted by half its size so that it is centred on its parent's position:
// look(128, 112) sits at -64;-56 with bounds 128;112.
std::string look(int w, int h)
{
    return R"(<SceneNode Type="SpriteNode"><Properties><string Name="Name" Value="look"/><vector3d Name="Position" Value=")" +
           std::to_string(-w / 2) + ";" + std::to_string(-h / 2) + R"(;0"/><vector3d Name="Bounds" Value=")" +
           std::to_string(w) + ";" + std::to_string(h) + R"(;0"/><bool Name="CanBeHit" Value="false"/></Properties></SceneNode>)";
}

// Visible is written only when it is false; a visible node relies on the default. The children
// must be complete XML elements, as they are pasted between the properties and the closing tag.
std::string node(const std::string& nodeClass, const std::string& name, const std::string& templateName, int x, int y,
                 int w, int h, bool visible, const std::string& children)
{
    return R"(<SceneNode Type=")" + nodeClass + R"("><Properties><string Name="Name" Value=")" + name +
           R"("/><vector3d Name="Position" Value=")" + std::to_string(x) + ";" + std::to_string(y) +
           R"(;0"/><vector3d Name="Bounds" Value=")" + std::to_string(w) + ";" + std::to_string(h) +
           R"(;0"/><string Name="TemplateName" Value=")" + templateName + R"("/>)" +
           (visible ? "" : R"(<bool Name="Visible" Value="false"/>)") + "</Properties>" + children + "</SceneNode>";
}

// A grove's parts: its four growth pictures, markers and splitters.
std::string groveParts()
{
    // The "hit" element is left open here, takes one copy of each growth picture from the loop,
    // and is closed after it. Its children share their names with the pictures directly under the
    // grove, so a search by name must start at the right parent.
    std::string hit = R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="hit"/><bool Name="Visible" Value="false"/></Properties>)";
    for (const char* tree : {"tree3", "tree2", "tree1", "tree0"})
        hit += part(tree, true);
    hit += "</SceneNode>";
    std::string splitters = R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="splitters"/></Properties>)" +
                            part("1", false) + part("2", false) + part("3", false) + "</SceneNode>";
    // Of the four growth pictures only "tree3" starts visible.
    return part("tree3", true) + part("tree2", false) + part("tree1", false) + part("tree0", false) +
           part("g1", false) + part("g2", false) + part("g3", false) + part("n1", false) + part("anim", true) +
           part("break", true) +
           R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="zone"/><vector3d Name="Position" Value="-64;-48;0"/><vector3d Name="Bounds" Value="128;96;0"/><bool Name="Visible" Value="false"/><bool Name="CanBeHit" Value="false"/></Properties></SceneNode>)"
           R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="pos"/><vector3d Name="Position" Value="0;-70;0"/><bool Name="Visible" Value="false"/></Properties></SceneNode>)" +
           hit + splitters + look(128, 112);
}

// The castle is point 0 of the path graph, hence the 0 in its name. Its position must stay equal
// to the "0castle" entry that sceneXml() writes under "positions".
const char* const kCastle =
    R"(<SceneNode Type="GObjectCastleNode"><Properties><string Name="Name" Value="0castle"/><vector3d Name="Position" Value="210;500;0"/><vector3d Name="Bounds" Value="160;160;0"/><string Name="TemplateName" Value="castle"/></Properties>)"
    R"(<SceneNode Type="SpriteNode"><Properties><string Name="Name" Value="look"/><vector3d Name="Position" Value="-80;-80;0"/><vector3d Name="Bounds" Value="160;160;0"/><bool Name="CanBeHit" Value="false"/></Properties></SceneNode>)"
    R"(<SceneNode Type="TextNode"><Properties><string Name="Name" Value="workers_count_text"/><vector3d Name="Position" Value="40;-70;1"/></Properties></SceneNode>)"
    R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="workers"/><vector3d Name="Position" Value="-40;50;1"/></Properties>)"
    R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="w1"/><bool Name="Visible" Value="false"/></Properties></SceneNode>)"
    R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="w2"/><vector3d Name="Position" Value="20;0;0"/><bool Name="Visible" Value="false"/></Properties></SceneNode>)"
    R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="w3"/><vector3d Name="Position" Value="40;0;0"/><bool Name="Visible" Value="false"/></Properties></SceneNode>)"
    "</SceneNode></SceneNode>";

// Works character by character on the input, so the ampersands it writes are not escaped a second
// time: "a<b" becomes "a&lt;b".
std::string escape(const std::string& text)
{
    std::string out;
    for (char c : text)
        switch (c)
        {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    return out;
}

// Groups are bound from their last child to their first: writing them in
// reverse makes the first one added index 0.
std::string reversed(const std::vector<std::string>& entries)
{
    // Entries A, B, C are written as C, B, A, so A is the last child and is bound first.
    std::string out;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        out += *it + "\n";
    return out;
}

std::string group(const std::string& name, const std::string& children)
{
    return R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value=")" + name + R"("/></Properties>)" +
           children + "</SceneNode>\n";
}
} // namespace

CScriptFixture::~CScriptFixture()
{
    // The runner goes before the members are destroyed, while m_data, whose folder it was opened
    // on, still exists.
    m_runner.reset();
}

int CScriptFixture::point(int x, int y)
{
    // Objects, pickups, fields, buildings and enemy points all draw from this one counter. It
    // starts at 1 because 0 is the castle. An id is therefore not a list index: a first pickup
    // added after two objects has id 3 but index 0 in its own list.
    const int id = m_nextPoint++;
    m_points.push_back({id, {x, y}});
    return id;
}

int CScriptFixture::object(const std::string& nodeClass, const std::string& templateName, int x, int y,
                           const std::string& parts, bool visible)
{
    const int id = point(x, y);
    // The caller's parts come after the standard ones. A part that reuses a standard name such as
    // "hit" stands beside the standard node and does not replace it.
    const std::string children = part("g1", false) + part("g2", false) + part("g3", false) + part("n1", false) +
                                 part("hit", false) + look(96, 96) + parts;
    // The node name is the point id followed by the template name, so a "swamp" on point 1 is
    // called "1swamp". Runner commands click objects by this name.
    m_objects.push_back(node(nodeClass, std::to_string(id) + templateName, templateName, x, y, 96, 96, visible, children));
    return id;
}

int CScriptFixture::pickup(const std::string& templateName, int x, int y, bool visible)
{
    const int id = point(x, y);
    // A pickup gets only the "g1" and "n1" markers and a smaller picture than an object, 64 by 48.
    m_pickups.push_back(node("GResourceNode", std::to_string(id) + templateName, templateName, x, y, 64, 48, visible,
                             part("g1", false) + part("n1", false) + look(64, 48)));
    return id;
}

int CScriptFixture::field(const std::string& templateName, int x, int y, const std::string& parts)
{
    const int id = point(x, y);
    // Empty parts mean the full grove, so a test that wants another kind of field has to pass at
    // least one part.
    m_fields.push_back(node("GFieldNode", std::to_string(id) + templateName, templateName, x, y, 128, 112, true,
                            parts.empty() ? groveParts() : parts));
    return id;
}

int CScriptFixture::building(const std::string& nodeClass, const std::string& templateName, int x, int y,
                             const std::string& parts)
{
    const int id = point(x, y);
    // A building has no standard markers besides its picture; whatever else its class needs must
    // come in parts.
    m_buildings.push_back(
        node(nodeClass, std::to_string(id) + templateName, templateName, x, y, 128, 96, true, look(128, 96) + parts));
    return id;
}

int CScriptFixture::enemyPoint(int x, int y)
{
    // The answer is the position in m_enemyPoints, not the path point's id. graphXml() writes the
    // points in this same order, which is what keeps the index valid for addEnemy().
    m_enemyPoints.push_back(point(x, y));
    return static_cast<int>(m_enemyPoints.size()) - 1;
}

int CScriptFixture::enemyPointOn(int pointId)
{
    // The id is not checked here, so it must be one that point() or a method built on it has
    // answered. The same id may be added twice and then has two indices.
    m_enemyPoints.push_back(pointId);
    return static_cast<int>(m_enemyPoints.size()) - 1;
}

void CScriptFixture::text(const std::string& key, const std::string& value)
{
    m_texts[key] = value;
}

void CScriptFixture::dialog(const std::vector<std::string>& lines)
{
    // Set even for an empty list: writeDictionary() then drops the game's own lines for this level
    // and adds none, which leaves the level without a dialog.
    m_replaceDialog = true;
    // The keys count from 1 and take the level number as it is now, so setLevel() must come before
    // dialog(). With level 7 and two lines the keys are Dialog7_1 and Dialog7_2.
    for (size_t i = 0; i < lines.size(); ++i)
        m_texts["Dialog" + std::to_string(m_level) + "_" + std::to_string(i + 1)] = lines[i];
}

void CScriptFixture::property(const std::string& type, const std::string& name, const std::string& value)
{
    // The type becomes the element's tag: "bool", "farm_button", "false" gives <bool
    // Name="farm_button" Value="false"/>. Nothing is escaped.
    m_properties.push_back("<" + type + R"( Name=")" + name + R"(" Value=")" + value + R"("/>)");
}

void CScriptFixture::startStock(unsigned food, unsigned wood, unsigned gold)
{
    // These values only reach the level through the graph file, so they have no effect after
    // start(); setStock() changes a running level.
    m_startFood = food;
    m_startWood = wood;
    m_startGold = gold;
}

std::string CScriptFixture::sceneXml() const
{
    // The castle is not in m_points, so its position is written by hand, the same one as in
    // kCastle.
    std::string positions = R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="0castle"/><vector3d Name="Position" Value="210;500;0"/></Properties></SceneNode>)";
    // Each point is named by its id and a "p", so point 3 is "3p".
    for (const auto& [id, at] : m_points)
        positions += R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value=")" + std::to_string(id) +
                     R"(p"/><vector3d Name="Position" Value=")" + std::to_string(at.first) + ";" +
                     std::to_string(at.second) + R"(;0"/></Properties></SceneNode>)";
    std::string controllers =
        R"(<SceneNode Type="GEnemyController"><Properties><string Name="Name" Value="enemyController"/></Properties></SceneNode>)";
    if (m_warriors)
        controllers +=
            R"(<SceneNode Type="GWarriorController"><Properties><string Name="Name" Value="warriorController"/></Properties></SceneNode>)";
    // The four lists that tests address by index go through reversed(). The artefact, altar and
    // level child texts are pasted as they were added, and the level children come last, after the
    // controllers.
    return std::string(R"(<?xml version="1.0" encoding="utf-8"?>
<SceneNode Type="GGamePlayScene">
<Properties><string Name="Name" Value="ScriptLevel"/></Properties>
<SceneNode Type="SceneNode"><Properties><string Name="Name" Value="Scene"/></Properties>
)") + group("positions", positions) + group("artefact", m_artefact) + group("buildings", reversed(m_buildings)) +
           group("fields", reversed(m_fields)) + group("castle", kCastle) + group("objects", reversed(m_objects)) +
           group("resource", reversed(m_pickups)) + group("altars", m_altars) + controllers + m_levelChildren +
           "</SceneNode>\n</SceneNode>\n";
}

std::string CScriptFixture::graphXml() const
{
    std::ostringstream out;
    out << R"(<?xml version="1.0" encoding="utf-8"?>)" << "\n<LevelPaths>\n";
    // Every point gets one edge to the castle and none to another point, so the paths form a star
    // and each point is one step from point 0.
    for (const auto& entry : m_points)
        out << R"(<edge ID1="0" ID2=")" << entry.first << R"("/>)" << "\n";
    out << R"(<warriorP point="0"/>)" << "\n";
    // The order of these lines gives each enemy point its index.
    for (int id : m_enemyPoints)
        out << R"(<enemyP point=")" << id << R"(" active_point="0"/>)" << "\n";
    out << "<Properties>\n"
        << R"(<int Name="gold_timing" Value="600000"/><int Name="silver_timing" Value="700000"/>)"
        << R"(<int Name="bronze_timing" Value="800000"/><int Name="enemy_timing" Value="-10000"/>)"
        << R"(<int Name="startFood" Value=")" << m_startFood << R"("/><int Name="startWood" Value=")" << m_startWood
        << R"("/><int Name="startGold" Value=")" << m_startGold << R"("/>)" << "\n";
    // The test's own properties follow the standard ones above.
    for (const std::string& line : m_properties)
        out << line << "\n";
    // An objective no test reaches by play keeps the level from ending
    // (meetTheOpenGoal ends it).  It counts the castle's workers, which the
    // level-lost judge does not weigh: a goal of food, gold or wood the
    // level's own fields cannot reach would be called lost over the map, and
    // that notice would stop the level.
    out << "</Properties>\n<Objectives>\n"
        << R"(<Objective Type="Obj_add_worker" Value=")" << kOpenGoalWorkers << R"(" InfoStr="obj_food_5"/>)"
        << "\n</Objectives>\n</LevelPaths>\n";
    return out.str();
}

// Rewrites the dictionary of the data copy line by line. This relies on each entry standing on a
// line of its own, since a line is kept or dropped as a whole.
void CScriptFixture::writeDictionary(const std::filesystem::path& assets) const
{
    const auto file = assets / "strings" / "Dictionary.xml";
    std::ifstream in(file);
    std::string kept;
    // The underscore at the end keeps level 1 from also matching the lines of level 10: "Dialog1_"
    // is no prefix of "Dialog10_1".
    const std::string dialogPrefix = R"(<s n="Dialog)" + std::to_string(m_level) + "_";
    for (std::string line; std::getline(in, line);)
    {
        const size_t start = line.find(R"(<s n=")");
        if (start != std::string::npos)
        {
            // The opening text <s n=" is 6 characters long, so the key begins at start + 6. For a
            // line indented by two spaces with key Dialog7_1, start is 2, the key begins at 8, the
            // closing quote is at 17 and the key's length is 17 - 2 - 6 = 9.
            const size_t end = line.find('"', start + 6);
            const std::string key = line.substr(start + 6, end - start - 6);
            // The old entry is dropped when the test gives a text for the key, so that the key
            // does not appear twice once the new entries are added.
            if (m_texts.count(key) || (m_replaceDialog && line.compare(start, dialogPrefix.size(), dialogPrefix) == 0))
                continue;
        }
        // The new texts go in just before the closing tag, so they stay inside the root element.
        // Only the values are escaped; keys must be plain.
        if (line.find("</Dictionary>") != std::string::npos)
            for (const auto& [key, value] : m_texts)
                kept += R"(  <s n=")" + key + R"(">)" + escape(value) + "</s>\n";
        kept += line + "\n";
    }
    // The whole text is held in kept by now, and opening the same path for writing empties the
    // file.
    in.close();
    std::ofstream(file) << kept;
}

// The order matters: the files must be complete before the runner opens them, and the profile must
// be active with its hints setting before the "start" command creates the script. Each failure is
// reported to the test and answered with false, so callers wrap the call in ASSERT_TRUE.
bool CScriptFixture::start()
{
    // Asks GoogleTest for the running test, which is null outside a test body or its set-up, so
    // start() must be called from within one. The name also goes into the name of the data copy.
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    m_data = std::make_unique<CDataFixture>(CDataFixture::copyOf(kSourceData, "script_" + name));
    const auto scenes = m_data->assets() / "scenes";
    // The stream is a temporary, so the file is flushed and closed at the end of the statement,
    // before the runner reads it.
    std::ofstream(scenes / "ScriptLevel.kscn") << sceneXml();
    // The graph file is named after the level number, whereas the scene has a fixed name that is
    // passed in the options.
    std::ofstream(scenes / ("Level" + std::to_string(m_level) + "Graph.xml")) << graphXml();
    writeDictionary(m_data->assets());

    runner::SRunnerOptions options;
    options.dataFolder = m_data->dir().string();
    options.level = m_level;
    options.sceneFile = "scenes/ScriptLevel.kscn";
    options.templateFile = "scenes/TemplateCollection.kscn";
    m_runner = std::make_unique<runner::CLevelRunner>(options);
    std::string error;
    if (!m_runner->start(error))
    {
        ADD_FAILURE() << "the script level did not open: " << error;
        return false;
    }
    CProfileManager* profiles = getDevice() ? getDevice()->getProfileManager() : nullptr;
    // addProfile() is tried only when the profile is not there yet; in both cases it must then
    // become the active one.
    if (!profiles || !(profiles->hasProfile(u"Tester") || profiles->addProfile(u"Tester")) ||
        !profiles->setActiveProfile(u"Tester"))
    {
        ADD_FAILURE() << "no player profile for the script level";
        return false;
    }
    profiles->getActiveProfile()->setBool("TutorialActive", m_hintsSetting);
    // An empty text means the command held; anything else is the reason of the failure.
    const std::string failure = run("start");
    if (!failure.empty())
    {
        ADD_FAILURE() << "the level did not start: " << failure;
        return false;
    }
    return true;
}

GGamePlayScene* CScriptFixture::level() const
{
    // Null until start() has created the runner. The readers that test level() first can be called
    // early; the others need a started level.
    return m_runner ? m_runner->getScene() : nullptr;
}

QXTutorial* CScriptFixture::script() const
{
    return level() ? level()->getTutorial() : nullptr;
}

void CScriptFixture::useScript(QXTutorial* script)
{
    // A null script is handed to the level too, but then there is nothing to bind. Otherwise
    // init() comes before the hints setting is applied, so the script already knows its level.
    level()->setTutorial(script);
    if (script)
    {
        script->init(level());
        level()->applyHintsSetting();
    }
}

void CScriptFixture::advance(unsigned ms)
{
    m_runner->tick(ms);
}

// The condition is asked before each 15 ms step, so one that already holds costs no level time. It
// is called many times and should change nothing itself.
bool CScriptFixture::advanceUntil(const std::function<bool()>& condition, unsigned limitMs)
{
    // The limit is rounded up to a whole step past it: with limitMs 200 the loop ticks at 0, 15
    // and so on up to 195, which is 14 ticks or 210 ms.
    for (unsigned spent = 0; spent <= limitMs; spent += 15)
    {
        if (condition())
            return true;
        m_runner->tick(15);
    }
    // Looks once more, as the last tick of the loop may have made the condition true.
    return condition();
}

std::string CScriptFixture::run(const std::string& commands)
{
    return play(*m_runner, commands);
}

void CScriptFixture::clickPanel()
{
    // A failed command is noted as a test failure, but the test goes on.
    EXPECT_EQ(run("mouse up 683 300"), "");
}

void CScriptFixture::pressHintPanel()
{
    EXPECT_EQ(run("click tutorial_list"), "");
}

// With a child name the answer is that child or null, never the panel in its place, so a caller
// can tell a missing child from a found one.
scene::CBaseNode* CScriptFixture::hud(const std::string& name, const std::string& child) const
{
    scene::CSceneNode* interfaceScene = level() ? level()->getInterfaceScene() : nullptr;
    scene::CBaseNode* node = interfaceScene ? interfaceScene->findChild(core::NameId(name.c_str()), 1) : nullptr;
    if (node && !child.empty())
        node = node->findChild(core::NameId(child.c_str()), 1);
    return node;
}

bool CScriptFixture::hudVisible(const std::string& name, const std::string& child) const
{
    scene::CBaseNode* node = hud(name, child);
    // A missing node counts as not visible, so a false answer does not prove that the node exists.
    return node && node->isVisible();
}

std::string CScriptFixture::hudText(const std::string& name) const
{
    // Panels with a bubble keep their text inside it; the others hold it directly, so the panel
    // itself is the second choice.
    scene::CBaseNode* holder = hud(name, "bubble");
    if (!holder)
        holder = hud(name);
    auto* textNode = holder ? dynamic_cast<scene::CTextNode*>(holder->findChild(core::NameId("text"), 1)) : nullptr;
    return textNode ? std::string(core::stringc(textNode->getText()).c_str()) : std::string();
}

// Names come in child order, not in speaking order: with the first and third portraits a and c
// visible the answer is "a c". Without the panel or its "ppl" node it is empty.
std::string CScriptFixture::speakers(const std::string& panel) const
{
    std::string names;
    if (scene::CBaseNode* people = hud(panel, "ppl"))
        for (u32 i = 0; i < people->getChildCount(); ++i)
            if (people->getChild(i)->isVisible())
                names += (names.empty() ? "" : " ") + std::string(people->getChild(i)->getName().getText().c_str());
    return names;
}

void CScriptFixture::setStock(unsigned food, unsigned wood, unsigned gold)
{
    level()->setFood(food);
    level()->setWood(wood);
    level()->setGold(gold);
}

void CScriptFixture::meetTheOpenGoal()
{
    game::GObjectCastleNode* castle = level()->getCastle();
    ASSERT_NE(castle, nullptr);
    // Adds only the workers that are missing: a castle with 3 gets 997 more, and a second call
    // adds none.
    while (castle->getWorkerCount() < kOpenGoalWorkers)
        castle->addWorker();
}

void CScriptFixture::setActive(unsigned objectIndex, bool active)
{
    const auto& objects = level()->getMapObjects();
    // An ASSERT in a helper leaves only the helper. The test itself runs on, already marked as
    // failed.
    ASSERT_LT(objectIndex, objects.size());
    objects[objectIndex]->setActive(active);
}

void CScriptFixture::build(unsigned buildingIndex, s32 kind)
{
    const auto& buildings = level()->getBuildings();
    ASSERT_LT(buildingIndex, buildings.size());
    // The index is the order in which building() was called, not the point id it answered.
    level()->completeBuilding(buildings[buildingIndex], kind);
}

void CScriptFixture::rescue(int count)
{
    for (int i = 0; i < count; ++i)
        level()->countRescue();
}

GEnemyNode* CScriptFixture::addEnemy(int enemyPointIndex, const std::string& kind)
{
    // enemyPointIndex is the answer of enemyPoint() or enemyPointOn(), not a path point id.
    GEnemyController* enemies = level()->getEnemyController();
    return enemies ? enemies->addEnemyOfKind(enemyPointIndex, core::stringc(kind.c_str())) : nullptr;
}

int CScriptFixture::enemyCount() const
{
    GEnemyController* enemies = level() ? level()->getEnemyController() : nullptr;
    return enemies ? enemies->getEnemyCount() : 0;
}

void CScriptFixture::killEnemies()
{
    level()->killAllEnemies();
    // A fixed stretch of level time, so everything else in the level moves on by 3500 ms as well.
    // killAllNow() stops as soon as the last enemy is gone.
    advance(3500);
}

int CScriptFixture::native(int x, int y)
{
    return object(
        "GObjectAborigenNode", "aborigenController", x, y,
        R"(<SceneNode Type="GPeopleNode"><Properties><string Name="Name" Value="worker"/></Properties></SceneNode>)"
        R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="bubble"/></Properties></SceneNode>)");
}

int CScriptFixture::obstacle(int x, int y, bool visible)
{
    // The empty parts are passed only to reach the visible flag behind them.
    return object("GObjectDamNode", "dam", x, y, "", visible);
}

int CScriptFixture::teleport(int x, int y)
{
    return object("GObjectTeleportNode", "teleport_break", x, y);
}

// Gives a test a point with a fixed id by filling the ids below it. On a fresh fixture
// pointsUpTo(5, x, y) puts points 1 to 4 at x 300, 310, 320 and 330 on y 720, then point 5 at (x,
// y). Ids already used are skipped, but for an id above 1 at least one filler is added, so the
// next free id must be below the one asked for.
void CScriptFixture::pointsUpTo(int id, int x, int y)
{
    int last = 0;
    while (last < id - 1)
        last = point(300 + 10 * (last % 40), 720);
    // Catches an id that was already taken when the call was made.
    ASSERT_EQ(point(x, y), id);
}

void CScriptFixture::killAllNow()
{
    level()->killAllEnemies();
    ASSERT_TRUE(advanceUntil([&] { return enemyCount() == 0; }, 5000));
}

// Answers 0 when the condition holds at once. An answer within the limit means the condition was
// met; one past it comes from the last step allowed, so check the condition itself in that case.
unsigned CScriptFixture::timeUntil(const std::function<bool()>& condition, unsigned limitMs)
{
    unsigned spent = 0;
    while (!condition() && spent <= limitMs)
    {
        advance(15);
        spent += 15;
    }
    return spent;
}

void CScriptFixture::oneUpdate()
{
    // Elapsed time changes only when the level runs its task, so this waits for one real update
    // whatever its phase against the 15 ms steps.
    const unsigned before = level()->getElapsed();
    advanceUntil([&] { return level()->getElapsed() != before; }, 200);
}

bool CScriptFixture::startWithFarmRule(unsigned wood, unsigned gold)
{
    // The button is closed in the graph itself, so finding it open later shows that an update
    // opened it. Both calls must come before start(), and startStock() replaces any stock set
    // earlier, with food at 0.
    property("bool", "farm_button", "false");
    startStock(0, wood, gold);
    if (!start())
        return false;
    if (advanceUntil([&] { return farmButton(); }, 1000))
        return true;
    ADD_FAILURE() << "the first update applies the rule";
    return false;
}

// place is the id answered by building() for a "build_place", which is also the start of the
// node's name. farmOrder(3, 1) gives three lines: click 3build_place, click farm_build, expect
// farmsOrdered == 1.
std::string CScriptFixture::farmOrder(int place, int ordered, const std::string& release)
{
    return "click " + std::to_string(place) + "build_place\nclick farm_build\n" +
           (release.empty() ? "" : release + "\n") + "expect farmsOrdered == " + std::to_string(ordered);
}

bool CScriptFixture::farmButton() const
{
    return level()->getLevelGraph()->farmButton;
}

GObjectNode* CScriptFixture::mapObject(unsigned index) const
{
    // The index is not checked, so it must be below the number of objects added.
    return level()->getMapObjects()[index];
}

bool CScriptFixture::objectActive(unsigned index) const
{
    return mapObject(index)->isActive();
}

unsigned CScriptFixture::timer() const
{
    // Needs a script in place; script() may be null after useScript(nullptr).
    return script()->getStepTimer();
}

// Two ogres from enemy points 0 and 1 read "ogre@0 ogre@1"; with markGreat a great second one
// makes it "ogre@0 great ogre@1". No enemies give an empty text.
std::string CScriptFixture::spawns(bool markGreat) const
{
    std::string out;
    for (GEnemyNode* enemy : level()->getEnemyController()->getEnemies())
        out += (out.empty() ? "" : " ") + std::string(markGreat && enemy->isSuper() ? "great " : "") +
               enemy->getKindName().c_str() + "@" + std::to_string(enemy->getSpawnIndex());
    return out;
}

int CScriptFixture::enemiesOfKind(const char* kind) const
{
    int count = 0;
    for (GEnemyNode* enemy : level()->getEnemyController()->getEnemies())
        count += enemy->getKindName() == kind ? 1 : 0;
    return count;
}

std::string CScriptFixture::stateOf(const scene::CBaseNode* node)
{
    // A null node and a node with no running animator both give the empty text.
    const scene::CAnimator* animator = node ? node->getCurrentAnimator() : nullptr;
    return animator ? std::string(animator->getName().getText().c_str()) : std::string();
}

scene::CBaseNode* CScriptFixture::levelPart(std::initializer_list<const char*> path) const
{
    scene::CBaseNode* node = level()->getLevelRoot();
    // Each name is looked up below the node found before it. Once a name is missing the node stays
    // null to the end, and an empty path answers the level root.
    for (const char* name : path)
        node = node ? node->findChild(core::NameId(name), 1) : nullptr;
    return node;
}

std::string CScriptFixture::glowOf(unsigned index) const
{
    // The cast gives null for a map object of another class, which then reads the same as a
    // teleport with no glow lit.
    auto* teleport = scene::nodeCast<GObjectTeleportNode>(mapObject(index));
    scene::CBaseNode* anim = teleport ? templatePart(teleport, "anim") : nullptr;
    if (!anim)
        return "";
    // The first visible colour in this order wins if more than one is lit.
    for (const char* colour : {"yellow", "red", "green", "blue"})
        if (scene::CBaseNode* glow = anim->findChild(core::NameId(colour), 1); glow && glow->isVisible())
            return colour;
    return "";
}

std::string CScriptFixture::bigTreeNode()
{
    // Both states share this track, a 500 ms fade from full white to half grey, so a test can tell
    // them apart by state name but not by tint. It ends with its own closing tag and can be pasted
    // whole into each state.
    const std::string tint =
        R"(<Animator Type="KeyFrame"><Properties><color Name="TintColor" Value="ffffffff"/></Properties>)"
        R"(<KeyFrame t="0" Value0="ffffffff"/><KeyFrame t="500" Value0="ff808080"/></Animator>)";
    return R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="big_tree"/></Properties>)"
           R"(<SceneNode Type="BaseNode"><Properties><string Name="Name" Value="img"/></Properties><States>)"
           R"(<State Name="down">)" +
           tint + R"(</State><State Name="up">)" + tint + "</State></States></SceneNode></SceneNode>";
}

} // namespace game::test
