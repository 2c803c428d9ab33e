#include "convert/mokesis_lines.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "errors/value_text.h"
#include "files/temp_folder.h"
#include "platform/system.h"

namespace pervedra {
namespace {

using Lines = std::vector<std::vector<std::string>>;

// The fields <prefix>1 ... <prefix>n joined by `separator`: a line of n
// fields when the separator is a tab, its expected reading when it is "|".
std::string numbered(int n, std::string_view prefix = "", char separator = '\t') {
  std::string line;
  for (int i = 1; i <= n; ++i) {
    if (i > 1) line += separator;
    line += std::string(prefix) + std::to_string(i);
  }
  return line;
}

std::string tabs(int n) { return std::string(static_cast<std::size_t>(n), '\t'); }

// Expected lines are written with "|" between fields (no fixture uses "|").
Lines expected(const std::vector<std::string>& rows) {
  Lines lines;
  for (const std::string& row : rows) {
    std::vector<std::string> fields(1);
    for (char c : row) {
      if (c == '|') {
        fields.emplace_back();
      } else {
        fields.back() += c;
      }
    }
    lines.push_back(fields);
  }
  return lines;
}

Lines linesOf(const PaymentFile& file) {
  Lines lines;
  for (const PaymentLine& line : file) {
    std::vector<std::string> fields;
    for (std::size_t n = 1; n <= line.fieldCount(); ++n) fields.emplace_back(line.field(n));
    lines.push_back(fields);
  }
  return lines;
}

struct Case {
  const char* what;
  std::string bytes;
  std::vector<std::string> lines;
};

// Each fixture is written byte for byte to a file and read back from disk.
TEST(PaymentFileReader, ReadsFixtures) {
  const std::string p = numbered(25), P = numbered(25, "", '|');
  const Case cases[] = {
      {"LF line ends", p + "\n" + numbered(25, "b") + "\n", {P, numbered(25, "b", '|')}},
      {"CR LF line ends read the same", p + "\r\n" + numbered(25, "b") + "\r\n", {P, numbered(25, "b", '|')}},
      {"no line feed at the end", p, {P}},
      {"a lone CR joins two lines, and their touching fields",
       numbered(13, "a") + "\r" + numbered(13, "b"),
       {numbered(12, "a", '|') + "|a13b1|" + numbered(13, "b", '|').substr(3)}},
      {"a CR inside a field is removed", "A\rB" + tabs(24), {"AB" + std::string(24, '|')}},
      {"CRs in runs and at both ends of the file", "\r\r1\r2" + numbered(25).substr(1) + "\r\r\r\n\r",
       {"12" + P.substr(1)}},
      {"a file of CRs", "\r\r\r", {}},
      {"24 tabs alone: 25 empty fields", tabs(24) + "\n", {std::string(24, '|')}},
      {"23 tabs: 24 fields, skipped whatever they hold", tabs(23) + "\n" + numbered(24) + "\n", {}},
      {"a short header is skipped", "LITAS-ESIS\t10\tx\r\n" + p + "\r\n", {P}},
      {"a header of 25 fields is a payment", numbered(25, "h") + "\n" + p, {numbered(25, "h", '|'), P}},
      {"blank lines anywhere are skipped", "\n\r\n" + p + "\n\n\r\n\n", {P}},
      {"short lines between payments keep the order",
       numbered(25, "a") + "\nx\ty\n" + numbered(25, "b"),
       {numbered(25, "a", '|'), numbered(25, "b", '|')}},
      {"spaces around values stay", " a \t b" + tabs(23) + "  ", {" a | b" + std::string(23, '|') + "  "}},
      {"adjacent tabs enclose an empty field that counts", "a\t\tc" + tabs(22), {"a||c" + std::string(22, '|')}},
      {"30 fields: all kept", numbered(30) + "\n", {numbered(30, "", '|')}},
      {"an end-of-file mark after the last line is a short line", p + "\r\n\x1A", {P}},
      {"an end-of-file mark without a line end stays in the last field",
       p + "\x1A",
       {numbered(25, "", '|') + "\x1A"}},
      {"UTF-8 with a byte-order mark is read byte for byte",
       "\xEF\xBB\xBF\xC5\xA0iaur\xC4\x97" + tabs(24) + "\r\n",
       {"\xEF\xBB\xBF\xC5\xA0iaur\xC4\x97" + std::string(24, '|')}},
      {"the empty file", "", {}},
      {"a file of line feeds", "\n\n\n", {}},
  };
  testing::TempFolder folder;
  for (const Case& c : cases) {
    std::filesystem::path file = folder.write("birzelis.mokesis", c.bytes);
    EXPECT_EQ(linesOf(MOKESISLINES(file)), expected(c.lines)) << c.what;
  }
}

TEST(PaymentFileReader, PathsThatNameNoFileGiveNoLines) {
  testing::TempFolder folder;
  std::filesystem::create_directory(folder / "aplankas.mokesis");
  EXPECT_TRUE(MOKESISLINES("").empty());
  EXPECT_TRUE(MOKESISLINES(folder / "nera.mokesis").empty());
  EXPECT_TRUE(MOKESISLINES(folder / "nera" / "nera.mokesis").empty());
  EXPECT_TRUE(MOKESISLINES(folder / "aplankas.mokesis").empty());
  EXPECT_TRUE(MOKESISLINES(folder.path()).empty());
  // Root reads any file, so an unreadable one exists only for other users.
  if (geteuid() != 0) {
    std::filesystem::path locked = folder.write("uzrakintas.mokesis", numbered(25));
    chmod(locked.c_str(), 0);
    EXPECT_TRUE(MOKESISLINES(locked).empty());
  }
}

TEST(PaymentFileReader, FieldNumbering) {
  PaymentFile file = paymentLinesOf("a\tb\t\t" + std::string("x\0y", 3) + tabs(22) + "last");
  ASSERT_EQ(file.size(), 1u);
  PaymentLine line = file[0];
  EXPECT_EQ(line.fieldCount(), 26u);
  EXPECT_EQ(line.field(1), "a");
  EXPECT_EQ(line.field(2), "b");
  EXPECT_EQ(line.field(3), "");
  EXPECT_EQ(line.field(4), std::string_view("x\0y", 3));
  EXPECT_EQ(line.field(25), "");
  EXPECT_EQ(line.field(26), "last");
  // Outside 1..fieldCount a field reads as empty.
  EXPECT_EQ(line.field(0), "");
  EXPECT_EQ(line.field(27), "");
  EXPECT_EQ(line.field(1000000), "");
}

// Each payment line knows its place among all lines of the file, as line
// feeds count them: skipped short and blank lines count, carriage returns do
// not (a lone CR joins two lines into one).
TEST(PaymentFileReader, FileLineNumbers) {
  const std::string p = numbered(25);
  const struct {
    const char* what;
    std::string bytes;
    std::vector<std::size_t> numbers;
  } cases[] = {
      {"one line", p, {1}},
      {"a header and blank lines before", "LITAS-ESIS\t1\r\n\r\n\n" + p + "\r\n", {4}},
      {"short lines between", p + "\nx\n\n" + p + "\n" + p, {1, 4, 5}},
      {"a lone CR does not end a line", numbered(13) + "\r" + numbered(13) + "\n" + p, {1, 2}},
      {"CRs alone on lines", "\r\n\r\n" + p, {3}},
  };
  for (const auto& c : cases) {
    std::vector<std::size_t> numbers;
    for (const PaymentLine& line : paymentLinesOf(c.bytes)) numbers.push_back(line.fileLine());
    EXPECT_EQ(numbers, c.numbers) << c.what;
  }
}

// Tabs and line feeds are found many bytes at a time: wherever they stand
// in those steps, and however long a field, the lines and fields are those
// of a plain split. Texts of tabs, line feeds and other bytes, each file
// read through every line, the short ones included.
TEST(PaymentFileReader, SplitsAsAPlainSplitWhereverTabsAndLineFeedsStand) {
  std::mt19937 random(20261217);
  for (int round = 0; round < 3000; ++round) {
    std::string bytes;
    const int length = static_cast<int>(random() % 300);
    const int tabShare = 1 + static_cast<int>(random() % 8);  // in 16: from few tabs to many
    for (int i = 0; i < length; ++i) {
      const unsigned roll = random() % 64;
      bytes += roll == 0 ? '\n' : roll % 16 < static_cast<unsigned>(tabShare) ? '\t' : static_cast<char>('a' + roll % 26);
    }
    // A plain split: lines by line feeds, fields by tabs.
    std::vector<std::vector<std::string>> plain(1, std::vector<std::string>(1));
    for (char c : bytes) {
      if (c == '\n') {
        plain.emplace_back(1);
      } else if (c == '\t') {
        plain.back().emplace_back();
      } else {
        plain.back().back() += c;
      }
    }
    const PaymentFile file = paymentLinesOf(bytes);
    std::size_t number = 0;
    for (const PaymentLine& line : file.everyLine()) {
      ASSERT_LT(number, plain.size()) << bytes;
      const std::vector<std::string>& fields = plain[number++];
      ASSERT_EQ(line.fileLine(), number);
      ASSERT_EQ(line.fieldCount(), fields.size()) << "line " << number << " of " << bytes;
      for (std::size_t n = 1; n <= fields.size(); ++n) ASSERT_EQ(line.field(n), fields[n - 1]) << n;
      ASSERT_EQ(file.lineAt(file.offsetOf(line), line.fileLine()).text(), line.text());
    }
    ASSERT_EQ(number, plain.size()) << "every line walked";
  }
}

// A copy owns its bytes: its lines stay readable after the original is gone.
TEST(PaymentFileReader, CopiesAndMovesKeepTheirLines) {
  std::optional<PaymentFile> original = paymentLinesOf(numbered(25, "a") + "\n" + numbered(25, "b"));
  PaymentFile copy = *original;
  PaymentFile moved = std::move(*original);
  original.reset();
  EXPECT_EQ(linesOf(copy), expected({numbered(25, "a", '|'), numbered(25, "b", '|')}));
  EXPECT_EQ(linesOf(moved), linesOf(copy));
  EXPECT_EQ(copy[1].field(25), "b25");
}

// A frame shows a line as the list of all its field texts, the 26th and
// later too; a whole file only by its size, since its lines hold names,
// accounts and personal codes.
TEST(PaymentFileReader, ValueTexts) {
  PaymentFile file = paymentLinesOf("a\t\"q\"" + tabs(28) + "z\r\n" + tabs(24) + "\nheader\n");
  ASSERT_EQ(file.size(), 2u);
  ASSERT_EQ(file[0].fieldCount(), 30u);
  ValueTextWriter line, fields;
  writeValueText(line, file[0]);
  fields.append("{");
  for (std::size_t n = 1; n <= 30; ++n) {
    if (n > 1) fields.append(", ");
    writeValueText(fields, file[0].field(n));
  }
  fields.append("}");
  EXPECT_EQ(line.text(), fields.text());
  EXPECT_EQ(valueText(file), "<payment file: 2 payment lines, 67 bytes>");

  // A line of 100,000 fields is walked once, and only up to the limit.
  PaymentFile wide = paymentLinesOf(tabs(100000));
  std::string out;
  TextSink sink(out);
  ValueTextWriter cut(sink, ValueTextWriter::Limits{1000, false});
  writeValueText(cut, wide[0]);
  cut.finish();
  EXPECT_EQ(out.size(), 1003u);
  EXPECT_EQ(out.substr(0, 9) + out.substr(out.size() - 3), "{\"\", \"\", ...");
}

// The reader goes through the installed services, never to the disk itself.
class OneFileSystem final : public System {
 public:
  std::optional<std::string> readWholeFile(const std::filesystem::path& path) override {
    requested = path;
    return path == "C:\\Mokejimai\\birzelis.mokesis" ? std::optional<std::string>(numbered(25)) : std::nullopt;
  }
  std::filesystem::path requested;

