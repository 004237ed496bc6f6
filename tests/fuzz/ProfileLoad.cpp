// Profile files from arbitrary bytes: deciphering (with the key and as plain
// text), reading the user and shared documents, writing what was read and
// reading that again must never crash, hang or leak.
#include <cstddef>
#include <cstdint>

#include "engine/core/RefPtr.h"
#include "engine/io/ProfileManager.h"
#include "engine/io/VirtualFile.h"

using namespace ketra;

namespace
{
// The key the seed files of the corpus are enciphered with.
const c8* const kFuzzKey = "fuzz-profile-key-of-36-characters!!!";

io::CVirtualFile* memoryFile(const void* data, size_t size)
{
    io::CVirtualFile* file = new io::CVirtualFile(core::stringw(u"profile.dat"), 4096);
    if (size)
        file->write(data, static_cast<u32>(size));
    file->seek(0);
    return file;
}

void readAll(CProfileManager* manager, io::IReadFile* document)
{
    manager->readUserDocument(document);
    manager->readSharedDocument(document);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    auto file = core::adopt<io::CVirtualFile>(memoryFile(data, size));
    auto manager = core::adopt(new CProfileManager(nullptr, nullptr));
    manager->setCryptKey(core::stringc(kFuzzKey));
    manager->getPlayerDefaults()->setInt("Level1", 4);

    bool checkOk = false;
    auto document = core::adopt(manager->decipherToMemory(file.get(), false, &checkOk));
    if (!checkOk)
        document = core::adopt(manager->decipherToMemory(file.get(), true, nullptr));
    CProfileManager::isProfilesDocument(document.get());
    CProfileManager::holdsUnknownContent(document.get());
    readAll(manager.get(), document.get());
    document.reset();

    // What was read writes and reads back without trouble.
    auto written = core::adopt<io::CVirtualFile>(memoryFile(nullptr, 0));
    manager->writeUserDocument(written.get());
    // What this version writes is all its own.
    if (CProfileManager::holdsUnknownContent(written.get()))
        __builtin_trap();
    core::array<u8> enciphered;
    manager->encipherToBuffer(written.get(), enciphered);
    auto again = core::adopt(new CProfileManager(nullptr, nullptr));
    again->setCryptKey(core::stringc(kFuzzKey));
    auto stored = core::adopt<io::CVirtualFile>(memoryFile(enciphered.const_pointer(), enciphered.size()));
    bool storedOk = false;
    auto reread = core::adopt<io::IReadFile>(again->decipherToMemory(stored.get(), false, &storedOk));
    if (!storedOk)
        __builtin_trap(); // our own output must pass its check
    readAll(again.get(), reread.get());
    if (again->getProfileCount() > manager->getProfileCount())
        __builtin_trap();

    return 0;
}
