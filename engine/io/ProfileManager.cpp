/*
 * Keeps the player, common and global profiles and moves them between memory and two "profile.dat"
 * files, one in the user folder and one in the shared folder. A load deciphers the file into
 * memory, judges it, moves a damaged or newer one aside, and then reads whatever profiles its text
 * still gives. A save builds the whole document in memory, enciphers it and replaces the file in
 * one step. An SFileRecord for each file carries the outcome of the load to later saves, above all
 * whether saving is blocked. The key and the default profiles should be set before loading, since
 * the load uses both.
 */
#include "engine/io/ProfileManager.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <string>

#include "engine/core/Logger.h"
#include "engine/core/PropertyContainer.h"
#include "engine/core/PropertyDataFactory.h"
#include "engine/core/Utf8.h"
#include "engine/io/FileSystem.h"
#include "engine/io/PathUtil.h"
#include "engine/io/ReadFile.h"
#include "engine/io/VirtualFile.h"
#include "engine/io/WriteFile.h"
#include "engine/core/XmlReader.h"
#include "engine/core/XmlWriter.h"
#include "engine/core/RefPtr.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/Files.h"

namespace ketra
{
namespace
{
constexpr u32 kMemoryBlockSize = 65536;
const c16* const kFileName = u"profile.dat";

// The caller owns the reference and has to adopt it or hand it on.
io::CVirtualFile* newMemoryFile() { return new io::CVirtualFile(core::stringw(kFileName), kMemoryBlockSize); }

core::stringw profilePath(const core::stringw& folder)
{
    // Without a known folder there is no path (never the root folder).
    if (folder.isEmpty())
        return core::stringw();
    core::stringw path(folder);
    // The separator is added only when the folder lacks one: "saves" and "saves/" both give
    // "saves/profile.dat".
    const c16 last = path.lastChar();
    if (last != u'/' && last != u'\\')
        path += u'/';
    path += kFileName;
    return path;
}

void writeOpening(io::IXmlWriter* writer, const c16* name)
{
    writer->writeElement(name);
    writer->writeLineBreak();
}

void writeClosing(io::IXmlWriter* writer, const c16* name)
{
    writer->writeClosingTag(name);
    writer->writeLineBreak();
}

// Hands each element of a profiles document to `visit`, from the start up to
// the end of "Profiles"; false when there is no document to read.
template <typename Visit>
bool readProfilesElements(io::IReadFile* document, Visit visit)
{
    if (!document)
        return false;
    // The same document may have been read through before, so reading starts from its first byte.
    document->seek(0);
    const auto reader = core::adopt(io::createXmlReader(document));
    if (!reader)
        return false;
    const core::stringw profiles(u"Profiles");
    while (reader->read())
    {
        const io::XmlNodeType type = reader->getNodeType();
        if (type == io::EXN_ELEMENT_END && reader->getNodeName() == profiles)
            break;
        // The visitor gets "Profiles" itself too, and has to pass over names it does not know. It
        // may move the reader forward, as readParameters does up to the end of a profile; the loop
        // then goes on from there.
        if (type == io::EXN_ELEMENT)
            visit(reader.get());
    }
    return true;
}

// Whether a file begins as the writer begins a document (the byte-order mark
// and "<" in 16-bit text), as an enciphered file never does.
bool startsAsPlainDocument(io::IReadFile* document)
{
    if (!document)
        return false;
    u8 start[4] = {};
    // The position is put back to the start after the test, so a later reader misses none of the
    // document.
    document->seek(0);
    const bool read = document->read(start, 4) == 4;
    document->seek(0);
    return read && start[0] == 0xFF && start[1] == 0xFE && start[2] == u8('<') && start[3] == 0;
}

// Writes the header and the "Profiles" element around what `writeBody` writes.
template <typename WriteBody>
bool writeProfilesDocument(io::IWriteFile* document, WriteBody writeBody)
{
    // A null document gives a null writer, so one test covers both failures.
    const auto writer = core::adopt(document ? io::createXmlWriter(document) : nullptr);
    if (!writer)
        return false;
    writer->writeXMLHeader();
    writeOpening(writer.get(), u"Profiles");
    writeBody(writer.get());
    writeClosing(writer.get(), u"Profiles");
    return true;
}

// An XML reader over the whole document, which is left at its start; null
// without a document or a reader.
core::ref_ptr<io::IXmlReader> readerFromStart(io::IReadFile* document)
{
    if (!document)
        return nullptr;
    document->seek(0);
    auto reader = core::adopt(io::createXmlReader(document));
    document->seek(0);
    return reader;
}
} // namespace

// The four fixed profiles live as long as the manager; loading refills them but does not replace
// them. A null file system is allowed: the paths come out empty, loads then find no file and saves
// report that there is no folder.
CProfileManager::CProfileManager(io::IFileSystem* fileSystem, CPropertyContainer* settings)
    : m_fileSystem(fileSystem), m_settings(settings), m_defaultUserProfile(core::adopt(new CProfile(this))),
      m_defaultPlayerProfile(core::adopt(new CProfile(this))), m_globalProfile(core::adopt(new CProfile(this))),
      m_userProfile(core::adopt(new CProfile(this)))
{
}

CProfileManager::~CProfileManager()
{
    // Players are detached here first; the loop below covers the four fixed profiles.
    clearPlayers();
    // A profile someone else still holds no longer reaches the manager.
    for (CProfile* profile :
         {m_defaultUserProfile.get(), m_defaultPlayerProfile.get(), m_globalProfile.get(), m_userProfile.get()})
        profile->detachManager();
}

void CProfileManager::clearPlayers()
{
    for (u32 i = 0; i < m_players.size(); ++i)
        m_players[i]->detachManager();
    m_players.clear();
    // The active profile is one of the players, so it cannot outlast the list.
    m_activeProfile = nullptr;
}

// The key applies to the loads and saves that follow; files already on disk stay as they are until
// the next save. An empty key makes later saves plain.
void CProfileManager::setCryptKey(const core::stringc& key) { m_cipher.setKey(key); }

bool CProfileManager::useCryptKeyFromSettings()
{
    if (!m_settings)
        return false;
    const core::stringw key = m_settings->getStringW(core::stringc("ProfilesCryptKey"));
    // An empty setting leaves the current key in place.
    if (key.isEmpty())
        return false;
    m_cipher.setKey(core::stringc(key));
    return true;
}

// An empty result means that no path is known; loading takes it as no file, and saving fails
// without touching the disk.
core::stringw CProfileManager::getUserProfilePath() const
{
    return m_fileSystem ? profilePath(m_fileSystem->getUserDataDirectory()) : core::stringw();
}

core::stringw CProfileManager::getUserProfileFolder() const
{
    return m_fileSystem ? m_fileSystem->getUserDataDirectory() : core::stringw();
}

core::stringw CProfileManager::getSharedProfileFolder() const
{
    return m_fileSystem ? m_fileSystem->getSharedDataDirectory() : core::stringw();
}

core::stringw CProfileManager::getSharedProfilePath() const
{
    return m_fileSystem ? profilePath(m_fileSystem->getSharedDataDirectory()) : core::stringw();
}

// --- players ---------------------------------------------------------------

bool CProfileManager::addProfile(const core::stringw& name)
{
    // Names are unique among the players, which is what lets the searches by name stop at the
    // first match.
    if (hasProfile(name))
        return false;
    const auto profile = core::adopt(new CProfile(this));
    profile->setName(name);
    profile->setDefaults(*m_defaultPlayerProfile);
    // New players go to the end of the list; readUserDocument relies on this to fetch the one it
    // has just added.
    m_players.push_back(profile);
    return true;
}

void CProfileManager::removeProfile(u32 index)
{
    if (index >= m_players.size())
        return;
    // This reference keeps the profile alive after the list lets go of it, so that it can still be
    // detached below.
    const auto profile = m_players[index];
    m_players.erase(index);
    // Any removal clears the active choice, also when another player was active; a caller that
    // needs one has to choose again.
    m_activeProfile = nullptr;
    profile->detachManager();
}

void CProfileManager::removeProfileByName(const core::stringw& name)
{
    for (u32 i = 0; i < m_players.size(); ++i)
        if (m_players[i]->getName() == name)
        {
            // The indices behind the removed player shift, so the loop must not go on after this.
            removeProfile(i);
            return;
        }
}

CProfile* CProfileManager::getProfile(u32 index) const
{
    // The pointer is borrowed: the list keeps the reference, and a caller that wants the profile
    // beyond its removal must hold its own.
    return index < m_players.size() ? m_players[index].get() : nullptr;
}

CProfile* CProfileManager::findProfile(const core::stringw& name) const
{
    for (u32 i = 0; i < m_players.size(); ++i)
        if (m_players[i]->getName() == name)
            return m_players[i].get();
    return nullptr;
}

bool CProfileManager::setActiveProfile(u32 index)
{
    // A bad index leaves the earlier choice untouched.
    if (index >= m_players.size())
        return false;
    m_activeProfile = m_players[index].get();
    return true;
}

bool CProfileManager::setActiveProfile(const core::stringw& name)
{
    CProfile* profile = findProfile(name);
    // An unknown name leaves the earlier choice untouched, as a bad index does.
    if (!profile)
        return false;
    m_activeProfile = profile;
    return true;
}

// --- cipher and documents ---------------------------------------------------

io::IReadFile* CProfileManager::decipherToMemory(io::IReadFile* file, bool plain, bool* checkOk) const
{
    if (!file)
        return nullptr;
    io::CVirtualFile* memory = newMemoryFile();
    // The result is not used here: callers judge the text by *checkOk and by what the document
    // holds. The cipher starts from byte 0 of the file, so the same open file can be passed again
    // with another value of plain.
    m_cipher.decipher(file, memory, plain, checkOk);
    // Writing left the position at the end; the caller, who owns the memory file, gets it ready to
    // read.
    memory->seek(0);
    return memory;
}

bool CProfileManager::encipherToBuffer(io::IReadFile* document, core::array<u8>& bytes) const
{
    // Cleared first, so after a null document or a failed encipher the buffer is empty and holds
    // nothing from an earlier call.
    bytes.clear();
    if (!document)
        return false;
    const auto enciphered = core::adopt(newMemoryFile());
    document->seek(0);
    bool ok = m_cipher.encipher(document, enciphered.get());
    if (ok)
    {
        const s32 size = enciphered->getSize();
        // The size includes the trailer when a key is set: a document of 4096 bytes gives 4100.
        bytes.set_used(static_cast<u32>(size));
        enciphered->seek(0);
        // An empty result needs no read and counts as success.
        ok = size == 0 || enciphered->read(bytes.pointer(), static_cast<u32>(size)) == size;
    }
    return ok;
}

bool CProfileManager::isProfilesDocument(io::IReadFile* document)
{
    // The document is left at its start, so the caller can test it and then read it.
    const auto reader = readerFromStart(document);
    if (!reader)
        return false;
    // The "Profiles" element must be there and end: a document cut short
    // (or damaged past its start) is no profile file, however much of it
    // still reads.
    bool opened = false;
    const core::stringw profiles(u"Profiles");
    while (reader->read())
    {
        const io::XmlNodeType type = reader->getNodeType();
        if (reader->getNodeName() != profiles)
            continue;
        // An empty "Profiles" element has no end node, so it is accepted here; waiting for an end
        // would refuse a valid file without profiles.
        if (type == io::EXN_ELEMENT && reader->isEmptyElement())
            return true;
        if (type == io::EXN_ELEMENT)
            opened = true;
        else if (type == io::EXN_ELEMENT_END && opened)
            return true;
    }
    return false;
}

// Walks the elements with the number of open ones in depth, and answers true at the first that
// does not belong at its level. For a player, "Profiles" is met at depth 0, "Profile" at 1,
// "Parameters" at 2 and a value at 3; whatever lies deeper is accepted unseen. Attributes are
// checked on "Profiles" and "Profile" alone. A document without a reader counts as holding nothing
// unknown.
bool CProfileManager::holdsUnknownContent(io::IReadFile* document)
{
    const auto reader = readerFromStart(document);
    if (!reader)
        return false;
    // What the writer writes, level by level: "Profiles" without attributes;
    // the three profiles' elements; their "Parameters"; values of the kinds
    // the property factory makes (their own insides are theirs to read).
    const CPropertyDataFactory* kinds = CPropertyDataFactory::getShared();
    const core::stringw profileElement(u"Profile");
    s32 depth = 0;
    while (reader->read())
    {
        const io::XmlNodeType type = reader->getNodeType();
        if (type == io::EXN_ELEMENT_END)
        {
            // Readers stop at the end of "Profiles": what follows is not read.
            if (--depth <= 0)
                break;
            continue;
        }
        if (type != io::EXN_ELEMENT)
            continue;
        const core::stringw& name = reader->getNodeName();
        bool known = true;
        switch (depth)
        {
        case 0:
            known = name == u"Profiles" && reader->getAttributeCount() == 0;
            break;
        case 1:
            known = name == u"CommonProfile" || name == u"GlobalProfile" || name == profileElement;
            // Having known in the condition stops the loop at the first foreign attribute, so a
            // later good one cannot hide it.
            for (u32 i = 0; known && name == profileElement && i < reader->getAttributeCount(); ++i)
                known = reader->getAttributeName(i) == u"Name" || reader->getAttributeName(i) == u"Active";
            break;
        case 2:
            known = name == u"Parameters";
            break;
        case 3:
            // Without a factory no kind can be confirmed, so each value counts as unknown.
            known = kinds && kinds->isRegistered(name);
            break;
        default:
            break;
        }
        if (!known)
            return true;
        // An empty element sends no end node; counting it as open would leave depth one too high
        // for all that follows.
        if (!reader->isEmptyElement())
            ++depth;
        else if (depth == 0)
            break;
    }
    return false;
}

bool CProfileManager::readUserDocument(io::IReadFile* document)
{
    const core::stringw commonProfile(u"CommonProfile");
    const core::stringw profileElement(u"Profile");
    const core::stringw nameAttribute(u"Name");
    const core::stringw activeAttribute(u"Active");
    // Holds, for each repeated name, the next number to try.
    std::map<std::u16string, u32> nextSuffix;
    return readProfilesElements(document, [&](io::IXmlReader* reader) {
        if (reader->getNodeName() == commonProfile)
        {
            bool ended = false;
            m_userProfile->readParameters(reader, &ended);
            // An element cut short still gives the values before the cut, so it is marked as
            // restored in part and not as lost.
            m_userProfileRestored = ended ? RESTORED_WHOLE : RESTORED_IN_PART;
        }
        else if (reader->getNodeName() == profileElement)
        {
            // Attributes first: reading the parameters moves the reader on.
            core::stringw name = reader->getAttributeValue(nameAttribute);
            const bool active = reader->getAttributeValue(activeAttribute) == u"true";
            if (name.isEmpty())
                return; // a player without a name is passed over
            if (hasProfile(name))
            {
                // Two players of one name (a file edited or merged by
                // hand): the later one keeps all it holds under a free name.
                // Each name's count goes on from where it stopped: a file of
                // many repeats costs no more than as many names.
                const core::stringw taken = name;
                u32& n = nextSuffix[std::u16string(taken.c_str(), taken.size())];
                // A new map entry starts at 0 and is raised to 2, as the first player counts as
                // number one. A second "Hero" becomes "Hero (2)" and a third "Hero (3)"; if "Hero
                // (2)" is already a player, the loop goes on to 3.
                n = n < 2 ? 2 : n;
                do
                    name = taken + u" (" + core::stringw(core::stringc(n++)) + u")";
                while (hasProfile(name));
                m_renamedAtLoad.push_back(name);
                CLogger::getInstance()->log(core::stringw(u"Profile file holds two players named ") + taken +
                                                u"; the later one is kept as " + name,
                                            LOG_WARNING);
            }
            if (!addProfile(name))
                return;
            // addProfile has just put this player at the end of the list.
            CProfile* profile = m_players.getLast().get();
            bool ended = false;
            profile->readParameters(reader, &ended);
            // addProfile had already added the defaults, but readParameters emptied the profile,
            // so they are added again for the names the file lacks.
            profile->setDefaults(*m_defaultPlayerProfile);
            // If several players are marked active, the last one read wins.
            if (active)
                m_activeProfile = profile;
            (ended ? m_restoredWhole : m_restoredInPart).push_back(name);
        }
    });
}

bool CProfileManager::readSharedDocument(io::IReadFile* document)
{
    const core::stringw globalProfile(u"GlobalProfile");
    // Elements other than "GlobalProfile" are passed over; without one the global profile keeps
    // what it held.
    return readProfilesElements(document, [&](io::IXmlReader* reader) {
        if (reader->getNodeName() == globalProfile)
        {
            bool ended = false;
            m_globalProfile->readParameters(reader, &ended);
            m_globalProfileRestored = ended ? RESTORED_WHOLE : RESTORED_IN_PART;
        }
    });
}

bool CProfileManager::writeUserDocument(io::IWriteFile* document) const
{
    return writeProfilesDocument(document, [this](io::IXmlWriter* writer) {
        writeOpening(writer, u"CommonProfile");
        m_userProfile->writeParameters(writer);
        writeClosing(writer, u"CommonProfile");
        // Players are written in list order, and loading appends them in file order, so the order
        // survives a save and a load.
        for (u32 i = 0; i < m_players.size(); ++i)
        {
            const CProfile* profile = m_players[i].get();
            // Only the active player gets the "true" that readUserDocument looks for; the others
            // pass null for both the attribute and its value.
            const bool active = profile == m_activeProfile;
            writer->writeElement(u"Profile", false, u"Name", profile->getName().c_str(),
                                 active ? u"Active" : nullptr, active ? u"true" : nullptr);
            writer->writeLineBreak();
            profile->writeParameters(writer);
            writeClosing(writer, u"Profile");
        }
    });
}

bool CProfileManager::writeSharedDocument(io::IWriteFile* document) const
{
    return writeProfilesDocument(document, [this](io::IXmlWriter* writer) {
        writeOpening(writer, u"GlobalProfile");
        m_globalProfile->writeParameters(writer);
        writeClosing(writer, u"GlobalProfile");
    });
}

// --- files ------------------------------------------------------------------

void CProfileManager::keepAside(const core::stringw& path, SFileRecord& record, const char* suffix, const c16* why)
{
    // The state is also used for a newer version's file; newerAtLoad tells the two apart.
    record.state = FILE_DAMAGED;
    const std::string aside = platform::moveFileAside(core::wideToUtf8(path).c_str(), suffix);
    core::stringw line(u"Profile file ");
    line += path;
    line += why;
    if (aside.empty())
    {
        record.keptAside = core::stringw();
        // The file still lies at the path and may be the only copy, so later saves are blocked
        // until another load clears the flag.
        record.saveBlocked = true;
        line += u" and could not be moved aside; it will not be overwritten.";
    }
    else
    {
        record.keptAside = core::utf8ToWide(aside.c_str());
        // The path is free now, so a save can write a new file without touching the one kept
        // aside.
        record.saveBlocked = false;
        line += u"; it was kept as ";
        line += record.keptAside;
    }
    CLogger::getInstance()->log(line, LOG_ERROR);
}

void CProfileManager::noteUnopenedFile(const core::stringw& path, SFileRecord& record)
{
    // Starts from "missing", which lets later saves create the file. The cases below change this
    // only when something at the path must not be overwritten.
    record.state = FILE_MISSING;
    if (path.isEmpty())
        return;
    const platform::PathInfo info = platform::inspectPath(core::wideToUtf8(path).c_str());
    core::stringc reason;
    // Stays in force for a regular file that fails for a reason other than permission.
    record.unreadableReason = UNREADABLE_OTHER;
    switch (info.kind)
    {
    case platform::PathInfo::Missing:
        record.unreadableReason = UNREADABLE_NONE;
        return;
    case platform::PathInfo::DanglingLink:
    {
        std::string target;
        // A dangling link is split in two: if the folder it leads to is missing too, saving is
        // blocked; if only the file is missing, a save may create it.
        if (platform::isLinkIntoMissingFolder(core::wideToUtf8(path).c_str(), &target))
        {
            // Its folder may be a drive not mounted: the saves are there,
            // and a save here must not cut them off.
            reason = core::stringc("it links to ") + target.c_str() + ", whose folder is not there";
            record.unreadableReason = UNREADABLE_LINK_NOWHERE;
            record.unreadableText = core::utf8ToWide(target.c_str());
            record.state = FILE_UNREADABLE;
            record.saveBlocked = true;
            core::stringw line(u"Profile file ");
            line += path;
            line += u" cannot be read (";
            line += core::utf8ToWide(reason.c_str());
            line += u"); it is left as it is and nothing will be saved over it.";
            CLogger::getInstance()->log(line, LOG_ERROR);
            return;
        }
        // The state stays "missing" and saving stays open, as readProfileFile cleared the block
        // before calling here.
        record.unreadableReason = UNREADABLE_NONE;
        // Read as no file; a save writes the file the link leads to.
        core::stringw line(u"Profile file links to a file that is not there, read as none: ");
        line += path;
        CLogger::getInstance()->log(line, LOG_WARNING);
        return;
    }
    case platform::PathInfo::RegularFile:
        // Without an error code from the probe, the text says only that the file does not open.
        reason = info.readError ? std::strerror(info.readError) : "it does not open";
        if (info.readError == EACCES || info.readError == EPERM)
            record.unreadableReason = UNREADABLE_NO_PERMISSION;
        break;
    case platform::PathInfo::Folder:
        reason = "it is a folder";
        record.unreadableReason = UNREADABLE_FOLDER;
        break;
    case platform::PathInfo::OtherFile:
        reason = "it is not a regular file";
        record.unreadableReason = UNREADABLE_NOT_A_FILE;
        break;
    }
    // Reached by a regular file, a folder or another kind of file: in each case something exists
    // that could not be read as a profile, so saves must leave it alone.
    record.unreadableText = core::stringw(reason);
    record.state = FILE_UNREADABLE;
    record.saveBlocked = true;
    core::stringw line(u"Profile file ");
    line += path;
    line += u" cannot be read (";
    line += core::stringw(reason);
    line += u"); it is left as it is and nothing will be saved over it.";
    CLogger::getInstance()->log(line, LOG_ERROR);
}

bool CProfileManager::hasEarlierSavesBeside(const core::stringw& path)
{
    // The answer only chooses the wording of the log line for an empty file; it does not change
    // how the file is loaded.
    return !path.isEmpty() && platform::hasFilesNamedAfter(core::wideToUtf8(path).c_str());
}

io::IReadFile* CProfileManager::readProfileFile(const core::stringw& path, SFileRecord& record, bool savedBefore)
{
    // Cleared on each load, so a block or reason from an earlier load does not decide this one.
    record.emptyAtLoad = false;
    record.newerAtLoad = false;
    record.saveBlocked = false;
    record.unreadableReason = UNREADABLE_NONE;
    record.unreadableText = core::stringw();
    // No file system or no path is treated like a file that did not open; noteUnopenedFile then
    // finds out why.
    const auto file =
        core::adopt((m_fileSystem && !path.isEmpty()) ? m_fileSystem->createAndOpenFile(path) : nullptr);
    if (!file)
    {
        noteUnopenedFile(path, record);
        return nullptr;
    }
    const s32 size = file->getSize();
    if (size == 0)
    {
        // Saves replace the file whole and never write it empty: an empty
        // one lost what they held.
        core::stringw line(savedBefore ? u"Profile file is empty, and earlier saves lie beside it: what they held "
                                         u"is lost: "
                                       : u"Profile file is empty: the players saved in it are lost: ");
        line += path;
        CLogger::getInstance()->log(line, LOG_ERROR);
    }
    core::ref_ptr<io::IReadFile> document;
    if (!m_cipher.hasKey())
    {
        // With plain set the bytes are copied unchanged and there is no trailer to check, hence
        // the null pointer.
        document = core::adopt(decipherToMemory(file.get(), true, nullptr));
        record.state = FILE_VALID;
        // An enciphered file met without a key ends here too: its text is no profiles document, so
        // it is kept aside and the next save cannot replace it.
        if (size > 0 && !isProfilesDocument(document.get()))
            keepAside(path, record);
    }
    else
    {
        bool checkOk = false;
        document = core::adopt(decipherToMemory(file.get(), false, &checkOk));
        m_lastCheck = checkOk;
        record.state = FILE_VALID;
        // An empty file also fails the check, but it has its own handling below and needs no
        // second attempt.
        if (!checkOk && size > 0)
        {
            // A file written without key still loads.
            auto plain = core::adopt(decipherToMemory(file.get(), true, nullptr));
            if (isProfilesDocument(plain.get()))
            {
                document = std::move(plain);
                // The content is good and only the form differs, so the file stays where it is;
                // the next save enciphers it and sets the state to valid.
                record.state = FILE_PLAIN;
            }
            else
            {
                // Damaged: keep it; whatever of its text still reads as
                // profiles is used (the plain text when it is a plain file).
                if (startsAsPlainDocument(plain.get()))
                    document = std::move(plain);
                keepAside(path, record);
            }
        }
    }
    if (size == 0)
    {
        record.emptyAtLoad = true;
        keepAside(path, record);
    }
    else if (record.state != FILE_DAMAGED && holdsUnknownContent(document.get()))
    {
        // Kept whole for the version that wrote it; this one loads what it
        // knows, and its saves write only that.
        record.newerAtLoad = true;
        keepAside(path, record, ".newer", u" holds what this version does not know (a newer version's save)");
    }
    // The caller owns the document's reference.
    return document.release();
}

bool CProfileManager::writeProfileFile(const core::stringw& path, bool shared, SFileRecord& record)
{
    const c16* what = shared ? u"Saving shared profile to " : u"Saving user profile to ";
    core::stringw reason;
    bool ok = false;
    int code = 0;
    // The order matters: a missing path is reported before a block, and the document is not built
    // when either of them already rules out the save.
    if (path.isEmpty())
        reason = u"no folder for profiles";
    else if (record.saveBlocked)
        reason = record.state == FILE_UNREADABLE ? u"the file there cannot be read and is kept as it is"
                 : record.newerAtLoad       ? u"the newer version's file there could not be moved aside"
                                            : u"the damaged file there could not be kept aside";
    else
    {
        const auto document = core::adopt(newMemoryFile());
        core::array<u8> bytes;
        // The disk is not touched until the document is complete and enciphered in memory, so a
        // failure here leaves the old file as it was.
        if (!(shared ? writeSharedDocument(document.get()) : writeUserDocument(document.get())) ||
            !encipherToBuffer(document.get(), bytes))
        {
            reason = u"the document could not be built";
        }
        else
        {
            const core::stringc utf8Path = core::wideToUtf8(path);
            const core::stringc folder = core::wideToUtf8(core::getFileDirectory(path));
            std::string error;
            ok = platform::replaceFileAtomically(utf8Path.c_str(), bytes.const_pointer(), bytes.size(), &error, &code);
            if (!ok)
            {
                reason = core::utf8ToWide(error.c_str());
                // A folder that is missing, or one that refuses the file,
                // says why when it is asked.
                if (code == ENOENT || code == ENOTDIR || code == EACCES || code == EPERM)
                    if (const int problem = platform::folderWriteProblem(folder.c_str()))
                        code = problem;
            }
        }
    }
    // Cleared on each save, so an old problem does not outlive a save that works.
    record.saveProblem = SAVE_PROBLEM_NONE;
    record.saveText = core::stringw();
    if (!ok && !record.saveBlocked && !path.isEmpty())
    {
        switch (code)
        {
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            record.saveProblem = SAVE_DISK_FULL;
            break;
        case EROFS:
            record.saveProblem = SAVE_READ_ONLY;
            break;
        case EACCES:
        case EPERM:
            record.saveProblem = SAVE_NO_PERMISSION;
            break;
        case ENOENT:
        case ENOTDIR:
            record.saveProblem = SAVE_NO_FOLDER;
            break;
        default:
            record.saveProblem = SAVE_OTHER;
            break;
        }
        // A document that could not be built leaves the code at 0; the reason text then stands in
        // for the system's message, and the problem is SAVE_OTHER.
        record.saveText = code ? core::stringw(core::stringc(std::strerror(code))) : reason;
    }
    // A file left alone keeps its profiles in memory by design: nothing is
    // owed to the disk.
    record.unsaved = !ok && !record.saveBlocked && !path.isEmpty();
    if (!ok)
    {
        core::stringw line(what);
        line += path;
        line += u": fail (";
        line += reason;
        line += u")";
        CLogger::getInstance()->log(line, LOG_ERROR);
        return false;
    }
    // After a save the file is valid whatever it was before; stateAtLoad still tells how it was
    // found.
    record.state = FILE_VALID;
    return true;
}

void CProfileManager::removeStaleSaves(const core::stringw& path) const
{
    if (path.isEmpty())
        return;
    // Unfinished saves are temporary files left beside the real one, so removing them does not
    // touch the profile file itself.
    const int removed = platform::removeStaleTemporaryFiles(core::wideToUtf8(path).c_str());
    if (removed > 0)
    {
        core::stringw line(u"Removed ");
        line += core::stringw(core::stringc(removed));
        line += u" unfinished saves beside ";
        line += path;
        CLogger::getInstance()->log(line, LOG_INFO);
    }
}

bool CProfileManager::loadUserProfiles()
{
    m_restoredWhole.clear();
    m_restoredInPart.clear();
    m_userProfileRestored = RESTORED_NOTHING;
    // Looked for before the unfinished saves are cleared away.
    const bool savedBefore = hasEarlierSavesBeside(getUserProfilePath());
    removeStaleSaves(getUserProfilePath());
    const auto document = core::adopt(readProfileFile(getUserProfilePath(), m_userFile, savedBefore));
    m_userFile.stateAtLoad = m_userFile.state;
    // A damaged document is read as well, so whatever can be rescued is loaded even though the
    // method then returns false.
    const bool read = document && readUserDocument(document.get());
    m_userFile.stateAtLoad = m_userFile.state;
    if (m_userFile.state != FILE_DAMAGED)
    {
        // Only what was saved from a damaged file is worth telling.
        m_restoredWhole.clear();
        m_restoredInPart.clear();
        m_userProfileRestored = RESTORED_WHOLE;
    }
    // False does not mean that nothing was loaded: a damaged file or a newer version's file may
    // have given profiles. A plain file read under a key counts as success.
    return read && m_userFile.state != FILE_DAMAGED;
}

bool CProfileManager::loadSharedProfile()
{
    m_globalProfileRestored = RESTORED_NOTHING;
    const bool savedBefore = hasEarlierSavesBeside(getSharedProfilePath());
    removeStaleSaves(getSharedProfilePath());
    // The returned reference is adopted here, as in loadUserProfiles, and is released at the end
    // of the method.
    const auto document = core::adopt(readProfileFile(getSharedProfilePath(), m_sharedFile, savedBefore));
    m_sharedFile.stateAtLoad = m_sharedFile.state;
    const bool read = document && readSharedDocument(document.get());
    // Details are kept only for a damaged file; in other cases, a missing file included, there is
    // no loss to report.
    if (m_sharedFile.state != FILE_DAMAGED)
        m_globalProfileRestored = RESTORED_WHOLE;
    return read && m_sharedFile.state != FILE_DAMAGED;
}

bool CProfileManager::loadProfiles()
{
    // The results of both loads are dropped, since a missing or damaged file must not stop the
    // start with defaults; the file records hold the details.
    loadUserProfiles();
    loadSharedProfile();
    // This has to follow the load: readParameters empties the profile, and loaded values must win
    // over defaults. Players got their own defaults while they were read.
    m_userProfile->setDefaults(*m_defaultUserProfile);
    return true;
}

bool CProfileManager::saveUserProfiles() { return writeProfileFile(getUserProfilePath(), false, m_userFile); }

bool CProfileManager::saveSharedProfile() { return writeProfileFile(getSharedProfilePath(), true, m_sharedFile); }

bool CProfileManager::saveUnsavedProfiles()
{
    // Only a file whose last save failed is written again. A blocked file is not marked unsaved
    // and is therefore not tried.
    if (m_userFile.unsaved)
        saveUserProfiles();
    if (m_sharedFile.unsaved)
        saveSharedProfile();
    return !hasUnsavedChanges();
}

bool CProfileManager::saveProfile(CProfile* profile)
{
    if (!profile)
        return false;
    // The profile is matched by identity, not by name. The common profile and the players share
    // one file, so saving any of them writes them all; a default profile or a removed player
    // matches nothing and gives false.
    if (profile == m_globalProfile)
        return saveSharedProfile();
    if (profile == m_userProfile)
        return saveUserProfiles();
    for (u32 i = 0; i < m_players.size(); ++i)
        if (m_players[i] == profile)
            return saveUserProfiles();
    return false;
}
} // namespace ketra
