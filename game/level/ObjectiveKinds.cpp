#include "engine/content/Dictionary.h"
#include "engine/core/XmlReader.h"
#include "engine/scene/EngineRegistry.h"
#include "game/gameplay/GamePlayScene.h"
#include "game/level/LevelObjectives.h"

using namespace ketra;

namespace game
{
namespace
{
core::stringw dictionaryText(const core::stringc& key, const core::stringw& argument)
{
    IDictionary* dictionary = getEngineRegistry()->getDictionary();
    return dictionary ? dictionary->formatText(key, argument) : core::stringw();
}

// Hold at least "Value" of one resource in the stock.
template <u32 (GGamePlayScene::*Stock)() const>
class GCollectObjective : public ILevelObjective
{
public:
    explicit GCollectObjective(const c8* type) : m_type(type) {}

    bool isComplete(GGamePlayScene* scene) override { return scene && (scene->*Stock)() >= m_value; }
    core::stringw getText(GGamePlayScene*) override { return m_text; }
    core::stringw getProgressText(GGamePlayScene* scene) override
    {
        const u32 held = scene ? (scene->*Stock)() : 0;
        return dictionaryText(core::stringc(m_type), core::stringw(m_value - held));
    }
    core::stringw getInfoText() override { return m_infoText; }
    void load(io::IXmlReader* reader) override
    {
        const f32 value = reader->getAttributeValueAsFloat(core::stringw(u"Value"), 0.f);
        m_value = value > 0.f && value < 4294967296.f ? static_cast<u32>(value) : 0u;
        const core::stringw key = reader->getAttributeValue(core::stringw(u"InfoStr"));
        m_text = dictionaryText(core::stringc(key), core::stringw(m_value));
        m_infoText = m_text;
    }

private:
    const c8* m_type;
    u32 m_value = 0;
    core::stringw m_text;
    core::stringw m_infoText;
};

} // namespace

class GFoodLevelObjective : public GCollectObjective<&GGamePlayScene::getFood>
{
public:
    GFoodLevelObjective() : GCollectObjective("Obj_collect_food") {}
};
class GWoodLevelObjective : public GCollectObjective<&GGamePlayScene::getWood>
{
public:
    GWoodLevelObjective() : GCollectObjective("Obj_collect_wood") {}
};
class GGoldLevelObjective : public GCollectObjective<&GGamePlayScene::getGold>
{
public:
    GGoldLevelObjective() : GCollectObjective("Obj_collect_gold") {}
};

ILevelObjective* createLevelObjective(const core::stringw& type)
{
    if (type == core::stringw(u"Obj_collect_food"))
        return new GFoodLevelObjective();
    if (type == core::stringw(u"Obj_collect_wood"))
        return new GWoodLevelObjective();
    if (type == core::stringw(u"Obj_collect_gold"))
        return new GGoldLevelObjective();
    return nullptr;
}
} // namespace game
