#include <gtest/gtest.h>

#include "engine/audio/SoundCue.h"
#include "engine/audio/SoundManager.h"
#include "engine/audio/SoundNode.h"
#include "engine/core/PropertyContainer.h"
#include "engine/core/PropertyDataValues.h"
#include "engine/core/RefPtr.h"
#include "engine/device/KetraDevice.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/SceneManager.h"
#include "tests/audio/FakeSound.h"

using namespace ketra;
using namespace ketra::audio;
using namespace ketra::scene;
using namespace ketra::test;

namespace
{
// Gives a device its sound manager.
struct CDeviceAccess : CKetraDevice
{
    static void setSoundManager(CKetraDevice* device, CSoundManager* manager)
    {
        static_cast<CDeviceAccess*>(device)->m_soundManager.reset(manager);
    }
};

// A device whose sound manager knows the cue "Horn" (group 0, fade-in
// 300 ms) with one fake sound; the node's scene manager.
struct SScene
{
    SScene()
    {
        device = core::adopt(new CKetraDevice(SKetraCreationParameters()));
        setGlobalDevice(device.get());
        sounds = core::adopt(new CSoundManager(nullptr));
        sounds->getGroupSettings(0).fadeInMs = 300;
        auto horn = core::adopt(new CSoundCue(core::NameId("Horn")));
        horn->setGroupId(0);
        auto sound = core::adopt(new CFakeSound(&shared));
        horn->addSound(sound.get());
        sound.reset();
        sounds->registerCue(horn.get());
        horn.reset();
        manager = core::adopt(new CSceneManager(content::SContentRef(), nullptr, nullptr));
        // The device takes a reference of its own, dropped when it goes.
        CDeviceAccess::setSoundManager(device.get(), sounds.get());
    }
    // The device goes while it is still the global one.
    ~SScene()
    {
        manager.reset();
        sounds.reset();
        device.reset();
        setGlobalDevice(nullptr);
    }
    // A sound node under the scene manager (or detached).
    CSoundNode* node(bool attached = true)
    {
        auto node = core::adopt(new CSoundNode(content::SContentRef(), nullptr, nullptr));
        if (!attached)
            return node.release(); // the caller owns a detached node
        manager->addChild(node.get());
        node->setSceneManager(manager.get(), nullptr);
        return node.get(); // the manager holds it
    }
    void draw(CBaseNode* node)
    {
        RenderList list;
        node->collectRenderList(list);
        EXPECT_EQ(list.size(), 0u);
    }
    void step(u32 ms) { sounds->update(ms); }
    static CFakeSound* soundOf(CSoundCue* cue) { return static_cast<CFakeSound*>(cue->getCurrentSound()); }

    CFakeSound::SShared shared;
    core::ref_ptr<CKetraDevice> device;
    core::ref_ptr<CSoundManager> sounds;
    core::ref_ptr<CSceneManager> manager;
};

} // namespace

TEST(SoundNode, StartsOnlyWhenAttachedAndDrawnVisible)
{
    SScene f;
    auto loose = core::adopt<CSoundNode>(f.node(false));
    CPropertyContainer properties;
    properties.setBool("Play", true);
    properties.setString("SoundCueName", "Horn");
    loose->loadProperties(&properties);
    EXPECT_TRUE(loose->isPlaying());
    f.draw(loose.get());
    EXPECT_EQ(loose->getInstance(), nullptr);

    f.manager->addChild(loose.get());
    loose->setSceneManager(f.manager.get(), nullptr);
    EXPECT_EQ(loose->getInstance(), nullptr);
    loose->setVisible(false);
    f.draw(loose.get());
    EXPECT_EQ(loose->getInstance(), nullptr);
    loose->setVisible(true);
    f.draw(loose.get());
    ASSERT_NE(loose->getInstance(), nullptr);
    EXPECT_EQ(loose->getInstance()->getState(), 2);
    // The group's fade-in applies to the node's start.
    EXPECT_EQ(loose->getInstance()->getFadeState(), 1);

    // The same name again does not restart it.
    CSoundCue* first = loose->getInstance();
    loose->setSoundCueName(core::NameId("Horn"));
    f.draw(loose.get());
    EXPECT_EQ(loose->getInstance(), first);
    EXPECT_EQ(f.shared.plays, 1);
}

