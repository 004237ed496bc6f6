/*
 * Writes a small set of game files that fit together, so that the start, from logos to main menu,
 * can run in a test without the built game data. writeShellData() lays down pictures, scenes,
 * fonts, sounds and strings, and takes the bytes of its sound from silentWav(). The files point at
 * one another by path or name, so renaming one means changing those that refer to it. Many sizes,
 * times, colours and counts here return as expected values in the shell scene tests and must
 * change together with them.
 */
#pragma once

#include <string>

#include "tests/game/driver/DataFixture.h"

namespace game::test
{
// A 16-bit mono WAV of `samples` samples of silence.
inline std::string silentWav(unsigned samples)
{
    // Shifts out the lowest byte first, so the result does not depend on the machine's byte order:
    // 22050 is 0x5622 and gives 22 56 00 00. Zero bytes are kept as part of the string.
    auto u32le = [](unsigned v) {
        std::string s(4, '\0');
        for (int i = 0; i < 4; ++i)
            s[i] = static_cast<char>((v >> (8 * i)) & 0xff);
        return s;
    };
    auto u16le = [](unsigned v) { return std::string{static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff)}; };
    // In order: format 1 (PCM), one channel, 22050 samples a second, 44100 bytes a second (22050 *
    // 2), 2 bytes a sample, 16 bits. That is 2+2+4+4+2+2 = 16 bytes, the chunk length written
    // before it below.
    const std::string fmt = u16le(1) + u16le(1) + u32le(22050) + u32le(44100) + u16le(2) + u16le(16);
    const std::string data(samples * 2, '\0');
    // Sizes count what follows them. For 2205 samples the data is 4410 bytes, the body
    // 4+8+16+8+4410 = 4446 and the file 4454, as the RIFF tag and its size are left out of the
    // body's count.
    const std::string body = "WAVE" + std::string("fmt ") + u32le(16) + fmt + "data" + u32le(data.size()) + data;
    return "RIFF" + u32le(body.size()) + body;
}

