/*
 * Checks the running game's data and answers with lines of text, one per problem, so an empty
 * result means nothing was found. checkSpriteSizes works on the raw XML of atlases and scenes,
 * while checkGameData and forEachFilledScene load content through the controller's content manager
 * and answer with a single line when there is no manager. All three take their scene files from
 * gameSceneFiles, whose sorted order also sets the order of the reports. Loaded objects are held
 * in ref_ptr for as long as a check needs them, and the bare pointers passed around are borrowed
 * from those.
 */
#include "tests/game/driver/DataCheck.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

#include "engine/audio/SoundPack.h"
#include "engine/content/ContentManager.h"
#include "engine/content/Dictionary.h"
#include "engine/core/XmlReader.h"
#include "engine/device/KetraDevice.h"
#include "engine/io/FileSystem.h"
#include "engine/core/RefPtr.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SpriteNode.h"
#include "engine/scene/TemplateCollectionNode.h"
#include "game/shell/GameController.h"
#include "tests/game/driver/GameDriver.h"

using namespace ketra;

namespace game::test
{
namespace
{
// Units of 128 and above become a question mark, so the result has one char per unit of the input.
// Two names that differ just in such units therefore compare equal once narrowed.
std::string narrowed(const core::stringw& text)
{
    std::string out;
    for (u32 i = 0; i < text.size(); ++i)
        out += static_cast<char>(text[i] < 128 ? text[i] : '?');
    return out;
}

core::stringw wide(const std::string& text)
{
    return core::stringw(core::stringc(text.c_str()));
}

// Loaded content, held for the check and dropped at its end.
class CLoaded
{
public:
    explicit CLoaded(content::CContentManager* manager) : m_manager(manager) {}

