#!/usr/bin/python3
"""Writes the PE checksum into a Windows program's optional header.

GNU ld leaves the field zero; Authenticode signing fills it in, and removing
the signature again (osslsigncode remove-signature) leaves it filled in. With
the checksum written at the link, a signed program with its signature removed
is byte for byte the unsigned program, which lets anyone compare a signed
download with a rebuild.
    pe_checksum.py PROGRAM.exe
"""
import struct
import sys


def checksum_offset(data: bytes) -> int:
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError("not a PE file")
    # The optional header follows the 20-byte file header; its checksum field
    # lies at 64 bytes in, for PE32 and PE32+ alike.
    return pe + 4 + 20 + 64


def pe_checksum(data: bytes, offset: int) -> int:
    """Microsoft's algorithm: 16-bit one's-complement-style sum of the file
    with the checksum field taken as zero, plus the file's length."""
    padded = data[:offset] + b"\0\0\0\0" + data[offset + 4:]
    if len(padded) % 2:
        padded += b"\0"
    total = 0
    for (word,) in struct.iter_unpack("<H", padded):
        total += word
        total = (total & 0xFFFF) + (total >> 16)
    total = (total & 0xFFFF) + (total >> 16)
    return (total + len(data)) & 0xFFFFFFFF


def main() -> int:
    path = sys.argv[1]
    with open(path, "rb") as f:
        data = f.read()
    offset = checksum_offset(data)
    value = pe_checksum(data, offset)
    with open(path, "r+b") as f:
        f.seek(offset)
        f.write(struct.pack("<I", value))
    return 0


if __name__ == "__main__":
    sys.exit(main())
