// Profile files from arbitrary bytes: deciphering (with the key and as plain
// text), reading the user and shared documents, writing what was read and
// reading that again must never crash, hang or leak.
#include <cstddef>
#include <cstdint>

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
    io::CVirtualFile* file = memoryFile(data, size);
    CProfileManager* manager = new CProfileManager(nullptr, nullptr);
    manager->setCryptKey(core::stringc(kFuzzKey));
    manager->getPlayerDefaults()->setInt("Level1", 4);

    bool checkOk = false;
    io::IReadFile* document = manager->decipherToMemory(file, false, &checkOk);
    if (!checkOk)
    {
        document->drop();
        document = manager->decipherToMemory(file, true, nullptr);
    }
    CProfileManager::isProfilesDocument(document);
    readAll(manager, document);
    document->drop();

    // What was read writes and reads back without trouble.
    io::CVirtualFile* written = memoryFile(nullptr, 0);
    manager->writeUserDocument(written);
    core::array<u8> enciphered;
    manager->encipherToBuffer(written, enciphered);
    CProfileManager* again = new CProfileManager(nullptr, nullptr);
    again->setCryptKey(core::stringc(kFuzzKey));
    io::CVirtualFile* stored = memoryFile(enciphered.const_pointer(), enciphered.size());
    bool storedOk = false;
    io::IReadFile* reread = again->decipherToMemory(stored, false, &storedOk);
    if (!storedOk)
        __builtin_trap(); // our own output must pass its check
    readAll(again, reread);
    if (again->getProfileCount() > manager->getProfileCount())
        __builtin_trap();

    reread->drop();
    stored->drop();
    again->drop();
    written->drop();
    manager->drop();
    file->drop();
    return 0;
}
