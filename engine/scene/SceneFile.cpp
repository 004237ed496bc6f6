/*
 * Reads and writes scene trees as XML. loadSceneTree makes the root and sends the reader into it;
 * readSceneNode then walks one node's element and hands each part to its own function, while child
 * elements become nodes that read on from the same reader. Because the reader's position is
 * shared, each step has to leave it at the end of its own element, or the caller would take
 * foreign tags for its own. Two static values, the nesting depth and the list of files in read,
 * span the whole recursion, included files too.
 */
#include "engine/scene/SceneFile.h"

#include "engine/content/ContentManager.h"
#include "engine/core/Logger.h"
#include "engine/core/PropertyContainer.h"
#include "engine/core/PropertyDataValues.h"
#include "engine/io/PathUtil.h"
#include "engine/core/XmlReader.h"
#include "engine/core/XmlWriter.h"
#include "engine/scene/ActionAnimator.h"
#include "engine/scene/Animator.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/NodeFactory.h"
#include "engine/core/RefPtr.h"

namespace ketra::scene
{
namespace
{
const core::stringw kSceneNode(u"SceneNode");
const core::stringw kUses(u"Uses");
const core::stringw kProperties(u"Properties");
const core::stringw kStates(u"States");
const core::stringw kState(u"State");
const core::stringw kAtlasCollection(u"AtlasTextureCollection");
const core::stringw kChildFileAttribute(u"File");
const core::stringw kClassOverrideAttribute(u"ClassOverride");
const core::stringw kNodeTypeAttribute(u"Type");
const core::stringw kUsesValueAttribute(u"Value");

constexpr f32 kVectorTolerance = 1e-6f;

// Node elements nested deeper than this are skipped: each level is a call
// of its own, and a hostile file must not run the stack out.
constexpr u32 kMaxNodeDepth = 256;
// The number of readSceneNode calls now running, included files counted in: the root's call makes
// it 1, and readChild takes no more children once it is 256.
u32 s_nodeDepth = 0;

// Scene files being read right now, outermost first, as absolute names: a
// file that includes itself, directly or through others, would otherwise be
// read again and again until the stack runs out.  Main thread only.
core::array<core::stringw>& filesInRead()
{
    static core::array<core::stringw> files;
    return files;
}

// Entries and searches both pass through here, since the list is compared by absolute name.
core::stringw comparableName(const core::stringw& name)
{
    return core::getAbsolutePath(name);
}

// Keeps a file on the list of files in read for one scope.
class CFileInRead
{
public:
    explicit CFileInRead(const core::stringw& name) : m_active(!name.empty())
    {
        if (m_active)
            filesInRead().push_back(comparableName(name));
    }
    // Guards end in the reverse order of their making, so the last entry is this guard's own. One
    // file may be listed twice, by readChild and by its root's readSceneNode; the search only asks
    // whether it is there.
    ~CFileInRead()
    {
        if (m_active && !filesInRead().empty())
            filesInRead().erase(filesInRead().size() - 1);
    }
    CFileInRead(const CFileInRead&) = delete;
    CFileInRead& operator=(const CFileInRead&) = delete;

private:
    // Keeps the guard of a nameless node, which added nothing, from removing another guard's
    // entry.
    bool m_active;
};

bool isFileInRead(const core::stringw& name)
{
    return filesInRead().linear_search(comparableName(name)) >= 0;
}

// Moves the reader past the end of the element it stands on.
void skipElement(io::IXmlReader* reader)
{
    // An empty element has no end tag; looking for one would swallow what follows it.
    if (reader->isEmptyElement())
        return;
    // Counts the open elements. Take an A that holds an empty B and a C with an end tag: B leaves
    // the count at 1, C raises it to 2, C's end brings it back to 1 and A's end to 0, where the
    // reader stops. Input that ends early ends the loop too.
    u32 depth = 1;
    while (reader->read())
    {
        const io::XmlNodeType type = reader->getNodeType();
        if (type == io::EXN_ELEMENT && !reader->isEmptyElement())
            ++depth;
        else if (type == io::EXN_ELEMENT_END && --depth == 0)
            return;
    }
}

bool isElementEnd(io::IXmlReader* reader, const core::stringw& name)
{
    return reader->getNodeType() == io::EXN_ELEMENT_END && reader->getNodeName() == name;
}

bool differs(const core::vector3df& value, const core::vector3df& fallback)
{
    return !value.equals(fallback, kVectorTolerance);
}

void readProperties(CBaseNode* node, io::IXmlReader* reader)
{
    // The element is collected whole before the node sees any of it, so the node can ask for its
    // values in its own order.
    const auto container = core::adopt(new CPropertyContainer(node->getContentManager()));
    container->load(reader, true, kProperties);
    node->loadProperties(container.get());
}

// A child element: another file's tree or a node of a registered class.
void readChild(CBaseNode* node, io::IXmlReader* reader, CNodeFactory* factory)
{
    content::CContentManager* manager = node->getContentManager();
    if (!reader->getAttributeValue(kChildFileAttribute).empty())
    {
        // Kept: the reader moves on past the element.
        const core::stringw file = reader->getAttributeValue(kChildFileAttribute);
        // Stands for the whole other tree: its own content is not read.
        skipElement(reader);
        if (!manager)
            return;
        if (s_nodeDepth >= kMaxNodeDepth)
        {
            logLine("Scene nodes nested too deep, skipped.", LOG_WARNING);
            return;
        }
        // The search needs the resolved name. If A includes B and B includes A, the list holds A
        // and B when B's reference is met, so A is found on it and the reference is skipped.
        const core::stringw resolved = manager->resolveFromBaseDirectory(file);
        if (isFileInRead(resolved))
        {
            logLine(core::stringw(u"Scene file includes itself, skipped: ") + resolved, LOG_WARNING);
            return;
        }
        CFileInRead guard(resolved);
        // The local reference keeps the loaded tree alive until it has been added. Content that is
        // null or not a node fails the cast and adds nothing.
        const auto object = manager->loadContent(content::CT_SCENE_NODE, file, true);
        if (CBaseNode* child = dynamic_cast<CBaseNode*>(object.get()))
            node->addChild(child);
        return;
    }

    // The same limit as for files above, but here the element's content still lies ahead of the
    // reader and has to be skipped as well.
    if (s_nodeDepth >= kMaxNodeDepth)
    {
        logLine("Scene nodes nested too deep, skipped.", LOG_WARNING);
        skipElement(reader);
        return;
    }
    // Both stay valid until the reader moves on, which only the child's
    // own reading does.
    const core::stringw& classOverride = reader->getAttributeValue(kClassOverrideAttribute);
    const core::stringw& type = reader->getAttributeValue(kNodeTypeAttribute);
    const content::SContentRef ref(manager, core::emptyStringW());
    core::ref_ptr<CBaseNode> child;
    // ClassOverride wins when the factory knows it; an unregistered one falls back to Type.
    if (factory && !classOverride.empty())
        child = core::adopt(factory->createNode(classOverride, ref));
    if (factory && !child)
        child = core::adopt(factory->createNode(type, ref));
    if (!child)
    {
        // Skipped whole: its values must not land on the parent, nor may its
        // end tag close the parent.
        logLine(core::stringw(u"Scene node of an unknown class skipped: ") + type, LOG_WARNING);
        skipElement(reader);
        return;
    }
    // Added before it is read, so the child already has its parent while its content is read and
    // onLoaded runs.
    node->addChild(child.get());
    // An empty element must not go through deserialize: the next end tag in the file belongs to
    // the parent, and the child would take it for its own.
    if (reader->isEmptyElement())
        child->onLoaded(); // a node without content ends with its tag
    else
        child->deserialize(reader, factory);
}
} // namespace

// Children and skipped elements use up their own end tags, so the first SceneNode end tag this
// loop meets closes this node. Input that ends early also leaves the loop: the node keeps what was
// read, onLoaded still runs and the result is true.
bool readSceneNode(CBaseNode* node, io::IXmlReader* reader, CNodeFactory* factory)
{
    if (!node || !reader)
        return false;
    // A root read from a file carries the file's name: it counts as being
    // read while its tree is.
    CFileInRead guard(node->getContentName());
    ++s_nodeDepth;
    // Held: handlers reached while reading may let go of the node.
    const auto held = core::share(node);
    while (reader->read())
    {
        const io::XmlNodeType type = reader->getNodeType();
        if (type == io::EXN_ELEMENT_END)
        {
            if (reader->getNodeName() == kSceneNode)
                break;
            continue;
        }
        if (type != io::EXN_ELEMENT)
            continue;
        // A reference into the reader: good for these comparisons, but not to be used once a
        // branch has moved the reader on.
        const core::stringw& name = reader->getNodeName();
        if (name == kUses)
            readSceneUses(node, reader);
        else if (name == kProperties)
            readProperties(node, reader);
        else if (name == kStates)
            readSceneStates(node, reader);
        else if (name == kSceneNode)
            readChild(node, reader, factory);
        // Elements of other names are passed over; their content is met by
        // this loop.
    }
    --s_nodeDepth;
    node->onLoaded();
    return true;
}

void readSceneUses(CBaseNode* node, io::IXmlReader* reader)
{
    // An empty Uses has no end tag to stop at; the loop would run on through the rest of the file.
    if (!node || !reader || reader->isEmptyElement())
        return;
    content::CContentManager* manager = node->getContentManager();
    while (reader->read())
    {
        if (isElementEnd(reader, kUses))
            break;
        if (reader->getNodeType() != io::EXN_ELEMENT || reader->getNodeName() != kAtlasCollection)
            continue;
        const core::stringw value = reader->getAttributeValue(kUsesValueAttribute);
        if (!manager || value.empty())
            continue;
        // Loading puts the collection's atlas textures into the cache, where
        // nodes find them by name; the reference loading gives is let go.
        const auto loaded = manager->loadContent(content::CT_ATLAS_COLLECTION, value, true);
    }
}

void readSceneStates(CBaseNode* node, io::IXmlReader* reader)
{
    if (!node || !reader)
        return;
    // Cleared even for an empty element: an empty States removes the states the node already had,
    // while a node whose element has no States keeps them.
    node->clearStates();
    if (reader->isEmptyElement())
        return;
    while (reader->read())
    {
        if (isElementEnd(reader, kStates))
            break;
        if (reader->getNodeType() != io::EXN_ELEMENT)
            continue;
        const core::stringw& name = reader->getNodeName();
        if (name == kProperties)
        {
            const auto container = core::adopt(new CPropertyContainer(node->getContentManager()));
            container->load(reader, true, kProperties);
            // The default state can also stand in the node's own Properties, which is where saving
            // puts it. Elements are handled in file order, so the later of the two wins.
            if (container->contains("DefaultState"))
                node->setDefaultState(CPropertyContainer::nameIdValueOf(container->get("DefaultState")));
        }
        else if (name == kState)
        {
            // The new animator's reference is adopted here, so one that addState turns down is
            // released at the end of the scope.
            const auto animator = core::adopt(readStateElement(reader, node));
            // A name already taken keeps its first state.
            if (animator)
                node->addState(animator.get());
        }
    }
}

// Without states nothing is written, not even an empty element, which on reading would clear
// whatever states the node has by then.
void writeSceneStates(const CBaseNode* node, io::IXmlWriter* writer)
{
    if (!node || !writer || node->getStateCount() == 0)
        return;
    writer->writeElement(kStates.c_str(), false);
    writer->writeLineBreak();
    const auto& states = node->getStates();
    for (auto it = states.begin(); it != states.end(); ++it)
        writeStateElement(it->getValue().get(), writer);
    writer->writeClosingTag(kStates.c_str());
    writer->writeLineBreak();
}

// An unlisted node returns before its children are reached, so its whole subtree is left out.
// Properties and states go out ahead of the children; since reading follows the file, a node has
// its values and states before its first child is made.
void writeSceneNode(CBaseNode* node, io::IXmlWriter* writer)
{
    if (!node || !writer || node->isUnlisted())
        return;
    writer->writeElement(kSceneNode.c_str(), false, u"Type", node->getTypeName().c_str());
    writer->writeLineBreak();
    // A node that saves no values, such as one with nothing but defaults, gets no Properties
    // element.
    const auto container = core::adopt(new CPropertyContainer(node->getContentManager()));
    node->saveProperties(container.get());
    if (container->getCount() > 0)
        container->save(writer, false, kProperties, true);
    writeSceneStates(node, writer);
    for (u32 i = 0; i < node->getChildCount(); ++i)
        node->getChild(i)->serialize(writer);
    writer->writeClosingTag(kSceneNode.c_str());
    writer->writeLineBreak();
}

// Loading leaves a value alone when the container lacks it, so each default tested here must equal
// what a new node starts with; if the two drift apart, saved scenes come back different. Bounds of
// (100, 100, 0), for instance, are left out and have to be what a fresh node has.
void saveBaseNodeProperties(const CBaseNode* node, CPropertyContainer* container)
{
    if (!node || !container)
        return;
    if (!node->getName().isEmpty())
        container->setString("Name", node->getName().getText());
    if (!node->isVisible())
        container->setBool("Visible", false);
    if (differs(node->getPosition(), core::vector3df(0.0f, 0.0f, 0.0f)))
        container->setVector3d("Position", node->getPosition());
    if (differs(node->getRotation(), core::vector3df(0.0f, 0.0f, 0.0f)))
        container->setVector3d("Rotation", node->getRotation());
    if (differs(node->getScale(), core::vector3df(1.0f, 1.0f, 1.0f)))
        container->setVector3d("Scale", node->getScale());
    if (differs(node->getBoundsRef(), core::vector3df(100.0f, 100.0f, 0.0f)))
        container->setVector3d("Bounds", node->getBoundsRef());
    // Compared exactly, unlike the vectors above: a pivot of 0.0000001 is written.
    const core::vector2df& pivot = node->getPivotPoint();
    if (pivot.x != 0.0f || pivot.y != 0.0f)
        container->setVector2d("PivotPoint", pivot);
    if (node->getTintColor().color != 0xFFFFFFFFu)
        container->setColor("TintColor", node->getTintColor());
    // Goes out as a signed number and is cast back on loading, which keeps all 32 bits.
    if (node->getLayout() != 0)
        container->setInt("NodeLayout", static_cast<s32>(node->getLayout()));
    if (!node->getDefaultState().isEmpty())
        container->setString("DefaultState", node->getDefaultState().getText());
    if (node->isChildrenClipped())
        container->setBool("ChildrenClipped", true);
    if (!node->canBeHit())
        container->setBool("CanBeHit", false);
    if (node->isDebugDataVisible())
        container->setBool("DebugDataVisible", true);
    if (node->getBubbleStateEvents())
        container->setBool("BubbleAnimStateEvents", true);
}

// The setters run in this fixed order, whatever order the file has. Values the container lacks are
// not reset, so a partial container can be laid over a node that is already set up.
void loadBaseNodeProperties(CBaseNode* node, const CPropertyContainer* container)
{
    if (!node || !container)
        return;
    const CPropertyContainer& c = *container;
    if (c.contains("Name"))
        node->setName(CPropertyContainer::nameIdValueOf(c.get("Name")));
    if (c.contains("Visible"))
        node->setVisible(c.getBool("Visible"));
    if (c.contains("Position"))
        node->setPosition(c.getVector3d("Position"));
    if (c.contains("Rotation"))
        node->setRotation(c.getVector3d("Rotation"));
    if (c.contains("Scale"))
        node->setScale(c.getVector3d("Scale"));
    if (c.contains("Bounds"))
        node->setBounds(c.getVector3d("Bounds"));
    if (c.contains("PivotPoint"))
        node->setPivotPoint(c.getVector2d("PivotPoint"));
    if (c.contains("TintColor"))
        node->setTintColor(c.getColor("TintColor"));
    if (c.contains("NodeLayout"))
        node->setLayout(static_cast<u32>(c.getInt("NodeLayout")));
    if (c.contains("DefaultState"))
        node->setDefaultState(CPropertyContainer::nameIdValueOf(c.get("DefaultState")));
    if (c.contains("CanBeHit"))
        node->setCanBeHit(c.getBool("CanBeHit"));
    if (c.contains("BubbleAnimStateEvents"))
        node->setBubbleStateEvents(c.getBool("BubbleAnimStateEvents"));
    if (c.contains("ChildrenClipped"))
        node->setChildrenClipped(c.getBool("ChildrenClipped"));
    if (c.contains("DebugDataVisible"))
        node->setDebugDataVisible(c.getBool("DebugDataVisible"));
}

// Elements before the first SceneNode are passed over. Only that first one is tried: if neither of
// its attributes names a registered class, the search ends. The root goes out with the reference
// the factory gave it, which the caller owns.
CBaseNode* loadSceneTree(content::CContentManager* manager, io::IXmlReader* reader, CNodeFactory* factory,
                         const content::SContentRef& ref, const core::stringw& fileName)
{
    if (!reader || !factory)
        return nullptr;
    while (reader->read())
    {
        if (reader->getNodeType() == io::EXN_ELEMENT_END && reader->getNodeName() == kSceneNode)
            break;
        if (reader->getNodeType() != io::EXN_ELEMENT || reader->getNodeName() != kSceneNode)
            continue;
        const core::stringw& classOverride = reader->getAttributeValue(kClassOverrideAttribute);
        CBaseNode* root = classOverride.empty() ? nullptr : factory->createNode(classOverride, ref);
        if (!root)
            root = factory->createNode(reader->getAttributeValue(kNodeTypeAttribute), ref);
        if (!root)
            break;
        // Included files push their own names on top while the root is read, so push and pop have
        // to stay paired.
        if (manager)
            manager->pushBaseDirectory(fileName);
        if (reader->isEmptyElement())
            root->onLoaded();
        else
            root->deserialize(reader, factory);
        if (manager)
            manager->popBaseDirectory();
        return root;
    }
    logLine(core::stringw(u"Scene file has no node of a known class: ") + fileName, LOG_WARNING);
    return nullptr;
}

// A null node still gives the header and the result true.
bool saveSceneTree(content::CContentManager* manager, CBaseNode* node, io::IXmlWriter* writer,
                   const core::stringw& fileName)
{
    if (!writer)
        return false;
    writer->writeXMLHeader();
    if (manager)
        manager->pushBaseDirectory(fileName);
    if (node)
        node->serialize(writer);
    if (manager)
        manager->popBaseDirectory();
    return true;
}
} // namespace ketra::scene
