// The output file's name: only the file name's last dot counts.

#include "convert/output_path.h"

#include <gtest/gtest.h>

namespace pervedra {
namespace {

TEST(OutputPath, ReplacesTheFileNamesExtension) {
  const struct {
    const char* input;
    const char* output;
  } cases[] = {
      {"/Mokejimai/birzelis.mokesis", "/Mokejimai/birzelis.xml"},
      {"/Mokejimai/alga.2024.MOKESIS", "/Mokejimai/alga.2024.xml"},
      {"birzelis.mokesis", "birzelis.xml"},
      {"a.", "a.xml"},
      {".mokesis", ".xml"},
      // A dot in a folder name never counts; a name without a dot gets ".xml".
      {"/my.files/payments", "/my.files/payments.xml"},
      {"my.files/payments", "my.files/payments.xml"},
      {"payments", "payments.xml"},
      {"/in/with space.mokesis ", "/in/with space.xml"},
      {"/платежи.2024/июнь.mokesis", "/платежи.2024/июнь.xml"},
  };
  for (const auto& c : cases) EXPECT_EQ(outputPathFor(c.input).native(), std::filesystem::path(c.output).native()) << c.input;
}

TEST(OutputPath, KnowsAnInputThatWouldBeItsOwnOutput) {
  for (const char* path : {"a.xml", "a.XML", "a.Xml", "/x.mokesis/a.xml", "a.b.xml", "a.xml "})
    EXPECT_TRUE(isOwnOutput(path)) << path;
  for (const char* path : {"a.mokesis", "xml", "a.xmlx", "a.xm", "/d.xml/a", "/d.xml/a.mokesis", "a.xml.mokesis", "a.xml. .", ""})
    EXPECT_FALSE(isOwnOutput(path)) << path;
}

// Windows drops the trailing dots and spaces of a file name: "q.mokesis."
// and "q.mokesis " name q.mokesis. Only the Windows build applies it
// (tested there in convert_win_test); the rule itself is the same text work
// everywhere.
TEST(OutputPath, WindowsFileNameDropsTrailingDotsAndSpaces) {
  const struct {
    const char* given;
    const char* opened;
  } cases[] = {
      {"q.mokesis.", "q.mokesis"},
      {"q.mokesis ", "q.mokesis"},
      {"q.mokesis. . ..", "q.mokesis"},
      {"q.mokesis", "q.mokesis"},
      {"/d. /q.mokesis.", "/d. /q.mokesis"},  // only the file name
      {"/d/p2.xml.", "/d/p2.xml"},
      {"/d/...", "/d/..."},  // nothing but dots and spaces: left as it is
      {"/d/ . ", "/d/ . "},
      {"..", ".."},
      {"", ""},
      {"\\\\?\\C:\\q.mokesis.", "\\\\?\\C:\\q.mokesis."},  // the system takes this form as it is
  };
  for (const auto& c : cases) EXPECT_EQ(windowsFileName(c.given).native(), std::filesystem::path(c.opened).native()) << c.given;
}

}  // namespace
}  // namespace pervedra
