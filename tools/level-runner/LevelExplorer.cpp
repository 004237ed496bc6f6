#include "tools/level-runner/LevelExplorer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

#include "tools/level-runner/RunnerScript.h"

namespace game::runner
{
namespace
{
// The point a player presses to take the next line of a dialog.
constexpr const char* kDialogPress = "mouse press 683 760";
// How long the patient player lets pass between two looks at the level.
constexpr unsigned kLookMs = 1000;
// The wood the main altar's mending takes.
constexpr double kAltarWood = 3;
// The build menu's entries that grow food, in the menu's names.
const char* const kFoodBuildings[] = {"mill", "farm"};
const char* const kMenuEntries[] = {"farm", "mill", "mine", "lumbercamp", "sun", "lightning", "wind", "snow"};
// The build menu's entries by building kind (4 is the main altar).
const char* const kBuildingKinds[] = {"farm", "mill", "lumbercamp", "mine", "", "sun", "lightning", "wind", "snow"};

// One play of a level in the runner, with what a player's eyes read from it.
class CSession
{
public:
    explicit CSession(const SRunnerOptions& options) : m_runner(withPlayer(options)) {}

    bool open(std::string& error)
    {
        if (!m_runner.start(error))
            return false;
        act("start");
        act("tick 15");
        closeDialogs();
        return true;
    }

    // Runs one player line; false when it failed or the player mode refused it.
    bool act(const std::string& line)
    {
        std::vector<SCommand> commands;
        std::string error;
        if (!parseScript(line + "\n", commands, error) || commands.size() != 1)
            return false;
        return run(commands[0]);
    }

    bool run(const SCommand& command)
    {
        std::ostringstream out;
        std::string error;
        const bool done = m_runner.runOne(command, out, error);
        if (m_trace && command.kind != SCommand::Kind::Expect && command.kind != SCommand::Kind::Tick)
            std::fprintf(stderr, "[%7.1f s] food %g gold %g wood %g: %s %s%s%s\n", time() / 1000, number("stock.food"),
                         number("stock.gold"), number("stock.wood"), commandWord(command.kind), command.node.c_str(),
                         done ? "" : " -- ", error.c_str());
        return done;
    }

    JsonValue value(const std::string& path) const
    {
        JsonValue out;
        m_runner.lookup(path, out);
        return out;
    }
    double number(const std::string& path) const { return value(path).asNumber(); }
    bool flag(const std::string& path) const
    {
        const JsonValue found = value(path);
        return found.kind() == JsonValue::Kind::Bool && found.asBool();
    }
    std::string text(const std::string& path) const { return value(path).plainText(); }
    size_t length(const std::string& path) const { return static_cast<size_t>(number(path + ".length")); }

    double time() const { return number("runnerTime"); }
    void tick(unsigned ms) { m_runner.tick(ms); }

    void closeDialogs()
    {
        for (int i = 0; i < 30 && flag("script.dialog"); ++i)
            act(kDialogPress);
    }

    bool ended() const { return flag("levelEnded"); }
    bool won() const
    {
        if (!ended())
            return false;
        const JsonValue goals = value("objectives");
        for (size_t i = 0; i < goals.size(); ++i)
            if (const JsonValue* complete = goals.at(i)->find("complete"); !complete || !complete->asBool())
                return false;
        return true;
    }
    // The game has told the player that the level can no longer be won.
    bool told() const { return flag("levelLost"); }

    size_t cueCount() const { return m_runner.getCuesPlayed().size(); }
    bool cueSince(size_t from, const std::string& cue) const
    {
        const auto& cues = m_runner.getCuesPlayed();
        return std::find(cues.begin() + static_cast<std::ptrdiff_t>(std::min(from, cues.size())), cues.end(), cue) !=
               cues.end();
    }
    double stockTotal() const { return number("stock.food") + number("stock.gold") + number("stock.wood"); }

private:
    static SRunnerOptions withPlayer(SRunnerOptions options)
    {
        options.player = true;
        return options;
    }

