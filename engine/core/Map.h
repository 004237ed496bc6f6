/*
 * Keeps key and value pairs sorted in a binary tree of heap nodes that the map owns. Lookups
 * descend from the root, insertion hangs a red leaf where its descent ended, and erasure unlinks a
 * node; rebalancing then recolours and rotates until no red node has a red child and all paths
 * down cross equally many black nodes. Iteration climbs the parent links, so it needs no stack.
 * Nodes are relinked and not copied, so a pointer to one stays valid until its entry is erased or
 * the owning map is cleared or destroyed. The descent uses both operator== and operator<, so the
 * two must agree.
 */
#pragma once

#include "engine/core/Types.h"

namespace ketra::core
{
// Ordered map on a red-black tree.  Keys are compared with operator< and
// operator==; iteration is in key order.
template <class KeyType, class ValueType>
class map
{
public:
    class Node
    {
    public:
        // Read-only, because changing the key of a linked node would break the order that the
        // searches rely on.
        const KeyType& getKey() const { return m_key; }
        ValueType& getValue() { return m_value; }
        const ValueType& getValue() const { return m_value; }
        void setValue(const ValueType& value) { m_value = value; }
        Node* getParent() const { return m_parent; }
        Node* getLeft() const { return m_left; }
        Node* getRight() const { return m_right; }
        bool isRed() const { return m_red; }

    private:
        friend class map;
        Node(const KeyType& key, const ValueType& value) : m_key(key), m_value(value) {}
        Node* m_parent = nullptr;
        Node* m_left = nullptr;
        Node* m_right = nullptr;
        // A new node starts red so that linking it adds no black node to any path; the only rule
        // it can break is red under red.
        bool m_red = true;
        KeyType m_key;
        ValueType m_value;
    };

    class iterator
    {
    public:
        iterator() = default;
        iterator(Node* root, Node* current) : m_root(root), m_current(current) {}

        Node* getNode() const { return m_current; }
        bool atEnd() const { return m_current == nullptr; }
        explicit operator bool() const { return m_current != nullptr; }
        Node& operator*() const { return *m_current; }
        Node* operator->() const { return m_current; }
        // Only the current node is compared, so a find() that fails equals end(), and so does
        // begin() of an empty map.
        bool operator==(const iterator& other) const { return m_current == other.m_current; }
        bool operator!=(const iterator& other) const { return m_current != other.m_current; }

        // Stepping an iterator that is already at the end leaves it there, since the successor of
        // null is null.
        iterator& operator++()
        {
            m_current = successor(m_current);
            return *this;
        }

    private:
        Node* m_root = nullptr;
        Node* m_current = nullptr;
    };

    struct InsertResult
    {
        // The new entry, or the one that already held the key when inserted is false.
        iterator position;
        bool inserted;
    };

    map() = default;

    // A copy inserts every entry of the source in iteration order.
    map(const map& other)
    {
        for (iterator it = other.begin(); it != other.end(); ++it)
            insert(it->getKey(), it->getValue());
    }

    // The nodes change owner without being copied; the source is left empty so that its destructor
    // does not free them.
    map(map&& other) noexcept : m_root(other.m_root), m_size(other.m_size)
    {
        other.m_root = nullptr;
        other.m_size = 0;
    }

    map& operator=(const map& other)
    {
        if (this != &other)
        {
            // The old entries go first, because insert() would keep the old value of a key present
            // in both maps. The self-assignment test above is what stops this from wiping the
            // source.
            clear();
            for (iterator it = other.begin(); it != other.end(); ++it)
                insert(it->getKey(), it->getValue());
        }
        return *this;
    }

    map& operator=(map&& other) noexcept
    {
        if (this != &other)
        {
            clear();
            m_root = other.m_root;
            m_size = other.m_size;
            other.m_root = nullptr;
            other.m_size = 0;
        }
        return *this;
    }

    ~map() { clear(); }

