/*
 * Declares the XML content processors for scene trees, fonts and atlas texture collections. The
 * value of getType tells them apart, while load and save do the file work for that type. None of
 * them reacts to cached content events.
 */
#pragma once

#include "engine/content/ContentProcessor.h"

namespace ketra::scene
{
// Only pointers to the factory are used in this header, so the full class is not needed.
class CNodeFactory;
}

namespace ketra::content
{
// 'snod': the root node of a scene file, built through the node factory.
class CSceneNodeProcessor : public CXmlContentProcessor
{
public:
    // The factory is not counted: the engine registry owns it until exit.
    CSceneNodeProcessor(io::IFileSystem* fileSystem, scene::CNodeFactory* factory)
        : CXmlContentProcessor(fileSystem), m_nodeFactory(factory)
    {
    }
    u32 getType() const override { return CT_SCENE_NODE; }
    IContentObject* load(CContentManager* manager, io::IReadFile* file, const SContentRef& ref) override;
    bool save(CContentManager* manager, IContentObject* object, io::IWriteFile* file, void* parameter) override;
    void onCachedContentEvent(CEvent*, ContentCacheMap&) override {}

    scene::CNodeFactory* getNodeFactory() const { return m_nodeFactory; }

private:
    // Passed on by each load, so it has to outlive this processor.
    scene::CNodeFactory* m_nodeFactory;
};

// 'font': bitmap fonts.
class CFontProcessor : public CXmlContentProcessor
{
public:
    explicit CFontProcessor(io::IFileSystem* fileSystem) : CXmlContentProcessor(fileSystem)
    {
        // Set in the body because an inherited member cannot be named in this constructor's
        // initializer list.
        m_categoryMask = EC_SYSTEM;
    }
    u32 getType() const override { return CT_FONT; }
    IContentObject* load(CContentManager* manager, io::IReadFile* file, const SContentRef& ref) override;
    // Fonts are read only: every call reports failure and leaves the file untouched.
    bool save(CContentManager*, IContentObject*, io::IWriteFile*, void*) override { return false; }
    void onCachedContentEvent(CEvent*, ContentCacheMap&) override {}
};

// 'atxc': atlas texture collections.
class CAtlasTextureCollectionProcessor : public CXmlContentProcessor
{
public:
    using CXmlContentProcessor::CXmlContentProcessor;
    u32 getType() const override { return CT_ATLAS_COLLECTION; }
    IContentObject* load(CContentManager* manager, io::IReadFile* file, const SContentRef& ref) override;
    bool save(CContentManager* manager, IContentObject* object, io::IWriteFile* file, void* parameter) override;
    void onCachedContentEvent(CEvent*, ContentCacheMap&) override {}
};
} // namespace ketra::content
