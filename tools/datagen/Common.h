#pragma once

// Shared helpers of the data generator: files, pictures and small XML reads.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace datagen
{
namespace fs = std::filesystem;

// A picture as straight (not premultiplied) 0xAARRGGBB words, top row first.
// In memory each word holds the bytes B, G, R, A: the layout of the engine's
// A8R8G8B8 images, so the image writers take the words as they are.
struct Picture
{
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;

    // Cleared to transparent.  A picture used again keeps its storage when
    // the new size fits, so a loop over many pictures maps it only once.
    void resize(int w, int h)
    {
        width = w;
        height = h;
        argb.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    }
    uint32_t* row(int y) { return argb.data() + static_cast<size_t>(y) * static_cast<size_t>(width); }
    const uint32_t* row(int y) const { return argb.data() + static_cast<size_t>(y) * static_cast<size_t>(width); }

    static uint32_t word(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return a << 24 | r << 16 | g << 8 | b; }
    static uint32_t red(uint32_t word) { return (word >> 16) & 0xFF; }
    static uint32_t green(uint32_t word) { return (word >> 8) & 0xFF; }
    static uint32_t blue(uint32_t word) { return word & 0xFF; }
    static uint32_t alpha(uint32_t word) { return word >> 24; }
};

// An element of a small XML list file: its name and attributes.
struct XmlElement
{
    std::string name;
    std::map<std::string, std::string> attributes;

    std::string get(const std::string& key, const std::string& fallback = std::string()) const;
    double getNumber(const std::string& key, double fallback) const;
    bool has(const std::string& key) const { return attributes.count(key) != 0; }
};

// Every start element of the file in document order; false when the file
// cannot be opened.
bool readXmlElements(const fs::path& file, std::vector<XmlElement>& elements);

// Files below a folder (relative paths with "/"), sorted by name, so every
// run walks the same order.
std::vector<std::string> listFilesSorted(const fs::path& folder);

bool readTextFile(const fs::path& file, std::string& text);
bool writeBytes(const fs::path& file, const void* data, size_t size);
bool writeText(const fs::path& file, const std::string& text);

// Writes the picture as PNG (RGBA) or JPEG (quality 90) through the engine's
// image writers, chosen by the file's extension; the writers read the
// picture's words in place.
bool writePicture(const fs::path& file, const Picture& picture);

// Text escaped for an XML attribute value.
std::string xmlEscape(const std::string& text);

// Prints a line to the error output and remembers that the run failed.
void fail(const std::string& message);
bool failed();
} // namespace datagen
