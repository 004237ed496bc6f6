#pragma once

#include "engine/scene/BaseNode.h"

namespace ketra::scene
{
// A node whose direct children are control templates, found by their node
// names.  The scene manager keeps the collection that message boxes and
// controls are built from.
class CTemplateCollectionNode : public CBaseNode
{
    KETRA_NODE_TYPE_IDENTITY(NT_TEMPLATE_COLLECTION_NODE, CBaseNode, "TemplateCollectionNode")

public:
    CTemplateCollectionNode(const content::SContentRef& ref, CBaseNode* parent, CSceneManager* sceneManager);
    ~CTemplateCollectionNode() override;

    CBaseNode* clone(CBaseNode* parent = nullptr, CSceneManager* sceneManager = nullptr) const override;

    // The template stored under the name, or null; no reference added.
    CBaseNode* findTemplate(core::NameId templateName) const;

    // Empties the instance (its states stopped without jumping to their
    // end, its children removed, its states dropped), then fills it with
    // clones of the template's children and copies of its states and takes
    // the template's bounds.  An empty name leaves the instance empty and
    // answers true; a name without template answers false.
    bool instantiate(core::NameId templateName, CBaseNode* instance) const;
};
} // namespace ketra::scene
