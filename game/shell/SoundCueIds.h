#pragma once

#include "engine/core/NameId.h"

// The interned names of the sound cues the game plays (the cues of
// "sounds/SoundPack.xml").  Built during static initialization, in the order
// of definition, so every part of the game sees the same ids.
namespace game::SoundCueIds
{
using ketra::core::NameId;

extern const NameId ObjectivesWindow;
extern const NameId ButtonClick;
extern const NameId LevelEnd;
extern const NameId MusicMenu;
extern const NameId MusicGame1;
extern const NameId MusicGame2;
extern const NameId MusicGame3;
extern const NameId MusicGame4;
extern const NameId MusicGame5;
extern const NameId AmbientRiver;
extern const NameId AmbientForest;
extern const NameId AmbientWinter;
extern const NameId AmbientDesert;
extern const NameId Box;
extern const NameId BoxClose;
extern const NameId Tree;
extern const NameId WeatherWork;
extern const NameId UseRain;
extern const NameId UseSun;
extern const NameId UseWind;
// Second names of the same two cues ("Use_Wind", "Use_Rain"): same ids.
extern const NameId UseWindAgain;
extern const NameId UseRainAgain;
extern const NameId WeatherReady;
extern const NameId Panel;
extern const NameId Harv;
extern const NameId Resource;
extern const NameId HammerStone;
extern const NameId HammerWood;
extern const NameId AddWorker;
extern const NameId AddWarrior;
extern const NameId Scary;
extern const NameId WarriorScary;
extern const NameId WarriorAttack;
extern const NameId AddResource;
extern const NameId NeedResource;
extern const NameId BuildingReady;
extern const NameId Hit;
extern const NameId AddTask;
extern const NameId TaskReady;
extern const NameId Dialog;
extern const NameId Timeout;
extern const NameId AddTarget;
extern const NameId DeleteTarget;
extern const NameId Aborigen;
extern const NameId Ogr;
extern const NameId Yeti;
extern const NameId Golem;
extern const NameId Ent;
extern const NameId Birdman;
extern const NameId SkillReady;
extern const NameId SkillWork;
extern const NameId SkillStop;
extern const NameId MenuHit;
extern const NameId MenuPress;
extern const NameId AddGold;
extern const NameId PressLumbercamp;
extern const NameId PressHouse;
extern const NameId PressMine;
extern const NameId PressMill;
extern const NameId PressTower;
extern const NameId Swamp;
extern const NameId Artefact;
extern const NameId TowerAttack;
extern const NameId TowerAttackSun;
extern const NameId TowerAttackWind;
extern const NameId TowerAttackSnow;
extern const NameId TowerAttackLightning;
extern const NameId BossEnt;
extern const NameId BossDragon;
extern const NameId BossOgr;
extern const NameId FireballHit;
extern const NameId ComixDayNighCampFire;
extern const NameId ComixDaySea;
extern const NameId TreeFalling;
extern const NameId Bridge;

// Every constant above, in the order of definition (75 entries).
const NameId* const* getAll(unsigned& count);
} // namespace game::SoundCueIds
