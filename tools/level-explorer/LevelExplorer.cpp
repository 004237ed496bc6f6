#include "tools/level-explorer/LevelExplorer.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include "tools/level-explorer/DirectLine.h"
#include "tools/level-explorer/ExplorerSession.h"
#include "tools/level-explorer/PatientPlayer.h"
#include "tools/level-explorer/PlanFollower.h"
#include "tools/level-explorer/RandomPlayer.h"

namespace game::runner
{
namespace
{
// A game time in whole seconds where it is whole ("30 s", "2.5 s").
std::string secondsText(unsigned ms)
{
    std::ostringstream out;
    out << ms / 1000.0 << " s";
    return out.str();
}

// Plays an opening or a second purchase: its own play, or its presses (a
// map object's as often as it takes workers); Won when they were done, else
// why not.
EOpeningVerdict pressAll(CSession& session, const SOpening& opening, std::vector<std::string>& bought,
                         std::string& failed)
{
    if (opening.play)
        return opening.play(session, bought, failed);
    const std::vector<std::string>& lines = opening.lines;
    const size_t cues = session.cueCount();
    const double stock = session.stockTotal();
    for (const std::string& line : lines)
    {
        const bool done =
            opening.object >= 0 ? pressObjectFully(session, static_cast<size_t>(opening.object)) : session.act(line);
        if (!done)
        {
            failed = "refused: " + line;
            return EOpeningVerdict::Unavailable;
        }
    }
    if (!lines.empty() && session.cueSince(cues, "Need_Resource") && session.stockTotal() == stock)
        return EOpeningVerdict::Unaffordable;
    return EOpeningVerdict::Won;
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
    const size_t index = object ? static_cast<size_t>(second.object) : 0;
    // "press <place>", "click <entry>_build": the place by its point, as a
    // place a building has left is named by its point alone.
    const int point = building ? pointOf(second.lines.front().substr(6)) : -1;
    const std::string entry = building ? second.lines[1].substr(6, second.lines[1].size() - 12) : std::string();
    failed = "no longer offered";
    // The stock at its highest, and when it got there: a stock that has
    // long stopped growing will not pay for it.
    double most = -1, grewAt = session.time();
    constexpr double kStalledMs = 60000;
    while (session.time() < until && session.time() - grewAt < kStalledMs && !session.over())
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
            std::vector<std::string> bought;
            pressAll(session, second, bought, why);
            if (session.length("warriors") > warriors || session.number("warriorCount") > trained)
                return EOpeningVerdict::Won;
            session.act("mouse up 683 760");
        }
        harvestFields(session, {}, {}, &refused);
        session.tick(kLookMs);
    }
    failed = session.time() < until && !session.over() ? "the stock stopped growing short of it"
                                                       : "the stock did not pay for it in time";
    return EOpeningVerdict::Unaffordable;
}
// Where the game has said on this line that the level can no longer be
// won, the player presses Go on and the patient player plays on for the
// rest of the line's time: a win there, or every goal met, shows the notice
// was wrong, and the line's verdict says so.
void playOnAfterNotice(CSession& session, const std::set<std::string>& offered, double deadline,
                       SOpeningResult& verdict)
{
    if (verdict.verdict != EOpeningVerdict::Told)
        return;
    const double toldAt = verdict.gameMs;
    const std::string notice = session.text("lostNotice");
    ++verdict.playedOn;
    if (!session.act("press NoButton"))
        return;
    // The notice closes with its transition.
    for (const double until = session.time() + 2000; session.told() && session.time() < until;)
        session.tick(kLookMs / 4);
    CPatientPlayer player(session);
    player.readGoals(offered);
    waitPatiently(session, player, deadline);
    const SOpeningResult after = verdictOf(session);
    if (after.verdict != EOpeningVerdict::Won && !after.unended)
        return;
    std::ostringstream how;
    how << "told at " << toldAt / 1000 << " s \"" << notice << "\", then after Go on "
        << (after.verdict == EOpeningVerdict::Won ? "won" : "every goal met") << " at " << after.gameMs / 1000
        << " s by the patient player";
    verdict.verdict = EOpeningVerdict::Stuck;
    verdict.wrongNotice = true;
    verdict.gameMs = after.gameMs;
    verdict.how = how.str();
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
    // The lines, each in a process forked from this one, load scenes of
    // their own (a dialog, the results) and name what they hold: room made
    // here for as many names again keeps each line from rebuilding the
    // whole name table in its own copy.
    ketra::core::CNameIdRegistry& names = ketra::core::CNameIdRegistry::getInstance();
    names.reserve(2 * static_cast<size_t>(names.getLastId()) + 4096);
    m_goldMs = session.number("timings.gold");
    openings.push_back({.name = "fields"});
    for (unsigned pauseMs : m_options.pausesMs)
        openings.push_back({.name = "pause " + secondsText(pauseMs), .pauseMs = pauseMs});
    // The presses below leave the level as it was but for the pointer's
    // rests: they are made in a process of their own.
    std::istringstream found(forked([&] {
        session.quiet();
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
        forEachOffer(session, [&](const std::string& place, const char* kind, const JsonValue& entry) {
            out << "building " << kind << ' ' << place << ' '
                << (entry.find("enabled") && entry.find("enabled")->asBool()) << '\n';
        });
        // Each field a worker takes a press for, one harvest.
        const JsonValue fields = session.value("fields");
        for (size_t i = 0; i < fields.size() && !m_options.firstMovePausesMs.empty(); ++i)
        {
            const JsonValue& field = *fields.at(i);
            const std::string name = field.find("name")->asText();
            const std::string refusals = "fields." + std::to_string(i) + ".refusals";
            const double before = session.number(refusals);
            if (!field.find("blocked")->asBool() && field.find("stage")->asNumber() < 3 &&
                session.act("press " + name) && session.number(refusals) == before)
                out << "harvest " << name << '\n';
        }
        return out.str();
    }));
    std::string what;
    // The single purchases and harvests a person may make first, each then
    // followed by the pauses after a first move.
    std::vector<SOpening> firstMoves;
    while (found >> what)
    {
        if (what == "harvest")
        {
            std::string field;
            found >> field;
            firstMoves.push_back({.name = "harvest " + field, .lines = {"press " + field}});
            continue;
        }
        if (what == "object")
        {
            std::string name;
            size_t index = 0;
            found >> name >> index;
            openings.push_back(
                {.name = name, .lines = {"press " + name}, .kind = "object", .object = static_cast<int>(index)});
        }
        else if (what == "warrior")
        {
            std::string castle;
            found >> castle;
            openings.push_back(
                {.name = "warrior", .lines = {"press " + castle, "click add_warrior"}, .kind = "warrior"});
        }
        else if (what == "building")
        {
            std::string kind, place;
            bool enabled = false;
            found >> kind >> place >> enabled;
            m_offered.insert(kind);
            openings.push_back({.name = kind + " on " + place,
                                .lines = {"press " + place, "click " + kind + "_build", "mouse up 683 760"},
                                .affordable = enabled,
                                .kind = "building " + kind});
        }
        if (what != "harvest")
            firstMoves.push_back(openings.back());
    }
    // Each move with its pauses one after another: the explorer plays the
    // move once and the pauses in turn from it (playPauses).
    for (const SOpening& move : firstMoves)
        for (unsigned pauseMs : m_options.firstMovePausesMs)
        {
            SOpening paused = move;
            paused.name += ", then " + secondsText(pauseMs);
            paused.kind = kThenPause;
            paused.pauseMs = pauseMs;
            openings.push_back(std::move(paused));
        }
    return true;
}

