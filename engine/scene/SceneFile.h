#pragma once

#include "engine/core/ContentRef.h"
#include "engine/core/String.h"

namespace ketra
{
class CPropertyContainer;
namespace io
{
class IXmlReader;
class IXmlWriter;
class IWriteFile;
} // namespace io
namespace content
{
class CContentManager;
}
} // namespace ketra

namespace ketra::scene
{
class CBaseNode;
class CNodeFactory;

// Scene files: XML trees of "SceneNode" elements, each with its class
// ("Type", tried after "ClassOverride"), its "Properties", its "States", the
// atlas collections it "Uses" and its children, or a "File" attribute that
// stands for the whole tree of another scene file.  Names inside a file are
// relative to that file: whoever reads a file pushes its name on the
// content manager's base directories first.

// Reads the content of the node's element; the reader stands just after
// the node's start tag.  Children are created through the factory.  Calls
// onLoaded on every node read, children first.  False only for a null node
// or reader.
bool readSceneNode(CBaseNode* node, io::IXmlReader* reader, CNodeFactory* factory);

// Writes the node's element and its subtree ("Type" only: a tree read from
// several files is written as one).  Unlisted nodes are not written.
void writeSceneNode(CBaseNode* node, io::IXmlWriter* writer);

// The base node's values in scene files, each only when it differs from
// its default.
void saveBaseNodeProperties(const CBaseNode* node, CPropertyContainer* container);
// Reads the base node's values that the container holds; a value of
// another type reads as that type's zero.
void loadBaseNodeProperties(CBaseNode* node, const CPropertyContainer* container);

// Parts of reading and writing a node, on the element they are named after.
void readSceneUses(CBaseNode* node, io::IXmlReader* reader);
void readSceneStates(CBaseNode* node, io::IXmlReader* reader);
void writeSceneStates(const CBaseNode* node, io::IXmlWriter* writer);

// A whole scene file: the root is made from the first "SceneNode" element
// with the file's content reference and read while the file's name is the
// content manager's base directory.  Null (and a log line) when the file
// has no node of a registered class.
CBaseNode* loadSceneTree(content::CContentManager* manager, io::IXmlReader* reader, CNodeFactory* factory,
                         const content::SContentRef& ref, const core::stringw& fileName);
// Writes the XML header and the tree; false without a writer.
bool saveSceneTree(content::CContentManager* manager, CBaseNode* node, io::IXmlWriter* writer,
                   const core::stringw& fileName);
} // namespace ketra::scene
