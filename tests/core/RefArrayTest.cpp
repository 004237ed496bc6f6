/*
 * Checks who owns the entries of core::ref_array and in what order they stay or go. Listed objects
 * write their name into a shared vector when they are destroyed, so a test can adopt them into a
 * list, take some out and read from the vector which ones died. That vector must outlive the
 * objects pointing to it, which is why it is declared ahead of the list and the holders.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/RefArray.h"

using namespace ketra;

namespace
{
struct Listed : IReferenceCounted
{
    Listed(int name, std::vector<int>* deaths) : name(name), deaths(deaths) {}
    ~Listed() override { deaths->push_back(name); }
    int name;
    std::vector<int>* deaths;
};

std::vector<int> listedNames(const core::ref_array<Listed>& list)
{
    std::vector<int> names;
    for (Listed* entry : list)
        names.push_back(entry->name);
    return names;
}
} // namespace

TEST(RefArray, HoldsOneReferenceEachAndDropsTheRestWithTheList)
{
    std::vector<int> deaths;
    core::ref_ptr<Listed> kept;
    {
        core::ref_array<Listed> list;
        for (int name = 1; name <= 4; ++name)
            list.push_back(core::adopt(new Listed(name, &deaths)));
        // list[1] is the object named 2; this second reference is what lets it outlive the list.
        kept = core::share(list[1]);
        EXPECT_EQ(list[0]->getReferenceCount(), 1);
        EXPECT_EQ(kept->getReferenceCount(), 2);

        // A taken entry is the caller's: it lives as long as its holder.
        auto taken = list.take(2);
        EXPECT_EQ(taken->getReferenceCount(), 1);
        EXPECT_TRUE(deaths.empty());
        // Object 3 dies here, before the list does, so the final order starts with 3.
        taken = nullptr;
        EXPECT_EQ(deaths, std::vector<int>({3}));
        EXPECT_EQ(list.items().size(), 3u);
    }
    // The list's own entries go, the last first; one shared elsewhere stays.
    EXPECT_EQ(deaths, std::vector<int>({3, 4, 1}));
    EXPECT_EQ(kept->getReferenceCount(), 1);
}

TEST(RefArray, TakeKeepsTheOrderAndTakeUnorderedFillsTheGapWithTheLast)
{
    struct SCase
    {
        bool unordered;
        unsigned index;
        std::vector<int> left;
    };
    const SCase cases[] = {
        {false, 0, {2, 3, 4, 5}}, {false, 2, {1, 2, 4, 5}}, {false, 4, {1, 2, 3, 4}},
        {true, 0, {5, 2, 3, 4}},  {true, 2, {1, 2, 5, 4}},  {true, 4, {1, 2, 3, 4}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << (c.unordered ? "unordered " : "ordered ") << c.index);
        std::vector<int> deaths;
        core::ref_array<Listed> list;
        for (int name = 1; name <= 5; ++name)
            list.push_back(core::adopt(new Listed(name, &deaths)));
        // Names start at 1, so index 2 holds name 3.
        const int name = static_cast<int>(c.index) + 1;
        auto taken = c.unordered ? list.takeUnordered(c.index) : list.take(c.index);
        EXPECT_EQ(taken->name, name);
        EXPECT_EQ(listedNames(list), c.left);
        list.clear();
        EXPECT_TRUE(list.empty());
        // taken still holds the fifth object, so clearing the list ends four.
        EXPECT_EQ(deaths.size(), 4u);
    }
}
