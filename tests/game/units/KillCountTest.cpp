#include <gtest/gtest.h>

#include "engine/core/RefPtr.h"
#include "game/units/EnemyNode.h"
#include "game/units/WarriorController.h"

using namespace ketra;

namespace
{
template <class T>
core::ref_ptr<T> make()
{
    return core::ref_ptr<T>::adopt(new T(content::SContentRef(), nullptr, nullptr));
}
} // namespace

// A tower and a warrior may both finish the same enemy in one tick: the
// kill is counted by whoever counts first, and never twice.
TEST(KillCount, AnEnemyIsCountedOnceWhoeverFinishesIt)
{
    auto warriors = make<game::GWarriorController>();
    auto ogre = make<game::GEnemyNode>();
    ogre->setKindName("ogre");
    auto golem = make<game::GEnemyNode>();
    golem->setKindName("golem");

    EXPECT_TRUE(warriors->countKill(ogre.get()));
    EXPECT_FALSE(warriors->countKill(ogre.get()));
    EXPECT_TRUE(warriors->countKill(golem.get()));
    EXPECT_FALSE(warriors->countKill(golem.get()));
    EXPECT_FALSE(warriors->countKill(nullptr));

    EXPECT_EQ(warriors->getEnemiesKilled(), 2);
    EXPECT_EQ(warriors->getGolemsKilled(), 1);
}
