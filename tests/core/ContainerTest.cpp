/*
 * Checks the engine's array and map containers through their public calls alone. The array tests
 * pin the exact capacities reached while growing, element order after inserts and erases, and what
 * happens when an element of the array is passed back into it. The map tests compare contents with
 * a plain list of keys and walk the nodes to prove that the tree is still a valid red-black tree.
 * Random input comes from generators with fixed seeds, so a failure repeats on the next run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "engine/core/Array.h"
#include "engine/core/Map.h"
#include "engine/core/String.h"

using namespace ketra;
using namespace ketra::core;

// From 6 up to 895 each step is twice the old capacity plus one (6 * 2 + 1 = 13). From 895 on it
// is the old capacity plus a quarter, rounded down, plus one: 895 + 223 + 1 = 1119. The last step,
// to 2187, comes with element 1750 and lasts until the loop ends.
TEST(Array, GrowthRuleWhenPushingOneByOne)
{
    array<int> a;
    std::vector<u32> capacities;
    for (int i = 0; i < 2000; ++i)
    {
        const u32 before = a.allocated_size();
        a.push_back(i);
        if (a.allocated_size() != before)
            capacities.push_back(a.allocated_size());
    }
    const std::vector<u32> expected = {6, 13, 27, 55, 111, 223, 447, 895, 1119, 1399, 1749, 2187};
    EXPECT_EQ(capacities, expected);

    array<int> seven;
    for (int i = 0; i < 7; ++i)
        seven.push_back(i);
    // Six elements fill the first block, so the seventh push is the one that grows it.
    EXPECT_EQ(seven.allocated_size(), 13u);
}

TEST(Array, InsertEraseKeepOrder)
{
    array<stringc> a;
    a.push_back("a");
    a.push_back("c");
    a.insert("b", 1);
    a.insert("0", 0);
    ASSERT_EQ(a.size(), 4u);
    EXPECT_EQ(a[0], stringc("0"));
    EXPECT_EQ(a[1], stringc("a"));
    EXPECT_EQ(a[2], stringc("b"));
    EXPECT_EQ(a[3], stringc("c"));
    a.erase(0);
    EXPECT_EQ(a[0], stringc("a"));
    EXPECT_EQ(a.size(), 3u);

    // The last element fills the hole instead of the rest moving down: a, b, c becomes c, b.
    a.eraseUnordered(0);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0], stringc("c"));
    EXPECT_EQ(a[1], stringc("b"));
    EXPECT_FALSE(a.isSorted());

    // Inserting an element of the array itself, with and without growth.
    array<stringc> self;
    // Fills the first block of six exactly, so that the next push has to move to a new one.
    for (int i = 0; i < 6; ++i)
        self.push_back(stringc(i));
    self.push_back(self[0]); // grows (6 -> 13)
    // The argument refers to slot 6, which the insert itself overwrites: after the shift that slot
    // holds "5". Only a value saved before the shift gives "0" at the front.
    self.insert(self[6], 0); // no growth, element shifts during the insert
    EXPECT_EQ(self[0], stringc("0"));
    EXPECT_EQ(self.size(), 8u);
}

TEST(Array, EmplaceBackGrowsAsPushBackAndConstructsInPlace)
{
    // The same capacities as pushing one by one.
    array<int> pushed;
    array<int> emplaced;
    // 1200 elements go past 895 and 1119, so the quarter steps are compared as well as the
    // doubling ones.
    for (int i = 0; i < 1200; ++i)
    {
        pushed.push_back(i);
        emplaced.emplace_back(i);
        ASSERT_EQ(emplaced.allocated_size(), pushed.allocated_size()) << i;
    }
    EXPECT_EQ(emplaced, pushed);
    EXPECT_FALSE(emplaced.isSorted());

    // Aggregates take their members in order; the reference returned is the
    // new last element.
    struct SPair
    {
        int first = 0;
        f32 second = 0.0f;
    };
    array<SPair> pairs;
    SPair& added = pairs.emplace_back(3, 1.5f);
    EXPECT_EQ(&added, &pairs.getLast());
    EXPECT_EQ(pairs[0].first, 3);
    EXPECT_EQ(pairs[0].second, 1.5f);

    // An element of the array itself, with and without growth.
    array<stringc> self;
    for (int i = 0; i < 6; ++i)
        self.emplace_back(stringc(i));
    // The argument lives in the block that growth replaces, so the new element must be built from
    // it before that block is given up.
    self.emplace_back(self[0]); // grows (6 -> 13)
    self.emplace_back(self[6]);
    ASSERT_EQ(self.size(), 8u);
    EXPECT_EQ(self[6], stringc("0"));
    EXPECT_EQ(self[7], stringc("0"));
}

// Elements may be written past the current size, within the capacity, and then counted in by
// set_used_built, which must leave them as they are.
TEST(Array, SetUsedBuiltTakesElementsBuiltInPlace)
{
    struct SItem
    {
        // A default no slot is given on purpose: an element constructed again by set_used_built
        // would show up as -1.
        int value = -1;
    };
    array<SItem> a;
    a.push_back(SItem{7});
    a.reallocate(8);
    // The pointer is taken after reallocate, since the block may have moved. Slots 1 to 4 get 10,
    // 20, 30 and 40.
    for (int i = 1; i < 5; ++i)
        a.pointer()[i] = SItem{10 * i};
    a.set_used_built(5);
    ASSERT_EQ(a.size(), 5u);
    EXPECT_EQ(a.allocated_size(), 8u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(a[static_cast<u32>(i)].value, i == 0 ? 7 : 10 * i) << i;
    // Shrinking only lowers the count; the capacity stays at 8.
    a.set_used_built(2);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[1].value, 10);
    EXPECT_EQ(a.allocated_size(), 8u);
}

TEST(Array, CopyIsDeepAndClearResets)
{
    array<stringw> a;
    a.push_back(u"x");
    a.push_back(u"y");
    array<stringw> b(a);
    b[0] = u"changed";
    EXPECT_EQ(a[0], stringw(u"x"));
    EXPECT_EQ(b.allocated_size(), a.allocated_size());
    b.clear();
    EXPECT_EQ(b.size(), 0u);
    EXPECT_EQ(b.allocated_size(), 0u);
    EXPECT_TRUE(b.isSorted());
    // clear gives the block back, unlike a shrink through set_used_built.
    EXPECT_EQ(b.pointer(), nullptr);
}

TEST(Array, HeapSortAscending)
{
    std::mt19937 rng(7);
    for (u32 n : {0u, 1u, 2u, 3u, 10u, 257u})
    {
        array<int> a;
        std::vector<int> v;
        for (u32 i = 0; i < n; ++i)
        {
            // Only 50 different values, so the run of 257 is sure to contain duplicates.
            const int x = static_cast<int>(rng() % 50);
            a.push_back(x);
            v.push_back(x);
        }
        a.sort();
        std::sort(v.begin(), v.end());
        ASSERT_EQ(a.size(), v.size());
        for (u32 i = 0; i < n; ++i)
            EXPECT_EQ(a[i], v[i]);
        EXPECT_TRUE(a.isSorted());
        if (n)
        {
            // With duplicates any matching index will do, so only "found" is tested. The empty
            // array is left out because v has no middle element then.
            EXPECT_GE(a.binary_search(v[n / 2]), 0);
        }
    }
}

namespace
{
// Returns the number of black nodes on the way down from n, with a missing child counted as one: a
// red leaf gives 1, a black leaf 2. Both sides must agree at every node. ok is only ever cleared,
// so one fault anywhere in the tree survives to the end.
template <class K, class V>
int checkRedBlack(const typename map<K, V>::Node* n, bool& ok)
{
    if (!n)
        return 1;
    if (n->isRed() && ((n->getLeft() && n->getLeft()->isRed()) || (n->getRight() && n->getRight()->isRed())))
        ok = false;
    if (n->getLeft() && (n->getLeft()->getParent() != n || !(n->getLeft()->getKey() < n->getKey())))
        ok = false;
    if (n->getRight() && (n->getRight()->getParent() != n || !(n->getKey() < n->getRight()->getKey())))
        ok = false;
    const int l = checkRedBlack<K, V>(n->getLeft(), ok);
    const int r = checkRedBlack<K, V>(n->getRight(), ok);
    if (l != r)
        ok = false;
    return l + (n->isRed() ? 0 : 1);
}

template <class K, class V>
bool isValidRedBlack(const map<K, V>& m)
{
    bool ok = true;
    // The recursion compares a red node with its children only, so a red root has to be caught
    // here. An empty map has no root and is valid.
    if (m.getRoot() && m.getRoot()->isRed())
        return false;
    checkRedBlack<K, V>(m.getRoot(), ok);
    return ok;
}
} // namespace

TEST(Map, InsertExistingKeepsValueAndIndexInsertsDefault)
{
    map<stringc, int> m;
    EXPECT_TRUE(m.insert("b", 2).inserted);
    EXPECT_TRUE(m.insert("a", 1).inserted);
    auto r = m.insert("b", 99);
    EXPECT_FALSE(r.inserted);
    EXPECT_EQ(r.position->getValue(), 2);
    // Reading a missing key through the index inserts it with a zero value, which makes the size 3
    // below.
    EXPECT_EQ(m["c"], 0);
    EXPECT_EQ(m.size(), 3u);
    EXPECT_TRUE(m.find("zz") == m.end());
    EXPECT_FALSE(m.find("zz"));
    EXPECT_EQ(m.find("a")->getValue(), 1);

    std::vector<stringc> order;
    for (auto& node : m)
        order.push_back(node.getKey());
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], stringc("a"));
    EXPECT_EQ(order[2], stringc("c"));
}

TEST(Map, StaysRedBlackThroughInsertsAndErases)
{
    std::mt19937 rng(42);
    map<int, int> m;
    std::vector<int> keys;
    for (int i = 0; i < 3000; ++i)
    {
        const int k = static_cast<int>(rng() % 10000);
        // Repeated keys are refused by the map and not listed, so keys holds each key in the map
        // exactly once.
        if (m.insert(k, i).inserted)
            keys.push_back(k);
    }
    EXPECT_EQ(m.size(), keys.size());
    EXPECT_TRUE(isValidRedBlack(m));

    // Erasing in random order removes nodes from all over the tree, not in the order they were
    // inserted.
    std::shuffle(keys.begin(), keys.end(), rng);
    for (size_t i = 0; i < keys.size() / 2; ++i)
    {
        EXPECT_TRUE(m.erase(keys[i]));
        // The check walks the whole tree, so it runs on every 97th erase only.
        if (i % 97 == 0)
        {
            ASSERT_TRUE(isValidRedBlack(m));
        }
    }
    // Keys are 0 to 9999, so -1 was never inserted.
    EXPECT_FALSE(m.erase(-1));
    EXPECT_TRUE(isValidRedBlack(m));
    // Written as a difference because the half is rounded down: of 5 keys 2 are erased and 3
    // remain.
    EXPECT_EQ(m.size(), keys.size() - keys.size() / 2);

    // Starts below the smallest possible key, so the first comparison holds too.
    int previous = -1;
    u32 count = 0;
    for (auto it = m.begin(); it != m.end(); ++it, ++count)
    {
        EXPECT_LT(previous, it->getKey());
        previous = it->getKey();
    }
    EXPECT_EQ(count, m.size());

    map<int, int> copy(m);
    EXPECT_EQ(copy.size(), m.size());
    EXPECT_TRUE(isValidRedBlack(copy));
    m.clear();
    EXPECT_EQ(m.size(), 0u);
    EXPECT_EQ(m.begin(), m.end());
}
