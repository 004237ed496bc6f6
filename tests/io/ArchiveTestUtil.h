/*
 * Assembles ZIP files as byte strings in memory, so a test can state names, contents, methods and
 * flags directly. buildZip walks the items once, appending local headers and data to one string
 * while gathering the matching central records in a second, which it appends last. The put helpers
 * write header fields low byte first, and rawDeflate packs the items marked 8.
 */
#pragma once

#include <string>
#include <vector>
#include <zlib.h>

// Builds small ZIP archives at test time.
namespace ketra::test
{
struct ZipItem
{
    std::string name;
    std::string data;
    int method = 0;              // 0 stored, 8 deflated, anything else as given
    bool dataDescriptor = false; // sizes after the data and in the central directory
    std::string extra = {};
};

inline void put16(std::string& out, unsigned v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

// The low half goes first, so 0x04034B50 comes out as the bytes 50 4B 03 04, which start with the
// letters PK.
inline void put32(std::string& out, unsigned v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

inline std::string rawDeflate(const std::string& data)
{
    z_stream s = {};
    // Negative window bits make zlib leave out its own header and trailer, since a ZIP entry holds
    // bare deflate data.
    deflateInit2(&s, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // The bound leaves room for one Z_FINISH call to end the stream; total_out then trims the
    // unused tail.
    std::string out(deflateBound(&s, data.size()), '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    s.avail_in = static_cast<uInt>(data.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = static_cast<uInt>(out.size());
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

inline std::string buildZip(const std::vector<ZipItem>& items, bool withCentralDirectory = true)
{
    std::string out, central;
    for (const ZipItem& item : items)
    {
        const std::string packed = item.method == 8 ? rawDeflate(item.data) : item.data;
        // ZIP wants the checksum of the unpacked bytes, so it is taken from item.data and not from
        // packed.
        const unsigned crc = static_cast<unsigned>(
            crc32(0, reinterpret_cast<const Bytef*>(item.data.data()), static_cast<uInt>(item.data.size())));
        // Read before the local header is appended, because the central record must point at that
        // header's first byte; it is 0 for the first item.
        const unsigned offset = static_cast<unsigned>(out.size());
        put32(out, 0x04034B50);
        put16(out, 20);
        put16(out, item.dataDescriptor ? 8 : 0);
        put16(out, static_cast<unsigned>(item.method));
        put16(out, 0);
        put16(out, 0);
        put32(out, item.dataDescriptor ? 0 : crc);
        put32(out, item.dataDescriptor ? 0 : static_cast<unsigned>(packed.size()));
        put32(out, item.dataDescriptor ? 0 : static_cast<unsigned>(item.data.size()));
        put16(out, static_cast<unsigned>(item.name.size()));
        put16(out, static_cast<unsigned>(item.extra.size()));
        out += item.name + item.extra + packed;
        if (item.dataDescriptor)
        {
            put32(out, 0x08074B50);
            put32(out, crc);
            put32(out, static_cast<unsigned>(packed.size()));
            put32(out, static_cast<unsigned>(item.data.size()));
        }
        put32(central, 0x02014B50);
        put16(central, 20);
        put16(central, 20);
        put16(central, item.dataDescriptor ? 8 : 0);
        put16(central, static_cast<unsigned>(item.method));
        put32(central, 0);
        put32(central, crc);
        put32(central, static_cast<unsigned>(packed.size()));
        put32(central, static_cast<unsigned>(item.data.size()));
        put16(central, static_cast<unsigned>(item.name.size()));
        // Extra bytes go into the local header only, so this length is 0 even when item.extra is
        // filled.
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put32(central, 0);
        put32(central, offset);
        central += item.name;
    }
    if (withCentralDirectory)
    {
        // Taken before central is appended, so it marks where the directory starts.
        const unsigned centralOffset = static_cast<unsigned>(out.size());
        out += central;
        put32(out, 0x06054B50);
        put16(out, 0);
        put16(out, 0);
        put16(out, static_cast<unsigned>(items.size()));
        put16(out, static_cast<unsigned>(items.size()));
        put32(out, static_cast<unsigned>(central.size()));
        put32(out, centralOffset);
        put16(out, 0);
    }
    return out;
}
} // namespace ketra::test
