#include <gtest/gtest.h>

#include <string>

#include "ChildProcess.h"

using ketra::test::ChildProcess;

namespace
{
// A line the child writes in pieces, with a pause between them longer than
// each read's limit, is still answered whole; the reads that run out of time
// meanwhile answer empty lines, and the text left at the end of the output
// comes as the last line.
TEST(ChildProcess, ALineWrittenInPiecesIsReadWhole)
{
    ChildProcess child;
    ASSERT_TRUE(child.start("/bin/sh", {"-c", "printf r; sleep 0.5; printf 'eady\\nend'"}));
    std::string line;
    int emptyReads = 0;
    while (line.empty() && emptyReads < 1000)
    {
        line = child.readLine(50);
        if (line.empty())
            ++emptyReads;
    }
    EXPECT_EQ(line, "ready");
    EXPECT_GT(emptyReads, 0);
    std::string last;
    for (int i = 0; i < 1000 && last.empty(); ++i)
        last = child.readLine(50);
    EXPECT_EQ(last, "end");
    EXPECT_NE(child.wait(60000), -1);
}
} // namespace
