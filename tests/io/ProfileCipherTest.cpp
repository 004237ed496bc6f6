/*
 * Checks the cipher for profile files, which XORs the text with a repeating key and appends the
 * CRC-32 of the plain text in four bytes. All data runs through virtual files in memory:
 * memoryFile fills one, encipher or decipher copies from one to another, and contents reads the
 * result back. The return value of decipher and its check flag are separate answers, and the tests
 * look at both.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/RefPtr.h"
#include "engine/io/ProfileCipher.h"
#include "engine/io/VirtualFile.h"

using namespace ketra;
using namespace ketra::core;
using namespace ketra::io;

namespace
{
// The length must not divide the block size: 4096 % 36 is 28, so a key restarted at each block
// would give wrong bytes from offset 4096 on.
const char* const kKey = "0123456789abcdefghijklmnopqrstuvwxyz"; // 36 bytes

// The caller owns the new file and wraps it with core::adopt. The file is rewound because writing
// leaves the position at the end.
CVirtualFile* memoryFile(const std::vector<u8>& bytes)
{
    CVirtualFile* file = new CVirtualFile(stringw(u"profile.dat"), 65536);
    if (!bytes.empty())
        file->write(bytes.data(), static_cast<u32>(bytes.size()));
    file->seek(0);
    return file;
}

// Reads from the start whatever the position was, and leaves the file standing at its end.
std::vector<u8> contents(CVirtualFile* file)
{
    std::vector<u8> bytes(static_cast<size_t>(file->getSize()));
    file->seek(0);
    if (!bytes.empty())
        file->read(bytes.data(), static_cast<u32>(bytes.size()));
    return bytes;
}

std::vector<u8> sample(size_t size)
{
    std::vector<u8> bytes(size);
    // Gives 3, 10, 17 and so on, wrapping at 256, so neighbouring bytes differ and a shift is
    // noticed.
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<u8>(i * 7 + 3);
    return bytes;
}
} // namespace

TEST(ProfileCipher, Crc32CheckValueAndChaining)
{
    // The standard check value of CRC-32 for these nine digits. The lines below feed the result of
    // one part in as the start of the next, which must equal one pass over the whole.
    EXPECT_EQ(CProfileCipher::updateCrc32(0, "123456789", 9), 0xCBF43926u);
    EXPECT_EQ(CProfileCipher::updateCrc32(0, "", 0), 0u);
    const u32 chained = CProfileCipher::updateCrc32(CProfileCipher::updateCrc32(0, "1234", 4), "56789", 5);
    EXPECT_EQ(chained, 0xCBF43926u);
}

TEST(ProfileCipher, KeyRunsOnAcrossBlocksAndTrailerIsPlainCrc)
{
    const CProfileCipher cipher{stringc(kKey)};
    const std::vector<u8> plain = sample(10000); // three blocks
    auto source = core::adopt<CVirtualFile>(memoryFile(plain));
    auto target = core::adopt<CVirtualFile>(memoryFile({}));
    ASSERT_TRUE(cipher.encipher(source.get(), target.get()));
    const std::vector<u8> enciphered = contents(target.get());
    ASSERT_EQ(enciphered.size(), plain.size() + 4);
    // The offsets sit on both sides of a key wrap (35, 36) and of a block edge (4095, 4096).
    for (size_t offset : {0u, 35u, 36u, 37u, 4095u, 4096u, 4097u, 8192u, 9999u})
        EXPECT_EQ(enciphered[offset], static_cast<u8>(plain[offset] ^ kKey[offset % 36])) << offset;
    const u32 crc = CProfileCipher::updateCrc32(0, plain.data(), static_cast<u32>(plain.size()));
    const size_t t = plain.size();
    // The trailer is stored low byte first and is not enciphered. The cast on the top byte keeps
    // the shift by 24 out of the sign bit of an int.
    EXPECT_EQ(enciphered[t] | (enciphered[t + 1] << 8) | (enciphered[t + 2] << 16) | (u32(enciphered[t + 3]) << 24), crc);

    // Round trip; each length around the block and trailer limits.
    for (size_t size : {0u, 1u, 3u, 4u, 5u, 4091u, 4092u, 4095u, 4096u, 4097u, 8200u})
    {
        // With the trailer, 4092 bytes fill one block exactly, while 4095 bytes leave one trailer
        // byte in the first block and three in the second.
        const std::vector<u8> data = sample(size);
        auto in = core::adopt<CVirtualFile>(memoryFile(data));
        auto mid = core::adopt<CVirtualFile>(memoryFile({}));
        auto out = core::adopt<CVirtualFile>(memoryFile({}));
        ASSERT_TRUE(cipher.encipher(in.get(), mid.get()));
        bool ok = false;
        // mid still stands at its end after being written, so decipher has to start from the
        // beginning by itself.
        ASSERT_TRUE(cipher.decipher(mid.get(), out.get(), false, &ok));
        EXPECT_TRUE(ok) << size;
        EXPECT_EQ(contents(out.get()), data) << size;
        in.reset();
        mid.reset();
    }
    source.reset();
}

TEST(ProfileCipher, FailedChecksShortFilesAndPlainReads)
{
    const CProfileCipher cipher{stringc(kKey)};
    const std::vector<u8> plain = sample(5000);
    auto in = core::adopt<CVirtualFile>(memoryFile(plain));
    auto enciphered = core::adopt<CVirtualFile>(memoryFile({}));
    ASSERT_TRUE(cipher.encipher(in.get(), enciphered.get()));
    std::vector<u8> bytes = contents(enciphered.get());

    // One flipped byte fails the check.
    bytes[4500] ^= 0x10;
    auto damaged = core::adopt<CVirtualFile>(memoryFile(bytes));
    auto out = core::adopt<CVirtualFile>(memoryFile({}));
    // Starts as true so that a false can only come from decipher.
    bool ok = true;
    // The return value tells that the copy was made; only the flag tells that the checksum did not
    // match.
    ASSERT_TRUE(cipher.decipher(damaged.get(), out.get(), false, &ok));
    EXPECT_FALSE(ok);

    // Another key fails the check too.
    const CProfileCipher other{stringc("another key")};
    auto out2 = core::adopt<CVirtualFile>(memoryFile({}));
    ok = true;
    // The wrong key yields other text, whose checksum no longer matches the trailer.
    other.decipher(enciphered.get(), out2.get(), false, &ok);
    EXPECT_FALSE(ok);

    // Shorter than the trailer: an empty document and a failed check.
    for (size_t size : {0u, 1u, 2u, 3u})
    {
        auto tiny = core::adopt<CVirtualFile>(memoryFile(sample(size)));
        auto result = core::adopt<CVirtualFile>(memoryFile({}));
        ok = true;
        ASSERT_TRUE(cipher.decipher(tiny.get(), result.get(), false, &ok));
        EXPECT_FALSE(ok) << size;
        EXPECT_EQ(result->getSize(), 0) << size;
        tiny.reset();
    }

    // Plain reads copy everything and leave the check flag alone; so does an
    // empty key.
    auto copy = core::adopt<CVirtualFile>(memoryFile({}));
    ok = true;
    // The copy includes the trailer, since nothing is interpreted. The flag starts as true here
    // and as false below, so both together show that it is not written.
    ASSERT_TRUE(cipher.decipher(enciphered.get(), copy.get(), true, &ok));
    EXPECT_TRUE(ok);
    EXPECT_EQ(contents(copy.get()), contents(enciphered.get()));
    const CProfileCipher none;
    auto copy2 = core::adopt<CVirtualFile>(memoryFile({}));
    ok = false;
    ASSERT_TRUE(none.decipher(in.get(), copy2.get(), false, &ok));
    EXPECT_FALSE(ok);
    EXPECT_EQ(contents(copy2.get()), plain);
    auto noTrailer = core::adopt<CVirtualFile>(memoryFile({}));
    // The decipher call above read this file, so it is rewound before it serves as a source again.
    in->seek(0);
    ASSERT_TRUE(none.encipher(in.get(), noTrailer.get()));
    EXPECT_EQ(contents(noTrailer.get()), plain) << "no key: the plain document without trailer";
}
