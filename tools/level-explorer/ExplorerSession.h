#pragma once
// What the explorer's players share: a play of the level in the runner with
// what a player's eyes read from it, and the presses every player makes.

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tools/level-explorer/ChildHeap.h"
#include "tools/level-explorer/LevelExplorer.h"
#include "tools/level-runner/PlayVerdict.h"
#include "tools/level-runner/RunnerScript.h"

namespace game::runner
{
// The point a player presses to take the next line of a dialog.
inline constexpr const char* kDialogPress = "mouse press 683 760";
// Where a player presses Continue on the last level's closing card.
inline constexpr const char* kClosingPress = "mouse press 683 556";
// How long the patient player lets pass between two looks at the level.
inline constexpr unsigned kLookMs = 1000;
// The build menu's entries.
inline constexpr const char* kMenuEntries[] = {"farm", "mill",      "mine", "lumbercamp",
                                               "sun",  "lightning", "wind", "snow"};
// The build menu's entries by building kind (4 is the main altar).
inline constexpr const char* kBuildingKinds[] = {"farm", "mill",      "lumbercamp", "mine", "",
                                                 "sun",  "lightning", "wind",       "snow"};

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
        // The trace gives the time the command began (a press rests the
        // pointer first) and the stock it left, and the command as a line
        // the runner plays again after a wait for that time.
        const double began = time();
        const bool done = m_runner.runOne(command, out, error);
        if (m_trace && command.kind != SCommand::Kind::Expect && command.kind != SCommand::Kind::Tick)
            std::fprintf(stderr, "[%9.3f s] food %g gold %g wood %g: %s%s%s\n", began / 1000, number("stock.food"),
                         number("stock.gold"), number("stock.wood"), scriptLine(command).c_str(), done ? "" : " -- ",
                         error.c_str());
        if (m_recorded && done && command.kind != SCommand::Kind::Expect && command.kind != SCommand::Kind::Tick)
            m_recorded->emplace_back(began, scriptLine(command));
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
    // Every goal on the panel is met.
    bool goalsMet() const { return m_runner.allObjectivesComplete(); }
    // Won: the level's results are on screen, the level completed.
    bool won() const { return flag("end.resultsOpened") && flag("results.completed"); }
    // The game has told the player, with its notice on screen, that the
    // level can no longer be won.
    bool told() const { return !text("lostNotice").empty(); }
    // A player's line is over: the level ended, its goals are met, or it is
    // told lost.
    bool over() const { return ended() || goalsMet() || told(); }

    size_t cueCount() const { return m_runner.getCuesPlayed().size(); }
    bool cueSince(size_t from, const std::string& cue) const
    {
        const auto& cues = m_runner.getCuesPlayed();
        return std::find(cues.begin() + static_cast<std::ptrdiff_t>(std::min(from, cues.size())), cues.end(), cue) !=
               cues.end();
    }
    double stockTotal() const { return number("stock.food") + number("stock.gold") + number("stock.wood"); }
    // Presses made only to look around (and thrown away) stay out of the trace.
    void quiet() { m_trace = false; }
    // Every line done from now on (but ticks and expectations) is added to
    // lines with the level's clock when it began, as a play repeats it;
    // null stops it.
    void record(std::vector<std::pair<double, std::string>>* lines) { m_recorded = lines; }

private:
    static SRunnerOptions withPlayer(SRunnerOptions options)
    {
        options.player = true;
        // The players read the level many times between their moves and
        // change it only through the runner.
        options.keepLookups = true;
        // Every line plays as in a process of its own, whatever the process
        // played before this session.
        options.freshGame = true;
        return options;
    }

    CLevelRunner m_runner;
    // Every line played, on standard error (KETRA_EXPLORER_TRACE set).
    bool m_trace = std::getenv("KETRA_EXPLORER_TRACE") != nullptr;
    std::vector<std::pair<double, std::string>>* m_recorded = nullptr;
};

// A price text of the build menu ("5", or "" for none) as a number.
double priceOf(const JsonValue& entry, const char* resource);

// Opens the build menu of each free build place in turn and hands each
// building it offers to `offer` (the place's name, the menu entry's kind and
// the entry itself, prices and all); the pointer is let go after each place.
void forEachOffer(CSession& session,
                  const std::function<void(const std::string& place, const char* kind, const JsonValue& entry)>& offer);

