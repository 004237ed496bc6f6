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

// A picture as straight (not premultiplied) RGBA bytes, top row first.
struct Picture
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    void resize(int w, int h)
    {
        width = w;
        height = h;
        rgba.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
    }
    uint8_t* pixel(int x, int y) { return &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4]; }
    const uint8_t* pixel(int x, int y) const
    {
        return &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
    }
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
// image writers, chosen by the file's extension.
bool writePicture(const fs::path& file, const Picture& picture);

// Text escaped for an XML attribute value.
std::string xmlEscape(const std::string& text);

// Prints a line to the error output and remembers that the run failed.
void fail(const std::string& message);
bool failed();
} // namespace datagen
