/*
 * Turns XML files into scene trees, fonts and atlas texture collections, and writes scene trees
 * and collections back. Each load wraps the file in an XML reader, returns null when none can be
 * made, and passes the reader to the code that builds the object. Each save needs a file system, a
 * file and an object of the matching type before it asks for a writer, and returns false without
 * them.
 */
#include "engine/scene/SceneProcessors.h"

#include "engine/content/AtlasCollection.h"
#include "engine/content/BitmapFont.h"
#include "engine/content/FontBase.h"
#include "engine/core/Logger.h"
#include "engine/core/RefPtr.h"
#include "engine/io/BufferFile.h"
#include "engine/io/FileSystem.h"
#include "engine/io/ReadFile.h"
#include "engine/io/WriteFile.h"
#include "engine/core/XmlReader.h"
#include "engine/core/XmlWriter.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/SceneFile.h"

#include <vector>

namespace ketra::content
{

IContentObject* CSceneNodeProcessor::load(CContentManager* manager, io::IReadFile* file, const SContentRef& ref)
{
    auto reader = core::adopt<io::IXmlReader>(createReader(file));
    // The adopted reference releases the reader on every way out, so no return path has to do it.
    if (!reader)
        return nullptr;
    scene::CBaseNode* root = scene::loadSceneTree(manager, reader.get(), m_nodeFactory, ref, file->getFileName());
    return root;
}

bool CSceneNodeProcessor::save(CContentManager* manager, IContentObject* object, io::IWriteFile* file, void*)
{
    scene::CBaseNode* node = dynamic_cast<scene::CBaseNode*>(object);
    if (!m_fileSystem || !file || !node)
        return false;
    auto writer = core::adopt<io::IXmlWriter>(m_fileSystem->createXMLWriter(file));
    if (!writer)
        return false;
    const bool ok = scene::saveSceneTree(manager, node, writer.get(), file->getFileName());
    return ok;
}

IContentObject* CFontProcessor::load(CContentManager* manager, io::IReadFile* file, const SContentRef& ref)
{
    auto reader = core::adopt<io::IXmlReader>(createReader(file));
    if (!reader)
        return nullptr;
    scene::CFontBase* font = scene::readFontDocument(manager, reader.get(), file->getFileName(), ref);
    return font;
}

IContentObject* CAtlasTextureCollectionProcessor::load(CContentManager* manager, io::IReadFile* file,
                                                       const SContentRef& ref)
{
    // The file's bytes, which tell the collection whether its last load can
    // be taken again; the reader then reads them from the same place.
    // A file that cannot go back is read from a copy of the bytes.
    std::vector<u8> bytes;
    // Declared after bytes, as the reader is, and so destroyed before it: the buffer file below is
    // built on bytes.data().
    core::ref_ptr<io::IReadFile> source = core::share(file);
    const s32 start = file ? file->getPos() : 0;
    if (file && file->getSize() > start)
    {
        // With a size of 100 and a position of 20, 80 bytes are asked for. If read returns 60 the
        // vector is cut to 60, and a result of 0 or less empties it, so no unread filler is passed
        // on as file content.
        bytes.resize(static_cast<size_t>(file->getSize() - start));
        const s32 got = file->read(bytes.data(), static_cast<u32>(bytes.size()));
        bytes.resize(got > 0 ? static_cast<size_t>(got) : 0);
        if (!file->seek(start))
            source = core::adopt<io::IReadFile>(
                new io::CBufferFile(bytes.data(), static_cast<s32>(bytes.size()), file->getFileName(), false));
    }
    auto reader = core::adopt<io::IXmlReader>(createReader(source.get()));
    if (!reader)
        return nullptr;
    scene::CAtlasTextureCollection* collection = new scene::CAtlasTextureCollection(ref);
    // While the collection loads, relative names start from this file's place. The pop below must
    // match this push, or later loads would resolve against the wrong directory.
    if (manager)
        manager->pushBaseDirectory(file->getFileName());
    collection->load(reader.get(), bytes);
    if (manager)
        manager->popBaseDirectory();
    return collection;
}

bool CAtlasTextureCollectionProcessor::save(CContentManager*, IContentObject* object, io::IWriteFile* file, void*)
{
    scene::CAtlasTextureCollection* collection = dynamic_cast<scene::CAtlasTextureCollection*>(object);
    if (!m_fileSystem || !file || !collection)
        return false;
    auto writer = core::adopt<io::IXmlWriter>(m_fileSystem->createXMLWriter(file));
    if (!writer)
        return false;
    // An XML declaration may stand only at the very start of a document, so it goes out before the
    // collection's elements.
    writer->writeXMLHeader();
    collection->save(writer.get(), 0);
    return true;
}
} // namespace ketra::content
