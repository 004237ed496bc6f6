/*
 * Keeps one process-wide password override beside a flag that tells whether it is in force.
 */
#include "engine/io/ArchivePassword.h"

namespace ketra::io
{
namespace
{
core::stringc& overridePassword()
{
    static core::stringc password;
    return password;
}

bool& hasOverride()
{
    static bool set = false;
    return set;
}
} // namespace

const c8* getArchivePassword() { return hasOverride() ? overridePassword().c_str() : kBuiltInArchivePassword; }

// A pointer got earlier from getArchivePassword may dangle after this call.
void setArchivePassword(const c8* password)
{
    hasOverride() = password != nullptr;
    overridePassword() = password ? password : "";
}
} // namespace ketra::io
