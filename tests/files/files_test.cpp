// The POSIX file services, on a real file system.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "files/temp_folder.h"
#include "platform/native.h"
#include "platform/output_file.h"
#include "platform/pending_file.h"
#include "platform/temporary_name.h"

namespace pervedra {
namespace {

using testing::readBytes;
using testing::TempFolder;
using Names = std::vector<std::string>;

// Every byte value, the zero byte included, survives the round trip.
std::string allBytes() {
  std::string bytes;
  for (int i = 0; i < 3 * 256; ++i) bytes.push_back(static_cast<char>(i % 256));
  return bytes;
}

TEST(ReadWholeFile, ReadsRegularFilesOnly) {
  TempFolder folder;
  EXPECT_EQ(native::readWholeFile(folder.write("visi.bin", allBytes())), allBytes());
  EXPECT_EQ(native::readWholeFile(folder.write("tuscias.mokesis", "")), std::string());
  EXPECT_EQ(native::readWholeFile(folder / "nera.mokesis"), std::nullopt);
  EXPECT_EQ(native::readWholeFile(""), std::nullopt);
  EXPECT_EQ(native::readWholeFile(folder.path()), std::nullopt);
  // A named pipe with no writer would block a plain open and read.
  ASSERT_EQ(mkfifo((folder / "vamzdis").c_str(), 0600), 0);
  EXPECT_EQ(native::readWholeFile(folder / "vamzdis"), std::nullopt);
  if (geteuid() != 0) {  // root reads any file
    std::filesystem::path locked = folder.write("uzrakintas", "x");
    chmod(locked.c_str(), 0);
    EXPECT_EQ(native::readWholeFile(locked), std::nullopt);
  }
}

TEST(WriteWholeFile, CreatesAndReplaces) {
  TempFolder folder;
  std::filesystem::path target = folder / "birzelis.xml";
  EXPECT_EQ(native::writeWholeFile(target, allBytes()), WriteStatus::Written);
  EXPECT_EQ(readBytes(target), allBytes());
  EXPECT_EQ(native::writeWholeFile(target, "antras"), WriteStatus::Written);
  EXPECT_EQ(readBytes(target), "antras");
  EXPECT_EQ(native::writeWholeFile(target, ""), WriteStatus::Written);
  EXPECT_EQ(readBytes(target), "");
  EXPECT_EQ(folder.names(), (Names{"birzelis.xml"}));
}

TEST(WriteWholeFile, NewFileTakesTheUsualPermissions) {
  TempFolder folder;
  mode_t mask = umask(0022);
  WriteStatus status = native::writeWholeFile(folder / "a.xml", "x");
  umask(mask);
  ASSERT_EQ(status, WriteStatus::Written);
  struct stat info {};
  ASSERT_EQ(stat((folder / "a.xml").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
}

// The replacement takes the rights the user gave the file it replaces, not
// the default ones: a private output stays private after the next conversion.
TEST(WriteWholeFile, ReplacementKeepsTheTargetsRights) {
  TempFolder folder;
  const mode_t mask = umask(0022);
  for (mode_t mode : {0600, 0640, 0660, 0604, 0666, 0700}) {
    SCOPED_TRACE(mode);
    std::filesystem::path target = folder.write("a.xml", "senas");
    ASSERT_EQ(chmod(target.c_str(), mode), 0);
    EXPECT_EQ(native::writeWholeFile(target, "naujas"), WriteStatus::Written);
    struct stat info {};
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode);
    EXPECT_EQ(readBytes(target), "naujas");
  }
  umask(mask);
  // Root may give the replacement the replaced file's owner, and does.
  if (geteuid() == 0) {
    std::filesystem::path target = folder.write("kito.xml", "senas");
    ASSERT_EQ(chown(target.c_str(), 65534, 65534), 0);
    EXPECT_EQ(native::writeWholeFile(target, "naujas"), WriteStatus::Written);
    struct stat info {};
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_gid, 65534u);
  }
  EXPECT_EQ(folder.names(), geteuid() == 0 ? (Names{"a.xml", "kito.xml"}) : (Names{"a.xml"}));
}

TEST(WriteWholeFile, ReadOnlyTargetIsKept) {
  TempFolder folder;
  std::filesystem::path target = folder.write("birzelis.xml", "senas");
  ASSERT_EQ(chmod(target.c_str(), 0444), 0);
  EXPECT_EQ(native::writeWholeFile(target, "naujas"), WriteStatus::CannotReplace);
  EXPECT_EQ(readBytes(target), "senas");
  EXPECT_EQ(folder.names(), (Names{"birzelis.xml"}));
}

TEST(WriteWholeFile, FolderIsNeverReplaced) {
  TempFolder folder;
  std::filesystem::create_directory(folder / "birzelis.xml");
  folder.write("birzelis.xml/viduje", "x");
  EXPECT_EQ(native::writeWholeFile(folder / "birzelis.xml", "naujas"), WriteStatus::CannotReplace);
  EXPECT_EQ(readBytes(folder / "birzelis.xml" / "viduje"), "x");
  EXPECT_EQ(folder.names(), (Names{"birzelis.xml"}));
}

TEST(WriteWholeFile, UnwritableOrMissingFolder) {
  TempFolder folder;
  EXPECT_EQ(native::writeWholeFile(folder / "nera" / "a.xml", "x"), WriteStatus::CannotCreate);
  // Root writes into any folder of an ordinary file system; /proc refuses
  // new files even to root.
  std::filesystem::path locked = folder / "uzrakintas";
  if (geteuid() == 0) {
    locked = "/proc";
  } else {
    std::filesystem::create_directory(locked);
    ASSERT_EQ(chmod(locked.c_str(), 0555), 0);
  }
  EXPECT_EQ(native::writeWholeFile(locked / "pervedra-test.xml", "x"), WriteStatus::CannotCreate);
  EXPECT_FALSE(std::filesystem::exists(locked / "pervedra-test.xml"));
}

// A write that stops midway (here at the file size limit, as on a full disk)
// replaces nothing and leaves no temporary file.
TEST(WriteWholeFile, IncompleteWriteKeepsTheTarget) {
  TempFolder folder;
  std::filesystem::path target = folder.write("birzelis.xml", "senas");
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  small.rlim_cur = 4096;
  void (*savedSignal)(int) = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  WriteStatus status = native::writeWholeFile(target, std::string(100000, 'x'));
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, savedSignal);
  EXPECT_EQ(status, WriteStatus::Incomplete);
  EXPECT_EQ(readBytes(target), "senas");
  EXPECT_EQ(folder.names(), (Names{"birzelis.xml"}));
}

// Writing through a symbolic link replaces the file it names; the link stays.
TEST(WriteWholeFile, ThroughASymbolicLink) {
  TempFolder folder;
  std::filesystem::create_directory(folder / "tikras");
  std::filesystem::path real = folder.write("tikras/birzelis.xml", "senas");
  std::filesystem::create_symlink(real, folder / "nuoroda.xml");
  EXPECT_EQ(native::writeWholeFile(folder / "nuoroda.xml", "naujas"), WriteStatus::Written);
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "nuoroda.xml"));
  EXPECT_EQ(readBytes(real), "naujas");
  EXPECT_EQ(folder.names(), (Names{"nuoroda.xml", "tikras"}));
}

