#pragma once

#include "engine/core/String.h"

namespace ketra::io
{
class IReadFile;
class IWriteFile;

// The cipher of "profile.dat": every byte XOR-ed with a repeating key (the
// key position runs on across blocks), closed by the CRC-32 of the plain
// bytes, 4 bytes little-endian and not XOR-ed.  An empty key turns both the
// cipher and the trailer off.
class CProfileCipher
{
public:
    static constexpr u32 kBlockSize = 4096;
    static constexpr u32 kTrailerSize = 4;

    CProfileCipher() = default;
    explicit CProfileCipher(const core::stringc& key) : m_key(key) {}

    void setKey(const core::stringc& key) { m_key = key; }
    bool hasKey() const { return !m_key.isEmpty(); }

    // The standard reflected CRC-32 (polynomial EDB88320, initial value all
    // ones, final complement).  Pass the previous result to carry it on over
    // the next block; start with 0.
    static u32 updateCrc32(u32 crc, const void* data, u32 size);

    // Copies the source from its current position to the target, enciphered,
    // then the trailer.  False when a read fails or a write is short.
    bool encipher(IReadFile* source, IWriteFile* target) const;

    // Copies the source from position 0 to the target, deciphered, without
    // the trailer.  With the cipher on (a key and not `plain`), *checkOk tells
    // whether the trailer matched; a source shorter than the trailer gives
    // nothing and a failed check.  With the cipher off *checkOk is left
    // alone.  False when a write is short.
    bool decipher(IReadFile* source, IWriteFile* target, bool plain, bool* checkOk) const;

private:
    // XORs the block with the key from *position on and advances it.
    void applyKey(u8* data, u32 size, u32& position) const;

    core::stringc m_key;
};
} // namespace ketra::io
