/*
 * Carries data between the disk and the generator's plain types: strings, sorted file lists, flat
 * XML elements and Picture words. Readers fill an object of the caller and writers create missing
 * parent folders first; both report trouble through a bool and leave the message to the caller.
 * That message goes to fail(), which prints it and sets one flag for the whole process, read back
 * through failed(). XML and pictures go through the engine's reader and image writers.
 */
#include "tools/datagen/Common.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/core/ContentRef.h"
#include "engine/core/RefPtr.h"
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
// Set by fail() and never cleared, so one failure marks the whole run even when later steps
// succeed.
bool g_failed = false;
// What an empty picture lends the image writers.
const uint32_t kNoPixel = 0;
} // namespace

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

// A missing or empty attribute gives the fallback. Text that does not start with a number gives 0,
// not the fallback, and text after a number is dropped: "12px" gives 12.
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
    const auto in = core::adopt(io::createReadFile(core::utf8ToWide(file.string().c_str())));
    if (!in)
        return false;
    const auto reader = core::adopt(io::createXmlReader(in.get()));
    if (!reader)
        return false;
    while (reader->read())
    {
        // End tags are skipped too, so the list keeps no nesting; callers such as buildPictures()
        // rely on a child following its parent.
        if (reader->getNodeType() != io::EXN_ELEMENT)
            continue;
        XmlElement element;
        element.name = core::wideToUtf8(reader->getNodeName()).c_str();
        for (u32 i = 0; i < reader->getAttributeCount(); ++i)
            element.attributes[core::wideToUtf8(reader->getAttributeName(i)).c_str()] =
                core::wideToUtf8(reader->getAttributeValue(i)).c_str();
        elements.push_back(element);
    }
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
    // An error here is not examined: if the folder is still missing, opening the file below fails
    // and reports it.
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
    // The image points into picture.argb, or at kNoPixel when there are no words, so the picture
    // has to stay unchanged until the writer returns.
    std::error_code error;
    fs::create_directories(file.parent_path(), error);
    // The image is only read: it borrows the words without copying them.
    const auto image = core::adopt(new video::CImageBuffer(
        content::SContentRef(), video::ECF_A8R8G8B8, core::dimension2di(picture.width, picture.height),
        const_cast<uint32_t*>(picture.argb.empty() ? &kNoPixel : picture.argb.data()), true, false));
    const auto out = core::adopt(io::createWriteFile(core::utf8ToWide(file.string().c_str()), false));
    bool ok = false;
    if (out)
    {
        // The match is case-sensitive, and an extension other than these two is written as PNG.
        const std::string extension = file.extension().string();
        if (extension == ".jpg" || extension == ".jpeg")
            ok = video::CJpegImageWriter().writeImage(out.get(), image.get(), 90);
        else // unfiltered rows: the game reads its pictures back about three times faster
            ok = video::CPngImageWriter(true).writeImage(out.get(), image.get(), 0);
    }
    return ok;
}

std::string xmlEscape(const std::string& text)
{
    std::string out;
    // One pass over the source, so the ampersands put into out are not escaped again. Bytes of
    // multi-byte UTF-8 characters match no case and pass unchanged.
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