// A link is followed only when the user, root or the folder's owner made
// it: a link that another user planted in a folder open to them is refused
// as a read-only target is, and the file it names stays as it was. Each link
// of a chain counts; a link to nowhere of the user's is replaced itself.
TEST(WriteWholeFile, FollowsOnlyLinksOfTheUserOrTheFolder) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can make links of other owners";
  const uid_t planter = 4242, folderOwner = 4343;
  const struct {
    const char* what;
    uid_t folder, first, second;  // the link's folder, the link's owner, a second link's owner (0: none)
    bool followed;
  } cases[] = {
      {"the user's own link", 0, 0, 0, true},
      {"another user's link", 0, planter, 0, false},
      {"the folder owner's link", folderOwner, folderOwner, 0, true},
      {"another user's link in another's folder", folderOwner, planter, 0, false},
      {"the user's link to another's link", 0, 0, planter, false},
      {"the user's link to the folder owner's link", folderOwner, 0, folderOwner, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    std::filesystem::create_directory(folder / "bendras");
    ASSERT_EQ(chown((folder / "bendras").c_str(), c.folder, c.folder), 0);
    const std::filesystem::path notes = folder.write("uzrasai.txt", "vartotojo failas");
    const std::filesystem::path name = folder / "bendras" / "birzelis.xml", middle = folder / "bendras" / "tarp";
    std::filesystem::create_symlink(c.second ? middle : notes, name);
    ASSERT_EQ(lchown(name.c_str(), c.first, c.first), 0);
    if (c.second) {
      std::filesystem::create_symlink(notes, middle);
      ASSERT_EQ(lchown(middle.c_str(), c.second, c.second), 0);
    }
    EXPECT_EQ(native::writeWholeFile(name, "XML"), c.followed ? WriteStatus::Written : WriteStatus::CannotReplace);
    EXPECT_EQ(readBytes(notes), c.followed ? "XML" : "vartotojo failas");
    EXPECT_TRUE(std::filesystem::is_symlink(name)) << "the link stays a link";
    EXPECT_EQ(folder.names(), (Names{"bendras", "uzrasai.txt"}));
  }
  // Another's link to nowhere is refused too; the user's own is replaced.
  TempFolder folder;
  const std::filesystem::path planted = folder / "svetima.xml", own = folder / "mano.xml";
  std::filesystem::create_symlink(folder / "nera", planted);
  ASSERT_EQ(lchown(planted.c_str(), planter, planter), 0);
  std::filesystem::create_symlink(folder / "nera", own);
  EXPECT_EQ(native::writeWholeFile(planted, "XML"), WriteStatus::CannotReplace);
  EXPECT_TRUE(std::filesystem::is_symlink(planted));
  EXPECT_EQ(native::writeWholeFile(own, "XML"), WriteStatus::Written);
  EXPECT_EQ(readBytes(own), "XML");
  EXPECT_FALSE(std::filesystem::is_symlink(own));
  EXPECT_EQ(folder.names(), (Names{"mano.xml", "svetima.xml"}));
}

