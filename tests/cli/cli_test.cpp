// pervedra-cli run as a real process on real files: what it writes, what it
// says, and its exit code. Failures are made for real: folders without write
// access, an output name that cannot be replaced, a missing input.
//
// The permission cases need a user that permissions apply to; as root the
// program is run as "nobody" (uid 65534), from a copy in a folder it can reach.

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "support/element_values.h"

namespace fs = std::filesystem;
using pervedra::testing::valuesOf;

namespace {

constexpr char kCreated[] = "Sukurtas LITAS-ESIS acc failas\n";
constexpr char kNoPath[] = "Nenurodėte LITAS-ESIS failo\n";
constexpr char kNotPaymentFile[] = "Gaila Jūsų nurodytas failas nėras LITAS-ESIS  mokesis formato failas\n";
constexpr char kWriteFailed[] = "Nepavyko įrašyti XML failo\n";
constexpr char kCannotOverwrite[] = "Negalima perrašyti pradinio failo\n";
constexpr char kBom[] = "\xEF\xBB\xBF";
constexpr uid_t kNobody = 65534;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::set<std::string> listFolder(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

struct CliResult {
  int exitCode = -1;
  std::string out, err;
};

bool runningAsRoot() { return geteuid() == 0; }

// A warning about a file on the console: the path as given, then the text.
std::string about(const fs::path& file, const std::string& warning) { return file.string() + ": " + warning; }

// The namespace that the document at `path` declares, or "" when none.
std::string namespaceOf(const fs::path& path) {
  const std::string xml = readFile(path);
  const std::string attribute = " xmlns=\"";
  const std::size_t at = xml.find(attribute);
  if (at == std::string::npos) return "";
  const std::size_t begin = at + attribute.size();
  return xml.substr(begin, xml.find('"', begin) - begin);
}

constexpr char kNamespace03[] = "urn:iso:std:iso:20022:tech:xsd:pain.001.001.03";
constexpr char kNamespace09[] = "urn:iso:std:iso:20022:tech:xsd:pain.001.001.09";

class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/pervedra-cli-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    fs::permissions(root_, fs::perms(0755));
    // A copy that "nobody" can run, whatever the build folder's permissions.
    cli_ = root_ / "pervedra-cli";
    fs::copy_file(PERVEDRA_CLI, cli_);
    fs::permissions(cli_, fs::perms(0755));
    example_ = readFile(fs::path(PERVEDRA_SOURCE_DIR) / "examples" / "birzelis.mokesis");
    ASSERT_FALSE(example_.empty());
  }

  void TearDown() override {
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(root_, ignored))
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(root_, ignored);
  }

  // A folder under the test's root, with the given mode.
  fs::path folder(const std::string& name, fs::perms mode = fs::perms(0755)) {
    const fs::path path = root_ / fs::u8path(name);
    fs::create_directories(path);
    fs::permissions(path, mode);
    return path;
  }

  fs::path paymentFile(const fs::path& where, const std::string& name) {
    const fs::path path = where / fs::u8path(name);
    writeFile(path, example_);
    fs::permissions(path, fs::perms(0644));
    return path;
  }

  // Runs the program in the test's root folder; `unprivileged` drops root to
  // "nobody" first, so that file permissions apply.
  CliResult run(const std::vector<std::string>& arguments, bool unprivileged = false) {
    const fs::path outPath = root_ / ".out", errPath = root_ / ".err";
    const pid_t child = fork();
    if (child == 0) {
      const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 || chdir(root_.c_str()) != 0) _exit(126);
      if (unprivileged && runningAsRoot() && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
        _exit(126);
      std::vector<char*> argv{const_cast<char*>(cli_.c_str())};
      for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(cli_.c_str(), argv.data());
      _exit(127);
    }
    CliResult result;
    int status = 0;
    waitpid(child, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = readFile(outPath);
    result.err = readFile(errPath);
    fs::remove(outPath);
    fs::remove(errPath);
    EXPECT_NE(result.exitCode, 126) << "could not set up the child process";
    EXPECT_NE(result.exitCode, 127) << "could not start " << cli_;
    return result;
  }

  fs::path root_, cli_;
  std::string example_;
};

TEST_F(CliTest, ConvertsAFileNextToIt) {
  const fs::path input = paymentFile(folder("in"), "birzelis.mokesis");
  const CliResult r = run({input.string()});

  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, kCreated + (root_ / "in" / "birzelis.xml").string() + "\n");
  EXPECT_EQ(r.err, "");
  const std::string xml = readFile(root_ / "in" / "birzelis.xml");
  EXPECT_EQ(xml.rfind(std::string(kBom) + "<?xml version=\"1.0\" encoding=\"Utf-8\"?>\r\n<Document ", 0), 0u);
  EXPECT_EQ(xml.substr(xml.size() - 36), "  </CstmrCdtTrfInitn>\r\n</Document>\r\n");
  EXPECT_EQ(readFile(input), example_);
  EXPECT_EQ(listFolder(root_ / "in"), (std::set<std::string>{"birzelis.mokesis", "birzelis.xml"}));
}