    CLevelRunner m_runner;
    // Every line played, on standard error (KETRA_EXPLORER_TRACE set).
    bool m_trace = std::getenv("KETRA_EXPLORER_TRACE") != nullptr;
};

// A price text of the build menu ("5", or "" for none) as a number.
double priceOf(const JsonValue& entry, const char* resource)
{
    const JsonValue* found = entry.find(resource);
    return found ? std::atof(found->asText().c_str()) : 0;
}

// Presses the map object as often as it takes more workers; false when the
// first press was refused.
bool pressObjectFully(CSession& session, size_t index)
{
    const std::string line = "press_object " + std::to_string(index);
    const std::string requested = "objects." + std::to_string(index) + ".requested";
    if (!session.act(line))
        return false;
    for (int more = 0; more < 2; ++more)
    {
        const double before = session.number(requested);
        if (session.number("workersAtHome") < 1 || before < 1 || !session.act(line) ||
            session.number(requested) <= before)
            break;
    }
    return true;
}

// Every worker at home sent to the fields no enemy holds, in turns, up to
// three a field; the fields of the kinds in first before the others, and
// none of the kinds held back (0 food, 1 wood, 2 gold).
// A field that refused a worker (its way is shut) is left alone for a while
// when refused is given: the time it may be pressed again, by name.
void harvestFields(CSession& session, const std::set<int>& first = {}, const std::set<int>& heldBack = {},
                   std::map<std::string, double>* refused = nullptr)
{
    const JsonValue fields = session.value("fields");
    const JsonValue enemies = session.value("enemies");
    std::set<std::string> held;
    for (size_t i = 0; i < enemies.size(); ++i)
        if (const JsonValue* holds = enemies.at(i)->find("holdsField"); holds && holds->asBool())
            held.insert(enemies.at(i)->find("target")->asText());
    std::vector<size_t> order;
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < fields.size(); ++i)
        {
            const int type = static_cast<int>(fields.at(i)->find("type")->asNumber());
            if (!heldBack.count(type) && (first.count(type) > 0) == (pass == 0))
                order.push_back(i);
        }
    for (int round = 0; round < 3; ++round)
        for (size_t i : order)
        {
            if (session.number("workersAtHome") < 1)
                return;
            const JsonValue& field = *fields.at(i);
            const std::string name = field.find("name")->asText();
            const std::string at = "fields." + std::to_string(i) + ".";
            if (field.find("blocked")->asBool() || held.count(name) || field.find("stage")->asNumber() >= 3 ||
                session.number(at + "marked") + session.number(at + "placed") > round)
                continue;
            if (refused && refused->count(name) && (*refused)[name] > session.time())
                continue;
            const double refusals = session.number(at + "refusals");
            session.act("press " + name);
            if (refused && session.number(at + "refusals") > refusals)
                (*refused)[name] = session.time() + 20000;
        }
}

// Whether some field of the kind can be harvested now.
bool harvestable(const CSession& session, int type)
{
    const JsonValue fields = session.value("fields");
    for (size_t i = 0; i < fields.size(); ++i)
    {
        const JsonValue& field = *fields.at(i);
        if (field.find("type")->asNumber() == type && !field.find("blocked")->asBool() &&
            field.find("stage")->asNumber() < 3)
            return true;
    }
    return false;
}

// Whether some build place is free.
bool freePlace(const CSession& session)
{
    const JsonValue buildings = session.value("buildings");
    for (size_t i = 0; i < buildings.size(); ++i)
        if (buildings.at(i)->find("buildPlace")->asBool() && buildings.at(i)->find("enabled")->asBool())
            return true;
    return false;
}

// Demolishes a building (an entry of "buildings") through its own delete
// control, which shows beside it once it is selected; false when the
// building has none or the press was refused.
bool demolishBuilding(CSession& session, const JsonValue& building)
{
    const int kind = static_cast<int>(building.find("kind")->asNumber());
    if (building.find("buildPlace")->asBool() || kind < 1 || kind > 8 || kind == 4)
        return false;
    const std::string button = std::string(kind >= 5 ? "delete_tower" : "delete_lumber") +
                               std::to_string(static_cast<int>(building.find("point")->asNumber()));
    const bool done = session.act("press " + building.find("name")->asText()) && session.act("click " + button);
    session.act("mouse up 683 760");
    return done;
}

// The player who knows no plan: harvests what can be reached, builds the
// cheapest food building the stock pays, trains the warriors the enemies
// ask for and sends them, heals them, picks up what lies about, opens what
// the stock pays once the stock goals are met, and waits for what grows.
class CPatientPlayer
{
public:
    explicit CPatientPlayer(CSession& session) : m_session(session) {}

    void look()
    {
        CSession& s = m_session;
        s.closeDialogs();
        // When the stock last grew past its highest.
        const double stock = s.stockTotal();
        if (stock > m_mostStock)
        {
            m_mostStock = stock;
            m_grewAt = s.time();
        }
        wantTower();
        demolish();
        buildFood();
        mendAltar();
        castSpells();
        weather();
        // While the mill is to come, the pumpkins wait for it and the wood
        // and gold it costs are harvested first, when there are fields for
        // them.
        std::set<int> first, heldBack;
        if (m_millOffered && s.text("mill").empty())
        {
            bool gathering = true;
            for (const auto& [type, resource] : {std::pair{1, "wood"}, std::pair{2, "gold"}})
                if (s.number(std::string("stock.") + resource) < m_millPrice[type])
                {
                    first.insert(type);
                    gathering = gathering && harvestable(s, type);
                }
            if (gathering && !first.empty())
                heldBack.insert(0);
        }
        harvestFields(s, first, heldBack, &m_refused);
        pickUp();
        fight();
        openObjects();
    }

private:
    bool due(const std::string& what, double everyMs)
    {
        const double now = m_session.time();
        auto [at, fresh] = m_next.try_emplace(what, now);
        if (!fresh && at->second > now)
            return false;
        at->second = now + everyMs;
        return true;
    }

    void pickUp()
    {
        const JsonValue pickups = m_session.value("pickups");
        for (size_t i = 0; i < pickups.size(); ++i)
        {
            const JsonValue& pickup = *pickups.at(i);
            const std::string name = pickup.find("name")->asText();
            if (pickup.find("visible")->asBool() && pickup.find("unclaimed")->asBool() && due("pickup " + name, 10000))
                m_session.act("press " + name);
        }
    }