TEST(SoundNode, StopsRestartsAndHides)
{
    SScene f;
    CSoundNode* node = f.node();
    node->setFadeOutTime(-5);
    EXPECT_EQ(node->getFadeOutTime(), 0);
    node->setSoundCueName(core::NameId("Horn"));
    node->setPlaying(true);
    CSoundCue* instance = node->getInstance();
    ASSERT_NE(instance, nullptr);
    f.step(500);

    // Hidden: the sound goes on, even when Play is cleared meanwhile.
    node->setVisible(false);
    f.draw(node);
    node->setPlaying(false);
    EXPECT_EQ(instance->getState(), 2);
    // Visible again: the next drawn frame stops it, at once (no fade-out).
    node->setVisible(true);
    f.draw(node);
    EXPECT_EQ(instance->getState(), 0);
    EXPECT_EQ(node->getInstance(), instance);

    // Play again after the end: a new instance, without fade-in.
    f.step(10);
    node->setPlaying(true);
    ASSERT_NE(node->getInstance(), nullptr);
    EXPECT_NE(node->getInstance(), instance);
    EXPECT_EQ(node->getInstance()->getState(), 2);
    EXPECT_EQ(node->getInstance()->getFadeState(), 0);

    // A new cue name lets the old instance go with the fade-out.
    node->setFadeOutTime(200);
    f.step(100);
    auto playing = core::share(node->getInstance());
    node->setSoundCueName(core::NameId("Unknown"));
    EXPECT_EQ(playing->getFadeState(), 2);
    EXPECT_EQ(node->getInstance(), nullptr);
    f.draw(node); // an unknown cue starts nothing, again and again
    EXPECT_EQ(node->getInstance(), nullptr);
    playing.reset();

    // Destroying the node stops its instance with the fade-out.
    node->setSoundCueName(core::NameId("Horn"));
    ASSERT_NE(node->getInstance(), nullptr);
    auto last = core::share(node->getInstance());
    f.step(100);
    node->removeFromParent();
    EXPECT_EQ(last->getFadeState(), 2);
}

TEST(SoundNode, PropertiesCopiesAndFactory)
{
    SScene f;
    auto node = core::adopt<CSoundNode>(f.node(false));
    EXPECT_TRUE(node->isOfType(19));
    EXPECT_TRUE(node->isOfType(0));
    EXPECT_EQ(node->getTypeName(), core::stringw(u"SoundNode"));

    // Values of another type: Play false, FadeOutTime 0.
    node->setPlaying(true);
    node->setFadeOutTime(40);
    EXPECT_TRUE(node->setPropertyByName("Play", CPropertyDataInt::create(1)));
    EXPECT_FALSE(node->isPlaying());
    EXPECT_TRUE(node->setPropertyByName("FadeOutTime", CPropertyDataString::create(core::stringc("70"))));
    EXPECT_EQ(node->getFadeOutTime(), 0);
    EXPECT_TRUE(node->setPropertyByName("SoundCueName", CPropertyDataString::create(core::stringc("Horn"))));
    EXPECT_EQ(node->getSoundCueName(), core::NameId("Horn"));

    CPropertyContainer empty;
    auto fresh = core::adopt<CSoundNode>(f.node(false));
    fresh->saveProperties(&empty);
    EXPECT_FALSE(empty.contains("SoundCueName"));
    EXPECT_FALSE(empty.contains("FadeOutTime"));
    EXPECT_TRUE(empty.contains("Play"));
    EXPECT_FALSE(empty.getBool("Play"));

    node->setFadeOutTime(250);
    node->setPlaying(true);
    CPropertyContainer saved;
    node->saveProperties(&saved);
    EXPECT_EQ(saved.getString("SoundCueName"), core::stringc("Horn"));
    EXPECT_EQ(saved.getInt("FadeOutTime"), 250);
    EXPECT_TRUE(saved.getBool("Play"));
    fresh->loadProperties(&saved);
    EXPECT_EQ(fresh->getSoundCueName(), core::NameId("Horn"));
    EXPECT_EQ(fresh->getFadeOutTime(), 250);
    EXPECT_TRUE(fresh->isPlaying());

    auto copy = core::adopt<CBaseNode>(node->clone());
    CSoundNode* typed = nodeCast<CSoundNode>(copy.get());
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->getSoundCueName(), core::NameId("Horn"));
    EXPECT_EQ(typed->getFadeOutTime(), 250);
    EXPECT_TRUE(typed->isPlaying());
    copy.reset();

    auto factory = core::adopt(new CNodeFactory());
    registerSoundNodeType(factory.get());
    auto made = core::adopt<CBaseNode>(factory->createNode(core::stringw(u"SoundNode"), content::SContentRef()));
    EXPECT_NE(nodeCast<CSoundNode>(made.get()), nullptr);
}
