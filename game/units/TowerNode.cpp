#include "game/units/TowerNode.h"

#include "engine/audio/SoundManager.h"
#include "engine/content/Dictionary.h"
#include "engine/core/Logger.h"
#include "engine/core/PropertyDataValues.h"
#include "engine/device/KetraDevice.h"
#include "engine/gui/ButtonNode.h"
#include "engine/scene/ActionAnimator.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/scene/KeyFrameAction.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneNode.h"
#include "engine/scene/TextNode.h"
#include "game/level/LevelServices.h"
#include "game/level/GameConfiguration.h"
#include "game/level/MapObjectKinds.h"
#include "game/level/NodeParts.h"
#include "game/level/SoundCues.h"
#include "game/objects/MapObjects.h"
#include "game/units/EnemyController.h"
#include "game/units/EnemyNode.h"
#include "game/units/WarriorController.h"
#include "game/units/WeatherNode.h"
#include "game/units/WeatherTowerNode.h"

using namespace ketra;

namespace game
{
namespace
{
struct STowerKind
{
    const char* templateName;
    s32 kind;
    s32 cloud;
    bool wholeMap;
    const char* shotCue;
    const char* tooltipKey;
};

const STowerKind kTowerKinds[] = {
    {"sun_tower", BK_SUN_TOWER, WK_SUN, false, "Tower_Attack_Sun", "Effect_Sun_tower"},
    {"lightning_tower", BK_LIGHTNING_TOWER, WK_LIGHTNING, true, "Tower_Attack_Lightning", "Effect_Lightning_tower"},
    {"wind_tower", BK_WIND_TOWER, WK_WIND, true, "Tower_Attack_Wind", "Effect_Wind_tower"},
    {"snow_tower", BK_SNOW_TOWER, WK_SNOW, false, "Tower_Attack_Snow", "Effect_Snow_tower"},
};

const STowerKind& towerKindOf(s32 kind)
{
    for (const STowerKind& entry : kTowerKinds)
        if (entry.kind == kind)
            return entry;
    return kTowerKinds[0];
}

audio::CSoundManager* sounds()
{
    CKetraDevice* device = getDevice();
    return device ? device->getSoundManager() : nullptr;
}

core::vector3df sceneScale(const scene::CSceneManager* manager)
{
    core::vector3df scale = manager ? manager->getScale() : core::vector3df(1, 1, 1);
    if (scale.x == 0)
        scale.x = 1;
    if (scale.y == 0)
        scale.y = 1;
    return scale;
}

// Bosses take the tower's shots through their own class.
void damageBoss(GObjectNode* boss, f32 damage)
{
    if (auto* ogre = scene::nodeCast<GObjectOgreBossNode>(boss))
        ogre->takeDamage(damage);
    else if (auto* dragon = scene::nodeCast<GObjectDragonNode>(boss))
        dragon->takeDamage(damage);
}
} // namespace

GTowerNode::GTowerNode(const content::SContentRef& ref, scene::CBaseNode* parent, scene::CSceneManager* sceneManager)
    : GBuildingNode(ref, parent, sceneManager)
{
    logLine("tower node constructor", LOG_INFO);
    m_kind = BK_SUN_TOWER;
    setTemplateName(core::NameId("tower1"));
}

scene::CBaseNode* GTowerNode::clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) const
{
    return scene::cloneNode(*this, parent, sceneManager);
}

s32 GTowerNode::getCloudKind() const
{
    return towerKindOf(m_kind).cloud;
}

void GTowerNode::init(GLevelServices* scene)
{
    m_attackState = 0;
    m_gameScene = scene;
    m_pointId = core::parseInt(getName().getText().c_str());

    const GGameConfiguration* config = scene ? scene->getGameConfiguration() : nullptr;
    const core::stringc& name = getTemplateName().getText();
    if (name == "sun_tower")
    {
        m_kind = BK_SUN_TOWER;
        m_damage = static_cast<s32>(config ? config->sunTowerDamage : 30);
        m_shotInterval = static_cast<s32>(config ? config->sunTowerPeriod : 2000);
    }
    else if (name == "lightning_tower")
    {
        m_kind = BK_LIGHTNING_TOWER;
        m_damage = static_cast<s32>(config ? config->lightningTowerDamage : 40);
        m_shotInterval = static_cast<s32>(config ? config->lightningTowerPeriod : 1000);
    }
    else if (name == "wind_tower")
    {
        m_kind = BK_WIND_TOWER;
        m_damage = static_cast<s32>(config ? config->windTowerDamage : 50);
        m_shotInterval = static_cast<s32>(config ? config->windTowerPeriod : 3000);
    }
    else if (name == "snow_tower")
    {
        m_kind = BK_SNOW_TOWER;
        m_damage = static_cast<s32>(config ? config->snowTowerDamage : 30);
        m_shotInterval = static_cast<s32>(config ? config->snowTowerPeriod : 2000);
    }

    playPart(this, "anim", "work");

    scene::CSceneNode* root = scene ? scene->getLevelRoot() : nullptr;
    if (root && !m_deleteButton)
    {
        m_deleteButton = core::adopt(new scene::CButtonNode(content::SContentRef(), root, root->getSceneManager()));
        core::vector3df at = getPosition() + core::vector3df(35, 50, 0);
        at.z = 100;
        m_deleteButton->setPosition(at);
        m_deleteButton->setTemplateName(core::NameId("delete_button"));
        m_deleteButton->setName(core::NameId((core::stringc("delete_tower") + core::stringc(m_pointId)).c_str()));
        m_deleteButton->setVisible(false);
    }
}

