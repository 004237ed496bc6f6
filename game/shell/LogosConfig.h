#pragma once

#include "engine/core/Array.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"
#include "engine/core/Vector2d.h"

namespace ketra::io
{
class CDataDamage;
class IFileSystem;
class IXmlReader;
} // namespace ketra::io

namespace game
{
// A list of pictures with display times, read from an XML element "Logos":
// the splash pictures of the logos scene and the pictures of the cartoon.
// The scenes take the entries out of the list as they show them.
//
//   <Logos>
//     <Logo Image="images/logos/studio.png" Time="2500" Skippable="true"/>
//     <MMLogo Image="..." Pos="10 20" URL="..."/>
//   </Logos>
class GLogosConfig : public virtual ketra::IReferenceCounted
{
public:
    struct SLogo
    {
        ketra::core::stringw image;
        ketra::s32 time = 1000; // milliseconds
        bool skippable = true;
    };

    struct SMMLogo
    {
        ketra::core::stringw image;
        ketra::core::vector2df position;
        ketra::core::stringc url;
    };

    GLogosConfig() = default;

    // Appends the entries read from the reader up to the end of "Logos";
    // the lists are not cleared first.  A "Logo" without "Time" shows for
    // 0 ms, and only a "Skippable" of exactly "true" makes it skippable.
    // With damage given, the values are checked as they are read: numbers,
    // flags, attribute and element names, pictures named twice and, with
    // files given, pictures that are not there.
    void load(ketra::io::IXmlReader* reader, ketra::io::CDataDamage* damage = nullptr,
              ketra::io::IFileSystem* files = nullptr);
    // Loads the file through the file system with those checks; a file
    // with damaged values is reported in one line.  False when it does not
    // open.
    bool loadFile(ketra::io::IFileSystem* files, const ketra::core::stringw& path);
    // The same from a reader opened on the file of that path.
    void loadChecked(ketra::io::IXmlReader* reader, ketra::io::IFileSystem* files, const ketra::core::stringw& path);

    ketra::core::array<SLogo>& getLogos() { return m_logos; }
    const ketra::core::array<SLogo>& getLogos() const { return m_logos; }
    ketra::core::array<SMMLogo>& getMMLogos() { return m_mmLogos; }
    const ketra::core::array<SMMLogo>& getMMLogos() const { return m_mmLogos; }

private:
    ketra::core::array<SLogo> m_logos;
    ketra::core::array<SMMLogo> m_mmLogos;
};
} // namespace game
