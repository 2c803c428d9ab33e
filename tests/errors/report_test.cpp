// The report, byte for byte, for fixed records, clock and system values, and
// a stack of frames made by the small routines below: the texts of values
// masked ("abc" as "xxx"), the names of elements and the paths as they are.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "errors/frame.h"
#include "errors/gencode.h"
#include "errors/report.h"
#include "fake_system.h"

namespace pervedra {
namespace {

// What the innermost routine reports, and the lines the frames will show.
// The routines that make the stack are at the end of the file, where the
// lines have three digits, as the padding in the expected text assumes.
const ErrorRecord* gRecord = nullptr;
std::string gReport;
int gReportLine, gCallDialogLine, gCallConvertLine, gCallLongLine, gCallInnerLine;
void runMain(const ErrorRecord& record);

std::string line(int n) { return std::to_string(n); }

const std::string kSystemSection =
    "EXE failas:  \"C:\\Program Files\\Pervedra\\pervedra.exe\" C:\\mokesis\\birzelis.mokesis\r\n"
    "Versijos:\r\n"
    "  OS: Windows 10 Pro 2009 19041.1.amd64fre.vb_release.191206-1406\r\n"
    "  " + std::string(runtimeLibraryText()) + "\r\n"
    "Kompiuteris: BUHALTERIJA\r\n"
    "Vartotojas: Jonas\r\n"
    "\r\n";

TEST(Report, WholeReportByteForByte) {
  FakeSystem system;
  ErrorRecord record;
  record.GENCODE = EG_ARG;
  record.SUBCODE = 1081;
  record.DESCRIPTION = "Argument error";
  record.OPERATION = "+";
  record.FILENAME = "C:\\mokesis\\birzelis.mokesis";
  record.OSCODE = -5;
  record.ARGS = std::vector<Value>{std::string("abc"), Missing{}};
  runMain(record);

  // The padding below is written out for three-digit lines.
  for (int n : {gReportLine, gCallInnerLine, gCallLongLine, gCallConvertLine, gCallDialogLine})
    ASSERT_TRUE(n >= 100 && n <= 999) << n;
  const std::string expected =
      "2026-12-14 09:05:07.042\r\n"
      "\r\n"
      "Klaida: BASE/EG_ARG(1) 1081\r\n"
      "Failas: C:\\mokesis\\birzelis.mokesis\r\n"
      "Apra\xF0ymas: Argument error\r\n"
      "Operacija: +\r\n"
      "OS klaida: -5\r\n"
      "Argumentai:\r\n"
      "    1: \"xxx\"\r\n"
      "    2: NIL\r\n"
      "\r\n"
      "Stekas: \r\n"
      "    SEPATXT(" + line(gReportLine) + ")                ()" + ", \"XX/\"\r\n"
      "    A_ROUTINE_WITH_A_NAME_LONGER_THAN_THE_COLUMN(" + line(gCallInnerLine) + ") (0d20261214)\r\n"
      "    CONVERT_PAYMENT_BLOCKS(" + line(gCallLongLine) + ") ([xx'x \"x\"], {1, NIL}), {\"Ccy\"=>\"XXX\"}\r\n"
      "    DIALOGFUNC(" + line(gCallConvertLine) + ")             (273)\r\n"
      "    DIALOGBOX(0)                (@DIALOGFUNC(), <pointer>)\r\n"
      "    MAIN(" + line(gCallDialogLine) + ")                   (\"C:\\mokesis\\birzelis.mokesis\"), .F., 5\r\n"
      "\r\n" + kSystemSection;
  EXPECT_EQ(gReport, expected);
}

// Only the lines that have something to say; no stack outside any routine.
TEST(Report, OptionalLinesAndEmptyStack) {
  FakeSystem system;
  const struct {
    const char* what;
    ErrorRecord record;
    std::string_view head;
  } cases[] = {
      {"description only: one empty line before the stack",
       {EG_BOUND, "BASE", 1132, "Bound error", "", "", 0, std::nullopt, false, false, false},
       "Klaida: BASE/EG_BOUND(2) 1132\r\nApra\xF0ymas: Bound error\r\n\r\n"},
      {"code 9 has no name; blank texts count as empty",
       {9, "BASE", 0, " \t\r\n", "  ", "\n", 0, std::nullopt, false, false, false},
       "Klaida: BASE/(9) 0\r\n\r\n"},
      {"code 0 and an empty argument list",
       {0, "XML", 3, "", "", "", 0, std::vector<Value>{}, false, false, false},
       "Klaida: XML/(0) 3\r\nArgumentai:\r\n\r\n"},
      {"negative subcode, code out of range",
       {42, "BASE", -1, "", "", "", 0, std::nullopt, false, false, false},
       "Klaida: BASE/(42) -1\r\n\r\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GETERRORDESC(c.record),
              "2026-12-14 09:05:07.042\r\n\r\n" + std::string(c.head) + "Stekas: \r\n\r\n" + kSystemSection)
        << c.what;
  }
}

TEST(Report, SystemSectionWithValuesMissing) {
  FakeSystem system;
  std::string library = "  " + std::string(runtimeLibraryText()) + "\r\n";

  system.osValues.erase("ReleaseId");
  system.computer.reset();
  system.env["HOSTNAME"] = "namai";
  EXPECT_EQ(systemSection(),
            "EXE failas:  " + system.command + "\r\nVersijos:\r\n"
            "  OS: Windows 10 Pro 19041.1.amd64fre.vb_release.191206-1406\r\n" + library +
            "Kompiuteris: namai\r\nVartotojas: Jonas\r\n\r\n");

  // Each missing value takes its blank along; names fall back to the
  // environment, then to nothing.
  system.osValues = {{"ReleaseId", "2009"}};
  system.env = {{"USER", "ona"}};
  system.user.reset();
  system.command.clear();
  EXPECT_EQ(systemSection(), "EXE failas:  \r\nVersijos:\r\n  OS:  2009\r\n" + library +
                                 "Kompiuteris: \r\nVartotojas: ona\r\n\r\n");

  system.osValues.clear();
  system.env.clear();
  EXPECT_EQ(systemSection(), "EXE failas:  \r\nVersijos:\r\n  OS: \r\n" + library + "Kompiuteris: \r\nVartotojas: \r\n\r\n");
}

TEST(Report, RuntimeLibraryLine) {
  EXPECT_TRUE(std::regex_match(std::string(runtimeLibraryText()),
                               std::regex(R"([^:]+: \S.*, [A-Z][a-z]{2} [ 123]\d \d{4} \d\d:\d\d:\d\d)")))
      << runtimeLibraryText();
}

TEST(Report, GenericCodeNames) {
  const std::pair<int, std::string_view> names[] = {
      {1, "EG_ARG"}, {2, "EG_BOUND"}, {3, "EG_STROVERFLOW"}, {4, "EG_NUMOVERFLOW"}, {5, "EG_ZERODIV"},
      {6, "EG_NUMERR"}, {7, "EG_SYNTAX"}, {8, "EG_COMPLEXITY"}, {9, ""}, {10, ""}, {11, "EG_MEM"},
      {12, "EG_NOFUNC"}, {13, "EG_NOMETHOD"}, {14, "EG_NOVAR"}, {15, "EG_NOALIAS"}, {16, "EG_NOVARMETHOD"},
      {17, "EG_BADALIAS"}, {18, "EG_DUPALIAS"}, {19, ""}, {20, "EG_CREATE"}, {21, "EG_OPEN"}, {22, "EG_CLOSE"},
      {23, "EG_READ"}, {24, "EG_WRITE"}, {25, "EG_PRINT"}, {26, ""}, {27, ""}, {28, ""}, {29, ""},
      {30, "EG_UNSUPPORTED"}, {31, "EG_LIMIT"}, {32, "EG_CORRUPTION"}, {33, "EG_DATATYPE"}, {34, "EG_DATAWIDTH"},
      {35, "EG_NOTABLE"}, {36, "EG_NOORDER"}, {37, "EG_SHARED"}, {38, "EG_UNLOCKED"}, {39, "EG_READONLY"},
      {40, "EG_APPENDLOCK"}, {41, "EG_LOCK"}, {0, ""}, {42, ""}, {-1, ""},
  };
  for (const auto& [code, name] : names) EXPECT_EQ(ERRDESCCODE(code), name) << code;
}

TEST(Report, StandardDescriptions) {
  const std::pair<int, std::string_view> descriptions[] = {
      {0, "Unknown error"}, {1, "Argument error"}, {5, "Zero divisor"}, {8, "Operation too complex"},
      {9, ""}, {11, "Memory low"}, {17, "Illegal characters in alias"}, {21, "Open error"},
      {35, "Workarea not in use"}, {40, "Append lock failed"}, {41, "Lock Failure"}, {42, ""}, {-3, ""},
  };
  for (const auto& [code, text] : descriptions) EXPECT_EQ(standardDescription(code), text) << code;
}

// The stack of the whole report: MAIN, a library routine, and four routines.
void reportHere(Frame& frame) {
  gReportLine = __LINE__; frame.at(); gReport = GETERRORDESC(*gRecord);
}

// No arguments, one local: "()" then the local.
void innermost(Here here = Here::current()) {
  std::string result = "AB/";
  Frame frame(here, "SEPATXT", {}, {result});
  reportHere(frame);
}

void longNamed(const Value& value, Here here = Here::current()) {
  Frame frame(here, "A_ROUTINE_WITH_A_NAME_LONGER_THAN_THE_COLUMN", {value});
  gCallInnerLine = __LINE__; innermost();
}

// "    CONVERT_PAYMENT_BLOCKS(NNN)" is 31 characters: one blank follows.
void convert(const std::string& text, const ListRef& list, Here here = Here::current()) {
  const NodeRef node = makeNode({{"Ccy", std::string("EUR")}});
  Frame frame(here, "CONVERT_PAYMENT_BLOCKS", {text, list}, {node});
  const Value date = Date{2026, 12, 14};
  gCallLongLine = __LINE__; longNamed(date);
}

void dialogFunc(Here here = Here::current()) {
  const int message = 273;
  Frame frame(here, "DIALOGFUNC", {message});
  gCallConvertLine = __LINE__; convert("it's \"x\"", makeList({Decimal::fromInteger(1), Missing{}}));
}

// A library routine that calls back into the program: line 0, and its
// caller's line is the call into it.
void dialogBox(Here here = Here::current()) {
  const RoutineRef procedure{"DIALOGFUNC"};
  const void* window = &procedure;
  Frame frame(Frame::Library{}, here, "DIALOGBOX", {procedure, window});
  dialogFunc();
}

void runMain(const ErrorRecord& record) {
  gRecord = &record;
  const std::filesystem::path path = "C:\\mokesis\\birzelis.mokesis";
  const bool done = false;
  const int count = 5;
  Frame frame(Here::current(), "MAIN", {path}, {done, count});
  gCallDialogLine = __LINE__; dialogBox();
}

}  // namespace
}  // namespace pervedra
