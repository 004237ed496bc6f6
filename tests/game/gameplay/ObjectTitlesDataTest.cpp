// The tooltips of every level's map objects and pickups as the game fills
// them when the pointer rests on each, against what the level shows: each
// title names what the thing's picture is (and a lair whom the level sends
// out of it), its hint line belongs to that kind of thing and asks only for
// clouds the level's altars make, and the level's own texts (its title,
// card, objectives, dialogs and hints) call the things it has by their
// tooltips' names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "engine/core/Utf8.h"
#include "engine/scene/TextNode.h"
#include "game/level/ResourceNode.h"
#include "tests/game/gameplay/CampaignLevels.h"
#include "tests/game/gameplay/LevelDataFixture.h"

using namespace ketra;

namespace
{
// A thing of a level as its tooltip shows it: the bubble's title and the
// line under it ("" where the bubble shows none), with its class and
// whether it shows as the level starts.
struct SShownThing
{
    int level = 0;
    std::string node, look, title, line, className;
    bool shown = true;
};

// What a look (a template name) shows, as the test knows it from its
// pictures: the kind of thing it is (the level texts' table below names
// kinds), the last word of its title ("" when its tooltip has no title,
// only a line), whom the level must speak of (a lair names the enemies
// living there) and the dictionary keys of the lines its tooltip may show.
struct SLook
{
    const char* look;
    const char* kind;
    const char* noun;
    const char* who;
    std::vector<const char*> lines;
};

const std::vector<SLook> kLooks = {
    {"dam", "dam", "dam", "", {}},
    {"barrier1", "barrier", "barrier", "", {}},
    {"barrier2", "barrier", "barrier", "", {}},
    {"dam_tree", "tree", "tree", "", {}},
    {"bridge3", "bridge", "bridge", "", {}},
    {"bridge3_v", "bridge", "bridge", "", {}},
    {"stone_bridge1", "bridge", "bridge", "", {"Way_open", "Way_close"}},
    {"stone_gates", "gates", "gates", "", {"Way_open", "Way_close"}},
    {"stone_button", "switch", "", "", {"Activate", "Free"}},
    {"stone_block", "block", "block", "", {}},
    {"box1", "box", "box", "", {}},
    {"lair", "lair", "lair", "ogres?", {}},
    {"lair_yeti", "lair", "cave", "yetis?", {}},
    {"lair_ent", "lair", "den", "ents?", {}},
    {"lair_golem", "lair", "den", "golems?", {}},
    {"lair_birdman", "lair", "den", "birdm[ae]n", {}},
    {"teleport_break", "teleport", "teleport", "", {}},
    {"aerostat", "balloon", "balloon", "", {}},
    {"egg", "nest", "nest", "", {}},
    {"swamp", "swamp", "swamp", "", {"Swamp_sun", "Swamp_rain"}},
    {"ice", "ice", "ice", "", {"Ice_snow"}},
    {"artef_rain", "artefact", "artefact", "", {}},
    {"artef_sun", "artefact", "artefact", "", {}},
    {"artef_wind", "artefact", "artefact", "", {}},
    {"artef_snow", "artefact", "artefact", "", {}},
    {"artef_lightning", "artefact", "artefact", "", {}},
    {"artef_unknown", "chest", "chest", "", {}},
    {"artef_svitok", "scroll", "scroll", "", {}},
    {"resource_food", "food", "food", "", {}},
    {"resource_wood", "wood", "wood", "", {}},
    {"resource_gold", "gold", "gold", "", {}},
};

// The names the levels' texts give things, with the kinds of thing each may
// mean; a name that means none of a level's things there (the old bridge a
// level only draws, a lumber camp) is not checked.  The longest name found
// is taken, so a name listed with no kinds keeps a shorter one from being
// read inside it.
const std::vector<std::pair<const char*, std::vector<const char*>>> kNames = {
    {"stone dam", {"dam"}},
    {"dam", {"dam"}},
    {"barrier", {"barrier"}},
    {"barricade", {"barrier", "dam"}},
    {"log jam", {"barrier", "dam"}},
    {"snowdrift", {"dam", "barrier"}},
    {"drift", {"dam", "barrier"}},
    {"rockfall", {"dam", "barrier"}},
    {"rockslide", {"dam", "barrier"}},
    {"fallen tree", {"tree"}},
    {"hollow tree", {"tree"}},
    {"bridge", {"bridge"}},
    {"gate", {"gates"}},
    {"stone block", {"block"}},
    {"box", {"box", "chest"}},
    {"crate", {"box", "chest"}},
    {"chest", {"chest", "box"}},
    {"lair", {"lair"}},
    {"cave", {"lair"}},
    {"den", {"lair"}},
    {"camp", {"lair"}},
    {"lumber camp", {}},
    {"nest", {"lair", "nest"}},
    {"egg nest", {"nest"}},
    {"teleport", {"teleport"}},
    {"balloon", {"balloon"}},
    {"swamp", {"swamp"}},
    {"artefact", {"artefact"}},
    {"stone of the rain", {"artefact"}},
    {"sun stone", {"artefact"}},
    {"scroll", {"scroll"}},
};

const SLook* lookOf(const std::string& look)
{
    for (const SLook& row : kLooks)
        if (look == row.look)
            return &row;
    return nullptr;
}

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The last word of a name, lower case, without a plural "s".
std::string headNoun(const std::string& name)
{
    std::string word = lower(name.substr(name.find_last_of(' ') + 1));
    if (word.size() > 3 && word.back() == 's')
        word.pop_back();
    return word;
}

// The game's texts by key, read from the dictionary's source.
const std::map<std::string, std::string>& dictionary()
{
    static const std::map<std::string, std::string> texts = [] {
        std::map<std::string, std::string> read;
        const std::string xml = game::test::readFile(game::test::kGameData / "assets/strings/Dictionary.xml");
        const std::regex entry("<s n=\"([^\"]+)\">([^<]*)</s>");
        for (std::sregex_iterator it(xml.begin(), xml.end(), entry), end; it != end; ++it)
            read[(*it)[1]] = (*it)[2];
        return read;
    }();
    return texts;
}

// The texts of a level: its title and card, its objectives (as the start
// card and, counting down, the objectives panel say them), dialogs and
// hints, by key.
std::map<std::string, std::string> levelTexts(int level)
{
    const std::string n = std::to_string(level);
    std::map<std::string, std::string> texts;
    for (const auto& [key, text] : dictionary())
    {
        bool own = key == "Level" + n + "Title" || key == "Level" + n + "Text";
        for (const char* kind : {"Dialog", "Monolog", "obj", "Obj"})
            own = own || key.rfind(kind + n + "_", 0) == 0;
        if (own)
            texts[key] = text;
    }
    const std::string graph =
        game::test::readFile(game::test::kGameData / "assets/scenes" / ("Level" + n + "Graph.xml"));
    const std::regex objective("<Objective Type=\"([^\"]+)\"");
    for (std::sregex_iterator it(graph.begin(), graph.end(), objective), end; it != end; ++it)
        if (dictionary().count((*it)[1]))
            texts[(*it)[1]] = dictionary().at((*it)[1]);
    return texts;
}

// Where the word (or its plural in "s" or "es") first stands in the text
// from `from` on, and its length there; npos when nowhere.
size_t findWord(const std::string& text, const std::string& word, size_t from, size_t& length)
{
    auto letter = [&](size_t at) { return at < text.size() && std::isalnum(static_cast<unsigned char>(text[at])); };
    for (size_t at = text.find(word, from); at != std::string::npos; at = text.find(word, at + 1))
    {
        if (at > 0 && letter(at - 1))
            continue;
        for (const char* ending : {"", "s", "es"})
        {
            length = word.size() + std::string(ending).size();
            if (text.compare(at + word.size(), length - word.size(), ending) == 0 && !letter(at + length))
                return at;
        }
    }
    return std::string::npos;
}

std::string shownText(scene::CBaseNode* bubble, const char* name)
{
    auto* text = scene::nodeCast<scene::CTextNode>(bubble->findChild(core::NameId(name), 1));
    return text && text->isVisible() ? std::string(core::wideToUtf8(text->getText()).c_str()) : std::string();
}

class ObjectTitles : public game::test::CLevelDataTest
{
protected:
    ObjectTitles() : CLevelDataTest("object_titles_") {}