// A path outside Windows-1257 reaches the file system, and the console, unchanged.
TEST_F(CliTest, ConvertsInAFolderNamedInRussian) {
  const fs::path input = paymentFile(folder("платежи.2026"), "birželis.mokesis");
  const CliResult r = run({input.string()});

  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, kCreated + root_.string() + "/платежи.2026/birželis.xml\n");
  EXPECT_TRUE(fs::is_regular_file(root_ / fs::u8path("платежи.2026/birželis.xml")));
}

// Each failure: exit code 2, the warning on standard error after the path
// it is about, no file written. A blank argument names no file: its warning
// says so and stands alone.
TEST_F(CliTest, WarnsAboutWhatItCannotConvert) {
  const fs::path in = folder("in");
  writeFile(in / "short.mokesis", "LITAS-ESIS\t1\r\n");
  const struct {
    std::string argument;
    std::string warning;
  } cases[] = {
      {"", kNoPath},
      {"   ", kNoPath},
      {(in / "missing.mokesis").string(), about(in / "missing.mokesis", kNotPaymentFile)},
      {(in / "short.mokesis").string(), about(in / "short.mokesis", kNotPaymentFile)},
      {in.string(), about(in, kNotPaymentFile)},
      {"short.mokesis", about("short.mokesis", kNotPaymentFile)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("argument '" + c.argument + "'");
    const auto before = listFolder(in);
    const CliResult r = run({c.argument});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.warning);
    EXPECT_EQ(listFolder(in), before);
  }
}

TEST_F(CliTest, RefusesAnInputNamedXml) {
  const fs::path input = paymentFile(folder("in"), "payments.XML");
  const CliResult r = run({input.string()});

  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.err, about(input, kCannotOverwrite) + input.string() + "\n");
  EXPECT_EQ(readFile(input), example_);
  EXPECT_EQ(listFolder(root_ / "in"), std::set<std::string>{"payments.XML"});
}

// Every file is tried; one failure makes the exit code 2, and its warning
// names the file among the others.
TEST_F(CliTest, ConvertsEveryFileAndReportsAnyFailure) {
  const fs::path in = folder("in");
  const fs::path first = paymentFile(in, "a.mokesis"), second = paymentFile(in, "b.mokesis");
  const CliResult r = run({first.string(), (in / "missing.mokesis").string(), second.string()});

  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out, kCreated + (in / "a.xml").string() + "\n" + kCreated + (in / "b.xml").string() + "\n");
  EXPECT_EQ(r.err, about(in / "missing.mokesis", kNotPaymentFile));
  EXPECT_TRUE(fs::is_regular_file(in / "a.xml"));
  EXPECT_TRUE(fs::is_regular_file(in / "b.xml"));
}

// One call converts files faster than the clock moves (in memory here, as on
// a fast disk): each file still gets a MsgId and PmtInfIds of its own, so
// that a bank takes every upload, and the identifiers keep their form.
TEST_F(CliTest, FilesOfOneCallNeverShareAnIdentifier) {
  char pattern[] = "/dev/shm/pervedra-cli-XXXXXX";
  const fs::path in = fs::is_directory("/dev/shm") && mkdtemp(pattern) ? fs::path(pattern) : folder("fast");
  struct Removed {
    fs::path folder;
    ~Removed() { fs::remove_all(folder); }
  } removed{in};
  std::vector<std::string> arguments;
  for (int i = 1; i <= 8; ++i) {
    arguments.push_back((in / ("f" + std::to_string(i) + ".mokesis")).string());
    writeFile(arguments.back(), example_.substr(0, example_.find('\n') + 1));
  }
  const CliResult r = run(arguments);
  EXPECT_EQ(r.exitCode, 0) << r.err;

  std::set<std::string> messageIds, paymentIds;
  for (int i = 1; i <= 8; ++i) {
    const std::string xml = readFile(in / ("f" + std::to_string(i) + ".xml"));
    const std::vector<std::string> message = valuesOf(xml, "MsgId"), payments = valuesOf(xml, "PmtInfId");
    ASSERT_EQ(message.size(), 1u) << "file " << i;
    ASSERT_EQ(payments.size(), 1u) << "file " << i;
    // The form stays: 17 digits of time; each payment's stamp is taken as
    // its block is written, followed by its count, and the header's after
    // the last block.
    EXPECT_EQ(message[0].size(), 17u);
    EXPECT_EQ(payments[0].size(), 22u);
    EXPECT_EQ(payments[0].substr(17), "00001");
    EXPECT_GE(message[0], payments[0].substr(0, 17));
    messageIds.insert(message[0]);
    paymentIds.insert(payments[0]);
  }
  EXPECT_EQ(messageIds.size(), 8u);
  EXPECT_EQ(paymentIds.size(), 8u);
}

// A folder without write access: nothing is created, not even a temporary file.
TEST_F(CliTest, ReportsAFolderWithoutWriteAccess) {
  const fs::path in = folder("locked");
  const fs::path input = paymentFile(in, "birzelis.mokesis");
  fs::permissions(in, fs::perms(0555));
  const CliResult r = run({input.string()}, /*unprivileged=*/true);

  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, about(input, kWriteFailed) + (in / "birzelis.xml").string() + "\n");
  EXPECT_EQ(listFolder(in), std::set<std::string>{"birzelis.mokesis"});
}

