/*
 * Reads the level through a session's looked-up values and acts on it with the press lines a
 * player would use. Most helpers look first and press after: lists such as the fields are read
 * once a call, while counts that a press changes are asked for again by path. When a line is over,
 * verdictOf sums it up, and toText and fromText carry that result from the forked process to the
 * one waiting for it.
 */
#include "tools/level-explorer/ExplorerSession.h"

namespace game::runner
{
double priceOf(const JsonValue& entry, const char* resource)
{
    const JsonValue* found = entry.find(resource);
    return found ? std::atof(found->asText().c_str()) : 0;
}

void forEachOffer(CSession& session,
                  const std::function<void(const std::string& place, const char* kind, const JsonValue& entry)>& offer)
{
    const JsonValue buildings = session.value("buildings");
    for (size_t i = 0; i < buildings.size(); ++i)
    {
        const JsonValue& place = *buildings.at(i);
        const std::string name = place.find("name")->asText();
        // The press comes last in the test, so taken or disabled places are not pressed. It must
        // succeed before hud.menu is read, as the menu wanted is that of the place just pressed.
        if (!place.find("buildPlace")->asBool() || !place.find("enabled")->asBool() || !session.act("press " + name))
            continue;
        const JsonValue menu = session.value("hud.menu");
        for (const char* kind : kMenuEntries)
            if (const JsonValue* entry = menu.find(kind);
                entry && entry->find("closed") && !entry->find("closed")->asBool())
                offer(name, kind, *entry);
        session.act("mouse up 683 760");
    }
}

bool pressObjectFully(CSession& session, size_t index)
{
    const std::string line = "press_object " + std::to_string(index);
    const std::string requested = "objects." + std::to_string(index) + ".requested";
    if (!session.act(line))
        return false;
    // Up to two more presses, three in all. An accepted press is not enough to go on, the
    // requested count must rise too: going 1, 2, 2 ends the loop. The answer stays true, since the
    // first press was taken.
    for (int more = 0; more < 2; ++more)
    {
        const double before = session.number(requested);
        if (session.number("workersAtHome") < 1 || before < 1 || !session.act(line) ||
            session.number(requested) <= before)
            break;
    }
    return true;
}

void harvestFields(CSession& session, const std::set<int>& first, const std::set<int>& heldBack,
                   std::map<std::string, double>* refused, const std::set<std::string>& waiting)
{
    const JsonValue fields = session.value("fields");
    const JsonValue enemies = session.value("enemies");
    std::set<std::string> held;
    for (size_t i = 0; i < enemies.size(); ++i)
        if (const JsonValue* holds = enemies.at(i)->find("holdsField"); holds && holds->asBool())
            held.insert(enemies.at(i)->find("target")->asText());
    // Two passes put the preferred kinds first and drop the held-back ones: with first {2},
    // heldBack {0} and fields of types 0, 1, 2, the order becomes index 2, then 1. A kind in both
    // sets is held back.
    std::vector<size_t> order;
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < fields.size(); ++i)
        {
            const int type = static_cast<int>(fields.at(i)->find("type")->asNumber());
            if (!heldBack.count(type) && (first.count(type) > 0) == (pass == 0))
                order.push_back(i);
        }
    // Round r takes only a field with at most r workers marked or placed, which spreads workers
    // before doubling up. If each press adds one, four workers on three empty fields go one to
    // each, and the fourth to the first field in round 1.
    for (int round = 0; round < 3; ++round)
        for (size_t i : order)
        {
            if (session.number("workersAtHome") < 1)
                return;
            const JsonValue& field = *fields.at(i);
            const std::string name = field.find("name")->asText();
            const std::string at = "fields." + std::to_string(i) + ".";
            if (field.find("blocked")->asBool() || held.count(name) || waiting.count(name) ||
                field.find("stage")->asNumber() >= 3 ||
                session.number(at + "marked") + session.number(at + "placed") > round)
                continue;
            if (refused && refused->count(name) && (*refused)[name] > session.time())
                continue;
            const double refusals = session.number(at + "refusals");
            session.act("press " + name);
            // The refusal is read from the field's own counter, not from the result of act. A
            // field refused at 5000 is left alone until 25000 on the session's clock, in later
            // rounds as in later calls given the same map.
            if (refused && session.number(at + "refusals") > refusals)
                (*refused)[name] = session.time() + 20000;
        }
}

bool harvestable(const CSession& session, int type)
{
    const JsonValue fields = session.value("fields");
    for (size_t i = 0; i < fields.size(); ++i)
    {
        const JsonValue& field = *fields.at(i);
        // The same stage limit as in harvestFields, but enemies and workers at home are not looked
        // at, so true does not mean that a press would send someone.
        if (field.find("type")->asNumber() == type && !field.find("blocked")->asBool() &&
            field.find("stage")->asNumber() < 3)
            return true;
    }
    return false;
}

bool freePlace(const CSession& session)
{
    const JsonValue buildings = session.value("buildings");
    for (size_t i = 0; i < buildings.size(); ++i)
        if (buildings.at(i)->find("buildPlace")->asBool() && buildings.at(i)->find("enabled")->asBool())
            return true;
    return false;
}

bool demolishBuilding(CSession& session, const JsonValue& building)
{
    const int kind = static_cast<int>(building.find("kind")->asNumber());
    // Kinds 1 to 3 and 5 to 8 pass; a farm (0) and the main altar (4) are turned away before
    // anything is pressed.
    if (building.find("buildPlace")->asBool() || kind < 1 || kind > 8 || kind == 4)
        return false;
    // Kind 6 at point 4 gives delete_tower4, kind 2 there gives delete_lumber4.
    const std::string button = std::string(kind >= 5 ? "delete_tower" : "delete_lumber") +
                               std::to_string(static_cast<int>(building.find("point")->asNumber()));
    // The press must come first, as it brings up the delete control. The pointer is let go
    // afterwards whether or not the click worked.
    const bool done = session.act("press " + building.find("name")->asText()) && session.act("click " + button);
    session.act("mouse up 683 760");
    return done;
}

