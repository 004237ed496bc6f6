#pragma once

#include "engine/core/NameId.h"

namespace ketra::content
{
class CContentManager;

// The identity of a content object: the content manager that loaded or
// created it (not a counted reference; may be null) and its interned wide
// content name.  Clones and nodes pass it on unchanged.
struct SContentRef
{
    SContentRef() = default;
    SContentRef(CContentManager* owner, const core::stringw& name)
        : owner(owner), name(core::CWideNameIdRegistry::getInstance().intern(name))
    {
    }

    const core::stringw& getName() const { return core::CWideNameIdRegistry::getInstance().getText(name); }
    u32 getNameId() const { return name; }
    CContentManager* getOwner() const { return owner; }

    bool operator==(const SContentRef& other) const { return owner == other.owner && name == other.name; }
    bool operator!=(const SContentRef& other) const { return !(*this == other); }

    CContentManager* owner = nullptr;
    u32 name = core::CWideNameIdRegistry::kEmptyId;
};
} // namespace ketra::content
