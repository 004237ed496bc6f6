#!/usr/bin/env python3
"""Writes the small seed archives of the ZIP and packed-archive fuzz targets."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def raw_deflate(data):
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    return c.compress(data) + c.flush()


def zip_bytes(items, descriptor=False):
    out, central = b"", b""
    for name, data, method in items:
        packed = raw_deflate(data) if method == 8 else data
        crc = zlib.crc32(data)
        offset = len(out)
        flags = 8 if descriptor else 0
        sizes = (0, 0, 0) if descriptor else (crc, len(packed), len(data))
        out += struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, flags, method, 0, 0, *sizes, len(name), 0)
        out += name + packed
        if descriptor:
            out += struct.pack("<IIII", 0x08074B50, crc, len(packed), len(data))
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, flags, method, 0, 0, crc, len(packed),
                               len(data), len(name), 0, 0, 0, 0, 0, offset) + name
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(items), len(items), len(central), len(out), 0)
    return out + central + end


def kca_bytes(files, password):
    data, offsets, pos = b"", [], 16
    for _, content in files:
        offsets.append(pos)
        data += content
        pos += len(content)
    directory = b"".join(struct.pack("<H", len(n)) + n + struct.pack("<II", o, len(c))
                         for (n, c), o in zip(files, offsets))
    body = bytearray(data + directory)
    if password:
        for i in range(len(body)):
            body[i] ^= password[i % len(password)]
    return b"KCA\0" + struct.pack("<III", 16 + len(data), len(files), 0) + bytes(body)


def write(folder, name, data):
    path = os.path.join(HERE, "corpus", folder)
    os.makedirs(path, exist_ok=True)
    with open(os.path.join(path, name), "wb") as f:
        f.write(data)


scene = b'<?xml version="1.0"?>\r\n<SceneNode Name="a">\r\n</SceneNode>\r\n'
write("ZipArchive", "stored-deflated.zip",
      zip_bytes([(b"scenes/a.kscn", scene, 8), (b"b.txt", b"plain text", 0), (b"c/", b"", 0)]))
write("ZipArchive", "descriptor.zip", zip_bytes([(b"d.bin", bytes(range(64)) * 4, 8)], descriptor=True))
write("ZipArchive", "method12.zip", zip_bytes([(b"e.bz2", b"BZh9", 12)]))
files = [(b"scenes/a.kscn", scene), (b"images/p.bin", bytes(range(40))), (b"empty", b"")]
write("KcaArchive", "key.kca", kca_bytes(files, b"key"))
write("KcaArchive", "plain.kca", kca_bytes(files, b""))