// The output's name is taken by a folder: it cannot be replaced, and what it
// holds survives.
TEST_F(CliTest, ReportsAnOutputNameTakenByAFolder) {
  const fs::path in = folder("in");
  const fs::path input = paymentFile(in, "birzelis.mokesis");
  fs::create_directory(in / "birzelis.xml");
  writeFile(in / "birzelis.xml" / "keep.txt", "kept");
  const CliResult r = run({input.string()});

  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.err, about(input, kWriteFailed) + (in / "birzelis.xml").string() + "\n");
  EXPECT_EQ(readFile(in / "birzelis.xml" / "keep.txt"), "kept");
  EXPECT_EQ(listFolder(in), (std::set<std::string>{"birzelis.mokesis", "birzelis.xml"}));
}

// An existing output that the user may not replace (another user's file in
// a shared folder with the sticky bit, as /tmp is): the old content survives.
TEST_F(CliTest, ReportsAnOutputFileThatCannotBeReplaced) {
  if (!runningAsRoot()) GTEST_SKIP() << "needs root to make a file of another user";
  const fs::path shared = folder("shared", fs::perms(01777));
  const fs::path input = paymentFile(shared, "birzelis.mokesis");
  writeFile(shared / "birzelis.xml", "old content");
  fs::permissions(shared / "birzelis.xml", fs::perms(0666));
  const CliResult r = run({input.string()}, /*unprivileged=*/true);

  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.err, about(input, kWriteFailed) + (shared / "birzelis.xml").string() + "\n");
  EXPECT_EQ(readFile(shared / "birzelis.xml"), "old content");
  EXPECT_EQ(listFolder(shared), (std::set<std::string>{"birzelis.mokesis", "birzelis.xml"}));
}

