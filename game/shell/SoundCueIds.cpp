/*
 * Builds the interned cue names as constants and lists their addresses in one table. Code that
 * plays a known cue uses a constant directly, while code that needs the whole set walks the table
 * from getAll. The constants and the table are kept by hand in the same order, so a new cue needs
 * a line in the header, a definition and a table entry. The header has to be included here: its
 * extern declarations give these const objects external linkage, which namespace-scope constants
 * would otherwise lack.
 */
#include "game/shell/SoundCueIds.h"

namespace game::SoundCueIds
{
// The quoted text is what gets interned; the C++ name may differ from it, as LevelEnd does from
// "Level_End". Changing the text changes the cue, while renaming the constant does not.
const NameId ObjectivesWindow("ObjectivesWindow");
const NameId ButtonClick("ButtonClick");
const NameId LevelEnd("Level_End");
const NameId MusicMenu("Music_Menu");
const NameId MusicGame1("Music_Game1");
const NameId MusicGame2("Music_Game2");
const NameId MusicGame3("Music_Game3");
const NameId MusicGame4("Music_Game4");
const NameId MusicGame5("Music_Game5");
const NameId AmbientRiver("Ambient_River");
const NameId AmbientForest("Ambient_Forest");
const NameId AmbientWinter("Ambient_Winter");
const NameId AmbientDesert("Ambient_Desert");
const NameId Box("Box");
const NameId BoxClose("Box_Close");
const NameId Tree("Tree");
const NameId WeatherWork("Weather_Work");
const NameId UseRain("Use_Rain");
const NameId UseSun("Use_Sun");
const NameId UseWind("Use_Wind");
// These two intern texts already used above, so the 75 constants hold 73 different texts. Compare
// cues by id and not by address: UseWind and UseWindAgain are separate objects, and a walk over
// getAll meets both.
const NameId UseWindAgain("Use_Wind");
const NameId UseRainAgain("Use_Rain");
const NameId WeatherReady("Weather_Ready");
const NameId Panel("Panel");
const NameId Harv("Harv");
const NameId Resource("Resource");
const NameId HammerStone("Hammer_Stone");
const NameId HammerWood("Hammer_Wood");
const NameId AddWorker("Add_Worker");
const NameId AddWarrior("Add_Warrior");
const NameId Scary("Scary");
const NameId WarriorScary("Warrior_Scary");
const NameId WarriorAttack("Warrior_Attack");
const NameId AddResource("Add_Resource");
const NameId NeedResource("Need_Resource");
const NameId BuildingReady("Building_Ready");
const NameId Hit("Hit");
const NameId AddTask("Add_Task");
const NameId TaskReady("Task_Ready");
const NameId Dialog("Dialog");
const NameId Timeout("Timeout");
const NameId AddTarget("Add_Target");
const NameId DeleteTarget("Delete_Target");
const NameId Aborigen("Aborigen");
// "Ogr", "Yeti", "Golem", "Ent" and "Birdman" are also written as plain literals in the enemy
// kinds of EnemyController.cpp, so a changed text here has to be changed there too.
const NameId Ogr("Ogr");
const NameId Yeti("Yeti");
const NameId Golem("Golem");
const NameId Ent("Ent");
const NameId Birdman("Birdman");
const NameId SkillReady("Skill_Ready");
const NameId SkillWork("Skill_Work");
const NameId SkillStop("Skill_Stop");
const NameId MenuHit("Menu_Hit");
const NameId MenuPress("Menu_Press");
const NameId AddGold("Add_Gold");
const NameId PressLumbercamp("Press_Lumbercamp");
const NameId PressHouse("Press_House");
const NameId PressMine("Press_Mine");
const NameId PressMill("Press_Mill");
const NameId PressTower("Press_Tower");
const NameId Swamp("Swamp");
const NameId Artefact("Artefact");
const NameId TowerAttack("Tower_Attack");
const NameId TowerAttackSun("Tower_Attack_Sun");
const NameId TowerAttackWind("Tower_Attack_Wind");
const NameId TowerAttackSnow("Tower_Attack_Snow");
const NameId TowerAttackLightning("Tower_Attack_Lightning");
const NameId BossEnt("Boss_Ent");
const NameId BossDragon("Boss_Dragon");
const NameId BossOgr("Boss_Ogr");
const NameId FireballHit("Fireball_Hit");
const NameId ComixDayNighCampFire("Comix_DayNighCampFire");
const NameId ComixDaySea("Comix_DaySea");
const NameId TreeFalling("Tree_Falling");
const NameId Bridge("Bridge");

// Returns the first element of the table and sets count to its length; the caller owns nothing and
// frees nothing.
const NameId* const* getAll(unsigned& count)
{
    // Static, so the returned pointer stays valid after the call. It holds addresses, which are
    // fixed even before the constants themselves have been constructed.
    static const NameId* const all[] = {
        &ObjectivesWindow,
        &ButtonClick,
        &LevelEnd,
        &MusicMenu,
        &MusicGame1,
        &MusicGame2,
        &MusicGame3,
        &MusicGame4,
        &MusicGame5,
        &AmbientRiver,
        &AmbientForest,
        &AmbientWinter,
        &AmbientDesert,
        &Box,
        &BoxClose,
        &Tree,
        &WeatherWork,
        &UseRain,
        &UseSun,
        &UseWind,
        &UseWindAgain,
        &UseRainAgain,
        &WeatherReady,
        &Panel,
        &Harv,
        &Resource,
        &HammerStone,
        &HammerWood,
        &AddWorker,
        &AddWarrior,
        &Scary,
        &WarriorScary,
        &WarriorAttack,
        &AddResource,
        &NeedResource,
        &BuildingReady,
        &Hit,
        &AddTask,
        &TaskReady,
        &Dialog,
        &Timeout,
        &AddTarget,
        &DeleteTarget,
        &Aborigen,
        &Ogr,
        &Yeti,
        &Golem,
        &Ent,
        &Birdman,
        &SkillReady,
        &SkillWork,
        &SkillStop,
        &MenuHit,
        &MenuPress,
        &AddGold,
        &PressLumbercamp,
        &PressHouse,
        &PressMine,
        &PressMill,
        &PressTower,
        &Swamp,
        &Artefact,
        &TowerAttack,
        &TowerAttackSun,
        &TowerAttackWind,
        &TowerAttackSnow,
        &TowerAttackLightning,
        &BossEnt,
        &BossDragon,
        &BossOgr,
        &FireballHit,
        &ComixDayNighCampFire,
        &ComixDaySea,
        &TreeFalling,
        &Bridge,
    };
    // Taken from the array itself, so it follows added entries: with 8-byte pointers, 600 / 8 =
    // 75.
    count = sizeof(all) / sizeof(all[0]);
    return all;
}
} // namespace game::SoundCueIds
