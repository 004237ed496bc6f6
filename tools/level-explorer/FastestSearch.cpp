/*
 * Plays a level over and over in forked processes to find a quicker win, then writes the best one
 * as a play for the runner. Each fork works on its own copy of the session, so a trial leaves the
 * parent's level where it stood and only its returned text comes back. searchFastest first ranks
 * the ways by how soon each wins alone, then has searchWay improve the leading ones by adding
 * presses that movesAt lists. searchWay is greedy: it commits a press once a trial to the end has
 * won sooner, and never takes one back. The session must be opened before the offers are read or a
 * way is played, and recording is switched off inside trials.
 */
#include "tools/level-explorer/FastestSearch.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "tools/level-explorer/DirectLine.h"
#include "tools/level-explorer/ExplorerSession.h"
#include "tools/level-explorer/PatientPlayer.h"

namespace game::runner
{
namespace
{
// What a warrior costs in food.
constexpr double kWarriorFood = 5;

// A press the search may add: its lines, or the map object it presses as
// often as the object takes workers.
struct SMove
{
    // Names the move for a reader; make works from the lines or the object.
    std::string name;
    std::vector<std::string> lines{};
    // An index into the session's "objects" list, or -1 for a move made by its lines. When it is
    // set, make ignores the lines, which movesAt leaves empty.
    int object = -1;
};

// A building a build place's menu offers, with its price.
struct SOffer
{
    // The place is kept by its point and looked up again by freePlaceAt for each list of moves,
    // since its name can change once a building has stood there.
    int point = -1;
    std::string entry;
    double food = 0, wood = 0, gold = 0;
};

// The buildings each free build place offers, and their prices, as the
// menus show them when the level opens (read in a process of its own: each
// press rests the pointer).
std::vector<SOffer> readOffers(CSession& session, std::set<std::string>& offered)
{
    // The offers return as words parted by spaces, one offer a line, because the child's memory is
    // lost when it ends. An entry's name must therefore be a single word.
    std::istringstream found(forked([&] {
        session.quiet();
        session.record(nullptr);
        std::ostringstream out;
        forEachOffer(session, [&](const std::string& place, const char* kind, const JsonValue& entry) {
            out << pointOf(place) << ' ' << kind << ' ' << priceOf(entry, "food") << ' ' << priceOf(entry, "wood")
                << ' ' << priceOf(entry, "gold") << '\n';
        });
        return out.str();
    }));
    std::vector<SOffer> offers;
    SOffer offer;
    while (found >> offer.point >> offer.entry >> offer.food >> offer.wood >> offer.gold)
    {
        // Filled here in the parent, from the text: an insert made in the child would not reach
        // the caller. A kind offered on several places is one name in the set but one offer for
        // each place.
        offered.insert(offer.entry);
        offers.push_back(offer);
    }
    return offers;
}

// Every press the search may add now.
std::vector<SMove> movesAt(const CSession& session, const std::vector<SOffer>& offers)
{
    std::vector<SMove> moves;
    // The stock is read once, so each move is judged against all of it. Two moves in the list may
    // each be affordable and not both together; the list is built anew after a press is kept.
    const double food = session.number("stock.food");
    const double wood = session.number("stock.wood");
    const double gold = session.number("stock.gold");
    const JsonValue enemies = session.value("enemies");
    std::set<std::string> held;
    std::vector<std::string> targets;
    for (size_t i = 0; i < enemies.size(); ++i)
    {
        const JsonValue& enemy = *enemies.at(i);
        // A field an enemy holds is left out of the harvests below. This is noted whatever the
        // enemy's state, unlike the choice of targets that follows.
        if (const JsonValue* holds = enemy.find("holdsField"); holds && holds->asBool())
            held.insert(enemy.find("target")->asText());
        if (enemy.find("state")->asNumber() != 3 && !enemy.find("hidden")->asBool() &&
            enemy.find("kind")->asText() != "birdman")
            targets.push_back(enemy.find("name")->asText());
    }
    // A harvest, queued at the castle for the next worker home.
    const JsonValue fields = session.value("fields");
    for (size_t i = 0; i < fields.size(); ++i)
    {
        const JsonValue& field = *fields.at(i);
        const std::string name = field.find("name")->asText();
        if (!field.find("blocked")->asBool() && field.find("stage")->asNumber() < 3 && !held.count(name))
            moves.push_back({"harvest " + name, {"press " + name}});
    }
    for (const SOffer& offer : offers)
    {
        // An empty name means the point has no free place now, so the offer is passed over but
        // stays in the list for a later look. The price must be covered in food, wood and gold
        // each: 10 wood too few is not made up by spare gold.
        const std::string place = freePlaceAt(session, offer.point);
        if (!place.empty() && offer.food <= food && offer.wood <= wood && offer.gold <= gold)
            moves.push_back({offer.entry + " on " + place,
                             {"press " + place, "click " + offer.entry + "_build", "mouse up 683 760"}});
    }
    const JsonValue objects = session.value("objects");
    for (size_t i = 0; i < objects.size(); ++i)
        if (objectWaits(session, i))
            moves.push_back({"object " + objects.at(i)->find("name")->asText(), {}, static_cast<int>(i)});
    const JsonValue pickups = session.value("pickups");
    for (size_t i = 0; i < pickups.size(); ++i)
    {
        const JsonValue& pickup = *pickups.at(i);
        if (pickup.find("visible")->asBool() && pickup.find("unclaimed")->asBool())
            moves.push_back({"pickup " + pickup.find("name")->asText(), {"press " + pickup.find("name")->asText()}});
    }
    // A level whose session has no warriorCount gets neither the training move nor the attacks.
    if (session.value("warriorCount").kind() != JsonValue::Kind::Null)
    {
        if (food >= kWarriorFood)
            moves.push_back(
                {"a warrior", {"press " + session.text("castle.name"), "click add_warrior", "mouse up 683 760"}});
        const JsonValue warriors = session.value("warriors");
        bool idle = false;
        for (size_t i = 0; i < warriors.size() && !idle; ++i)
            idle = warriors.at(i)->find("state")->asNumber() == 0;
        // Without an idle warrior the loop runs over an empty list, so no trial is spent on an
        // attack nobody could start.
        for (const std::string& target : idle ? targets : std::vector<std::string>())
            moves.push_back({"a warrior at " + target, {"click " + target}});
    }
    const JsonValue altar = session.value("mainAltar");
    if (altar.kind() == JsonValue::Kind::Object && !session.flag("mainAltar.broken"))
        for (const char* spell : {"speed", "grow", "attack"})
        {
            // A spell missing from the altar, or lacking either flag, counts as not ready.
            const JsonValue* entry = altar.find(spell);
            const JsonValue* shown = entry ? entry->find("shown") : nullptr;
            const JsonValue* enabled = entry ? entry->find("enabled") : nullptr;
            if (shown && shown->asBool() && enabled && enabled->asBool())
                moves.push_back({std::string("the ") + spell + " spell", {std::string("cast ") + spell}});
        }
    return moves;
}

// Makes a move's presses; false when one of them was refused.
bool make(CSession& session, const SMove& move)
{
    // An object takes as many presses as it has room for workers, which a fixed list of lines
    // could not say.
    if (move.object >= 0)
        return pressObjectFully(session, static_cast<size_t>(move.object));
    for (const std::string& line : move.lines)
        if (!session.act(line))
        {
            // A building's or a warrior's move ends with this mouse up, and a refusal before it
            // would leave it out.
            session.act("mouse up 683 760");
            return false;
        }
    return true;
}

// What a player sees change: the stock, who is at home, the buildings, the
// fields, the objects, the pickups, the enemies and warriors.
std::string signature(const CSession& session)
{
    // Compared as one text by searchWay, which looks for presses again when it differs. Anything
    // left out here, such as where an enemy stands, does not set off a new look by itself; the
    // everyMs limit covers those changes.
    std::ostringstream out;
    out << session.number("stock.food") << ' ' << session.number("stock.wood") << ' ' << session.number("stock.gold")
        << ' ' << session.number("workersAtHome") << ' ' << session.number("workers") << ' '
        << session.length("enemies") << ' ' << session.value("mainAltar").plainText();
    // A key an entry lacks adds nothing to the text, so lists whose entries differ in their keys
    // can share this helper.
    const auto add = [&](const char* list, std::initializer_list<const char*> keys) {
        const JsonValue entries = session.value(list);
        for (size_t i = 0; i < entries.size(); ++i)
            for (const char* key : keys)
                if (const JsonValue* found = entries.at(i)->find(key))
                    out << ' ' << found->plainText();
    };
    add("buildings", {"kind", "enabled"});
    add("fields", {"stage", "blocked"});
    add("objects", {"active", "requested", "visible"});
    add("pickups", {"visible", "unclaimed"});
    add("warriors", {"state"});
    return out.str();
}

// The direct player plays on until the level is over or its clock reaches
// until, four looks a second.
SOpeningResult playOut(CSession& session, CPatientPlayer& player, double until)
{
    // The player looks before each tick, so its presses fall at the current moment and the tick
    // then carries them on. Reaching until ends the play without a win, and verdictOf judges the
    // level as it stands there.
    while (!session.over() && session.number("elapsed") < until)
    {
        player.look();
        session.tick(kDirectLookMs);
    }
    return verdictOf(session);
}

// The line of a way, from where the session stands: what it came to, the
// presses added and the lines it played out.
struct SWayLine
{
    SOpeningResult result;
    unsigned added = 0;
    unsigned lines = 0;
    std::vector<std::pair<double, std::string>> recorded;
};

// Carries a line out of its fork: the result on the first line, the two counts on the second, then
// one recorded press a line with its time before a tab. The result's text must hold no line break,
// as fromWayText reads it with one getline.
std::string wayText(const SWayLine& line)
{
    std::ostringstream out;
    out << toText(line.result) << '\n' << line.added << ' ' << line.lines << '\n';
    for (const auto& [at, text] : line.recorded)
        out << at << '\t' << text << '\n';
    return out.str();
}

// Reads what wayText wrote, in the same order; a change to either needs the other changed too.
SWayLine fromWayText(const std::string& text)
{
    SWayLine line;
    std::istringstream in(text);
    std::string first;
    std::getline(in, first);
    line.result = fromText(first);
    in >> line.added >> line.lines;
    // Takes the line break left after the counts, which getline would otherwise return as an empty
    // first entry.
    in.get();
    // Splits at the first tab, so a tab within the press itself would be kept. A line without one
    // is skipped.
    for (std::string entry; std::getline(in, entry);)
        if (const size_t tab = entry.find('\t'); tab != std::string::npos)
            line.recorded.emplace_back(std::atof(entry.substr(0, tab).c_str()), entry.substr(tab + 1));
    return line;
}

// Searches from where the session stands with the direct player of one way
// (see FastestSearch.h); the session holds the line found.
SWayLine searchWay(CSession& session, const SDirectWay& way, const std::set<std::string>& offered,
                   const std::vector<SOffer>& offers, const SSearchOptions& search, double until,
                   std::vector<std::pair<double, std::string>>& recorded)
{
    SWayLine line;
    CPatientPlayer player(session);
    player.readGoals(offered);
    player.m_direct = way.style;
    // Plays one whole line in a fork, from the present moment to a win or to bound, with the move
    // made first if there is one. The player is copied with the session, so what it remembers in a
    // trial does not reach the real one.
    auto tryLine = [&](const SMove* move, double bound) {
        ++line.lines;
        return fromText(forked([&] {
            session.quiet();
            session.record(nullptr);
            // A refused move comes back as Unavailable, which the search passes over as it does
            // any line that did not win.
            if (move && !make(session, *move))
                return toText({EOpeningVerdict::Unavailable, 0, "refused", -1});
            return toText(playOut(session, player, bound));
        }));
    };
    const SOpeningResult direct = tryLine(nullptr, until);
    // A way that does not win by itself gives no time to beat, so nothing is searched from it.
    if (direct.verdict != EOpeningVerdict::Won)
    {
        line.result = direct;
        return line;
    }
    double best = direct.gameMs;
    std::string seen;
    double lookedAt = -1e12;
    unsigned atOnce = 0;
    // No press made at or after the best time could win sooner, so the search ends there.
    while (!session.over() && session.number("elapsed") < best)
    {
        const std::string now = signature(session);
        // Trials are costly, so they wait for a change in the signature or for everyMs to pass. At
        // the limit of presses the search is skipped once, the level ticks on, and the count
        // starts again from 0.
        if (atOnce < search.pressesAtOnce && (now != seen || session.time() - lookedAt >= search.everyMs))
        {
            seen = now;
            lookedAt = session.time();
            const std::vector<SMove> moves = movesAt(session, offers);
            const SMove* chosen = nullptr;
            // Each trial is bounded by the best so far. With the direct line at 60000 ms, a press
            // winning at 55000 becomes the choice; one that would win at 57000 is then cut off at
            // 55000, and one at 52000 takes its place.
            for (const SMove& move : moves)
                if (const SOpeningResult tried = tryLine(&move, best);
                    tried.verdict == EOpeningVerdict::Won && tried.gameMs < best)
                {
                    best = tried.gameMs;
                    chosen = &move;
                }
            if (chosen)
            {
                // Made in the session itself this time, where it is recorded; the trial has just
                // made the same press from the same state.
                make(session, *chosen);
                ++line.added;
                ++atOnce;
                // A signature is never empty, so this forces another look at this same moment, and
                // several presses can be added before the clock moves.
                seen.clear();
                continue;
            }
        }
        atOnce = 0;
        player.look();
        session.tick(kDirectLookMs);
    }
    line.result = verdictOf(session);
    // The level has now been played through in this process, and its own time is the one reported.
    // If it differs from the time its last trial gave, the text says so ahead of the way's name.
    if (line.result.verdict == EOpeningVerdict::Won && line.result.gameMs != best)
        line.result.how = "played again it won at " + std::to_string(line.result.gameMs) + " ms, not " +
                          std::to_string(best) + " ms; ";
    line.result.how += way.name;
    line.recorded = recorded;
    return line;
}

// The recorded lines as a play: a wait for the level's clock before each
// press made later than the one before.
std::string playText(int level, const SWayLine& line, double goldMs)
{
    std::ostringstream out;
    char head[400];
    std::snprintf(head, sizeof(head),
                  "# medal: gold\n"
                  "# Level %d's fastest line found: %s, with %u presses added where they won\n"
                  "# sooner; it wins at %.1f s, %.0f%% of the gold time.\n",
                  level, line.result.how.c_str(), line.added, line.result.gameMs / 1000,
                  100 * line.result.gameMs / goldMs);
    out << head;
    double last = 0;
    for (const auto& [at, text] : line.recorded)
    {
        // Presses at the same time share one wait. With the last press at 2000 and the next at
        // 3500, this writes "wait 2500 runnerTime >= 3500": the gap of 1500 plus 1000 to spare.
        if (at > last)
            out << "wait " << static_cast<long>(at - last) + 1000 << " runnerTime >= " << static_cast<long>(at) << '\n';
        last = std::max(last, at);
        out << text << '\n';
    }
    out << "wait 20000 end.resultsOpened == true\n";
    out << "expect results.playTime <= " << static_cast<long>(line.result.gameMs) << '\n';
    return out.str();
}
} // namespace

// Returns true even when nothing won; the caller tells that by an empty play. The parent's session
// stays at the opening throughout, so each way is tried and searched from the same start.
bool searchFastest(const SRunnerOptions& options, const SSearchOptions& search, SSearchResult& found,
                   std::string& error)
{
    CSession session(options);
    std::vector<std::pair<double, std::string>> recorded;
    // Set before the level opens. A fork running searchWay inherits both the session and this
    // list, and fills its own copy.
    session.record(&recorded);
    if (!session.open(error))
        return false;
    found.goldMs = session.number("timings.gold");
    std::set<std::string> offered;
    const std::vector<SOffer> offers = readOffers(session, offered);
    // No line is worth more than one won before the bronze time.
    const double until = session.number("timings.bronze");
    // The ways, fastest first, as the direct player plays them alone.
    // Where no way of the direct line wins, the patient player may.
    static const SDirectWay kPatient = {"the patient player", {}};
    std::vector<const SDirectWay*> players;
    for (const SDirectWay& way : directWays())
        players.push_back(&way);
    // The patient player is ranked beside the direct ways, so it can take one of the places to be
    // searched even when a direct way wins.
    players.push_back(&kPatient);
    std::vector<std::pair<double, const SDirectWay*>> ways;
    for (const SDirectWay* player : players)
    {
        const SDirectWay& way = *player;
        if (!wayApplies(way, session, offered))
            continue;
        const SOpeningResult alone = fromText(forked([&] {
            session.quiet();
            session.record(nullptr);
            CPatientPlayer player(session);
            player.readGoals(offered);
            player.m_direct = way.style;
            return toText(playOut(session, player, until));
        }));
        ++found.lines;
        if (alone.verdict == EOpeningVerdict::Won)
            ways.emplace_back(alone.gameMs, &way);
    }
    // Ways that win at the same time keep the order they were listed in, so the cut to search.ways
    // below does not vary between runs with equal results.
    std::stable_sort(ways.begin(), ways.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    if (ways.size() > search.ways)
        ways.resize(search.ways);
    found.result = {EOpeningVerdict::Stuck, 0, "neither the direct line nor the patient player won", -1};
    SWayLine best;
    for (const auto& tried : ways)
    {
        const SDirectWay& way = *tried.second;
        const SWayLine line = fromWayText(
            forked([&] { return wayText(searchWay(session, way, offered, offers, search, until, recorded)); }));
        found.lines += line.lines;
        // A tie keeps the line found first, which came from the way that was at least as fast
        // alone.
        if (line.result.verdict == EOpeningVerdict::Won &&
            (best.result.verdict != EOpeningVerdict::Won || line.result.gameMs < best.result.gameMs))
            best = line;
    }
    if (best.result.verdict == EOpeningVerdict::Won)
    {
        found.result = best.result;
        found.play = playText(options.level, best, found.goldMs);
    }
    return true;
}

// Works on a copy of the options, so the caller can reuse its own for the next level.
int searchLevel(const SRunnerOptions& options, const SSearchOptions& search, int level, const std::string& folder,
                std::FILE* out)
{
    SRunnerOptions runner = options;
    runner.level = level;
    SSearchResult found;
    std::string error;
    if (!searchFastest(runner, search, found, error))
    {
        std::fprintf(out, "level %d: does not open: %s\n", level, error.c_str());
        return 2;
    }
    if (found.play.empty())
    {
        std::fprintf(out, "level %d: no line found won (%u lines played): %s\n", level, found.lines,
                     found.result.how.c_str());
        return 1;
    }
    const std::filesystem::path path =
        std::filesystem::path(folder) / ("level" + std::to_string(level) + "-fastest.txt");
    // The temporary stream closes at the end of this statement, before the message is printed. An
    // earlier play of the same name is replaced, and the folder must already exist, as opening a
    // file does not create it.
    std::ofstream(path, std::ios::binary) << found.play;
    std::fprintf(out,
                 "level %d: fastest line found wins at %.1f s level time, %.1f%% of the gold time %.0f s (%s; %u lines "
                 "played): %s\n",
                 level, found.result.gameMs / 1000, 100 * found.result.gameMs / found.goldMs, found.goldMs / 1000,
                 found.result.how.c_str(), found.lines, path.string().c_str());
    return 0;
}
} // namespace game::runner