    // Inserts only when the key is absent; an existing entry keeps its value.
    InsertResult insert(const KeyType& key, const ValueType& value)
    {
        Node* parent = nullptr;
        Node* node = m_root;
        bool left = false;
        while (node)
        {
            // Equality is tested before the descent goes on, so a duplicate returns before
            // anything is allocated or changed.
            if (key == node->m_key)
                return {iterator(m_root, node), false};
            parent = node;
            left = key < node->m_key;
            node = left ? node->m_left : node->m_right;
        }
        // Allocated before any link is touched: if copying the key or value throws, the tree is
        // still as it was.
        Node* fresh = new Node(key, value);
        fresh->m_parent = parent;
        if (!parent)
            m_root = fresh;
        else if (left)
            parent->m_left = fresh;
        else
            parent->m_right = fresh;
        ++m_size;
        rebalanceAfterInsert(fresh);
        // The iterator is made after rebalancing, which may have put another node at the root.
        return {iterator(m_root, fresh), true};
    }

    // Inserts or replaces.
    void set(const KeyType& key, const ValueType& value)
    {
        InsertResult r = insert(key, value);
        if (!r.inserted)
            r.position->setValue(value);
    }

    iterator find(const KeyType& key) const { return iterator(m_root, findNode(key)); }

    Node* findNode(const KeyType& key) const
    {
        Node* node = m_root;
        while (node)
        {
            if (key == node->m_key)
                return node;
            node = key < node->m_key ? node->m_left : node->m_right;
        }
        return nullptr;
    }

    // The node of the key a probe stands for, without building a key:
    // compare(key) answers below 0 when the probe orders before key, 0 when
    // it equals key and above 0 when it orders after (as operator< would).
    template <class Compare>
    Node* findNodeBy(Compare compare) const
    {
        Node* node = m_root;
        while (node)
        {
            const int order = compare(node->m_key);
            if (order == 0)
                return node;
            node = order < 0 ? node->m_left : node->m_right;
        }
        return nullptr;
    }

    bool contains(const KeyType& key) const { return findNode(key) != nullptr; }

    // The value under key, inserting a default value when absent.
    ValueType& operator[](const KeyType& key) { return insert(key, ValueType()).position->getValue(); }

    bool erase(const KeyType& key)
    {
        Node* node = findNode(key);
        if (!node)
            return false;
        eraseNode(node);
        return true;
    }

    // The iterator must come from this map and dangles afterwards; to erase while walking, step a
    // copy forward first. An end iterator does nothing.
    void erase(iterator it)
    {
        if (it.getNode())
            eraseNode(it.getNode());
    }

    // Frees the nodes children first.
    void clear()
    {
        Node* node = m_root;
        while (node)
        {
            if (node->m_left)
                node = node->m_left;
            else if (node->m_right)
                node = node->m_right;
            else
            {
                Node* parent = node->m_parent;
                if (parent)
                {
                    // Unhooking the leaf lets its parent become a leaf in turn, so the walk goes
                    // down and back up without recursion and visits no freed node.
                    if (parent->m_left == node)
                        parent->m_left = nullptr;
                    else
                        parent->m_right = nullptr;
                }
                delete node;
                node = parent;
            }
        }
        m_root = nullptr;
        m_size = 0;
    }

    iterator begin() const
    {
        Node* node = m_root;
        while (node && node->m_left)
            node = node->m_left;
        return iterator(m_root, node);
    }
    iterator end() const { return iterator(m_root, nullptr); }

    u32 size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    Node* getRoot() const { return m_root; }

private:
    static Node* successor(Node* node)
    {
        if (!node)
            return nullptr;
        // With a right subtree the next key is its leftmost node. Without one it is the first
        // ancestor reached from a left child: in a tree with root 2 and children 1 and 3, 1 climbs
        // to 2, while 3 climbs past the root and gives null, the end.
        if (node->m_right)
        {
            node = node->m_right;
            while (node->m_left)
                node = node->m_left;
            return node;
        }
        Node* parent = node->m_parent;
        while (parent && node == parent->m_right)
        {
            node = parent;
            parent = parent->m_parent;
        }
        return parent;
    }