// Converting again keeps the rights the user gave the output: a private file
// stays private, and (as root converts) another user's file stays theirs.
TEST_F(CliTest, ReplacingAnOutputKeepsItsRights) {
  const fs::path in = folder("in");
  const fs::path input = paymentFile(in, "birzelis.mokesis"), output = in / "birzelis.xml";
  writeFile(output, "old");
  fs::permissions(output, fs::perms(0600));
  if (runningAsRoot()) {
    ASSERT_EQ(chown(output.c_str(), kNobody, kNobody), 0);
  }
  const CliResult r = run({input.string()});

  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(readFile(output).rfind(kBom, 0), 0u);
  struct stat info {};
  ASSERT_EQ(stat(output.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  if (runningAsRoot()) {
    EXPECT_EQ(info.st_uid, kNobody);
  }
  EXPECT_EQ(listFolder(in), (std::set<std::string>{"birzelis.mokesis", "birzelis.xml"}));
}

// The output's name already leads to the payment file itself, through a
// symbolic or a hard link: converting would replace the input, so the
// program refuses whatever the names say, and both stay as they were.
TEST_F(CliTest, RefusesAnOutputThatIsTheInputUnderAnotherName) {
  const struct {
    const char* what;
    void (*link)(const fs::path& to, const fs::path& name);
  } links[] = {
      {"symbolic link", [](const fs::path& to, const fs::path& name) { fs::create_symlink(to, name); }},
      {"hard link", [](const fs::path& to, const fs::path& name) { fs::create_hard_link(to, name); }},
  };
  for (const auto& l : links) {
    SCOPED_TRACE(l.what);
    const fs::path in = folder(std::string("in-") + (l.what[0] == 's' ? "s" : "h"));
    const fs::path input = paymentFile(in, "birzelis.mokesis");
    l.link(input, in / "birzelis.xml");
    const CliResult r = run({input.string()});

    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, about(input, kCannotOverwrite) + input.string() + "\n");
    EXPECT_EQ(readFile(input), example_);
    EXPECT_TRUE(fs::equivalent(input, in / "birzelis.xml"));
    EXPECT_EQ(listFolder(in), (std::set<std::string>{"birzelis.mokesis", "birzelis.xml"}));
  }
}

TEST_F(CliTest, AnswersHelpAndVersion) {
  const CliResult help = run({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.out.rfind("Usage: pervedra-cli [--format=FORMAT] [--salary] [--check] [--] FILE...\n", 0), 0u) << help.out;
  for (const char* listed : {"--format=FORMAT", "pain.001.001.03", "pain.001.001.09", "03 and 09", "--salary", "SALA",
                             "--check", "  --               ends the options"})
    EXPECT_NE(help.out.find(listed), std::string::npos) << listed << " not in\n" << help.out;
  EXPECT_EQ(help.err, "");

  const CliResult version = run({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, "pervedra-cli " PERVEDRA_VERSION "\n");

  const CliResult nothing = run({});
  EXPECT_EQ(nothing.exitCode, 2);
  EXPECT_EQ(nothing.out, "");
  EXPECT_EQ(nothing.err.rfind("Usage: pervedra-cli [--format=FORMAT] [--salary] [--check] [--] FILE...\n", 0), 0u) << nothing.err;

  // A format and no file: nothing to convert, the usage.
  const CliResult formatOnly = run({"--format=09"});
  EXPECT_EQ(formatOnly.exitCode, 2);
  EXPECT_EQ(formatOnly.err.rfind("Usage: pervedra-cli [--format=FORMAT] [--salary] [--check] [--] FILE...\n", 0), 0u) << formatOnly.err;

  const CliResult checkAlone = run({"--check"});
  EXPECT_EQ(checkAlone.exitCode, 2);
  EXPECT_EQ(checkAlone.err.rfind("Usage: pervedra-cli [--format=FORMAT] [--salary] [--check] [--] FILE...\n", 0), 0u) << checkAlone.err;
}

// A payment line of 25 fields: the example's first payment with some fields changed.
std::string changedPayment(const std::string& example, const std::vector<std::pair<int, std::string>>& changes) {
  std::vector<std::string> fields(1);
  for (char c : example.substr(0, example.find("\r\n"))) {
    if (c == '\t') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  for (const auto& [number, text] : changes) fields[static_cast<std::size_t>(number - 1)] = text;
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) line += (i ? "\t" : "") + fields[i];
  return line + "\r\n";
}

constexpr char kCheckDigits[] = "Neteisingi IBAN kontroliniai skaitmenys. Patikrinkite numerį.";

// What the bank will refuse: every finding on standard error in the compiler
// form, the file written and confirmed all the same, exit code 3.
TEST_F(CliTest, ListsWhatTheBankWillRefuseAndWritesTheFile) {
  const fs::path in = folder("in");
  const fs::path input = in / "bad.mokesis";
  // Line 1 is a header; line 3 has two findings, line 4 one, and the control
  // sum of the file is too large.
  writeFile(input, "LITAS-ESIS\r\n" + changedPayment(example_, {}) +
                       changedPayment(example_, {{13, "LT287044006000123457"}, {21, "12,50"}}) +
                       changedPayment(example_, {{21, "1000000000000000000"}}));
  const CliResult r = run({input.string()});

  EXPECT_EQ(r.exitCode, 3);
  EXPECT_EQ(r.out, kCreated + (in / "bad.xml").string() + "\n");
  const std::string file = input.string();
  const std::vector<std::string> lines = {file + ":3:13: " + kCheckDigits, file + ":3:21: ", file + ":4:21: ",
                                          file + ":0:0: "};
  std::size_t at = 0;
  for (const std::string& line : lines) {
    at = r.err.find(line, at);
    EXPECT_NE(at, std::string::npos) << "missing or out of order: " << line << "\nin:\n" << r.err;
  }
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 4) << r.err;
  EXPECT_TRUE(fs::is_regular_file(in / "bad.xml"));
}

// Cautions: the bank takes the file, but payments are probably lost or
// doubled. They show as FILE:LINE:0: įspėjimas: text; exit code 4 when a
// file has cautions alone, 3 as soon as some file has a refusal, 2 and 1
// win as ever. --check the same.
TEST_F(CliTest, TellsCautionsWithExitCode4) {
  const fs::path in = folder("in");
  const std::string payment = changedPayment(example_, {});
  const std::string lostFields = payment.substr(0, payment.rfind('\t')) + "\r\n";  // 24 fields
  const fs::path cautions = in / "twice.mokesis";
  writeFile(cautions, "LITAS-ESIS\r\n" + payment + payment + lostFields);
  const fs::path refused = in / "refused.mokesis";
  writeFile(refused, changedPayment(example_, {{22, "USD"}}));

  const CliResult r = run({cautions.string()});
  EXPECT_EQ(r.exitCode, 4) << r.err;
  EXPECT_EQ(r.out, kCreated + (in / "twice.xml").string() + "\n");
  const std::string file = cautions.string();
  EXPECT_EQ(r.err, file + ":3:0: įspėjimas: Toks pat mokėjimas kaip 2 eilutėje (tas pats dokumento numeris, "
                          "sąskaitos, suma, valiuta ir nuoroda ar paskirtis): bankas jį įvykdys du kartus. Jei jis "
                          "įrašytas per klaidą, ištrinkite jį.\n" +
                       file + ":4:0: įspėjimas: Eilutėje 24 laukai, o mokėjimo eilutei reikia 25, todėl ji praleista "
                              "ir mokėjimas į XML failą neįtrauktas. Gal redaktorius ar skaičiuoklė nutrynė tuščius "
                              "laukus eilutės gale? Pataisykite eilutę ir formuokite iš naujo.\n");
  EXPECT_TRUE(fs::is_regular_file(in / "twice.xml"));

  const CliResult checked = run({"--check", cautions.string()});
  EXPECT_EQ(checked.exitCode, 4);
  EXPECT_EQ(checked.err, r.err);
  EXPECT_EQ(run({cautions.string(), refused.string()}).exitCode, 3);
  EXPECT_EQ(run({"--check", refused.string(), cautions.string()}).exitCode, 3);
  EXPECT_EQ(run({cautions.string(), (in / "none.mokesis").string()}).exitCode, 2);
}

// A payment file saved as UTF-8: a caution about the whole file.
TEST_F(CliTest, TellsOfAUtf8File) {
  const fs::path in = folder("in");
  const fs::path input = in / "utf8.mokesis";
  std::string utf8;
  for (char c : changedPayment(example_, {{6, "Birut\xEB"}, {14, "Paulauskien\xEB"}, {24, "Mokestis"}}))
    utf8 += c == '\xEB' ? std::string("\xC4\x97") : std::string(1, c);
  writeFile(input, utf8);
  const CliResult r = run({"--check", input.string()});
  EXPECT_EQ(r.exitCode, 4) << r.err;
  EXPECT_EQ(r.err, input.string() + ":0:0: įspėjimas: Failas įrašytas UTF-8 koduote, o ne Windows-1257: lietuviškos "
                                    "raidės XML faile bus sugadintos. Įrašykite jį Windows-1257 (ANSI) koduote ir "
                                    "formuokite iš naujo.\n");
}

// SEB refuses pain.001.001.03: a debtor account at SEB is a refusal in the
// default format, once per file, and clean in pain.001.001.09.
TEST_F(CliTest, TellsABankThatRefusesTheFormat) {
  const fs::path in = folder("in");
  const fs::path input = in / "seb.mokesis";
  writeFile(input, changedPayment(example_, {{5, "LT287044006000123456"}, {1, "A"}}) +
                       changedPayment(example_, {{5, "LT287044006000123456"}, {1, "B"}}));
  const CliResult in03 = run({input.string()});
  EXPECT_EQ(in03.exitCode, 3);
  EXPECT_EQ(in03.err, input.string() + ":1:5: SEB nuo 2026-11-15 nepriima pain.001.001.03 failų. Pasirinkite "
                                       "pain.001.001.09 programos sistemos meniu (Alt+Tarpas) arba --format=09 ir "
                                       "formuokite iš naujo.\n");
  const CliResult in09 = run({"--format=09", input.string()});
  EXPECT_EQ(in09.exitCode, 0) << in09.err;
  EXPECT_EQ(in09.err, "");

  // Paysera takes the 2009 message only: the other way round.
  const fs::path paysera = in / "paysera.mokesis";
  writeFile(paysera, changedPayment(example_, {{5, "LT923500010000012345"}}));
  const CliResult payseraIn09 = run({"--format=09", paysera.string()});
  EXPECT_EQ(payseraIn09.exitCode, 3);
  EXPECT_EQ(payseraIn09.err, paysera.string() + ":1:5: Paysera nepriima pain.001.001.09 failų. Pasirinkite "
                                                "pain.001.001.03 programos sistemos meniu (Alt+Tarpas) arba "
                                                "--format=03 ir formuokite iš naujo.\n");
  EXPECT_TRUE(fs::exists(in / "paysera.xml"));
  EXPECT_EQ(run({paysera.string()}).exitCode, 0);
}

// 2 wins over 3: a file that is not a payment file among them; the findings
// of the others are still listed.
TEST_F(CliTest, AWarningOutranksFindings) {
  const fs::path in = folder("in");
  writeFile(in / "bad.mokesis", changedPayment(example_, {{22, "USD"}}));
  const fs::path good = paymentFile(in, "good.mokesis");
  const CliResult withFindings = run({good.string(), (in / "bad.mokesis").string()});
  EXPECT_EQ(withFindings.exitCode, 3);
  const CliResult withWarning = run({good.string(), (in / "bad.mokesis").string(), (in / "none.mokesis").string()});
  EXPECT_EQ(withWarning.exitCode, 2);
  EXPECT_EQ(withWarning.err, (in / "bad.mokesis").string() + ":1:22: Valiuta ne EUR: SEPA mokėjimai tik eurais. "
                             "Įrašykite EUR arba palikite tuščią.\n" + about(in / "none.mokesis", kNotPaymentFile));
}

// --check writes nothing: 0 for a clean file, 3 with findings, 2 when a file
// is not a payment file; it checks for the chosen format.
TEST_F(CliTest, ChecksWithoutWriting) {
  const fs::path in = folder("in");
  const fs::path good = paymentFile(in, "good.mokesis");
  writeFile(in / "bad.mokesis", changedPayment(example_, {{13, "LT287044006000123457"}}));
  writeFile(in / "short.mokesis", "LITAS-ESIS\t1\r\n");
  writeFile(in / "no_code.mokesis", changedPayment(example_, {{15, ""}}));
  const auto before = listFolder(in);

  const CliResult clean = run({"--check", good.string()});
  EXPECT_EQ(clean.exitCode, 0);
  EXPECT_EQ(clean.out, "");
  EXPECT_EQ(clean.err, "");

  const CliResult findings = run({(in / "bad.mokesis").string(), "--check"});
  EXPECT_EQ(findings.exitCode, 3);
  EXPECT_EQ(findings.out, "");
  EXPECT_EQ(findings.err, (in / "bad.mokesis").string() + ":1:13: " + kCheckDigits + "\n");

  // An empty creditor's code: the 2009 schema refuses it, the 2019 message leaves it out.
  const CliResult in03 = run({"--check", (in / "no_code.mokesis").string()});
  EXPECT_EQ(in03.exitCode, 3);
  EXPECT_EQ(in03.err.rfind((in / "no_code.mokesis").string() + ":1:15: ", 0), 0u) << in03.err;
  const CliResult in09 = run({"--check", "--format=09", (in / "no_code.mokesis").string()});
  EXPECT_EQ(in09.exitCode, 0) << in09.err;
  EXPECT_EQ(in09.err, "");

  const CliResult notPayment = run({"--check", good.string(), (in / "short.mokesis").string()});
  EXPECT_EQ(notPayment.exitCode, 2);
  EXPECT_EQ(notPayment.err, about(in / "short.mokesis", kNotPaymentFile));

  EXPECT_EQ(listFolder(in), before);
}

// Every spelling of each format, in both option forms, writes that format,
// and so does the default; the output name and the confirmation are the same.
TEST_F(CliTest, WritesTheChosenFormat) {
  const struct {
    std::vector<std::string> options;
    const char* xmlNamespace;
  } cases[] = {
      {{}, kNamespace03},
      {{"--format=pain.001.001.03"}, kNamespace03},
      {{"--format=03"}, kNamespace03},
      {{"--format", "pain.001.001.03"}, kNamespace03},
      {{"--format=pain.001.001.09"}, kNamespace09},
      {{"--format=09"}, kNamespace09},
      {{"--format", "pain.001.001.09"}, kNamespace09},
      {{"--format", "09"}, kNamespace09},
      {{"--format=09", "--format=03"}, kNamespace03},  // the last one counts
  };
  const fs::path in = folder("in");
  const fs::path input = paymentFile(in, "birzelis.mokesis");
  for (const auto& c : cases) {
    std::vector<std::string> arguments = c.options;
    SCOPED_TRACE(::testing::PrintToString(arguments));
    arguments.push_back(input.string());
    fs::remove(in / "birzelis.xml");
    const CliResult r = run(arguments);

    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, kCreated + (in / "birzelis.xml").string() + "\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(namespaceOf(in / "birzelis.xml"), c.xmlNamespace);
  }
  // The option may also follow the file.
  const CliResult after = run({input.string(), "--format=09"});
  EXPECT_EQ(after.exitCode, 0) << after.err;
  EXPECT_EQ(namespaceOf(in / "birzelis.xml"), kNamespace09);
}

// A wrong option or format: a message naming what is accepted, exit code 2,
// and no file converted, not even the good ones before it.
TEST_F(CliTest, RefusesAnUnknownFormatOrOption) {
  const std::string accepted = "pain.001.001.03 (03), pain.001.001.09 (09)";
  const std::string options =
      "; the options are --format, --salary, --check, --help and --version (-- before a FILE whose name starts with "
      "--)\n";
  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{"--format=10"}, "pervedra-cli: unknown format \"10\"; FORMAT is one of " + accepted + "\n"},
      {{"--format", "PAIN.001.001.09"}, "pervedra-cli: unknown format \"PAIN.001.001.09\"; FORMAT is one of " + accepted + "\n"},
      {{"--format="}, "pervedra-cli: unknown format \"\"; FORMAT is one of " + accepted + "\n"},
      {{"--format"}, "pervedra-cli: --format needs a value: " + accepted + "\n"},
      {{"--formt=09"}, "pervedra-cli: unknown option \"--formt=09\"" + options},
      {{"--salary=yes"}, "pervedra-cli: unknown option \"--salary=yes\"" + options},
      {{"---"}, "pervedra-cli: unknown option \"---\"" + options},
      // What was given is quoted with its control bytes escaped.
      {{"--\x1b[2J\nFILE:7:5: forged"}, "pervedra-cli: unknown option \"--\\x1b[2J\\nFILE:7:5: forged\"" + options},
      {{"--format=\x1b]0;x\x07"}, "pervedra-cli: unknown format \"\\x1b]0;x\\x07\"; FORMAT is one of " + accepted + "\n"},
  };
  const fs::path in = folder("in");
  const fs::path input = paymentFile(in, "a.mokesis");
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    std::vector<std::string> arguments{input.string()};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const CliResult r = run(arguments);

    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.message);
    EXPECT_EQ(listFolder(in), std::set<std::string>{"a.mokesis"});
  }
}

