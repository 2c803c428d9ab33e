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
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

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

TEST_F(CliTest, AnswersHelpAndVersion) {
  const CliResult help = run({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.out.rfind("Usage: pervedra-cli [--format=FORMAT] FILE...\n", 0), 0u) << help.out;
  for (const char* listed : {"--format=FORMAT", "pain.001.001.03", "pain.001.001.09", "03 and 09"})
    EXPECT_NE(help.out.find(listed), std::string::npos) << listed << " not in\n" << help.out;
  EXPECT_EQ(help.err, "");

  const CliResult version = run({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, "pervedra-cli " PERVEDRA_VERSION "\n");

  const CliResult nothing = run({});
  EXPECT_EQ(nothing.exitCode, 2);
  EXPECT_EQ(nothing.out, "");
  EXPECT_EQ(nothing.err.rfind("Usage: pervedra-cli [--format=FORMAT] FILE...\n", 0), 0u) << nothing.err;

  // A format and no file: nothing to convert, the usage.
  const CliResult formatOnly = run({"--format=09"});
  EXPECT_EQ(formatOnly.exitCode, 2);
  EXPECT_EQ(formatOnly.err.rfind("Usage: pervedra-cli [--format=FORMAT] FILE...\n", 0), 0u) << formatOnly.err;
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
  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{"--format=10"}, "pervedra-cli: unknown format \"10\"; FORMAT is one of " + accepted + "\n"},
      {{"--format", "PAIN.001.001.09"}, "pervedra-cli: unknown format \"PAIN.001.001.09\"; FORMAT is one of " + accepted + "\n"},
      {{"--format="}, "pervedra-cli: unknown format \"\"; FORMAT is one of " + accepted + "\n"},
      {{"--format"}, "pervedra-cli: --format needs a value: " + accepted + "\n"},
      {{"--formt=09"}, "pervedra-cli: unknown option \"--formt=09\"; the options are --format, --help and --version\n"},
      {{"--"}, "pervedra-cli: unknown option \"--\"; the options are --format, --help and --version\n"},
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

}  // namespace