    // Lifts the right child of p, which must exist, into p's place and makes p its left child. Key
    // order is kept, as the subtree that changes sides lies between the two.
    void rotateLeft(Node* p)
    {
        Node* r = p->m_right;
        p->m_right = r->m_left;
        if (r->m_left)
            r->m_left->m_parent = p;
        // Must run before p gets its new parent below, since it reads the old one to find the link
        // to redirect.
        replaceInParent(p, r);
        r->m_left = p;
        p->m_parent = r;
    }

    void rotateRight(Node* p)
    {
        Node* l = p->m_left;
        p->m_left = l->m_right;
        if (l->m_right)
            l->m_right->m_parent = p;
        replaceInParent(p, l);
        l->m_right = p;
        p->m_parent = l;
    }

    // Only the link from above is moved; the children of both nodes are left to the caller. A null
    // replacement simply empties the slot.
    void replaceInParent(Node* old, Node* fresh)
    {
        Node* parent = old->m_parent;
        if (fresh)
            fresh->m_parent = parent;
        if (!parent)
            m_root = fresh;
        else if (parent->m_left == old)
            parent->m_left = fresh;
        else
            parent->m_right = fresh;
    }

    void rebalanceAfterInsert(Node* node)
    {
        while (node != m_root && node->m_parent->m_red)
        {
            Node* parent = node->m_parent;
            // Never null here: the parent is red and the root is black, so the parent is not the
            // root.
            Node* grand = parent->m_parent;
            if (parent == grand->m_left)
            {
                Node* uncle = grand->m_right;
                // A red uncle allows a pure recolouring, which moves the possible red pair two
                // levels up. Adding 4 to black 2 with red children 1 and 3 blackens 1 and 3 and
                // reddens 2, which the last line turns black again.
                if (uncle && uncle->m_red)
                {
                    parent->m_red = false;
                    uncle->m_red = false;
                    grand->m_red = true;
                    node = grand;
                    continue;
                }
                // An inner grandchild is first rotated to the outside, so that the single rotation
                // below can finish the work.
                if (node == parent->m_right)
                {
                    rotateLeft(parent);
                    node = parent;
                    parent = node->m_parent;
                }
                parent->m_red = false;
                grand->m_red = true;
                rotateRight(grand);
            }
            else
            {
                Node* uncle = grand->m_left;
                if (uncle && uncle->m_red)
                {
                    parent->m_red = false;
                    uncle->m_red = false;
                    grand->m_red = true;
                    node = grand;
                    continue;
                }
                // Mirror case. Inserting 1, 3, 2 gets here with node 2 under 3: turning 3 right
                // gives the chain 1, 2, 3, and the left turn of 1 then leaves 2 as black root over
                // red 1 and 3.
                if (node == parent->m_left)
                {
                    rotateRight(parent);
                    node = parent;
                    parent = node->m_parent;
                }
                parent->m_red = false;
                grand->m_red = true;
                rotateLeft(grand);
            }
        }
        // Recolouring may have reddened the root; blackening it adds one black node to all paths
        // alike.
        m_root->m_red = false;
    }

    static bool isRed(Node* n) { return n && n->m_red; }

