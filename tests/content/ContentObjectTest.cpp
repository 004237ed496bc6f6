/*
 * Pins the numeric values of the content type codes and checks what a minimal content object
 * reports about its name, flags and manager.
 */
#include <gtest/gtest.h>

#include "engine/core/ContentObject.h"
#include "engine/core/RefPtr.h"

using namespace ketra;
using namespace ketra::content;

namespace
{
class CFontContent : public IContentObject
{
public:
    CFontContent(const SContentRef& ref, u32 flags) : IContentObject(ref, flags) {}
    u32 getContentType() const override { return CT_FONT; }
};
} // namespace

TEST(ContentObject, TypeCodesPutTheFirstCharacterInTheLowestByte)
{
    struct Case
    {
        u32 code;
        u32 value;
    };
    // The four characters are stored lowest byte first: 'i', 'm', 'a', 'g' are 0x69, 0x6D, 0x61,
    // 0x67, which gives 0x67616D69, or 1734438249.
    const Case cases[] = {
        {CT_SCENE_NODE, 1685024371u},       {CT_IMAGE, 1734438249u},          {CT_IMAGE_TEXTURE, 2019914857u},
        {CT_ATLAS_TEXTURE, 2019914849u},    {CT_ATLAS_COLLECTION, 1668838497u}, {CT_FONT, 1953394534u},
        {CT_SOUND_PACK, 1885630067u},       {CT_SOUND, 1684960105u},          {CT_PARTICLE_EMITTER, 1953326448u},
        {CT_PARTICLE_COLLECTION, 1668575856u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.code, c.value);
    EXPECT_EQ(makeContentType('i', 'm', 'a', 'g') & 0xFFu, static_cast<u32>('i'));
}

TEST(ContentObject, KeepsItsIdentityAndFlags)
{
    auto object = core::adopt(new CFontContent(SContentRef(nullptr, u"fonts/a.kfnt"), CONTENT_SHARED));
    EXPECT_EQ(object->getContentName(), core::stringw(u"fonts/a.kfnt"));
    EXPECT_TRUE(object->hasContentFlag(CONTENT_SHARED));
    EXPECT_FALSE(object->hasContentFlag(CONTENT_NOT_CACHEABLE));
    // The subclass supplies only its type, so this is the inherited behaviour: content that does
    // not override cloning yields null.
    EXPECT_EQ(object->cloneContent(), nullptr);
    EXPECT_EQ(object->getContentManager(), nullptr);
    object.reset();

    // The reserved empty id must map back to an empty name.
    const SContentRef none = makeContentRef(nullptr, core::CWideNameIdRegistry::kEmptyId);
    EXPECT_TRUE(none.getName().empty());
}
