/*
 * Builds a notice dialog node by node in code, with no scene file: a veil, an edged panel, a text
 * and one button. createPlainNotice first looks for a usable font and gives up without one, then
 * makes the white picture for the rectangles and registers the button template, and only then
 * assembles the tree, because the nodes refer to all three. A missing white picture does not stop
 * it. The "Question" text gets no words here, so the caller has to fill it in.
 */
#include "game/shell/PlainNotice.h"

#include "engine/content/AtlasTexture.h"
#include "engine/content/ContentManager.h"
#include "engine/content/FontBase.h"
#include "engine/core/Logger.h"
#include "engine/device/KetraDevice.h"
#include "engine/gui/ButtonNode.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneNode.h"
#include "engine/scene/SpriteNode.h"
#include "engine/scene/TemplateCollectionNode.h"
#include "engine/scene/TextNode.h"
#include "engine/video/ImageBuffer.h"
#include "engine/video/ImageTexture.h"
#include "engine/video/Texture.h"
#include "engine/video/VideoDriver.h"
#include "game/shell/FileCheck.h"
#include "game/shell/GameController.h"
#include "game/shell/QuitScene.h"
#include "game/shell/ShellSupport.h"

using namespace ketra;

namespace game::shell
{
namespace
{
const char* const kPlainButtonTemplate = "plain_notice_button";
// The fonts the game keeps, the notice's own first.
const char16_t* const kFonts[] = {u"fonts/font_dark.kfnt", u"fonts/Paltino_Linotype_regular.kfnt",
                                  u"fonts/Paltino_Linotype_bold.kfnt", u"fonts/Paltino_Linotype_white.kfnt"};

const video::SColor kVeil(0x99, 0x10, 0x0c, 0x08);
const video::SColor kEdge(0xff, 0x5a, 0x3c, 0x22);
const video::SColor kPanel(0xff, 0xf2, 0xe6, 0xc8);
const video::SColor kButton(0xff, 0xf2, 0xb3, 0x3d);
// Every font is drawn in this colour: the white font too reads on the panel.
const video::SColor kInk(0xff, 0x30, 0x20, 0x10);

// The first of the game's fonts that is whole and, where pictures are
// drawn, has its pages.
core::ref_ptr<scene::CFontBase> usableFont(GGameController& game)
{
    content::CContentManager* content = game.getContentManager();
    for (const char16_t* name : kFonts)
    {
        const core::stringw file(name);
        // A true result from the check means the file has a problem, so the font is passed over
        // before it is loaded.
        if (game.getFileCheck().check(file, GFileCheck::FONT))
            continue;
        auto font = content->loadContent<scene::CFontBase>(content::CT_FONT, file, false);
        // A font that loads but has no glyphs could not write anything, so it counts as unusable.
        if (!font || font->getGlyphCount() == 0)
            continue;
        bool drawn = true;
        // One page without a driver texture rules the font out. Where the content manager makes no
        // image textures the loop does not run, and the font is accepted on its glyphs alone.
        for (u32 page = 0; page < font->getPageCount() && !content->makesNoImageTextures(); ++page)
            drawn = drawn && scene::driverTextureOf(font->getPage(static_cast<s32>(page))) != nullptr;
        if (drawn)
            return font;
    }
    return nullptr;
}

// One white picture the rectangles are drawn with, in their own colours;
// null where the driver makes no textures (nothing is drawn there).
core::ref_ptr<scene::SAtlasTexture> whitePicture(GGameController& game)
{
    CKetraDevice* device = game.getDevice();
    video::IVideoDriver* driver = device ? device->getVideoDriver() : nullptr;
    content::CContentManager* content = game.getContentManager();
    if (!driver || !content || content->makesNoImageTextures())
        return nullptr;
    const content::SContentRef ref(content, core::stringw(u"plain notice white"));
    auto image = core::adopt(new video::CImageBuffer(ref, video::ECF_A8R8G8B8, core::dimension2di(4, 4)));
    image->fill(video::SColor(0xff, 0xff, 0xff, 0xff));
    const auto texture = core::adopt(driver->createDeviceTexture(image.get()));
    if (!texture)
        return nullptr;
    const auto imageTexture = core::adopt(new scene::SImageTexture(ref, ref.getName(), texture.get()));
    // Between the middle pixels only: a stretched picture's filtering then
    // never reaches its edges (or the texture's padding).
    const f32 width = static_cast<f32>(texture->getSize().width);
    const f32 height = static_cast<f32>(texture->getSize().height);
    // Guards the divisions below against a texture that reports no size.
    if (width <= 0.0f || height <= 0.0f)
        return nullptr;
    // Covers the area from the centre of pixel 1 to the centre of pixel 2 on both axes. A texture
    // 4 wide gives 0.375 to 0.625; one padded to 8 gives 0.1875 to 0.3125, which is the same two
    // pixels.
    return core::adopt(new scene::SAtlasTexture(ref, imageTexture.get(),
                                                core::rectf(1.5f / width, 1.5f / height, 2.5f / width, 2.5f / height),
                                                core::vector2df(0.0f, 0.0f), core::vector2df(0.0f, 0.0f)));
}

// Creates a node without a parent, sets it up and then adds it. The local reference ends with the
// function, so the returned plain pointer relies on the parent keeping the node: use it only while
// the parent lives.
template <class T>
T* addNode(scene::CBaseNode* parent, scene::CSceneManager* manager, const char* name, const core::vector3df& position,
           const core::vector3df& bounds)
{
    auto node = core::adopt(new T(content::SContentRef(), nullptr, manager));
    node->setName(core::NameId(name));
    node->setPosition(position);
    node->setBounds(bounds);
    parent->addChild(node.get());
    return node.get();
}

scene::CSpriteNode* addRectangle(scene::CBaseNode* parent, scene::CSceneManager* manager, const char* name,
                                 const core::vector3df& position, const core::vector3df& bounds,
                                 scene::SAtlasTexture* white, video::SColor color)
{
    auto* rectangle = addNode<scene::CSpriteNode>(parent, manager, name, position, bounds);
    // The picture is only a few pixels in size, so it has to stretch on both axes to fill the
    // rectangle.
    rectangle->setImageStretchX(scene::CSpriteNode::STRETCH_TO_BOUNDS);
    rectangle->setImageStretchY(scene::CSpriteNode::STRETCH_TO_BOUNDS);
    rectangle->setAtlasTexture(white);
    // The picture is white, so the tint alone decides the colour and one picture serves all
    // rectangles.
    rectangle->setTintColor(color);
    return rectangle;
}

scene::CTextNode* addText(scene::CBaseNode* parent, scene::CSceneManager* manager, const char* name,
                          const core::vector3df& position, const core::vector3df& bounds, scene::CFontBase* font)
{
    auto* text = addNode<scene::CTextNode>(parent, manager, name, position, bounds);
    text->setFont(font);
    text->setHorizontalAlignment(2);
    text->setVerticalAlignment(2);
    text->setWordWrap(true);
    text->setTintColor(kInk);
    // Kept out of hit testing, since as a caption the text lies over the button's face.
    text->setCanBeHit(false);
    return text;
}

// The button's look, among the templates the scene manager gives: an edge,
// a face and the caption part "Text".
void provideButtonTemplate(scene::CSceneManager* manager, scene::SAtlasTexture* white, scene::CFontBase* font)
{
    scene::CTemplateCollectionNode* templates = manager->getTemplateCollection();
    // Makes repeated calls harmless: a second notice finds the template and adds nothing, so the
    // button keeps the picture and font of the first one.
    if (templates && templates->findTemplate(core::NameId(kPlainButtonTemplate)))
        return;
    core::ref_ptr<scene::CTemplateCollectionNode> own;
    if (!templates)
    {
        // The manager has no collection yet, so one is made here. The reference in "own" keeps it
        // alive until the manager is given it at the end, when the template is complete.
        own = core::adopt(new scene::CTemplateCollectionNode(content::SContentRef(), nullptr, manager));
        templates = own.get();
    }
    const core::vector3df size(160.0f, 48.0f, 0.0f);
    auto* look = addNode<scene::CBaseNode>(templates, manager, kPlainButtonTemplate, core::vector3df(), size);
    addRectangle(look, manager, "Edge", core::vector3df(), size, white, kEdge);
    // Set in by 3 on each side, which leaves the edge showing as a border: 160 - 6 = 154 and 48 -
    // 6 = 42.
    addRectangle(look, manager, "Face", core::vector3df(3.0f, 3.0f, 1.0f), core::vector3df(154.0f, 42.0f, 0.0f), white,
                 kButton);
    addText(look, manager, "Text", core::vector3df(0.0f, 0.0f, 2.0f), size, font);
    if (own)
        manager->setTemplateCollection(own.get());
}
} // namespace

// Returns null when there is no controller, manager, content manager or usable font, so the caller
// has to test the result. The notice comes back without a parent, and the returned reference is
// what keeps it alive.
core::ref_ptr<scene::CSceneNode> createPlainNotice(scene::CSceneManager* manager)
{
    GGameController* game = GGameController::getInstance();
    if (!game || !manager || !game->getContentManager())
        return nullptr;
    const auto font = usableFont(*game);
    if (!font)
    {
        CLogger::getInstance()->log("No font of the game can be used: a notice cannot be written", LOG_ERROR);
        return nullptr;
    }
    const auto white = whitePicture(*game);
    provideButtonTemplate(manager, white.get(), font.get());

    // In the places of the notice scene's nodes, over everything else.
    auto notice = core::adopt(new GQuitScene(content::SContentRef(), nullptr, manager));
    notice->setName(core::NameId("NoticeScene"));
    notice->setPosition(core::vector3df(0.0f, 0.0f, 30000.0f));
    notice->setBounds(core::vector3df(kDesignWidth, kDesignHeight, 0.0f));
    auto* root = addNode<scene::CSceneNode>(notice.get(), manager, "Scene", core::vector3df(),
                                            core::vector3df(kDesignWidth, kDesignHeight, 0.0f));
    // The three rectangles take no hits and neither does the text, which leaves the button as the
    // one node under the root whose hit setting is not switched off.
    addRectangle(root, manager, "Veil", core::vector3df(), core::vector3df(kDesignWidth, kDesignHeight, 0.0f),
                 white.get(), kVeil)
        ->setCanBeHit(false);
    addRectangle(root, manager, "Edge", core::vector3df(259.0f, 170.0f, 1.0f), core::vector3df(848.0f, 428.0f, 0.0f),
                 white.get(), kEdge)
        ->setCanBeHit(false);
    // Lies 4 inside the edge on each side: 259 + 4 = 263 across, and 848 - 8 = 840 wide.
    addRectangle(root, manager, "Panel", core::vector3df(263.0f, 174.0f, 2.0f), core::vector3df(840.0f, 420.0f, 0.0f),
                 white.get(), kPanel)
        ->setCanBeHit(false);
    addText(root, manager, "Question", core::vector3df(303.0f, 204.0f, 3.0f), core::vector3df(760.0f, 290.0f, 0.0f),
            font.get());
    // Centred on the panel: 263 + 840 / 2 and 603 + 160 / 2 both give 683. It ends at 516 + 48 =
    // 564, 30 above the panel's lower side at 594, and the question ends 22 above it at 494.
    auto* button = addNode<scene::CButtonNode>(root, manager, "NoButton", core::vector3df(603.0f, 516.0f, 4.0f),
                                               core::vector3df(160.0f, 48.0f, 0.0f));
    button->setTemplateName(core::NameId(kPlainButtonTemplate));
    const core::stringw ok = dictionaryText("Dialog_Ok");
    // A result equal to the key itself is taken to mean that the dictionary has no such entry, and
    // a plain "OK" is shown instead.
    button->setText(escapeDictionaryText(ok == core::stringw(u"Dialog_Ok") ? core::stringw(u"OK") : ok));
    // Comes after the last node is added: scenes such as the map and the options look up their
    // children by name in onLoaded, so the tree has to be complete by then.
    notice->onLoaded();
    return notice;
}
} // namespace game::shell