    // Looks for an earlier load of the same type and name before asking the manager. A failed load
    // is stored as null as well, so several rows naming one missing file cost one attempt. The
    // pointer is borrowed: it stays good while this object lives, even when the vector grows,
    // because growth moves the references and not the content.
    content::IContentObject* get(u32 type, const std::string& name)
    {
        for (auto& [key, object] : m_objects)
            if (key.first == type && key.second == name)
                return object.get();
        m_objects.push_back({{type, name}, core::adopt(m_manager->getContent(type, wide(name), false))});
        return m_objects.back().second.get();
    }

private:
    // Borrowed from the game's controller, so the game has to outlive this object.
    content::CContentManager* m_manager;
    std::vector<std::pair<std::pair<u32, std::string>, core::ref_ptr<content::IContentObject>>> m_objects;
};

// Feeds the message about a missing node. Children without a name are left out, so "none" can also
// mean that there are children but no named ones.
std::string childNames(const scene::CBaseNode* node)
{
    std::string names;
    for (u32 i = 0; i < node->getChildCount(); ++i)
    {
        const core::stringc& name = node->getChild(i)->getName().getText();
        if (!name.empty())
            names += (names.empty() ? "" : ", ") + std::string(name.c_str());
    }
    return names.empty() ? "none" : names;
}
} // namespace

// Works in two passes: the first maps region names to frame sizes, the second streams through the
// scene files and compares each sprite's Bounds with the frame of its picture. No scene is loaded,
// so the figures compared are those written in the files.
std::vector<std::string> checkSpriteSizes(CGameDriver& game)
{
    std::vector<std::string> problems;
    io::IFileSystem* files = game.device()->getFileSystem();
    const std::filesystem::path assets = game.workingFolder() / "assets";
    auto numbers = [](const core::stringw& text) {
        std::vector<f32> values;
        const std::string plain = narrowed(text);
        // Cuts at spaces and semicolons and skips the empty parts between neighbouring separators,
        // so "10; 20" gives 10 and 20, and an empty text gives no values. The parts have to begin
        // with a number, as std::stof throws otherwise.
        size_t at = 0;
        while (at < plain.size())
        {
            const size_t end = plain.find_first_of(" ;", at);
            const std::string part = plain.substr(at, end == std::string::npos ? std::string::npos : end - at);
            if (!part.empty())
                values.push_back(std::stof(part));
            if (end == std::string::npos)
                break;
            at = end + 1;
        }
        return values;
    };

    // The frame of every atlas region: its rectangle and its margins.
    std::map<std::string, std::pair<f32, f32>> frames;
    if (std::filesystem::exists(assets / "atlasCollection"))
        for (const auto& entry : std::filesystem::directory_iterator(assets / "atlasCollection"))
        {
            const std::string file = "atlasCollection/" + entry.path().filename().string();
            auto reader = core::adopt(files->createXMLReader(wide(file)));
            while (reader && reader->read())
            {
                if (reader->getNodeType() != io::EXN_ELEMENT || reader->getNodeName() != u"t")
                    continue;
                std::vector<f32> rect = numbers(reader->getAttributeValue(core::stringw(u"r")));
                std::vector<f32> leading = numbers(reader->getAttributeValue(core::stringw(u"b")));
                std::vector<f32> trailing = numbers(reader->getAttributeValue(core::stringw(u"a")));
                // Attributes that are absent or short are padded with zeros, which keeps the fixed
                // indexes below in range and lets a region without margins count as its bare
                // rectangle.
                rect.resize(4, 0.0f);
                leading.resize(2, 0.0f);
                trailing.resize(2, 0.0f);
                // With r "10 20 110 70", b "2 3" and a "4 5" the frame is 100 + 2 + 4 = 106 wide
                // and 50 + 3 + 5 = 58 high.
                frames[narrowed(reader->getAttributeValue(core::stringw(u"n")))] = {
                    rect[2] - rect[0] + leading[0] + trailing[0], rect[3] - rect[1] + leading[1] + trailing[1]};
            }
        }

    // A sprite's own properties: those of the "Properties" right under its
    // "SceneNode" (a state's animators carry properties of their own).
    struct SSprite
    {
        std::string picture;
        std::vector<f32> bounds;
        // Starts at 2 on both axes, so a scene file that leaves the stretch properties out is
        // judged as following its picture. An empty property value gives 2 as well.
        s32 stretch[2] = {2, 2};
    };
    for (const std::string& file : gameSceneFiles(game))
    {
        auto reader = core::adopt(files->createXMLReader(wide(file)));
        // The elements still open at the reader's position, innermost last. An element is pushed
        // after it has been handled, so while a property is handled the last entry is its parent.
        std::vector<std::string> open;
        // One name per open SceneNode, used to tell where a problem is. An entry stays empty until
        // the node's Name property is read, and an empty one is shown as a question mark.
        std::vector<std::string> path;
        SSprite sprite;
        bool spriteOpen = false;
        // Passes over a sprite whose picture is not a known region or whose Bounds hold fewer than
        // two numbers, since there is nothing to compare.
        auto judge = [&]() {
            const auto frame = frames.find(sprite.picture);
            if (frame == frames.end() || sprite.bounds.size() < 2)
                return;
            // A difference of up to half a unit passes. For a frame of 106 by 58, Bounds of 106.4
            // by 60 pass on the first axis and are reported on the second, provided that axis has
            // stretch 2.
            const f32 size[2] = {frame->second.first, frame->second.second};
            for (int axis = 0; axis < 2; ++axis)
                if (sprite.stretch[axis] == scene::CSpriteNode::STRETCH_BOUNDS_FOLLOW_IMAGE &&
                    std::abs(sprite.bounds[axis] - size[axis]) > 0.5f)
                {
                    std::string where;
                    for (const std::string& name : path)
                        where += (where.empty() ? "" : "/") + (name.empty() ? std::string("?") : name);
                    problems.push_back(file + ": " + where + " is laid out " + std::to_string(static_cast<int>(sprite.bounds[0])) +
                                       " by " + std::to_string(static_cast<int>(sprite.bounds[1])) + " but drawn at its picture " +
                                       sprite.picture + "'s " + std::to_string(static_cast<int>(size[0])) + " by " +
                                       std::to_string(static_cast<int>(size[1])) + " (" +
                                       (axis == 0 ? "ImageStretchX" : "ImageStretchY") + " 2)");
                    // One line per sprite is enough, because the message already gives both sizes;
                    // the axis it names is the first one that differs.
                    return;
                }
        };
        while (reader && reader->read())
        {
            const std::string element = narrowed(reader->getNodeName());
            if (reader->getNodeType() == io::EXN_ELEMENT)
            {
                const bool ownProperty =
                    open.size() >= 2 && open.back() == "Properties" && open[open.size() - 2] == "SceneNode";
                if (element == "SceneNode")
                {
                    path.emplace_back();
                    // A single record serves the whole file because judging happens when a node's
                    // own Properties close. This relies on those coming before the child nodes,
                    // whose start tags reset the record.
                    sprite = SSprite();
                    spriteOpen = narrowed(reader->getAttributeValue(core::stringw(u"Type"))) == "SpriteNode";
                }
                else if (ownProperty)
                {
                    const std::string name = narrowed(reader->getAttributeValue(core::stringw(u"Name")));
                    const core::stringw& value = reader->getAttributeValue(core::stringw(u"Value"));
                    if (name == "Name" && !path.empty())
                        path.back() = narrowed(value);
                    else if (name == "Bounds")
                        sprite.bounds = numbers(value);
                    else if (name == "ImageStretchX" || name == "ImageStretchY")
                        sprite.stretch[name == "ImageStretchX" ? 0 : 1] =
                            static_cast<s32>(numbers(value).empty() ? 2 : numbers(value)[0]);
                    else if (name == "AtlasTexture")
                    {
                        const std::string picture = narrowed(value);
                        // Keeps what follows the last slash, because frames is keyed by the region
                        // name alone: "menu/bar_fill" becomes "bar_fill", and a value without a
                        // slash is kept whole.
                        sprite.picture = picture.substr(
                            picture.find_last_of('/') == std::string::npos ? 0 : picture.find_last_of('/') + 1);
                    }
                }
                // An empty element brings no end event, so it is not pushed, and the name an empty
                // SceneNode added to path is taken off here. Otherwise both stacks would drift for
                // the rest of the file.
                if (!reader->isEmptyElement())
                    open.push_back(element);
                else if (element == "SceneNode" && !path.empty())
                    path.pop_back();
            }
            else if (reader->getNodeType() == io::EXN_ELEMENT_END && !open.empty())
            {
                // After this pop the last entry is the parent of the closed element, which is how
                // the node's own Properties are told from those of an animator. The judging must
                // come before path loses the node's name.
                open.pop_back();
                if (element == "Properties" && !open.empty() && open.back() == "SceneNode" && spriteOpen)
                {
                    judge();
                    spriteOpen = false;
                }
                if (element == "SceneNode" && !path.empty())
                    path.pop_back();
            }
        }
    }
    return problems;
}

// A missing assets folder gives an empty list and not an error. The generic form of the paths uses
// forward slashes on every platform, so they can be compared with the file names in the table.
std::vector<std::string> gameSceneFiles(CGameDriver& game)
{
    const std::filesystem::path assets = game.workingFolder() / "assets";
    std::vector<std::string> sceneFiles;
    if (std::filesystem::exists(assets))
        for (const auto& entry : std::filesystem::recursive_directory_iterator(assets))
            if (entry.path().extension() == ".kscn")
                sceneFiles.push_back(std::filesystem::relative(entry.path(), assets).generic_string());
    // Directory iteration promises no order. Sorting makes the reports repeatable and also settles
    // ties between template collections in forEachFilledScene.
    std::sort(sceneFiles.begin(), sceneFiles.end());
    return sceneFiles;
}

namespace
{
// Fills every control's template, outer controls first.
void instantiateTemplates(scene::CBaseNode* node)
{
    if (auto* control = scene::nodeCast<scene::CControlNode>(node))
    {
        if (!control->getTemplateName().getText().empty())
            control->instantiateTemplate();
        // The filled template is walked as a tree of its own, so that controls inside it get their
        // templates too.
        if (control->getTemplateRoot())
            instantiateTemplates(control->getTemplateRoot());
    }
    for (u32 i = 0; i < node->getChildCount(); ++i)
        instantiateTemplates(node->getChild(i));
}

// The names of the templates the file's controls ask for.
void collectTemplateNames(const scene::CBaseNode* node, std::vector<core::NameId>& names)
{
    // A name is added once per control that asks for it. Repeats are kept, so they give a template
    // more weight when a collection is chosen.
    if (const auto* control = dynamic_cast<const scene::CControlNode*>(node))
        if (!control->getTemplateName().getText().empty())
            names.push_back(control->getTemplateName());
    for (u32 i = 0; i < node->getChildCount(); ++i)
        collectTemplateNames(node->getChild(i), names);
}
} // namespace

// Makes two passes over the files: the first gathers the template collections, the second clones,
// fills and checks the wanted scenes one at a time. The first pass ignores wanted, because a scene
// may need a collection from a file that the caller did not ask for.
std::vector<std::string> forEachFilledScene(
    CGameDriver& game,
    const std::function<std::vector<std::string>(const std::string& file, scene::CBaseNode* root)>& check,
    const std::function<bool(const std::string& file)>& wanted)
{
    content::CContentManager* manager = game.controller() ? game.controller()->getContentManager() : nullptr;
    if (!manager)
        return {"the game did not start"};
    const std::vector<std::string> sceneFiles = gameSceneFiles(game);

    auto load = [&](const std::string& file) {
        return core::adopt(dynamic_cast<scene::CBaseNode*>(
            manager->getContent(content::CT_SCENE_NODE, core::stringw(core::stringc(file.c_str())), false)));
    };
    std::vector<core::ref_ptr<scene::CTemplateCollectionNode>> collections;
    for (const std::string& file : sceneFiles)
    {
        const auto node = load(file);
        // The node's own reference ends with this iteration, so share takes a further one to keep
        // the collection alive for the second pass.
        if (auto* collection = scene::nodeCast<scene::CTemplateCollectionNode>(node.get()))
            collections.push_back(core::share(collection));
    }

    std::vector<std::string> problems;
    for (const std::string& file : sceneFiles)
    {
        if (wanted && !wanted(file))
            continue;
        const auto prototype = load(file);
        if (!prototype)
        {
            problems.push_back(file + ": does not load as a scene");
            continue;
        }
        std::vector<core::NameId> names;
        collectTemplateNames(prototype.get(), names);
        // The collection knowing most of them (level scenes also name
        // templates their own nodes fill).
        scene::CTemplateCollectionNode* chosen = nullptr;
        // Together with the strict comparison below, zero means that a collection knowing none of
        // the names is not chosen, and that the first in file order wins a tie. For the names A, A
        // and B, a collection with just A scores 2 and beats one with just B, which scores 1.
        size_t chosenKnown = 0;
        for (const auto& collection : collections)
        {
            const size_t known = static_cast<size_t>(std::count_if(
                names.begin(), names.end(), [&](core::NameId name) { return collection->findTemplate(name); }));
            if (known > chosenKnown)
            {
                chosen = collection.get();
                chosenKnown = known;
            }
        }
        const auto sceneManager = core::adopt(game.device()->createSceneManager());
        // The check gets a clone, so filling templates and whatever the check does work on that
        // and not on the loaded prototype.
        scene::CBaseNode* root = prototype->clone(sceneManager.get(), sceneManager.get());
        root->setSceneManager(sceneManager.get(), nullptr);
        if (chosen)
        {
            // The collection is set before the controls are filled. When none was chosen the
            // filling is skipped and the check sees the scene as its file describes it.
            sceneManager->setTemplateCollection(chosen);
            instantiateTemplates(root);
        }
        // The scene is taken down right after this loop, so a check has to answer with text of its
        // own and must not keep root.
        for (std::string& line : check(file, root))
            problems.push_back(std::move(line));
        sceneManager->setTemplateCollection(nullptr);
        sceneManager->removeAllChildren();
    }
    return problems;
}

// Loads the shared sources first and then goes through the rows in order. A scene file that does
// not load is reported here once, and again by the rows that refer to it.
std::vector<std::string> checkGameData(CGameDriver& game, const std::vector<SDataBinding>& bindings)
{
    std::vector<std::string> problems;
    content::CContentManager* manager = game.controller() ? game.controller()->getContentManager() : nullptr;
    if (!manager)
        return {"the game did not start"};
    CLoaded loaded(manager);

    // Every scene file loads.
    const std::vector<std::string> sceneFiles = gameSceneFiles(game);
    for (const std::string& file : sceneFiles)
        if (!dynamic_cast<scene::CBaseNode*>(loaded.get(content::CT_SCENE_NODE, file)))
            problems.push_back(file + ": does not load as a scene");

    // The dictionary and the sound pack of the data itself.
    CDictionary dictionary;
    if (auto reader =
            core::adopt(game.device()->getFileSystem()->createXMLReader(core::stringw(u"strings/Dictionary.xml"))))
        dictionary.load(reader.get());
    // Null when the pack does not load; the cue rows then skip the search and are reported as
    // missing.
    auto* pack = dynamic_cast<audio::CSoundPack*>(loaded.get(content::CT_SOUND_PACK, "sounds/SoundPack.xml"));

    for (const SDataBinding& b : bindings)
    {
        // A std::string must not be built from a null pointer, and rows leave the columns they do
        // not use null.
        const std::string file = b.file ? b.file : "";
        const std::string name = b.name ? b.name : "";
        switch (b.kind)
        {
        case SDataBinding::SCENE_FILE:
        {
            auto* root = dynamic_cast<scene::CBaseNode*>(loaded.get(content::CT_SCENE_NODE, file));
            if (!root)
                problems.push_back(file + ": scene file is missing");
            else if (narrowed(root->getClassName()) != name)
                problems.push_back(file + ": root class is " + narrowed(root->getClassName()) + ", not " + name);
            break;
        }
        case SDataBinding::NODE:
        case SDataBinding::SIZED_SPRITE:
        {
            scene::CBaseNode* node = dynamic_cast<scene::CBaseNode*>(loaded.get(content::CT_SCENE_NODE, file));
            if (!node)
            {
                problems.push_back(file + ": scene file is missing (node " + name + ")");
                break;
            }
            std::string walked;
            size_t start = 0;
            // Takes one path part per turn. For "Scene/Logo2" the slash is at 5, so the first part
            // is "Scene" and start becomes 6; no further slash makes end 11, the second part is
            // "Logo2", and start becomes 12, past the size, which ends the loop.
            while (node && start <= name.size())
            {
                const size_t end = std::min(name.find('/', start), name.size());
                const std::string part = name.substr(start, end - start);
                scene::CBaseNode* child = node->findChild(core::NameId(part.c_str()), 1);
                if (!child)
                {
                    problems.push_back(file + ": node " + name + " is missing (no \"" + part + "\" under " +
                                       (walked.empty() ? "the root" : walked) + "; there: " + childNames(node) + ")");
                }
                walked += (walked.empty() ? "" : "/") + part;
                // A missing child makes node null, which ends the walk and skips the class, state
                // and stretch checks below, so one broken path gives one line.
                node = child;
                start = end + 1;
            }
            const std::string wanted = b.className ? b.className : "";
            if (node && !wanted.empty() && narrowed(node->getClassName()) != wanted)
                problems.push_back(file + ": node " + name + " is a " + narrowed(node->getClassName()) + ", not a " +
                                   wanted);
            if (node && b.state && !node->getStateAnimator(core::NameId(b.state)))
                problems.push_back(file + ": node " + name + " has no state " + b.state);
            // Runs after the class check, and just the horizontal stretch matters because the code
            // sets the width.
            if (node && b.kind == SDataBinding::SIZED_SPRITE)
            {
                const auto* sprite = scene::nodeCast<scene::CSpriteNode>(node);
                if (!sprite)
                    problems.push_back(file + ": node " + name + " is a " + narrowed(node->getClassName()) +
                                       ", not a sprite drawn to the width the code gives it");
                else if (sprite->getImageStretchX() != scene::CSpriteNode::STRETCH_TO_BOUNDS &&
                         sprite->getImageStretchX() != scene::CSpriteNode::STRETCH_CLIP_TO_BOUNDS &&
                         sprite->getImageStretchX() != scene::CSpriteNode::STRETCH_CLIP_KEEP_END)
                    problems.push_back(file + ": node " + name +
                                       " draws at its picture's width whatever width the "
                                       "code gives it (ImageStretchX " +
                                       std::to_string(sprite->getImageStretchX()) + ", not 1, 3 or 4)");
            }
            break;
        }
        case SDataBinding::TEMPLATE:
        {
            auto* collection = scene::nodeCast<scene::CTemplateCollectionNode>(
                dynamic_cast<scene::CBaseNode*>(loaded.get(content::CT_SCENE_NODE, file)));
            if (!collection)
                problems.push_back(file + ": template collection is missing (template " + name + ")");
            else if (!collection->findTemplate(core::NameId(name.c_str())))
                problems.push_back(file + ": template " + name + " is missing");
            break;
        }
        case SDataBinding::DICTIONARY_KEY:
            if (!dictionary.hasText(core::stringc(name.c_str())))
                problems.push_back("strings/Dictionary.xml: key " + name + " is missing");
            break;
        case SDataBinding::SOUND_CUE:
        {
            bool found = false;
            // The test of pack comes first so that a null one is not asked for its count.
            for (u32 i = 0; pack && i < pack->getCueCount() && !found; ++i)
                found = pack->getCue(i).name == core::NameId(name.c_str());
            if (!found)
                problems.push_back("sounds/SoundPack.xml: cue " + name + " is missing");
            break;
        }
        case SDataBinding::ATLAS_REGION:
        {
            // Read from the file: without a driver texture no region is made.
            auto reader = core::adopt(game.device()->getFileSystem()->exists(wide(file))
                                          ? game.device()->getFileSystem()->createXMLReader(wide(file))
                                          : nullptr);
            if (!reader)
            {
                problems.push_back(file + ": atlas collection is missing (region " + name + ")");
                break;
            }
            bool found = false;
            // Stops at the first region with the name. The comparison is on the wide text, so no
            // characters are replaced as they are by narrowed.
            while (!found && reader->read())
                found = reader->getNodeType() == io::EXN_ELEMENT && reader->getNodeName() == u"t" &&
                        reader->getAttributeValue(core::stringw(u"n")) == wide(name);
            reader.reset();
            if (!found)
                problems.push_back(file + ": region " + name + " is missing");
            break;
        }
        case SDataBinding::PICTURE:
            // Asks just whether the file exists; the picture is not opened or decoded.
            if (!game.device()->getFileSystem()->exists(wide(name)))
                problems.push_back(name + ": picture is missing");
            break;
        }
    }
    return problems;
}
} // namespace game::test
