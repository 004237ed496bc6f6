/*
 * Turns a text into an XML reader by way of a file held in memory, so the level tests need nothing
 * on disk.
 */
#pragma once

#include <string>

#include "engine/core/RefPtr.h"
#include "engine/io/VirtualFile.h"
#include "engine/core/XmlReader.h"

namespace game::test
{
// A reader at the start of an 8-bit document.
inline ketra::core::ref_ptr<ketra::io::IXmlReader> readerOver(const std::string& text)
{
    auto file = ketra::core::ref_ptr<ketra::io::CVirtualFile>::adopt(
        new ketra::io::CVirtualFile(ketra::core::stringw(u"test.xml"), 256));
    file->write(text.data(), static_cast<ketra::u32>(text.size()));
    // Writing leaves the position behind the last byte; the reader has to start at the first.
    file->seek(0);
    return ketra::core::ref_ptr<ketra::io::IXmlReader>::adopt(ketra::io::createXmlReader(file.get()));
}
} // namespace game::test