// --salary, in either format and wherever it stands: the example's five
// payments of two payers on four dates as four salary blocks, said in the
// confirmation; the same file without it, in the same call or the next, as
// ever. Each output is checked against its schema by the convert tests;
// here the namespace and the blocks' heads.
TEST_F(CliTest, WritesSalaries) {
  const std::string salaries = "Suformuota kaip atlyginimų mokėjimai (SALA): 5 mokėjimai, 4 blokai\n";
  const struct {
    std::vector<std::string> options;
    std::size_t fileAt;  // where the file stands among them
    const char* xmlNamespace;
  } cases[] = {
      {{"--salary"}, 1, kNamespace03},
      {{"--salary", "--format=09"}, 1, kNamespace09},
      {{"--format", "09", "--salary"}, 3, kNamespace09},
  };
  const fs::path in = folder("in");
  const fs::path input = paymentFile(in, "birzelis.mokesis");
  for (const auto& c : cases) {
    std::vector<std::string> arguments = c.options;
    SCOPED_TRACE(::testing::PrintToString(arguments));
    arguments.insert(arguments.begin() + static_cast<std::ptrdiff_t>(c.fileAt), input.string());
    fs::remove(in / "birzelis.xml");
    const CliResult r = run(arguments);

    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, kCreated + (in / "birzelis.xml").string() + "\n" + salaries);
    EXPECT_EQ(r.err, "");
    const std::string xml = readFile(in / "birzelis.xml");
    EXPECT_EQ(namespaceOf(in / "birzelis.xml"), c.xmlNamespace);
    EXPECT_EQ(valuesOf(xml, "BtchBookg"), std::vector<std::string>(4, "true"));
    EXPECT_EQ(valuesOf(xml, "NbOfTxs"), (std::vector<std::string>{"5", "2", "1", "1", "1"}));
    EXPECT_EQ(valuesOf(xml, "CtgyPurp").size(), 4u);
    EXPECT_EQ(valuesOf(xml, "CdtTrfTxInf").size(), 5u);
  }
  // Without it: a block per payment, no category purpose.
  const CliResult plain = run({input.string()});
  EXPECT_EQ(plain.exitCode, 0) << plain.err;
  EXPECT_EQ(plain.out, kCreated + (in / "birzelis.xml").string() + "\n");
  const std::string xml = readFile(in / "birzelis.xml");
  EXPECT_EQ(valuesOf(xml, "NbOfTxs"), (std::vector<std::string>{"5", "1", "1", "1", "1", "1"}));
  EXPECT_EQ(xml.find("SALA"), std::string::npos);
  EXPECT_EQ(xml.find("BtchBookg"), std::string::npos);
}

