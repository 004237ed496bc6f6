#pragma once

#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/Array.h"
#include "engine/core/Color.h"
#include "engine/core/Map.h"
#include "engine/core/NameId.h"
#include "engine/core/PropertyData.h"
#include "engine/core/Rect.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"
#include "engine/core/Vector2d.h"
#include "engine/core/Vector3d.h"

namespace ketra
{
namespace content
{
class CContentManager;
}
namespace io
{
class IXmlReader;
class IXmlWriter;
} // namespace io

// Named, typed values in insertion order, with an index by name and an XML
// form ("Properties" by default): a node's serialized state, settings,
// profile parameters, key-frame values.  Several entries may share a name
// (read from XML or stored with add); lookups by name find the last one
// and every entry is written back.
class CPropertyContainer : public IReferenceCounted
{
public:
    struct Entry
    {
        core::stringc name;
        PropertyDataPtr value; // may be null
    };

    // A name as the lookups take it: a string or a C text (null is the empty
    // name), read where it lies, so a lookup by a literal builds no string.
    class NameText
    {
    public:
        NameText(const c8* text) : m_text(text ? text : ""), m_length(static_cast<u32>(std::strlen(m_text))) {}
        NameText(const core::stringc& text) : m_text(text.c_str()), m_length(text.size()) {}
        const c8* data() const { return m_text; }
        u32 size() const { return m_length; }

    private:
        const c8* m_text;
        u32 m_length;
    };

    // The content manager (not held) resolves font, sound and atlas-texture
    // values read from XML.
    explicit CPropertyContainer(content::CContentManager* contentManager = nullptr);
    ~CPropertyContainer() override;

    CPropertyContainer(const CPropertyContainer&) = delete;
    CPropertyContainer& operator=(const CPropertyContainer&) = delete;

    content::CContentManager* getContentManager() const { return m_contentManager; }
    void setContentManager(content::CContentManager* contentManager) { m_contentManager = contentManager; }

    void clear();
    // Appends an entry; the name then finds the new one.
    void add(const core::stringc& name, const PropertyDataPtr& value);
    // Replaces the value of the name's entry, or adds one.
    void set(const core::stringc& name, const PropertyDataPtr& value);
    // Nothing for an index past the end.
    void setByIndex(u32 index, const PropertyDataPtr& value);

    PropertyDataPtr get(NameText name) const;
    PropertyDataPtr getByIndex(u32 index) const;
    // The value at an index without a reference of its own (null past the
    // end or for an empty entry): valid while the entry keeps it.
    IPropertyData* peekByIndex(u32 index) const
    {
        return index < m_entries.size() ? m_entries[index]->value.get() : nullptr;
    }
    // The name at an index; the empty text past the end.
    const core::stringc& getNameByIndex(u32 index) const;
    s32 indexOf(NameText name) const;
    bool contains(NameText name) const { return indexOf(name) != -1; }
    u32 getCount() const { return static_cast<u32>(m_entries.size()); }
    // Changes whenever an entry is added, removed or given another value
    // object (not when a value object changes in place): whoever keeps
    // value pointers of the container knows by it when to look again.
    u32 getRevision() const { return m_revision; }
    // Counts the revisions of every container together: as long as it
    // stands still, no container's revision has changed, and whoever keeps
    // value pointers of one need not read its revision.
    static u64 getRevisionsOfAll() { return s_revisionsOfAll.load(std::memory_order_relaxed); }

    // Removes the entry at the index (later entries move down).
    void removeAt(s32 index);
    void remove(NameText name);

    // A new container (one reference) with the same content manager and a
    // clone of every value, in order.
    CPropertyContainer* clone() const;