    // Every map object that draws a look and every pickup of every level,
    // hovered one by one in the game as the level starts (hidden ones as
    // they show once revealed); those whose tooltip shows nothing are left
    // out.  Read once for the suite, with the weathers of each level's
    // altars.
    static std::map<int, std::vector<std::string>>& altarWeathers()
    {
        static std::map<int, std::vector<std::string>> weathers;
        return weathers;
    }
    const std::vector<SShownThing>& shownThings()
    {
        static std::vector<SShownThing> things;
        static bool read = false;
        if (read)
            return things;
        read = true;
        for (int level : game::test::campaignLevels())
        {
            m_runner = std::make_unique<game::runner::CLevelRunner>(options(level, game::test::kGameData));
            std::string error;
            if (!m_runner->start(error) || !play(*m_runner, "start").empty() || !m_runner->getScene())
            {
                ADD_FAILURE() << "level " << level << " does not open: " << error;
                continue;
            }
            game::GGamePlayScene* scene = m_runner->getScene();
            for (const auto& [weather, altar] :
                 {std::pair{"rain", scene->findRainAltar()}, std::pair{"sun", scene->findSunAltar()},
                  std::pair{"snow", scene->findSnowAltar()}, std::pair{"wind", scene->findWindAltar()},
                  std::pair{"lightning", scene->findLightningAltar()}})
                if (altar)
                    altarWeathers()[level].push_back(weather);
            scene::CBaseNode* bubble = scene->getFocusBubble();
            auto hover = [&](game::GBuildingNode* thing) {
                bubble->setVisible(false);
                thing->setFocused(true);
                if (bubble->isVisible())
                    things.push_back({level, thing->getName().getText().c_str(),
                                      thing->getTemplateName().getText().c_str(), shownText(bubble, "title"),
                                      shownText(bubble, "title_mid"),
                                      core::wideToUtf8(thing->getTypeName()).c_str(), thing->isVisible()});
                thing->setFocused(false);
            };
            for (game::GObjectNode* object : scene->getMapObjects())
                if (object->getTemplateRoot() && object->getTemplateRoot()->getChildCount() > 0)
                    hover(object);
            for (game::GResourceNode* pickup : scene->getPickups())
                hover(pickup);
            m_runner.reset();
        }
        return things;
    }
};

// Each tooltip's title ends with the noun of what its picture shows (a
// lair's names a kind of enemy the level speaks of; a title two classes of
// thing share says no more than that noun), and the line under it is one
// its kind of thing says, asking for no cloud the level's altars never make.
TEST_F(ObjectTitles, EveryTooltipNamesWhatItsLevelShows)
{
    const std::vector<SShownThing>& things = shownThings();
    ASSERT_FALSE(things.empty());
    // The level's texts in lower case, joined, by level.
    std::map<int, std::string> spoken;
    for (const SShownThing& thing : things)
    {
        const std::string where = "level " + std::to_string(thing.level) + ", " + thing.node + " (" + thing.look + ")";
        const SLook* look = lookOf(thing.look);
        if (!look)
        {
            ADD_FAILURE() << where << ": no row says what this look shows";
            continue;
        }
        // A pickup's name stands alone, on the line; a title has a line of
        // its kind under it, or none.
        const bool named = *look->noun != 0;
        const bool nameOnLine = named && thing.title.empty();
        const std::string name = nameOnLine ? thing.line : thing.title;
        const std::string line = nameOnLine ? "" : thing.line;
        if (named && headNoun(name) != headNoun(look->noun))
            ADD_FAILURE() << where << ": titled \"" << name << "\", but it shows a " << look->noun;
        if (!named && !thing.title.empty())
            ADD_FAILURE() << where << ": titled \"" << thing.title << "\", but it shows no kind of its own";
        if (*look->who)
        {
            if (!spoken.count(thing.level))
                for (const auto& [key, text] : levelTexts(thing.level))
                    spoken[thing.level] += lower(text) + "\n";
            if (!std::regex_search(spoken[thing.level], std::regex(std::string("\\b") + look->who + "\\b")))
                ADD_FAILURE() << where << ": titled \"" << name << "\" on a level whose texts never speak of "
                              << look->who;
            if (!std::regex_search(lower(name), std::regex(std::string("\\b") + look->who)))
                ADD_FAILURE() << where << ": titled \"" << name << "\", which does not say whose it is";
        }
        if (!line.empty() && std::none_of(look->lines.begin(), look->lines.end(), [&](const char* key) {
                return dictionary().count(key) && dictionary().at(key) == line;
            }))
            ADD_FAILURE() << where << ": its tooltip says \"" << line << "\", a line of another kind of thing";
        for (const char* weather : {"rain", "sun", "snow", "wind", "lightning"})
        {
            const std::vector<std::string>& made = altarWeathers()[thing.level];
            if (thing.shown && lower(line).find(std::string(weather) + " cloud") != std::string::npos &&
                std::find(made.begin(), made.end(), weather) == made.end())
                ADD_FAILURE() << where << ": its tooltip asks for a " << weather
                              << " cloud, and no altar of the level makes one";
        }
        const auto sharing = std::find_if(things.begin(), things.end(), [&](const SShownThing& other) {
            return other.className != thing.className && !thing.title.empty() && other.title == thing.title;
        });
        if (sharing != things.end() && thing.title.find(' ') != std::string::npos)
            ADD_FAILURE() << where << ": titled \"" << thing.title << "\" as a " << sharing->className
                          << " is, though it is a " << thing.className;
    }
}

// Where a level's text names a kind of thing the level has, it calls it by
// the tooltip's title or the title's last word ("the dam" for a "Stone
// dam").
TEST_F(ObjectTitles, EveryLevelTextCallsThingsByTheirTooltipsNames)
{
    const std::vector<SShownThing>& things = shownThings();
    ASSERT_FALSE(things.empty());
    std::vector<std::pair<std::string, std::vector<const char*>>> names(kNames.begin(), kNames.end());
    std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    for (int level : game::test::campaignLevels())
        for (const auto& [key, text] : levelTexts(level))
        {
            std::string rest = lower(text);
            for (const auto& [name, kinds] : names)
            {
                size_t length = 0;
                for (size_t at = findWord(rest, name, 0, length); at != std::string::npos;
                     at = findWord(rest, name, at, length))
                {
                    // Read once: blanked for the shorter names.
                    rest.replace(at, length, length, '_');
                    std::vector<std::string> titles;
                    bool called = false;
                    for (const SShownThing& thing : things)
                    {
                        const SLook* look = lookOf(thing.look);
                        if (thing.level != level || !look ||
                            std::find(kinds.begin(), kinds.end(), std::string(look->kind)) == kinds.end())
                            continue;
                        const std::string title = thing.title.empty() ? thing.line : thing.title;
                        titles.push_back(title);
                        called = called || name == lower(title) || name == headNoun(title);
                    }
                    if (!titles.empty() && !called)
                        ADD_FAILURE() << "level " << level << ", " << key << ": \"" << name
                                      << "\" names what its tooltip calls \"" << titles.front() << "\": " << text;
                }
            }
        }
}
} // namespace
