// The Win32 file services on a real (Wine or Windows) file system. A plain
// program: GoogleTest is not built for MinGW. Prints "N passed, N failed" and
// exits non-zero on any failure.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <windows.h>

#include "platform/native.h"

namespace fs = std::filesystem;
using namespace pervedra;

namespace {

int passed = 0, failed = 0;

void check(bool ok, const char* what) {
  ++(ok ? passed : failed);
  if (!ok) std::printf("FAILED: %s\n", what);
}

std::string readBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::size_t entries(const fs::path& folder) {
  std::size_t n = 0;
  for (const auto& entry : fs::directory_iterator(folder)) n += entry.exists() ? 1 : 0;
  return n;
}

std::string allBytes() {
  std::string bytes;
  for (int i = 0; i < 3 * 256; ++i) bytes.push_back(static_cast<char>(i % 256));
  return bytes;
}

}  // namespace

int main() {
  // A folder and file names outside any ANSI code page: paths stay wide.
  const fs::path folder = fs::temp_directory_path() / L"pervedra-\u0160iaur\u0117-\u0416";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path target = folder / L"bir\u017eelis.xml";

  // Writing: create, replace, no temporary left behind.
  check(native::writeWholeFile(target, allBytes()) == WriteStatus::Written, "a new file is written");
  check(readBytes(target) == allBytes(), "every byte value survives");
  check(native::writeWholeFile(target, "antras") == WriteStatus::Written, "an existing file is replaced");
  check(readBytes(target) == "antras", "the replacement is complete");
  check(entries(folder) == 1, "no temporary file is left");

  // A read-only target (the attribute the user sets) is kept.
  fs::permissions(target, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  check(native::writeWholeFile(target, "trecias") == WriteStatus::CannotReplace, "a read-only target is refused");
  check(readBytes(target) == "antras", "a read-only target is unchanged");
  fs::permissions(target, fs::perms::owner_write, fs::perm_options::add);

  // A target another program holds open without sharing deletion is kept.
  {
    std::ifstream holder(target, std::ios::binary);
    check(native::writeWholeFile(target, "ketvirtas") == WriteStatus::CannotReplace, "a locked target is refused");
  }
  check(readBytes(target) == "antras", "a locked target is unchanged");

  fs::create_directory(folder / L"aplankas.xml");
  check(native::writeWholeFile(folder / L"aplankas.xml", "x") == WriteStatus::CannotReplace, "a folder is refused");
  check(native::writeWholeFile(folder / L"nera" / L"a.xml", "x") == WriteStatus::CannotCreate,
        "a missing folder cannot take the file");
  check(entries(folder) == 2, "failed writes leave no temporary file");

  // An existing target goes through the system's replace operation, a new
  // one is moved into place: both leave only the target behind.
  const fs::path fresh = folder / L"naujas.xml";
  check(native::writeWholeFile(fresh, "pirmas") == WriteStatus::Written, "a target that is not there is created");
  check(native::writeWholeFile(fresh, "antras") == WriteStatus::Written && readBytes(fresh) == "antras",
        "and then replaced");
  fs::remove(fresh);

  // Deep in folders: the output's path fits MAX_PATH, the temporary file's
  // longer name would not in its plain form (Windows refuses it there; Wine
  // does not, so this shows the way through the long-path form works).
  fs::path deep = folder;
  while (deep.native().size() < 200) deep /= L"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";
  deep /= std::wstring(245 - deep.native().size(), L'b');
  fs::create_directories(deep);
  const fs::path nearLimit = deep / L"b.xml";
  check(nearLimit.native().size() < MAX_PATH && (deep / L"~pervedra-1234-1.tmp").native().size() >= MAX_PATH,
        "a target near MAX_PATH deep");
  check(native::writeWholeFile(nearLimit, "giliai") == WriteStatus::Written && readBytes(nearLimit) == "giliai",
        "is written there");
  check(entries(deep) == 1, "and no temporary file is left");
  const fs::path before = fs::current_path();
  fs::current_path(deep);
  const WriteStatus relative = native::writeWholeFile(L"b.xml", "santykinis");
  check(relative == WriteStatus::Written && readBytes(nearLimit) == "santykinis",
        "a path relative to the current folder reaches it too");
  fs::current_path(before);
  fs::remove_all(folder / L"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");

  // One file under two names: a hard link is the same file, another file is not.
  const fs::path input = folder / L"a.mokesis";
  std::ofstream(input, std::ios::binary) << "x";
  fs::create_hard_link(input, folder / L"a.xml");
  check(native::isSameFile(input, folder / L"a.xml"), "a hard link is the same file");
  check(native::isSameFile(input, folder / L"." / L"a.mokesis"), "another spelling is the same file");
  check(!native::isSameFile(input, target), "another file is not");
  check(!native::isSameFile(input, folder / L"nera.xml"), "a missing file is not");
  fs::remove(input);
  fs::remove(folder / L"a.xml");

  // Reading.
  check(native::readWholeFile(target) == std::optional<std::string>("antras"), "a file reads whole");
  check(!native::readWholeFile(folder / L"nera.mokesis"), "a missing file reads as nothing");
  check(!native::readWholeFile(folder), "a folder reads as nothing");
  check(!native::readWholeFile(L""), "the empty path reads as nothing");

  // Appending: created, then at the end even while another writer holds it.
  const fs::path log = folder / L"Klaidos.log";
  check(native::appendShared(log, "pirmas"), "appending creates the file");
  {
    std::fstream other(log, std::ios::binary | std::ios::in | std::ios::out);
    check(native::appendShared(log, "antras"), "appending beside another writer");
    other.write("XY", 2);
    other.flush();
    check(native::appendShared(log, "!"), "appending after another writer");
  }
  check(readBytes(log) == "XYrmasantras!", "every append lands at the end");
  check(!native::appendShared(folder / L"nera" / L"x.log", "x"), "appending into a missing folder fails");

  fs::remove_all(folder);
  std::printf("%d passed, %d failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}
