#pragma once

#include "engine/core/Vector2d.h"
#include "game/objects/ObjectNode.h"

namespace game
{

// What the objects a worker opens or repairs for a price share: the price,
// the click that judges it against the stock, and the info bubble that
// shows it.
struct SObjectPrice
{
    // "food", "wood" or "gold": the stock it is paid from and the bubble's
    // resource picture.
    const char* resource;
    ketra::u32 amount;
};

// The scene's stock of the price's resource (0 without a scene).
ketra::u32 stockFor(const GObjectNode& object, const SObjectPrice& price);

// The click test of a priced object: refused while an order is under way
// ("g1" shown); refused with the cue "Need_Resource" and the need sign
// ("n1" plays "open") when the stock is below the price; otherwise the
// cursor goes back to normal and the click is accepted.  No stock is taken.
bool acceptPricedClick(GObjectNode& object, const SObjectPrice& price);

// The info bubble of a priced object: hidden (normal cursor) when the
// object is opened or its order is under way; otherwise the build cursor
// while focused, the "hit" highlight, and the HUD's "focus_bubble" at the
// object's position plus offset with the title, "Need", the price in red
// when the stock is short (black otherwise) and the resource's picture.
void showPriceBubble(GObjectNode& object, bool focused, const ketra::core::vector2df& offset, const char* titleKey,
                     const SObjectPrice& price);

// What tells the one-worker priced obstacles apart: their identity, price,
// bubble and hint, and what an accepted click does to the focus.
struct SPricedTraits
{
    const SMapObjectIdentity& identity;
    SObjectPrice price;
    // The bubble's title unless the look chooses another.
    const char* titleKey;
    ketra::core::vector2df bubbleOffset;
    ketra::core::vector2df hintOffset;
    enum EAcceptedFocus
    {
        // The focus stays as it was.
        AF_KEPT,
        // The focus is dropped at once, and the bubble with it.
        AF_DROPPED,
        // The focus is forgotten; the bubble stays until it next changes.
        AF_FORGOTTEN,
    };
    EAcceptedFocus acceptedFocus;
};

// An obstacle one worker opens, repairs or breaks for a price: a box, a
// bridge, a dam, a fallen tree.
class GPricedObjectNode : public GObjectNode
{
public:
    GPricedObjectNode(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                      ketra::scene::CSceneManager* sceneManager, const SPricedTraits& traits);

    void init(GLevelServices* scene) override;
    void setFocused(bool focused) override;
    void showHint() override;
    bool onClick() override;

    // The dictionary key of the info bubble's title.
    virtual const char* titleKey() const { return m_traits.titleKey; }

protected:
    // The work is done: `shown` replaces `hidden`, and the object takes no
    // more input.  False on an object already done.
    bool finishWork(const char* shown, const char* hidden);

    const SPricedTraits& m_traits;
};

// The priced obstacles' traits, side by side.
extern const SPricedTraits kBoxTraits;
extern const SPricedTraits kBridgeTraits;
extern const SPricedTraits kDamTraits;
extern const SPricedTraits kDamTreeTraits;

// A priced obstacle class made of its traits: the constructor the node
// factory calls and the clone, written once for all of them.
template <class Node, const SPricedTraits& Traits> class GPricedObjectOf : public GPricedObjectNode
{
public:
    GPricedObjectOf(const ketra::content::SContentRef& ref, ketra::scene::CBaseNode* parent,
                    ketra::scene::CSceneManager* sceneManager)
        : GPricedObjectNode(ref, parent, sceneManager, Traits)
    {
    }

    ketra::scene::CBaseNode* clone(ketra::scene::CBaseNode* parent = nullptr,
                                   ketra::scene::CSceneManager* sceneManager = nullptr) const override
    {
        return ketra::scene::cloneNode(static_cast<const Node&>(*this), parent, sceneManager);
    }
};
} // namespace game
