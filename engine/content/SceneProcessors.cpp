/*
 * Turns opened files into content objects and writes atlas collections back as XML. Fonts and
 * atlas collections are parsed through an XML reader that each load creates and drops itself, and
 * a null result tells the caller that nothing was loaded. Scene nodes are neither loaded nor saved
 * here: a load logs a warning and a save just reports false.
 */
#include "engine/content/SceneProcessors.h"

#include "engine/content/AtlasCollection.h"
#include "engine/content/BitmapFont.h"
#include "engine/content/FontBase.h"
#include "engine/core/Logger.h"
#include "engine/io/FileSystem.h"
#include "engine/io/ReadFile.h"
#include "engine/io/WriteFile.h"
#include "engine/io/XmlReader.h"
#include "engine/io/XmlWriter.h"

namespace ketra::content
{
namespace
{
// Node trees are read by the scene files; until those exist a request is
// answered with null and one warning.
IContentObject* refuseUnavailable(const c16* what, io::IReadFile* file)
{
    core::stringw text(what);
    text += u" can't be loaded, no reader is available: ";
    // Without a file the warning ends after the colon.
    if (file)
        text += file->getFileName();
    logLine(text, LOG_WARNING);
    return nullptr;
}
} // namespace

IContentObject* CSceneNodeProcessor::load(CContentManager*, io::IReadFile* file, const SContentRef&)
{
    return refuseUnavailable(u"Scene", file);
}

bool CSceneNodeProcessor::save(CContentManager*, IContentObject*, io::IWriteFile*, void*)
{
    return false;
}

IContentObject* CFontProcessor::load(CContentManager* manager, io::IReadFile* file, const SContentRef& ref)
{
    io::IXmlReader* reader = createReader(file);
    if (!reader)
        return nullptr;
    scene::CFontBase* font = scene::readFontDocument(manager, reader, file->getFileName(), ref);
    // Dropped whether or not a font came back; a null font is passed on as the result.
    reader->drop();
    return font;
}

IContentObject* CAtlasTextureCollectionProcessor::load(CContentManager* manager, io::IReadFile* file,
                                                       const SContentRef& ref)
{
    io::IXmlReader* reader = createReader(file);
    if (!reader)
        return nullptr;
    scene::CAtlasTextureCollection* collection = new scene::CAtlasTextureCollection(ref);
    // Relative names in the collection resolve against this file while it is read. The pop must
    // follow the load, or later names would resolve against the wrong directory.
    if (manager)
        manager->pushBaseDirectory(file->getFileName());
    collection->load(reader, 0);
    if (manager)
        manager->popBaseDirectory();
    reader->drop();
    return collection;
}

bool CAtlasTextureCollectionProcessor::save(CContentManager*, IContentObject* object, io::IWriteFile* file, void*)
{
    // The cast gives null for a null object and for another type, so the test below refuses both
    // before anything is written.
    scene::CAtlasTextureCollection* collection = dynamic_cast<scene::CAtlasTextureCollection*>(object);
    if (!m_fileSystem || !file || !collection)
        return false;
    io::IXmlWriter* writer = m_fileSystem->createXMLWriter(file);
    if (!writer)
        return false;
    writer->writeXMLHeader();
    collection->save(writer, 0);
    writer->drop();
    return true;
}
} // namespace ketra::content
