/*
 * Measures laid-out glyphs against the boxes they must stay in and reports one line per text that
 * runs out. `textOverflow` does the measuring for a single text node, and `walk` carries it over
 * the visible part of a tree. `checkTextFits` first gathers the texts the game fills in at run
 * time, then has `forEachFilledScene` hand each scene to a callback, which checks it as filled
 * before trying those texts in its nodes. `checkTooltipHints` instead compares glyphs on screen
 * with the focus bubble's inner frame, after the bubble is fitted to each text. Both checks need
 * the engine registry's dictionary, and both leave the scenes changed.
 */
#include "tests/game/driver/TextFitCheck.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

#include "engine/content/Dictionary.h"
#include "engine/core/String.h"
#include "engine/core/Utf8.h"
#include "engine/device/KetraDevice.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/scene/TemplateCollectionNode.h"
#include "engine/scene/TextNode.h"
#include "engine/video/QuadBatch2D.h"
#include "game/level/GraphMov.h"
#include "game/level/LevelObjectives.h"
#include "game/shell/Campaign.h"
#include "tests/game/driver/DataCheck.h"
#include "tests/game/driver/GameDriver.h"
#include "game/objects/InfoBubble.h"
#include "game/shell/ProfileNotices.h"

using namespace ketra;

namespace game::test
{
namespace
{
// A glyph's quad reaches half a pixel beyond its picture on every side.
constexpr f32 kSlack = 1.5f;

// Climbs from the node to the root, putting each name in front of the path so far. A control's
// template root is named by its template in square brackets, so a text inside one reads
// "panel/[Template]/label". The root itself is left out.
std::string nodePath(const scene::CBaseNode* node, const scene::CBaseNode* root)
{
    std::string path;
    for (const scene::CBaseNode* n = node; n && n != root; n = n->getParent())
    {
        std::string part = n->getName().getText().c_str();
        // For a node without a parent the cast gets null and gives null, so the ordinary name is
        // used.
        const auto* control = dynamic_cast<const scene::CControlNode*>(n->getParent());
        if (control && control->getTemplateRoot() == n)
            part = "[" + std::string(control->getTemplateName().getText().c_str()) + "]";
        else if (part.empty())
            part = "?";
        path = path.empty() ? part : part + "/" + path;
    }
    // The path stays empty when the climb ends at once, as it does for a root that is itself a
    // text node.
    return path.empty() ? "(root)" : path;
}

// Shortens a long text for the report. The limit counts UTF-8 bytes, not letters: 40 bytes stay as
// they are, while 41 become the first 37 and three dots.
std::string quoted(const core::stringw& text)
{
    std::string shown = core::wideToUtf8(text).c_str();
    if (shown.size() > 40)
        shown = shown.substr(0, 37) + "...";
    return "\"" + shown + "\"";
}

// Goes depth first and adds to `problems` as it goes, so the lines come in tree order. `root` is
// passed down unchanged, since it only serves to cut the reported paths.
void walk(scene::CBaseNode* node, scene::CBaseNode* root, std::vector<std::string>& problems)
{
    // A hidden node ends the walk for its whole branch, its template included, so a visible text
    // under a hidden panel isn't measured here.
    if (!node->isVisible())
        return;
    // A text node doesn't end the branch: its own children are still walked below.
    if (auto* text = scene::nodeCast<scene::CTextNode>(node))
    {
        const std::string overflow = textOverflow(text);
        if (!overflow.empty())
            problems.push_back(nodePath(node, root) + " " + quoted(text->getShownText()) + " " + overflow);
    }
    // The template's nodes are reached through the control's template root, ahead of the control's
    // children.
    if (const auto* control = scene::nodeCast<scene::CControlNode>(node))
        if (control->getTemplateRoot())
            walk(control->getTemplateRoot(), root, problems);
    for (u32 i = 0; i < node->getChildCount(); ++i)
        walk(node->getChild(i), root, problems);
}

// Takes names joined by "/" and looks each one up under the node found before it. The result is
// null as soon as one name is missing, and for a null root, so callers must test it.
scene::CBaseNode* findPath(scene::CBaseNode* root, const std::string& path)
{
    scene::CBaseNode* node = root;
    size_t from = 0;
    while (node && from <= path.size())
    {
        // With no further slash `find` gives npos, which `min` turns into the path's end. For
        // "a/bc" the parts are 0 to 1 and 2 to 4; `from` then becomes 5, beyond the size of 4, and
        // the loop ends.
        const size_t to = std::min(path.find('/', from), path.size());
        node = node->findChild(core::NameId(path.substr(from, to - from).c_str()), 1);
        from = to + 1;
    }
    return node;
}

// The keys of the dictionary made of the prefix, the level number and up to
// two more numbers ("Dialog2_3", "Dialog2_1_2"), in number order.
std::vector<std::string> numberedKeys(const IDictionary& dictionary, const std::string& prefix, bool twoNumbers)
{
    std::vector<std::string> keys;
    // The dictionary answers an unknown key with the key between percent signs, so getting exactly
    // that back means there is no such text.
    auto add = [&](const std::string& key) {
        const std::string missing = "%" + key + "%";
        if (std::string(core::wideToUtf8(dictionary.getText(core::stringc(key.c_str()))).c_str()) != missing)
            keys.push_back(key);
    };
    // Gaps in the numbering don't stop the search, because each number from 0 to 30 is tried. With
    // two numbers that makes 31 times 32, or 992, lookups a level. A text numbered above 30 would
    // go unchecked until these bounds are raised.
    for (int level = 1; level <= game::kLevelCount; ++level)
        for (int a = 0; a <= 30; ++a)
        {
            const std::string key = prefix + std::to_string(level) + "_" + std::to_string(a);
            add(key);
            if (twoNumbers)
                for (int b = 0; b <= 30; ++b)
                    add(key + "_" + std::to_string(b));
        }
    return keys;
}
} // namespace

// Works in the node's own coordinates, where the box runs from 0,0 to its bounds. An empty result
// means either that the text fits or that there was nothing to measure: a null node, no text, no
// box or no glyphs. Visibility isn't looked at, so callers decide which nodes count.
std::string textOverflow(scene::CTextNode* text)
{
    if (!text || text->getShownText().empty())
        return {};
    const core::vector3df& box = text->getBounds();
    // A node without a width or a height sets no limit to run past.
    if (box.x <= 0.0f || box.y <= 0.0f)
        return {};
    const core::array<video::SQuad2D>& quads = text->getLayout().getGlyphQuads();
    if (quads.empty())
        return {};
    // The extent starts from a real corner and not from zero; otherwise a text lying wholly to one
    // side of the origin would be stretched to reach it.
    f32 left = quads[0].vertices[0].pos.x, right = left, top = quads[0].vertices[0].pos.y, bottom = top;
    for (u32 i = 0; i < quads.size(); ++i)
        for (const video::SVertex& vertex : quads[i].vertices)
        {
            left = std::min(left, vertex.pos.x);
            right = std::max(right, vertex.pos.x);
            top = std::min(top, vertex.pos.y);
            bottom = std::max(bottom, vertex.pos.y);
        }
    std::ostringstream out;
    // Up to 1.5 px past an edge is passed over. Beyond that the distance is rounded to whole
    // pixels, so 1.6 is told as 2. The comma is written only when an earlier edge has already been
    // told.
    auto past = [&](f32 by, const char* edge) {
        if (by > kSlack)
            out << (out.tellp() > 0 ? ", " : "") << "runs " << static_cast<int>(by + 0.5f) << " px past the " << edge
                << " edge";
    };
    // Each call turns its edge into a distance that is positive outside the box. In a 100x20 box,
    // glyphs from -3 to 104.2 across give "runs 3 px past the left edge, runs 4 px past the right
    // edge of its 100x20 box".
    past(-left, "left");
    past(right - box.x, "right");
    past(-top, "top");
    past(bottom - box.y, "bottom");
    if (out.tellp() > 0)
        out << " of its " << static_cast<int>(box.x) << "x" << static_cast<int>(box.y) << " box";
    return out.str();
}

// The paths in the lines are relative to `root`, whose own name is missing from them, so a caller
// checking several trees must add it. A null root gives no lines.
std::vector<std::string> findTextOverflows(scene::CBaseNode* root)
{
    std::vector<std::string> problems;
    if (!root)
        return problems;
    walk(root, root, problems);
    return problems;
}

// The texts are built once, ahead of the scenes, and the callback uses them by reference, so these
// lists must outlive the `forEachFilledScene` call.
std::vector<std::string> checkTextFits(CGameDriver& game)
{
    const IDictionary* dictionary = getEngineRegistry()->getDictionary();
    if (!dictionary)
        return {"the game has no dictionary"};

    // What the HUD's texts are given while a level is played.
    struct SShownTexts
    {
        // The path from the scene's root, as `findPath` reads it.
        const char* node;
        std::vector<std::string> keys;
    };
    // The loop below fills these two entries by index, so the title must stay first and the text
    // second; further entries go after them.
    std::vector<SShownTexts> hudTexts = {{"start_panel/title", {}}, {"start_panel/text", {}}};
    for (int level = 1; level <= game::kLevelCount; ++level)
    {
        hudTexts[0].keys.push_back("Level" + std::to_string(level) + "Title");
        hudTexts[1].keys.push_back("Level" + std::to_string(level) + "Text");
    }
    // The same dialog lines are tried in the left and the right bubble.
    const std::vector<std::string> dialogLines = numberedKeys(*dictionary, "Dialog", true);
    hudTexts.push_back({"tutorial/bubble/text", dialogLines});
    hudTexts.push_back({"tutorial_right/bubble/text", dialogLines});
    std::vector<std::string> hints = numberedKeys(*dictionary, "Monolog", true);
    hints.insert(hints.end(), {"Dialog2_1_1", "Dialog2_1_2"});
    hudTexts.push_back({"tutorial_list/text", hints});
    hudTexts.push_back({"focus_bubble/title_mid", {"OrderCalledOff_Hit"}});

    // What the game says about the players' save file, at its longest: seven
    // players of the longest names, a path as long as the dialog shows one,
    // each reason a file cannot be read, and each cause of a refused save.
    std::vector<core::stringw> saveFileTexts;
    // Kept apart from `saveFileTexts` because these go into another node, the options scene's
    // notice line.
    std::vector<core::stringw> optionsTexts;
    const game::notices::ELeftAlone causes[] = {game::notices::ELeftAlone::UNREADABLE, game::notices::ELeftAlone::DAMAGED,
                                                game::notices::ELeftAlone::NEWER};
    for (const game::notices::ELeftAlone cause : causes)
        optionsTexts.push_back(game::notices::keptForThisRunText("Options_KeptForThisRun", cause));
    {
        core::array<core::stringw> names;
        // The number at the end makes the seven names differ.
        for (int i = 0; i < 7; ++i)
            names.push_back(core::stringw(u"WWWWWWWWWWWWWWW") + core::stringw(static_cast<s32>(i)));
        const core::array<core::stringw> none;
        core::array<core::stringw> last;
        last.push_back(names[6]);
        // Splits the seven names in two: `six` keeps the names numbered 0 to 5, while `last` holds
        // number 6.
        core::array<core::stringw> six = names;
        six.erase(6);
        // Folders of many names, and one name longer than a line.
        core::stringw path(u"/home/");
        // Starting from 6 characters, fourteen folders of 7 bring the path to 104. The unbroken
        // name adds 152 and the file name 12, which makes 268 in all.
        while (path.size() < 100)
            path += u"Folder/";
        for (int i = 0; i < 8; ++i)
            path += u"AVeryLongFolderName";
        path += u"/profile.dat";
        using ketra::CProfileManager;
        // This assignment replaces the whole list, so it has to come before the steps below that
        // append to it.
        saveFileTexts = {
            game::notices::damagedFileText(six, last, path + u".bad", path, false, CProfileManager::RESTORED_IN_PART),
            game::notices::damagedFileText(none, none, core::stringw(), path, true, CProfileManager::RESTORED_NOTHING),
            game::notices::damagedFileText(names, none, path + u".bad", path, false, CProfileManager::RESTORED_IN_PART),
            game::notices::damagedSharedFileText(CProfileManager::RESTORED_IN_PART, true, core::stringw(), path),
            game::notices::damagedSharedFileText(CProfileManager::RESTORED_NOTHING, false, path + u".bad", path)};
        // Each reason is tried in two wordings, for a player file and for the shared one, which
        // gives six texts.
        for (const char* reason : {"ProfileError_NoPermission", "ProfileError_IsFolder", "ProfileError_NotAFile"})
        {
            saveFileTexts.push_back(game::notices::unreadableFileText(dictionary->getText(reason), path));
            saveFileTexts.push_back(game::notices::unreadableSharedFileText(dictionary->getText(reason), path));
        }
        for (const char* key : {"Results_KeptForThisRun", "SelectPlayer_KeptForThisRun", "DeletePlayer_KeptForThisRun",
                                "Cartoon_KeptForThisRun"})
            for (const game::notices::ELeftAlone cause : causes)
                saveFileTexts.push_back(game::notices::keptForThisRunText(key, cause));
        // Seven players of one long name, all but the first renamed.
        core::array<core::stringw> renamed;
        // The numbers run from 2 to 7, giving six new names, since the first player keeps the
        // plain one.
        for (int i = 2; i <= 7; ++i)
            renamed.push_back(names[0] + u" (" + core::stringw(static_cast<s32>(i)) + u")");
        saveFileTexts.push_back(game::notices::renamedPlayersText(renamed));
        // A refused save with each cause and the long path; on the options'
        // line, the cause alone.
        for (const CProfileManager::ESaveProblem problem :
             {CProfileManager::SAVE_DISK_FULL, CProfileManager::SAVE_READ_ONLY, CProfileManager::SAVE_NO_PERMISSION,
              CProfileManager::SAVE_NO_FOLDER, CProfileManager::SAVE_OTHER})
        {
            // The same system message goes with each problem, whether or not its wording makes use
            // of it.
            const core::stringw systemWords(u"Too many levels of symbolic links");
            for (const char* key : {"Results_SaveFailed", "SelectPlayer_SaveFailed", "DeletePlayer_SaveFailed",
                                    "Cartoon_SaveFailed", "InputName_KeptForThisRun"})
                saveFileTexts.push_back(game::notices::saveFailedText(key, problem, systemWords, path));
            optionsTexts.push_back(
                game::notices::saveFailedText("Options_SaveFailed", problem, systemWords, path, false));
        }
    }

    // Every goal line of the levels' panels as it first shows, when its count
    // is at its largest.
    std::vector<core::stringw> goalLines;
    // Held back here and reported with the HUD scene alone, so that a level that can't be read is
    // told once and not again for each scene.
    std::vector<std::string> goalsUnread;
    for (int level = 1; level <= game::kLevelCount; ++level)
    {
        // The graph lives for one turn of the loop. `goals` refers into it, so the finished
        // strings are what is kept for later.
        auto graph = core::adopt(new game::GGraphMov());
        if (!graph->loadFromFile(game.device()->getFileSystem(), level) || !graph->getObjectives())
        {
            goalsUnread.push_back("level " + std::to_string(level) + ": its goals could not be read");
            continue;
        }
        const game::GLevelObjectives& goals = *graph->getObjectives();
        for (u32 i = 0; i < goals.size(); ++i)
            goalLines.push_back(goals[i]->getProgressText(nullptr));
    }

    // Runs once for each scene and returns that scene's problems. A scene not named below gets
    // only the check of its texts as filled.
    return forEachFilledScene(game, [&](const std::string& file, scene::CBaseNode* root) {
        std::vector<std::string> problems;
        // A collection's children are separate templates, so each is walked as a root of its own
        // and its name is put in front by hand. The early return means no run-time texts are tried
        // here.
        if (scene::nodeCast<scene::CTemplateCollectionNode>(root))
        {
            for (u32 i = 0; i < root->getChildCount(); ++i)
                for (const std::string& line : findTextOverflows(root->getChild(i)))
                    problems.push_back(file + ": " + root->getChild(i)->getName().getText().c_str() + "/" + line);
            return problems;
        }
        // This must come before the run-time texts, which overwrite what the nodes hold and make
        // some of them visible.
        for (const std::string& line : findTextOverflows(root))
            problems.push_back(file + ": " + line);
        // Texts the game gives a node at run time, one after another.
        auto tryTexts = [&](const char* node, const std::vector<core::stringw>& texts) {
            // A path that leads to no text node is reported as a problem, so renaming a node in
            // the scene can't silently drop its check.
            auto* text = scene::nodeCast<scene::CTextNode>(findPath(root, node));
            if (!text)
            {
                problems.push_back(file + ": " + node + " is no text node");
                return;
            }
            // The node stays visible and keeps the last text tried, which later steps on the same
            // scene will find.
            text->setVisible(true);
            for (const core::stringw& shown : texts)
            {
                text->setText(shown);
                const std::string overflow = textOverflow(text);
                if (!overflow.empty())
                    problems.push_back(file + ": " + node + " with " + quoted(text->getShownText()) + " " + overflow);
            }
        };
        if (file == "scenes/NoticeScene.kscn")
        {
            tryTexts("Scene/Question", saveFileTexts);
            // The damaged game file it names: the longest the menus or a
            // level need.
            tryTexts("Scene/Question", {dictionary->formatText("FilesDamaged_Text",
                                                               core::stringw(u"atlasCollection/atlasCollectionMainMenu.xml")),
                                        dictionary->formatText("LevelFileDamaged_Text",
                                                               core::stringw(u"atlasCollection/atlasCollectionInterface.xml"))});
        }
        if (file == "scenes/OptionsScene.kscn")
            tryTexts("Scene/SaveNotice", optionsTexts);
        if (file == "scenes/LevelLostScene.kscn")
        {
            // The widest counts a level asks for, and the longest goal a
            // level's panel shows.
            const core::stringw most(u"999");
            // Both counts, what was reached and what was asked for, get the same three digits.
            for (const char* key : {"LevelLost_Food", "LevelLost_Gold", "LevelLost_Wood", "LevelLost_Altar"})
                tryTexts("Scene/Question", {dictionary->formatText(key, most, most)});
            core::stringw goal;
            for (int level = 1; level <= game::kLevelCount; ++level)
                for (int line = 1; line <= 5; ++line)
                {
                    const core::stringc key = core::stringc("Obj") + core::stringc(level) + "_" + core::stringc(line);
                    // The size comparison below comes first for a reason: a text longer than
                    // `goal` has at least one character, so reading `text[0]` is then valid.
                    const core::stringw text = dictionary->formatText(key, most);
                    // A key the dictionary lacks comes back as "%key%".
                    if (text.size() > goal.size() && text[0] != u'%')
                        goal = text;
                }
            // The goal's place among the arguments depends on the key: it comes first for the Goal
            // and Crew texts, but third for the Goals ones. A new key must be put with the group
            // whose order its text follows.
            for (const char* key : {"LevelLost_FoodGoal", "LevelLost_GoldGoal", "LevelLost_WoodGoal"})
                tryTexts("Scene/Question", {dictionary->formatText(key, goal, most, most)});
            for (const char* key : {"LevelLost_FoodGoals", "LevelLost_GoldGoals", "LevelLost_WoodGoals"})
                tryTexts("Scene/Question", {dictionary->formatText(key, most, most, goal, most)});
            for (const char* key : {"LevelLost_FoodCrew", "LevelLost_GoldCrew", "LevelLost_WoodCrew"})
                tryTexts("Scene/Question", {dictionary->formatText(key, goal, most, most, most)});
            tryTexts("Scene/Question", {dictionary->formatText("LevelLost_Crew", goal, most)});
            for (const char* key :
                 {"LevelLost_Place", "LevelLost_Enemies", "LevelLost_EnemiesToCome", "LevelLost_Door"})
                tryTexts("Scene/Question", {dictionary->formatText(key, goal)});
            // The keepers' wording is itself a dictionary text set into the longer sentence, so
            // each of the six is tried.
            for (const char* keepers : {"LevelLost_Keepers", "LevelLost_Keepers_yeti", "LevelLost_Keepers_ogre",
                                        "LevelLost_Keepers_ent", "LevelLost_Keepers_golem", "LevelLost_Keepers_birdman"})
                tryTexts("Scene/Question",
                         {dictionary->formatText("LevelLost_DoorFood", dictionary->getText(keepers), most, most)});
        }
        if (file == "scenes/DeletePlayerScene.kscn")
        {
            // The question names the player: the widest name the name box takes.
            const core::stringw widest(u"WWWWWWWWWWWWWWWW");
            auto* question = scene::nodeCast<scene::CTextNode>(findPath(root, "Scene/Question"));
            if (!question)
                problems.push_back(file + ": Scene/Question is no text node");
            else
            {
                // Only the text is set here, and the node's visibility is left alone, unlike in
                // `tryTexts`.
                question->setText(dictionary->formatText("DeletePlayer_Question", widest));
                const std::string overflow = textOverflow(question);
                if (!overflow.empty())
                    problems.push_back(file + ": Scene/Question with the widest name " +
                                       quoted(question->getShownText()) + " " + overflow);
            }
        }
        // The notice scene's text is given by the game when it opens.
        const std::vector<SShownTexts> noticeTexts = {
            {"Scene/Question", {"MenuDamaged_Text"}}};
        if (file == "scenes/Interface.kscn")
        {
            problems.insert(problems.end(), goalsUnread.begin(), goalsUnread.end());
            // Each goal of each level is tried on all five lines, whatever line it has in its own
            // level.
            for (const char* line : {"task1", "task2", "task3", "task4", "task5"})
                tryTexts(line, goalLines);
        }
        // Past this point the file is one of these two, which the choice of list in the loop below
        // relies on.
        if (file != "scenes/Interface.kscn" && file != "scenes/NoticeScene.kscn")
            return problems;
        for (const SShownTexts& shown : file == "scenes/NoticeScene.kscn" ? noticeTexts : hudTexts)
        {
            auto* text = scene::nodeCast<scene::CTextNode>(findPath(root, shown.node));
            if (!text)
            {
                problems.push_back(file + ": " + shown.node + " is no text node");
                continue;
            }
            for (const std::string& key : shown.keys)
            {
                // The node is given the key between percent signs, not the finished text that
                // `tryTexts` sets. The report therefore quotes what the node shows for the key.
                text->setText(core::stringw(core::stringc(("%" + key + "%").c_str())));
                const std::string overflow = textOverflow(text);
                if (!overflow.empty())
                    problems.push_back(file + ": " + shown.node + " with " + key + " " + quoted(text->getShownText()) +
                                       " " + overflow);
            }
        }
        return problems;
    });
}

namespace
{
// The edges mean something only once `empty` is false; until then they are plain zeros and mustn't
// be compared.
struct SGlyphBox
{
    f32 left = 0, top = 0, right = 0, bottom = 0;
    bool empty = true;
};

// The box of a text node's laid-out glyphs on the screen, less the slack of
// a glyph's quad.
SGlyphBox glyphBox(scene::CTextNode* text)
{
    SGlyphBox box;
    const core::array<video::SQuad2D>& quads = text->getLayout().getGlyphQuads();
    for (u32 i = 0; i < quads.size(); ++i)
        for (const video::SVertex& vertex : quads[i].vertices)
        {
            // The corners go through the node's absolute transformation, which must be up to date
            // before this is called.
            core::vector3df at(vertex.pos.x, vertex.pos.y, 0);
            text->getAbsoluteTransformation().transformVector(at);
            // The first corner sets all four edges, so the initial zeros never widen the box.
            if (box.empty)
                box = {at.x, at.y, at.x, at.y, false};
            box = {std::min(box.left, at.x), std::min(box.top, at.y), std::max(box.right, at.x),
                   std::max(box.bottom, at.y), false};
        }
    // Takes 1.5 px off each side, so quads from 10 to 50 count as 11.5 to 48.5. A box without
    // glyphs is left alone, as shrinking it would turn it inside out.
    if (!box.empty)
        box = {box.left + kSlack, box.top + kSlack, box.right - kSlack, box.bottom - kSlack, false};
    return box;
}
} // namespace

// Tries each dictionary text as the bubble's hint, once under a title and once alone, whether or
// not the game ever shows it there. The filter at the end limits the work to the HUD's scene.
std::vector<std::string> checkTooltipHints(CGameDriver& game)
{
    const IDictionary* dictionary = getEngineRegistry()->getDictionary();
    if (!dictionary)
        return {"the game has no dictionary"};
    std::vector<std::string> keys;
    {
        // The file serves only to list the keys; the texts come from the loaded dictionary. If it
        // can't be opened, the list stays empty and the test below reports that.
        std::ifstream in(game.workingFolder() / "assets" / "strings" / "Dictionary.xml");
        std::stringstream text;
        text << in.rdbuf();
        const std::string xml = text.str();
        // Matches entries such as <s n="Swamp" and keeps the name between the quotes. The name
        // must be the first attribute, one space after the tag, or the entry is missed.
        const std::regex entry("<s n=\"([^\"]+)\"");
        for (std::sregex_iterator it(xml.begin(), xml.end(), entry), end; it != end; ++it)
            keys.push_back((*it)[1]);
    }
    if (keys.empty())
        return {"the data's dictionary holds no texts"};
    return forEachFilledScene(
        game,
        [&](const std::string& file, scene::CBaseNode* root) {
            std::vector<std::string> problems;
            scene::CBaseNode* bubble = findPath(root, "focus_bubble");
            auto* title = scene::nodeCast<scene::CTextNode>(findPath(root, "focus_bubble/title"));
            auto* hint = scene::nodeCast<scene::CTextNode>(findPath(root, "focus_bubble/title_mid"));
            if (!bubble || !title || !hint)
                return std::vector<std::string>{file + ": the focus bubble, its title or its hint is missing"};
            // Read before the loop changes anything, so each fitting starts from the scene's own
            // layout and not from the size the previous text left.
            const SFocusBubbleLayout layout = readFocusBubbleLayout(bubble);
            bubble->setVisible(true);
            // Hides whatever else the bubble can hold, leaving just the title and the hint to be
            // shown again below.
            for (u32 i = 0; i < bubble->getChildCount(); ++i)
                bubble->getChild(i)->setVisible(false);
            title->setText(dictionary->getText("Swamp"));
            hint->setVisible(true);
            for (const std::string& key : keys)
                for (const bool titled : {true, false})
                {
                    // The title's visibility and the hint's text are both set before the bubble is
                    // fitted to them.
                    title->setVisible(titled);
                    hint->setText(dictionary->getText(core::stringc(key.c_str())));
                    fitFocusBubble(bubble, layout);
                    for (scene::CBaseNode* n = bubble; n; n = n->getParent())
                        n->updateAbsoluteTransformation();
                    // The climb above reached the bubble before its parents, so it is worked out
                    // once more on top of theirs.
                    bubble->updateAbsoluteTransformation();
                    // The dashed frame of the bubble's picture: 10 px in from
                    // its left, 9 from its top, 14 from its right and 19 from
                    // its bottom (the shadow lies below and right of it).
                    core::vector3df corner(0, 0, 0), far = bubble->getBounds();
                    bubble->getAbsoluteTransformation().transformVector(corner);
                    bubble->getAbsoluteTransformation().transformVector(far);
                    // The extra 2 px on each side is a gap kept inside the frame. An unscaled
                    // bubble of 200x100 at 50,30 leaves the texts 62 to 234 across and 41 to 109
                    // down.
                    const f32 left = corner.x + 10 + 2, top = corner.y + 9 + 2, right = far.x - 14 - 2,
                              bottom = far.y - 19 - 2;
                    const std::string which = file + ": " + key + (titled ? " under a title" : " alone") + " " +
                                              quoted(hint->getShownText());
                    // The title joins only when it is shown, because `glyphBox` would measure a
                    // hidden node's glyphs just the same.
                    std::vector<scene::CTextNode*> lines{hint};
                    if (titled)
                        lines.push_back(title);
                    for (scene::CTextNode* line : lines)
                    {
                        const SGlyphBox box = glyphBox(line);
                        // A text that lays out no glyphs can't leave the frame, and its zero edges
                        // would look as if it did.
                        if (box.empty)
                            continue;
                        // Crossing several edges at once still gives a single line for that text.
                        if (box.left < left || box.top < top || box.right > right || box.bottom > bottom)
                            problems.push_back(which + ": " + (line == hint ? "the hint" : "the title") +
                                               " leaves the bubble's frame");
                    }
                    // Both boxes have already lost their slack. With the title ending at 60 the
                    // hint may start at 63, but 62.9 is reported.
                    const SGlyphBox above = glyphBox(title), below = glyphBox(hint);
                    if (titled && !above.empty && !below.empty && below.top < above.bottom + 3)
                        problems.push_back(which + ": the hint comes within 3 px of the title");
                }
            return problems;
        },
        [](const std::string& file) { return file == "scenes/Interface.kscn"; });
}
} // namespace game::test
