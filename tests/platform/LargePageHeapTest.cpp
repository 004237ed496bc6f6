#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "engine/platform/LargePageHeap.h"

using namespace ketra::platform;

namespace
{
// Whether the mapping holding the address may be backed with large pages,
// as the system's own account of the process says; -1 when it does not say.
int largePagesEligible(const void* address)
{
    std::ifstream maps("/proc/self/smaps");
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(address);
    std::string line;
    bool inside = false;
    while (std::getline(maps, line))
    {
        std::uintptr_t begin = 0, end = 0;
        char dash = 0;
        std::istringstream head(line);
        if (head >> std::hex >> begin >> dash >> end && dash == '-')
        {
            inside = begin <= at && at < end;
            continue;
        }
        if (inside && line.rfind("THPeligible:", 0) == 0)
            return std::atoi(line.c_str() + std::strlen("THPeligible:"));
    }
    return -1;
}

bool systemOffersLargePages()
{
    std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string text;
    std::getline(setting, text);
    return text.find("[never]") == std::string::npos && !text.empty();
}
} // namespace

// A worker's picture-sized blocks, after it prepared its own heap, lie
// where the system may use large pages: from the C library's heap, or, under
// the address checker, each as its allocator maps it.
TEST(LargePageHeap, AWorkersLargeBlocksMayUseLargePages)
{
    if (!systemOffersLargePages())
        GTEST_SKIP() << "the system offers no large pages";
    int eligible = -2;
    std::thread worker([&] {
        prepareThreadHeapForLargeBlocks();
        prepareThreadHeapForLargeBlocks(); // once is enough; again changes nothing
        const std::size_t size = std::size_t(4) << 20;
        char* block = static_cast<char*>(std::malloc(size));
        if (!block)
            return;
        std::memset(block, 1, size);
        eligible = largePagesEligible(block + size / 2);
        std::free(block);
    });
    worker.join();
    if (eligible == -1)
        GTEST_SKIP() << "the system does not say which mappings may use large pages";
    EXPECT_EQ(eligible, 1);
}
