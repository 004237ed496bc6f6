#include "tools/level-explorer/PatientPlayer.h"

#include <cmath>

namespace game::runner
{
namespace
{
// The wood the main altar's mending takes.
constexpr double kAltarWood = 3;
// The lumber camp's upgrade: its gold and food.
constexpr double kCampUpgradeGold = 4;
constexpr double kCampUpgradeFood = 6;
// The wood a grove harvest brings in through the lumber camp, and through
// the upgraded one.
constexpr double kFirstCampLoad = 3;
constexpr double kUpgradedCampLoad = 5;

// The price of the build menu's `kind` in each stock, by field type (food,
// wood, gold), as `menu` (held by the caller while it is read) shows it;
// false where the menu has no such entry, or with `onAPlace`, where the
// entry is not that of a build place's open menu.
bool menuPrice(const JsonValue& menu, const char* kind, bool onAPlace, double (&price)[3])
{
    const JsonValue* entry = menu.find(kind);
    if (!entry || (onAPlace && !entry->find("closed")))
        return false;
    int type = 0;
    for (const char* stock : {"food", "wood", "gold"})
        price[type++] = priceOf(*entry, stock);
    return true;
}
// An enemy this near a road (its blow's reach) hits the workers on it, and
// one walking in this near reaches it while a worker goes out to a field and
// comes back loaded (a golem's walk of some ten seconds).
constexpr double kEnemyReach = 80;
constexpr double kWalkInReach = 330;
} // namespace

void CPatientPlayer::look()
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
    if (m_careful && s.number("stock.food") > m_lastFood)
        m_foodRoseAt = s.time();
    m_lastFood = s.number("stock.food");
    if (m_careful && goalStock() > m_mostGoalStock)
    {
        m_mostGoalStock = goalStock();
        m_goalGrewAt = s.time();
    }
    wantTower();
    demolish();
    if (m_direct.altarFirst)
        mendAltar();
    buildFood();
    if (m_careful)
    {
        dropSpareOrders();
        dropHarvestsBeforeMill();
    }
    mendAltar();
    castSpells();
    weather();
    // While the mill is to come, the pumpkins wait for it and the wood
    // and gold it costs are harvested first, when there are fields for
    // them.
    std::set<int> first, heldBack;
    if (m_millOffered && s.text("mill").empty() && !m_direct.on && !m_careful)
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
    // A careful player's groves wait for the lumber camp a wood goal asks
    // for, while it may still go up.
    if (m_careful && m_wants.count("wood") && m_offered.count("lumbercamp") && s.text("lumberCamp").empty() &&
        (freePlace(s) || campOrdered()))
        heldBack.insert(1);
    // and for its upgrade, while the stock pays it; where only the upgraded
    // camp makes the groves left bring what the goal lacks, for as long as
    // its price takes, the mine and the fields harvested for it meanwhile.
    if (m_careful && goalWaitsOn("wood") && upgradeCamp())
        heldBack.insert(1);
    else if (m_careful && goalWaitsOn("wood") && onlyUpgradedCampReaches())
    {
        heldBack.insert(1);
        first.insert(2);
        if (s.number("stock.food") < kCampUpgradeFood)
            first.insert(0);
    }
    callOffSwitches();
    if (m_careful)
    {
        callOffShortCrews();
        callOffSpentSwitches();
        upgradeFarmForCrews();
    }
    // A careful player sends workers first where the goals still wait: the
    // fields of the stocks they count, a spent mine for gold.
    if (m_careful)
    {
        for (const auto& [type, stock] : {std::pair{0, "food"}, std::pair{1, "wood"}, std::pair{2, "gold"}})
            if (goalWaitsOn(stock))
                first.insert(type);
        if (goalWaitsOn("gold"))
            workSpentMines();
    }
    // A careful player sends no worker to a goal's field across the road of
    // an enemy that knocks out any warrior: a load it takes on the way back
    // comes home as one.
    harvestFields(s, first, heldBack, &m_refused, m_careful ? fieldsEnemiesCross() : std::set<std::string>());
    if (m_careful)
        workSpentMines();
    pickUp();
    fight();
    openObjects();
}

void CPatientPlayer::readGoals(const std::set<std::string>& offered)
{
    m_stockGoals = stockGoals(m_session, m_wants, m_killGoal);
    m_millOffered = offered.count("mill") > 0;
    m_offered = offered;
    goalBuildings(m_session, m_goalBuildings, m_altarGoal);
}

bool CPatientPlayer::due(const std::string& what, double everyMs)
{
    const double now = m_session.time();
    auto [at, fresh] = m_next.try_emplace(what, now);
    if (!fresh && at->second > now)
        return false;
    at->second = now + everyMs;
    return true;
}

void CPatientPlayer::pickUp()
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

void CPatientPlayer::callOffSwitches()
{
    CSession& s = m_session;
    if ((!m_stockGoals.empty() && stockGoalsMet()) || s.number("workersAtHome") >= 1 || !due("switches", 5000))
        return;
    std::vector<std::string> held;
    if (!everyWorkerOnASwitch(s, held))
        return;
    for (const std::string& name : held)
        if (!m_pressedObjects.count(name))
            s.act("press " + name);
}

