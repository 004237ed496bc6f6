#include "tools/level-runner/LevelExplorer.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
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

} // namespace

// One play of a level in the runner, with what a player's eyes read from it
// (outside the unnamed namespace: the explorer keeps one open).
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

namespace
{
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
        callOffSwitches();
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

    // A worker sent onto a stone switch stands there until he is called
    // off; while every worker stands on one, nothing is harvested or built.
    // Before the stock goals are met each is called home by a press on his
    // switch, unless this player sent him there.
    void callOffSwitches()
    {
        CSession& s = m_session;
        if (stockGoalsMet() || s.number("workersAtHome") >= 1 || !due("switches", 5000))
            return;
        const JsonValue objects = s.value("objects");
        auto isSwitch = [&](const std::string& name) {
            for (size_t i = 0; i < objects.size(); ++i)
                if (objects.at(i)->find("name")->asText() == name)
                    return objects.at(i)->find("class")->asText() == "GObjectStoneButtonNode";
            return false;
        };
        const JsonValue walkers = s.value("walkers");
        std::vector<std::string> held;
        for (size_t i = 0; i < walkers.size(); ++i)
        {
            const JsonValue& walker = *walkers.at(i);
            const std::string target = walker.find("target")->asText();
            if (walker.find("state")->asText() != "Working" || !isSwitch(target))
                return;
            if (!m_pressedObjects.count(target))
                held.push_back(target);
        }
        for (const std::string& name : held)
            s.act("press " + name);
    }