SOpeningResult CLevelExplorer::playDirect()
{
    if (!m_state)
        return {EOpeningVerdict::Unavailable, 0, "the level is not open", -1};
    CSession& session = m_state->session;
    // A win past the gold time says nothing of a win too quick: no way
    // plays on beyond it.
    return playDirectLine(session, m_offered,
                          session.time() + session.number("timings.gold") - session.number("elapsed"));
}

SOpening CLevelExplorer::randomOpening(unsigned seed)
{
    return {.name = "random " + std::to_string(seed),
            .kind = "random",
            .play = [seed](CSession& session, std::vector<std::string>& bought, std::string&) {
                CRandomPlayer(session, seed).play(bought);
                return EOpeningVerdict::Won;
            }};
}

SOpeningResult CLevelExplorer::play(const SOpening& opening)
{
    return playFrom(opening, nullptr, {opening.pauseMs}).front().first;
}

SOpeningResult CLevelExplorer::playPair(const SOpening& opening, const SOpening& second)
{
    return playFrom(opening, &second, {opening.pauseMs}).front().first;
}

std::vector<std::pair<SOpeningResult, double>> CLevelExplorer::playPauses(const SOpening& opening,
                                                                          const std::vector<unsigned>& pausesMs)
{
    return playFrom(opening, nullptr, pausesMs);
}