// Presses the map object as often as it takes more workers; false when the
// first press was refused.
bool pressObjectFully(CSession& session, size_t index);

// Every worker at home sent to the fields no enemy holds, in turns, up to
// three a field; the fields of the kinds in first before the others, and
// none of the kinds held back (0 food, 1 wood, 2 gold).
// A field that refused a worker (its way is shut) is left alone for a while
// when refused is given: the time it may be pressed again, by name; the
// fields named in waiting are left alone this time.
void harvestFields(CSession& session, const std::set<int>& first = {}, const std::set<int>& heldBack = {},
                   std::map<std::string, double>* refused = nullptr, const std::set<std::string>& waiting = {});

// Whether some field of the kind can be harvested now.
bool harvestable(const CSession& session, int type);

// Whether some build place is free.
bool freePlace(const CSession& session);

// Demolishes a building (an entry of "buildings") through its own delete
// control, which shows beside it once it is selected; false when the
// building has none or the press was refused.
bool demolishBuilding(CSession& session, const JsonValue& building);

// The point a building or build place is named after ("4build1", "4" and
// "19" for the place a building left), or -1.
int pointOf(const std::string& name);

// The name of the free build place at a point, or "" when none is free there.
std::string freePlaceAt(const CSession& session, int point);

// The building standing at a point, by its entry in "buildings".
bool buildingAt(const CSession& session, int point, JsonValue& found);

// Whether text ends with end (and is longer).
bool endsWith(const std::string& text, const std::string& end);

// Whether the map object at an index waits for a press.
bool objectWaits(const CSession& session, size_t index);

// The stone switches the castle's workers stand on, when every worker out
// is at work on one and none is at home; false when any is elsewhere.
bool everyWorkerOnASwitch(const CSession& session, std::vector<std::string>& switches);

// What the level shows now: won, told, or stuck with what stands.
// Where goals are all met, the results are waited for first, as long as
// runner::resultsWaitMs gives (longer while a closing scene plays): a level
// that does not show them then is stuck.
SOpeningResult verdictOf(CSession& session);

// A result as one line of text, to come back from the process that played it.
std::string toText(const SOpeningResult& result);

// The result a text of toText holds; stuck when it holds none.
SOpeningResult fromText(const std::string& text);

// The opening's own line: nothing more is pressed (the dialogs that stop
// the level are closed) until the game says the level is lost, it ends or
// the time runs out.
void idle(CSession& session, double deadline);

// Writes the whole text into the pipe's end `fd`, a part at a time, as far
// as the reader takes it.
inline void writeWhole(int fd, const std::string& text)
{
    for (size_t written = 0; written < text.size();)
    {
        const ssize_t part = write(fd, text.data() + written, text.size() - written);
        if (part < 0 && errno == EINTR)
            continue;
        if (part <= 0)
            break;
        written += static_cast<size_t>(part);
    }
}

// The processes forked for work that ended before they told what they
// found (a crash, a sanitizer's report), in this process and the ones it
// waited for: a line lost so is never taken for a line played.
inline unsigned& lostProcesses()
{
    static unsigned lost = 0;
    return lost;
}

// Runs work in a process forked from this one, which holds the level as it
// stands: the work plays on in its own copy and the level here stays as it
// was.  The text work returns comes back; empty when no process could be
// started or it ended without one, which is counted in lostProcesses()
// and said on standard error.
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
        enterChildHeap();
        // It ends with the process that waits for it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        close(ends[0]);
        const std::string text = work();
        writeWhole(ends[1], text);
        close(ends[1]);
        std::fflush(nullptr);
        // A process of its own that was lost makes this one count as lost
        // too, up to the level's process.
        std::_Exit(lostProcesses() == 0 ? 0 : 1);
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
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    {
        ++lostProcesses();
        if (WIFSIGNALED(status))
            std::fprintf(stderr, "nimbara-level-explorer: a line's process ended on signal %d\n", WTERMSIG(status));
        else
            std::fprintf(stderr, "nimbara-level-explorer: a line's process ended with exit code %d\n",
                         WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    }
    return text;
}
} // namespace game::runner
