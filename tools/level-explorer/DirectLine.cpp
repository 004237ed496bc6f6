/*
 * Plays the level in a fixed list of ways and returns the fastest win, or the first played way's
 * result if none wins. Each way starts from the same session state, because its player runs in a
 * forked copy and only a line of text comes back. The best win so far shortens the time left to
 * later ways, so they must run one after another.
 */
#include "tools/level-explorer/DirectLine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "tools/level-explorer/ExplorerSession.h"
#include "tools/level-explorer/PatientPlayer.h"

namespace game::runner
{
const std::vector<SDirectWay>& directWays()
{
    // Ties go to the earlier entry, and the first one that applies gives the verdict when no way
    // wins, so the order here matters.
    static const std::vector<SDirectWay> ways = {
        {"direct, objects at once", {.on = true, .objectsAtOnce = true}},
        {"direct, stock goals first", {.on = true}},
        {"direct, objects at once, no mill", {.on = true, .objectsAtOnce = true, .mill = false}},
        {"direct, stock goals first, no mill", {.on = true, .mill = false}},
        {"direct, a farm first, objects at once", {.on = true, .objectsAtOnce = true, .farmFirst = true}},
        {"direct, a farm first, stock goals first", {.on = true, .farmFirst = true}},
        {"direct, warriors, objects at once", {.on = true, .objectsAtOnce = true, .warriors = true}},
        {"direct, warriors, stock goals first", {.on = true, .warriors = true}},
        {"direct, the main altar first, objects at once", {.on = true, .objectsAtOnce = true, .altarFirst = true}},
        {"direct, the main altar first, stock goals first", {.on = true, .altarFirst = true}},
    };
    return ways;
}

bool wayApplies(const SDirectWay& way, const CSession& session, const std::set<std::string>& offered)
{
    return !((!way.style.mill && !offered.count("mill")) || (way.style.farmFirst && !offered.count("farm")) ||
             (way.style.altarFirst && !session.flag("mainAltar.broken")));
}

SOpeningResult playDirectLine(CSession& session, const std::set<std::string>& offered, double deadline)
{
    const bool trace = std::getenv("KETRA_EXPLORER_TRACE") != nullptr;
    SOpeningResult best;
    bool first = true;
    for (const SDirectWay& way : directWays())
    {
        // A way that would play as another already did is left out.
        if (!wayApplies(way, session, offered))
            continue;
        if (trace)
            std::fprintf(stderr, "--- direct line: %s\n", way.name);
        // A way still playing when the fastest win so far came can no
        // longer be faster: it ends there.
        const double until = best.verdict == EOpeningVerdict::Won
                                 ? std::min(deadline, session.time() + best.gameMs - session.number("elapsed"))
                                 : deadline;
        // until is on the session's clock, gameMs on the level's: with time 5000, elapsed 3000 and
        // a best win of 63000, the way stops at 65000. A child that dies without a text gives an
        // empty one, which fromText turns into Stuck.
        SOpeningResult tried = fromText(forked([&] {
            CPatientPlayer player(session);
            player.readGoals(offered);
            player.m_direct = way.style;
            while (session.time() < until && !session.over())
            {
                player.look();
                session.tick(kDirectLookMs);
            }
            return toText(verdictOf(session));
        }));
        const bool faster = tried.verdict == EOpeningVerdict::Won &&
                            (best.verdict != EOpeningVerdict::Won || tried.gameMs < best.gameMs);
        if (faster)
            tried.how = way.name;
        // The first result is kept even when it is no win, so its verdict and how can be returned.
        if (faster || first)
            best = tried;
        first = false;
    }
    return best;
}
} // namespace game::runner
