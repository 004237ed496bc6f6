#pragma once

#include "engine/core/RefPtr.h"
#include "engine/io/ReadFile.h"

namespace ketra::io
{
// A read-only window of another file.  Every read seeks the parent first,
// so windows may share their parent (from one thread at a time).
class CRangeReadFile : public IReadFile
{
public:
    CRangeReadFile(const core::stringw& fileName, IReadFile* parent, s32 start, s32 length);
    ~CRangeReadFile() override;

    s32 read(void* buffer, u32 sizeToRead) override;
    bool seek(s32 finalPos, bool relativeMovement = false) override;
    s32 getSize() const override;
    s32 getPos() const override;
    const core::stringw& getFileName() const override;

private:
    core::stringw m_fileName;
    s32 m_start;
    s32 m_end;
    s32 m_position = 0;
    core::ref_ptr<IReadFile> m_parent;
};
} // namespace ketra::io