    // The buildings the player still means to put up, first first: those a
    // goal names, then the mill (it multiplies the food harvests) and the
    // lumber camp or the mine when a goal counts wood or gold (these first
    // when no goal counts food); only those the build places offer.
    std::vector<std::string> missingBuildings() const
    {
        const JsonValue buildings = m_session.value("buildings");
        auto has = [&](const std::string& entry) {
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
        const bool millSpare =
            !m_wants.count("food") && !m_goalBuildings.count("mill") && !missing.empty() && missing.front() != "mill";
        for (size_t i = 0; i < buildings.size(); ++i)
        {
            const JsonValue& building = *buildings.at(i);
            const int kind = static_cast<int>(building.find("kind")->asNumber());
            if (building.find("buildPlace")->asBool() || !building.find("enabled")->asBool() || kind < 1 || kind > 8 ||
                kind == 4 || m_goalBuildings.count(kBuildingKinds[kind]))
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
            {"GObjectSwampNode", 1},       {"GObjectSwampNode", 3}, {"GObjectTreeBridgeNode", 1},
            {"GObjectWaterBridgeNode", 1}, {"GObjectWellNode", 1},  {"GObjectCrystalNode", 3},
            {"GObjectIceNode", 5},         {"GObjectSmogNode", 4}};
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
            if (building.find("buildPlace")->asBool() || !cloud || !idle.count(cloud) || !due("tower " + name, 5000))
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
        for (const auto& [weather, entry] :
             {std::pair{2, "lightning"}, std::pair{4, "wind"}, std::pair{3, "sun"}, std::pair{5, "snow"}})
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
        auto ready = [&](const char* spell) {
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
            if (object.find("active")->asBool() && object.find("input")->asBool() && object.find("visible")->asBool() &&
                object.find("requested")->asNumber() == 0)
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
            if (pressObjectFully(s, i))
                m_pressedObjects.insert(object.find("name")->asText());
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
    // The map objects this player has pressed, by name.
    std::set<std::string> m_pressedObjects;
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
        for (const auto& [phrase, entry] :
             {std::pair{"sun tower", "sun"}, std::pair{"lightning tower", "lightning"}, std::pair{"wind tower", "wind"},
              std::pair{"snow tower", "snow"}, std::pair{"build a mill", "mill"},
              std::pair{"lumber camp", "lumbercamp"}, std::pair{"build a mine", "mine"}})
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
// The point a building or build place is named after ("4build1", "4" and
// "19" for the place a building left), or -1.
int pointOf(const std::string& name)
{
    size_t digits = 0;
    while (digits < name.size() && std::isdigit(static_cast<unsigned char>(name[digits])))
        ++digits;
    return digits == 0 ? -1 : std::atoi(name.substr(0, digits).c_str());
}

// The name of the free build place at a point, or "" when none is free there.
std::string freePlaceAt(const CSession& session, int point)
{
    const JsonValue buildings = session.value("buildings");
    for (size_t i = 0; i < buildings.size(); ++i)
    {
        const JsonValue& building = *buildings.at(i);
        if (building.find("buildPlace")->asBool() && building.find("enabled")->asBool() &&
            building.find("point")->asNumber() == point)
            return building.find("name")->asText();
    }
    return {};
}

// A plan's name of one of its buildings ("4"), of that building's entry on
// the HUD ("Interface/4") or of its controls ("upgrade_farm4",
// "delete_lumber4"), moved to the point where the building the plan meant
// stands instead.
std::string movedName(const std::string& node, const std::map<int, int>& moved)
{
    if (moved.empty())
        return node;
    size_t digits = 0;
    while (digits < node.size() && std::isdigit(static_cast<unsigned char>(node[node.size() - 1 - digits])))
        ++digits;
    if (digits == 0)
        return node;
    const std::string head = node.substr(0, node.size() - digits);
    const auto to = moved.find(std::atoi(node.c_str() + head.size()));
    if (to == moved.end())
        return node;
    if (head.empty() || head == "Interface/" || head.rfind("upgrade_", 0) == 0 || head.rfind("delete_", 0) == 0)
        return head + std::to_string(to->second);
    return node;
}

// What an opening (and a second purchase) bought with a click: the button
// ("mill_build", "add_warrior") and the point of the place pressed before it.
struct SBought
{
    std::string button;
    int point = -1;
};

std::vector<SBought> boughtBy(const std::vector<std::string>& lines)
{
    std::vector<SBought> bought;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind("click ", 0) == 0)
            bought.push_back({lines[i].substr(6),
                              i > 0 && lines[i - 1].rfind("press ", 0) == 0 ? pointOf(lines[i - 1].substr(6)) : -1});
    return bought;
}

bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The building standing at a point, by its entry in "buildings".
bool buildingAt(const CSession& session, int point, JsonValue& found)
{
    const JsonValue buildings = session.value("buildings");
    for (size_t i = 0; i < buildings.size(); ++i)
        if (!buildings.at(i)->find("buildPlace")->asBool() && buildings.at(i)->find("point")->asNumber() == point)
        {
            found = *buildings.at(i);
            return true;
        }
    return false;
}

// Follows a recorded plan: its presses in order (one the player mode
// refuses is tried again for a while, then left out), its waits up to their
// time, the dialog lines closed as they come.  What the opening already
// bought (a warrior, a building) the plan's first purchase of the same
// thing leaves out.  The plan names its places and buildings by their
// points: a building the plan puts on a place the opening took goes on
// another free place (or there, once a building of the opening's is
// demolished for room), and the plan's later presses of that building and
// its controls go where it stands.
void followPlan(CSession& session, const std::string& script, double deadline, const std::vector<std::string>& opening)
{
    std::vector<SCommand> commands;
    std::string error;
    if (!parseScript(script, commands, error))
        return;
    std::vector<SBought> bought = boughtBy(opening);
    // A building order the game dropped (its place out of the workers'
    // reach) bought nothing: its place is a free build place again.
    bought.erase(std::remove_if(bought.begin(), bought.end(),
                                [&](const SBought& each) {
                                    return endsWith(each.button, "_build") && each.point >= 0 &&
                                           !freePlaceAt(session, each.point).empty();
                                }),
                 bought.end());
    // The points of the opening's buildings, and those the plan has taken
    // as its own (built there, or the opening's building of the kind the
    // plan builds).
    std::set<int> openingPoints, ownPoints;
    for (const SBought& each : bought)
        if (endsWith(each.button, "_build") && each.point >= 0)
            openingPoints.insert(each.point);
    // Where the plan's buildings stand, by the point the plan names.
    std::map<int, int> moved;
    // A building the opening put up and the plan never builds is
    // demolished once it stands, which gives its price back (a farm gives
    // nothing back and stays: the plan does not wait for it).  One that
    // does not stand within the looks (no worker is free to put it up until
    // the plan frees one) is demolished as soon as it does while the plan
    // goes on.
    const auto demolishedOrGone = [&session](int point) {
        // Until it stands, the place is still a build place.
        JsonValue building;
        if (buildingAt(session, point, building))
            return building.find("kind")->asNumber() == 0 ||
                   (building.find("enabled")->asBool() && demolishBuilding(session, building));
        return !freePlaceAt(session, point).empty();
    };
    std::vector<int> demolishLater;
    for (const SBought& each : bought)
    {
        if (!endsWith(each.button, "_build") || each.button == "farm_build" ||
            script.find("click " + each.button) != std::string::npos || each.point < 0)
            continue;
        int again = 0;
        for (; again < 30 && !demolishedOrGone(each.point); ++again)
        {
            session.closeDialogs();
            session.tick(kLookMs);
        }
        if (again == 30)
            demolishLater.push_back(each.point);
    }
    for (size_t at = 0; at < commands.size(); ++at)
    {
        SCommand command = commands[at];
        if (session.ended() || session.told() || session.time() >= deadline)
            return;
        demolishLater.erase(std::remove_if(demolishLater.begin(), demolishLater.end(), demolishedOrGone),
                            demolishLater.end());
        command.node = movedName(command.node, moved);
        // A press and the click it opens, a wait for the menu between.
        size_t next = at + 1;
        while (next < commands.size() && commands[next].kind == SCommand::Kind::Tick)
            ++next;
        const bool pair = command.kind == SCommand::Kind::Press && next < commands.size() &&
                          commands[next].kind == SCommand::Kind::Click;
        const int planPoint = pair ? pointOf(command.node) : -1;
        if (pair)
        {
            const auto same = std::find_if(bought.begin(), bought.end(),
                                           [&](const SBought& each) { return each.button == commands[next].node; });
            // An opening's order dropped since (its builder scared home, or
            // the building taken down) stands for nothing: the plan buys its
            // own.
            if (same != bought.end() && endsWith(same->button, "_build") && same->point >= 0 &&
                !freePlaceAt(session, same->point).empty())
                bought.erase(same);
            else if (same != bought.end())
            {
                // The opening's building of this kind stands for the plan's.
                if (same->point >= 0 && planPoint >= 0)
                {
                    ownPoints.insert(same->point);
                    if (same->point != planPoint)
                        moved[planPoint] = same->point;
                }
                bought.erase(same);
                at = next;
                continue;
            }
        }
        if (pair && planPoint >= 0 && endsWith(commands[next].node, "_build"))
        {
            for (int again = 0; again < 30; ++again)
            {
                // With no place free, a building of the opening's the plan
                // has not taken is demolished (once it stands), the one on
                // the plan's place first: its price and place come back.
                if (!freePlace(session))
                {
                    std::vector<int> spare;
                    if (openingPoints.count(planPoint) && !ownPoints.count(planPoint))
                        spare.push_back(planPoint);
                    for (int point : openingPoints)
                        if (point != planPoint && !ownPoints.count(point))
                            spare.push_back(point);
                    for (int point : spare)
                    {
                        JsonValue building;
                        if (buildingAt(session, point, building) && building.find("enabled")->asBool() &&
                            demolishBuilding(session, building))
                            break;
                    }
                }
                // The plan's place first, then every other free place.
                std::vector<std::string> places;
                if (std::string there = freePlaceAt(session, planPoint); !there.empty())
                    places.push_back(there);
                const JsonValue buildings = session.value("buildings");
                for (size_t i = 0; i < buildings.size(); ++i)
                    if (buildings.at(i)->find("buildPlace")->asBool() && buildings.at(i)->find("enabled")->asBool() &&
                        buildings.at(i)->find("point")->asNumber() != planPoint)
                        places.push_back(buildings.at(i)->find("name")->asText());
                bool built = false;
                for (const std::string& place : places)
                {
                    const size_t cues = session.cueCount();
                    bool pressed = session.act("press " + place);
                    for (size_t wait = at + 1; pressed && wait < next; ++wait)
                        session.run(commands[wait]);
                    if (pressed && session.run(commands[next]) && !session.cueSince(cues, "Need_Resource"))
                    {
                        const int point = pointOf(place);
                        ownPoints.insert(point);
                        if (point != planPoint)
                            moved[planPoint] = point;
                        else
                            moved.erase(planPoint);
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
    {
        result.verdict = EOpeningVerdict::Won;
        result.wonMs = session.number("elapsed");
    }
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

// A result as one line of text, to come back from the process that played it.
std::string toText(const SOpeningResult& result)
{
    std::ostringstream out;
    out << static_cast<int>(result.verdict) << ' ' << result.gameMs << ' ' << result.wonMs << ' ' << result.line << ' '
        << result.how;
    return out.str();
}

SOpeningResult fromText(const std::string& text)
{
    SOpeningResult result;
    std::istringstream in(text);
    int verdict = -1;
    if (!(in >> verdict >> result.gameMs >> result.wonMs >> result.line) || verdict < 0 ||
        verdict > static_cast<int>(EOpeningVerdict::Unavailable))
    {
        result.verdict = EOpeningVerdict::Stuck;
        result.how = "the process that played it ended without a verdict";
        return result;
    }
    result.verdict = static_cast<EOpeningVerdict>(verdict);
    in.get();
    std::getline(in, result.how);
    return result;
}

// Runs work in a process forked from this one, which holds the level as it
// stands: the work plays on in its own copy and the level here stays as it
// was.  The text work returns comes back; empty when no process could be
// started or it ended without one.
template <class Work>
std::string forked(Work&& work)
{
    int ends[2];
    if (pipe(ends) != 0)
        return {};
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0)
    {
        close(ends[0]);
        close(ends[1]);
        return {};
    }
    if (pid == 0)
    {
        // It ends with the process that waits for it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        close(ends[0]);
        const std::string text = work();
        for (size_t written = 0; written < text.size();)
        {
            const ssize_t part = write(ends[1], text.data() + written, text.size() - written);
            if (part < 0 && errno == EINTR)
                continue;
            if (part <= 0)
                break;
            written += static_cast<size_t>(part);
        }
        close(ends[1]);
        std::fflush(nullptr);
        std::_Exit(0);
    }
    close(ends[1]);
    std::string text;
    char buffer[4096];
    for (;;)
    {
        const ssize_t part = read(ends[0], buffer, sizeof(buffer));
        if (part < 0 && errno == EINTR)
            continue;
        if (part <= 0)
            break;
        text.append(buffer, static_cast<size_t>(part));
    }
    close(ends[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    return text;
}

// Plays the presses of an opening or a second purchase; Won when they were
// done, else why not.
EOpeningVerdict pressAll(CSession& session, const std::vector<std::string>& lines, std::string& failed)
{
    const size_t cues = session.cueCount();
    const double stock = session.stockTotal();
    for (const std::string& line : lines)
    {
        const bool done = line.rfind("press_object_fully ", 0) == 0
                              ? pressObjectFully(session, std::strtoul(line.c_str() + 19, nullptr, 10))
                              : session.act(line);
        if (!done)
        {
            failed = line;
            return EOpeningVerdict::Unavailable;
        }
    }
    if (!lines.empty() && session.cueSince(cues, "Need_Resource") && session.stockTotal() == stock)
        return EOpeningVerdict::Unaffordable;
    return EOpeningVerdict::Won;
}

// Whether the map object at an index waits for a press.
bool objectWaits(const CSession& session, size_t index)
{
    const JsonValue objects = session.value("objects");
    if (index >= objects.size())
        return false;
    const JsonValue& object = *objects.at(index);
    return object.find("active")->asBool() && object.find("input")->asBool() && object.find("visible")->asBool() &&
           object.find("requested")->asNumber() == 0;
}

// Buys the second purchase as soon as the stock pays for it, the home
// fields harvested with every worker meanwhile, until the time given or
// until the stock has not grown for a minute: Won once bought, Unavailable
// when its place or object is gone.
EOpeningVerdict buyWhenPaid(CSession& session, const SOpening& second, double until, std::string& failed)
{
    std::map<std::string, double> refused;
    const bool building = second.kind.rfind("building", 0) == 0;
    const bool object = second.kind == "object";
    const size_t index = object ? std::strtoul(second.lines.front().c_str() + 19, nullptr, 10) : 0;
    // "press <place>", "click <entry>_build": the place by its point, as a
    // place a building has left is named by its point alone.
    const int point = building ? pointOf(second.lines.front().substr(6)) : -1;
    const std::string entry = building ? second.lines[1].substr(6, second.lines[1].size() - 12) : std::string();
    failed = "no longer offered";
    // The stock at its highest, and when it got there: a stock that has
    // long stopped growing will not pay for it.
    double most = -1, grewAt = session.time();
    constexpr double kStalledMs = 60000;
    while (session.time() < until && session.time() - grewAt < kStalledMs && !session.ended() && !session.told())
    {
        session.closeDialogs();
        const double stock = session.stockTotal();
        if (stock > most)
        {
            most = stock;
            grewAt = session.time();
        }
        if (building)
        {
            const std::string place = freePlaceAt(session, point);
            if (place.empty() || !session.act("press " + place))
                return EOpeningVerdict::Unavailable;
            const JsonValue menu = session.value("hud.menu");
            const JsonValue* offered = menu.find(entry);
            if (!offered || !offered->find("closed") || offered->find("closed")->asBool())
            {
                session.act("mouse up 683 760");
                return EOpeningVerdict::Unavailable;
            }
            const bool paid = offered->find("enabled") && offered->find("enabled")->asBool() &&
                              session.act("click " + entry + "_build");
            session.act("mouse up 683 760");
            if (paid && (session.stockTotal() < stock || freePlaceAt(session, point).empty()))
                return EOpeningVerdict::Won;
        }
        else if (object)
        {
            if (!objectWaits(session, index))
                return EOpeningVerdict::Unavailable;
            if (pressObjectFully(session, index) && !objectWaits(session, index))
                return EOpeningVerdict::Won;
        }
        else
        {
            // Trained once the castle counts one more warrior: the stock
            // alone may still be paying for the opening's own order.
            const size_t warriors = session.length("warriors");
            const double trained = session.number("warriorCount");
            std::string why;
            pressAll(session, second.lines, why);
            if (session.length("warriors") > warriors || session.number("warriorCount") > trained)
                return EOpeningVerdict::Won;
            session.act("mouse up 683 760");
        }
        harvestFields(session, {}, {}, &refused);
        session.tick(kLookMs);
    }
    failed = session.time() < until && !session.ended() && !session.told() ? "the stock stopped growing short of it"
                                                                           : "the stock did not pay for it in time";
    return EOpeningVerdict::Unaffordable;
}

// The opening's own line: nothing more is pressed (the dialogs that stop
// the level are closed) until the game says the level is lost, it ends or
// the time runs out.
void idle(CSession& session, double deadline)
{
    while (session.time() < deadline && !session.ended() && !session.told())
    {
        session.closeDialogs();
        session.tick(kLookMs * 5);
    }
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

// The level opened, its opening dialogs closed: where every opening starts.
class CLevelExplorer::CState
{
public:
    explicit CState(const SRunnerOptions& options) : session(options) {}
    CSession session;
};

CLevelExplorer::CLevelExplorer(SExploreOptions options) : m_options(std::move(options)) {}

CLevelExplorer::~CLevelExplorer() = default;

bool CLevelExplorer::findOpenings(std::vector<SOpening>& openings, std::string& error)
{
    m_state = std::make_unique<CState>(m_options.runner);
    CSession& session = m_state->session;
    if (!session.open(error))
        return false;
    m_goldMs = session.number("timings.gold");
    openings.push_back({"fields", {}, true, "", 0});
    SOpening pause{"pause", {}, true, "", 0};
    pause.pauseMs = m_options.pauseMs;
    openings.push_back(pause);
    // The presses below leave the level as it was but for the pointer's
    // rests: they are made in a process of their own.
    std::istringstream found(forked([&] {
        std::ostringstream out;
        const JsonValue objects = session.value("objects");
        for (size_t i = 0; i < objects.size(); ++i)
        {
            const JsonValue& object = *objects.at(i);
            if (object.find("active")->asBool() && object.find("input")->asBool() && object.find("visible")->asBool())
                out << "object " << object.find("name")->asText() << ' ' << i << '\n';
        }
        if (session.value("warriorCount").kind() != JsonValue::Kind::Null)
            out << "warrior " << session.text("castle.name") << '\n';
        // Each building a build place's menu offers, on every place
        // offering it.
        const JsonValue buildings = session.value("buildings");
        for (size_t i = 0; i < buildings.size(); ++i)
        {
            const JsonValue& place = *buildings.at(i);
            const std::string name = place.find("name")->asText();
            if (!place.find("buildPlace")->asBool() || !place.find("enabled")->asBool() ||
                !session.act("press " + name))
                continue;
            const JsonValue menu = session.value("hud.menu");
            for (const char* kind : kMenuEntries)
                if (const JsonValue* entry = menu.find(kind);
                    entry && entry->find("closed") && !entry->find("closed")->asBool())
                    out << "building " << kind << ' ' << name << ' '
                        << (entry->find("enabled") && entry->find("enabled")->asBool()) << '\n';
            session.act("mouse up 683 760");
        }
        return out.str();
    }));
    std::string what;
    while (found >> what)
    {
        if (what == "object")
        {
            std::string name;
            size_t index = 0;
            found >> name >> index;
            SOpening opening{name, {"press_object_fully " + std::to_string(index)}, true, "object", 0};
            openings.push_back(std::move(opening));
        }
        else if (what == "warrior")
        {
            std::string castle;
            found >> castle;
            SOpening opening{"warrior", {"press " + castle, "click add_warrior"}, true, "warrior", 0};
            openings.push_back(std::move(opening));
        }
        else if (what == "building")
        {
            std::string kind, place;
            bool enabled = false;
            found >> kind >> place >> enabled;
            m_offered.insert(kind);
            SOpening opening{kind + " on " + place,
                             {"press " + place, "click " + kind + "_build", "mouse up 683 760"},
                             enabled,
                             "building " + kind,
                             0};
            openings.push_back(std::move(opening));
        }
    }
    return true;
}

SOpeningResult CLevelExplorer::play(const SOpening& opening)
{
    return playFrom(opening, nullptr);
}

SOpeningResult CLevelExplorer::playPair(const SOpening& opening, const SOpening& second)
{
    return playFrom(opening, &second);
}

SOpeningResult CLevelExplorer::playFrom(const SOpening& opening, const SOpening* second)
{
    if (!m_state)
        return {EOpeningVerdict::Unavailable, 0, "the level is not open", 0, -1};
    // The lines, by their place in the list: 0 the patient player, 1 the
    // patient player who saves first, then each plan, then the hoarding
    // patient player.  Those that have won most on this level go first.
    constexpr int kPatient = 2;
    const int hoarding = kPatient + static_cast<int>(m_options.plans.size());
    std::vector<int> order;
    for (int line = 0; line <= hoarding; ++line)
        order.push_back(line);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return m_wins[a] > m_wins[b]; });
    auto lineName = [&](int line) {
        return line == 0          ? std::string("patient")
               : line == 1        ? std::string("patient, saving first")
               : line == hoarding ? std::string("patient, hoarding")
                                  : m_options.plans[static_cast<size_t>(line - kPatient)].first;
    };
    CSession& session = m_state->session;
    const double deadline = session.number("timings.bronze") + m_options.marginMs;
    std::vector<std::string> bought = opening.lines;
    if (second)
        bought.insert(bought.end(), second->lines.begin(), second->lines.end());
    // The opening's presses, its pause and the second purchase: Won when
    // the lines may start.
    auto prepare = [&](SOpeningResult& early) {
        early.verdict = pressAll(session, opening.lines, early.how);
        for (const double until = session.time() + opening.pauseMs;
             early.verdict == EOpeningVerdict::Won && session.time() < until && !session.ended() && !session.told();)
        {
            session.closeDialogs();
            session.tick(std::min<unsigned>(kLookMs, static_cast<unsigned>(until - session.time())));
        }
        if (early.verdict == EOpeningVerdict::Won && second)
            early.verdict = buyWhenPaid(session, *second, session.number("timings.bronze"), early.how);
        return early.verdict == EOpeningVerdict::Won;
    };
    auto playLine = [&](int line) {
        // With the trace on, each line played is headed by its name.
        if (std::getenv("KETRA_EXPLORER_TRACE"))
            std::fprintf(stderr, "--- %s%s%s: %s\n", opening.name.c_str(), second ? " + " : "",
                         second ? second->name.c_str() : "", lineName(line).c_str());
        CPatientPlayer player(session);
        player.m_stockGoals = stockGoals(session, player.m_wants, player.m_killGoal);
        player.m_saving = line == 1;
        player.m_hoarding = line == hoarding;
        player.m_millOffered = m_offered.count("mill") > 0;
        player.m_offered = m_offered;
        goalBuildings(session, player.m_goalBuildings, player.m_altarGoal);
        // A plan presses the fields itself.
        if (line >= kPatient && line < hoarding)
            followPlan(session, m_options.plans[static_cast<size_t>(line - kPatient)].second, deadline, bought);
        waitPatiently(session, player, deadline);
        SOpeningResult verdict = verdictOf(session);
        verdict.line = line;
        return verdict;
    };
    // A line is played in a process of its own; where what comes before
    // the lines takes long (a pair's wait for its second purchase) it is
    // played once in a process whose own processes play the lines, else
    // again before each line.
    const bool shared = second != nullptr || opening.pauseMs > 0;
    auto playAll = [&](bool prepared) {
        SOpeningResult stuck;
        for (int line : order)
        {
            SOpeningResult tried = fromText(forked([&] {
                SOpeningResult early;
                if (!prepared && !prepare(early))
                    return toText(early);
                return toText(playLine(line));
            }));
            if (tried.verdict == EOpeningVerdict::Unavailable || tried.verdict == EOpeningVerdict::Unaffordable ||
                tried.verdict == EOpeningVerdict::Won)
            {
                if (tried.verdict == EOpeningVerdict::Won)
                    tried.how = lineName(line);
                return tried;
            }
            if (line == 0 || stuck.how.empty())
            {
                stuck = tried;
                if (tried.verdict == EOpeningVerdict::Told)
                    stuck.how = "told only on the line of " + lineName(line);
            }
        }
        // No line won: the opening's own line tells whether the game says
        // so.
        SOpeningResult own = fromText(forked([&] {
            SOpeningResult early;
            if (!prepared && !prepare(early))
                return toText(early);
            idle(session, deadline);
            return toText(verdictOf(session));
        }));
        if (own.verdict != EOpeningVerdict::Stuck)
        {
            if (own.verdict == EOpeningVerdict::Won || own.verdict == EOpeningVerdict::Told)
                own.how = "own line";
            return own;
        }
        stuck.verdict = EOpeningVerdict::Stuck;
        stuck.gameMs = own.gameMs;
        return stuck;
    };
    const SOpeningResult result = shared ? fromText(forked([&] {
        SOpeningResult early;
        return toText(prepare(early) ? playAll(true) : early);
    }))
                                         : playAll(false);
    if (result.verdict == EOpeningVerdict::Won && result.line >= 0)
        ++m_wins[result.line];
    return result;
}
} // namespace game::runner
