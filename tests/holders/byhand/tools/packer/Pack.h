/*
 * Tells whether a file opens and holds bytes, dropping its reader.
 */
#pragma once

bool pack(const char* name)
{
    io::IReadFile* in = io::createReadFile(name);
    const bool ok = in && in->getSize() > 0;
    if (in)
        in->drop();
    return ok;
}