GObjectNode* GTowerNode::getBoss() const
{
    GObjectNode* boss = nullptr;
    if (m_gameScene)
        for (GObjectNode* object : m_gameScene->getMapObjects())
            if (object->getKind() == MK_OGRE_BOSS || object->getKind() == MK_DRAGON)
                boss = object;
    return boss;
}

bool GTowerNode::update(u32 elapsedMs)
{
    if (m_level == 0)
        return false;
    if (m_attackState == 0)
        attack();
    else if (m_attackState == 2)
    {
        m_cooldownElapsed += static_cast<s32>(elapsedMs);
        if (m_cooldownElapsed >= m_cooldownTotal)
            m_attackState = 0;
    }
    if (m_weatherNode && m_weatherNode->updateEffectTimer(elapsedMs))
        removeWeatherEffect();
    return true;
}

void GTowerNode::startWait()
{
    m_cooldownElapsed = 0;
    m_cooldownTotal = m_shotInterval;
    m_attackState = 2;
}

void GTowerNode::playShotCue() const
{
    if (audio::CSoundManager* manager = sounds())
        manager->play(core::NameId(towerKindOf(m_kind).shotCue), false, 0);
}

void GTowerNode::attack()
{
    if (!m_weatherNode || !m_gameScene)
        return;
    const STowerKind& kind = towerKindOf(m_kind);
    scene::CBaseNode* zone = templatePart(this, "zone");
    if (GEnemyController* enemies = m_gameScene->getEnemyController())
    {
        const core::array<GEnemyNode*>& list = enemies->getEnemies();
        for (u32 i = 0; i < list.size(); ++i)
        {
            GEnemyNode* enemy = list[i];
            if (enemy->getAnimationPrefix() == "death_")
                continue;
            const core::vector3df at = enemy->getAbsolutePosition();
            if (!kind.wholeMap && !(zone && zone->isPointInside(core::vector2df(at.x, at.y))))
                continue;
            fireAt(at);
            if (m_kind == BK_SNOW_TOWER)
                enemy->freeze();
            if (enemy->takeDamage(m_damage))
                if (GWarriorController* warriors = m_gameScene->getWarriorController())
                    warriors->countKill(enemy);
            startWait();
            playShotCue();
            return;
        }
    }
    if (GObjectNode* boss = getBoss())
    {
        if (boss->isActive())
        {
            fireAt(boss->getAbsolutePosition());
            damageBoss(boss, static_cast<f32>(m_damage));
            startWait();
            playShotCue();
            return;
        }
    }
    startWait();
}

void GTowerNode::fireAt(const core::vector3df& target)
{
    ++m_shotsFired;
    const core::vector3df from = getAbsolutePosition();
    const core::vector3df scale = sceneScale(getSceneManager());
    core::vector3df d((target.x - from.x) / scale.x, (target.y - from.y) / scale.y, 1000);

    if (scene::CBaseNode* bullet = templatePart(this, "bullet"))
    {
        const core::NameId fire("fire");
        bullet->stopState(fire, false);
        auto* animator = dynamic_cast<scene::CActionAnimator*>(bullet->getStateAnimator(fire));
        scene::CBaseAction* first =
            animator && animator->getActions().size() > 0 ? animator->getActions()[0].get() : nullptr;
        if (auto* keyFrames = dynamic_cast<scene::CKeyFrameAction*>(first))
            keyFrames->setKeyFrameValue(1, 0, CPropertyDataVector3d::create(d));
        bullet->playState(fire);
    }
    d.y -= 30;
    if (scene::CBaseNode* blast = templatePart(this, "blast2"))
    {
        blast->setPosition(d);
        blast->playState(core::NameId("start"));
    }
    playPart(this, "blast1", "start");
}

