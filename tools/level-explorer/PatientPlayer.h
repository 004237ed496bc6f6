#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/level-explorer/ExplorerSession.h"

namespace game::runner
{
// How the direct line's player goes for the goals (the patient player's
// own ways where on is false): it looks four times as often, buys what it
// means to build as soon as the build menu's prices say the stock pays,
// harvests the pumpkins at once (none wait for the mill), trains warriors
// only for a goal that counts kills (and, with warriors, against enemies on
// the fields), and builds no farm once the goals are met.
struct SDirectStyle
{
    bool on = false;
    // Each map object is pressed as soon as it may be, not once the stock
    // goals are met.
    bool objectsAtOnce = false;
    // The mill is built where a goal counts food.
    bool mill = true;
    // A farm (one more worker) before anything else.
    bool farmFirst = false;
    // Warriors against enemies that hold fields.
    bool warriors = false;
    // The broken main altar mended before anything is bought, for its
    // spells.
    bool altarFirst = false;
};

// The player who knows no plan: harvests what can be reached, builds the
// cheapest food building the stock pays, trains the warriors the enemies
// ask for and sends them, heals them, picks up what lies about, opens what
// the stock pays once the stock goals are met, and waits for what grows.
class CPatientPlayer
{
public:
    explicit CPatientPlayer(CSession& session) : m_session(session) {}

    void look();

    // Reads the goals from the objectives panel, and takes the buildings
    // the level's build places offer.
    void readGoals(const std::set<std::string>& offered);

private:
    bool due(const std::string& what, double everyMs);

    void pickUp();

    // A worker sent onto a stone switch stands there until he is called
    // off; while every worker stands on one, nothing is harvested or built.
    // Before the stock goals are met (on a level without them, while it
    // lasts) each is called home by a press on his switch, unless this
    // player sent him there.
    void callOffSwitches();

    // The buildings the player still means to put up, first first: those a
    // goal names, then the mill (it multiplies the food harvests) and the
    // lumber camp or the mine when a goal counts wood or gold (these first
    // when no goal counts food); only those the build places offer.
    std::vector<std::string> missingBuildings() const;

    // The building kind of a build menu entry.
    static int kindOf(const std::string& entry);

    // What is missing, each once, as the stock pays for it, then a farm (one
    // more worker) once the stock goals are met (it costs wood).
    void buildFood();

    // Whether the stock pays for one of the build menu's entries, by the
    // prices the menu shows (an entry without them counts as paid).
    bool payable(const std::vector<std::string>& entries) const;

    // A building that serves none of the goals (a lumber camp or a mine
    // where no goal counts its stock, a weather tower no goal names, the
    // mill where no goal counts food and a goal's building is missing) is
    // demolished, which gives back its whole price and its build place:
    // when a building the player means to put up is missing and no build
    // place is free or the stock has stopped growing, or when the stock
    // goals wait on a stock that has stopped growing.
    void demolish();

    // Clouds that may be picked up (flying, not at work), by weather kind.
    std::set<int> idleClouds() const;

    size_t workingClouds() const;

    // A cloud not at work goes where its weather does something: first onto
    // the map objects that take that weather (a swamp drowned by rain or
    // dried by the sun, a dry well or river bed, a crystal in the sun, ice
    // under snow, smog blown off by the wind), then, for rain, onto an
    // exhausted field, of a kind a goal counts first, else of pumpkins,
    // else any.  An object that does not take the cloud is left alone for a
    // while.
    void weather();

    // The main altar is mended (the castle sends a worker with its wood)
    // while a goal asks for it or while it lies broken: its spells are free
    // once it stands.
    void mendAltar();

    // Golems, whom warriors hardly beat, or a goal that counts kills, where
    // a weather altar gives clouds that a tower the build places offer
    // strikes enemies with: that tower is put up as if a goal named it (the
    // lightning and wind towers reach the whole map, before the others).
    void wantTower();

    // The main altar's spells cost nothing but their time to come back:
    // the attack spell whenever enemies are about, the grow spell when a
    // field is spent, the speed spell while workers are out.
    void castSpells();

    void fight();

    // A warrior more leaves the food the open goals still take in store (the
    // first one always does).
    bool keepsFoodForGoals(size_t warriors) const;
    // Once the stock goals are met (or the level has none), every object
    // that takes a press is opened as the stock pays for it.
    bool stockGoalsMet() const;

    // Some entry of the session's list `list` ("objects", "fields") meets
    // `meets`.
    bool anyEntry(const char* list, const std::function<bool(const JsonValue&)>& meets) const;
    // Some object takes a press and has no worker on its way.
    bool objectWaiting() const;

    void openObjects();

    // The careful player's own ways.
    // A mine field that is spent still takes one worker at a time.
    void workSpentMines();

    // Workers that wait on an object for a crew the castle cannot fill
    // (every worker is there and none works) are called off it, and the
    // object waits until the castle has more workers.
    void callOffShortCrews();

    // A farm's upgrade (one more worker) once a crew fell short.
    void upgradeFarmForCrews();

    // While the mill is to come, no pumpkin harvest left in the castle's
    // queue goes before it (through no mill a load brings one): where the
    // mill is ordered behind such a harvest, or the stock pays it now, the
    // castle's last orders are dropped (a right click each, a building's
    // order giving its price back) until no harvest waits ahead of it, and
    // the mill is ordered again at once.
    void dropHarvestsBeforeMill();

    // A building order still waiting in the castle's queue (no worker has
    // started it) that serves no goal (a building this player does not mean
    // to put up, a farm behind another one) is dropped with right clicks,
    // the queue's later orders with it, which gives back its price and its
    // build place, while a building this player means to put up is not yet
    // ordered: where a goal waits on a stock that price holds, or no build
    // place is free.
    void dropSpareOrders();