int pointOf(const std::string& name)
{
    size_t digits = 0;
    while (digits < name.size() && std::isdigit(static_cast<unsigned char>(name[digits])))
        ++digits;
    return digits == 0 ? -1 : std::atoi(name.substr(0, digits).c_str());
}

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

bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool everyWorkerOnASwitch(const CSession& session, std::vector<std::string>& switches)
{
    // The list is emptied before any return, but a false answer can leave the switches found so
    // far in it, so it counts only with true.
    switches.clear();
    if (session.number("workersAtHome") >= 1)
        return false;
    const JsonValue objects = session.value("objects");
    auto isSwitch = [&](const std::string& name) {
        for (size_t i = 0; i < objects.size(); ++i)
            if (objects.at(i)->find("name")->asText() == name)
                return objects.at(i)->find("class")->asText() == "GObjectStoneButtonNode";
        return false;
    };
    const JsonValue walkers = session.value("walkers");
    for (size_t i = 0; i < walkers.size(); ++i)
    {
        const JsonValue& walker = *walkers.at(i);
        const std::string target = walker.find("target")->asText();
        // One walker in another state or with another target settles it. With no walkers at all
        // the loop is skipped and the answer is true with an empty list.
        if (walker.find("state")->asText() != "Working" || !isSwitch(target))
            return false;
        switches.push_back(target);
    }
    return true;
}

bool objectWaits(const CSession& session, size_t index)
{
    const JsonValue objects = session.value("objects");
    if (index >= objects.size())
        return false;
    const JsonValue& object = *objects.at(index);
    return object.find("active")->asBool() && object.find("input")->asBool() && object.find("visible")->asBool() &&
           object.find("requested")->asNumber() == 0;
}

SOpeningResult verdictOf(CSession& session)
{
    SOpeningResult result;
    // Goals met count once the results open; a player waits for them,
    // pressing through what the level still says and the last level's
    // closing card.
    const double metAt = session.number("elapsed");
    const bool met = (session.goalsMet() || session.ended()) && !session.told();
    const double from = session.time();
    unsigned waitMs = runner::resultsWaitMs(session.number("end.holdBound"));
    while (met && !session.flag("end.resultsOpened") && session.time() < from + waitMs)
    {
        session.closeDialogs();
        if (session.flag("end.closingVisible"))
            session.act(kClosingPress);
        session.tick(250);
        // The bound is read again after each tick; max lets the wait grow but not shrink, and it
        // still counts from the time the wait began.
        waitMs = std::max(waitMs, runner::resultsWaitMs(session.number("end.holdBound")));
    }
    // Without a win the time is the level's clock, read after the wait; a win replaces it with the
    // results' own play time, which playDirectLine compares.
    result.gameMs = session.number("elapsed");
    if (session.won())
    {
        result.verdict = EOpeningVerdict::Won;
        result.gameMs = session.number("results.playTime");
    }
    else if (session.told())
        result.verdict = EOpeningVerdict::Told;
    else if (met && !session.flag("end.resultsOpened"))
    {
        result.verdict = EOpeningVerdict::Stuck;
        result.unended = true;
        std::ostringstream how;
        how << (session.goalsMet() ? "every goal met at " : "the level ended at ") << metAt / 1000
            << " s, and the results did not open within " << waitMs / 1000 << " s: level ended "
            << (session.ended() ? "yes" : "no") << ", may end " << (session.flag("end.mayEnd") ? "yes" : "no")
            << ", end started " << (session.flag("end.started") ? "yes" : "no") << ", final picture pending "
            << (session.flag("end.finalPicturePending") ? "yes" : "no") << ", clock at "
            << session.number("elapsed") / 1000 << " s; food " << session.number("stock.food") << " gold "
            << session.number("stock.gold") << " wood " << session.number("stock.wood");
        result.how = how.str();
    }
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

std::string toText(const SOpeningResult& result)
{
    // how goes last because it holds spaces: fromText takes the fields before it one by one and
    // the rest of the line as how. The order here must match the reading there.
    std::ostringstream out;
    out << static_cast<int>(result.verdict) << ' ' << result.gameMs << ' ' << result.line << ' ' << result.unended
        << ' ' << result.playedOn << ' ' << result.wrongNotice << ' ' << result.how;
    return out.str();
}

SOpeningResult fromText(const std::string& text)
{
    SOpeningResult result;
    std::istringstream in(text);
    int verdict = -1;
    if (!(in >> verdict >> result.gameMs >> result.line >> result.unended >> result.playedOn >> result.wrongNotice) ||
        verdict < 0 ||
        verdict > static_cast<int>(EOpeningVerdict::Unavailable))
    {
        // An empty text, as forked gives when no process could start, fails the first read and
        // ends here, as does a verdict number outside 0 to Unavailable.
        result.verdict = EOpeningVerdict::Stuck;
        result.how = "the process that played it ended without a verdict";
        return result;
    }
    result.verdict = static_cast<EOpeningVerdict>(verdict);
    // Drops the single space toText wrote before how, which getline would otherwise keep.
    in.get();
    std::getline(in, result.how);
    return result;
}

void idle(CSession& session, double deadline)
{
    while (session.time() < deadline && !session.over())
    {
        // Dialogs are closed before each step of 5000 ms. The deadline is tested only between
        // steps, so the line can run past it by a step.
        session.closeDialogs();
        session.tick(kLookMs * 5);
    }
}
} // namespace game::runner
