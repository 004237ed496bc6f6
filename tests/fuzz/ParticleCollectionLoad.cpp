// Particle collections from arbitrary bytes, read as "scenes/ParticleCollection.xml"
// is read, then every emitter that came out of it is run: a clone emits into
// a particle array for a few steps of different lengths and the particles
// live through them.  Values from the file (rates, ranges, colours) reach
// the arithmetic directly, so nothing may crash, hang, leak or convert a
// float out of range.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/content/ContentManager.h"
#include "engine/content/ContentProcessorsManager.h"
#include "engine/core/Logger.h"
#include "engine/core/RefPtr.h"
#include "engine/io/ReadFile.h"
#include "engine/io/Win32FileSystem.h"
#include "engine/particles/BaseEmitter.h"
#include "engine/particles/ParticleCollection.h"

using namespace ketra;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = [] {
        CLogger::getInstance()->setMinimumLevel(LOG_USER);
        return true;
    }();
    (void)quiet;
    if (size > 1 << 16)
        return 0;

    auto fileSystem = core::adopt<io::IFileSystem>(new io::CWin32FileSystem());
    auto processors = core::adopt(new content::CContentProcessorsManager(nullptr, nullptr, fileSystem.get(), nullptr));
    auto manager = core::adopt(new content::CContentManager(nullptr, fileSystem.get(), processors.get()));

    u8* bytes = new u8[size ? size : 1];
    if (size)
        std::memcpy(bytes, data, size);
    auto file = core::adopt<io::IReadFile>(
        fileSystem->createMemoryReadFile(bytes, static_cast<s32>(size), u"scenes/ParticleCollection.xml", true));
    auto object =
        core::adopt<content::IContentObject>(manager->getContentFromFile(content::CT_PARTICLE_COLLECTION, file.get()));
    file.reset();

    if (scene::CParticleCollection* collection = dynamic_cast<scene::CParticleCollection*>(object.get()))
    {
        const u32 steps[] = {30, 0, 1000, 7, 0xFFFFFFFFu};
        for (auto it = collection->getEmitters().begin(); it != collection->getEmitters().end(); ++it)
        {
            auto copy = core::adopt<content::IContentObject>(it->getValue()->cloneContent());
            scene::CBaseEmitter* emitter = dynamic_cast<scene::CBaseEmitter*>(copy.get());
            if (emitter)
            {
                scene::ParticleArray particles;
                particles.reallocate(500);
                emitter->setParticles(&particles);
                for (u32 ms : steps)
                {
                    emitter->update(ms);
                    scene::stepParticles(particles, ms, emitter->getColorsRange());
                }
                if (particles.allocated_size() != 500)
                    __builtin_trap();
            }
        }
    }
    object.reset();
    manager->releaseUnused();
    manager->clearCache();

    return 0;
}