std::vector<std::pair<SOpeningResult, double>> CLevelExplorer::playFrom(const SOpening& opening, const SOpening* second,
                                                                        const std::vector<unsigned>& pausesMs)
{
    if (!m_state)
        return std::vector<std::pair<SOpeningResult, double>>(
            pausesMs.size(), {{EOpeningVerdict::Unavailable, 0, "the level is not open", -1}, 0.0});
    // The lines, by their place in the list: 0 the patient player, 1 the
    // patient player who saves first, then each plan, then the hoarding
    // patient player and the careful one.  Those that have won most on
    // this level go first.
    constexpr int kPatient = 2;
    const int hoarding = kPatient + static_cast<int>(m_options.plans.size());
    const int careful = hoarding + 1;
    std::vector<int> order;
    auto orderLines = [&] {
        order.clear();
        for (int line = 0; line <= careful; ++line)
            order.push_back(line);
        // A random opening keeps the list's order, so that playing it again
        // alone by its seed tries its lines as the whole run did.
        if (opening.kind != "random")
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return m_wins[a] > m_wins[b]; });
    };
    orderLines();
    auto lineName = [&](int line) {
        return line == 0          ? std::string("patient")
               : line == 1        ? std::string("patient, saving first")
               : line == hoarding ? std::string("patient, hoarding")
               : line == careful  ? std::string("patient, careful")
                                  : m_options.plans[static_cast<size_t>(line - kPatient)].first;
    };
    CSession& session = m_state->session;
    // The lines play up to the bronze time and the margin, later by the
    // time the opening itself took (a pause, a random player's presses).
    const double firstDeadline = session.number("timings.bronze") + m_options.marginMs;
    double deadline = firstDeadline;
    // What the opening and the second purchase pressed to buy something.
    std::vector<std::string> bought = opening.lines;
    // The opening's presses, its pause and the second purchase: Won when
    // the lines may start.
    auto prepare = [&](SOpeningResult& early) {
        const double start = session.time();
        early.verdict = pressAll(session, opening, bought, early.how);
        for (const double until = session.time() + opening.pauseMs;
             early.verdict == EOpeningVerdict::Won && session.time() < until && !session.over();)
        {
            session.closeDialogs();
            session.tick(std::min<unsigned>(kLookMs, static_cast<unsigned>(until - session.time())));
        }
        deadline += session.time() - start;
        if (early.verdict == EOpeningVerdict::Won && second)
        {
            early.verdict = buyWhenPaid(session, *second, session.number("timings.bronze"), early.how);
            bought.insert(bought.end(), second->lines.begin(), second->lines.end());
        }
        return early.verdict == EOpeningVerdict::Won;
    };
    auto playLine = [&](int line) {
        // With the trace on, each line played is headed by its name.
        if (std::getenv("KETRA_EXPLORER_TRACE"))
            std::fprintf(stderr, "--- %s%s%s: %s\n", opening.name.c_str(), second ? " + " : "",
                         second ? second->name.c_str() : "", lineName(line).c_str());
        CPatientPlayer player(session);
        player.readGoals(m_offered);
        player.m_saving = line == 1;
        player.m_hoarding = line == hoarding;
        player.m_careful = line == careful;
        // A plan presses the fields itself.
        if (line >= kPatient && line < hoarding)
            followPlan(session, m_options.plans[static_cast<size_t>(line - kPatient)].second, deadline, bought);
        waitPatiently(session, player, deadline);
        SOpeningResult verdict = verdictOf(session);
        playOnAfterNotice(session, m_offered, deadline, verdict);
        verdict.line = line;
        return verdict;
    };
    // A line is played in a process of its own; where what comes before
    // the lines takes long (a pair's wait for its second purchase, an
    // opening's own play) it is played once in a process whose own
    // processes play the lines, else again before each line.
    const bool shared = second != nullptr || opening.pauseMs > 0 || opening.play;
    auto playAll = [&](bool prepared) {
        // An opening's own play that ended the level, or on which the game
        // told it lost, has its verdict there.
        if (prepared && (session.over()))
        {
            SOpeningResult own = verdictOf(session);
            playOnAfterNotice(session, m_offered, deadline, own);
            if (own.verdict != EOpeningVerdict::Stuck)
                own.how = "own line";
            else if (own.unended || own.wrongNotice)
                own.how = "own line: " + own.how;
            return own;
        }
        SOpeningResult stuck;
        unsigned playedOn = 0;
        for (int line : order)
        {
            SOpeningResult tried = fromText(forked([&] {
                SOpeningResult early;
                if (!prepared && !prepare(early))
                    return toText(early);
                return toText(playLine(line));
            }));
            playedOn += tried.playedOn;
            tried.playedOn = playedOn;
            if (tried.verdict == EOpeningVerdict::Unavailable || tried.verdict == EOpeningVerdict::Unaffordable ||
                tried.verdict == EOpeningVerdict::Won)
            {
                if (tried.verdict == EOpeningVerdict::Won)
                    tried.how = lineName(line);
                return tried;
            }
            // A line whose goals were met and whose level did not end, or
            // which was won after the game said it no longer could be, is
            // stuck, whatever the other lines do.
            if (tried.unended || tried.wrongNotice)
            {
                tried.how = lineName(line) + ": " + tried.how;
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
            SOpeningResult verdict = verdictOf(session);
            playOnAfterNotice(session, m_offered, deadline, verdict);
            return toText(verdict);
        }));
        own.playedOn += playedOn;
        if (own.verdict != EOpeningVerdict::Stuck)
        {
            if (own.verdict == EOpeningVerdict::Won || own.verdict == EOpeningVerdict::Told)
                own.how = "own line";
            return own;
        }
        if (own.unended || own.wrongNotice)
        {
            own.how = "own line: " + own.how;
            return own;
        }
        stuck.verdict = EOpeningVerdict::Stuck;
        stuck.gameMs = own.gameMs;
        stuck.playedOn = own.playedOn;
        return stuck;
    };
    auto counted = [&](const SOpeningResult& result) {
        if (result.verdict == EOpeningVerdict::Won && result.line >= 0)
            ++m_wins[result.line];
    };
    if (pausesMs.size() < 2)
    {
        const SOpeningResult result = shared ? fromText(forked([&] {
            SOpeningResult early;
            return toText(prepare(early) ? playAll(true) : early);
        }))
                                             : playAll(false);
        counted(result);
        return {{result, 0.0}};
    }
    // Pauses of different lengths after the same presses: the presses are
    // made once, and the pause's loop runs on for the longest; a shorter
    // pause parts from it, in a process of its own, where its own loop
    // would tick otherwise (its last, shorter tick) or end.  Each pause's
    // lines are played in turn, as they would be one opening after the
    // other, with the lines that won so far first.  Each result comes with
    // the CPU time it took (the presses and the pause with the first).
    std::istringstream texts(forked([&] {
        std::ostringstream out;
        double cpuBefore = cpuSeconds();
        const double start = session.time();
        SOpeningResult early;
        early.verdict = pressAll(session, opening, bought, early.how);
        if (early.verdict != EOpeningVerdict::Won)
        {
            for (size_t i = 0; i < pausesMs.size(); ++i)
                out << (i == 0 ? cpuSeconds() - cpuBefore : 0.0) << ' ' << toText(early) << '\n';
            return out.str();
        }
        const double from = session.time();
        const double longest = from + pausesMs.back();
        auto pauseUntil = [&](double until) {
            while (session.time() < until && !session.over())
            {
                session.closeDialogs();
                session.tick(std::min<unsigned>(kLookMs, static_cast<unsigned>(until - session.time())));
            }
        };
        auto playPause = [&](size_t i) {
            pauseUntil(from + pausesMs[i]);
            deadline = firstDeadline + session.time() - start;
            orderLines();
            return playAll(true);
        };
        auto finished = [&](const SOpeningResult& result) {
            counted(result);
            const double cpu = cpuSeconds();
            out << cpu - cpuBefore << ' ' << toText(result) << '\n';
            cpuBefore = cpu;
        };
        size_t next = 0;
        for (;;)
        {
            // Each shorter pause whose loop would now do other than the
            // longest's parts here.
            for (; next + 1 < pausesMs.size(); ++next)
            {
                const double until = from + pausesMs[next];
                const bool same = session.time() < until && !session.over() &&
                                  std::min<unsigned>(kLookMs, static_cast<unsigned>(until - session.time())) ==
                                      std::min<unsigned>(kLookMs, static_cast<unsigned>(longest - session.time()));
                if (same)
                    break;
                finished(fromText(forked([&] { return toText(playPause(next)); })));
            }
            if (session.time() >= longest || session.over())
                break;
            session.closeDialogs();
            session.tick(std::min<unsigned>(kLookMs, static_cast<unsigned>(longest - session.time())));
        }
        finished(playPause(pausesMs.size() - 1));
        return out.str();
    }));
    std::vector<std::pair<SOpeningResult, double>> results;
    for (std::string text; results.size() < pausesMs.size();)
    {
        double cpu = 0;
        SOpeningResult result;
        if (std::getline(texts, text))
        {
            std::istringstream line(text);
            line >> cpu;
            line.get();
            std::getline(line, text);
            result = fromText(text);
        }
        else
            result = fromText("");
        counted(result);
        results.emplace_back(result, cpu);
    }
    return results;
}

// The CPU time of this process and of its children that have ended, in
// seconds.
double cpuSeconds()
{
    double total = 0;
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN})
    {
        rusage usage{};
        getrusage(who, &usage);
        total += static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    return total;
}
} // namespace game::runner
