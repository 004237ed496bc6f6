#include "game/scripts/Tutorial.h"

namespace game
{
QXTutorial* createLevelScript(ketra::s32 levelNumber, ketra::scene::CBaseNode* parent,
                              ketra::scene::CSceneManager* sceneManager)
{
    const ketra::content::SContentRef none;
    switch (levelNumber)
    {
    case 1: return new QXTutorial_level1(none, parent, sceneManager);
    case 2: return new QXTutorial_level2(none, parent, sceneManager);
    case 3: return new QXTutorial_level3(none, parent, sceneManager);
    case 4: return new QXTutorial_level4(none, parent, sceneManager);
    case 5: return new QXTutorial_level5(none, parent, sceneManager);
    case 6: return new QXTutorial_level6(none, parent, sceneManager);
    case 7: return new QXTutorial_level7(none, parent, sceneManager);
    case 8: return new QXTutorial_level8(none, parent, sceneManager);
    case 9: return new QXTutorial_level9(none, parent, sceneManager);
    case 10: return new QXTutorial_level10(none, parent, sceneManager);
    case 11: return new QXTutorial_level11(none, parent, sceneManager);
    case 12: return new QXTutorial_level12(none, parent, sceneManager);
    case 13: return new QXTutorial_level13(none, parent, sceneManager);
    case 14: return new QXTutorial_level14(none, parent, sceneManager);
    case 15: return new QXTutorial_level15(none, parent, sceneManager);
    case 16: return new QXTutorial_level16(none, parent, sceneManager);
    case 17: return new QXTutorial_level17(none, parent, sceneManager);
    case 18: return new QXTutorial_level18(none, parent, sceneManager);
    case 19: return new QXTutorial_level19(none, parent, sceneManager);
    case 20: return new QXTutorial_level20(none, parent, sceneManager);
    case 21: return new QXTutorial_level21(none, parent, sceneManager);
    case 22: return new QXTutorial_level22(none, parent, sceneManager);
    case 23: return new QXTutorial_level23(none, parent, sceneManager);
    case 24: return new QXTutorial_level24(none, parent, sceneManager);
    case 25: return new QXTutorial_level25(none, parent, sceneManager);
    case 26: return new QXTutorial_level26(none, parent, sceneManager);
    case 27: return new QXTutorial_level27(none, parent, sceneManager);
    case 28: return new QXTutorial_level28(none, parent, sceneManager);
    case 29: return new QXTutorial_level29(none, parent, sceneManager);
    case 30: return new QXTutorial_level30(none, parent, sceneManager);
    case 31: return new QXTutorial_level31(none, parent, sceneManager);
    case 32: return new QXTutorial_level32(none, parent, sceneManager);
    case 33: return new QXTutorial_level33(none, parent, sceneManager);
    case 34: return new QXTutorial_level34(none, parent, sceneManager);
    case 35: return new QXTutorial_level35(none, parent, sceneManager);
    case 36: return new QXTutorial_level36(none, parent, sceneManager);
    case 37: return new QXTutorial_level37(none, parent, sceneManager);
    case 38: return new QXTutorial_level38(none, parent, sceneManager);
    case 39: return new QXTutorial_level39(none, parent, sceneManager);
    case 40: return new QXTutorial_level40(none, parent, sceneManager);
    case 41: return new QXTutorial_level41(none, parent, sceneManager);
    case 42: return new QXTutorial_level42(none, parent, sceneManager);
    case 43: return new QXTutorial_level43(none, parent, sceneManager);
    case 44: return new QXTutorial_level44(none, parent, sceneManager);
    case 45: return new QXTutorial_level45(none, parent, sceneManager);
    case 46: return new QXTutorial_level46(none, parent, sceneManager);
    case 47: return new QXTutorial_level47(none, parent, sceneManager);
    case 48: return new QXTutorial_level48(none, parent, sceneManager);
    case 49: return new QXTutorial_level49(none, parent, sceneManager);
    case 50: return new QXTutorial_level50(none, parent, sceneManager);
    default: return nullptr;
    }
}
} // namespace game
