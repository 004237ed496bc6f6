/*
 * Plays a level with random but repeatable presses. The play loop lets game time pass between
 * steps, and each step reads the session's current state, gathers the presses it allows as
 * closures grouped by kind, then draws one group and runs one closure from it. Nothing is pressed
 * while the groups are gathered. One generator serves the waits and the choices, so an added,
 * removed or reordered draw changes what a given seed plays from there on. Buildings and warriors
 * are added to the caller's list only once the session's state shows that they were bought.
 */
#include "tools/level-explorer/RandomPlayer.h"

#include <functional>

namespace game::runner
{
namespace
{
// The upgrade control of a farm, a lumber camp or a mine, by building kind.
const char* upgradeOf(int kind)
{
    // Any other kind gives null, which step takes to mean that the building has no upgrade to
    // offer.
    return kind == 0 ? "upgrade_farm" : kind == 2 ? "upgrade_lumber" : kind == 3 ? "upgrade_mine" : nullptr;
}

// A key the entry lacks reads as false, so callers need not check for it first.
bool shown(const JsonValue& entry, const char* key)
{
    const JsonValue* found = entry.find(key);
    return found && found->asBool();
}
} // namespace

CRandomPlayer::CRandomPlayer(CSession& session, std::uint32_t seed) : m_session(session), m_random(seed) {}

// The count must be at least 1: with 0 the upper bound would wrap round to the largest size_t.
// Callers therefore check for an empty list before drawing.
size_t CRandomPlayer::pick(size_t count)
{
    return std::uniform_int_distribution<size_t>(0, count - 1)(m_random);
}

void CRandomPlayer::letGo()
{
    m_session.act("mouse up 683 760");
}

void CRandomPlayer::play(std::vector<std::string>& bought)
{
    CSession& s = m_session;
    const unsigned steps = std::uniform_int_distribution<unsigned>(1, kMostSteps)(m_random);
    // A step that finds nothing to press still uses up one of the drawn steps, so the loop ends
    // even on a screen that offers nothing.
    for (unsigned done = 0; done < steps && !s.over(); ++done)
    {
        const unsigned waitMs = std::uniform_int_distribution<unsigned>(0, kLongestWaitMs)(m_random);
        // The wait passes in slices of at most kLookMs, so that a dialog opening midway is closed
        // at the next slice and not only at the end. The last slice is cut to the time remaining.
        for (const double until = s.time() + waitMs; s.time() < until && !s.over();)
        {
            s.closeDialogs();
            s.tick(std::min<unsigned>(kLookMs, static_cast<unsigned>(until - s.time())));
        }
        if (!s.over())
        {
            s.closeDialogs();
            step(bought);
        }
    }
}

// Presses a place, draws one entry its menu offers and clicks it. When the first press fails,
// nothing is drawn and no pointer release is sent.
void CRandomPlayer::build(const std::string& place, std::vector<std::string>& bought)
{
    CSession& s = m_session;
    if (!s.act("press " + place))
        return;
    const JsonValue menu = s.value("hud.menu");
    std::vector<std::string> offered;
    // An entry that lacks the closed flag is skipped, unlike one whose flag is present and false.
    for (const char* entry : kMenuEntries)
        if (const JsonValue* found = menu.find(entry);
            found && found->find("closed") && !found->find("closed")->asBool() && shown(*found, "enabled"))
            offered.emplace_back(entry);
    if (!offered.empty())
    {
        const std::string entry = offered[pick(offered.size())];
        const double stock = s.stockTotal();
        // A click that goes through is not yet a purchase: either the total stock must have
        // dropped or the place must no longer be free.
        if (s.act("click " + entry + "_build") && (s.stockTotal() < stock || freePlaceAt(s, pointOf(place)).empty()))
        {
            bought.push_back("press " + place);
            bought.push_back("click " + entry + "_build");
        }
    }
    // Also reached when the menu offered nothing or the purchase failed, so the menu does not stay
    // open into the next step.
    letGo();
}

bool CRandomPlayer::step(std::vector<std::string>& bought)
{
    CSession& s = m_session;
    // What the screen offers, by kind of press.
    std::vector<std::vector<std::function<void()>>> kinds;
    // Dropping empty groups here keeps every entry of kinds drawable, which the two picks at the
    // end rely on.
    auto offer = [&](std::vector<std::function<void()>> presses) {
        if (!presses.empty())
            kinds.push_back(std::move(presses));
    };
    const JsonValue buildings = s.value("buildings");
    std::vector<std::function<void()>> places, upgrades, pullDowns, mend;
    for (size_t i = 0; i < buildings.size(); ++i)
    {
        const JsonValue building = *buildings.at(i);
        if (!shown(building, "enabled"))
            continue;
        const std::string name = building.find("name")->asText();
        const int kind = static_cast<int>(building.find("kind")->asNumber());
        const int point = static_cast<int>(building.find("point")->asNumber());
        // The build place flag is tested before the kind, so a free place is never offered for an
        // upgrade or for pulling down.
        if (shown(building, "buildPlace"))
            places.emplace_back([this, name, &bought] { build(name, bought); });
        else if (kind == 4)
            mend.emplace_back([&s, name, this] {
                s.act("press " + name);
                letGo();
            });
        else
        {
            if (const char* upgrade = upgradeOf(kind))
                upgrades.emplace_back([&s, name, upgrade, point, this] {
                    if (s.act("press " + name))
                        s.act("click " + std::string(upgrade) + std::to_string(point));
                    letGo();
                });
            pullDowns.emplace_back([&s, building] { demolishBuilding(s, building); });
        }
    }
    offer(std::move(places));
    offer(std::move(upgrades));
    offer(std::move(pullDowns));
    if (s.flag("mainAltar.broken"))
        offer(std::move(mend));

    if (s.value("warriorCount").kind() != JsonValue::Kind::Null)
    {
        const std::string castle = s.text("castle.name");
        offer({[&s, castle, &bought, this] {
            const size_t before = s.length("warriors");
            const double trained = s.number("warriorCount");
            // Either a longer warrior list or a higher count proves the training, and both are
            // read before the press to compare with.
            if (s.act("press " + castle) && s.act("click add_warrior") &&
                (s.length("warriors") > before || s.number("warriorCount") > trained))
            {
                bought.push_back("press " + castle);
                bought.push_back("click add_warrior");
            }
            letGo();
        }});
    }
    const JsonValue enemies = s.value("enemies");
    std::vector<std::function<void()>> attacks;
    for (size_t i = 0; i < enemies.size() && s.length("warriors") > 0; ++i)
    {
        const JsonValue& enemy = *enemies.at(i);
        if (enemy.find("state")->asNumber() != 3 && !shown(enemy, "hidden"))
            attacks.emplace_back([&s, name = enemy.find("name")->asText()] { s.act("click " + name); });
    }
    offer(std::move(attacks));

    const JsonValue objects = s.value("objects");
    std::vector<std::function<void()>> presses;
    std::vector<std::string> cloudTargets;
    for (size_t i = 0; i < objects.size(); ++i)
    {
        const JsonValue& object = *objects.at(i);
        if (!shown(object, "visible"))
            continue;
        // Visible objects become cloud targets even when they take no press themselves.
        cloudTargets.push_back(object.find("name")->asText());
        if (shown(object, "active") && shown(object, "input"))
            presses.emplace_back([&s, i] { s.act("press_object " + std::to_string(i)); });
    }
    offer(std::move(presses));

    const JsonValue pickups = s.value("pickups");
    std::vector<std::function<void()>> pickUps;
    for (size_t i = 0; i < pickups.size(); ++i)
        if (shown(*pickups.at(i), "visible") && shown(*pickups.at(i), "unclaimed"))
            pickUps.emplace_back([&s, name = pickups.at(i)->find("name")->asText()] { s.act("press " + name); });
    offer(std::move(pickUps));

    const JsonValue altar = s.value("mainAltar");
    std::vector<std::function<void()>> spells;
    // Spells need an unbroken altar, so they are never offered together with mending it.
    if (altar.kind() == JsonValue::Kind::Object && !s.flag("mainAltar.broken"))
        for (const char* spell : {"attack", "grow", "speed"})
            if (const JsonValue* entry = altar.find(spell); entry && shown(*entry, "shown") && shown(*entry, "enabled"))
                spells.emplace_back([&s, spell] { s.act(std::string("cast ") + spell); });
    offer(std::move(spells));

    const JsonValue altars = s.value("altars");
    std::vector<std::function<void()>> altarPresses;
    for (size_t i = 0; i < altars.size(); ++i)
        if (!shown(*altars.at(i), "locked"))
            altarPresses.emplace_back([&s, name = altars.at(i)->find("name")->asText(), this] {
                s.act("press " + name);
                letGo();
            });
    offer(std::move(altarPresses));

    const JsonValue fields = s.value("fields");
    std::vector<std::function<void()>> harvests;
    for (size_t i = 0; i < fields.size(); ++i)
    {
        const JsonValue& field = *fields.at(i);
        const std::string name = field.find("name")->asText();
        cloudTargets.push_back(name);
        // A blocked field, or one at stage 3 or later, gets no harvest but stays a cloud target.
        if (!shown(field, "blocked") && field.find("stage")->asNumber() < 3)
            harvests.emplace_back([&s, name] { s.act("press " + name); });
    }
    offer(std::move(harvests));

    for (size_t i = 0; i < buildings.size(); ++i)
        if (buildings.at(i)->find("kind")->asNumber() >= 5 && !shown(*buildings.at(i), "buildPlace"))
            cloudTargets.push_back(buildings.at(i)->find("name")->asText() + "/num1");
    const JsonValue clouds = s.value("clouds");
    std::vector<std::function<void()>> drags;
    for (size_t i = 0; i < clouds.size() && !cloudTargets.empty(); ++i)
    {
        const JsonValue& cloud = *clouds.at(i);
        if (shown(cloud, "flying") && !shown(cloud, "working") && !shown(cloud, "dragged"))
            drags.emplace_back([&s, kind = static_cast<int>(cloud.find("weather")->asNumber()), &cloudTargets, this] {
                s.act("drag " + std::to_string(kind) + " " + cloudTargets[pick(cloudTargets.size())]);
            });
    }
    offer(std::move(drags));

    if (kinds.empty())
        return false;
    // Drawing the kind first keeps long lists from crowding out short ones: with one upgrade and
    // four harvests on offer, the upgrade has a chance of 1/2 and each harvest 1/8.
    const std::vector<std::function<void()>>& kind = kinds[pick(kinds.size())];
    kind[pick(kind.size())]();
    return true;
}
} // namespace game::runner
