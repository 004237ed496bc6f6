// The script factory: one entry per level, in level order.
#include "game/scripts/Tutorial.h"
#include "game/scripts/TutorialLevel1.h"
#include "game/scripts/TutorialLevel2.h"
#include "game/scripts/TutorialLevel3.h"
#include "game/scripts/TutorialLevel4.h"
#include "game/scripts/TutorialLevel5.h"
#include "game/scripts/TutorialLevel6.h"
#include "game/scripts/TutorialLevel7.h"
#include "game/scripts/TutorialLevel8.h"
#include "game/scripts/TutorialLevel9.h"
#include "game/scripts/TutorialLevel10.h"
#include "game/scripts/TutorialLevel11.h"
#include "game/scripts/TutorialLevel12.h"
#include "game/scripts/TutorialLevel13.h"
#include "game/scripts/TutorialLevel14.h"
#include "game/scripts/TutorialLevel15.h"
#include "game/scripts/TutorialLevel16.h"
#include "game/scripts/TutorialLevel17.h"
#include "game/scripts/TutorialLevel18.h"
#include "game/scripts/TutorialLevel19.h"
#include "game/scripts/TutorialLevel20.h"
#include "game/scripts/TutorialLevel21.h"
#include "game/scripts/TutorialLevel22.h"
#include "game/scripts/TutorialLevel23.h"
#include "game/scripts/TutorialLevel24.h"
#include "game/scripts/TutorialLevel25.h"
#include "game/scripts/TutorialLevel26.h"
#include "game/scripts/TutorialLevel27.h"
#include "game/scripts/TutorialLevel28.h"
#include "game/scripts/TutorialLevel29.h"
#include "game/scripts/TutorialLevel30.h"
#include "game/scripts/TutorialLevel31.h"
#include "game/scripts/TutorialLevel32.h"
#include "game/scripts/TutorialLevel33.h"
#include "game/scripts/TutorialLevel34.h"
#include "game/scripts/TutorialLevel35.h"
#include "game/scripts/TutorialLevel36.h"
#include "game/scripts/TutorialLevel37.h"
#include "game/scripts/TutorialLevel38.h"
#include "game/scripts/TutorialLevel39.h"
#include "game/scripts/TutorialLevel40.h"
#include "game/scripts/TutorialLevel41.h"
#include "game/scripts/TutorialLevel42.h"
#include "game/scripts/TutorialLevel43.h"
#include "game/scripts/TutorialLevel44.h"
#include "game/scripts/TutorialLevel45.h"
#include "game/scripts/TutorialLevel46.h"
#include "game/scripts/TutorialLevel47.h"
#include "game/scripts/TutorialLevel48.h"
#include "game/scripts/TutorialLevel49.h"
#include "game/scripts/TutorialLevel50.h"
#include "game/shell/Campaign.h"

using namespace ketra;

namespace game
{
namespace
{
using ScriptMaker = QXTutorial* (*)(scene::CBaseNode* parent, scene::CSceneManager* sceneManager);

// Gives the level classes one common creation signature: each instantiation is a plain function
// whose address fits ScriptMaker, so a table can pick a class by number. Script must derive from
// QXTutorial, or the returned pointer does not convert, and must have a constructor that takes
// these four arguments; a class that fails either stops the build.
template <class Script> QXTutorial* make(scene::CBaseNode* parent, scene::CSceneManager* sceneManager)
{
    // The script starts with a default content reference. The last argument is mostDerived, true
    // because Script itself is the class being created; the QXTutorial base ignores it.
    return new Script(content::SContentRef(), parent, sceneManager, true);
}

// The position is the key: entry 0 makes level 1 and entry 49 makes level 50. The order is not
// checked, so two swapped lines still compile and give each of the two levels the other's script.
// The array bound is left open so that the entries themselves decide the size, which the assertion
// below relies on.
constexpr ScriptMaker kScripts[] = {
    make<QXTutorial_level1>,
    make<QXTutorial_level2>,
    make<QXTutorial_level3>,
    make<QXTutorial_level4>,
    make<QXTutorial_level5>,
    make<QXTutorial_level6>,
    make<QXTutorial_level7>,
    make<QXTutorial_level8>,
    make<QXTutorial_level9>,
    make<QXTutorial_level10>,
    make<QXTutorial_level11>,
    make<QXTutorial_level12>,
    make<QXTutorial_level13>,
    make<QXTutorial_level14>,
    make<QXTutorial_level15>,
    make<QXTutorial_level16>,
    make<QXTutorial_level17>,
    make<QXTutorial_level18>,
    make<QXTutorial_level19>,
    make<QXTutorial_level20>,
    make<QXTutorial_level21>,
    make<QXTutorial_level22>,
    make<QXTutorial_level23>,
    make<QXTutorial_level24>,
    make<QXTutorial_level25>,
    make<QXTutorial_level26>,
    make<QXTutorial_level27>,
    make<QXTutorial_level28>,
    make<QXTutorial_level29>,
    make<QXTutorial_level30>,
    make<QXTutorial_level31>,
    make<QXTutorial_level32>,
    make<QXTutorial_level33>,
    make<QXTutorial_level34>,
    make<QXTutorial_level35>,
    make<QXTutorial_level36>,
    make<QXTutorial_level37>,
    make<QXTutorial_level38>,
    make<QXTutorial_level39>,
    make<QXTutorial_level40>,
    make<QXTutorial_level41>,
    make<QXTutorial_level42>,
    make<QXTutorial_level43>,
    make<QXTutorial_level44>,
    make<QXTutorial_level45>,
    make<QXTutorial_level46>,
    make<QXTutorial_level47>,
    make<QXTutorial_level48>,
    make<QXTutorial_level49>,
    make<QXTutorial_level50>,
};
// Catches a forgotten or surplus entry at build time: with one line left out the table has 49
// entries and no longer matches kLevelCount. The range check in createLevelScript tests against
// kLevelCount and not the table's size, so this equality is what keeps its lookup inside the
// array.
static_assert(sizeof(kScripts) / sizeof(kScripts[0]) == kLevelCount, "one script per level");
} // namespace

QXTutorial* createLevelScript(s32 levelIndex, scene::CBaseNode* parent, scene::CSceneManager* sceneManager)
{
    // The index is signed, so a negative one needs its own test before it can reach the table.
    // With 50 levels, 49 is the last index accepted; -1 and 50 both give null.
    if (levelIndex < 0 || levelIndex >= kLevelCount)
        return nullptr;
    return kScripts[levelIndex](parent, sceneManager);
}
} // namespace game
