#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/RefPtr.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace ketra
{
namespace content
{
class CContentManager;
}
namespace io
{
class IFileSystem;
}
namespace scene
{
struct SImageTexture;
}
} // namespace ketra

namespace game
{
// A file of the game that cannot be used, and why ("it is missing", "it is
// cut short or not well-formed", ...); empty when there is none.
struct SFileProblem
{
    ketra::core::stringw file;
    ketra::core::stringw why;

    bool empty() const { return file.empty(); }
    explicit operator bool() const { return !file.empty(); }
};

// Whether every file a screen or a level needs can be used, asked before it
// opens: a scene file and everything it names (the scene files it takes in,
// such as the templates of a template collection, the atlas collections it
// uses with their pictures, its fonts with their pictures, the pictures its
// sprites show), missing and damaged alike.  A scene is damaged when its XML
// is not whole or one of its nodes is of a class the game does not know; an
// atlas collection or a font when its XML is not whole; a picture, where the
// driver makes textures, when none can be made of it (the screen's own load
// has decoded it by then, so this costs nothing more).
//
// What each file names and what is wrong with it alone are kept for the run,
// by the file's name and size: however many screens and levels need a file,
// it is read once, and a file changed meanwhile is read again.
class GFileCheck
{
public:
    enum EKind
    {
        SCENE,
        ATLAS_COLLECTION,
        FONT,
        PICTURE
    };

    // Without a content manager pictures are only looked for.
    GFileCheck(ketra::io::IFileSystem* files, ketra::content::CContentManager* content);
    ~GFileCheck();
    GFileCheck(const GFileCheck&) = delete;
    GFileCheck& operator=(const GFileCheck&) = delete;

    // The first file that cannot be used, in the order the file reads: the
    // file itself, then what it names, each with what that names in turn.
    // Without `looks` only scene files are followed (atlas collections,
    // fonts and pictures are passed over), for a run that draws nothing.
    SFileProblem check(const ketra::core::stringw& file, EKind kind = SCENE, bool looks = true);
    // Lets go of the pictures the checks so far decoded: called as the
    // check of the next screen or level begins.
    void letGoOfPictures();

    // How many times a file was read for a check since the start (for the
    // tests of the cost).
    ketra::u32 getReadCount() const { return m_reads; }

private:
    struct SNamed
    {
        EKind kind;
        ketra::core::stringw file;
    };
    struct SEntry
    {
        // The size it had when read; -1 for a file that was not there.
        ketra::s32 size = -1;
        ketra::core::stringw why;
        std::vector<SNamed> named;
    };

    const SEntry& entryOf(EKind kind, const ketra::core::stringw& file);
    void read(EKind kind, const ketra::core::stringw& file, SEntry& entry);
    void readScene(const ketra::core::stringw& file, SEntry& entry);
    void readNamedFiles(EKind kind, const ketra::core::stringw& file, SEntry& entry);
    void checkPicture(const ketra::core::stringw& file, SEntry& entry);
    ketra::s32 sizeOf(EKind kind, const ketra::core::stringw& file) const;
    SFileProblem walk(EKind kind, const ketra::core::stringw& file, bool looks,
                      std::unordered_set<std::u16string>& seen);

    ketra::io::IFileSystem* m_files;
    ketra::content::CContentManager* m_content;
    std::unordered_map<std::u16string, SEntry> m_entries;
    std::vector<ketra::core::ref_ptr<ketra::scene::SImageTexture>> m_heldPictures;
    ketra::u32 m_reads = 0;
};
} // namespace game
