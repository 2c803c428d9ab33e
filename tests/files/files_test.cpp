// The POSIX file services, on a real file system.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "files/temp_folder.h"
#include "platform/native.h"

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