// --salary --check: the bank check of a salary file has the same rules and
// texts as any other, for the chosen format, and writes nothing.
TEST_F(CliTest, ChecksSalariesWithoutWriting) {
  const fs::path in = folder("in");
  const fs::path good = paymentFile(in, "good.mokesis");
  writeFile(in / "bad.mokesis", example_ + changedPayment(example_, {{13, "LT287044006000123457"}}));
  writeFile(in / "no_code.mokesis", changedPayment(example_, {{15, ""}}));
  const auto before = listFolder(in);

  const CliResult clean = run({"--salary", "--check", good.string()});
  EXPECT_EQ(clean.exitCode, 0);
  EXPECT_EQ(clean.out, "");
  EXPECT_EQ(clean.err, "");

  const CliResult bad = run({"--check", "--salary", (in / "bad.mokesis").string()});
  const CliResult ordinary = run({"--check", (in / "bad.mokesis").string()});
  EXPECT_EQ(bad.exitCode, 3);
  EXPECT_EQ(bad.out, "");
  EXPECT_NE(bad.err.find((in / "bad.mokesis").string() + ":6:13: " + kCheckDigits + "\n"), std::string::npos)
      << bad.err;
  EXPECT_EQ(bad.err, ordinary.err);

  const CliResult in03 = run({"--salary", "--check", (in / "no_code.mokesis").string()});
  EXPECT_EQ(in03.exitCode, 3);
  EXPECT_EQ(in03.err.rfind((in / "no_code.mokesis").string() + ":1:15: ", 0), 0u) << in03.err;
  const CliResult in09 = run({"--salary", "--check", "--format=09", (in / "no_code.mokesis").string()});
  EXPECT_EQ(in09.exitCode, 0) << in09.err;
  EXPECT_EQ(in09.err, "");

  EXPECT_EQ(listFolder(in), before);
}