    // The buildings the player still means to put up, first first: those a
    // goal names, then the mill (it multiplies the food harvests) and the
    // lumber camp or the mine when a goal counts wood or gold (these first
    // when no goal counts food); only those the build places offer.
    std::vector<std::string> missingBuildings() const
    {
        const JsonValue buildings = m_session.value("buildings");
        auto has = [&](const std::string& entry)
        {
            for (size_t i = 0; i < buildings.size(); ++i)
                if (!buildings.at(i)->find("buildPlace")->asBool() &&
                    buildings.at(i)->find("kind")->asNumber() == kindOf(entry))
                    return true;
            return false;
        };
        std::vector<std::string> order(m_goalBuildings.begin(), m_goalBuildings.end());
        std::vector<std::string> stock;
        if (m_wants.count("wood"))
            stock.push_back("lumbercamp");
        if (m_wants.count("gold"))
            stock.push_back("mine");
        if (!m_wants.count("food"))
            stock.push_back("mill");
        else
            stock.insert(stock.begin(), "mill");
        order.insert(order.end(), stock.begin(), stock.end());
        std::vector<std::string> missing;
        for (const std::string& entry : order)
            if (m_offered.count(entry) && !has(entry) &&
                std::find(missing.begin(), missing.end(), entry) == missing.end())
                missing.push_back(entry);
        return missing;
    }

    // The building kind of a build menu entry.
    static int kindOf(const std::string& entry)
    {
        for (int kind = 0; kind < 9; ++kind)
            if (entry == kBuildingKinds[kind])
                return kind;
        return -1;
    }

    // What is missing, each once, as the stock pays for it, then a farm (one
    // more worker) once the stock goals are met (it costs wood).
    void buildFood()
    {
        CSession& s = m_session;
        std::vector<std::string> wanted = missingBuildings();
        if (s.number("farmsOrdered") < 1 && stockGoalsMet() && (!s.text("mill").empty() || !m_offered.count("mill")))
            wanted.push_back("farm");
        if (wanted.empty() || !due("build", 5000))
            return;
        const JsonValue buildings = s.value("buildings");
        for (size_t i = 0; i < buildings.size(); ++i)
        {
            const JsonValue& place = *buildings.at(i);
            if (!place.find("buildPlace")->asBool() || !place.find("enabled")->asBool())
                continue;
            if (!s.act("press " + place.find("name")->asText()))
                continue;
            const JsonValue menu = s.value("hud.menu");
            if (const JsonValue* mill = menu.find("mill"); mill && mill->find("closed"))
            {
                m_millPrice[1] = priceOf(*mill, "wood");
                m_millPrice[2] = priceOf(*mill, "gold");
            }
            for (const std::string& kind : wanted)
            {
                const JsonValue* entry = menu.find(kind);
                if (entry && entry->find("closed") && !entry->find("closed")->asBool() && entry->find("enabled") &&
                    entry->find("enabled")->asBool())
                {
                    s.act("click " + kind + "_build");
                    break;
                }
            }
            s.act("mouse up 683 760");
            return;
        }
    }

    // A building that serves none of the goals (a lumber camp or a mine
    // where no goal counts its stock, a weather tower no goal names, the
    // mill where no goal counts food and a goal's building is missing) is
    // demolished, which gives back its whole price and its build place:
    // when a building the player means to put up is missing and no build
    // place is free or the stock has stopped growing, or when the stock
    // goals wait on a stock that has stopped growing.
    void demolish()
    {
        CSession& s = m_session;
        const bool stalled = s.time() - m_grewAt >= 20000;
        const std::vector<std::string> missing = missingBuildings();
        const JsonValue buildings = s.value("buildings");
        // A hoarding player whose stock has long stopped growing while an
        // object still waits for a press takes back the price of any
        // building no goal names, and builds nothing for a while.
        const bool broke = m_hoarding && s.time() - m_grewAt >= 40000 && objectWaiting();
        if (broke && due("demolish", 10000))
        {
            for (size_t i = 0; i < buildings.size(); ++i)
            {
                const JsonValue& building = *buildings.at(i);
                const int kind = static_cast<int>(building.find("kind")->asNumber());
                if (building.find("buildPlace")->asBool() || !building.find("enabled")->asBool() || kind < 0 ||
                    kind > 8 || m_goalBuildings.count(kBuildingKinds[kind]))
                    continue;
                if (demolishBuilding(s, building))
                {
                    m_next["build"] = s.time() + 90000;
                    m_grewAt = s.time() - 30000;
                    return;
                }
            }
        }
        if (!(!missing.empty() && (!freePlace(s) || stalled)) && !(stalled && !stockGoalsMet()))
            return;
        if (!due("demolish", 10000))
            return;
        const bool millSpare = !m_wants.count("food") && !m_goalBuildings.count("mill") && !missing.empty() &&
                               missing.front() != "mill";
        for (size_t i = 0; i < buildings.size(); ++i)
        {
            const JsonValue& building = *buildings.at(i);
            const int kind = static_cast<int>(building.find("kind")->asNumber());
            if (building.find("buildPlace")->asBool() || !building.find("enabled")->asBool() || kind < 1 ||
                kind > 8 || kind == 4 || m_goalBuildings.count(kBuildingKinds[kind]))
                continue;
            const bool spare = (kind == 1 && millSpare) || (kind == 2 && !m_wants.count("wood")) ||
                               (kind == 3 && !m_wants.count("gold")) || kind >= 5;
            if (!spare)
                continue;
            if (demolishBuilding(s, building))
            {
                m_next["build"] = s.time();
                return;
            }
        }
    }

