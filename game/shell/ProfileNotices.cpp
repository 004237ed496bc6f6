/*
 * Turns what the profile manager reports about loading and saving its two files into the text the
 * player reads. The start texts choose by the file's state at load and join dictionary lines and
 * shortened paths with line feeds. For saves, saveProfile gives an outcome, which saveOutcomeText
 * turns into words. That text takes the cause from the manager when it is called, not from the
 * outcome, so it belongs right after the save it describes. Nothing is kept here between calls.
 */
#include "game/shell/ProfileNotices.h"

#include "engine/content/Dictionary.h"
#include "engine/core/Logger.h"
#include <vector>

#include "engine/io/Profile.h"
#include "engine/io/ProfileManager.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/scene/SceneNode.h"
#include "engine/scene/TextNode.h"
#include "game/shell/ShellSupport.h"

using namespace ketra;

namespace game::notices
{

namespace
{
// Paths longer than this lose their middle on screen (the log has them
// whole), and their lines are at most this long.
constexpr u32 kShownPathLength = 160;
// Counts the characters of one line without the line feed that ends it.
constexpr u32 kShownPathLineLength = 60;

core::stringw noticeText(const char* key)
{
    return shell::dictionaryText(key);
}

core::stringw noticeText(const char* key, const core::stringw& argument)
{
    return shell::dictionaryText(key, argument);
}

core::stringw noticeText(const char* key, const core::stringw& first, const core::stringw& second,
                         const core::stringw& third)
{
    // Without a dictionary the arguments are joined by spaces, so that the names still reach the
    // player.
    CDictionary* dictionary = getEngineRegistry()->getDictionary();
    return dictionary ? dictionary->formatText(core::stringc(key), first, second, third, core::stringw())
                      : first + u" " + second + u" " + third;
}

// The name a player renamed at load had: the name without its last " (N)".
core::stringw takenName(const core::stringw& renamed)
{
    // "Anna (2)" has its "(" at 5, a space at 4 and ")" at the end, so the first 4 characters,
    // "Anna", are returned. Only the last bracket goes: "Anna (2) (3)" gives "Anna (2)". A name
    // without this shape comes back whole, and what stands between the brackets is not checked. An
    // `open` of at least 1 also keeps both index reads inside the string.
    const s32 open = renamed.findLast(u'(');
    if (open < 1 || renamed[static_cast<u32>(open) - 1] != u' ' || renamed[renamed.size() - 1] != u')')
        return renamed;
    return renamed.subString(0, open - 1);
}

// The last failed save's cause and folder: the players' file's when its last
// save failed, else the shared file's.
struct SSaveProblem
{
    CProfileManager::ESaveProblem problem;
    // The system's own words, shown only when `problem` is none of the causes that have a
    // dictionary text.
    core::stringw systemText;
    core::stringw folder;
};

SSaveProblem lastSaveProblem(const CProfileManager& profiles)
{
    // When both files failed, the players' file wins. When neither did, the result has
    // SAVE_PROBLEM_NONE and the players' folder, and saveCauseText then falls back to the system's
    // words or the unknown cause.
    if (profiles.getUserFileSaveProblem() == CProfileManager::SAVE_PROBLEM_NONE &&
        profiles.getSharedFileSaveProblem() != CProfileManager::SAVE_PROBLEM_NONE)
        return {profiles.getSharedFileSaveProblem(), profiles.getSharedFileSaveText(),
                profiles.getSharedProfileFolder()};
    return {profiles.getUserFileSaveProblem(), profiles.getUserFileSaveText(), profiles.getUserProfileFolder()};
}

core::stringw joinedNames(const core::array<core::stringw>& names)
{
    core::stringw joined;
    for (u32 i = 0; i < names.size(); ++i)
    {
        if (i > 0)
            joined += u", ";
        joined += names[i];
    }
    return joined;
}

// Gives the reason that unreadableFileText and unreadableSharedFileText put into their first line.
// For a link that leads nowhere, `systemText` is treated as a path and broken into lines; for a
// reason not listed here it is shown as it is.
core::stringw unreadableReasonText(CProfileManager::EUnreadableReason reason, const core::stringw& systemText)
{
    switch (reason)
    {
        case CProfileManager::UNREADABLE_NO_PERMISSION:
            return noticeText("ProfileError_NoPermission");
        case CProfileManager::UNREADABLE_FOLDER:
            return noticeText("ProfileError_IsFolder");
        case CProfileManager::UNREADABLE_NOT_A_FILE:
            return noticeText("ProfileError_NotAFile");
        case CProfileManager::UNREADABLE_LINK_NOWHERE:
            return noticeText("ProfileError_LinkNowhere", shownPath(systemText));
        default:
            return systemText;
    }
}

// Where a damaged file was kept, or that it stays where it is.
core::stringw keptText(const core::stringw& keptAside, const core::stringw& path)
{
    if (keptAside.empty())
        return noticeText("ProfileError_NotMoved") + u"\n" + shownPath(path);
    return noticeText("ProfileError_KeptAs") + u"\n" + shownPath(keptAside);
}
} // namespace

// Works in two steps: first the path is cut to at most kShownPathLength characters, then the
// result is broken into lines. The line feeds come on top of that length, so the text is for
// showing only and no longer names a file.
core::stringw shownPath(const core::stringw& path)
{
    core::stringw shortened = path;
    if (path.size() > kShownPathLength)
    {
        // The start names the place, the end the file: the middle goes.
        const u32 head = kShownPathLength / 3;
        // With 160 characters to show, the head gets 160 / 3 = 53, the dots 3 and the tail 160 -
        // 53 - 3 = 104. The tail is the larger part so that a long file name has room.
        const u32 tail = kShownPathLength - head - 3;
        shortened = path.subString(0, static_cast<s32>(head)) + core::stringw(u"...") +
                    path.subString(path.size() - tail, static_cast<s32>(tail));
    }
    // A path has no spaces to wrap at: its lines end after a folder's "/",
    // or in the middle of a name too long for a line.
    core::stringw shown;
    // `lineStart` is the first character not yet written to `shown`; `lastBreak` is the place just
    // after the latest separator, where a new line may begin.
    u32 lineStart = 0;
    u32 lastBreak = 0;
    for (u32 i = 0; i < shortened.size(); ++i)
    {
        // Asks whether the line would be too long with character i in it: with `lineStart` at 0
        // this is first so at i = 60, the 61st character.
        if (i + 1 - lineStart > kShownPathLineLength)
        {
            // A separator at 40 puts `lastBreak` at 41, so the line is 0 to 40 and the next starts
            // at 41. When no separator has come since `lineStart`, the line is cut before
            // character i and is exactly 60 long.
            const u32 end = lastBreak > lineStart ? lastBreak : i;
            shown += shortened.subString(lineStart, static_cast<s32>(end - lineStart));
            shown += u'\n';
            // The scan need not go back: the new start lies at least one character further on, so
            // the rest up to i fits in a line again.
            lineStart = end;
        }
        // Looked at after the length test, so a separator that no longer fits does not count as a
        // break for the line being closed. As the 60th character it still ends its line.
        if (shortened[i] == u'/' || shortened[i] == u'\\')
            lastBreak = i + 1;
    }
    // The last line has no line feed after it. An empty path passes the loop by and gives an empty
    // text.
    shown += shortened.subString(lineStart, static_cast<s32>(shortened.size() - lineStart));
    return shown;
}

core::stringw damagedFileText(const core::array<core::stringw>& restoredWhole,
                              const core::array<core::stringw>& restoredInPart, const core::stringw& keptAside,
                              const core::stringw& path, bool wasEmpty, CProfileManager::ERestored sharedSettings,
                              bool wasNewer)
{
    // Newer is asked before empty, so a file that is both is told as newer.
    core::stringw text = noticeText(wasNewer   ? "ProfileError_Newer"
                                    : wasEmpty ? "ProfileError_Empty"
                                               : "ProfileError_Damaged");
    // "Nothing" is said only when both lists are empty; otherwise the whole and the partly
    // restored players can each have a line of their own.
    if (restoredWhole.empty() && restoredInPart.empty())
        text += u"\n" + noticeText("ProfileError_RestoredNothing");
    if (!restoredWhole.empty())
        text += u"\n" + noticeText("ProfileError_RestoredWhole", joinedNames(restoredWhole));
    if (!restoredInPart.empty())
        text += u"\n" + noticeText("ProfileError_RestoredInPart", joinedNames(restoredInPart));
    // Settings restored whole add no line, which is also the default for callers that leave this
    // argument out.
    if (sharedSettings == CProfileManager::RESTORED_IN_PART)
        text += u"\n" + noticeText("ProfileError_SettingsInPart");
    else if (sharedSettings == CProfileManager::RESTORED_NOTHING)
        text += u"\n" + noticeText("ProfileError_SettingsLost");
    // A newer file that was moved aside has its own wording. One that could not be moved takes the
    // common path, where keptText says that it stays at `path`.
    return text + u"\n" +
           (wasNewer && !keptAside.empty() ? noticeText("ProfileError_NewerKeptAs") + u"\n" + shownPath(keptAside)
                                           : keptText(keptAside, path));
}

core::stringw damagedSharedFileText(CProfileManager::ERestored restored, bool wasEmpty, const core::stringw& keptAside,
                                    const core::stringw& path)
{
    core::stringw text = noticeText(wasEmpty ? "ProfileError_SharedEmpty" : "ProfileError_SharedDamaged");
    switch (restored)
    {
        case CProfileManager::RESTORED_WHOLE:
            text += u"\n" + noticeText("ProfileError_SharedRestoredWhole");
            break;
        case CProfileManager::RESTORED_IN_PART:
            text += u"\n" + noticeText("ProfileError_SharedRestoredInPart");
            break;
        // Takes RESTORED_NOTHING and whatever else is not named above.
        default:
            text += u"\n" + noticeText("ProfileError_SharedRestoredNothing");
            break;
    }
    return text + u"\n" + keptText(keptAside, path);
}

core::stringw unreadableSharedFileText(const core::stringw& reason, const core::stringw& path)
{
    return noticeText("ProfileError_SharedUnreadable", reason) + u"\n" + shownPath(path) + u"\n" +
           noticeText("ProfileError_SharedLeftAlone");
}

core::stringw unreadableFileText(const core::stringw& reason, const core::stringw& path)
{
    return noticeText("ProfileError_Unreadable", reason) + u"\n" + shownPath(path) + u"\n" +
           noticeText("ProfileError_LeftAlone");
}

// Joins two independent parts, the state of the file and the players renamed at load. Either can
// stand alone, so the result can be filled even when the file itself had no problem.
core::stringw startProblemText(const CProfileManager& profiles)
{
    core::stringw text;
    switch (profiles.getUserFileStateAtLoad())
    {
        case CProfileManager::FILE_DAMAGED:
            text = damagedFileText(profiles.getPlayersRestoredWhole(), profiles.getPlayersRestoredInPart(),
                                   profiles.getUserFileKeptAside(), profiles.getUserProfilePath(),
                                   profiles.wasUserFileEmptyAtLoad(), profiles.getUserProfileRestored(),
                                   profiles.wasUserFileNewerAtLoad());
            break;
        case CProfileManager::FILE_UNREADABLE:
            text = unreadableFileText(
                unreadableReasonText(profiles.getUserFileUnreadableReason(), profiles.getUserFileUnreadableText()),
                profiles.getUserProfilePath());
            break;
        default:
            break;
    }
    // Players of one name: the later ones play on under other names.
    const core::array<core::stringw>& renamed = profiles.getPlayersRenamedAtLoad();
    if (!renamed.empty())
    {
        // The line feed stands only between two parts, so a text of renamed players alone does not
        // start with an empty line.
        if (!text.empty())
            text += u"\n";
        text += renamedPlayersText(renamed);
    }
    return text;
}

core::stringw renamedPlayersText(const core::array<core::stringw>& renamed)
{
    core::stringw text;
    // Marks the names already put into a group. For "Anna (2)", "Ben (2)", "Anna (3)" the first
    // pass takes both Annas, the second takes Ben, and the third is skipped, so each taken name is
    // told once, in the order of its first appearance.
    std::vector<bool> told(renamed.size(), false);
    for (u32 i = 0; i < renamed.size(); ++i)
    {
        if (told[i])
            continue;
        // The players renamed from one name, in the order of the file.
        const core::stringw taken = takenName(renamed[i]);
        core::array<core::stringw> group;
        for (u32 j = i; j < renamed.size(); ++j)
            if (!told[j] && takenName(renamed[j]) == taken)
            {
                group.push_back(renamed[j]);
                told[j] = true;
            }
        if (!text.empty())
            text += u"\n";
        // The count includes the player who kept the name: "Anna (2)" and "Anna (3)" make a group
        // of 2 but 3 players called "Anna". A group of one needs just the new name.
        text += group.size() == 1 ? noticeText("ProfileError_Renamed", group[0])
                                  : noticeText("ProfileError_RenamedMany", core::stringw(static_cast<s32>(group.size() + 1)), taken,
                                               joinedNames(group));
    }
    return text;
}

ELeftAlone leftAloneCause(const CProfileManager& profiles)
{
    // Has to come first: a newer file can have the state FILE_DAMAGED as well, as startProblemText
    // shows by passing both on, and would otherwise be told as damaged.
    if (profiles.wasUserFileNewerAtLoad())
        return ELeftAlone::NEWER;
    return profiles.getUserFileStateAtLoad() == CProfileManager::FILE_DAMAGED ? ELeftAlone::DAMAGED
                                                                               : ELeftAlone::UNREADABLE;
}

core::stringw keptForThisRunText(const char* keptKey, ELeftAlone cause)
{
    const char* causeKey = cause == ELeftAlone::NEWER     ? "SaveKept_Newer"
                           : cause == ELeftAlone::DAMAGED ? "SaveKept_Damaged"
                                                          : "SaveKept_Unreadable";
    // Two lookups, one inside the other: the cause is turned into text first and then fills the
    // place in the text of `keptKey`.
    return noticeText(keptKey, noticeText(causeKey));
}

core::stringw saveCauseText(CProfileManager::ESaveProblem problem, const core::stringw& systemText)
{
    switch (problem)
    {
        case CProfileManager::SAVE_DISK_FULL:
            return noticeText("SaveError_DiskFull");
        case CProfileManager::SAVE_READ_ONLY:
            return noticeText("SaveError_ReadOnly");
        case CProfileManager::SAVE_NO_PERMISSION:
            return noticeText("SaveError_NoPermission");
        case CProfileManager::SAVE_NO_FOLDER:
            return noticeText("SaveError_NoFolder");
        // Also reached with SAVE_PROBLEM_NONE. The system's words are preferred, and the unknown
        // cause is named only when there are none, so the text does not end in an empty cause.
        default:
            return systemText.empty() ? noticeText("SaveError_Unknown") : systemText;
    }
}

core::stringw saveProblemText(CProfileManager::ESaveProblem problem, const core::stringw& systemText,
                              const core::stringw& folder)
{
    return noticeText("SaveError_Cause", saveCauseText(problem, systemText)) + u"\n" + shownPath(folder);
}

// Made from fixed words and not from the dictionary. For the players Anna and Ben the end reads
// "for the players Anna, Ben is lost", followed by the path and "holds the last save." The path
// stays whole, without shownPath, as this line is not for the dialog.
core::stringw lostAtExitText(const CProfileManager& profiles)
{
    core::stringw players;
    for (u32 i = 0; i < profiles.getProfileCount(); ++i)
        players += (i > 0 ? u", " : u"") + profiles.getProfile(i)->getName();
    core::stringw line(u"Nimbara could not save your progress when it closed (");
    line +=
        profiles.getUserFileSaveText().empty() ? core::stringw(u"the disk refused it") : profiles.getUserFileSaveText();
    line += u"): what was changed since the last save";
    if (!players.empty())
        line += core::stringw(u" for the players ") + players;
    line += u" is lost; ";
    line += profiles.getUserProfilePath();
    line += u" holds the last save.";
    return line;
}

core::stringw sharedStartProblemText(const CProfileManager& profiles)
{
    switch (profiles.getSharedFileStateAtLoad())
    {
        case CProfileManager::FILE_DAMAGED:
            // Only a newer file that was moved aside is told as newer here. One still in its place
            // goes on to the text below, which ends by saying where it stays.
            if (profiles.wasSharedFileNewerAtLoad() && !profiles.getSharedFileKeptAside().empty())
                return noticeText("ProfileError_SharedNewer") + u"\n" + noticeText("ProfileError_NewerKeptAs") + u"\n" +
                       shownPath(profiles.getSharedFileKeptAside());
            return damagedSharedFileText(profiles.getGlobalProfileRestored(), profiles.wasSharedFileEmptyAtLoad(),
                                         profiles.getSharedFileKeptAside(), profiles.getSharedProfilePath());
        case CProfileManager::FILE_UNREADABLE:
            return unreadableSharedFileText(
                unreadableReasonText(profiles.getSharedFileUnreadableReason(), profiles.getSharedFileUnreadableText()),
                profiles.getSharedProfilePath());
        default:
            return core::stringw();
    }
}

ESaveOutcome saveProfile(CProfileManager* profiles, CProfile* profile)
{
    // Without a store nothing can be written, and FAILED is also the outcome for which
    // saveOutcomeText accepts null `profiles`.
    if (!profiles)
        return ESaveOutcome::FAILED;
    const bool saved = profile ? profiles->saveProfile(profile) : profiles->saveUserProfiles();
    if (saved)
        return ESaveOutcome::SAVED;
    // Being left alone concerns the players' file only. A refused save of the global profile,
    // which lives in the shared file, is therefore FAILED even in a run that leaves the players'
    // file alone.
    const bool sharedFile = profile && profile == profiles->getGlobalProfile();
    if (!sharedFile && profiles->isUserFileLeftAlone())
        return ESaveOutcome::KEPT_FOR_THIS_RUN;
    return ESaveOutcome::FAILED;
}

core::stringw saveFailedText(const char* failedKey, CProfileManager::ESaveProblem problem,
                             const core::stringw& systemText, const core::stringw& folder, bool withFolder)
{
    // Without the folder all is joined by a space, with a dictionary text of its own for the
    // cause; with it, the cause and the path follow on new lines.
    if (!withFolder)
        return noticeText(failedKey) + u" " + noticeText("SaveError_CauseAlone", saveCauseText(problem, systemText));
    return noticeText(failedKey) + u"\n" + saveProblemText(problem, systemText, folder);
}

// Reads `failedKey` only for FAILED and `keptKey` only for KEPT_FOR_THIS_RUN, which is why the
// name entry, asking for FAILED alone, can pass an empty `keptKey`.
core::stringw saveOutcomeText(ESaveOutcome outcome, const char* failedKey, const char* keptKey,
                              const CProfileManager* profiles, bool withFolder)
{
    switch (outcome)
    {
        case ESaveOutcome::FAILED:
        {
            // With no store there is no cause to ask for, so the text of `failedKey` stands alone.
            if (!profiles)
                return noticeText(failedKey);
            const SSaveProblem last = lastSaveProblem(*profiles);
            return saveFailedText(failedKey, last.problem, last.systemText, last.folder, withFolder);
        }
        case ESaveOutcome::KEPT_FOR_THIS_RUN:
            return keptForThisRunText(keptKey, profiles ? leftAloneCause(*profiles) : ELeftAlone::UNREADABLE);
        default:
            return core::stringw();
    }
}
} // namespace game::notices
