/*
 * Lets content tests run a content manager over small text files on disk. A test writes files
 * through the data folder, registers processors and asks the manager for content; the processor
 * reads the text, fetches the fonts it names through the same manager, and returns an object whose
 * text, source and fonts can be checked. The live count and the event order are static, so they
 * carry over between tests in one process. The data folder changes the working folder of the whole
 * process and must outlive the work on its files.
 */
#pragma once

// Test content, processors and a temporary data folder shared by the
// content tests.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/content/ContentManager.h"
#include "engine/content/ContentProcessor.h"
#include "engine/content/ContentProcessorsManager.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Utf8.h"
#include "engine/io/ReadFile.h"
#include "engine/io/Win32FileSystem.h"

namespace ketra::content::test
{
// Content whose text is the file's text.  Lines "use <name>" request a font
// through the manager with the name resolved against the file being read;
// the results are kept.
class CTestContent : public IContentObject
{
public:
    CTestContent(const SContentRef& ref, u32 type, u32 flags, const std::string& text)
        : IContentObject(ref, flags), m_type(type), m_text(text)
    {
        ++s_alive;
    }
    ~CTestContent() override
    {
        // The held contents are released before the count drops, so those that die here have
        // already counted themselves out.
        m_used.clear();
        --s_alive;
    }

    u32 getContentType() const override { return m_type; }
    IContentObject* cloneContent() override
    {
        // The clone goes through the constructor, so it counts as alive too. Its fonts are shared,
        // not cloned: both objects hold references to the same ones.
        CTestContent* clone = new CTestContent(getContentRef(), m_type, getContentFlags(), m_text);
        clone->m_openedFrom = m_openedFrom;
        for (u32 i = 0; i < m_used.size(); ++i)
            clone->m_used.push_back(m_used[i]);
        return clone;
    }

    const std::string& getText() const { return m_text; }
    const core::stringw& getOpenedFrom() const { return m_openedFrom; }
    const core::array<core::ref_ptr<IContentObject>>& getUsed() const { return m_used; }

    static inline s32 s_alive = 0;

private:
    friend class CTestProcessor;
    u32 m_type;
    std::string m_text;
    core::stringw m_openedFrom;
    core::array<core::ref_ptr<IContentObject>> m_used;
};

class CTestProcessor : public IContentProcessor
{
public:
    CTestProcessor(u32 type, u32 flags, s32 priority = 0) : m_type(type), m_flags(flags), m_priority(priority) {}

    s32 getPriority() const override { return m_priority; }
    u32 getType() const override { return m_type; }

    IContentObject* load(CContentManager* manager, io::IReadFile* file, const SContentRef& ref) override
    {
        ++loads;
        std::string text(static_cast<size_t>(file->getSize()), '\0');
        file->read(text.data(), static_cast<u32>(text.size()));
        // A text starting with "broken" makes the load fail. The attempt is already counted in
        // loads, but no object exists and no base directory is pushed yet, so there is nothing to
        // undo.
        if (text.rfind("broken", 0) == 0)
            return nullptr;
        CTestContent* object = new CTestContent(ref, m_type, m_flags, text);
        // Kept beside the reference because the manager may open a file under another name than
        // the one requested.
        object->m_openedFrom = file->getFileName();
        // Names in the text resolve against this file until the pop below. A nested load by this
        // class pushes and pops its own in between, so the pair must stay balanced: a return added
        // inside the loop would leave a stale directory behind.
        manager->pushBaseDirectory(file->getFileName());
        size_t start = 0;
        // For "a\nuse b" (7 characters) the first line ends at 1 and start becomes 2; no further
        // newline is found, so end is 7, the line is "use b" and the name is "b". Then start is 8
        // and the loop ends.
        while (start < text.size())
        {
            size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            const std::string line = text.substr(start, end - start);
            if (line.rfind("use ", 0) == 0)
            {
                const core::stringw name = core::utf8ToWide(line.substr(4).c_str());
                // A font that can't be had gives null and is skipped, so m_used may be shorter
                // than the number of "use" lines.
                if (auto used = core::adopt(manager->getContent(CT_FONT, name, true)))
                    object->m_used.push_back(std::move(used));
            }
            start = end + 1;
        }
        manager->popBaseDirectory();
        return object;
    }

    bool save(CContentManager*, IContentObject*, io::IWriteFile*, void*) override { return m_saveResult; }

    void onCachedContentEvent(CEvent* event, ContentCacheMap& cached) override
    {
        events.push_back(event->getTypeId());
        lastCachedCount = cached.size();
        order.push_back(m_type);
    }

    s32 loads = 0;
    bool m_saveResult = true;
    core::array<s32> events;
    u32 lastCachedCount = 0;
    // One list for all processors, so a test can see in which order they were called. Entries stay
    // until a test clears them.
    static inline core::array<u32> order;

private:
    u32 m_type;
    u32 m_flags;
    s32 m_priority;
};

// Serves a fixed set of processors (the real manager builds its own ten).
class CTestProcessorsManager : public IContentProcessorsManager
{
public:
    IContentProcessor* getProcessor(u32 type) const override
    {
        for (u32 i = 0; i < m_processors.size(); ++i)
            if (m_processors[i]->getType() == type)
                return m_processors[i].get();
        return nullptr;
    }
    void registerProcessor(IContentProcessor* processor) override
    {
        // The first processor of a type wins; null and later ones of that type are ignored.
        if (processor && !getProcessor(processor->getType()))
            m_processors.push_back(core::share(processor));
    }

private:
    core::array<core::ref_ptr<IContentProcessor>> m_processors;
};

// A data folder of the test's own, made the working folder: content names
// are relative to it.
class CDataFolder
{
public:
    explicit CDataFolder(const std::string& name)
    {
        // Named after the running test too: tests run in parallel in one
        // working folder.
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        std::string folder = "content-data-" + name;
        if (test)
            folder += std::string("-") + test->test_suite_name() + "-" + test->name();
        // The path is made absolute before the working folder changes, so it still holds
        // afterwards. Leftovers of an earlier run are removed first.
        m_root = std::filesystem::current_path() / folder;
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root);
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(m_root);
    }
    ~CDataFolder()
    {
        // The working folder is restored first, because Windows doesn't remove a folder that is
        // some process's current one. Nested data folders must end in reverse order.
        std::filesystem::current_path(m_previous);
        std::filesystem::remove_all(m_root);
    }

    void write(const std::string& path, const std::string& text) const
    {
        const std::filesystem::path full = m_root / path;
        std::filesystem::create_directories(full.parent_path());
        // Binary mode keeps "\n" as one byte, so sizes match the given text. The temporary stream
        // closes at the end of the statement, so the file is complete when write returns.
        std::ofstream(full, std::ios::binary) << text;
    }
    void remove(const std::string& path) const { std::filesystem::remove(m_root / path); }
    bool exists(const std::string& path) const { return std::filesystem::exists(m_root / path); }

private:
    std::filesystem::path m_root;
    std::filesystem::path m_previous;
};

// The engine's file system over the working folder.
inline io::IFileSystem* makeTestFileSystem()
{
    // The caller owns the new object and adopts it into a ref_ptr.
    return new io::CWin32FileSystem();
}

inline core::stringw w(const char* text)
{
    return core::utf8ToWide(text);
}
} // namespace ketra::content::test
