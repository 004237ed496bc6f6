#pragma once

#include "engine/core/ContentRef.h"
#include "engine/core/RefPtr.h"
#include "engine/scene/BaseNode.h"

namespace ketra::scene::test
{
// Makes a node of type T under `parent`, which holds it from then on: the
// creation reference is let go at once and the node is returned borrowed.
template <class T>
T* makeChild(CBaseNode* parent)
{
    return core::adopt(new T(content::SContentRef(), parent, nullptr)).get();
}
} // namespace ketra::scene::test