// The console's output holds no control byte but its own line feeds, and no
// line that the program did not write: none starts with "FILE:".
void expectNoRawControlByte(const std::string& output) {
  for (std::size_t i = 0; i < output.size(); ++i) {
    const auto byte = static_cast<unsigned char>(output[i]);
    EXPECT_FALSE((byte < 0x20 && byte != '\n') || byte == 0x7F) << "byte " << int(byte) << " at " << i << " of\n" << output;
    // A C1 control as UTF-8 (C2 80 to C2 9F): a CSI (U+009B) to some terminals.
    EXPECT_FALSE(byte == 0xC2 && i + 1 < output.size() && static_cast<unsigned char>(output[i + 1]) < 0xA0)
        << "a C1 control at " << i << " of\n" << output;
  }
  EXPECT_EQ(("\n" + output).find("\nFILE:"), std::string::npos) << output;
}

// A file name holding terminal escapes, a line feed that would forge a
// finding line, a tab, DEL, a C1 CSI and a byte that is no UTF-8: every path
// the console prints (the confirmation's output path, a finding's file, a
// warning's file and path) shows them escaped, on one line each.
TEST_F(CliTest, ShowsControlBytesInNamesEscaped) {
  const fs::path in = folder("in");
  const std::string name = "a\x1b[2J\x1b[H\nFILE:7:5: forged\t\x7f\xC2\x9B\x9b";
  const std::string shown = in.string() + "/a\\x1b[2J\\x1b[H\\nFILE:7:5: forged\\t\\x7f\\u009b\\x9b";
  const std::string payment = changedPayment(example_, {});
  writeFile(in / (name + ".mokesis"), payment + payment);  // the same payment twice: a caution
  writeFile(in / (name + "-2.xml"), payment);

  const CliResult converted = run({(in / (name + ".mokesis")).string()});
  EXPECT_EQ(converted.exitCode, 4) << converted.err;
  EXPECT_EQ(converted.out, kCreated + shown + ".xml\n");
  EXPECT_EQ(converted.err.rfind(shown + ".mokesis:2:0: įspėjimas: Toks pat mokėjimas kaip 1 eilutėje", 0), 0u)
      << converted.err;
  EXPECT_EQ(std::count(converted.err.begin(), converted.err.end(), '\n'), 1) << converted.err;
  EXPECT_TRUE(fs::is_regular_file(in / (name + ".xml")));

  const struct {
    std::vector<std::string> arguments;
    std::string err;
  } warnings[] = {
      {{(in / (name + ".missing")).string()}, shown + ".missing: " + kNotPaymentFile},
      {{"--check", (in / (name + ".missing")).string()}, shown + ".missing: " + kNotPaymentFile},
      // The input would be its own output: the warning names it twice.
      {{(in / (name + "-2.xml")).string()}, shown + "-2.xml: " + kCannotOverwrite + shown + "-2.xml\n"},
  };
  for (const auto& w : warnings) {
    SCOPED_TRACE(::testing::PrintToString(w.arguments));
    const CliResult r = run(w.arguments);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, w.err);
    expectNoRawControlByte(r.out + r.err);
  }
  expectNoRawControlByte(converted.out + converted.err);
}

