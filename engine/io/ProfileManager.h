#pragma once

#include "engine/core/Array.h"
#include "engine/core/RefPtr.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"
#include "engine/io/Profile.h"
#include "engine/io/ProfileCipher.h"

namespace ketra
{
namespace io
{
class IFileSystem;
class IReadFile;
class IWriteFile;
} // namespace io

class CPropertyContainer;

// The persistent settings of the players.  "profile.dat" in the per-user
// folder holds the user profile ("CommonProfile", shared by the players of
// one user) and the player profiles ("Profile"); "profile.dat" in the shared
// folder holds the global profile ("GlobalProfile").  Both are XML
// enciphered with the profile key and closed by a CRC-32 (ProfileCipher).
//
// Files are never lost: a save writes a temporary file beside the old one
// and renames it over only when every byte is on the disk, a file that
// fails its check (and is no plain profile file either) is renamed aside
// ("profile.dat.bad") and reported before anything can be written over it,
// and a file that is there but cannot be read is reported and never
// written over; nor is a link into a folder that is not there (a drive not
// mounted), which reads as a file that cannot be read.  Saves never write an
// empty file, so an empty one lost what saves put there: it is kept aside
// and reported as a damaged one is.  A file holding what this version does
// not know (a newer version's, with attributes, elements or kinds of values
// of its own) would lose that at the first save: it is kept aside too and
// reported, and whatever of it this version knows is loaded.  Two players
// of one name both stay: the later one is given a free name ("Ann (2)").
// Main thread only.
class CProfileManager : public IReferenceCounted
{
public:
    // What the last read of a file found.
    enum EFileState : s32
    {
        FILE_NOT_READ = 0, // not read yet
        FILE_MISSING,      // no file (or it cannot be opened)
        FILE_VALID,        // enciphered with the key and its check matched, or no key is set
        FILE_PLAIN,        // a file without cipher, read while a key is set
        FILE_DAMAGED,      // failed its check: kept aside and reported
        FILE_UNREADABLE,   // there but not readable (no permission, not a regular file): left alone
    };

    // How much of one fixed profile (the user profile in the user file, the
    // global profile in the shared file) a damaged file gave back.
    enum ERestored : s32
    {
        RESTORED_NOTHING = 0, // its element was not found: it keeps its defaults
        RESTORED_IN_PART,     // the values before the damage
        RESTORED_WHOLE,
    };

    // Why a file that is there could not be read.
    enum EUnreadableReason : s32
    {
        UNREADABLE_NONE = 0,
        UNREADABLE_NO_PERMISSION, // the user may not read it
        UNREADABLE_FOLDER,        // a folder stands in its place
        UNREADABLE_NOT_A_FILE,    // a pipe, a device or the like
        UNREADABLE_OTHER,         // the system's own reason (getUserFileUnreadableText)
        UNREADABLE_LINK_NOWHERE,  // a link into a folder that is not there (the text is its target)
    };

    // Why the last save of a file did not reach the disk.
    enum ESaveProblem : s32
    {
        SAVE_PROBLEM_NONE = 0,
        SAVE_DISK_FULL,     // no room left (or over the user's quota or file-size limit)
        SAVE_READ_ONLY,     // the folder is on a read-only disk
        SAVE_NO_PERMISSION, // the user may not write in the folder
        SAVE_NO_FOLDER,     // the folder is not there and cannot be made
        SAVE_OTHER,         // the system's own reason (getUserFileSaveText)
    };

    // The settings container is the device's; the key can be taken from it
    // (useCryptKeyFromSettings).  Neither pointer is held by reference.
    CProfileManager(io::IFileSystem* fileSystem, CPropertyContainer* settings);
    ~CProfileManager() override;
    CProfileManager(const CProfileManager&) = delete;
    CProfileManager& operator=(const CProfileManager&) = delete;

    // The cipher key as 8-bit text; empty turns cipher and check off.
    void setCryptKey(const core::stringc& key);
    // Takes the key from the setting "ProfilesCryptKey" (each character's
    // low byte); false when the setting is missing or empty.
    bool useCryptKeyFromSettings();
    bool hasCryptKey() const { return m_cipher.hasKey(); }

    // The two profiles of defaults, filled by the game before loading.
    CProfile* getDefaultUserProfile() { return m_defaultUserProfile.get(); }
    CProfile* getDefaultPlayerProfile() { return m_defaultPlayerProfile.get(); }
    CProfile* getCommonDefaults() { return m_defaultUserProfile.get(); }
    CProfile* getPlayerDefaults() { return m_defaultPlayerProfile.get(); }

