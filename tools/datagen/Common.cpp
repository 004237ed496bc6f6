#include "tools/datagen/Common.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "engine/core/ContentRef.h"
#include "engine/core/Utf8.h"
#include "engine/io/ReadFile.h"
#include "engine/io/WriteFile.h"
#include "engine/core/XmlReader.h"
#include "engine/video/ImageBuffer.h"
#include "engine/video/ImageWriterJpeg.h"
#include "engine/video/ImageWriterPng.h"

namespace datagen
{
namespace
{
bool g_failed = false;
}

void fail(const std::string& message)
{
    std::fprintf(stderr, "nimbara-datagen: %s\n", message.c_str());
    g_failed = true;
}

bool failed()
{
    return g_failed;
}

std::string XmlElement::get(const std::string& key, const std::string& fallback) const
{
    auto it = attributes.find(key);
    return it == attributes.end() ? fallback : it->second;
}

double XmlElement::getNumber(const std::string& key, double fallback) const
{
    auto it = attributes.find(key);
    if (it == attributes.end() || it->second.empty())
        return fallback;
    return std::strtod(it->second.c_str(), nullptr);
}

bool readXmlElements(const fs::path& file, std::vector<XmlElement>& elements)
{
    using namespace ketra;
    io::IReadFile* in = io::createReadFile(core::utf8ToWide(file.string().c_str()));
    if (!in)
        return false;
    io::IXmlReader* reader = io::createXmlReader(in);
    in->drop();
    if (!reader)
        return false;
    while (reader->read())
    {
        if (reader->getNodeType() != io::EXN_ELEMENT)
            continue;
        XmlElement element;
        element.name = core::wideToUtf8(reader->getNodeName()).c_str();
        for (u32 i = 0; i < reader->getAttributeCount(); ++i)
            element.attributes[core::wideToUtf8(reader->getAttributeName(i)).c_str()] =
                core::wideToUtf8(reader->getAttributeValue(i)).c_str();
        elements.push_back(element);
    }
    reader->drop();
    return true;
}

std::vector<std::string> listFilesSorted(const fs::path& folder)
{
    std::vector<std::string> files;
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return files;
    for (fs::recursive_directory_iterator it(folder, error), end; it != end; it.increment(error))
    {
        if (error)
            break;
        if (it->is_regular_file())
            files.push_back(fs::relative(it->path(), folder).generic_string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

bool readTextFile(const fs::path& file, std::string& text)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

bool writeBytes(const fs::path& file, const void* data, size_t size)
{
    std::error_code error;
    fs::create_directories(file.parent_path(), error);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

bool writeText(const fs::path& file, const std::string& text)
{
    return writeBytes(file, text.data(), text.size());
}

bool writePicture(const fs::path& file, const Picture& picture)
{
    using namespace ketra;
    std::error_code error;
    fs::create_directories(file.parent_path(), error);
    // A8R8G8B8 is one little-endian 0xAARRGGBB word per pixel: B, G, R, A
    // bytes, so each RGBA word has its R and B bytes swapped.  The words are
    // lent to the image rather than copied into it.
    const size_t pixels = picture.rgba.size() / 4;
    const std::unique_ptr<uint32_t[]> bgra(new uint32_t[std::max<size_t>(pixels, 1)]);
    const uint8_t* from = picture.rgba.data();
    for (size_t i = 0; i < pixels; ++i)
    {
        uint32_t word;
        std::memcpy(&word, from + i * 4, 4);
        bgra[i] = (word & 0xFF00FF00u) | ((word >> 16) & 0xFFu) | ((word & 0xFFu) << 16);
    }
    video::CImageBuffer* image =
        new video::CImageBuffer(content::SContentRef(), video::ECF_A8R8G8B8,
                                core::dimension2di(picture.width, picture.height), bgra.get(), true, false);
    io::IWriteFile* out = io::createWriteFile(core::utf8ToWide(file.string().c_str()), false);
    bool ok = false;
    if (out)
    {
        const std::string extension = file.extension().string();
        if (extension == ".jpg" || extension == ".jpeg")
            ok = video::CJpegImageWriter().writeImage(out, image, 90);
        else
            ok = video::CPngImageWriter().writeImage(out, image, 0);
        out->drop();
    }
    image->drop();
    return ok;
}

std::string xmlEscape(const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        switch (c)
        {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c;
        }
    }
    return out;
}
} // namespace datagen