    // Clouds that may be picked up (flying, not at work), by weather kind.
    std::set<int> idleClouds() const
    {
        std::set<int> kinds;
        const JsonValue clouds = m_session.value("clouds");
        for (size_t i = 0; i < clouds.size(); ++i)
        {
            const JsonValue& cloud = *clouds.at(i);
            if (cloud.find("flying")->asBool() && !cloud.find("working")->asBool() && !cloud.find("dragged")->asBool())
                kinds.insert(static_cast<int>(cloud.find("weather")->asNumber()));
        }
        return kinds;
    }

    size_t workingClouds() const
    {
        size_t working = 0;
        const JsonValue clouds = m_session.value("clouds");
        for (size_t i = 0; i < clouds.size(); ++i)
            working += clouds.at(i)->find("working")->asBool() ? 1 : 0;
        return working;
    }

    // A cloud not at work goes where its weather does something: first onto
    // the map objects that take that weather (a swamp drowned by rain or
    // dried by the sun, a dry well or river bed, a crystal in the sun, ice
    // under snow, smog blown off by the wind), then, for rain, onto an
    // exhausted field, of a kind a goal counts first, else of pumpkins,
    // else any.  An object that does not take the cloud is left alone for a
    // while.
    void weather()
    {
        CSession& s = m_session;
        const std::set<int> idle = idleClouds();
        if (idle.empty() || !due("weather", 3000))
            return;
        static const std::pair<const char*, int> kTakers[] = {
            {"GObjectSwampNode", 1},      {"GObjectSwampNode", 3},       {"GObjectTreeBridgeNode", 1},
            {"GObjectWaterBridgeNode", 1}, {"GObjectWellNode", 1},       {"GObjectCrystalNode", 3},
            {"GObjectIceNode", 5},        {"GObjectSmogNode", 4}};
        const JsonValue objects = s.value("objects");
        for (size_t i = 0; i < objects.size(); ++i)
        {
            const JsonValue& object = *objects.at(i);
            if (!object.find("visible")->asBool())
                continue;
            const std::string type = object.find("class")->asText();
            const std::string name = object.find("name")->asText();
            for (const auto& [taker, kind] : kTakers)
            {
                if (type != taker || !idle.count(kind) || !due("cloud " + std::to_string(kind) + " " + name, 15000))
                    continue;
                const size_t before = workingClouds();
                s.act("drag " + std::to_string(kind) + " " + name);
                if (workingClouds() > before)
                    return;
            }
        }
        // A weather tower takes a cloud of its own weather on its digit and
        // strikes the enemies with it.
        const JsonValue enemies = s.value("enemies");
        const JsonValue buildings = s.value("buildings");
        for (size_t i = 0; i < buildings.size() && enemies.size() > 0; ++i)
        {
            const JsonValue& building = *buildings.at(i);
            const int kind = static_cast<int>(building.find("kind")->asNumber());
            const int cloud = kind == 5 ? 3 : kind == 6 ? 2 : kind == 7 ? 4 : kind == 8 ? 5 : 0;
            const std::string name = building.find("name")->asText();
            if (building.find("buildPlace")->asBool() || !cloud || !idle.count(cloud) ||
                !due("tower " + name, 5000))
                continue;
            const size_t before = workingClouds();
            s.act("drag " + std::to_string(cloud) + " " + name + "/num1");
            if (workingClouds() > before)
                return;
        }
        if (!idle.count(1))
            return;
        const char* const stocks[] = {"food", "wood", "gold"};
        const JsonValue fields = s.value("fields");
        std::string best;
        int bestRank = 3;
        for (size_t i = 0; i < fields.size(); ++i)
        {
            const JsonValue& field = *fields.at(i);
            const int type = static_cast<int>(field.find("type")->asNumber());
            if (field.find("blocked")->asBool() || field.find("stage")->asNumber() < 3 || type < 0 || type > 2)
                continue;
            const int rank = m_wants.count(stocks[type]) ? 0 : type == 0 ? 1 : 2;
            if (rank < bestRank)
            {
                bestRank = rank;
                best = field.find("name")->asText();
            }
        }
        if (!best.empty())
            s.act("drag 1 " + best);
    }

    // The main altar is mended (the castle sends a worker with its wood)
    // while a goal asks for it or while it lies broken: its spells are free
    // once it stands.
    void mendAltar()
    {
        CSession& s = m_session;
        const bool broken = s.flag("mainAltar.broken");
        if ((!m_altarGoal && !broken) || s.number("workersAtHome") < 1 || !due("altar", 10000))
            return;
        if (!m_altarGoal && s.number("stock.wood") < kAltarWood)
            return;
        const JsonValue buildings = s.value("buildings");
        for (size_t i = 0; i < buildings.size(); ++i)
            if (buildings.at(i)->find("kind")->asNumber() == 4 && buildings.at(i)->find("enabled")->asBool())
            {
                s.act("press " + buildings.at(i)->find("name")->asText());
                s.act("mouse up 683 760");
                return;
            }
    }

