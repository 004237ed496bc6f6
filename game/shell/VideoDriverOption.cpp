/*
 * Turns the command line into a driver type by matching each word's prefix and looking the rest up
 * in a small table.
 */
#include "game/shell/VideoDriverOption.h"

#include "engine/core/Logger.h"
#include "engine/video/VideoDriver.h"

using namespace ketra;

namespace game
{
const char16_t* const kVideoDriverOption = u"--video-driver=";

namespace
{
struct SDriverName
{
    const char16_t* name;
    u32 type;
};

const SDriverName kDriverNames[] = {
    {u"opengl", video::EDT_OPENGL},
    {u"direct3d9", video::EDT_DIRECT3D9},
    {u"direct3d8", video::EDT_DIRECT3D8},
};
} // namespace

u32 chooseVideoDriver(const core::array<core::stringw>& words, u32 defaultType)
{
    const core::stringw option(kVideoDriverOption);
    u32 type = defaultType;
    // Starts after the program's own name, so an empty list or a lone name gives defaultType.
    for (u32 i = 1; i < words.size(); ++i)
    {
        const core::stringw& word = words[i];
        if (!word.startsWith(option))
            continue;
        // The prefix has 15 characters, so "--video-driver=direct3d9" with its 24 leaves the last
        // 9, "direct3d9". Nothing after the "=" gives an empty name, which matches no entry and is
        // logged.
        const core::stringw name = word.subString(option.size(), static_cast<s32>(word.size() - option.size()));
        bool known = false;
        for (const SDriverName& entry : kDriverNames)
            if (name == core::stringw(entry.name))
            {
                type = entry.type;
                known = true;
            }
        if (!known)
            CLogger::getInstance()->log(core::stringw(u"Unknown video driver on the command line: \"") + name +
                                            core::stringw(u"\" (known: opengl, direct3d9, direct3d8)."),
                                        LOG_WARNING);
    }
    return type;
}
} // namespace game
