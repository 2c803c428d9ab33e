// The Win32 file services on a real (Wine or Windows) file system. A plain
// program: GoogleTest is not built for MinGW. Prints "N passed, N failed" and
// exits non-zero on any failure.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>
#include <aclapi.h>

#include "platform/native.h"
#include "platform/output_file.h"
#include "platform/pending_file.h"
#include "platform/temporary_name.h"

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

// The temporary files of outputs in `folder`.
std::vector<fs::path> temporaryFiles(const fs::path& folder) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().wstring().starts_with(L"~pervedra-")) found.push_back(entry.path());
  return found;
}

// Whether the file's access list is its own (not inherited from the folder)
// and lets the current user alone in.
bool ownerOnly(const fs::path& file) {
  PACL acl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetNamedSecurityInfoW(file.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &acl, nullptr,
                            &descriptor) != ERROR_SUCCESS)
    return false;
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  bool only = acl && GetSecurityDescriptorControl(descriptor, &control, &revision) && (control & SE_DACL_PROTECTED) &&
              acl->AceCount == 1;
  if (only) {
    void* ace = nullptr;
    HANDLE token = nullptr;
    BYTE user[256];
    DWORD size = 0;
    only = GetAce(acl, 0, &ace) && OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) &&
           GetTokenInformation(token, TokenUser, user, sizeof user, &size) &&
           EqualSid(&static_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart, reinterpret_cast<TOKEN_USER*>(user)->User.Sid);
    if (token) CloseHandle(token);
  }
  LocalFree(descriptor);
  return only;
}