    // Golems, whom warriors hardly beat, or a goal that counts kills, where
    // a weather altar gives clouds that a tower the build places offer
    // strikes enemies with: that tower is put up as if a goal named it (the
    // lightning and wind towers reach the whole map, before the others).
    void wantTower()
    {
        CSession& s = m_session;
        if (m_towerChosen || !due("tower", 5000))
            return;
        const JsonValue enemies = s.value("enemies");
        bool golem = false;
        for (size_t i = 0; i < enemies.size() && !golem; ++i)
            golem = enemies.at(i)->find("kind")->asText().find("golem") != std::string::npos;
        if (!golem && !(m_killGoal && enemies.size() > 0))
            return;
        const JsonValue altars = s.value("altars");
        for (const auto& [weather, entry] : {std::pair{2, "lightning"}, std::pair{4, "wind"}, std::pair{3, "sun"},
                                             std::pair{5, "snow"}})
            for (size_t i = 0; i < altars.size(); ++i)
                if (altars.at(i)->find("weather")->asNumber() == weather && !altars.at(i)->find("locked")->asBool() &&
                    m_offered.count(entry))
                {
                    m_goalBuildings.insert(entry);
                    m_towerChosen = true;
                    return;
                }
    }

    // The main altar's spells cost nothing but their time to come back:
    // the attack spell whenever enemies are about, the grow spell when a
    // field is spent, the speed spell while workers are out.
    void castSpells()
    {
        CSession& s = m_session;
        const JsonValue altar = s.value("mainAltar");
        if (altar.kind() != JsonValue::Kind::Object || s.flag("mainAltar.broken"))
            return;
        auto ready = [&](const char* spell)
        {
            const JsonValue* entry = altar.find(spell);
            const JsonValue* shown = entry ? entry->find("shown") : nullptr;
            const JsonValue* enabled = entry ? entry->find("enabled") : nullptr;
            return shown && shown->asBool() && enabled && enabled->asBool();
        };
        if (ready("attack") && due("cast attack", 2000))
        {
            const JsonValue enemies = s.value("enemies");
            bool about = false;
            for (size_t i = 0; i < enemies.size() && !about; ++i)
                about = enemies.at(i)->find("state")->asNumber() != 3 && !enemies.at(i)->find("hidden")->asBool();
            if (about)
                s.act("cast attack");
        }
        if (ready("grow") && due("cast grow", 2000))
        {
            const JsonValue fields = s.value("fields");
            bool spent = false;
            for (size_t i = 0; i < fields.size() && !spent; ++i)
                spent = !fields.at(i)->find("blocked")->asBool() && fields.at(i)->find("stage")->asNumber() >= 3;
            if (spent)
                s.act("cast grow");
        }
        if (ready("speed") && due("cast speed", 2000) && s.number("workers") > s.number("workersAtHome"))
            s.act("cast speed");
    }

    void fight()
    {
        CSession& s = m_session;
        if (s.value("warriorCount").kind() == JsonValue::Kind::Null)
            return;
        const JsonValue enemies = s.value("enemies");
        // The enemies to fight: all of them while a goal counts kills, else
        // those that go for a field or sit on one.
        std::vector<std::string> targets;
        for (size_t i = 0; i < enemies.size(); ++i)
        {
            const JsonValue& enemy = *enemies.at(i);
            const bool threat =
                m_killGoal || enemy.find("holdsField")->asBool() || !enemy.find("target")->asText().empty();
            if (threat && enemy.find("state")->asNumber() != 3 && !enemy.find("hidden")->asBool())
                targets.push_back(enemy.find("name")->asText());
        }
        const JsonValue warriors = s.value("warriors");
        size_t able = 0;
        for (size_t i = 0; i < warriors.size(); ++i)
        {
            const JsonValue& warrior = *warriors.at(i);
            const double health = warrior.find("health")->asNumber();
            const double most = warrior.find("maxHealth")->asNumber();
            const double state = warrior.find("state")->asNumber();
            const std::string name = warrior.find("name")->asText();
            if (state == 6 || state == 3)
                continue;
            if (health < most * 0.6 && state != 2 && state != 5)
            {
                s.act("click " + name);
                continue;
            }
            ++able;
            if (state == 0 && health >= most && !targets.empty() && due("send " + name, 3000))
                s.act("click " + targets[i % targets.size()]);
        }
        // One warrior for every two enemies about, at least one while any is;
        // a saving player first meets the stock goals.
        const size_t wanted = m_saving && !stockGoalsMet() ? 0 : (targets.size() + 1) / 2;
        if (able < wanted && warriors.size() < 4 && due("train", 4000))
        {
            const size_t before = warriors.size();
            if (s.act("press " + s.text("castle.name")))
                s.act("click add_warrior");
            if (s.length("warriors") == before)
                s.act("mouse up 683 760");
        }
    }

    // Once the stock goals are met (or the level has none), every object
    // that takes a press is opened as the stock pays for it.
    bool stockGoalsMet() const
    {
        const JsonValue goals = m_session.value("objectives");
        for (size_t i = 0; i < goals.size(); ++i)
            if (!goals.at(i)->find("complete")->asBool() && m_stockGoals.count(i))
                return false;
        return true;
    }

    // Some object takes a press and has no worker on its way.
    bool objectWaiting() const
    {
        const JsonValue objects = m_session.value("objects");
        for (size_t i = 0; i < objects.size(); ++i)
        {
            const JsonValue& object = *objects.at(i);
            if (object.find("active")->asBool() && object.find("input")->asBool() &&
                object.find("visible")->asBool() && object.find("requested")->asNumber() == 0)
                return true;
        }
        return false;
    }