bool GTowerNode::upgrade()
{
    if (m_level < 0 || m_level >= 2)
        return false;
    showPart(this, (core::stringc("num") + core::stringc(m_level)).c_str(), false);
    showPart(this, (core::stringc("num") + core::stringc(m_level + 1)).c_str(), true);
    ++m_level;
    return true;
}

void GTowerNode::setLevel(s32 level)
{
    if (level < 0 || level > 2)
        return;
    m_level = level;
    for (const char* digit : {"num0", "num1", "num2"})
        showPart(this, digit, false);
    showPart(this, (core::stringc("num") + core::stringc(level)).c_str(), true);
}

bool GTowerNode::applyWeather(GWeatherNode* cloud, const core::vector3df& point)
{
    // A cloud that another target already holds is not taken twice.
    if (!cloud || m_weatherNode || cloud->isWorking())
        return false;
    scene::CBaseNode* area = templatePart(this, "num1");
    if (!area || !area->isPointInside(core::vector2df(point.x, point.y)))
        return false;
    if (cloud->getWeatherKind() != getCloudKind())
        return false;
    setWeatherNode(cloud);
    cloud->applyCloud(10000);
    const core::vector3df at =
        getAbsolutePosition() + (m_kind == BK_LIGHTNING_TOWER ? core::vector3df(0, -25, 0) : core::vector3df(0, -10, 0));
    cloud->placeAt(core::vector2di(static_cast<s32>(at.x), static_cast<s32>(at.y)));
    return true;
}

void GTowerNode::previewWeather(GWeatherNode* cloud, const core::vector3df& point, bool show)
{
    scene::CBaseNode* area = templatePart(this, "num1");
    if (!show || !cloud || !area || !area->isPointInside(core::vector2df(point.x, point.y)))
    {
        showPart(this, "hit", false);
        return;
    }
    if (cloud->getWeatherKind() == getCloudKind())
        showPart(this, "hit", true);
}

void GTowerNode::setSelected(bool on)
{
    if (on)
        if (audio::CSoundManager* manager = sounds())
            manager->play(SoundCueIds::PressTower, true, 0);
    if (m_deleteButton)
        m_deleteButton->setVisible(on);
    scene::CBaseNode* marker = m_gameScene ? m_gameScene->getActiveBuildingMarker() : nullptr;
    if (!marker)
        return;
    const core::vector3df at = getAbsolutePosition();
    const scene::CSceneManager* manager = getSceneManager();
    const core::vector3df scale = sceneScale(manager);
    const f32 originX = manager ? manager->getPosition().x : 0.0f;
    marker->setPosition(core::vector3df(at.x / scale.x - originX / scale.x - 10, at.y / scale.y + 70, 0));
    marker->setVisible(on);
}

void GTowerNode::setFocused(bool on)
{
    m_focusedFlag = on;
    showPart(this, "hit", on);
    scene::CBaseNode* bubble = m_gameScene ? m_gameScene->getFocusBubble() : nullptr;
    if (!bubble)
        return;
    if (m_weatherNode)
    {
        bubble->setVisible(false);
        return;
    }
    core::vector3df at = getPosition();
    at.z = 5100;
    bubble->setPosition(at);
    bubble->setVisible(true);
    for (u32 i = 0; i < bubble->getChildCount(); ++i)
        bubble->getChild(i)->setVisible(false);
    auto* title = scene::nodeCast<scene::CTextNode>(bubble->findChild(core::NameId("title_mid"), 1));
    if (title)
        if (IDictionary* dictionary = getEngineRegistry()->getDictionary())
            title->setText(dictionary->getText(core::stringc(towerKindOf(m_kind).tooltipKey)));
    GWeatherTowerNode* altar = nullptr;
    switch (getCloudKind())
    {
    case WK_SUN: altar = m_gameScene->findSunAltar(); break;
    case WK_LIGHTNING: altar = m_gameScene->findLightningAltar(); break;
    case WK_WIND: altar = m_gameScene->findWindAltar(); break;
    case WK_SNOW: altar = m_gameScene->findSnowAltar(); break;
    default: break;
    }
    if (altar)
        altar->showHint();
    if (title)
        title->setVisible(true);
}

void GTowerNode::removeWeatherEffect()
{
    GWeatherNode* cloud = m_weatherNode;
    if (!cloud)
        return;
    setWeatherNode(nullptr);
    cloud->finishEffect();
    if (m_gameScene)
        m_gameScene->removeWeatherNode(cloud);
}
} // namespace game