// Whether files in `folder` keep an access list of their own: one made for
// the current user alone, and protected, reads back so.
bool keepsAccessLists(const fs::path& folder) {
  const fs::path probe = folder / L"acl-probe";
  HANDLE token = nullptr;
  BYTE user[256];
  DWORD size = 0;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  const bool known = GetTokenInformation(token, TokenUser, user, sizeof user, &size);
  CloseHandle(token);
  if (!known) return false;
  BYTE buffer[256];
  auto* acl = reinterpret_cast<ACL*>(buffer);
  SECURITY_DESCRIPTOR descriptor;
  if (!InitializeAcl(acl, sizeof buffer, ACL_REVISION) ||
      !AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, reinterpret_cast<TOKEN_USER*>(user)->User.Sid) ||
      !InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) ||
      !SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE) ||
      !SetSecurityDescriptorControl(&descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED))
    return false;
  SECURITY_ATTRIBUTES attributes{sizeof attributes, &descriptor, FALSE};
  HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, &attributes, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  const bool kept = ownerOnly(probe);
  DeleteFileW(probe.c_str());
  return kept;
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
  // The stream: in pieces, in place only once committed; abandoned,
  // nothing is left.
  {
    std::unique_ptr<OutputFile> file = native::beginOutputFile(target);
    check(file->write("pirma ") && file->write(allBytes()), "a stream takes its pieces");
    check(readBytes(target) == "antras", "the target is unchanged before the commit");
    check(file->commit() == WriteStatus::Written, "a stream is committed");
    check(readBytes(target) == "pirma " + allBytes(), "the committed stream is complete");
  }
  {
    std::unique_ptr<OutputFile> file = native::beginOutputFile(target);
    file->write("naujas");
  }
  check(readBytes(target) == "pirma " + allBytes(), "an abandoned stream leaves the target");
  check(entries(folder) == 2, "no temporary file is left by a stream");
  check(native::writeWholeFile(target, "antras") == WriteStatus::Written, "a whole file is a stream too");

  // While it is written the temporary file is the user's alone; a new target
  // then takes the folder's rights. Wine keeps no access list of a file's own
  // (it makes one up from the Unix mode): there this cannot be seen.
  {
    const fs::path fresh = folder / L"privatus.xml";
    std::unique_ptr<OutputFile> file = native::beginOutputFile(fresh);
    file->write("mok\xEBjimai");
    const std::vector<fs::path> pending = temporaryFiles(folder);
    if (!keepsAccessLists(folder)) {
      std::printf("skipped: this file system keeps no access list of a file's own\n");
    } else {
      check(pending.size() == 1 && ownerOnly(pending[0]), "the temporary file is the user's alone while written");
      check(file->commit() == WriteStatus::Written && !ownerOnly(fresh), "a new target takes the folder's rights");
    }
    file.reset();
    fs::remove(fresh);
  }

  // A symbolic link named like the log is not followed: the file it names
  // stays as it was. Wine makes a link that is no reparse point (and leads
  // nowhere): there this cannot be seen.
  {
    const fs::path elsewhere = folder / L"svetimas.txt", link = folder / L"Nuoroda.log";
    std::ofstream(elsewhere, std::ios::binary) << "kito failas";
    const DWORD attributes = CreateSymbolicLinkW(link.c_str(), elsewhere.c_str(), 0) ? GetFileAttributesW(link.c_str())
                                                                                   : INVALID_FILE_ATTRIBUTES;
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      std::printf("skipped: no symbolic link that is a reparse point can be made here\n");
    } else {
      check(!native::appendShared(link, "pranesimas"), "a log that is a symbolic link is not written");
      check(readBytes(elsewhere) == "kito failas", "the file the link names is unchanged");
    }
    DeleteFileW(link.c_str());
    fs::remove(elsewhere);
  }

  // Leftovers of other runs, removed by the next output begun in the folder:
  // a file of this machine whose process has ended, one of another machine
  // (a network share) or an older build once a day old. Kept: those within
  // the day (a process id there says nothing), one held open, a second name
  // of a file (a hard link).
  {
    const fs::path leftovers = folder / L"likuciai";
    fs::create_directory(leftovers);
    const std::uint32_t here = native::processSpace(), elsewhere = here ^ 1u;
    const DWORD ended = 0xFFFFFFF0;  // no process has this id
    const auto named = [&](std::uint32_t space, unsigned count) {
      return leftovers / native::temporaryFileName(L'~', space, ended, count);
    };
    const auto make = [](const fs::path& file, int hoursOld) {
      std::ofstream(file, std::ios::binary) << "mokejimai";
      fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(hoursOld));
      return file;
    };
    const fs::path older = leftovers / (L"~pervedra-" + std::to_wstring(ended) + L"-1.tmp");
    const fs::path olderFresh = leftovers / (L"~pervedra-" + std::to_wstring(ended) + L"-2.tmp");
    const std::vector<fs::path> removed = {make(named(here, 1), 0), make(named(elsewhere, 1), 25), make(older, 25)};
    const std::vector<fs::path> kept = {make(named(elsewhere, 2), 0), make(named(elsewhere, 3), 23),
                                        make(olderFresh, 0), make(named(here, 2), 25), named(here, 3),
                                        make(leftovers / L"kitas.txt", 25)};
    check(CreateHardLinkW(named(here, 3).c_str(), (leftovers / L"kitas.txt").c_str(), nullptr) != 0,
          "a hard link is made");
    {
      std::ifstream holder(named(here, 2), std::ios::binary);
      check(native::writeWholeFile(leftovers / L"a.xml", "naujas") == WriteStatus::Written,
            "a conversion beside leftovers");
    }
    for (const fs::path& file : removed) check(!fs::exists(file), "an abandoned leftover is removed");
    for (const fs::path& file : kept) check(fs::exists(file), "a leftover that may be live or not ours is kept");
    fs::remove_all(leftovers);
  }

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

  // Deleted as pending (the crash and console-stop path), nothing is left;
  // and the process is ending from then on: a stream that another thread
  // begins later is deleted as soon as it is recorded. Last, for that.
  {
    std::unique_ptr<OutputFile> file = native::beginOutputFile(target);
    file->write("dalis");
    native::removePendingFile();
    check(file->commit() != WriteStatus::Written, "a stream deleted as pending cannot be committed");
    std::unique_ptr<OutputFile> late = native::beginOutputFile(target);
    late->write("naujas");
    check(late->commit() != WriteStatus::Written, "a stream begun after the removal cannot be committed");
  }
  check(readBytes(target) == "antras", "a stream deleted as pending leaves the target");
  check(temporaryFiles(folder).empty(), "no temporary file is left after the removal");

  fs::remove_all(folder);
  std::printf("%d passed, %d failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}