// One file whatever its names: the same path, a symbolic link, a hard link.
TEST(IsSameFile, ComparesFilesNotNames) {
  TempFolder folder;
  const std::filesystem::path file = folder.write("a.mokesis", "x"), other = folder.write("b.mokesis", "x");
  std::filesystem::create_symlink(file, folder / "nuoroda.xml");
  std::filesystem::create_hard_link(file, folder / "kietoji.xml");
  std::filesystem::create_symlink(folder / "nera", folder / "niekur.xml");
  const struct {
    std::filesystem::path a, b;
    bool same;
  } cases[] = {
      {file, file, true},
      {file, folder / "." / "a.mokesis", true},
      {file, folder / "nuoroda.xml", true},
      {file, folder / "kietoji.xml", true},
      {file, other, false},
      {file, folder / "nera.xml", false},
      {folder / "nera.xml", folder / "nera.xml", false},
      {file, folder / "niekur.xml", false},
  };
  for (const auto& c : cases) EXPECT_EQ(native::isSameFile(c.a, c.b), c.same) << c.a << " " << c.b;
}

// The stream: written in pieces, in the target's place only once committed.
TEST(OutputFile, CommitPutsThePiecesInPlace) {
  TempFolder folder;
  std::filesystem::path target = folder.write("birzelis.xml", "senas");
  std::unique_ptr<OutputFile> file = native::beginOutputFile(target);
  ASSERT_EQ(file->status(), WriteStatus::Written);
  EXPECT_TRUE(file->write("pirma "));
  EXPECT_TRUE(file->write(allBytes()));
  EXPECT_TRUE(file->write(""));
  EXPECT_EQ(readBytes(target), "senas");
  EXPECT_EQ(folder.names().size(), 2u) << "the temporary file lies beside the target";
  EXPECT_EQ(file->commit(), WriteStatus::Written);
  EXPECT_EQ(readBytes(target), "pirma " + allBytes());
  EXPECT_EQ(folder.names(), (Names{"birzelis.xml"}));
}

