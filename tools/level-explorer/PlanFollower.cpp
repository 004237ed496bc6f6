#include "tools/level-explorer/PlanFollower.h"

namespace game::runner
{
namespace
{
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

// A worker the opening sent onto a stone switch (or an order of its
// that sent him there later) stands there until he is called off, and the
// plan waits for him in vain.  While nobody is at home and every worker out
// stands on a switch the plan has not pressed, each is called off by a
// press on his switch, unless the plan's next press is of that switch (the
// plan calls him off itself, or wants him there).
void callOffParkedWorkers(CSession& session, const std::vector<SCommand>& commands, size_t at,
                          const std::set<std::string>& pressed)
{
    std::vector<std::string> held;
    if (!everyWorkerOnASwitch(session, held) ||
        std::any_of(held.begin(), held.end(), [&](const std::string& name) { return pressed.count(name) > 0; }))
        return;
    std::string next;
    for (size_t i = at; i < commands.size() && next.empty(); ++i)
        if (commands[i].kind == SCommand::Kind::Press || commands[i].kind == SCommand::Kind::Click)
            next = commands[i].node;
    for (const std::string& name : held)
        if (name != next)
            session.act("press " + name);
}

// The opening's building bought with `button` ("mill_build") still stands
// at the point, or its order is still under way there: the place is neither
// free nor taken by a building of another kind, standing or ordered (the
// opening may have pulled its building down and ordered another there).
bool standsFor(const CSession& session, int point, const std::string& button)
{
    if (!freePlaceAt(session, point).empty())
        return false;
    const std::string entry = button.substr(0, button.size() - std::string("_build").size());
    const auto ofKind = [&entry](double kind) {
        return kind >= 0 && kind < static_cast<double>(std::size(kBuildingKinds)) &&
               entry == kBuildingKinds[static_cast<size_t>(kind)];
    };
    JsonValue building;
    if (buildingAt(session, point, building))
        return ofKind(building.find("kind")->asNumber());
    // Not put up yet: the order waiting at the castle or its builder on the
    // way names the kind.
    for (const char* list : {"orders", "walkers"})
    {
        const JsonValue jobs = session.value(list);
        for (size_t i = 0; i < jobs.size(); ++i)
        {
            const JsonValue& job = *jobs.at(i);
            const JsonValue* target = job.find("target");
            const JsonValue* kind = job.find("kind");
            const JsonValue* work = job.find("job");
            if (work && work->asText() != "building")
                continue;
            if (target && kind && pointOf(target->asText()) == point)
                return ofKind(kind->asNumber());
        }
    }
    return true;
}
} // namespace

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
    // The switches the plan has pressed, and when the parked workers were
    // last looked at.
    std::set<std::string> pressed;
    double parkedLookedAt = -1e9;
    for (size_t at = 0; at < commands.size(); ++at)
    {
        SCommand command = commands[at];
        if (command.kind == SCommand::Kind::Press || command.kind == SCommand::Kind::Click)
            pressed.insert(command.node);
        if (session.over() || session.time() >= deadline)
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
            // the building taken down, its place free or taken by another
            // kind since) stands for nothing: the plan buys its own.
            if (same != bought.end() && endsWith(same->button, "_build") && same->point >= 0 &&
                !standsFor(session, same->point, same->button))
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
                    if (session.time() - parkedLookedAt >= 5000)
                    {
                        parkedLookedAt = session.time();
                        callOffParkedWorkers(session, commands, at, pressed);
                    }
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
} // namespace game::runner