// The smallest data set the start of the game runs on: three logos, the
// intro with its bar, the menu's atlas and templates, four fonts, a sound
// pack of two cues and a main menu scene.
inline void writeShellData(const CDataFixture& data)
{
    const ketra::video::SColor red(255, 200, 40, 40), green(255, 40, 200, 40), blue(255, 40, 40, 200);
    data.writePng("images/logos/one.png", 64, 32, red);
    data.writePng("images/logos/two.png", 64, 32, green);
    data.writePng("images/logos/three.png", 64, 32, blue);
    // Covers a skippable logo, one that is not, and one with no time at all. The tests rely on
    // this order.
    data.write("logos/Logos.xml", "<?xml version=\"1.0\"?>\n<Logos>\n"
                                  "  <Logo Image=\"images/logos/one.png\" Time=\"600\" Skippable=\"true\"/>\n"
                                  "  <Logo Image=\"images/logos/two.png\" Time=\"300\" Skippable=\"false\"/>\n"
                                  "  <Logo Image=\"images/logos/three.png\" Time=\"0\" Skippable=\"true\"/>\n"
                                  "</Logos>\n");
    // The swap states leave a mark: the tint tells which state ran last.
    auto sprite = [](const char* name, const std::string& states) {
        return std::string("    <SceneNode Type=\"SpriteNode\"><Properties><string Name=\"Name\" Value=\"") + name +
               "\"/><vector3d Name=\"Position\" Value=\"100;100;0\"/><vector3d Name=\"Bounds\" "
               "Value=\"64;32;0\"/></Properties>\n      <States>" +
               states + "</States>\n    </SceneNode>\n";
    };
    auto tintState = [](const char* state, const char* color) {
        return std::string("<State Name=\"") + state +
               "\"><StartAnimator Type=\"SetProps\"><color Name=\"TintColor\" Value=\"" + color +
               "\"/></StartAnimator></State>";
    };
    // "Logo2" carries both states and "Logo1" only "Swap", so the tint of "Logo2" alone tells the
    // first picture ("Swap0") from a later one ("Swap").
    data.write("scenes/LogosScene.kscn",
               "<?xml version=\"1.0\"?>\n<SceneNode Type=\"GLogosScene\">\n"
               "  <SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"Scene\"/></Properties>\n" +
                   sprite("Logo1", tintState("Swap", "ff0000fe")) +
                   sprite("Logo2", tintState("Swap", "ff00fe00") + tintState("Swap0", "fffe0000")) +
                   "  </SceneNode>\n</SceneNode>\n");
    data.writePng("images/bar.png", 16, 16, green);
    // "Progress" starts 0 wide and grows towards the 400 of "ProgressEmpty": with 30 of a total
    // weight of 60 shown, it is 200 wide.
    data.write("scenes/IntroScene.kscn",
               "<?xml version=\"1.0\"?>\n<SceneNode Type=\"GIntroScene\">\n"
               "  <SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"Scene\"/></Properties>\n"
               "    <SceneNode Type=\"SpriteNode\"><Properties><string Name=\"Name\" Value=\"ProgressEmpty\"/>"
               "<vector3d Name=\"Bounds\" Value=\"400;20;0\"/></Properties></SceneNode>\n"
               "    <SceneNode Type=\"SpriteNode\"><Properties><string Name=\"Name\" Value=\"Progress\"/>"
               "<vector3d Name=\"Bounds\" Value=\"0;20;0\"/></Properties></SceneNode>\n"
               "  </SceneNode>\n</SceneNode>\n");
    // The root is a plain "SceneNode", and the tests take that class name as the sign that the
    // main menu is reached. %TitleName% is looked up in Dictionary.xml, written below.
    data.write("scenes/MainMenuScene.kscn",
               "<?xml version=\"1.0\"?>\n<SceneNode Type=\"SceneNode\">\n"
               "  <SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"Scene\"/></Properties>\n"
               "    <SceneNode Type=\"TextNode\"><Properties><string Name=\"Name\" Value=\"Title\"/>"
               "<stringw Name=\"Text\" Value=\"%TitleName%\"/></Properties></SceneNode>\n"
               "  </SceneNode>\n</SceneNode>\n");
    // The button in ButtonScene.kscn asks for "menu_button" by name. The picture's path starts
    // from the scenes folder, hence the "../".
    data.write("scenes/TemplateCollectionMenu.kscn",
               "<?xml version=\"1.0\"?>\n<SceneNode Type=\"TemplateCollectionNode\">\n"
               "  <SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"menu_button\"/>"
               "<vector3d Name=\"Bounds\" Value=\"200;50;0\"/></Properties>\n"
               "    <SceneNode Type=\"SpriteNode\"><Properties><string Name=\"Name\" Value=\"Face\"/>"
               "<vector3d Name=\"Bounds\" Value=\"200;50;0\"/><int Name=\"ImageStretchX\" Value=\"1\"/>"
               "<int Name=\"ImageStretchY\" Value=\"1\"/>"
               "<atlasTexture Name=\"AtlasTexture\" Value=\"../images/bar.png\"/></Properties></SceneNode>\n"
               "  </SceneNode>\n</SceneNode>\n");
    // A game scene with one button, for the base scene's sounds.
    data.write("scenes/ButtonScene.kscn",
               "<?xml version=\"1.0\"?>\n<SceneNode Type=\"GLoadingLevelScene\">\n"
               "  <SceneNode Type=\"SceneNode\"><Properties><string Name=\"Name\" Value=\"Scene\"/>"
               "<vector3d Name=\"Bounds\" Value=\"1366;768;0\"/></Properties>\n"
               "    <SceneNode Type=\"ButtonNode\"><Properties><string Name=\"Name\" Value=\"Ok\"/>"
               "<vector3d Name=\"Position\" Value=\"400;300;1\"/><vector3d Name=\"Bounds\" Value=\"200;50;0\"/>"
               "<string Name=\"TemplateName\" Value=\"menu_button\"/></Properties></SceneNode>\n"
               "  </SceneNode>\n</SceneNode>\n");
    // No other collection is written here, and tests that count kept collections depend on the
    // rest being absent.
    data.write("atlasCollection/atlasCollectionMainMenu.xml",
               "<AtlasTextureCollection><a f=\"../images/bar.png\"/><t n=\"menu_bar\" r=\"0 0 16 16\"/>"
               "</AtlasTextureCollection>");
    data.writePng("fonts/page.png", 32, 32, ketra::video::SColor(255, 255, 255, 255));
    for (const char* font : {"font_dark", "Paltino_Linotype_bold", "Paltino_Linotype_regular", "Paltino_Linotype_white"})
        data.write(std::string("fonts/") + font + ".kfnt",
                   "<Font Type=\"Bitmap\"><Texture Filename=\"page.png\"/><c c=\"a\" r=\"0 0 10 20\"/></Font>");
    data.write("sounds/click.wav", silentWav(2205));
    // Both cues play the same 100 ms file (2205 samples at 22050 a second), so a test tells hover
    // from click by cue name, not by sound.
    data.write("sounds/SoundPack.xml", "<SoundPack>\n"
                                       "  <SoundCue Name=\"ButtonClick\" GroupID=\"0\"><Sound Filename=\"click.wav\"/>"
                                       "</SoundCue>\n"
                                       "  <SoundCue Name=\"Hit\" GroupID=\"0\"><Sound Filename=\"click.wav\"/>"
                                       "</SoundCue>\n"
                                       "</SoundPack>\n");
    data.write("strings/Dictionary.xml", "<?xml version=\"1.0\"?>\n<Dictionary>\n"
                                         "  <s n=\"TitleName\">Nimbara Test</s>\n</Dictionary>\n");
}
} // namespace game::test