std::vector<std::string> CPatientPlayer::missingBuildings() const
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
    // A mine brings gold only from a mine field.
    const JsonValue fields = m_session.value("fields");
    bool mineField = false;
    for (size_t i = 0; i < fields.size() && !mineField; ++i)
        mineField = fields.at(i)->find("type")->asNumber() == 2;
    if (m_wants.count("gold") && mineField)
        stock.push_back("mine");
    // A careful player pays no gold or wood a goal counts for the mill.
    const bool millSpends = m_careful && (goalWaitsOn("wood") || goalWaitsOn("gold"));
    if ((!m_direct.on || m_direct.mill) && !millSpends)
        stock.insert(m_wants.count("food") && !(m_careful && m_wants.count("wood")) ? stock.begin() : stock.end(),
                     "mill");
    order.insert(order.end(), stock.begin(), stock.end());
    if (m_direct.farmFirst && m_session.number("farmsOrdered") < 1)
        order.insert(order.begin(), "farm");
    std::vector<std::string> missing;
    for (const std::string& entry : order)
        if (m_offered.count(entry) && !has(entry) && !m_pulledForFood.count(entry) &&
            std::find(missing.begin(), missing.end(), entry) == missing.end())
            missing.push_back(entry);
    return missing;
}

bool CPatientPlayer::payable(const std::vector<std::string>& entries) const
{
    const JsonValue menu = m_session.value("hud.menu");
    for (const std::string& kind : entries)
    {
        const JsonValue* entry = menu.find(kind);
        if (!entry || !entry->find("gold"))
            return true;
        bool paid = true;
        for (const char* resource : {"gold", "wood", "food"})
            paid = paid && priceOf(*entry, resource) <= m_session.number(std::string("stock.") + resource);
        if (paid)
            return true;
    }
    return false;
}

int CPatientPlayer::kindOf(const std::string& entry)
{
    for (int kind = 0; kind < 9; ++kind)
        if (entry == kBuildingKinds[kind])
            return kind;
    return -1;
}

