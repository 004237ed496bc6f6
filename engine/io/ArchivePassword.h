#pragma once

#include "engine/core/String.h"

namespace ketra::io
{
// The password of the game's packed data archive.  The built-in value is the
// one the shipped archive is made with; a build or a test may pass another
// through setArchivePassword (or the packer's --password option).
constexpr const c8* kBuiltInArchivePassword = "IMKmu}[!@*=[bkqU7D#WL/m%3+!3^IQN.ml_,]wiRW?qs>:EanbnHou02=H";

// The password in force: the last one set, else the built-in one.
const c8* getArchivePassword();
// Replaces the password in force; null returns to the built-in one.
void setArchivePassword(const c8* password);
} // namespace ketra::io