    void eraseNode(Node* z)
    {
        // Classic red-black deletion: y is the node actually unlinked, x the
        // child that takes its place (may be null; xParent tracks its parent).
        Node* y = z;
        bool yWasRed = y->m_red;
        Node* x;
        Node* xParent;
        if (!z->m_left)
        {
            x = z->m_right;
            xParent = z->m_parent;
            replaceInParent(z, z->m_right);
        }
        else if (!z->m_right)
        {
            x = z->m_left;
            xParent = z->m_parent;
            replaceInParent(z, z->m_left);
        }
        else
        {
            // With two children, the smallest node of the right subtree takes over z's place. It
            // has no left child, so it can be unlinked like the simple cases.
            y = z->m_right;
            while (y->m_left)
                y = y->m_left;
            // Read before y takes z's colour below: what counts is the colour that disappears from
            // y's old position.
            yWasRed = y->m_red;
            x = y->m_right;
            // When y is z's own right child it keeps its right subtree; running the other branch
            // would link y to itself.
            if (y->m_parent == z)
                xParent = y;
            else
            {
                xParent = y->m_parent;
                replaceInParent(y, y->m_right);
                y->m_right = z->m_right;
                y->m_right->m_parent = y;
            }
            replaceInParent(z, y);
            y->m_left = z->m_left;
            y->m_left->m_parent = y;
            y->m_red = z->m_red;
        }
        delete z;
        --m_size;
        // Losing a red node changes no black count, so only a black one needs repair.
        if (!yWasRed)
            rebalanceAfterErase(x, xParent);
    }

    // The paths through x are one black node short. The parent is passed separately because x may
    // be null. Erasing 1 from black 2 with black children 1 and 3 and red 4 under 3 arrives with
    // null x and parent 2; rotating 2 left makes 3 the root over black 2 and 4.
    void rebalanceAfterErase(Node* x, Node* parent)
    {
        while (x != m_root && !isRed(x))
        {
            if (x == parent->m_left)
            {
                Node* w = parent->m_right;
                // A red sibling is rotated above the parent, which gives x a black sibling and
                // leads to one of the cases below.
                if (isRed(w))
                {
                    w->m_red = false;
                    parent->m_red = true;
                    rotateLeft(parent);
                    w = parent->m_right;
                }
                if (!isRed(w->m_left) && !isRed(w->m_right))
                {
                    // Reddening the sibling makes both sides equally short, so the shortage moves
                    // up to the parent; if that is red, the loop ends and it is blackened.
                    w->m_red = true;
                    x = parent;
                    parent = x->m_parent;
                }
                else
                {
                    // The red nephew is on the near side; this turn moves it to the far side,
                    // where the final rotation needs it.
                    if (!isRed(w->m_right))
                    {
                        w->m_left->m_red = false;
                        w->m_red = true;
                        rotateRight(w);
                        w = parent->m_right;
                    }
                    w->m_red = parent->m_red;
                    parent->m_red = false;
                    if (w->m_right)
                        w->m_right->m_red = false;
                    rotateLeft(parent);
                    // The missing black node has been restored, and setting x to the root ends the
                    // loop.
                    x = m_root;
                    parent = nullptr;
                }
            }
            else
            {
                Node* w = parent->m_left;
                if (isRed(w))
                {
                    w->m_red = false;
                    parent->m_red = true;
                    rotateRight(parent);
                    w = parent->m_left;
                }
                if (!isRed(w->m_left) && !isRed(w->m_right))
                {
                    w->m_red = true;
                    x = parent;
                    parent = x->m_parent;
                }
                else
                {
                    if (!isRed(w->m_left))
                    {
                        w->m_right->m_red = false;
                        w->m_red = true;
                        rotateLeft(w);
                        w = parent->m_left;
                    }
                    w->m_red = parent->m_red;
                    parent->m_red = false;
                    if (w->m_left)
                        w->m_left->m_red = false;
                    rotateRight(parent);
                    x = m_root;
                    parent = nullptr;
                }
            }
        }
        // A red x absorbs the missing black by changing colour. x is null when the last entry was
        // erased.
        if (x)
            x->m_red = false;
    }

    Node* m_root = nullptr;
    // Kept in step by insertion and erasure, so that size() need not walk the tree.
    u32 m_size = 0;
};
} // namespace ketra::core
