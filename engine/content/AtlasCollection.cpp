/*
 * Turns an XML atlas collection into textures: image elements load the images, and region elements
 * cut named rectangles out of them, which go into the content manager's cache. read() first tries
 * to take over the recorded result of an earlier load of the same bytes; failing that, it reads
 * the elements in file order and records the result if nothing was wrong. Regions name images by
 * index, so an image has to come before its regions. SLoadChecks carries the damage notes and the
 * completeness of one load through the helpers. addRegion() and save() are the other direction,
 * collecting regions and writing them out.
 */
#include "engine/content/AtlasCollection.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <unordered_set>

#include "engine/content/AtlasTexture.h"
#include "engine/content/ContentManager.h"
#include "engine/video/ImageTexture.h"
#include "engine/core/Logger.h"
#include "engine/core/MathUtil.h"
#include "engine/core/XmlReader.h"
#include "engine/core/XmlWriter.h"
#include "engine/io/DataDamage.h"
#include "engine/video/Texture.h"

namespace ketra::scene
{
namespace
{
// Attribute names of the collection file.
const core::stringw kFile(u"f");
const core::stringw kName(u"n");
const core::stringw kIndex(u"i");
const core::stringw kRect(u"r");
const core::stringw kLeading(u"b");
const core::stringw kTrailing(u"a");

// Notes every attribute of the element that is none of the names given;
// element() gives the element's text for a note.
template <typename ElementText>
void noteUnknownAttributes(io::IXmlReader* reader, const ElementText& element,
                           std::initializer_list<const core::stringw*> known, io::CDataDamage& damage)
{
    for (u32 i = 0; i < reader->getAttributeCount(); ++i)
    {
        bool found = false;
        for (const core::stringw* name : known)
            found = found || reader->getAttributeName(i) == *name;
        if (!found)
            damage.note(element(), reader->getAttributeName(i), reader->getAttributeValue(i),
                        u"is not an attribute of the element");
    }
}

// The element's attribute of that name, or null when it has none.
const core::stringw* findAttribute(io::IXmlReader* reader, const core::stringw& name)
{
    // A missing attribute gives null, an empty one a pointer to empty text. readRegion() depends
    // on the difference: a missing index counts as 0, while an empty one is checked as text.
    for (u32 i = 0; i < reader->getAttributeCount(); ++i)
        if (reader->getAttributeName(i) == name)
            return &reader->getAttributeValue(i);
    return nullptr;
}
} // namespace

CAtlasTextureCollection::CAtlasTextureCollection(const content::SContentRef& ref)
    : content::IContentObject(ref, content::CONTENT_NOT_CACHEABLE)
{
}

CAtlasTextureCollection::~CAtlasTextureCollection() = default;

// What a load made, for the next load of the same bytes to take again.  No
// reference is held: each texture is taken again only while the manager
// still caches that very object under its name.
struct CAtlasTextureCollection::SRecordedLoad : content::CContentManager::ILoadRecord
{
    // Compared byte for byte, so a changed file is read anew.
    std::vector<u8> fileBytes;
    // Whether the manager made no image textures at the time; a record is not taken once that has
    // changed.
    bool noTextures = false;
    core::array<core::stringw> imageFileNames;
    // Each image's resolved name and texture (null when none was made).
    std::vector<content::SContentRef> imageRefs;
    // Bare pointers, which may outlive their textures. They are only compared with what the cache
    // holds, and used as objects after that comparison has matched.
    std::vector<SImageTexture*> images;
    std::vector<std::pair<content::SContentRef, SAtlasTexture*>> atlases;
    // Ids of the regions passed over for want of a texture, which the manager must still hold when
    // the record is taken.
    std::vector<u32> regionsWithoutTexture;
    std::vector<u32> reportedImages;
    core::array<bool> askedAgainInVain;
    core::array<bool> reportedWithoutTexture;
};

void CAtlasTextureCollection::load(io::IXmlReader* reader, u32)
{
    // Without the file's bytes there is nothing to compare, so no record is looked up or stored.
    read(reader, nullptr);
}

void CAtlasTextureCollection::load(io::IXmlReader* reader, const std::vector<u8>& fileBytes)
{
    // The bytes must be the ones the reader goes over, since a later load is matched against them.
    read(reader, &fileBytes);
}

bool CAtlasTextureCollection::takeRecordedLoad(const SRecordedLoad& record, const std::vector<u8>& fileBytes)
{
    // Everything is checked before a member changes, so on false read() can go on with the normal
    // reading as if nothing had been tried. Only a collection that holds no textures yet can take
    // a record, because the recorded indices count from 0.
    content::CContentManager* owner = getContentManager();
    if (!m_imageTextures.empty() || !m_atlasTextures.empty() || record.fileBytes != fileBytes ||
        record.noTextures != owner->makesNoImageTextures())
        return false;
    for (u32 i = 0; i < record.imageFileNames.size(); ++i)
    {
        // Resolved again rather than taken from the record: the same file name can lead elsewhere
        // from another base directory.
        const content::SContentRef ref(owner, owner->resolveFromBaseDirectory(record.imageFileNames[i]));
        if (!(ref == record.imageRefs[i]))
            return false;
        // An image recorded without a texture is accepted only while the manager makes none and
        // the file is still there. Otherwise a normal read might now get the texture or have a
        // missing file to report.
        if (record.images[i])
        {
            if (owner->findCached(content::CT_IMAGE_TEXTURE, ref) != record.images[i])
                return false;
        }
        else if (!record.noTextures || !owner->hasContentFile(content::CT_IMAGE_TEXTURE, ref.getName()))
            return false;
    }
    // One region replaced in the cache or gone from it is enough to refuse the whole record.
    for (const auto& [ref, atlas] : record.atlases)
        if (owner->findCached(content::CT_ATLAS_TEXTURE, ref) != atlas)
            return false;
    for (const u32 region : record.regionsWithoutTexture)
        if (!owner->holdsRegionWithoutTexture(region, getContentRef().name))
            return false;
    for (const u32 image : record.reportedImages)
        if (!owner->isImageReportedWithoutTexture(image))
            return false;

    // Nothing can fail from here on. Images without a texture still get an empty slot, so the
    // region indices keep pointing at the right image.
    m_imageFileNames = record.imageFileNames;
    for (SImageTexture* image : record.images)
        m_imageTextures.push_back(image ? core::share(image) : core::ref_ptr<SImageTexture>());
    for (const auto& entry : record.atlases)
        m_atlasTextures.push_back(core::share(entry.second));
    m_askedAgainInVain = record.askedAgainInVain;
    m_reportedWithoutTexture = record.reportedWithoutTexture;
    return true;
}

void CAtlasTextureCollection::recordLoad(const SLoadChecks& checks, const std::vector<u8>& fileBytes)
{
    // read() calls this only when the load started with no held textures (m_firstImage is 0), so
    // file name i and texture i belong together.
    content::CContentManager* owner = getContentManager();
    auto record = std::make_unique<SRecordedLoad>();
    record->fileBytes = fileBytes;
    record->noTextures = owner->makesNoImageTextures();
    record->imageFileNames = m_imageFileNames;
    for (u32 i = 0; i < m_imageFileNames.size(); ++i)
    {
        record->imageRefs.emplace_back(owner, owner->resolveFromBaseDirectory(m_imageFileNames[i]));
        record->images.push_back(m_imageTextures[i].get());
    }
    for (u32 i = 0; i < m_atlasTextures.size(); ++i)
        record->atlases.emplace_back(m_atlasTextures[i]->getContentRef(), m_atlasTextures[i].get());
    record->regionsWithoutTexture = checks.regionsWithoutTexture;
    record->reportedImages = checks.reportedImages;
    record->askedAgainInVain = m_askedAgainInVain;
    record->reportedWithoutTexture = m_reportedWithoutTexture;
    // The record passes to the manager under the collection's type and name, where the next read()
    // looks for it.
    owner->setLoadRecord(CONTENT_TYPE, getContentRef().name, std::move(record));
}

void CAtlasTextureCollection::read(io::IXmlReader* reader, const std::vector<u8>* fileBytes)
{
    // The per-file lists restart with each load, while m_imageTextures and m_atlasTextures keep
    // what earlier loads added.
    m_regions.clear();
    m_imageFileNames.clear();
    m_askedAgainInVain.clear();
    m_reportedWithoutTexture.clear();
    // Image textures of an earlier load stay held; this load's images follow
    // them, so region indices count from here.
    m_firstImage = m_imageTextures.size();
    content::CContentManager* owner = getContentManager();
    if (!owner || !reader)
        return;
    if (fileBytes)
    {
        // Null when there is no record or it is of another kind; both lead to a normal read.
        const auto* record =
            dynamic_cast<const SRecordedLoad*>(owner->findLoadRecord(CONTENT_TYPE, getContentRef().name));
        // When the record is taken the reader is not touched at all, and no damage is logged: only
        // loads without damage are recorded.
        if (record && takeRecordedLoad(*record, *fileBytes))
            return;
    }
    // The regions this collection could not make last time are found anew.
    owner->forgetRegionsWithoutTexture(getContentRef().name);
    SLoadChecks checks;
    bool closed = false;
    while (reader->read())
    {
        const io::XmlNodeType type = reader->getNodeType();
        const core::stringw& name = reader->getNodeName();
        if (type == io::EXN_ELEMENT_END && name == u"AtlasTextureCollection")
        {
            // Stays false when the document ends before the closing tag, which keeps a cut-off
            // file from being recorded.
            closed = true;
            break;
        }
        if (type != io::EXN_ELEMENT)
            continue;
        if (name == u"a")
            readImage(reader, checks);
        else if (name == u"t")
            readRegion(reader, checks);
    }
    checks.damage.log(getContentRef().getName(), reader);
    if (!fileBytes)
        return;
    // Only a whole file read without a fault is taken again: anything else
    // is read, and reported, each time.
    if (closed && checks.damage.empty() && checks.complete && m_firstImage == 0)
        recordLoad(checks, *fileBytes);
    else
        owner->setLoadRecord(CONTENT_TYPE, getContentRef().name, nullptr);
}

void CAtlasTextureCollection::readImage(io::IXmlReader* reader, SLoadChecks& checks)
{
    content::CContentManager* owner = getContentManager();
    // The name, both flags and the texture are appended together, even for an empty name or a
    // failed load. Skipping one would shift the index of the images that follow.
    const core::stringw fileName = reader->getAttributeValue(kFile);
    m_imageFileNames.push_back(fileName);
    m_askedAgainInVain.push_back(false);
    m_reportedWithoutTexture.push_back(false);
    m_imageTextures.push_back(owner->loadContent<SImageTexture>(fileName, true));

    // At most one of these notes is made for an image. A null texture alone is not damage: with a
    // driver that makes no textures the file can be perfectly good, so the file is looked for
    // before it is called missing.
    const core::stringw element(u"a");
    if (fileName.empty())
        checks.damage.noteMissing(element, kFile.c_str());
    else if (!checks.imageFiles.insert(std::u16string(fileName.c_str(), fileName.size())).second)
        checks.damage.note(element, kFile, fileName, u"names an image twice");
    else if (!m_imageTextures.getLast() &&
             !owner->hasContentFile(content::CT_IMAGE_TEXTURE, owner->resolveFromBaseDirectory(fileName)))
        checks.damage.note(element, kFile, fileName, u"names no file");
    noteUnknownAttributes(
        reader, [&element]() -> const core::stringw& { return element; }, {&kFile}, checks.damage);
}

void CAtlasTextureCollection::readRegion(io::IXmlReader* reader, SLoadChecks& checks)
{
    content::CContentManager* owner = getContentManager();
    const core::stringw regionName = reader->getAttributeValue(kName);
    const s32 index = reader->getAttributeValueAsInt(kIndex, 0);
    f32 rect[4];
    f32 leading[2];
    f32 trailing[2];
    scanNumberList(reader->getAttributeValue(kRect), rect, 4);
    scanNumberList(reader->getAttributeValue(kLeading), leading, 2);
    scanNumberList(reader->getAttributeValue(kTrailing), trailing, 2);

    // What the values say before anything is made of them: the region is
    // still made as far as they allow.
    // The element's text is made only for a note: a sound file gives none,
    // and a collection is read again by every scene that uses it.
    core::stringw elementText;
    const auto element = [&elementText, &regionName]() -> const core::stringw& {
        if (elementText.empty())
        {
            // A region called door gives t n="door"; without a name it is just t.
            elementText = u"t";
            if (!regionName.empty())
                elementText += core::stringw(u" n=\"") + regionName + u"\"";
        }
        return elementText;
    };
    if (regionName.empty())
        checks.damage.noteMissing(element(), kName.c_str());
    else if (!io::isNameText(regionName))
        checks.damage.note(element(), kName, regionName, u"is not a region name");
    else if (!checks.regionNames.insert(std::u16string(regionName.c_str(), regionName.size())).second)
        checks.damage.note(element(), kName, regionName, u"names a region twice");
    const core::stringw* indexText = findAttribute(reader, kIndex);
    // The image list holds only what this load has read so far, so a region written before its
    // image is noted as naming no image.
    if (indexText && !io::isWholeNumberText(*indexText))
        checks.damage.note(element(), kIndex, *indexText, u"is not a number");
    else if (index < 0 || static_cast<u32>(index) >= m_imageFileNames.size())
        checks.damage.note(element(), kIndex, indexText ? *indexText : core::stringw(u"0"), u"names no image");
    const core::stringw* rectText = findAttribute(reader, kRect);
    // Also guards the later bounds note, so that a malformed rectangle is not reported a second
    // time as reaching out of its image.
    const bool wholeRect = rectText && io::isNumberListText(*rectText, 4, 4);
    if (!rectText)
        checks.damage.noteMissing(element(), kRect.c_str());
    else if (!wholeRect)
        checks.damage.note(element(), kRect, *rectText, u"is not four numbers");
    else if (rect[2] < rect[0] || rect[3] < rect[1])
        checks.damage.note(element(), kRect, *rectText, u"is turned inside out");
    // The margins are optional: a missing one is not noted, a malformed one is.
    for (const core::stringw* margin : {&kLeading, &kTrailing})
        if (const core::stringw* text = findAttribute(reader, *margin); text && !io::isNumberListText(*text, 2, 2))
            checks.damage.note(element(), *margin, *text, u"is not two numbers");
    noteUnknownAttributes(reader, element, {&kName, &kIndex, &kRect, &kLeading, &kTrailing}, checks.damage);

    // Without a name or an image no region can be made. Marking the load incomplete keeps it from
    // being recorded.
    if (regionName.empty() || index < 0 || static_cast<u32>(index) >= m_imageFileNames.size() ||
        m_firstImage + static_cast<u32>(index) >= m_imageTextures.size())
    {
        checks.complete = false;
        return;
    }

    // The index counts from this load's first image: with 2 textures held from earlier and index
    // 1, slot 3 is used.
    core::ref_ptr<SImageTexture> imageTexture = m_imageTextures[m_firstImage + static_cast<u32>(index)];
    const bool tracked = static_cast<u32>(index) < m_askedAgainInVain.size();
    // A texture that failed with its image element is asked for once more. The flag then stops
    // further regions of the same image from repeating a request that has failed twice.
    if (!imageTexture && !(tracked && m_askedAgainInVain[static_cast<u32>(index)]))
    {
        imageTexture = owner->loadContent<SImageTexture>(m_imageFileNames[static_cast<u32>(index)], true);
        if (!imageTexture && tracked)
            m_askedAgainInVain[static_cast<u32>(index)] = true;
    }
    video::ITexture* texture = imageTexture ? imageTexture->getTexture() : nullptr;
    if (!texture)
    {
        // If the manager makes no image textures, the missing one is expected and the load may
        // still be recorded. Otherwise it is a failure that the next load should try again, so the
        // load counts as incomplete.
        if (owner->makesNoImageTextures())
            passOverRegionWithoutTexture(regionName, static_cast<u32>(index), checks);
        else
            checks.complete = false;
        return;
    }

    s32 left = core::truncToS32(rect[0]);
    s32 top = core::truncToS32(rect[1]);
    s32 right = core::truncToS32(rect[2]);
    s32 bottom = core::truncToS32(rect[3]);
    const core::dimension2di& imageSize = texture->getOriginalSize();
    // The rectangle is in pixels of the image, so it is held against the original size, not the
    // texture's size. The region is made even if it reaches outside.
    if (wholeRect && (left < 0 || top < 0 || right > imageSize.width || bottom > imageSize.height))
        checks.damage.note(element(), kRect, *rectText, u"reaches out of its image");
    // An inverted rectangle is replaced by the whole image, so the region still exists under its
    // name. The load is not recorded, and the next one reads the file again.
    if (right < left || bottom < top)
    {
        checks.complete = false;
        CLogger::getInstance()->trace(u"Image has wrong rectangle: ", regionName);
        left = 0;
        top = 0;
        right = imageSize.width;
        bottom = imageSize.height;
    }
    // Texture coordinates are fractions of the texture as the driver made
    // it, which may be larger than the image (padded to a power of two).
    const core::dimension2di& textureSize = texture->getSize();
    // Both sizes are divisors below.
    if (textureSize.width <= 0 || textureSize.height <= 0)
    {
        checks.complete = false;
        return;
    }
    const f32 tw = static_cast<f32>(textureSize.width);
    const f32 th = static_cast<f32>(textureSize.height);
    // A rectangle 100 pixels wide from the left edge of an image padded to 128 gets a right edge
    // of 100 / 128 = 0.78125.
    const core::rectf textureRect(static_cast<f32>(left) / tw, static_cast<f32>(top) / th,
                                  static_cast<f32>(right) / tw, static_cast<f32>(bottom) / th);

    auto atlas = core::adopt(new SAtlasTexture(content::SContentRef(owner, regionName), imageTexture.get(),
                                               textureRect, core::vector2df(leading[0], leading[1]),
                                               core::vector2df(trailing[0], trailing[1])));
    // From here on the region can be found by its name. takeRecordedLoad() later expects this same
    // object in the cache.
    owner->addToCache(atlas.get());
    m_atlasTextures.push_back(atlas);
}

void CAtlasTextureCollection::passOverRegionWithoutTexture(const core::stringw& regionName, u32 index,
                                                           SLoadChecks& checks)
{
    content::CContentManager* owner = getContentManager();
    // The region can never be shown with this driver: the manager answers
    // requests for its name with null at once, and the image is reported
    // once for all its regions instead of each request for one of them.
    const u32 region = content::SContentRef(owner, regionName).name;
    owner->addRegionWithoutTexture(region, getContentRef().name);
    // Kept for the record, which is valid only while the manager still holds these regions.
    checks.regionsWithoutTexture.push_back(region);
    // The region itself is already noted above; only the report about the image is left out when
    // it has been made before.
    if (index >= m_reportedWithoutTexture.size() || m_reportedWithoutTexture[index])
        return;
    m_reportedWithoutTexture[index] = true;
    const core::stringw image = owner->resolveFromBaseDirectory(m_imageFileNames[index]);
    owner->reportImageWithoutTexture(image);
    checks.reportedImages.push_back(content::SContentRef(owner, image).name);
}

void CAtlasTextureCollection::save(io::IXmlWriter* writer, u32)
{
    if (!writer)
        return;
    // Sorts the member list itself, so the order of the regions in memory changes as well. Image
    // indices live inside the regions and stay valid.
    if (!m_regions.isSorted())
        m_regions.sort();
    writer->writeElement(u"AtlasTextureCollection", false);
    writer->writeLineBreak();
    for (u32 i = 0; i < m_imageFileNames.size(); ++i)
    {
        // The position in the list is the number that the regions store as imageIndex, so the
        // images are written in list order.
        const core::stringw index(i);
        writer->writeElement(u"a", true, u"Index", index.c_str(), u"Filename", m_imageFileNames[i].c_str());
        writer->writeLineBreak();
    }
    writer->writeLineBreak();
    for (u32 i = 0; i < m_regions.size(); ++i)
    {
        const SAtlasRegion& region = m_regions[i];
        const core::stringw name(region.name);
        const core::stringw index(region.imageIndex);
        // Builds left,top,right,bottom, for example 0,0,64,32, the order in which readRegion()
        // takes the four numbers.
        core::stringw rect(region.left);
        rect += u',';
        rect += region.top;
        rect += u',';
        rect += region.right;
        rect += u',';
        rect += region.bottom;
        writer->writeElement(u"t", true, u"Name", name.c_str(), u"i", index.c_str(), u"r", rect.c_str());
        writer->writeLineBreak();
    }
    writer->writeClosingTag(u"AtlasTextureCollection");
    writer->writeLineBreak();
}

void CAtlasTextureCollection::addRegion(const core::stringw& imageFileName, const SAtlasRegion& region)
{
    // Searched from the end, so if a loaded file named an image twice, the later entry is used.
    s32 index = -1;
    for (s32 i = static_cast<s32>(m_imageFileNames.size()) - 1; i >= 0; --i)
        if (m_imageFileNames[static_cast<u32>(i)] == imageFileName)
        {
            index = i;
            break;
        }
    if (index < 0)
    {
        // A new image goes to the end, which leaves the indices of earlier regions valid. Only the
        // name is added; no texture is loaded.
        m_imageFileNames.push_back(imageFileName);
        index = static_cast<s32>(m_imageFileNames.size()) - 1;
    }
    // Works on a copy, because the image index in the given region is ignored and replaced by the
    // one found here.
    SAtlasRegion entry = region;
    entry.imageIndex = index;
    m_regions.push_back(entry);
}

void CAtlasTextureCollection::releaseImages()
{
    // Slots of images that failed to load are null. The texture objects stay held; only
    // releaseImage() is called on them.
    for (u32 i = 0; i < m_imageTextures.size(); ++i)
        if (m_imageTextures[i])
            m_imageTextures[i]->releaseImage();
}
} // namespace ketra::scene
