/*
 * Turns XML files into particle content for the content manager: one processor returns a whole
 * collection, the other a single emitter. Both wrap the file in a reader, give up with null if
 * there is none, and make the file's location the base directory while the contents are read.
 * Neither kind can be written, so both save methods end in the same refusal.
 */
#include "engine/particles/ParticleProcessors.h"

#include "engine/core/Logger.h"
#include "engine/core/RefPtr.h"
#include "engine/io/ReadFile.h"
#include "engine/io/WriteFile.h"
#include "engine/core/XmlReader.h"
#include "engine/particles/BaseEmitter.h"
#include "engine/particles/EmitterFactory.h"
#include "engine/particles/ParticleCollection.h"

namespace ketra::content
{
namespace
{
// Logs the file name if there is a file and returns false, so that callers can pass the result
// straight on.
bool refuseSaving(io::IWriteFile* file)
{
    core::stringw text(u"Particle collection can't be saved: ");
    if (file)
        text += file->getFileName();
    logLine(text, LOG_WARNING);
    return false;
}
} // namespace

IContentObject* CParticleCollectionProcessor::load(CContentManager* manager, io::IReadFile* file,
                                                   const SContentRef& ref)
{
    auto reader = core::adopt<io::IXmlReader>(createReader(file));
    if (!reader)
        return nullptr;
    scene::CParticleCollection* collection = new scene::CParticleCollection(ref);
    // This push must be matched by the pop below, or later relative names would be resolved
    // against this file.
    if (manager)
        manager->pushBaseDirectory(file->getFileName());
    // The result is not looked at: a collection that could not be read is returned empty, not as
    // null.
    collection->load(reader.get(), scene::getEmitterFactory());
    if (manager)
        manager->popBaseDirectory();
    return collection;
}

bool CParticleCollectionProcessor::save(CContentManager*, IContentObject*, io::IWriteFile* file, void*)
{
    return refuseSaving(file);
}

IContentObject* CParticleEmitterProcessor::load(CContentManager* manager, io::IReadFile* file, const SContentRef& ref)
{
    auto reader = core::adopt<io::IXmlReader>(createReader(file));
    if (!reader)
        return nullptr;
    scene::CEmitterFactory* factory = scene::getEmitterFactory();
    core::ref_ptr<scene::CBaseEmitter> last;
    while (reader->read())
    {
        const io::XmlNodeType type = reader->getNodeType();
        if (type == io::EXN_ELEMENT_END && reader->getNodeName() == u"ParticleEmitter")
            break;
        if (type != io::EXN_ELEMENT || reader->getNodeName() != u"ParticleEmitter")
            continue;
        auto emitter = core::adopt(
            factory ? factory->create(reader->getAttributeValue(core::stringw(u"Type")), ref) : nullptr);
        if (!emitter)
            continue;
        if (manager)
            manager->pushBaseDirectory(file->getFileName());
        emitter->load(reader.get(), 0);
        if (manager)
            manager->popBaseDirectory();
        // An emitter without a name cannot be found through the cache; it reaches a caller just
        // when it is the last one of the file.
        if (manager && !emitter->getName().empty())
            manager->addToCacheAs(SContentRef(manager, core::stringw(emitter->getName())), emitter.get());
        // An earlier emitter of the file lives on only through the cache;
        // one the cache did not take is released here instead of leaking.
        last = std::move(emitter);
    }
    // Null if the file held no emitter of a known type.
    return last.release(); // the loader's reference goes to the caller
}

bool CParticleEmitterProcessor::save(CContentManager*, IContentObject*, io::IWriteFile* file, void*)
{
    return refuseSaving(file);
}
} // namespace ketra::content
