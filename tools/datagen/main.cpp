// nimbara-datagen: builds the game's data set from the text sources in data/.
//
//   nimbara-datagen DATA_FOLDER OUTPUT_FOLDER [--font-folder FOLDER]
//
// Writes OUTPUT_FOLDER/assets (every file the game reads),
// OUTPUT_FOLDER/data.kca (the same tree packed with the archive password)
// and OUTPUT_FOLDER/icon.ico (the window's icon).
// The same sources give the same bytes: folders are walked in name order and
// no time, date or random serial goes into any file.
#include <cstdio>
#include <cstring>

#include "engine/core/Utf8.h"
#include "engine/io/ArchivePassword.h"
#include "engine/io/KcaWriter.h"
#include "tools/datagen/Art.h"
#include "tools/datagen/Common.h"
#include "tools/datagen/Fonts.h"
#include "tools/datagen/Icon.h"
#include "tools/datagen/Pictures.h"
#include "tools/datagen/Sounds.h"

using namespace datagen;

namespace
{
int usage()
{
    std::fprintf(stderr, "usage: nimbara-datagen DATA_FOLDER OUTPUT_FOLDER [--font-folder FOLDER]\n");
    return 2;
}

bool copyAssets(const fs::path& from, const fs::path& to)
{
    bool ok = true;
    for (const std::string& file : listFilesSorted(from))
    {
        std::error_code error;
        fs::create_directories((to / file).parent_path(), error);
        fs::copy_file(from / file, to / file, fs::copy_options::overwrite_existing, error);
        if (error)
        {
            fail(file + ": cannot copy (" + error.message() + ")");
            ok = false;
        }
    }
    return ok;
}
} // namespace

int main(int argc, char** argv)
{
    const char* dataArg = nullptr;
    const char* outArg = nullptr;
    fs::path fontFolder = "/usr/share/fonts/truetype/dejavu";
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--font-folder") == 0)
        {
            if (++i >= argc)
                return usage();
            fontFolder = argv[i];
        }
        else if (!dataArg)
            dataArg = argv[i];
        else if (!outArg)
            outArg = argv[i];
        else
            return usage();
    }
    if (!dataArg || !outArg)
        return usage();
    const fs::path data = dataArg;
    const fs::path out = outArg;
    const fs::path archive = out / "data.kca";
    const fs::path assets = out / "assets";
    const fs::path building = out / "assets.new";

    std::error_code error;
    fs::remove(archive, error);
    fs::remove_all(building, error);
    fs::create_directories(building, error);
    if (error)
    {
        fail(building.string() + ": cannot create (" + error.message() + ")");
        return 1;
    }

    // Copied files come first, so a generated file that would replace one
    // is reported instead.
    copyAssets(data / "assets", building);
    buildAtlases(data / "art", building);
    buildImages(data / "images", building, "images");
    buildImages(data / "logos", building, "logos");
    buildPictures(data / "pictures" / "Pictures.xml", data, building);
    buildFonts(data / "fonts" / "Fonts.xml", fontFolder, building);
    buildSounds(data / "sounds" / "Sounds.xml", building);
    // The window's icon lies beside the data, in the game's working folder.
    buildIcon(data / "icon" / "Icon.svg", out / "icon.ico");
    if (failed())
        return 1;

    fs::remove_all(assets, error);
    fs::rename(building, assets, error);
    if (error)
    {
        fail(assets.string() + ": cannot replace (" + error.message() + ")");
        return 1;
    }
    if (!ketra::io::packFolderToKca(ketra::core::utf8ToWide(assets.string().c_str()),
                                    ketra::core::utf8ToWide(archive.string().c_str()),
                                    ketra::io::getArchivePassword()))
    {
        fail(archive.string() + ": cannot pack");
        return 1;
    }
    std::printf("data set written to %s\n", out.string().c_str());
    return 0;
}
