#!/usr/bin/python3
"""Writes the release archive so that the same files give the same bytes:
members sorted by name, each with the commit's time, mode 0644, no owner and
no extra fields (CPack's own archive stores the files' times, the builder's
user and group ids, and the folder's listing order).
    write_zip.py FOLDER ARCHIVE.zip EPOCH
"""
import os
import sys
import time
import zipfile

# A ZIP archive holds no time before 1980.
EARLIEST_ZIP_TIME = 315532800


def write_zip(folder: str, archive: str, epoch: int) -> None:
    # The time as it is written, with no time zone: the same on every machine.
    stamp = time.gmtime(max(epoch, EARLIEST_ZIP_TIME))[:6]
    names = sorted(
        os.path.relpath(os.path.join(root, name), folder).replace(os.sep, "/")
        for root, _, files in os.walk(folder) for name in files)
    with zipfile.ZipFile(archive, "w") as zip_file:
        for name in names:
            member = zipfile.ZipInfo(name, date_time=stamp)
            member.create_system = 3  # Unix, whichever system writes it
            member.external_attr = 0o100644 << 16
            member.compress_type = zipfile.ZIP_DEFLATED
            with open(os.path.join(folder, name), "rb") as f:
                zip_file.writestr(member, f.read(), compresslevel=9)


if __name__ == "__main__":
    write_zip(sys.argv[1], sys.argv[2], int(sys.argv[3]))