void CPatientPlayer::buildFood()
{
    CSession& s = m_session;
    std::vector<std::string> wanted = missingBuildings();
    if (!m_direct.on && s.number("farmsOrdered") < 1 &&
        ((stockGoalsMet() && (!s.text("mill").empty() || !m_offered.count("mill"))) || !m_shortCrews.empty()))
        wanted.push_back("farm");
    // A careful player whose crew is short builds nothing before the farm
    // and its upgrade that bring the workers.
    if (m_careful && !m_shortCrews.empty() && !farmUpgraded())
    {
        wanted.clear();
        if (s.number("farmsOrdered") < 1)
            wanted.push_back("farm");
    }
    if (wanted.empty() || !due("build", m_direct.on ? 0 : 5000) || (m_direct.on && !payable(wanted)))
        return;
    if (m_direct.altarFirst && !m_altarPaid && s.flag("mainAltar.broken"))
        return;
    // A careful player saving wood puts up the first building it means to
    // and nothing cheaper before it.
    if (m_careful && m_wants.count("wood") && wanted.size() > 1)
        wanted.resize(1);
    const JsonValue buildings = s.value("buildings");
    for (size_t i = 0; i < buildings.size(); ++i)
    {
        const JsonValue& place = *buildings.at(i);
        if (!place.find("buildPlace")->asBool() || !place.find("enabled")->asBool())
            continue;
        if (!s.act("press " + place.find("name")->asText()))
            continue;
        const JsonValue menu = s.value("hud.menu");
        menuPrice(menu, "mill", true, m_millPrice);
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

void CPatientPlayer::demolish()
{
    CSession& s = m_session;
    const bool stalled = s.time() - m_grewAt >= 20000;
    const std::vector<std::string> missing = missingBuildings();
    const JsonValue buildings = s.value("buildings");
    // A hoarding player whose stock has long stopped growing while an
    // object still waits for a press, or the main altar a goal asks for
    // its wood, takes back the price of any building no goal names, and
    // builds nothing for a while.
    const bool altarWaits = m_altarGoal && s.flag("mainAltar.broken") && s.number("stock.wood") < kAltarWood;
    // A careful player takes a price back from a building whose own stock
    // no goal still waits on (the mill's 2 gold and 3 wood, the mine's 5
    // wood, a tower's) for the wood the main altar needs, where its attack
    // spell is all that beats an enemy a kill goal waits on (a birdman, a
    // golem), or for a farm or its upgrade, where a crew is short and the
    // stock has stopped growing.
    // A careful player whose gold or wood goal has stopped growing takes
    // back the mill's price when that is all the goal still lacks and no
    // goal counts food (it builds no mill again while that goal waits).
    bool millGivesBack = false;
    if (m_careful && !m_wants.count("food") && s.time() - m_goalGrewAt >= 20000)
    {
        double mill[3];
        if (menuPrice(s.value("hud.menu"), "mill", false, mill))
            for (const auto& [type, stock] : {std::pair{2, "gold"}, std::pair{1, "wood"}})
            {
                const double lacks = goalLacks(stock);
                millGivesBack = millGivesBack || (lacks > 0 && lacks <= mill[type]);
            }
    }
    if (millGivesBack && due("demolish the mill", 10000))
        for (size_t i = 0; i < buildings.size(); ++i)
            if (buildings.at(i)->find("kind")->asNumber() == 1 && !m_goalBuildings.count("mill") &&
                demolishBuilding(s, *buildings.at(i)))
                return;
    // A careful player whose stock goals are met, and whose open goals
    // still take more food than the store holds while it has long stopped
    // rising, takes the price back from a building no open goal waits on
    // (the lumber camp once the wood is in, the mine once the gold is, a
    // tower no goal names) and puts it up no more.
    if (m_careful && stockGoalsMet() && s.number("stock.food") < s.number("foodNeeded") &&
        s.time() - m_foodRoseAt >= 20000 && due("demolish for food", 10000))
        for (size_t i = 0; i < buildings.size(); ++i)
        {
            const JsonValue& building = *buildings.at(i);
            const int kind = static_cast<int>(building.find("kind")->asNumber());
            const bool spare =
                (kind == 2 && !goalWaitsOn("wood")) || (kind == 3 && !goalWaitsOn("gold")) || (kind >= 5 && kind <= 8);
            if (!building.find("buildPlace")->asBool() && building.find("enabled")->asBool() && spare &&
                !m_goalBuildings.count(kBuildingKinds[kind]) && demolishBuilding(s, building))
            {
                m_pulledForFood.insert(kBuildingKinds[kind]);
                return;
            }
        }
    const bool altarForSpell =
        m_killGoal && s.flag("mainAltar.broken") && s.number("stock.wood") < kAltarWood && warriorsNeverBeat();
    const bool farmForCrew = !m_shortCrews.empty() && stalled && !farmUpgraded();
    if (m_careful && (altarForSpell || farmForCrew) && due("demolish for a price", 10000))
        for (size_t i = 0; i < buildings.size(); ++i)
        {
            const JsonValue& building = *buildings.at(i);
            const int kind = static_cast<int>(building.find("kind")->asNumber());
            // The mill is spare too once every pumpkin field in reach is
            // spent: the fields a crew's farm opens bear without it.
            const bool spare = (kind == 1 && (!goalWaitsOn("food") || (farmForCrew && pumpkinsSpent()))) ||
                               (kind == 3 && !goalWaitsOn("gold")) ||
                               (kind == 2 && farmForCrew && !goalWaitsOn("wood")) || kind >= 5;
            if (!building.find("buildPlace")->asBool() && building.find("enabled")->asBool() && kind <= 8 && spare &&
                !m_goalBuildings.count(kBuildingKinds[kind]) && demolishBuilding(s, building))
            {
                m_next["build"] = s.time() + (farmForCrew ? 0 : 90000);
                return;
            }
        }
    const bool broke = m_hoarding && s.time() - m_grewAt >= 40000 && (objectWaiting() || altarWaits);
    if (broke && due("demolish", 10000))
    {
        for (size_t i = 0; i < buildings.size(); ++i)
        {
            const JsonValue& building = *buildings.at(i);
            const int kind = static_cast<int>(building.find("kind")->asNumber());
            if (building.find("buildPlace")->asBool() || !building.find("enabled")->asBool() || kind < 0 || kind > 8 ||
                m_goalBuildings.count(kBuildingKinds[kind]))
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

std::set<int> CPatientPlayer::idleClouds() const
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

size_t CPatientPlayer::workingClouds() const
{
    size_t working = 0;
    const JsonValue clouds = m_session.value("clouds");
    for (size_t i = 0; i < clouds.size(); ++i)
        working += clouds.at(i)->find("working")->asBool() ? 1 : 0;
    return working;
}

void CPatientPlayer::weather()
{
    CSession& s = m_session;
    const std::set<int> idle = idleClouds();
    if (idle.empty() || !due("weather", 3000))
        return;
    static const std::pair<const char*, int> kTakers[] = {
        {"GObjectSwampNode", 1}, {"GObjectSwampNode", 3},   {"GObjectTreeBridgeNode", 1}, {"GObjectWaterBridgeNode", 1},
        {"GObjectWellNode", 1},  {"GObjectCrystalNode", 3}, {"GObjectIceNode", 5},        {"GObjectSmogNode", 4}};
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

bool CPatientPlayer::farmUpgraded() const
{
    const JsonValue buildings = m_session.value("buildings");
    for (size_t i = 0; i < buildings.size(); ++i)
        if (!buildings.at(i)->find("buildPlace")->asBool() && buildings.at(i)->find("kind")->asNumber() == 0 &&
            buildings.at(i)->find("level")->asNumber() >= 2)
            return true;
    return false;
}

bool CPatientPlayer::warriorsNeverBeat() const
{
    // An enemy's first blow knocks out a warrior it outweighs, and its next
    // one falls at once: such an enemy is never hurt.
    double strongest = 0;
    const JsonValue warriors = m_session.value("warriors");
    for (size_t i = 0; i < warriors.size(); ++i)
        strongest = std::max(strongest, warriors.at(i)->find("maxHealth")->asNumber());
    return anyEntry("enemies", [strongest](const JsonValue& enemy) {
        return enemy.find("state")->asNumber() != 3 &&
               (enemy.find("kind")->asText() == "birdman" || enemy.find("damage")->asNumber() >= strongest);
    });
}

void CPatientPlayer::mendAltar()
{
    CSession& s = m_session;
    const bool broken = s.flag("mainAltar.broken");
    // The direct player's order waits at the castle for the next worker
    // home.
    if ((!m_altarGoal && !broken) || (s.number("workersAtHome") < 1 && !m_direct.on) ||
        !due("altar", m_direct.on ? 2000 : 10000))
        return;
    if (!m_altarGoal && s.number("stock.wood") < kAltarWood)
        return;
    const JsonValue buildings = s.value("buildings");
    for (size_t i = 0; i < buildings.size(); ++i)
        if (buildings.at(i)->find("kind")->asNumber() == 4 && buildings.at(i)->find("enabled")->asBool())
        {
            const double wood = s.number("stock.wood");
            s.act("press " + buildings.at(i)->find("name")->asText());
            s.act("mouse up 683 760");
            m_altarPaid = m_altarPaid || s.number("stock.wood") < wood;
            return;
        }
}

void CPatientPlayer::wantTower()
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

void CPatientPlayer::castSpells()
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

void CPatientPlayer::fight()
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
            m_killGoal || (m_direct.on ? m_direct.warriors && enemy.find("holdsField")->asBool()
                                       : enemy.find("holdsField")->asBool() || !enemy.find("target")->asText().empty());
        // A warrior is never sent at a birdman: it flies off.
        if (threat && enemy.find("state")->asNumber() != 3 && !enemy.find("hidden")->asBool() &&
            enemy.find("kind")->asText() != "birdman")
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
        // A careful player heals a hurt warrior standing idle while enemies
        // are about, who would otherwise never be sent again.
        if (m_careful && state == 0 && health < most && !targets.empty())
        {
            if (due("heal " + name, 3000))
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
    if (able < wanted && warriors.size() < 4 && keepsFoodForGoals(warriors.size()) && due("train", 4000))
    {
        const size_t before = warriors.size();
        if (s.act("press " + s.text("castle.name")))
            s.act("click add_warrior");
        if (s.length("warriors") == before)
            s.act("mouse up 683 760");
    }
}

bool CPatientPlayer::keepsFoodForGoals(size_t warriors) const
{
    // The first warrior is always worth his food; a further one only while
    // the food the open goals still take (a den's, a dam's) stays in store.
    // A careful player saving for the lumber camp's upgrade, which alone
    // brings the wood the goal lacks, keeps its food too.
    constexpr double kWarriorFood = 5;
    const double upgrade = m_careful && goalWaitsOn("wood") && onlyUpgradedCampReaches() ? kCampUpgradeFood : 0;
    return warriors == 0 || m_session.number("stock.food") - kWarriorFood >= m_session.number("foodNeeded") + upgrade;
}

bool CPatientPlayer::stockGoalsMet() const
{
    const JsonValue goals = m_session.value("objectives");
    for (size_t i = 0; i < goals.size(); ++i)
        if (!goals.at(i)->find("complete")->asBool() && m_stockGoals.count(i))
            return false;
    return true;
}

bool CPatientPlayer::anyEntry(const char* list, const std::function<bool(const JsonValue&)>& meets) const
{
    const JsonValue entries = m_session.value(list);
    for (size_t i = 0; i < entries.size(); ++i)
        if (meets(*entries.at(i)))
            return true;
    return false;
}

bool CPatientPlayer::objectWaiting() const
{
    return anyEntry("objects", [](const JsonValue& object) {
        return object.find("active")->asBool() && object.find("input")->asBool() && object.find("visible")->asBool() &&
               object.find("requested")->asNumber() == 0;
    });
}

void CPatientPlayer::openObjects()
{
    CSession& s = m_session;
    // An open egg nest's eggs are free gold: a worker home fetches one.  A
    // careful player whose gold goal waits queues the trip behind the
    // workers' harvests.
    const bool eggsFirst = m_careful && goalWaitsOn("gold");
    const JsonValue nests = s.value("objects");
    for (size_t i = 0; i < nests.size(); ++i)
    {
        const JsonValue& nest = *nests.at(i);
        if (nest.find("class")->asText() == "GObjectEggNode" && !nest.find("active")->asBool() &&
            nest.find("input")->asBool() && nest.find("visible")->asBool() &&
            (s.number("workersAtHome") >= 1 || eggsFirst) && due("eggs " + std::to_string(i), 8000))
            s.act("press_object " + std::to_string(i));
    }
    // The stock goals come first, unless the stock has stopped growing
    // (what it needs may lie behind an object).
    // A careful player looks at the stocks the goals count: when they have
    // stopped growing, what they need may lie behind an object, however
    // the other stocks grow.
    const bool goalsStalled = m_careful && s.time() - m_goalGrewAt >= 40000;
    if (!m_direct.objectsAtOnce && !stockGoalsMet() && s.time() - m_grewAt < 30000 && !goalsStalled)
        return;
    // A hoarding player lets the stock grow as far as it goes before
    // paying for any object (the goal's object may cost more than the
    // cheap ones beside it).
    if (m_hoarding && s.time() - m_grewAt < 30000)
        return;
    // A careful player whose goal's stock has stopped growing short of a
    // field that still bears opens the way to that field first.
    const std::set<size_t> way =
        m_careful && goalsStalled && !stockGoalsMet() ? objectsOnTheWayToFields() : std::set<size_t>();
    // Nor does it pay for other objects while such a field bears within
    // reach (a way opened since, a crew come).
    if (m_careful && goalsStalled && !stockGoalsMet() && way.empty() && goalFieldsBear())
        return;
    // A careful player saving for the lumber camp's upgrade, which alone
    // brings the wood the goal lacks, pays for no object meanwhile.
    if (m_careful && goalWaitsOn("wood") && onlyUpgradedCampReaches())
        return;
    const JsonValue objects = s.value("objects");
    for (size_t i = 0; i < objects.size(); ++i)
    {
        if (!way.empty() && !way.count(i))
            continue;
        const JsonValue& object = *objects.at(i);
        // A crew that fell short before is sent in full once the castle
        // has more workers; a careful player whose stock stands still sends
        // more of the workers home to a site that takes three.
        const bool site = object.find("markers") != nullptr;
        const bool fillCrew =
            object.find("requested")->asNumber() < s.number("workers") &&
            (m_shortCrews.count(object.find("name")->asText()) || (m_careful && site && s.time() - m_grewAt >= 20000));
        if (!object.find("active")->asBool() || !object.find("input")->asBool() || !object.find("visible")->asBool() ||
            (object.find("requested")->asNumber() > 0 && !fillCrew) ||
            m_spentSwitches.count(object.find("name")->asText()))
            continue;
        // The direct player's order waits at the castle for the next
        // worker home, and so does the careful player's for an object on
        // the way to a goal's field: a worker kept out by the harvests of
        // a stock that still grows would never be home to take it.
        if ((s.number("workersAtHome") < 1 && !m_direct.on && !way.count(i)) ||
            !due("object " + std::to_string(i), m_direct.on ? 2000 : 8000))
            continue;
        if (m_careful && spendsWhatGoalsTake(object))
            continue;
        if (const auto shortCrew = m_shortCrews.find(object.find("name")->asText());
            shortCrew != m_shortCrews.end() && s.number("workers") <= shortCrew->second)
            continue;
        if (pressObjectFully(s, i))
            m_pressedObjects.insert(object.find("name")->asText());
    }
}

void CPatientPlayer::workSpentMines()
{
    CSession& s = m_session;
    if (s.number("workersAtHome") < 1)
        return;
    const JsonValue enemies = s.value("enemies");
    std::set<std::string> held;
    for (size_t i = 0; i < enemies.size(); ++i)
        if (const JsonValue* holds = enemies.at(i)->find("holdsField"); holds && holds->asBool())
            held.insert(enemies.at(i)->find("target")->asText());
    const JsonValue fields = s.value("fields");
    for (size_t i = 0; i < fields.size(); ++i)
    {
        const JsonValue& field = *fields.at(i);
        const std::string name = field.find("name")->asText();
        const std::string at = "fields." + std::to_string(i) + ".";
        if (field.find("type")->asNumber() != 2 || field.find("stage")->asNumber() < 3 ||
            field.find("blocked")->asBool() || held.count(name) ||
            s.number(at + "marked") + s.number(at + "placed") > 0 || !due("spent mine " + name, 5000))
            continue;
        s.act("press " + name);
        return;
    }
}

void CPatientPlayer::callOffShortCrews()
{
    CSession& s = m_session;
    const JsonValue walkers = s.value("walkers");
    std::string target;
    bool oneCrew = s.number("workersAtHome") < 1 && walkers.size() > 0;
    for (size_t i = 0; i < walkers.size() && oneCrew; ++i)
    {
        const JsonValue& walker = *walkers.at(i);
        const std::string each = walker.find("target")->asText();
        oneCrew = walker.find("job")->asText() == "building" && walker.find("state")->asText() == "Working" &&
                  (target.empty() || each == target);
        target = each;
    }
    // A switch is held while its worker stands on it; the gate it raises
    // waits all the same.
    const JsonValue objects = s.value("objects");
    size_t index = objects.size();
    bool heldSwitch = false;
    for (size_t i = 0; i < objects.size() && oneCrew; ++i)
    {
        const JsonValue& object = *objects.at(i);
        const bool held = object.find("template")->asText() == "stone_button" && !object.find("active")->asBool();
        if (object.find("name")->asText() == target && (object.find("active")->asBool() || held))
        {
            index = i;
            heldSwitch = held;
        }
    }
    if (index == objects.size())
    {
        m_crewWaitingSince = -1;
        return;
    }
    if (m_crewWaitingSince < 0)
        m_crewWaitingSince = s.time();
    if (s.time() - m_crewWaitingSince < 40000 || s.time() - m_grewAt < 40000)
        return;
    if (const auto shortCrew = m_shortCrews.find(target);
        shortCrew != m_shortCrews.end() && s.number("workers") > shortCrew->second)
        return;
    m_shortCrews[target] = s.number("workers");
    // A second press sends a switch's worker home.
    s.act((heldSwitch ? "press_object " : "cancel_object ") + std::to_string(index));
    m_crewWaitingSince = -1;
}

void CPatientPlayer::dropSpareOrders()
{
    CSession& s = m_session;
    if (!due("spare orders", 5000))
        return;
    const JsonValue orders = s.value("orders");
    if (orders.size() == 0)
        return;
    // Harvests, pickups and an object's crew are no building orders.
    std::set<std::string> notBuildings;
    for (const char* list : {"fields", "objects", "pickups"})
    {
        const JsonValue entries = s.value(list);
        for (size_t i = 0; i < entries.size(); ++i)
            notBuildings.insert(entries.at(i)->find("name")->asText());
    }
    // The farms standing or on their way, each brings one worker: the
    // first is worth its price.
    size_t farms = 0;
    const JsonValue buildings = s.value("buildings");
    for (size_t i = 0; i < buildings.size(); ++i)
        farms += !buildings.at(i)->find("buildPlace")->asBool() && buildings.at(i)->find("kind")->asNumber() == 0;
    const JsonValue walkers = s.value("walkers");
    for (size_t i = 0; i < walkers.size(); ++i)
        farms += walkers.at(i)->find("job")->asText() == "building" && walkers.at(i)->find("kind")->asNumber() == 0 &&
                 !notBuildings.count(walkers.at(i)->find("target")->asText());
    for (size_t i = 0; i < orders.size(); ++i)
        farms +=
            orders.at(i)->find("kind")->asNumber() == 0 && !notBuildings.count(orders.at(i)->find("target")->asText());
    // What comes back goes to a building this player means to put up and
    // has not ordered yet.
    const std::vector<std::string> missing = missingBuildings();
    std::set<int> ordered;
    for (const JsonValue* list : {&orders, &walkers})
        for (size_t i = 0; i < list->size(); ++i)
            if (!notBuildings.count(list->at(i)->find("target")->asText()))
                ordered.insert(static_cast<int>(list->at(i)->find("kind")->asNumber()));
    if (std::all_of(missing.begin(), missing.end(),
                    [&](const std::string& entry) { return ordered.count(kindOf(entry)); }))
        return;
    const bool placeWanted = !freePlace(s);
    const JsonValue menu = s.value("hud.menu");
    for (size_t i = orders.size(); i-- > 0;)
    {
        const JsonValue& order = *orders.at(i);
        const int kind = static_cast<int>(order.find("kind")->asNumber());
        if (notBuildings.count(order.find("target")->asText()) || kind < 0 || kind > 8 || kind == 4)
            continue;
        const std::string entry = kBuildingKinds[kind];
        const bool serves = kind == 0 ? farms < 2
                                      : m_goalBuildings.count(entry) ||
                                            std::find(missing.begin(), missing.end(), entry) != missing.end();
        if (kind == 0)
            --farms;
        double price[3];
        if (serves || !menuPrice(menu, entry.c_str(), false, price))
            continue;
        bool needed = placeWanted;
        for (const auto& [type, stock] : {std::pair{0, "food"}, std::pair{1, "wood"}, std::pair{2, "gold"}})
            needed = needed || (price[type] > 0 && goalWaitsOn(stock));
        if (!needed)
            continue;
        for (size_t left = orders.size(); left > i; --left)
            s.act("rclick");
        // What was dropped behind it is ordered again.
        m_next["build"] = s.time();
        return;
    }
}

void CPatientPlayer::dropHarvestsBeforeMill()
{
    CSession& s = m_session;
    if (!m_millOffered || !s.text("mill").empty() || !goalWaitsOn("food"))
        return;
    const std::vector<std::string> missing = missingBuildings();
    if (std::find(missing.begin(), missing.end(), "mill") == missing.end())
        return;
    // A worker already putting the mill up takes no harvest before it.
    const JsonValue walkers = s.value("walkers");
    for (size_t i = 0; i < walkers.size(); ++i)
        if (walkers.at(i)->find("job")->asText() == "building" && walkers.at(i)->find("kind")->asNumber() == 1)
            return;
    std::set<std::string> pumpkins;
    const JsonValue fields = s.value("fields");
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields.at(i)->find("type")->asNumber() == 0)
            pumpkins.insert(fields.at(i)->find("name")->asText());
    const JsonValue orders = s.value("orders");
    size_t harvest = orders.size();
    size_t mill = orders.size();
    for (size_t i = 0; i < orders.size(); ++i)
    {
        const JsonValue& order = *orders.at(i);
        const bool field = pumpkins.count(order.find("target")->asText()) > 0;
        if (field && harvest == orders.size())
            harvest = i;
        if (!field && order.find("kind")->asNumber() == 1 && mill == orders.size())
            mill = i;
    }
    if (harvest == orders.size() || (mill < harvest))
        return;
    // The mill's price is known once the build menu has been read.
    const bool paid = (m_millPrice[1] > 0 || m_millPrice[2] > 0) && s.number("stock.wood") >= m_millPrice[1] &&
                      s.number("stock.gold") >= m_millPrice[2];
    if (mill == orders.size() && !paid)
        return;
    for (size_t left = orders.size(); left > harvest; --left)
        s.act("rclick");
    // The mill is ordered again at once, ahead of the harvests.
    m_next["build"] = s.time();
    buildFood();
}

std::map<int, int> CPatientPlayer::waysToCastle()
{
    CSession& s = m_session;
    if (m_roads.empty())
    {
        const JsonValue roads = s.value("roads");
        for (size_t i = 0; i < roads.size(); ++i)
        {
            const int a = static_cast<int>(roads.at(i)->at(0)->asNumber());
            const int b = static_cast<int>(roads.at(i)->at(1)->asNumber());
            m_roads[a].push_back(b);
            m_roads[b].push_back(a);
        }
    }
    // Breadth first from the castle.
    const int castle = static_cast<int>(s.number("castle.point"));
    std::map<int, int> back{{castle, castle}};
    std::vector<int> frontier{castle};
    for (size_t at = 0; at < frontier.size(); ++at)
        for (int next : m_roads[frontier[at]])
            if (back.emplace(next, frontier[at]).second)
                frontier.push_back(next);
    return back;
}

std::set<size_t> CPatientPlayer::objectsOnTheWayToFields()
{
    CSession& s = m_session;
    const int castle = static_cast<int>(s.number("castle.point"));
    std::map<int, int> back = waysToCastle();
    std::set<int> points;
    const JsonValue fields = s.value("fields");
    for (size_t i = 0; i < fields.size(); ++i)
    {
        const JsonValue& field = *fields.at(i);
        const int type = static_cast<int>(field.find("type")->asNumber());
        const char* stock = type == 0 ? "food" : type == 1 ? "wood" : "gold";
        if (!goalWaitsOn(stock) || field.find("stage")->asNumber() >= 3 || field.find("blocked")->asBool() ||
            !m_refused.count(field.find("name")->asText()))
            continue;
        const int point = static_cast<int>(field.find("point")->asNumber());
        if (!back.count(point))
            continue;
        for (int p = back[point]; p != castle; p = back[p])
            points.insert(p);
    }
    std::set<size_t> way;
    const JsonValue objects = s.value("objects");
    for (size_t i = 0; i < objects.size() && !points.empty(); ++i)
    {
        const JsonValue& object = *objects.at(i);
        if (points.count(static_cast<int>(object.find("point")->asNumber())) && object.find("active")->asBool() &&
            object.find("input")->asBool() && object.find("visible")->asBool())
            way.insert(i);
    }
    return way;
}

std::set<std::string> CPatientPlayer::fieldsEnemiesCross()
{
    CSession& s = m_session;
    std::set<std::string> crossed;
    double strongest = 0;
    const JsonValue warriors = s.value("warriors");
    for (size_t i = 0; i < warriors.size(); ++i)
        strongest = std::max(strongest, warriors.at(i)->find("maxHealth")->asNumber());
    // The enemies on the move whose blow knocks out the strongest warrior:
    // where they are, and whether they walk in (not home).
    struct SWalker
    {
        double x, y;
        bool walkingIn;
    };
    std::vector<SWalker> walkers;
    const JsonValue enemies = s.value("enemies");
    for (size_t i = 0; i < enemies.size() && strongest > 0; ++i)
    {
        const JsonValue& enemy = *enemies.at(i);
        const double state = enemy.find("state")->asNumber();
        if ((state == 0 || state == 6) && !enemy.find("hidden")->asBool() &&
            enemy.find("damage")->asNumber() >= strongest)
            walkers.push_back({enemy.find("x")->asNumber(), enemy.find("y")->asNumber(), state == 0});
    }
    if (walkers.empty())
        return crossed;
    if (m_points.empty())
    {
        const JsonValue points = s.value("points");
        for (size_t i = 0; i < points.size(); ++i)
        {
            const JsonValue& point = *points.at(i);
            m_points[static_cast<int>(point.find("id")->asNumber())] = {point.find("x")->asNumber(),
                                                                        point.find("y")->asNumber()};
        }
    }
    // How far a point lies from the road between two points of the map.
    auto offRoad = [&](const SWalker& walker, int from, int to) {
        const auto [ax, ay] = m_points[from];
        const auto [bx, by] = m_points[to];
        const double dx = bx - ax, dy = by - ay, length = dx * dx + dy * dy;
        const double along =
            length > 0 ? std::clamp(((walker.x - ax) * dx + (walker.y - ay) * dy) / length, 0.0, 1.0) : 0.0;
        return std::hypot(walker.x - ax - along * dx, walker.y - ay - along * dy);
    };
    const std::map<int, int> back = waysToCastle();
    const JsonValue fields = s.value("fields");
    for (size_t i = 0; i < fields.size(); ++i)
    {
        const JsonValue& field = *fields.at(i);
        const int type = static_cast<int>(field.find("type")->asNumber());
        const int point = static_cast<int>(field.find("point")->asNumber());
        if (!goalWaitsOn(type == 0 ? "food" : type == 1 ? "wood" : "gold") || !back.count(point))
            continue;
        bool crosses = false;
        for (int p = point; back.at(p) != p && !crosses; p = back.at(p))
            for (const SWalker& walker : walkers)
            {
                const double off = offRoad(walker, p, back.at(p));
                crosses = crosses || off < kEnemyReach || (walker.walkingIn && off < kWalkInReach);
            }
        if (crosses)
            crossed.insert(field.find("name")->asText());
    }
    return crossed;
}

bool CPatientPlayer::goalFieldsBear() const
{
    CSession& s = m_session;
    std::set<std::string> held;
    const JsonValue enemies = s.value("enemies");
    for (size_t i = 0; i < enemies.size(); ++i)
        if (const JsonValue* holds = enemies.at(i)->find("holdsField"); holds && holds->asBool())
            held.insert(enemies.at(i)->find("target")->asText());
    return anyEntry("fields", [&](const JsonValue& field) {
        const int type = static_cast<int>(field.find("type")->asNumber());
        const std::string name = field.find("name")->asText();
        const auto refused = m_refused.find(name);
        return goalWaitsOn(type == 0   ? "food"
                           : type == 1 ? "wood"
                                       : "gold") &&
               field.find("stage")->asNumber() < 3 && !field.find("blocked")->asBool() && !held.count(name) &&
               (refused == m_refused.end() || refused->second <= s.time());
    });
}

bool CPatientPlayer::pumpkinsSpent() const
{
    return !anyEntry("fields", [this](const JsonValue& field) {
        return field.find("type")->asNumber() == 0 && field.find("stage")->asNumber() < 3 &&
               !field.find("blocked")->asBool() && !m_refused.count(field.find("name")->asText());
    });
}

void CPatientPlayer::callOffSpentSwitches()
{
    CSession& s = m_session;
    std::vector<std::string> held;
    if (!everyWorkerOnASwitch(s, held) || held.empty())
    {
        m_shutWhileHeld.clear();
        return;
    }
    for (const std::string& name : held)
        if (!m_pressedObjects.count(name))
            return;
    const JsonValue objects = s.value("objects");
    bool opened = false;
    std::set<std::string> shut;
    for (size_t i = 0; i < objects.size(); ++i)
    {
        const JsonValue& object = *objects.at(i);
        if (object.find("class")->asText() == "GObjectStoneButtonNode")
            continue;
        const std::string name = object.find("name")->asText();
        if (object.find("active")->asBool())
            shut.insert(name);
        else
            opened = opened || m_shutWhileHeld.count(name) > 0;
    }
    if (!opened)
    {
        m_shutWhileHeld.insert(shut.begin(), shut.end());
        return;
    }
    for (const std::string& name : held)
    {
        s.act("press " + name);
        m_spentSwitches.insert(name);
    }
    m_shutWhileHeld.clear();
    // The fields past what opened are tried again at once.
    m_refused.clear();
}

bool CPatientPlayer::goalWaitsOn(const std::string& stock) const
{
    const JsonValue goals = m_session.value("objectives");
    for (size_t i = 0; i < goals.size(); ++i)
    {
        std::string words = goals.at(i)->find("text")->asText();
        std::transform(words.begin(), words.end(), words.begin(), [](unsigned char c) { return std::tolower(c); });
        if (!goals.at(i)->find("complete")->asBool() && words.find(stock) != std::string::npos)
            return true;
    }
    return false;
}

double CPatientPlayer::goalLacks(const std::string& stock) const
{
    // The open goal's progress ends with what the store still lacks.
    const JsonValue goals = m_session.value("objectives");
    for (size_t i = 0; i < goals.size(); ++i)
    {
        std::string words = goals.at(i)->find("text")->asText();
        std::transform(words.begin(), words.end(), words.begin(), [](unsigned char c) { return std::tolower(c); });
        const JsonValue* progress = goals.at(i)->find("progress");
        if (goals.at(i)->find("complete")->asBool() || words.find(stock) == std::string::npos || !progress)
            continue;
        const std::string text = progress->asText();
        size_t digits = text.size();
        while (digits > 0 && std::isdigit(static_cast<unsigned char>(text[digits - 1])))
            --digits;
        if (digits < text.size())
            return std::atof(text.c_str() + digits);
    }
    return 0;
}

bool CPatientPlayer::campOrdered() const
{
    for (const char* list : {"orders", "walkers"})
    {
        const JsonValue orders = m_session.value(list);
        for (size_t i = 0; i < orders.size(); ++i)
            if (orders.at(i)->find("kind")->asNumber() == 2 &&
                (std::string(list) == "orders" || orders.at(i)->find("job")->asText() == "building"))
                return true;
    }
    return false;
}

bool CPatientPlayer::spendsWhatGoalsTake(const JsonValue& object) const
{
    // The prices the objects' bubbles show.
    static const struct
    {
        const char* type;
        const char* stock;
        double price;
    } kPrices[] = {{"GObjectBoxNode", "food", 3}, {"GObjectBridgeNode", "wood", 5}, {"GObjectDamTreeNode", "gold", 3}};
    for (const auto& [type, stock, price] : kPrices)
    {
        if (object.find("class")->asText() != type)
            continue;
        const std::string held = std::string("stock.") + stock;
        if (m_session.number(held) - price >= m_session.number(std::string(stock) + "Needed"))
            return false;
        // A stock that renews (a mine whose way is paid, groves grown
        // back), or whose bound is not known, pays the price back later.
        if (m_session.number(std::string(stock) + "Obtainable") < 0)
            return false;
        // Only a store is weighed: an object that hides nothing stands on
        // a way, maybe one a goal takes, whose price the goals' need then
        // counts.  What a store hides may pay its price back.
        bool store = false;
        const JsonValue pickups = m_session.value("pickups");
        for (size_t i = 0; i < pickups.size(); ++i)
        {
            const JsonValue& pickup = *pickups.at(i);
            if (pickup.find("point")->asNumber() != object.find("point")->asNumber())
                continue;
            if (pickup.find("template")->asText() == std::string("resource_") + stock)
                return false;
            store = true;
        }
        return store;
    }
    return false;
}

bool CPatientPlayer::onlyUpgradedCampReaches() const
{
    const JsonValue buildings = m_session.value("buildings");
    bool firstCamp = false;
    for (size_t i = 0; i < buildings.size(); ++i)
    {
        const JsonValue& camp = *buildings.at(i);
        firstCamp = firstCamp || (!camp.find("buildPlace")->asBool() && camp.find("kind")->asNumber() == 2 &&
                                  camp.find("level")->asNumber() < 2);
    }
    // Where something grows the groves back, or no bound of the wood is
    // known, the first camp brings the wood in time too.
    if (!firstCamp || m_session.number("woodObtainable") < 0)
        return false;
    // The harvests the groves still hold (none under roots).
    double harvests = 0;
    const JsonValue fields = m_session.value("fields");
    for (size_t i = 0; i < fields.size(); ++i)
    {
        const JsonValue& field = *fields.at(i);
        if (field.find("type")->asNumber() == 1 && field.find("looks")->asText().find("roots") == std::string::npos)
            harvests += std::clamp(3 - field.find("stage")->asNumber(), 0.0, 3.0);
    }
    const double lacks = goalLacks("wood");
    return harvests * kFirstCampLoad < lacks && harvests * kUpgradedCampLoad >= lacks;
}

bool CPatientPlayer::upgradeCamp()
{
    CSession& s = m_session;
    const JsonValue buildings = s.value("buildings");
    for (size_t i = 0; i < buildings.size(); ++i)
    {
        const JsonValue& camp = *buildings.at(i);
        if (camp.find("buildPlace")->asBool() || camp.find("kind")->asNumber() != 2 ||
            camp.find("level")->asNumber() >= 2 || s.number("stock.gold") < kCampUpgradeGold ||
            s.number("stock.food") < kCampUpgradeFood)
            continue;
        if (due("camp upgrade", 3000))
        {
            if (s.act("press " + camp.find("name")->asText()))
                s.act("click upgrade_lumber" + std::to_string(static_cast<int>(camp.find("point")->asNumber())));
            s.act("mouse up 683 760");
        }
        return true;
    }
    return false;
}

void CPatientPlayer::upgradeFarmForCrews()
{
    CSession& s = m_session;
    if (m_shortCrews.empty() || !due("farm upgrade", 5000))
        return;
    const JsonValue buildings = s.value("buildings");
    for (size_t i = 0; i < buildings.size(); ++i)
    {
        const JsonValue& farm = *buildings.at(i);
        if (farm.find("buildPlace")->asBool() || farm.find("kind")->asNumber() != 0 ||
            farm.find("level")->asNumber() >= 2)
            continue;
        if (s.act("press " + farm.find("name")->asText()))
            s.act("click upgrade_farm" + std::to_string(static_cast<int>(farm.find("point")->asNumber())));
        s.act("mouse up 683 760");
        return;
    }
}

double CPatientPlayer::goalStock() const
{
    double total = 0;
    for (const std::string& stock : m_wants)
        total += m_session.number("stock." + stock);
    return total;
}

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

void waitPatiently(CSession& session, CPatientPlayer& player, double deadline)
{
    while (session.time() < deadline && !session.over())
    {
        player.look();
        session.tick(kLookMs);
    }
}
} // namespace game::runner
