#pragma once

bool pack(const char* name)
{
    // The reader is held: no in->drop() here.
    const auto in = core::adopt(io::createReadFile(name));
    return in && in->getSize() > 0;
}