    CProfile* getUserGlobalProfile() { return m_userProfile.get(); }
    CProfile* getGlobalProfile() { return m_globalProfile.get(); }

    // loadUserProfiles, loadSharedProfile, then the user profile gets the
    // default user values it lacks.  Always true.
    bool loadProfiles();
    bool load() { return loadProfiles(); }

    // False when the file is missing, damaged (kept aside; whatever of it
    // still reads as profiles is loaded) or cannot be parsed at all.
    bool loadUserProfiles();
    bool loadSharedProfile();

    // False (and a log line) when the file could not be written; the old
    // file is then left as it was.  A file that cannot be read, or a damaged
    // one that could not be moved aside, is never written: its profiles are
    // kept in memory for the run (isUserFileLeftAlone) and saving them
    // answers false.
    bool saveUserProfiles();
    bool saveSharedProfile();
    // Whether a save of either file failed since it last succeeded (the
    // files that are left alone aside): what it held lives only in memory.
    bool hasUnsavedChanges() const { return m_userFile.unsaved || m_sharedFile.unsaved; }
    bool hasUnsavedUserChanges() const { return m_userFile.unsaved; }
    // Why the last save of the user file failed (SAVE_PROBLEM_NONE after one
    // that succeeded), the system's words for it, and the folder it was
    // written to.
    ESaveProblem getUserFileSaveProblem() const { return m_userFile.saveProblem; }
    const core::stringw& getUserFileSaveText() const { return m_userFile.saveText; }
    core::stringw getUserProfileFolder() const;
    // The same of the shared file.
    ESaveProblem getSharedFileSaveProblem() const { return m_sharedFile.saveProblem; }
    const core::stringw& getSharedFileSaveText() const { return m_sharedFile.saveText; }
    core::stringw getSharedProfileFolder() const;
    // Writes again each file whose last save failed; true when nothing is
    // left unsaved.
    bool saveUnsavedProfiles();
    // The user file for the user profile or a player, the shared file for
    // the global profile; false for any other profile.
    bool saveProfile(CProfile* profile);

    // Players.  Names compare exactly (case and length).
    bool addProfile(const core::stringw& name);
    void removeProfile(u32 index);
    void removeProfileByName(const core::stringw& name);
    CProfile* getProfile(u32 index) const;
    u32 getProfileCount() const { return m_players.size(); }
    CProfile* findProfile(const core::stringw& name) const;
    bool hasProfile(const core::stringw& name) const { return findProfile(name) != nullptr; }
    bool setActiveProfile(u32 index);
    bool setActiveProfile(const core::stringw& name);
    CProfile* getActiveProfile() const { return m_activeProfile; }

    // The result of the last keyed deciphering (true at construction).
    bool isLastReadValid() const { return m_lastCheck; }
    // One result per file, so a damaged user file is not hidden by a good
    // shared one.
    EFileState getUserFileState() const { return m_userFile.state; }
    // What the last load found in the user file, whatever saves did since.
    EFileState getUserFileStateAtLoad() const { return m_userFile.stateAtLoad; }
    EFileState getSharedFileState() const { return m_sharedFile.state; }
    EFileState getSharedFileStateAtLoad() const { return m_sharedFile.stateAtLoad; }
    // The file was empty where saves had been made before (see the class
    // comment): it is FILE_DAMAGED, kept aside like a damaged one.
    bool wasUserFileEmptyAtLoad() const { return m_userFile.emptyAtLoad; }
    bool wasSharedFileEmptyAtLoad() const { return m_sharedFile.emptyAtLoad; }
    // The file held what this version does not know: it is FILE_DAMAGED,
    // kept aside (getUserFileKeptAside) with all it held.
    bool wasUserFileNewerAtLoad() const { return m_userFile.newerAtLoad; }
    bool wasSharedFileNewerAtLoad() const { return m_sharedFile.newerAtLoad; }
    // The players whose names the last load found taken, by the names they
    // were given ("Ann (2)").
    const core::array<core::stringw>& getPlayersRenamedAtLoad() const { return m_renamedAtLoad; }
    // Where a damaged file was moved (empty when none was).
    const core::stringw& getUserFileKeptAside() const { return m_userFile.keptAside; }
    const core::stringw& getSharedFileKeptAside() const { return m_sharedFile.keptAside; }
    // The user file is never written this run (see saveUserProfiles).
    bool isUserFileLeftAlone() const { return m_userFile.saveBlocked; }
    // Why the user file could not be read (FILE_UNREADABLE), and the
    // system's words for it.
    EUnreadableReason getUserFileUnreadableReason() const { return m_userFile.unreadableReason; }
    const core::stringw& getUserFileUnreadableText() const { return m_userFile.unreadableText; }
    EUnreadableReason getSharedFileUnreadableReason() const { return m_sharedFile.unreadableReason; }
    const core::stringw& getSharedFileUnreadableText() const { return m_sharedFile.unreadableText; }
    // The players read from a damaged user file: those whose whole element
    // was read, and those cut short (only the values before the damage).
    const core::array<core::stringw>& getPlayersRestoredWhole() const { return m_restoredWhole; }
    const core::array<core::stringw>& getPlayersRestoredInPart() const { return m_restoredInPart; }
    // What the last load of a damaged file gave back of the user profile
    // (the settings every player of the user shares) and of the global
    // profile; RESTORED_WHOLE after the load of a file that was not damaged.
    ERestored getUserProfileRestored() const { return m_userProfileRestored; }
    ERestored getGlobalProfileRestored() const { return m_globalProfileRestored; }