    void openObjects()
    {
        CSession& s = m_session;
        // The stock goals come first, unless the stock has stopped growing
        // (what it needs may lie behind an object).
        if (!stockGoalsMet() && s.time() - m_grewAt < 30000)
            return;
        // A hoarding player lets the stock grow as far as it goes before
        // paying for any object (the goal's object may cost more than the
        // cheap ones beside it).
        if (m_hoarding && s.time() - m_grewAt < 30000)
            return;
        const JsonValue objects = s.value("objects");
        for (size_t i = 0; i < objects.size(); ++i)
        {
            const JsonValue& object = *objects.at(i);
            if (!object.find("active")->asBool() || !object.find("input")->asBool() ||
                !object.find("visible")->asBool() || object.find("requested")->asNumber() > 0)
                continue;
            if (s.number("workersAtHome") < 1 || !due("object " + std::to_string(i), 8000))
                continue;
            pressObjectFully(s, i);
        }
    }

public:
    // The objectives that count the stock (food, gold, wood held): these are
    // met before the stock is spent on objects.
    std::set<size_t> m_stockGoals;
    // The stocks the goals count: "food", "gold", "wood".
    std::set<std::string> m_wants;
    bool m_millOffered = false;
    // A goal counts enemies driven off.
    bool m_killGoal = false;
    // A goal asks for the main altar mended.
    bool m_altarGoal = false;
    // The buildings the goals name, and those the build places offer, by
    // their build menu entries.
    std::set<std::string> m_goalBuildings;
    std::set<std::string> m_offered;
    // The mill's price in wood [1] and gold [2].
    double m_millPrice[3] = {0, 0, 0};
    // Trains no warrior before the stock goals are met.
    bool m_saving = false;
    // Opens no object while the stock still grows.
    bool m_hoarding = false;
    // A weather tower has been chosen against the enemies.
    bool m_towerChosen = false;

private:
    CSession& m_session;
    std::map<std::string, double> m_next;
    std::map<std::string, double> m_refused;
    // The highest stock total seen, and when it was last passed.
    double m_mostStock = -1;
    double m_grewAt = 0;
};

// The objectives whose count is the stock, by their text ("food", "gold",
// "wood" with a number): read from the objectives panel as the player reads
// it.
std::set<size_t> stockGoals(const CSession& session, std::set<std::string>& wants, bool& killGoal)
{
    std::set<size_t> goals;
    const JsonValue list = session.value("objectives");
    for (size_t i = 0; i < list.size(); ++i)
    {
        std::string words = list.at(i)->find("text")->asText();
        std::transform(words.begin(), words.end(), words.begin(), [](unsigned char c) { return std::tolower(c); });
        for (const char* kill : {"drive off", "defeat"})
            if (words.find(kill) != std::string::npos && !list.at(i)->find("complete")->asBool())
                killGoal = true;
        for (const char* stock : {"food", "gold", "wood"})
            if (words.find(stock) != std::string::npos)
            {
                goals.insert(i);
                wants.insert(stock);
            }
    }
    return goals;
}

// The buildings the goals name ("Build a sun tower"), by their build menu
// entries, and whether a goal asks for an altar mended.
void goalBuildings(const CSession& session, std::set<std::string>& named, bool& altar)
{
    const JsonValue list = session.value("objectives");
    for (size_t i = 0; i < list.size(); ++i)
    {
        std::string words = list.at(i)->find("text")->asText();
        std::transform(words.begin(), words.end(), words.begin(), [](unsigned char c) { return std::tolower(c); });
        for (const auto& [phrase, entry] : {std::pair{"sun tower", "sun"}, std::pair{"lightning tower", "lightning"},
                                           std::pair{"wind tower", "wind"}, std::pair{"snow tower", "snow"},
                                           std::pair{"build a mill", "mill"}, std::pair{"lumber camp", "lumbercamp"},
                                           std::pair{"build a mine", "mine"}})
            if (words.find(phrase) != std::string::npos)
                named.insert(entry);
        if (words.find("altar") != std::string::npos && !list.at(i)->find("complete")->asBool())
            altar = true;
    }
}

// Lets game time pass in looks of the patient player until the level ends,
// the game tells it is lost, or the deadline.
void waitPatiently(CSession& session, CPatientPlayer& player, double deadline)
{
    while (session.time() < deadline && !session.ended() && !session.told())
    {
        player.look();
        session.tick(kLookMs);
    }
}

// Follows a recorded plan: its presses in order (one the player mode
// refuses is tried again for a while, then left out), its waits up to their
// time, the dialog lines closed as they come.  What the opening already
// bought (a warrior, a building) the plan's first purchase of the same
// thing leaves out.
void followPlan(CSession& session, const std::string& script, double deadline,
                const std::vector<std::string>& opening)
{
    std::vector<SCommand> commands;
    std::string error;
    if (!parseScript(script, commands, error))
        return;
    std::vector<std::string> bought;
    for (const std::string& line : opening)
        if (line.rfind("click ", 0) == 0)
            bought.push_back(line.substr(6));
    // A building the opening put up and the plan never builds is
    // demolished once it stands, which gives its price back (a farm gives
    // nothing back and stays).
    for (const std::string& button : bought)
    {
        if (button.size() <= 6 || button.substr(button.size() - 6) != "_build" ||
            script.find("click " + button) != std::string::npos)
            continue;
        const std::string entry = button.substr(0, button.size() - 6);
        int kind = -1;
        for (int each = 1; each < 9; ++each)
            if (entry == kBuildingKinds[each])
                kind = each;
        for (int again = 0; kind > 0 && again < 30; ++again)
        {
            const JsonValue buildings = session.value("buildings");
            bool done = false;
            for (size_t i = 0; i < buildings.size() && !done; ++i)
                if (!buildings.at(i)->find("buildPlace")->asBool() &&
                    buildings.at(i)->find("kind")->asNumber() == kind && buildings.at(i)->find("enabled")->asBool())
                    done = demolishBuilding(session, *buildings.at(i));
            if (done)
                break;
            session.closeDialogs();
            session.tick(kLookMs);
        }
    }
    for (size_t at = 0; at < commands.size(); ++at)
    {
        const SCommand& command = commands[at];
        if (session.ended() || session.told() || session.time() >= deadline)
            return;
        // A press and the click it opens, a wait for the menu between.
        size_t next = at + 1;
        while (next < commands.size() && commands[next].kind == SCommand::Kind::Tick)
            ++next;
        const bool pair = command.kind == SCommand::Kind::Press && next < commands.size() &&
                          commands[next].kind == SCommand::Kind::Click;
        if (pair)
            if (auto same = std::find(bought.begin(), bought.end(), commands[next].node); same != bought.end())
            {
                bought.erase(same);
                at = next;
                continue;
            }
        // A building the plan puts on a place the opening has taken goes on
        // another free place.
        if (pair && commands[next].node.size() > 6 &&
            commands[next].node.substr(commands[next].node.size() - 6) == "_build")
        {
            std::vector<std::string> places{command.node};
            const JsonValue buildings = session.value("buildings");
            for (size_t i = 0; i < buildings.size(); ++i)
                if (buildings.at(i)->find("buildPlace")->asBool() &&
                    buildings.at(i)->find("name")->asText() != command.node)
                    places.push_back(buildings.at(i)->find("name")->asText());
            for (int again = 0; again < 30; ++again)
            {
                // With no place free, the building the opening put on the
                // plan's place is demolished (once it stands): its price and
                // place come back.
                if (!freePlace(session))
                {
                    const JsonValue built = session.value("buildings");
                    const double point = std::atof(command.node.c_str());
                    for (size_t i = 0; i < built.size(); ++i)
                        if (built.at(i)->find("point")->asNumber() == point &&
                            built.at(i)->find("enabled")->asBool() && demolishBuilding(session, *built.at(i)))
                        {
                            places.front() = std::to_string(static_cast<int>(point));
                            break;
                        }
                }
                bool built = false;
                for (const std::string& place : places)
                {
                    const size_t cues = session.cueCount();
                    bool pressed = session.act("press " + place);
                    for (size_t wait = at + 1; pressed && wait < next; ++wait)
                        session.run(commands[wait]);
                    if (pressed && session.run(commands[next]) && !session.cueSince(cues, "Need_Resource"))
                    {
                        built = true;
                        break;
                    }
                    session.act("mouse up 683 760");
                }
                if (built)
                    break;
                session.closeDialogs();
                session.tick(kLookMs);
            }
            at = next;
            continue;
        }
        switch (command.kind)
        {
            case SCommand::Kind::Start:
            case SCommand::Kind::Expect:
            case SCommand::Kind::Dump:
                continue;
            case SCommand::Kind::MousePress:
                // The plan's dialog presses: the dialogs are closed as they come.
                session.closeDialogs();
                continue;
            case SCommand::Kind::Wait:
            {
                SCommand check = command;
                check.kind = SCommand::Kind::Expect;
                const double until = std::min(deadline, session.time() + command.ms);
                while (!session.run(check) && session.time() < until && !session.ended())
                {
                    session.closeDialogs();
                    session.tick(60);
                }
                continue;
            }
            default:
            {
                const size_t cues = session.cueCount();
                bool done = session.run(command);
                // A press the stock did not pay is pressed again once it may.
                for (int again = 0; again < 30 && (!done || session.cueSince(cues, "Need_Resource")); ++again)
                {
                    if (!done && again >= 5)
                        break;
                    session.closeDialogs();
                    session.tick(kLookMs);
                    const size_t before = session.cueCount();
                    done = session.run(command);
                    if (done && !session.cueSince(before, "Need_Resource"))
                        break;
                }
                continue;
            }
        }
    }
}

SOpeningResult verdictOf(const CSession& session)
{
    SOpeningResult result;
    result.gameMs = session.time();
    if (session.won())
        result.verdict = EOpeningVerdict::Won;
    else if (session.told())
        result.verdict = EOpeningVerdict::Told;
    else
    {
        result.verdict = EOpeningVerdict::Stuck;
        std::ostringstream how;
        how << "food " << session.number("stock.food") << " gold " << session.number("stock.gold") << " wood "
            << session.number("stock.wood") << ", workers " << session.number("workers") << ", warriors "
            << session.length("warriors") << ", enemies " << session.length("enemies")
            << (session.ended() ? ", ended not won" : "");
        const JsonValue goals = session.value("objectives");
        for (size_t i = 0; i < goals.size(); ++i)
            if (!goals.at(i)->find("complete")->asBool())
                how << "; not done: " << goals.at(i)->find("text")->asText();
        result.how = how.str();
    }
    return result;
}
} // namespace

