/*
 * Finds the first file that keeps a scene from being used, walking depth first from one file
 * through the files it names. check() starts walk() with an empty set of seen files; walk() asks
 * entryOf() about each file, and entryOf() goes through read() only when no entry of the file's
 * present size is kept. The XML readers just record names in the entry; following them is left to
 * walk(). Entries last as long as the object, decoded pictures until letGoOfPictures().
 */
#include "game/shell/FileCheck.h"

#include "engine/content/ContentManager.h"
#include "engine/core/RefPtr.h"
#include "engine/core/XmlReader.h"
#include "engine/io/FileSystem.h"
#include "engine/io/PathUtil.h"
#include "engine/io/ReadFile.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/scene/NodeFactory.h"
#include "engine/video/ImageTexture.h"

using namespace ketra;

namespace game
{
namespace
{
const core::stringw kMissing(u"it is missing");
const core::stringw kNotWhole(u"it is cut short or not well-formed");

// The kind's digit comes first, so one path asked for as two kinds has two entries: the scene
// "a.kscn" gets the key "0a.kscn". One digit is enough while there are at most ten kinds.
std::u16string keyOf(GFileCheck::EKind kind, const core::stringw& file)
{
    std::u16string key(1, static_cast<char16_t>(u'0' + kind));
    key.append(file.c_str(), file.size());
    return key;
}

// A picture an atlas texture value names directly ("../images/bg/menu.png"),
// as against a region of an atlas collection ("../button_normal").
bool namesPicture(const core::stringw& value)
{
    core::stringw extension = core::getFileExtension(value);
    extension.make_lower();
    for (const char16_t* picture : {u"png", u"jpg", u"jpeg", u"kimg", u"jpga"})
        if (extension == core::stringw(picture))
            return true;
    return false;
}

bool knownNodeClass(const core::stringw& name)
{
    const scene::CNodeFactory* factory = getEngineRegistry()->getNodeFactory();
    // Without a factory every name passes, as nothing can be told apart; with one, an empty name
    // counts as unknown.
    return !factory || (!name.empty() && factory->isNodeTypeRegistered(name));
}
} // namespace

// Neither pointer is owned, so both must stay valid for as long as checks are made.
GFileCheck::GFileCheck(io::IFileSystem* files, content::CContentManager* content) : m_files(files), m_content(content)
{
}

// Defined here because the header only declares SImageTexture, and releasing the held pictures
// needs the whole type.
GFileCheck::~GFileCheck() = default;

// Gives -1 for a file that is not there. The 0 for a picture found only through the content
// manager means "present" and is not a measured size.
s32 GFileCheck::sizeOf(EKind kind, const core::stringw& file) const
{
    if (!m_files || file.empty())
        return -1;
    auto opened = core::adopt(m_files->createAndOpenFile(file));
    // A picture may stand packed beside its name (see the content manager).
    if (!opened && kind == PICTURE && m_content && m_content->hasContentFile(content::CT_IMAGE_TEXTURE, file))
        return 0;
    return opened ? opened->getSize() : -1;
}

const GFileCheck::SEntry& GFileCheck::entryOf(EKind kind, const core::stringw& file)
{
    // Asked on every call, even for a kept entry: a scene kept at 1200 bytes and now 1300 is read
    // again, while a file still missing matches its kept -1.
    const s32 size = sizeOf(kind, file);
    auto found = m_entries.find(keyOf(kind, file));
    if (found != m_entries.end() && found->second.size == size)
        return found->second;
    SEntry& entry = m_entries[keyOf(kind, file)];
    // Cleared before a new read, since the readers append to the names and set a reason only on
    // failure.
    entry = SEntry();
    entry.size = size;
    if (size < 0)
        entry.why = kMissing;
    else
        read(kind, file, entry);
    return entry;
}

void GFileCheck::read(EKind kind, const core::stringw& file, SEntry& entry)
{
    ++m_reads;
    if (kind == PICTURE)
        checkPicture(file, entry);
    else if (kind == SCENE)
        readScene(file, entry);
    else
        readNamedFiles(kind, file, entry);
}

void GFileCheck::readScene(const core::stringw& file, SEntry& entry)
{
    const auto reader = core::adopt(m_files->createXMLReader(file));
    if (!reader)
    {
        entry.why = core::stringw(u"it cannot be read");
        return;
    }
    const core::stringw sceneNode(u"SceneNode"), fileAttribute(u"File"), typeAttribute(u"Type"),
        overrideAttribute(u"ClassOverride"), collection(u"AtlasTextureCollection"), value(u"Value"),
        font(u"font"), atlasTexture(u"atlasTexture");
    // Stays true until the first SceneNode element, so at the end it also tells that the file held
    // no scene at all.
    bool root = true;
    core::stringw unknownClass;
    while (reader->read())
    {
        if (reader->getNodeType() != io::EXN_ELEMENT)
            continue;
        const core::stringw& name = reader->getNodeName();
        if (name == sceneNode)
        {
            // A node taken in from another file is not judged by class here; walk() checks that
            // file in its turn. Any other node is unknown only if both its type and its override
            // are, and the first such node is the one reported.
            const core::stringw& included = reader->getAttributeValue(fileAttribute);
            if (!included.empty())
                entry.named.push_back({SCENE, core::resolvePath(file, included)});
            else if (unknownClass.empty() && !knownNodeClass(reader->getAttributeValue(typeAttribute)) &&
                     !knownNodeClass(reader->getAttributeValue(overrideAttribute)))
                unknownClass = root ? core::stringw(u"its scene is of no known class")
                                    : core::stringw(u"it holds a node of no known class (\"") +
                                          reader->getAttributeValue(typeAttribute) + u"\")";
            root = false;
        }
        else if (name == collection)
        {
            if (const core::stringw& used = reader->getAttributeValue(value); !used.empty())
                entry.named.push_back({ATLAS_COLLECTION, core::resolvePath(file, used)});
        }
        else if (name == font)
        {
            if (const core::stringw& used = reader->getAttributeValue(value); !used.empty())
                entry.named.push_back({FONT, core::resolvePath(file, used)});
        }
        else if (name == atlasTexture)
        {
            if (const core::stringw& used = reader->getAttributeValue(value); namesPicture(used))
                entry.named.push_back({PICTURE, core::resolvePath(file, used)});
        }
    }
    // Damage outranks an unknown class, which is why the loop reads on to the end after finding
    // one.
    if (reader->isDamaged() || root)
        entry.why = kNotWhole;
    else
        entry.why = unknownClass;
}

void GFileCheck::readNamedFiles(EKind kind, const core::stringw& file, SEntry& entry)
{
    const auto reader = core::adopt(m_files->createXMLReader(file));
    if (!reader)
    {
        entry.why = core::stringw(u"it cannot be read");
        return;
    }
    // An atlas collection names its pictures in "a f", a font its pages in
    // "Texture Filename".
    const core::stringw element(kind == FONT ? u"Texture" : u"a");
    const core::stringw attribute(kind == FONT ? u"Filename" : u"f");
    // Tells a file without a single element from a whole one that merely names no pictures; the
    // latter passes.
    bool any = false;
    while (reader->read())
    {
        if (reader->getNodeType() != io::EXN_ELEMENT)
            continue;
        any = true;
        if (reader->getNodeName() == element)
            if (const core::stringw& picture = reader->getAttributeValue(attribute); !picture.empty())
                entry.named.push_back({PICTURE, core::resolvePath(file, picture)});
    }
    if (reader->isDamaged() || !any)
        entry.why = kNotWhole;
}

void GFileCheck::checkPicture(const core::stringw& file, SEntry& entry)
{
    // Where nothing is drawn no picture is decoded, and none is missed.
    if (!m_content || m_content->makesNoImageTextures())
        return;
    auto texture = m_content->loadContent<scene::SImageTexture>(file, false);
    if (!texture || !texture->getTexture())
        entry.why = core::stringw(u"it is not a whole picture");
    else
        m_heldPictures.push_back(std::move(texture));
}

// The verdicts stay in the entries, so a later check does not decode these pictures again unless
// their size has changed.
void GFileCheck::letGoOfPictures()
{
    m_heldPictures.clear();
}

SFileProblem GFileCheck::walk(EKind kind, const core::stringw& file, bool looks,
                              std::unordered_set<std::u16string>& seen)
{
    // Marking the file before its names are followed ends cycles. A file met again can be passed
    // over, since a problem in it would already have ended the walk.
    if ((!looks && kind != SCENE) || !seen.insert(keyOf(kind, file)).second)
        return {};
    const SEntry& entry = entryOf(kind, file);
    if (!entry.why.empty())
        return {file, entry.why};
    // Copied: a named file's check may add entries, which moves them.
    const std::vector<SNamed> named = entry.named;
    for (const SNamed& next : named)
        if (SFileProblem problem = walk(next.kind, next.file, looks, seen))
            return problem;
    return {};
}

SFileProblem GFileCheck::check(const core::stringw& file, EKind kind, bool looks)
{
    // Without a file system nothing can be judged, so no problem is reported; sizeOf() would
    // otherwise call every file missing.
    if (!m_files)
        return {};
    std::unordered_set<std::u16string> seen;
    return walk(kind, file, looks, seen);
}

} // namespace game