// Abandoned, by request or by the destructor: the target as it was, nothing left.
TEST(OutputFile, AbandonedLeavesNothing) {
  for (bool byRequest : {true, false}) {
    SCOPED_TRACE(byRequest ? "abandon()" : "destructor");
    TempFolder folder;
    std::filesystem::path target = folder.write("birzelis.xml", "senas");
    {
      std::unique_ptr<OutputFile> file = native::beginOutputFile(target);
      EXPECT_TRUE(file->write("naujas"));
      if (byRequest) {
        file->abandon();
        EXPECT_FALSE(file->write("daugiau"));
        EXPECT_NE(file->commit(), WriteStatus::Written);
      }
    }
    EXPECT_EQ(readBytes(target), "senas");
    EXPECT_EQ(folder.names(), (Names{"birzelis.xml"}));
  }
}

// A write that fails midway (the file size limit, as a full disk would)
// deletes the temporary file at once; nothing more is written and the
// commit reports the failure.
TEST(OutputFile, FailedWriteDeletesTheTemporaryFileAtOnce) {
  TempFolder folder;
  std::filesystem::path target = folder.write("birzelis.xml", "senas");
  std::unique_ptr<OutputFile> file = native::beginOutputFile(target);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  small.rlim_cur = 4096;
  void (*savedSignal)(int) = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool firstWritten = file->write(std::string(1000, 'x'));
  const bool secondWritten = file->write(std::string(100000, 'x'));
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, savedSignal);
  EXPECT_TRUE(firstWritten);
  EXPECT_FALSE(secondWritten);
  EXPECT_EQ(file->status(), WriteStatus::Incomplete);
  EXPECT_EQ(folder.names(), (Names{"birzelis.xml"}));
  EXPECT_FALSE(file->write("x"));
  EXPECT_EQ(file->commit(), WriteStatus::Incomplete);
  EXPECT_EQ(readBytes(target), "senas");
}

// A file that cannot be begun says why at once and creates nothing.
TEST(OutputFile, CannotBegin) {
  TempFolder folder;
  std::filesystem::path readOnly = folder.write("skaityti.xml", "senas");
  ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
  std::filesystem::create_directory(folder / "aplankas.xml");
  const struct {
    std::filesystem::path target;
    WriteStatus status;
  } cases[] = {
      {readOnly, WriteStatus::CannotReplace},
      {folder / "aplankas.xml", WriteStatus::CannotReplace},
      {folder / "nera" / "a.xml", WriteStatus::CannotCreate},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    std::unique_ptr<OutputFile> file = native::beginOutputFile(c.target);
    EXPECT_EQ(file->status(), c.status);
    EXPECT_FALSE(file->write("x"));
    EXPECT_EQ(file->commit(), c.status);
  }
  EXPECT_EQ(readBytes(readOnly), "senas");
  EXPECT_EQ(folder.names(), (Names{"aplankas.xml", "skaityti.xml"}));
}

// The handlers that end the process early delete the pending temporary file;
// a file committed is no longer pending. From the first removal on, the
// process is ending: a file that another thread begins later is deleted as
// soon as it is recorded, and can never replace the target.
TEST(OutputFile, PendingFileIsDeletedOnRequest) {
  TempFolder folder;
  std::filesystem::path target = folder.write("birzelis.xml", "senas");
  std::unique_ptr<OutputFile> committed = native::beginOutputFile(target);
  ASSERT_TRUE(committed->write("naujas"));
  ASSERT_EQ(committed->commit(), WriteStatus::Written);

  std::unique_ptr<OutputFile> file = native::beginOutputFile(target);
  ASSERT_TRUE(file->write("dalis"));
  native::removePendingFile();
  EXPECT_EQ(folder.names(), (Names{"birzelis.xml"}));
  EXPECT_NE(file->commit(), WriteStatus::Written);
  EXPECT_EQ(readBytes(target), "naujas");

  std::unique_ptr<OutputFile> late = native::beginOutputFile(target);
  EXPECT_EQ(folder.names(), (Names{"birzelis.xml"}));
  late->write("v\xEBlu");
  EXPECT_NE(late->commit(), WriteStatus::Written);
  EXPECT_EQ(readBytes(target), "naujas");
  EXPECT_EQ(folder.names(), (Names{"birzelis.xml"}));
}