const char* verdictName(EOpeningVerdict verdict)
{
    switch (verdict)
    {
        case EOpeningVerdict::Won:
            return "won";
        case EOpeningVerdict::Told:
            return "told";
        case EOpeningVerdict::Stuck:
            return "stuck";
        case EOpeningVerdict::Unaffordable:
            return "unaffordable";
        case EOpeningVerdict::Unavailable:
            return "unavailable";
    }
    return "?";
}

bool CLevelExplorer::findOpenings(std::vector<SOpening>& openings, std::string& error)
{
    CSession session(m_options.runner);
    if (!session.open(error))
        return false;
    openings.push_back({"fields", {}});
    const JsonValue objects = session.value("objects");
    for (size_t i = 0; i < objects.size(); ++i)
    {
        const JsonValue& object = *objects.at(i);
        if (object.find("active")->asBool() && object.find("input")->asBool() && object.find("visible")->asBool())
            openings.push_back({object.find("name")->asText(), {"press_object_fully " + std::to_string(i)}});
    }
    if (session.value("warriorCount").kind() != JsonValue::Kind::Null)
        openings.push_back({"warrior", {"press " + session.text("castle.name"), "click add_warrior"}});
    // Each building a build place's menu offers, on the first place that
    // offers it.
    std::set<std::string> offered;
    const JsonValue buildings = session.value("buildings");
    for (size_t i = 0; i < buildings.size(); ++i)
    {
        const JsonValue& place = *buildings.at(i);
        const std::string name = place.find("name")->asText();
        if (!place.find("buildPlace")->asBool() || !place.find("enabled")->asBool() || !session.act("press " + name))
            continue;
        const JsonValue menu = session.value("hud.menu");
        for (const char* kind : kMenuEntries)
            if (const JsonValue* entry = menu.find(kind);
                entry && entry->find("closed") && !entry->find("closed")->asBool() && offered.insert(kind).second)
            {
                m_offered.insert(kind);
                SOpening opening{std::string(kind) + " on " + name,
                                 {"press " + name, std::string("click ") + kind + "_build", "mouse up 683 760"}};
                opening.affordable = entry->find("enabled") && entry->find("enabled")->asBool();
                openings.push_back(std::move(opening));
            }
        session.act("mouse up 683 760");
    }
    return true;
}