    // The map objects that stand on the roads from the castle to a field
    // whose stock a goal waits on, which still bears and refused a worker:
    // a careful player whose goal's stock has stopped growing opens these
    // before any other (by their indices in the dump's objects).
    std::set<size_t> objectsOnTheWayToFields();

    // Each point's next point on its way back to the castle along the
    // map's roads (the castle's is itself).
    std::map<int, int> waysToCastle();

    // The fields whose stock a goal waits on that a worker would reach now
    // only across the path of an enemy whose blow knocks out the strongest
    // warrior: one on the move near the road from the castle to the field,
    // or walking in within what it walks while the worker goes and comes
    // back.
    std::set<std::string> fieldsEnemiesCross();

    // A field whose stock a goal waits on still bears within the workers'
    // reach: no enemy holds it, nor did it refuse a worker of late.
    bool goalFieldsBear() const;

    // Every pumpkin field the workers may still reach is spent or frozen.
    bool pumpkinsSpent() const;

    // Workers this player sent onto stone switches stand there until they
    // are called off, also once what the switches held open has opened for
    // good: when every worker stands on a switch and a map object that was
    // shut when the last of them took his place has opened since, each is
    // called off and those switches are left alone from then on.
    void callOffSpentSwitches();

    // The lumber camp's upgrade, while the stock pays it: true while the
    // camp waits for it (the groves wait too).
    bool upgradeCamp();

    // The object hides a store not of its price's stock (a box's food, a
    // bridge's wood, a fallen tree's gold), its price would leave less of
    // that stock than the open goals still take, and the stock has a known
    // bound (nothing renews it).
    bool spendsWhatGoalsTake(const JsonValue& object) const;

    // A lumber camp stands not yet upgraded, the wood has a known bound
    // (nothing grows the groves back), and the harvests the groves still
    // hold bring the wood the goal lacks through the upgraded camp only.
    bool onlyUpgradedCampReaches() const;

    // A lumber camp is ordered and not yet standing.
    bool campOrdered() const;

    // The stocks the stock goals count, added up.
    double goalStock() const;

    // Some goal not yet met counts the stock ("food", "gold", "wood"), as
    // the objectives panel reads now.
    bool goalWaitsOn(const std::string& stock) const;
    // An enemy stands that warriors never beat: a birdman, or one whose
    // blow knocks out the strongest warrior at once.
    bool warriorsNeverBeat() const;
    // A farm stands upgraded.
    bool farmUpgraded() const;
    // What an open goal on that stock still lacks, as its progress says; 0
    // when none waits.
    double goalLacks(const std::string& stock) const;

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
    // The mill's price in food [0], wood [1] and gold [2].
    double m_millPrice[3] = {0, 0, 0};
    // Trains no warrior before the stock goals are met.
    bool m_saving = false;
    // Opens no object while the stock still grows.
    bool m_hoarding = false;
    // A weather tower has been chosen against the enemies.
    bool m_towerChosen = false;
    // The direct line's ways; off for the patient player.
    SDirectStyle m_direct;
    // The main altar's mending has been paid for.
    bool m_altarPaid = false;
    // Looks twice before it spends: builds no mill while a goal counting
    // gold or wood waits (unless a goal names it), harvests no grove or
    // mine first for its price and holds no pumpkins back for it; where a
    // goal counts wood, puts the lumber camp up before the mill and lets
    // the groves wait for it and for its upgrade while the stock pays it;
    // heals a hurt warrior that stands idle while enemies are about; opens
    // the objects once the stocks the goals count have stopped growing,
    // however the others grow; works a spent mine; and calls workers off
    // an object whose crew cannot be filled, then gets more workers (a
    // farm, its upgrade).
    bool m_careful = false;

private:
    CSession& m_session;
    std::map<std::string, double> m_next;
    std::map<std::string, double> m_refused;
    // The map objects this player has pressed, by name.
    std::set<std::string> m_pressedObjects;
    // The highest stock total seen, and when it was last passed.
    double m_mostStock = -1;
    double m_grewAt = 0;
    // The same for the stocks the unmet stock goals count (careful player).
    double m_mostGoalStock = -1;
    double m_goalGrewAt = 0;
    // Objects whose crew could not be filled, by name: the workers the
    // castle had then.
    std::map<std::string, double> m_shortCrews;
    // The food held at the last look, and when it last rose (careful
    // player).
    double m_lastFood = 0;
    double m_foodRoseAt = 0;
    // The buildings pulled down to pay the food the open goals take: these
    // are not put up again.
    std::set<std::string> m_pulledForFood;
    // Since when every worker has waited on an object and none worked.
    double m_crewWaitingSince = -1;
    // The map objects shut while every worker stood on a switch, and the
    // switches whose work is done.
    std::set<std::string> m_shutWhileHeld;
    std::set<std::string> m_spentSwitches;
    // Each point's neighbours along the map's roads, read once.
    std::map<int, std::vector<int>> m_roads;
    // Where each point of the roads lies on the map, read once.
    std::map<int, std::pair<double, double>> m_points;
};

// The objectives whose count is the stock, by their text ("food", "gold",
// "wood" with a number): read from the objectives panel as the player reads
// it.
std::set<size_t> stockGoals(const CSession& session, std::set<std::string>& wants, bool& killGoal);

// The buildings the goals name ("Build a sun tower"), by their build menu
// entries, and whether a goal asks for an altar mended.
void goalBuildings(const CSession& session, std::set<std::string>& named, bool& altar);

// Lets game time pass in looks of the patient player until the level ends,
// the game tells it is lost, or the deadline.
void waitPatiently(CSession& session, CPatientPlayer& player, double deadline);
} // namespace game::runner