    // The two file paths; empty when the folder is not known.
    core::stringw getUserProfilePath() const;
    core::stringw getSharedProfilePath() const;

    // Deciphers a whole file into a new memory file named "profile.dat"
    // (rewound); null for a null file.  checkOk as CProfileCipher::decipher.
    io::IReadFile* decipherToMemory(io::IReadFile* file, bool plain, bool* checkOk) const;
    // The enciphered bytes of a document.
    bool encipherToBuffer(io::IReadFile* document, core::array<u8>& bytes) const;

    // Reading and writing documents (the plain XML) without the disk.
    bool readUserDocument(io::IReadFile* document);
    bool readSharedDocument(io::IReadFile* document);
    bool writeUserDocument(io::IWriteFile* document) const;
    bool writeSharedDocument(io::IWriteFile* document) const;

    // Whether a document holds a whole "Profiles" element (opened and ended).
    static bool isProfilesDocument(io::IReadFile* document);
    // Whether a document holds what this version neither reads nor writes
    // back: attributes of "Profiles", elements other than the profiles' own,
    // or values of kinds it does not know.
    static bool holdsUnknownContent(io::IReadFile* document);

private:
    struct SFileRecord
    {
        EFileState state = FILE_NOT_READ;
        EFileState stateAtLoad = FILE_NOT_READ;
        core::stringw keptAside;
        // A damaged file that could not be moved aside, or a file that
        // cannot be read, must not be overwritten.
        bool saveBlocked = false;
        EUnreadableReason unreadableReason = UNREADABLE_NONE;
        core::stringw unreadableText;
        // The last save failed.
        bool unsaved = false;
        // Empty: kept aside.
        bool emptyAtLoad = false;
        // Holds what this version does not know: kept aside.
        bool newerAtLoad = false;
        ESaveProblem saveProblem = SAVE_PROBLEM_NONE;
        core::stringw saveText;
    };

    // Opens, deciphers and checks the file at path; null when it is missing.
    // A damaged file is kept aside here, and an empty one when `savedBefore`
    // (files of earlier saves lay beside it).
    io::IReadFile* readProfileFile(const core::stringw& path, SFileRecord& record, bool savedBefore);
    // Whether files of earlier saves lie beside the file at path.
    static bool hasEarlierSavesBeside(const core::stringw& path);
    bool writeProfileFile(const core::stringw& path, bool shared, SFileRecord& record);
    void keepAside(const core::stringw& path, SFileRecord& record, const char* suffix = ".bad",
                   const c16* why = u" failed its check");
    // Tells a missing file from one that is there but does not open.
    void noteUnopenedFile(const core::stringw& path, SFileRecord& record);
    // Removes the temporary files that saves killed in flight left beside the
    // file (a save in flight in another process keeps its own).
    void removeStaleSaves(const core::stringw& path) const;
    void clearPlayers();

    io::CProfileCipher m_cipher;
    io::IFileSystem* m_fileSystem;
    CPropertyContainer* m_settings;
    core::ref_ptr<CProfile> m_defaultUserProfile;
    core::ref_ptr<CProfile> m_defaultPlayerProfile;
    core::ref_ptr<CProfile> m_globalProfile;
    core::ref_ptr<CProfile> m_userProfile;
    CProfile* m_activeProfile = nullptr;
    core::array<core::ref_ptr<CProfile>> m_players;
    bool m_lastCheck = true;
    SFileRecord m_userFile;
    SFileRecord m_sharedFile;
    core::array<core::stringw> m_restoredWhole;
    core::array<core::stringw> m_restoredInPart;
    core::array<core::stringw> m_renamedAtLoad;
    ERestored m_userProfileRestored = RESTORED_WHOLE;
    ERestored m_globalProfileRestored = RESTORED_WHOLE;
};
} // namespace ketra