// "--" ends the options: a file whose name starts with a dash or looks like
// an option is converted, as the options before "--" ask. A second "--" is a
// file name.
TEST_F(CliTest, DoubleDashEndsTheOptions) {
  const struct {
    std::vector<std::string> arguments;
    int exitCode;
    std::string output;  // the XML file written, in the test's folder
    const char* xmlNamespace;
  } cases[] = {
      {{"--", "-x.mokesis"}, 0, "-x.xml", kNamespace03},
      {{"-x.mokesis"}, 0, "-x.xml", kNamespace03},  // a single dash was never an option
      {{"--format=09", "--", "--format=09.mokesis"}, 0, "--format=09.xml", kNamespace09},
      {{"--", "--help"}, 0, "--help.xml", kNamespace03},
      {{"--", "--"}, 0, "--.xml", kNamespace03},
      // After "--", "--check" is a file, and there is none of that name.
      {{"--", "--check", "-x.mokesis"}, 2, "-x.xml", kNamespace03},
  };
  for (const char* name : {"-x.mokesis", "--format=09.mokesis", "--help", "--"}) writeFile(root_ / name, example_);
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    fs::remove(root_ / c.output);
    const CliResult r = run(c.arguments);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_EQ(r.out, kCreated + c.output + "\n");
    EXPECT_EQ(r.err, c.exitCode == 0 ? "" : about("--check", kNotPaymentFile));
    EXPECT_EQ(namespaceOf(root_ / c.output), c.xmlNamespace);
  }
}

// The document with its time stamps (MsgId, CreDtTm, PmtInfId) blanked: two
// conversions of the same payments compare equal.
std::string withoutStamps(std::string xml) {
  for (const std::string element : {"MsgId", "CreDtTm", "PmtInfId"}) {
    const std::string open = "<" + element + ">", close = "</" + element + ">";
    for (std::size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at + 1)) {
      const std::size_t begin = at + open.size();
      xml.erase(begin, xml.find(close, begin) - begin);
    }
  }
  return xml;
}

// A payment file cut off in the middle of a line, as `head -c` leaves it: a
// caution at its last line, exit code 4, and the same XML as the payments
// before it give; a file cut right after a line feed converts clean.
TEST_F(CliTest, TellsOfAFileCutOffInALine) {
  std::string whole = "LITAS-ESIS\r\n";
  for (int i = 1; i <= 300; ++i) whole += changedPayment(example_, {{1, "2026-" + std::to_string(i)}});
  const std::size_t cut = whole.size() / 2;
  const std::size_t lastLineStart = whole.rfind('\n', cut) + 1;
  ASSERT_GT(std::count(whole.begin() + static_cast<std::ptrdiff_t>(lastLineStart),
                       whole.begin() + static_cast<std::ptrdiff_t>(cut), '\t'), 0);
  const fs::path in = folder("in");
  writeFile(in / "whole.mokesis", whole);
  ASSERT_EQ(std::system(("head -c " + std::to_string(cut) + " " + (in / "whole.mokesis").string() + " > " +
                         (in / "cut.mokesis").string()).c_str()), 0);
  writeFile(in / "complete.mokesis", whole.substr(0, lastLineStart));
  const std::string lastLine = std::to_string(std::count(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut), '\n') + 1);

  const CliResult r = run({(in / "cut.mokesis").string()});
  EXPECT_EQ(r.exitCode, 4) << r.err;
  EXPECT_EQ(r.err.rfind((in / "cut.mokesis").string() + ":" + lastLine + ":0: įspėjimas: Failas baigiasi nepilna eilute: joje tik ", 0), 0u) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  const CliResult complete = run({(in / "complete.mokesis").string()});
  EXPECT_EQ(complete.exitCode, 0) << complete.err;
  EXPECT_EQ(complete.err, "");
  const std::string xml = readFile(in / "cut.xml");
  EXPECT_EQ(valuesOf(xml, "NbOfTxs")[0], std::to_string(std::stoi(lastLine) - 2));
  EXPECT_EQ(withoutStamps(xml), withoutStamps(readFile(in / "complete.xml")));

  const CliResult checked = run({"--check", (in / "cut.mokesis").string()});
  EXPECT_EQ(checked.exitCode, 4);
  EXPECT_EQ(checked.err, r.err);
}

}  // namespace