    // Reads the element the reader stands on (elementName, or "Properties"
    // when empty): one child element per value, named by its type, with
    // "Name" and "Value".  Always empties the container first; false for a
    // null reader or, with checkName, an element of another name.
    bool load(io::IXmlReader* reader, bool checkName = true, const core::stringw& elementName = core::stringw(),
              s32 unused = 0);
    // Writes every entry that has a value, each on its own line; with
    // writeEnclosing inside the element (elementName or "Properties").
    bool save(io::IXmlWriter* writer, bool writeHeader = false, const core::stringw& elementName = core::stringw(),
              bool writeEnclosing = true) const;

    // Reads one value element into a new entry (see load).
    void readProperty(io::IXmlReader* reader);

    // Typed getters: the value when the name holds a value of that type,
    // else the type's zero.
    s32 getInt(NameText name) const { return intValueOf(get(name)); }
    bool getBool(NameText name) const { return boolValueOf(get(name)); }
    f32 getFloat(NameText name) const { return floatValueOf(get(name)); }
    video::SColor getColor(NameText name) const { return colorValueOf(get(name)); }
    video::SColorf getColorf(NameText name) const { return colorfValueOf(get(name)); }
    core::vector2df getVector2d(NameText name) const { return vector2dValueOf(get(name)); }
    core::vector3df getVector3d(NameText name) const { return vector3dValueOf(get(name)); }
    core::rectf getRect(NameText name) const { return rectValueOf(get(name)); }
    core::stringc getString(NameText name) const;
    core::stringw getStringW(NameText name) const { return stringwValueOf(get(name)); }
    core::array<core::stringw> getStringWArray(NameText name) const;
    // The nested container of a "properties" value (no reference added), or null.
    CPropertyContainer* getProperties(NameText name) const;

    // Typed setters: a new value of the type under the name (set).
    void setInt(const core::stringc& name, s32 value);
    void setBool(const core::stringc& name, bool value);
    void setFloat(const core::stringc& name, f32 value);
    void setColor(const core::stringc& name, video::SColor value);
    void setColorf(const core::stringc& name, const video::SColorf& value);
    void setVector2d(const core::stringc& name, const core::vector2df& value);
    void setVector3d(const core::stringc& name, const core::vector3df& value);
    void setRect(const core::stringc& name, const core::rectf& value);
    void setString(const core::stringc& name, const core::stringc& value);
    void setStringW(const core::stringc& name, const core::stringw& value);
    void setStringWArray(const core::stringc& name, const core::array<core::stringw>& value);
    // The container is held by reference (grabbed), not copied.
    void setProperties(const core::stringc& name, CPropertyContainer* value);

    // Type-tested reads of a holder: null or another type gives the zero.
    static s32 intValueOf(const PropertyDataPtr& value);
    static bool boolValueOf(const PropertyDataPtr& value);
    static f32 floatValueOf(const PropertyDataPtr& value);
    static video::SColor colorValueOf(const PropertyDataPtr& value);
    static video::SColorf colorfValueOf(const PropertyDataPtr& value);
    static core::vector2df vector2dValueOf(const PropertyDataPtr& value);
    static core::vector3df vector3dValueOf(const PropertyDataPtr& value);
    static core::rectf rectValueOf(const PropertyDataPtr& value);
    static core::stringw stringwValueOf(const PropertyDataPtr& value);
    // The text of any value (its toString); empty for null.
    static core::stringc stringValueOf(const PropertyDataPtr& value);
    // The interned name of stringValueOf.
    static core::NameId nameIdValueOf(const PropertyDataPtr& value);

private:
    void rebuildIndex();
    void nextRevision()
    {
        ++m_revision;
        s_revisionsOfAll.fetch_add(1, std::memory_order_relaxed);
    }

    static inline std::atomic<u64> s_revisionsOfAll{0};

    content::CContentManager* m_contentManager;
    std::vector<std::unique_ptr<Entry>> m_entries;
    u32 m_revision = 0;
    // Up to a few entries (a node's values, an action's) a name is found by
    // a walk back from the last entry; from kIndexedCount entries on, an
    // index by name answers, kept for the last entry of each name.
    static constexpr u32 kIndexedCount = 16;
    core::map<core::stringc, s32> m_index;
};
} // namespace ketra
