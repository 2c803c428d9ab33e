// The whole failure path in real processes: errors_probe and the fault-
// injection build of pervedra-cli fail on request in a folder of their
// own; the test reads Klaidos.log, the exit code and standard error.
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kSeparator(128, '=');
// "Klaida" and the first line of the message, UTF-8, as the probe prints it.
const std::string kMessage = "Klaida: \xC4\xAEvyko klaida.";

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The number of the line of `file` that holds `marker`.
int lineOf(const fs::path& file, const std::string& marker) {
  std::ifstream in(file);
  std::string text;
  for (int n = 1; std::getline(in, text); ++n)
    if (text.find(marker) != std::string::npos) return n;
  ADD_FAILURE() << marker << " not in " << file;
  return -1;
}

struct Outcome {
  int exitCode = -1;  // -1: ended by a signal
  std::string out, err;
};

class Folder {
 public:
  Folder() {
    std::string pattern = (fs::temp_directory_path() / "pervedra-errors-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
    fs::create_directory(root_ / "work");
    // Open to others, so that a run under another user can enter it.
    fs::permissions(root_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::permissions(work(), fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all);
  }
  ~Folder() {
    fs::permissions(work(), fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(root_);
  }
  fs::path work() const { return root_ / "work"; }
  fs::path log() const { return work() / "Klaidos.log"; }

  // Runs `args` with the work folder as current folder; `environment` is
  // added to this process's own. With `unprivileged`, a root test runs the
  // program as nobody, for whom file permissions hold. A run that takes
  // longer than `seconds` is ended by SIGALRM (exit code -1).
  Outcome run(const std::vector<std::string>& args, const std::vector<std::string>& environment = {},
          bool unprivileged = false, unsigned seconds = 0) const {
    fs::path out = root_ / "stdout", err = root_ / "stderr";
    pid_t child = fork();
    if (child == 0) {
      if (chdir(work().c_str()) != 0) _exit(101);
      int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(o, STDOUT_FILENO);
      dup2(e, STDERR_FILENO);
      for (const std::string& setting : environment) putenv(const_cast<char*>(setting.c_str()));
      if (unprivileged && geteuid() == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(102);
      }
      std::vector<char*> argv;
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      if (seconds) alarm(seconds);  // kept across exec
      execv(argv[0], argv.data());
      _exit(103);
    }
    int status = 0;
    waitpid(child, &status, 0);
    Outcome run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = readFile(out);
    run.err = readFile(err);
    return run;
  }

 private:
  fs::path root_;
};

// The stack section of a report, a line each, as "NAME(LINE) rest".
std::vector<std::string> stackOf(const std::string& report) {
  std::vector<std::string> lines;
  std::size_t at = report.find("Stekas: \r\n");
  if (at == std::string::npos) return lines;
  at += 10;
  for (std::size_t end; (end = report.find("\r\n", at)) != at && end != std::string::npos; at = end + 2) {
    std::string line = report.substr(at, end - at);
    if (line.rfind("    ", 0) != 0) break;
    std::size_t close = line.find(')');
    std::size_t rest = line.find_first_not_of(' ', close + 1);
    lines.push_back(line.substr(4, close - 3) + " " + line.substr(rest));
  }
  return lines;
}

const fs::path kProbe = PERVEDRA_ERRORS_PROBE;
const fs::path kProbeSource = fs::path(PERVEDRA_SOURCE_DIR) / "tests/errors/probe_main.cpp";

std::string probeLine(const char* marker) { return std::to_string(lineOf(kProbeSource, marker)); }

TEST(Process, ReportedErrorGoesToTheLog) {
  Folder folder;
  Outcome run = folder.run({kProbe, "error", "C:\\x.mokesis"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find(kMessage), std::string::npos) << run.err;

  std::string log = readFile(folder.log());
  ASSERT_GE(log.size(), kSeparator.size());
  EXPECT_EQ(log.substr(log.size() - kSeparator.size()), kSeparator);
  EXPECT_EQ(log.find(kSeparator), log.size() - kSeparator.size()) << "one report";
  EXPECT_TRUE(std::regex_search(log, std::regex(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\r\n\r\n)")));
  EXPECT_NE(log.find("\r\nKlaida: BASE/EG_ARG(1) 1081\r\nApra\xF0ymas: Argument error\r\nOperacija: +\r\n"
                     "Argumentai:\r\n    1: \"xxx\"\r\n    2: NIL\r\n\r\nStekas: \r\n"),
            std::string::npos)
      << log;
  // From the failing routine out to MAIN, each with its arguments: texts by
  // their shape, the command line as it was given.
  std::vector<std::string> stack = stackOf(log);
  ASSERT_EQ(stack.size(), 3u) << log;
  EXPECT_EQ(stack[0], "FAILING(" + probeLine("probe:error") + ") (\"xxxxx\"), 0");
  EXPECT_TRUE(std::regex_match(stack[1], std::regex(R"(CONVERT\(\d+\) \("xxxxx", "X:\\x.xxxxxxx"\), 12)"))) << stack[1];
  EXPECT_TRUE(std::regex_match(stack[2], std::regex(R"(MAIN\(\d+\) \("error", "C:\\x.mokesis"\))"))) << stack[2];
  // The system section: the command line as Windows would show it.
  EXPECT_NE(log.find("\r\nEXE failas:  \"" + kProbe.string() + "\" error C:\\x.mokesis\r\nVersijos:\r\n  OS: "),
            std::string::npos);
  EXPECT_TRUE(std::regex_search(log, std::regex("\r\nKompiuteris: [^\r\n]*\r\nVartotojas: [^\r\n]*\r\n\r\n=")));
}

TEST(Process, TwoRunsAppendToOneLog) {
  Folder folder;
  EXPECT_EQ(folder.run({kProbe, "error", "first"}).exitCode, 1);
  std::string first = readFile(folder.log());
  EXPECT_EQ(folder.run({kProbe, "error", "second"}).exitCode, 1);
  std::string both = readFile(folder.log());
  ASSERT_EQ(both.substr(0, first.size()), first) << "the first report is kept as it was";
  std::string second = both.substr(first.size());
  EXPECT_TRUE(std::regex_search(second, std::regex(R"(^\d{4}-\d\d-\d\d \d\d:\d\d)"))) << "the next stamp follows the separator";
  EXPECT_NE(first.find("\"first\""), std::string::npos);
  EXPECT_NE(second.find("\"second\""), std::string::npos);
  EXPECT_EQ(second.substr(second.size() - kSeparator.size()), kSeparator);
}

TEST(Process, ReadOnlyFolderGivesNoLogAndStillExitCode1) {
  Folder folder;
  fs::permissions(folder.work(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  Outcome run = folder.run({kProbe, "error", "x"}, {}, true);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find(kMessage), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(folder.log()));
}

// Failures that no routine raised itself: the report comes all the same,
// with the stack as it was where the program failed.
TEST(Process, EscapedFailuresAreReported) {
  const struct {
    const char* mode;
    std::string head;  // from "Klaida: " up to the stack
    std::string innermost;
  } cases[] = {
      {"segv", "Klaida: CRASH/(0) 11\r\nApra\xF0ymas: SIGSEGV: invalid memory access at 0x10\r\n\r\n",
       "FAILING(" + probeLine("probe:segv") + ") (\"xxxx\"), 0"},
      {"throw", "Klaida: CPP/EG_ARG(1) 0\r\nApra\xF0ymas: probe failure\r\nOperacija: throw\r\n\r\n",
       "FAILING(" + probeLine("probe:frame") + ") (\"xxxxx\"), 0"},
      {"oom", "Klaida: CPP/EG_MEM(11) 0\r\nApra\xF0ymas: Memory low\r\nOperacija: throw\r\n\r\n",
       "FAILING(" + probeLine("probe:frame") + ") (\"xxx\"), 0"},
      {"abort", "Klaida: CRASH/(0) 6\r\nApra\xF0ymas: SIGABRT: abort\r\n\r\n",
       "FAILING(" + probeLine("probe:frame") + ") (\"xxxxx\"), 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    Folder folder;
    Outcome run = folder.run({kProbe, c.mode, "text"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(kMessage), std::string::npos) << run.err;
    std::string log = readFile(folder.log());
    EXPECT_NE(log.find("\r\n\r\n" + c.head + "Stekas: \r\n"), std::string::npos) << log;
    std::vector<std::string> stack = stackOf(log);
    ASSERT_EQ(stack.size(), 3u) << log;
    EXPECT_EQ(stack[0], c.innermost);
    EXPECT_EQ(stack[2].substr(0, 5), "MAIN(");
    EXPECT_EQ(log.find(kSeparator), log.size() - kSeparator.size());
  }
}

TEST(Process, CrashStderrNamesTheSignal) {
  Folder folder;
  Outcome run = folder.run({kProbe, "segv", "text"});
  EXPECT_NE(run.err.find("Pervedra: SIGSEGV: invalid memory access at 0x10; report appended to Klaidos.log\n"),
            std::string::npos)
      << run.err;
}

// A stack overflow is caught on the handler's own stack; the report keeps
// its system section and separator though the stack is cut.
TEST(Process, StackOverflowIsReported) {
  Folder folder;
  Outcome run = folder.run({kProbe, "deep", "text"});
  EXPECT_EQ(run.exitCode, 1);
  std::string log = readFile(folder.log());
  EXPECT_NE(log.find("Klaida: CRASH/(0) 11\r\n"), std::string::npos);
  EXPECT_NE(log.find("    DEEP("), std::string::npos);
  EXPECT_TRUE(std::regex_search(log, std::regex("\r\nVartotojas: [^\r\n]*\r\n\r\n={128}$")));
}

// A second fault while the crash report reads the frames (a value spoiled
// by the same wild write): the head was written before the frames were
// read, and what was built of the stack follows, closed as a whole report.
TEST(Process, SecondFaultInTheCrashReportKeepsWhatWasBuilt) {
  Folder folder;
  Outcome run = folder.run({kProbe, "spoiled", "text"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("Pervedra: SIGSEGV: invalid memory access at 0x10; a second fault cut short the report "
                         "appended to Klaidos.log\n"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find(kMessage), std::string::npos) << run.err;

  std::string log = readFile(folder.log());
  EXPECT_TRUE(std::regex_search(log, std::regex("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}\r\n\r\n"
                                                "Klaida: CRASH/\\(0\\) 11\r\n"
                                                "Apra\xF0ymas: SIGSEGV: invalid memory access at 0x10\r\n\r\n"
                                                "Stekas: \r\n")))
      << log;
  // The failing routine whole; its caller up to the spoiled value, marked
  // cut; nothing of the routines further out.
  std::vector<std::string> stack = stackOf(log);
  ASSERT_EQ(stack.size(), 2u) << log;
  EXPECT_EQ(stack[0], "FAILING(" + probeLine("probe:segv") + ") (\"xxxxxxx\"), 0");
  EXPECT_TRUE(std::regex_match(stack[1], std::regex(R"(CONVERT\(\d+\) \("xxxxxxx", "xxxx"\), 4, \.\.\.)"))) << stack[1];
  EXPECT_TRUE(std::regex_search(log, std::regex("\\.\\.\\.\r\n\r\nEXE failas:  [^\r\n]+\r\nVersijos:\r\n")));
  EXPECT_TRUE(std::regex_search(log, std::regex("\r\nVartotojas: [^\r\n]*\r\n\r\n={128}$")));
  EXPECT_EQ(log.find(kSeparator), log.size() - kSeparator.size()) << "one report";
}

// Klaidos.log shows the payment in progress, names and accounts: on POSIX it
// is created readable by its owner only, by the handler and the crash
// handler alike, whatever the umask.
TEST(Process, LogIsCreatedPrivate) {
  for (const char* mode : {"error", "segv"}) {
    SCOPED_TRACE(mode);
    Folder folder;
    const mode_t mask = umask(0);
    Outcome run = folder.run({kProbe, mode, "text"});
    umask(mask);
    EXPECT_EQ(run.exitCode, 1);
    struct stat info {};
    ASSERT_EQ(stat(folder.log().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
  }
}

// The message of a report that did not reach Klaidos.log, UTF-8.
const std::string kLogLost = "Nepavyko \xC4\xAFra\xC5\xA1yti klaidos apra\xC5\xA1ymo \xC4\xAF Klaidos.log.";

// A symbolic link named Klaidos.log is not followed: the report would be
// appended to whatever file it names. The file stays as it was, and the user
// is told that the report could not be written, by the handler and the crash
// handler alike.
TEST(Process, LogThatIsALinkIsNotFollowed) {
  for (const char* mode : {"error", "segv"}) {
    SCOPED_TRACE(mode);
    Folder folder;
    const fs::path elsewhere = folder.work() / "svetimas.txt";
    std::ofstream(elsewhere, std::ios::binary) << "kito failas";
    fs::create_symlink(elsewhere, folder.log());
    Outcome run = folder.run({kProbe, mode, "text"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(readFile(elsewhere), "kito failas");
    EXPECT_TRUE(fs::is_symlink(folder.log()));
    EXPECT_NE(run.err.find(kMessage + "\n" + kLogLost + "\n"), std::string::npos) << run.err;
  }
  // A report that is written says nothing of the sort.
  Folder folder;
  Outcome run = folder.run({kProbe, "error", "text"});
  EXPECT_EQ(run.err.find(kLogLost), std::string::npos) << run.err;
}

// Every log an older build made is readable by others: a report narrows it
// to its owner before appending, keeping what it held.
TEST(Process, LogOpenToOthersIsNarrowed) {
  for (const char* mode : {"error", "segv"}) {
    SCOPED_TRACE(mode);
    Folder folder;
    std::ofstream(folder.log(), std::ios::binary) << "senas";
    ASSERT_EQ(chmod(folder.log().c_str(), 0644), 0);
    Outcome run = folder.run({kProbe, mode, "text"});
    EXPECT_EQ(run.exitCode, 1);
    struct stat info {};
    ASSERT_EQ(stat(folder.log().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const std::string log = readFile(folder.log());
    EXPECT_EQ(log.substr(0, 5), "senas");
    EXPECT_EQ(log.find(kSeparator), log.size() - kSeparator.size()) << "the report follows";
  }
}

TEST(Process, ErrorWhileReportingReportsTheSecondOnly) {
  Folder folder;
  Outcome run = folder.run({kProbe, "nested", "text"});
  EXPECT_EQ(run.exitCode, 1);
  std::string log = readFile(folder.log());
  EXPECT_NE(log.find("Klaida: BASE/EG_DATATYPE(33) 4242\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("EG_ARG"), std::string::npos);
  EXPECT_EQ(log.find(kSeparator), log.size() - kSeparator.size());
}

TEST(Process, ZeroDivisorIsSettledQuietly) {
  Folder folder;
  Outcome run = folder.run({kProbe, "zerodiv", "text"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "quotient 0\n");
  EXPECT_EQ(run.err, "");
  EXPECT_FALSE(fs::exists(folder.log()));
}

// The real program, built with fault injection: the routine named by
// PERVEDRA_FAIL_AT fails as soon as it is entered.
const fs::path kCli = PERVEDRA_CLI_FAULT;

// One payment line of 25 fields, enough for the whole conversion to run.
const std::string kPaymentFile =
    "P-1\t\t20261214\t\tLT121000011101001000\tUAB Bandymas\t123456789\tHABALT22\t\t\t\t\t"
    "LT601010012345678901\tPetras Petraitis\t38703181745\t\t\t\t\t\t1250\tEUR\t\tMokejimas\t\n";

TEST(Process, InjectedFailureInTheProgram) {
  const struct {
    std::string failAt;
    std::string head;  // the "Klaida: " line
    std::string innermost;
    bool checkThread = false;  // the check's routines, then the conversion's on the other thread
  } cases[] = {
      // Reading, text clean-up and serialising: all before the file is written.
      {"MOKESISLINES", "Klaida: BASE/EG_ARG(1) 1081\r\n", "MOKESISLINES"},
      {"SEPATXT", "Klaida: BASE/EG_ARG(1) 1081\r\n", "SEPATXT"},
      {"HASH2XML", "Klaida: BASE/EG_ARG(1) 1081\r\n", "HASH2XML"},
      {"SEPATXT:segv", "Klaida: CRASH/(0) 11\r\n", "SEPATXT"},
      {"HASH2XML:throw", "Klaida: CPP/EG_ARG(1) 0\r\nApra\xF0ymas: injected failure in HASH2XML\r\n", "HASH2XML"},
      // The bank check, on a thread of its own beside the blocks.
      {"CHECKPAYMENTS", "Klaida: BASE/EG_ARG(1) 1081\r\n", "CHECKPAYMENTS", true},
      {"ibanStatus:segv", "Klaida: CRASH/(0) 11\r\n", "ibanStatus", true},
      {"ibanStatus:oom", "Klaida: CPP/EG_MEM(11) 0\r\n", "ibanStatus", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failAt);
    Folder folder;
    std::ofstream(folder.work() / "a.mokesis", std::ios::binary) << kPaymentFile;
    Outcome run = folder.run({kCli, "a.mokesis"}, {"PERVEDRA_FAIL_AT=" + c.failAt});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("Klaida: \xC4\xAEvyko klaida."), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(folder.work() / "a.xml"));

    std::string log = readFile(folder.log());
    EXPECT_NE(log.find(c.head), std::string::npos) << log;
    EXPECT_EQ(log.find(kSeparator), log.size() - kSeparator.size()) << "one report";
    std::vector<std::string> stack = stackOf(log);
    ASSERT_GE(stack.size(), 3u) << log;
    EXPECT_EQ(stack.front().substr(0, c.innermost.size() + 1), c.innermost + "(") << stack.front();
    EXPECT_TRUE(std::regex_match(stack.back(), std::regex(R"(MAIN\(\d+\) \("a.mokesis"\).*)"))) << stack.back();
    bool conversion = false;
    for (const std::string& line : stack) conversion |= line.rfind("MOKESIS2SEPA(", 0) == 0;
    EXPECT_TRUE(conversion) << log;
    const auto thread = std::find_if(stack.begin(), stack.end(),
                                     [](const std::string& line) { return line.rfind("HB_THREADSTART(0)", 0) == 0; });
    ASSERT_EQ(thread != stack.end(), c.checkThread) << log;
    if (c.checkThread) {
      EXPECT_EQ(thread[-1].rfind("CHECKPAYMENTS(", 0), 0u) << log;
      EXPECT_EQ(thread[1].rfind("MOKESIS2SEPA(", 0), 0u) << log;
    }
  }
}

// A failure of the bank check of a file of 2,000 payments, while the other
// thread makes the output file and its blocks: one whole report from the
// check's thread, exit code 1, nothing left of the output (a temporary file
// made after the report began included), and no second report or crash
// from the blocks' side as the process ends under them.
TEST(Process, FailureOfTheCheckWhileBlocksAreMade) {
  std::string file;
  for (int i = 0; i < 2000; ++i) file += kPaymentFile;
  // At its very start (the output file is made meanwhile), and halfway.
  for (const char* failAt : {"CHECKPAYMENTS", "CHECKPAYMENTS:segv", "ibanStatus:error:1500", "ibanStatus:segv:1500",
                             "ibanStatus:throw:1500"}) {
    SCOPED_TRACE(failAt);
    for (int round = 0; round < 5; ++round) {
      Folder folder;
      std::ofstream(folder.work() / "a.mokesis", std::ios::binary) << file;
      Outcome run = folder.run({kCli, "a.mokesis"}, {std::string("PERVEDRA_FAIL_AT=") + failAt});
      EXPECT_EQ(run.exitCode, 1);
      const std::string log = readFile(folder.log());
      EXPECT_EQ(log.find(kSeparator), log.size() - kSeparator.size()) << "one whole report";
      const std::vector<std::string> stack = stackOf(log);
      ASSERT_GE(stack.size(), 4u) << log;
      const std::string innermost = std::string(failAt).substr(0, std::string(failAt).find(':')) + "(";
      EXPECT_EQ(stack.front().rfind(innermost, 0), 0u) << log;
      std::set<std::string> left;
      for (const auto& entry : fs::directory_iterator(folder.work())) left.insert(entry.path().filename().string());
      EXPECT_EQ(left, (std::set<std::string>{"Klaidos.log", "a.mokesis"})) << "no output, no temporary file";
    }
  }
}

// A failure while a payment line of 100,000 tabs is converted: the report,
// every value cut at its limit, is written in moments by the handler and by
// the crash handler alike. Looking each field up from the 26th, and going on
// past the limit, took minutes; the alarm ends such a run.
TEST(Process, ReportOfAVeryLongLineIsQuick) {
  const std::string line = kPaymentFile.substr(0, kPaymentFile.size() - 1) + std::string(100000, '\t') + "\n";
  for (const char* failAt : {"SEPATXT", "SEPATXT:segv"}) {
    SCOPED_TRACE(failAt);
    Folder folder;
    std::ofstream(folder.work() / "a.mokesis", std::ios::binary) << line;
    const auto start = std::chrono::steady_clock::now();
    Outcome run = folder.run({kCli, "a.mokesis"}, {std::string("PERVEDRA_FAIL_AT=") + failAt}, false, 30);
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(run.exitCode, 1) << "after " << seconds << " s";
    std::string log = readFile(folder.log());
    EXPECT_EQ(log.find(kSeparator), log.size() - kSeparator.size()) << "one whole report";
    // Cut, "...", and PMTINFNODE's next argument, the totals, after it.
    bool cutLine = false;
    for (const std::string& frame : stackOf(log))
      cutLine |= frame.rfind("PMTINFNODE(", 0) == 0 && frame.find("..., {1, ") != std::string::npos;
    EXPECT_TRUE(cutLine) << "the payment line is shown up to the limit";
  }
}

// The report shows the payment file by its size and the payment in progress
// by its shape: of a 2,000-payment file the log names no payee, account,
// code or purpose, in the handler's report and the crash report alike.
TEST(Process, ReportHoldsNoPaymentData) {
  std::string file;
  for (int i = 1; i <= 2000; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "Gavejas%04d", i);
    std::string line = kPaymentFile;
    file += line.replace(line.find("Petras Petraitis"), 16, name);
  }
  const struct {
    const char* failAt;
    bool lineInProgress;  // whether a payment line is shown, masked
  } cases[] = {
      {"GRPHDRNODE", false},
      {"SEPATXT", true},
      {"SEPATXT:segv", true},
  };
  const std::string payment[] = {"Gavejas", "LT121000011101001000", "UAB Bandymas", "123456789", "HABALT22",
                                 "LT601010012345678901", "38703181745", "Mokejimas", "\"P-1\""};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failAt);
    Folder folder;
    std::ofstream(folder.work() / "a.mokesis", std::ios::binary) << file;
    Outcome run = folder.run({kCli, "a.mokesis"}, {std::string("PERVEDRA_FAIL_AT=") + c.failAt});
    EXPECT_EQ(run.exitCode, 1);
    std::string log = readFile(folder.log());
    const std::string summary = "<payment file: 2000 payment lines, " + std::to_string(file.size()) + " bytes>";
    EXPECT_NE(log.find(summary), std::string::npos) << log.substr(0, 3000);
    for (const std::string& data : payment) EXPECT_EQ(log.find(data), std::string::npos) << data << " in\n" << log;
    // The line in progress as its shape: each field's letters, digits and signs where they stood.
    const std::string shape = "{\"X-#\", \"\", \"########\", \"\", \"XX##################\", \"XXX Xxxxxxxx\", "
                              "\"#########\", \"XXXXXX##\"";
    EXPECT_EQ(log.find(shape) != std::string::npos, c.lineInProgress) << log;
    EXPECT_EQ(log.find("\"Xxxxxxx####\"") != std::string::npos, c.lineInProgress) << log;
    EXPECT_NE(log.find("\"a.mokesis\""), std::string::npos) << "the path as it was given";
  }
}

// Klaidos.log is Windows-1257 throughout: what the bank check found (its
// texts are UTF-8 in the program) and a path of UTF-8 letters are converted,
// in the handler's report and in the crash handler's alike. The failure
// comes once the check, beside the blocks, has handed its findings over.
TEST(Process, ReportIsWindows1257Throughout) {
  // The creditor's IBAN with wrong check digits: a finding.
  std::string file = kPaymentFile;
  file.replace(file.find("LT601010012345678901"), 20, "LT611010012345678901");
  const std::string name = "mok\xC4\x97jimai \xE2\x82\xAC\xF0\x9F\x98\x80.mokesis";  // "mokėjimai €😀"
  for (const char* failAt : {"FINISHDOCUMENT", "FINISHDOCUMENT:segv"}) {
    SCOPED_TRACE(failAt);
    Folder folder;
    std::ofstream(folder.work() / name, std::ios::binary) << file;
    Outcome run = folder.run({kCli, name}, {std::string("PERVEDRA_FAIL_AT=") + failAt});
    EXPECT_EQ(run.exitCode, 1);
    const std::string log = readFile(folder.log());
    EXPECT_NE(log.find("IBAN kontroliniai skaitmenys. Patikrinkite numer\xE1."), std::string::npos) << log;
    // "ė" and "€" are in the code page; the emoji is not.
    EXPECT_NE(log.find("\"mok\xEBjimai \x80?.mokesis\""), std::string::npos) << log;
    // No UTF-8 sequence of two or more bytes anywhere: no lead byte followed
    // by a continuation byte (the fixture's Windows-1257 letters never pair so).
    for (std::size_t i = 0; i + 1 < log.size(); ++i) {
      const auto lead = static_cast<unsigned char>(log[i]), next = static_cast<unsigned char>(log[i + 1]);
      if (lead >= 0xC2 && lead <= 0xF4 && next >= 0x80 && next <= 0xBF) {
        ADD_FAILURE() << "UTF-8 at " << i << ": " << log.substr(i < 60 ? 0 : i - 60, 120);
        break;
      }
    }
  }
}

TEST(Process, ProgramWithoutInjectionConverts) {
  Folder folder;
  std::ofstream(folder.work() / "a.mokesis", std::ios::binary) << kPaymentFile;
  Outcome run = folder.run({kCli, "a.mokesis"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(fs::exists(folder.work() / "a.xml"));
  EXPECT_FALSE(fs::exists(folder.log()));
}

}  // namespace
