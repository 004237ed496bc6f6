#pragma once

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/io/ProfileManager.h"

namespace game
{
// What the player is told about the players' save file: a damaged or
// unreadable file found at the start, and saves that did not reach the disk.
namespace notices
{
// The text the dialog shows about the user file as the start found it
// (damaged, or empty where players had been saved: what was restored and
// where the file was kept; unreadable: its path, why, and that the game
// keeps its players in memory); empty when the file was fine or missing.
ketra::core::stringw startProblemText(const ketra::CProfileManager& profiles);
// The same about the shared folder's file, which holds the settings of all
// users of the computer.
ketra::core::stringw sharedStartProblemText(const ketra::CProfileManager& profiles);

// What the start says of players of one name renamed at load (their new
// names, in the file's order): for each name, that two players had it and
// the second is now called so, or that more had it and the others are now
// called so.
ketra::core::stringw renamedPlayersText(const ketra::core::array<ketra::core::stringw>& renamed);

// Why the players' file is left alone this run (see
// CProfileManager::isUserFileLeftAlone): it cannot be read, or a damaged
// file or a newer version's could not be moved aside.
enum class ELeftAlone
{
    UNREADABLE,
    DAMAGED,
    NEWER,
};
ELeftAlone leftAloneCause(const ketra::CProfileManager& profiles);
// A change kept for this run only, as the player is told it: the
// dictionary's `keptKey` with the cause in its place.
ketra::core::stringw keptForThisRunText(const char* keptKey, ELeftAlone cause);

// A path as the dialog shows it: a long one with its middle left out, and
// broken into lines after its folders' "/" so that it fits.
ketra::core::stringw shownPath(const ketra::core::stringw& path);

// The two texts of startProblemText from their parts: a damaged file, the
// players read whole and in part, where it was kept (empty when it could not
// be moved, then `path` is where it stays), whether it was an empty one, and
// what it gave back of the settings all players share; a file that cannot be
// read, why (as the dictionary or the system says it) and its path.
// A file of a newer version (`wasNewer`) says so instead of "damaged".
ketra::core::stringw
damagedFileText(const ketra::core::array<ketra::core::stringw>& restoredWhole,
                const ketra::core::array<ketra::core::stringw>& restoredInPart, const ketra::core::stringw& keptAside,
                const ketra::core::stringw& path, bool wasEmpty = false,
                ketra::CProfileManager::ERestored sharedSettings = ketra::CProfileManager::RESTORED_WHOLE,
                bool wasNewer = false);
ketra::core::stringw unreadableFileText(const ketra::core::stringw& reason, const ketra::core::stringw& path);
// The texts of sharedStartProblemText: a damaged (or empty) shared file,
// what it gave back of its settings and where it was kept; one that cannot
// be read.
ketra::core::stringw damagedSharedFileText(ketra::CProfileManager::ERestored restored, bool wasEmpty,
                                           const ketra::core::stringw& keptAside, const ketra::core::stringw& path);
ketra::core::stringw unreadableSharedFileText(const ketra::core::stringw& reason, const ketra::core::stringw& path);

// Why a save did not reach the disk, as the player is told it: the cause
// alone (full disk, read-only, no permission, no folder, or the system's
// words), and the cause with the folder's path.
ketra::core::stringw saveCauseText(ketra::CProfileManager::ESaveProblem problem,
                                   const ketra::core::stringw& systemText);
ketra::core::stringw saveProblemText(ketra::CProfileManager::ESaveProblem problem,
                                     const ketra::core::stringw& systemText, const ketra::core::stringw& folder);
// The line for standard error when the game closes with saves it could not
// make: the file, why, and the players whose progress is lost.
ketra::core::stringw lostAtExitText(const ketra::CProfileManager& profiles);

enum class ESaveOutcome
{
    SAVED,
    KEPT_FOR_THIS_RUN, // the file is left alone this run: the change lives in memory
    FAILED,            // the disk refused it (full, read-only, ...): tried again later
};

// Saves the file that holds `profile` (the players' file for null).
ESaveOutcome saveProfile(ketra::CProfileManager* profiles, ketra::CProfile* profile = nullptr);

// What the player is told of a save that did not reach the disk: the
// dictionary's `failedKey` for a refused save, followed by its cause and the
// folder's path (the cause alone, for a line with no room for a path, when
// `withFolder` is off); `keptKey` for one kept for this run; empty for SAVED.
ketra::core::stringw saveOutcomeText(ESaveOutcome outcome, const char* failedKey, const char* keptKey,
                                     const ketra::CProfileManager* profiles, bool withFolder = true);
// The refused save's text from its parts.
ketra::core::stringw saveFailedText(const char* failedKey, ketra::CProfileManager::ESaveProblem problem,
                                    const ketra::core::stringw& systemText, const ketra::core::stringw& folder,
                                    bool withFolder = true);
} // namespace notices
} // namespace game
