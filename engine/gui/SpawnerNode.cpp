/*
 * Turns elapsed time into copies of template nodes. The scheduler calls update(), which adds the
 * milliseconds to m_timeAccount, divides that by the interval of a freshly drawn rate and hands
 * the whole count to spawn(). spawn() writes the drawn values onto a template, clones it and
 * enters the copy in m_spawned, which trimSpawned() keeps within bounds. Template names are stored
 * apart from the nodes they resolve to, so they can be set before there is a scene manager and are
 * looked up again when the scene is attached or the templates change.
 */
#include "engine/gui/SpawnerNode.h"

#include "engine/core/MathUtil.h"
#include "engine/core/PropertyAdapters.h"
#include "engine/core/PropertyContainer.h"
#include "engine/core/PropertyDataProperties.h"
#include "engine/core/PropertyDataValues.h"
#include "engine/core/RandomGenerator.h"
#include "engine/core/TaskScheduler.h"
#include "engine/scene/EngineRegistry.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneNode.h"
#include "engine/scene/TemplateCollectionNode.h"

namespace ketra::scene
{
namespace
{
void setTemplateProperty(IObjectWithProperties* object, const PropertyDataPtr& value)
{
    if (CSpawnerNode* spawner = detail::downCast<CSpawnerNode>(object))
        spawner->setObjTemplate(propertyToString(value));
}

PropertyDataPtr getTemplateProperty(IObjectWithProperties* object)
{
    CSpawnerNode* spawner = detail::downCast<CSpawnerNode>(object);
    return CPropertyDataString::create(spawner ? spawner->getObjTemplate() : core::stringc());
}

core::vector2df rangeOf(const CPropertyContainer* container, const c8* name)
{
    return container->getVector2d(name);
}

// A range equal to its default is left out of the file. The defaults passed in must match the
// member initialisers in the header, because loadProperties() leaves a member untouched when its
// key is absent.
void saveRange(CPropertyContainer* container, const c8* name, const core::vector2df& value,
               const core::vector2df& defaults)
{
    if (value.x != defaults.x || value.y != defaults.y)
        container->setVector2d(name, value);
}
} // namespace

KETRA_PROPERTIES_BEGIN(CSpawnerNode, CBaseNode)
KETRA_PROPERTY("ObjTemplate", &setTemplateProperty, &getTemplateProperty)
KETRA_PROPERTY("Enabled", (callSetter<ThisClass, &ThisClass::setEnabled>), (callGetter<ThisClass, &ThisClass::isEnabled>))
KETRA_PROPERTY("IsSpawnedObjectGhost", (callSetter<ThisClass, &ThisClass::setGhost>),
               (callGetter<ThisClass, &ThisClass::isGhost>))
KETRA_PROPERTY("ObjectsSpawnStartDelayRange", (callSetter<ThisClass, &ThisClass::setStartDelayRange>),
               (callGetter<ThisClass, &ThisClass::getStartDelayRange>))
KETRA_PROPERTY("ObjectsPerSecRange", (callSetter<ThisClass, &ThisClass::setPerSecondRange>),
               (callGetter<ThisClass, &ThisClass::getPerSecondRange>))
KETRA_PROPERTY("ObjectsLifeTimeRange", (callSetter<ThisClass, &ThisClass::setLifeTimeRange>),
               (callGetter<ThisClass, &ThisClass::getLifeTimeRange>))
KETRA_PROPERTY("ObjectsXDeltaRange", (callSetter<ThisClass, &ThisClass::setXDeltaRange>),
               (callGetter<ThisClass, &ThisClass::getXDeltaRange>))
KETRA_PROPERTY("ObjectsYDeltaRange", (callSetter<ThisClass, &ThisClass::setYDeltaRange>),
               (callGetter<ThisClass, &ThisClass::getYDeltaRange>))
KETRA_PROPERTY("ObjectsRotationDeltaRange", (callSetter<ThisClass, &ThisClass::setRotationDeltaRange>),
               (callGetter<ThisClass, &ThisClass::getRotationDeltaRange>))
KETRA_PROPERTIES_END()

CSpawnerNode::CSpawnerNode(const content::SContentRef& ref, CBaseNode* parent, CSceneManager* sceneManager)
    : CBaseNode(ref, parent, sceneManager)
{
    setPeriod(30);
}

CSpawnerNode::~CSpawnerNode()
{
    clearTemplates();
    m_spawned.clear();
    m_objectProperties = nullptr;
    setScheduler(nullptr);
}

CBaseNode* CSpawnerNode::clone(CBaseNode* parent, CSceneManager* sceneManager) const
{
    return cloneNode(*this, parent, sceneManager);
}

// Picks a value between the two ends: (2, 6) with a random unit of 0.25 gives 2 + 4 * 0.25 = 3.
// Equal ends return at once and take no number from the generator.
f32 CSpawnerNode::draw(const core::vector2df& range)
{
    if (range.y - range.x == 0.0f)
        return range.x;
    return range.x + (range.y - range.x) * getEngineRegistry()->getRandomGenerator()->randomUnit();
}

void CSpawnerNode::clearTemplates()
{
    m_templates.clear();
}

void CSpawnerNode::setObjectProperties(CPropertyContainer* properties)
{
    m_objectProperties.reset(properties);
}

// ---- templates ----------------------------------------------------------------------

void CSpawnerNode::setObjTemplate(const core::stringc& text)
{
    m_templateNames = core::splitNameIds(text, true);
    if (CSceneManager* manager = getSceneManager())
        resolveTemplates(manager->getTemplateCollection());
}

core::stringc CSpawnerNode::getObjTemplate() const
{
    core::stringc text;
    for (u32 i = 0; i < m_templateNames.size(); ++i)
    {
        if (i > 0)
            text += ";";
        text += m_templateNames[i].getText();
    }
    return text;
}

// Rebuilds m_templates from the names. A null collection keeps the present list. A name that is
// not found is skipped, so m_templates can be shorter than m_templateNames and their indices need
// not match. A name held twice is picked twice as often.
void CSpawnerNode::resolveTemplates(CTemplateCollectionNode* collection)
{
    if (!collection)
        return;
    clearTemplates();
    for (u32 i = 0; i < m_templateNames.size(); ++i)
        if (CBaseNode* found = collection->findTemplate(m_templateNames[i]))
            m_templates.push_back(core::share(found));
}

bool CSpawnerNode::onSceneAttached(CEventNodeSceneAttached* event)
{
    if (event && event->sceneManager)
        resolveTemplates(event->sceneManager->getTemplateCollection());
    return false;
}

bool CSpawnerNode::onTemplatesChanged(CEventNodeTemplatesChanged* event)
{
    if (event)
        resolveTemplates(event->templates);
    return false;
}

// ---- running ------------------------------------------------------------------------

void CSpawnerNode::attachTask()
{
    CSceneNode* scene = getScene();
    core::ITaskScheduler* scheduler = scene ? scene->getTaskScheduler() : nullptr;
    if (scheduler != getScheduler())
        setScheduler(scheduler);
}

// Enabling starts over, even when already enabled: the account becomes minus the drawn delay and
// unspent time is dropped. With a delay of 500 it starts at -500, and update() spawns nothing
// until more than 500 ms have been added.
void CSpawnerNode::setEnabled(bool enabled)
{
    m_enabled = enabled;
    if (enabled)
    {
        m_timeAccount = -draw(m_startDelay);
        attachTask();
    }
    else
    {
        m_timeAccount = 0.0f;
        setScheduler(nullptr);
    }
}

void CSpawnerNode::collectRenderList(RenderList& list)
{
    CBaseNode::collectRenderList(list);
    // setEnabled() may run before the node is in a scene, and loading a file without an Enabled
    // entry does not call it. Attaching is therefore tried again here until a scheduler is found.
    if (m_enabled && !getScheduler())
        attachTask();
}

// The rate is drawn anew on each call past the delay, so unspent time meets changing intervals.
// With 300 ms and a rate of 2 the interval is 500 and nothing comes; 30 ms later a rate of 4 gives
// 330 / 250 = 1.32, so one copy is made and 80 ms stay in the account.
bool CSpawnerNode::update(u32 elapsedMs)
{
    m_timeAccount += static_cast<f32>(elapsedMs);
    if (m_timeAccount <= 0.0f)
        return true;
    const f32 rate = draw(m_perSecond);
    const f32 interval = 1000.0f / rate;
    const f32 objects = m_timeAccount / interval;
    // A rate of 0 (or below) spawns nothing; the cast needs a finite count.
    if (!(objects >= 1.0f) || objects > 1.0e6f)
        return true;
    const s32 count = static_cast<s32>(objects);
    m_timeAccount -= interval * static_cast<f32>(count);
    spawn(count);
    return true;
}

// Configures the template node itself and then clones it, so the template keeps the drawn values
// until a later spawn overwrites them. With no templates the count is dropped: update() has
// already deducted that time, and nothing is made up later.
void CSpawnerNode::spawn(s32 count)
{
    if (m_templates.empty() || count < 1)
        return;
    core::CRandomGenerator* random = getEngineRegistry()->getRandomGenerator();
    const auto self = core::share(this);
    for (s32 n = 0; n < count; ++n)
    {
        CBaseNode* source = m_templates[random->nextMwc() % m_templates.size()].get();
        // Setting properties could lead to m_templates being rebuilt; this reference keeps the
        // picked node alive until it is cloned.
        auto heldSource = core::share(source);
        // These are applied first, so the life, position and rotation drawn below win over the
        // same settings in the container.
        if (m_objectProperties)
            for (u32 i = 0; i < m_objectProperties->getCount(); ++i)
                source->setPropertyByName(m_objectProperties->getNameByIndex(i), m_objectProperties->getByIndex(i));
        // A file may hold any float; out-of-range lives saturate instead of
        // an undefined conversion.
        const s32 life = core::truncToS32(draw(m_lifeTime));
        source->setPropertyByName("LifeTime", CPropertyDataInt::create(life));
        const f32 dy = draw(m_yDelta);
        const f32 dx = draw(m_xDelta);
        // The drawn values replace the template's x and y instead of adding to them, so repeated
        // spawns do not drift. Its z is kept.
        source->setPosition(core::vector3df(dx, dy, source->getPosition().z));
        source->setRotation(core::vector3df(0.0f, 0.0f, draw(m_rotationDelta)));
        CBaseNode* copy = source->clone(this, getSceneManager());
        heldSource = nullptr;
        if (!copy)
            continue;
        // The unlisted mark is what copyFrom() looks for when it leaves these copies out of a
        // copied spawner.
        if (m_ghost)
            copy->setUnlisted(true);
        copy->setVisible(true);
        m_spawned.push_back(core::share(copy));
        trimSpawned();
    }
}

// First packs the list in place without changing the order: with five entries and index 1 gone,
// entries 2, 3 and 4 move to 1, 2 and 3, and kept ends at 4.
void CSpawnerNode::trimSpawned()
{
    u32 kept = 0;
    for (u32 i = 0; i < m_spawned.size(); ++i)
    {
        if (m_spawned[i]->getParent() != this)
        {
            m_spawned[i] = nullptr;
            continue;
        }
        if (kept != i)
            m_spawned[kept] = std::move(m_spawned[i]);
        ++kept;
    }
    m_spawned.set_used(kept);
    // The oldest copies go first once there are too many; children that
    // came from the scene file are never taken.
    while (m_spawned.size() > kMaxSpawned)
    {
        // The entry leaves the list before the child is removed, and the local reference keeps the
        // copy alive until removeChild() returns.
        const auto oldest = std::move(m_spawned[0]);
        m_spawned.erase(0);
        removeChild(oldest.get());
    }
}

// ---- copies and scene files ------------------------------------------------------------

void CSpawnerNode::copyFrom(const CBaseNode* source, CSceneManager* sceneManager)
{
    // Marks where the cloned children will begin. With 2 children here and 3 in the source, source
    // child 1 becomes child 2 + 1 = 3. The removal below runs from the back, so the lower indices
    // still match after each step.
    const u32 before = getChildCount();
    CBaseNode::copyFrom(source, sceneManager);
    const CSpawnerNode* spawner = nodeCast<const CSpawnerNode>(source);
    if (!spawner || spawner == this)
        return;
    // Ghost copies are not copied with their spawner: the base copy cloned
    // every child, in order, behind the children this node already had.
    if (getChildCount() == before + spawner->getChildCount())
        for (u32 i = spawner->getChildCount(); i-- > 0;)
            if (spawner->getChild(i)->isUnlisted())
                removeChild(getChild(before + i));
    // m_spawned is not copied: clones of copies that were not ghosts count as ordinary children
    // here and are not trimmed.
    m_ghost = spawner->m_ghost;
    m_startDelay = spawner->m_startDelay;
    m_timeAccount = -draw(m_startDelay);
    m_perSecond = spawner->m_perSecond;
    m_lifeTime = spawner->m_lifeTime;
    m_xDelta = spawner->m_xDelta;
    m_yDelta = spawner->m_yDelta;
    m_rotationDelta = spawner->m_rotationDelta;
    m_templateNames = spawner->m_templateNames;
    if (CSceneManager* manager = getSceneManager())
        resolveTemplates(manager->getTemplateCollection());
    // Must follow the ranges, since it draws the delay from m_startDelay and sets the account
    // again.
    setEnabled(spawner->m_enabled);
    setObjectProperties(spawner->m_objectProperties.get());
}

void CSpawnerNode::saveProperties(CPropertyContainer* container) const
{
    if (!container)
        return;
    CBaseNode::saveProperties(container);
    if (!m_templateNames.empty())
        container->setString("ObjTemplate", getObjTemplate());
    if (!m_ghost)
        container->setBool("IsSpawnedObjectGhost", false);
    if (!m_enabled)
        container->setBool("Enabled", false);
    saveRange(container, "ObjectsSpawnStartDelayRange", m_startDelay, core::vector2df(0.0f, 0.0f));
    saveRange(container, "ObjectsPerSecRange", m_perSecond, core::vector2df(1.0f, 1.0f));
    saveRange(container, "ObjectsLifeTimeRange", m_lifeTime, core::vector2df(1000.0f, 1000.0f));
    saveRange(container, "ObjectsXDeltaRange", m_xDelta, core::vector2df(0.0f, 0.0f));
    saveRange(container, "ObjectsYDeltaRange", m_yDelta, core::vector2df(0.0f, 0.0f));
    saveRange(container, "ObjectsRotationDeltaRange", m_rotationDelta, core::vector2df(0.0f, 0.0f));
    if (m_objectProperties)
        container->set("ObjectsProperties", CPropertyDataProperties::create(m_objectProperties.get()));
}

void CSpawnerNode::loadProperties(const CPropertyContainer* container)
{
    if (!container)
        return;
    CBaseNode::loadProperties(container);
    if (container->contains("ObjectsSpawnStartDelayRange"))
        m_startDelay = rangeOf(container, "ObjectsSpawnStartDelayRange");
    // Drawn here because a file without an Enabled entry does not reach setEnabled() below, which
    // would otherwise set the account.
    m_timeAccount = -draw(m_startDelay);
    if (container->contains("ObjectsPerSecRange"))
        m_perSecond = rangeOf(container, "ObjectsPerSecRange");
    if (container->contains("ObjectsLifeTimeRange"))
        m_lifeTime = rangeOf(container, "ObjectsLifeTimeRange");
    if (container->contains("ObjectsXDeltaRange"))
        m_xDelta = rangeOf(container, "ObjectsXDeltaRange");
    if (container->contains("ObjectsYDeltaRange"))
        m_yDelta = rangeOf(container, "ObjectsYDeltaRange");
    if (container->contains("ObjectsRotationDeltaRange"))
        m_rotationDelta = rangeOf(container, "ObjectsRotationDeltaRange");
    if (container->contains("ObjectsProperties"))
        setObjectProperties(container->getProperties("ObjectsProperties"));
    if (container->contains("ObjTemplate"))
        setObjTemplate(propertyToString(container->get("ObjTemplate")));
    if (container->contains("Enabled"))
        setEnabled(container->getBool("Enabled"));
    if (container->contains("IsSpawnedObjectGhost"))
        m_ghost = container->getBool("IsSpawnedObjectGhost");
}
} // namespace ketra::scene