mode_t modeOf(const std::filesystem::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// The payment data is never readable by others: the temporary file is the
// owner's alone while it is written, whatever the umask and whatever rights
// the target has; those come only with the commit.
TEST(OutputFile, TemporaryFileIsPrivateUntilTheCommit) {
  const mode_t mask = umask(0);
  for (mode_t targetMode : {mode_t{0644}, mode_t{0664}, mode_t{0}}) {
    SCOPED_TRACE(targetMode);
    TempFolder folder;
    std::filesystem::path target = folder / "birzelis.xml";
    if (targetMode) {
      folder.write("birzelis.xml", "senas");
      ASSERT_EQ(chmod(target.c_str(), targetMode), 0);
    }
    std::unique_ptr<OutputFile> file = native::beginOutputFile(target);
    ASSERT_TRUE(file->write("naujas"));
    Names names = folder.names();
    std::erase(names, "birzelis.xml");
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(modeOf(folder / names[0]), 0600u) << names[0];
    ASSERT_EQ(file->commit(), WriteStatus::Written);
    // A new file takes the rights of any new file (0666, the umask being 0 here).
    EXPECT_EQ(modeOf(target), targetMode ? targetMode : 0666u);
  }
  umask(mask);
}

// The names of temporary files, written and read back; only the exact form
// (this build's, with the tag of the writer's space of process ids, or an
// older build's, without) is one, so that nothing else is ever taken for a
// stale temporary file.
TEST(TemporaryName, OnlyTheExactFormNamesAProcess) {
  EXPECT_EQ(native::temporaryFileName('.', 0x0a1b2c3du, 4321, 7), ".pervedra-0a1b2c3d-4321-7.tmp");
  EXPECT_EQ(native::temporaryFileName(L'~', 0xffffffffu, 4294967295u, 12), L"~pervedra-ffffffff-4294967295-12.tmp");
  using Name = native::TemporaryName;
  const struct {
    std::string_view name;
    std::optional<Name> read;
  } cases[] = {
      {".pervedra-0a1b2c3d-4321-7.tmp", Name{0x0a1b2c3du, 4321}},
      {".pervedra-00000000-1-1.tmp", Name{0u, 1}},
      {".pervedra-12345678-4294967295-1.tmp", Name{0x12345678u, 4294967295u}},
      {".pervedra-4321-7.tmp", Name{std::nullopt, 4321}},  // an older build's
      {".pervedra-12345678-9.tmp", Name{std::nullopt, 12345678}},  // two numbers: an older build's
      {".pervedra-1-1.tmp", Name{std::nullopt, 1}},
      {".pervedra-4294967295-1.tmp", Name{std::nullopt, 4294967295u}},
      {".pervedra-4294967296-1.tmp", std::nullopt},  // no process has such an id
      {".pervedra-0a1b2c3d-4294967296-1.tmp", std::nullopt},
      {".pervedra-0A1B2C3D-4321-7.tmp", std::nullopt},  // the tag is lowercase
      {".pervedra-0a1b2c3-4321-7.tmp", std::nullopt},   // seven digits
      {".pervedra-0a1b2c3d0-4321-7.tmp", std::nullopt},  // nine
      {".pervedra-0a1b2c3g-4321-7.tmp", std::nullopt},
      {".pervedra-0a1b2c3d--7.tmp", std::nullopt},
      {".pervedra-0a1b2c3d-4321-7-1.tmp", std::nullopt},
      {".pervedra-0a1b2c3d-0-7.tmp", std::nullopt},
      {".pervedra-04321-7.tmp", std::nullopt},
      {".pervedra-0-7.tmp", std::nullopt},
      {".pervedra-4321-07.tmp", std::nullopt},
      {".pervedra-4321-.tmp", std::nullopt},
      {".pervedra--7.tmp", std::nullopt},
      {".pervedra-43x1-7.tmp", std::nullopt},
      {".pervedra-4321-7.tmp.bak", std::nullopt},
      {".pervedra-0a1b2c3d-4321-7.tmp.bak", std::nullopt},
      {".pervedra-4321-7.TMP", std::nullopt},
      {".pervedra-4321-7", std::nullopt},
      {"pervedra-4321-7.tmp", std::nullopt},
      {"~pervedra-4321-7.tmp", std::nullopt},  // the Windows lead
      {"..pervedra-4321-7.tmp", std::nullopt},
      {".Pervedra-4321-7.tmp", std::nullopt},
      {".pervedra-+4321-7.tmp", std::nullopt},
      {".pervedra-4321-7-1.tmp", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(native::parseTemporaryName(c.name, '.'), c.read) << c.name;
  EXPECT_EQ(native::parseTemporaryName(std::wstring_view(L"~pervedra-0000beef-8-2.tmp"), L'~'), (Name{0xbeefu, 8}));
  EXPECT_EQ(native::parseTemporaryName(std::wstring_view(L".pervedra-0000beef-8-2.tmp"), L'~'), std::nullopt);
}

// Which leftover is abandoned: a process id is asked after only in the space
// it came from (another machine's or PID namespace's number is another
// process or none), anything else by its age alone; this run's own file never.
TEST(TemporaryName, AbandonedOnlyWhereItCanBeKnown) {
  using Name = native::TemporaryName;
  using std::chrono::hours;
  using std::chrono::seconds;
  const std::uint32_t here = 0x1234abcdu, elsewhere = 0x1234abccu, self = 500;
  const seconds fresh{0}, hour = hours(1), justUnder = hours(24) - seconds(1), day = hours(24), old = hours(24 * 30);
  const struct {
    const char* what;
    Name name;
    seconds unmodified;
    bool abandoned;
  } cases[] = {
      {"this space, its process ended", {here, 700}, fresh, true},
      {"this space, its process runs", {here, 600}, fresh, false},
      {"this space, its process runs, a month old", {here, 600}, old, false},
      {"this run's own file", {here, self}, old, false},
      {"another space, fresh", {elsewhere, 700}, fresh, false},
      {"another space, an hour old", {elsewhere, 700}, hour, false},
      {"another space, a second short of a day", {elsewhere, 700}, justUnder, false},
      {"another space, a day old", {elsewhere, 700}, day, true},
      {"another space, this run's number, a day old", {elsewhere, self}, day, true},
      {"an older build's, fresh", {std::nullopt, 700}, fresh, false},
      {"an older build's, this run's number", {std::nullopt, self}, hour, false},
      {"an older build's, a day old", {std::nullopt, 700}, day, true},
      {"modified in the future (another machine's clock)", {elsewhere, 700}, -hour, false},
  };
  // Only 700 has ended; 600 runs.
  std::vector<std::uint32_t> asked;
  const auto hasEnded = [&](std::uint32_t process) {
    asked.push_back(process);
    return process == 700;
  };
  for (const auto& c : cases) {
    asked.clear();
    EXPECT_EQ(native::isAbandoned(c.name, here, self, c.unmodified, hasEnded), c.abandoned) << c.what;
    // Never asked after a number of another space.
    if (c.name.space != here) {
      EXPECT_TRUE(asked.empty()) << c.what;
    }
  }
}

// The name of a file of this process, as the output file writes it.
std::string ownName(std::uint32_t process, unsigned count) {
  return native::temporaryFileName('.', native::processSpace(), process, count);
}

// Sets the file's modification time `age` back.
void age(const std::filesystem::path& file, std::chrono::hours age) {
  std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() - age);
}

// A temporary file whose process has ended (killed, a power cut) is removed
// by the next output begun in its folder, and so is one of another space (a
// network share, another PID namespace) or an older build once a day old;
// a live process's file, a file still locked by its writer, a link, a hard
// link, a folder and anything not of the exact name are left alone.
TEST(OutputFile, BeginningRemovesStaleTemporaryFilesOnly) {
  TempFolder folder;
  // No process has an id above the kernel's limit (at most 2^22).
  const std::uint32_t dead = 2147483000;
  const std::string elsewhere = native::temporaryFileName('.', native::processSpace() ^ 1u, dead, 1);
  const std::string older = ".pervedra-" + std::to_string(dead) + "-1.tmp";
  const Names removed = {ownName(dead, 1), elsewhere, older};
  const Names kept = {ownName(dead, 1) + ".bak",
                      ownName(dead, 2),  // locked by its writer
                      ownName(dead, 3),  // a folder
                      ownName(dead, 4),  // a symbolic link
                      ownName(dead, 5),  // a second name of birzelis.xml
                      native::temporaryFileName('.', native::processSpace() ^ 1u, dead, 3),  // 23 hours old
                      ownName(static_cast<std::uint32_t>(getppid()), 1), ownName(static_cast<std::uint32_t>(getpid()), 9999),
                      native::temporaryFileName('.', native::processSpace() ^ 1u, dead, 2),  // young
                      ".pervedra-" + std::to_string(dead) + "-2.tmp",                        // young
                      "pervedra-" + std::to_string(dead) + "-1.tmp", "birzelis.xml", "~" + older.substr(1)};
  folder.write("birzelis.xml", "kept");
  for (const std::string& name : removed) age(folder.write(name, "stale payments"), std::chrono::hours(24));
  for (const std::string& name : kept) {
    if (name == ownName(dead, 3)) std::filesystem::create_directory(folder / name);
    else if (name == ownName(dead, 4)) std::filesystem::create_symlink(folder / "birzelis.xml", folder / name);
    else if (name == ownName(dead, 5)) std::filesystem::create_hard_link(folder / "birzelis.xml", folder / name);
    else if (name != "birzelis.xml") folder.write(name, "kept");
  }
  age(folder / native::temporaryFileName('.', native::processSpace() ^ 1u, dead, 3), std::chrono::hours(23));
  // Held by a writer, a day old: the lock outweighs the age.
  const int writer = open((folder / ownName(dead, 2)).c_str(), O_RDONLY);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(flock(writer, LOCK_EX), 0);
  age(folder / ownName(dead, 2), std::chrono::hours(48));

  std::unique_ptr<OutputFile> file = native::beginOutputFile(folder / "birzelis.xml");
  ASSERT_TRUE(file->write("naujas"));
  ASSERT_EQ(file->commit(), WriteStatus::Written);
  close(writer);
  Names expected = kept;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(folder.names(), expected);
  EXPECT_EQ(readBytes(folder / "birzelis.xml"), "naujas");
  EXPECT_EQ(readBytes(folder / ownName(dead, 5)), "kept") << "the hard link's file as it was";
}

// Root's cleanup leaves another user's leftover: it is not this user's to
// delete, whatever its name and age.
TEST(OutputFile, StaleFileOfAnotherOwnerIsKept) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can make a file of another owner";
  TempFolder folder;
  const std::filesystem::path other = folder.write(ownName(2147483000, 1), "kito");
  ASSERT_EQ(chown(other.c_str(), 65534, 65534), 0);
  age(other, std::chrono::hours(48));
  EXPECT_EQ(native::writeWholeFile(folder / "birzelis.xml", "naujas"), WriteStatus::Written);
  EXPECT_EQ(folder.names(), (Names{ownName(2147483000, 1), "birzelis.xml"}));
}

// The temporary file is locked from the moment it has a name until after
// the rename: a run that finds it at any point takes it for a live one.
TEST(OutputFile, TemporaryFileIsLockedWhileItHasAName) {
  TempFolder folder;
  std::unique_ptr<OutputFile> file = native::beginOutputFile(folder / "birzelis.xml");
  const Names pending = folder.names();
  ASSERT_EQ(pending.size(), 1u);
  const int other = open((folder / pending[0]).c_str(), O_RDONLY);
  ASSERT_GE(other, 0);
  EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0) << "locked as soon as it is there";
  ASSERT_TRUE(file->write("naujas"));
  EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0) << "locked while written";
  ASSERT_EQ(file->commit(), WriteStatus::Written);
  EXPECT_EQ(flock(other, LOCK_EX | LOCK_NB), 0) << "unlocked once committed";
  close(other);
}

