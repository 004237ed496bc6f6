#pragma once

#include "engine/core/ContentObject.h"
#include "engine/core/Array.h"
#include "engine/core/RefPtr.h"
#include "engine/core/String.h"
#include "engine/io/DataDamage.h"

#include <string>
#include <unordered_set>
#include <vector>

namespace ketra::io
{
class IXmlReader;
class IXmlWriter;
} // namespace ketra::io

namespace ketra::scene
{
struct SAtlasTexture;
struct SImageTexture;

// A region as the collection writes it: its image by index and its
// rectangle in pixels.
struct SAtlasRegion
{
    core::stringc name;
    s32 imageIndex = 0;
    s32 left = 0;
    s32 top = 0;
    s32 right = 0;
    s32 bottom = 0;

    // Image index first, then name.
    bool operator<(const SAtlasRegion& other) const
    {
        if (imageIndex != other.imageIndex)
            return imageIndex < other.imageIndex;
        return name < other.name;
    }
    bool operator==(const SAtlasRegion& other) const
    {
        return name == other.name && imageIndex == other.imageIndex && left == other.left && top == other.top &&
               right == other.right && bottom == other.bottom;
    }
};

// An atlas texture collection read from XML: named regions cut out of one
// or more images.  Loading puts every region into the owning content
// manager's cache as an atlas texture under the region's name, where nodes
// find it; the collection itself is never cached.
//
//   <AtlasTextureCollection>
//     <a f="atlas1.png"/>                                   image 0, relative to the file
//     <t n="hero" i="0" r="0 0 64 32" b="1 2" a="3 4"/>    region, margins in pixels
//   </AtlasTextureCollection>
class CAtlasTextureCollection : public content::IContentObject
{
public:
    static constexpr u32 CONTENT_TYPE = content::CT_ATLAS_COLLECTION;

    explicit CAtlasTextureCollection(const content::SContentRef& ref);
    ~CAtlasTextureCollection() override;

    CAtlasTextureCollection(const CAtlasTextureCollection&) = delete;
    CAtlasTextureCollection& operator=(const CAtlasTextureCollection&) = delete;

    u32 getContentType() const override { return CONTENT_TYPE; }

    // Reads the document up to the end of "AtlasTextureCollection".  Image
    // names resolve against the content manager's current base directory,
    // so the caller pushes the collection file's name around the call.
    // Reads nothing without an owning content manager.
    void load(io::IXmlReader* reader, u32 parameter = 0);
    // The same for a collection whose file holds these bytes (the reader
    // reads them).  When the owning manager's last load of this collection
    // read the same bytes without a fault, and all it made is still as that
    // load left it (its textures the cached ones, its regions without
    // texture still its own), the collection takes that again instead of
    // reading every region anew: a collection is named by every scene that
    // uses it, and the answer could only be the same.
    void load(io::IXmlReader* reader, const std::vector<u8>& fileBytes);
    // Writes the images and the regions for writing; nothing for null.
    void save(io::IXmlWriter* writer, u32 parameter = 0);

    // Appends a region for writing, adding the image name when it is new.
    void addRegion(const core::stringw& imageFileName, const SAtlasRegion& region);
    // Lets every loaded image texture release its kept source image.
    void releaseImages();

    const core::array<SAtlasRegion>& getRegions() const { return m_regions; }
    const core::array<core::stringw>& getImageFileNames() const { return m_imageFileNames; }
    const core::array<core::ref_ptr<SImageTexture>>& getImageTextures() const { return m_imageTextures; }
    const core::array<core::ref_ptr<SAtlasTexture>>& getAtlasTextures() const { return m_atlasTextures; }

private:
    // What one load has met so far, to report the file's damaged values.
    struct SLoadChecks
    {
        io::CDataDamage damage;
        std::unordered_set<std::u16string> imageFiles;
        std::unordered_set<std::u16string> regionNames;
        // Whether every region gave a texture or was passed over as one no
        // texture can be made for (only such a load is taken again).
        bool complete = true;
        std::vector<u32> regionsWithoutTexture;
        std::vector<u32> reportedImages;
    };
    struct SRecordedLoad;

    void read(io::IXmlReader* reader, const std::vector<u8>* fileBytes);
    bool takeRecordedLoad(const SRecordedLoad& record, const std::vector<u8>& fileBytes);
    void recordLoad(const SLoadChecks& checks, const std::vector<u8>& fileBytes);

    void readImage(io::IXmlReader* reader, SLoadChecks& checks);
    void readRegion(io::IXmlReader* reader, SLoadChecks& checks);
    // A region of the image at the index (of this load) that no texture can
    // be made for (see CContentManager::makesNoImageTextures).
    void passOverRegionWithoutTexture(const core::stringw& regionName, u32 index, SLoadChecks& checks);

    core::array<SAtlasRegion> m_regions;
    core::array<core::stringw> m_imageFileNames;
    core::array<core::ref_ptr<SImageTexture>> m_imageTextures;
    core::array<core::ref_ptr<SAtlasTexture>> m_atlasTextures;
    u32 m_firstImage = 0;
    // This load's images that were asked for again by a region and still
    // gave no texture (every image on the Null driver): within one load
    // nothing can change the answer, so their other regions pass over them
    // without opening the file once more.
    core::array<bool> m_askedAgainInVain;
    // This load's images whose regions were reported as not shown.
    core::array<bool> m_reportedWithoutTexture;
};
} // namespace ketra::scene