  DateTime localTime() override { return {}; }
  long utcOffsetSeconds() override { return 0; }
  void showMessage(std::string_view, std::string_view, MessageIcon) override {}
  WriteStatus writeWholeFile(const std::filesystem::path&, std::string_view) override { return WriteStatus::CannotCreate; }
  bool appendShared(const std::filesystem::path&, std::string_view) override { return false; }
  std::string commandLine() override { return {}; }
  std::optional<std::string> osVersionValue(std::string_view) override { return std::nullopt; }
  std::optional<std::string> computerName() override { return std::nullopt; }
  std::optional<std::string> userName() override { return std::nullopt; }
  std::optional<std::string> environment(std::string_view) override { return std::nullopt; }
  std::optional<std::string> storedSetting(std::string_view) override { return std::nullopt; }
  bool storeSetting(std::string_view, std::string_view) override { return false; }
  void endThreadDialogs() override {}
  [[noreturn]] void exitProcess(int) override { std::abort(); }
};

TEST(PaymentFileReader, ReadsThroughTheInstalledSystem) {
  OneFileSystem fake;
  System* previous = installSystem(&fake);
  PaymentFile file = MOKESISLINES("C:\\Mokejimai\\birzelis.mokesis");
  PaymentFile none = MOKESISLINES("");
  installSystem(previous);
  EXPECT_EQ(fake.requested, "C:\\Mokejimai\\birzelis.mokesis");
  ASSERT_EQ(file.size(), 1u);
  EXPECT_EQ(file[0].field(25), "25");
  EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace pervedra
