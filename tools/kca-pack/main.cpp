// kca-pack: builds a packed, enciphered data archive from a folder.
//
//   kca-pack [--password TEXT | --no-password] FOLDER ARCHIVE.kca
//
// Every file under FOLDER is stored under its path relative to FOLDER ("/"
// between folders), in name order.  Without an option the archive is made
// with the game's built-in archive password.
#include <cstdio>
#include <cstring>

#include "engine/core/Logger.h"
#include "engine/core/Utf8.h"
#include "engine/io/ArchivePassword.h"
#include "engine/io/KcaWriter.h"

namespace
{
int usage()
{
    std::fprintf(stderr, "usage: kca-pack [--password TEXT | --no-password] FOLDER ARCHIVE.kca\n");
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    const char* password = ketra::io::kBuiltInArchivePassword;
    const char* folder = nullptr;
    const char* archive = nullptr;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--password") == 0)
        {
            if (++i >= argc)
                return usage();
            password = argv[i];
        }
        else if (std::strcmp(argv[i], "--no-password") == 0)
            password = nullptr;
        else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return usage();
        else if (!folder)
            folder = argv[i];
        else if (!archive)
            archive = argv[i];
        else
            return usage();
    }
    if (!folder || !archive)
        return usage();
    const bool ok = ketra::io::packFolderToKca(ketra::core::utf8ToWide(folder), ketra::core::utf8ToWide(archive),
                                               password);
    if (!ok)
    {
        std::fprintf(stderr, "kca-pack: could not pack %s into %s\n", folder, archive);
        return 1;
    }
    return 0;
}
