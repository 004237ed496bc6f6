/*
 * Builds each shared empty text on first call, so static initialisers can use it.
 */
#include "engine/core/String.h"

namespace ketra::core
{
const stringc& emptyStringC()
{
    static const stringc empty;
    return empty;
}

const stringw& emptyStringW()
{
    static const stringw empty;
    return empty;
}
} // namespace ketra::core