TEST(AppendShared, CreatesThenAppends) {
  TempFolder folder;
  std::filesystem::path log = folder / "Klaidos.log";
  EXPECT_TRUE(native::appendShared(log, "pirmas"));
  EXPECT_EQ(readBytes(log), "pirmas");
  EXPECT_TRUE(native::appendShared(log, std::string("\0antras\r\n", 9)));
  EXPECT_EQ(readBytes(log), std::string("pirmas\0antras\r\n", 15));
  EXPECT_FALSE(native::appendShared(folder / "nera" / "Klaidos.log", "x"));
  EXPECT_FALSE(native::appendShared(folder.path(), "x"));
  // Created readable by its owner only, whatever the umask: reports show payments.
  const mode_t mask = umask(0);
  EXPECT_TRUE(native::appendShared(folder / "naujas.log", "x"));
  umask(mask);
  struct stat info {};
  ASSERT_EQ(stat((folder / "naujas.log").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// A log that is not safe to write is not written: a symbolic link of the
// log's name is not followed (the file it names stays as it was, and so does
// a link to nowhere), and a named pipe does not hold the report up.
TEST(AppendShared, RefusesALinkAndAnythingButAFile) {
  TempFolder folder;
  std::filesystem::path elsewhere = folder.write("svetimas.txt", "kito failas");
  std::filesystem::create_symlink(elsewhere, folder / "Klaidos.log");
  std::filesystem::create_symlink(folder / "nera.txt", folder / "Nuoroda.log");
  ASSERT_EQ(mkfifo((folder / "Kanalas.log").c_str(), 0600), 0);
  for (const char* name : {"Klaidos.log", "Nuoroda.log", "Kanalas.log"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(native::appendShared(folder / name, "pranešimas"));
  }
  EXPECT_EQ(readBytes(elsewhere), "kito failas");
  EXPECT_FALSE(std::filesystem::exists(folder / "nera.txt"));
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "Klaidos.log"));
}

// Every log an older build made is readable by others: the first report
// appended narrows it to the owner, before a byte is written.
TEST(AppendShared, NarrowsALogOpenToOthers) {
  for (mode_t before : {mode_t{0644}, mode_t{0666}, mode_t{0640}, mode_t{0604}, mode_t{0600}}) {
    SCOPED_TRACE(before);
    TempFolder folder;
    std::filesystem::path log = folder.write("Klaidos.log", "senas");
    ASSERT_EQ(chmod(log.c_str(), before), 0);
    EXPECT_TRUE(native::appendShared(log, " naujas"));
    EXPECT_EQ(modeOf(log), 0600u);
    EXPECT_EQ(readBytes(log), "senas naujas");
  }
}

// Another process holding the log open and writing does not make an append
// land anywhere but at the end.
TEST(AppendShared, LandsAtTheEndWhileOthersWrite) {
  TempFolder folder;
  std::filesystem::path log = folder.write("Klaidos.log", "aaaa");
  int other = open(log.c_str(), O_WRONLY);
  ASSERT_GE(other, 0);
  EXPECT_TRUE(native::appendShared(log, "bb"));
  ASSERT_EQ(write(other, "cc", 2), 2);  // the other writer at its own offset 0
  EXPECT_TRUE(native::appendShared(log, "dd"));
  close(other);
  EXPECT_EQ(readBytes(log), "ccaabbdd");
}

}  // namespace
}  // namespace pervedra