SOpeningResult CLevelExplorer::play(const SOpening& opening)
{
    // The patient player first, then each recorded plan, then the hoarding
    // patient player; the first win answers.  A line the game calls lost
    // says only that this line lost the level: the others are still tried,
    // and the opening is told when none of them wins.
    SOpeningResult last;
    SOpeningResult told;
    constexpr size_t kPatient = 2;
    const size_t hoarding = kPatient + m_options.plans.size();
    for (size_t attempt = 0; attempt <= hoarding; ++attempt)
    {
        CSession session(m_options.runner);
        std::string error;
        if (!session.open(error))
        {
            last.verdict = EOpeningVerdict::Unavailable;
            last.how = error;
            return last;
        }
        const double deadline = session.number("timings.bronze") + m_options.marginMs;
        const size_t cues = session.cueCount();
        const double stock = session.stockTotal();
        for (const std::string& line : opening.lines)
        {
            const bool done = line.rfind("press_object_fully ", 0) == 0
                                  ? pressObjectFully(session, std::strtoul(line.c_str() + 19, nullptr, 10))
                                  : session.act(line);
            if (!done)
            {
                last.verdict = EOpeningVerdict::Unavailable;
                last.how = line;
                return last;
            }
        }
        if (!opening.lines.empty() && session.cueSince(cues, "Need_Resource") && session.stockTotal() == stock)
        {
            last.verdict = EOpeningVerdict::Unaffordable;
            return last;
        }
        CPatientPlayer player(session);
        player.m_stockGoals = stockGoals(session, player.m_wants, player.m_killGoal);
        player.m_saving = attempt == 1;
        player.m_hoarding = attempt == hoarding;
        player.m_millOffered = m_offered.count("mill") > 0;
        player.m_offered = m_offered;
        goalBuildings(session, player.m_goalBuildings, player.m_altarGoal);
        // A plan presses the fields itself.
        if (attempt >= kPatient && attempt < hoarding)
            followPlan(session, m_options.plans[attempt - kPatient].second, deadline, opening.lines);
        waitPatiently(session, player, deadline);
        // The results open a moment after the end.
        // The hoarding player's own losses (its demolitions may strand the
        // level) say nothing of the opening: only its win counts.
        if (attempt == hoarding && !session.won())
            break;
        last = verdictOf(session);
        last.how = last.verdict == EOpeningVerdict::Stuck ? last.how
                   : attempt == 0                         ? std::string("patient")
                   : attempt == 1                         ? std::string("patient, saving first")
                   : attempt == hoarding                  ? std::string("patient, hoarding")
                                                          : m_options.plans[attempt - kPatient].first;
        if (last.verdict == EOpeningVerdict::Won)
            return last;
        if (last.verdict == EOpeningVerdict::Told && told.verdict != EOpeningVerdict::Told)
            told = last;
    }
    return told.verdict == EOpeningVerdict::Told ? told : last;
}
} // namespace game::runner
