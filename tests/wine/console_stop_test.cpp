// The console handler's order, in-process: Wine sends no console stop to a
// program it runs without a console, so the handler's work (stopFileWork,
// which runs on a thread of its own while the main thread goes on) is called
// from a thread here. The checks run in a child process, which ends the way
// a stopped program does (ExitProcess with threads still waiting); the parent
// then finds what was left in the folder. A second child's write stalls for
// good: the stop must not wait for it. A plain program: GoogleTest is not
// built for MinGW. Exit code 0 when every check held.
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/output_file.h"
#include "platform/pending_file.h"

namespace fs = std::filesystem;
using namespace pervedra;

namespace {

int gFailures = 0;

void check(bool ok, const char* what) {
  std::printf("%s: %s\n", ok ? "ok  " : "FAIL", what);
  std::fflush(stdout);
  if (!ok) ++gFailures;
}

std::vector<std::wstring> namesIn(const fs::path& folder) {
  std::vector<std::wstring> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().wstring());
  return names;
}

std::string readBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

template <class Work>
HANDLE startThread(Work* work) {
  return CreateThread(
      nullptr, 0, [](void* w) -> DWORD { (*static_cast<Work*>(w))(); return 0; }, work, 0, nullptr);
}

// Long enough for a thread that does not wait to have finished on a loaded
// machine; a thread that waits (the right order) is never hurried by it. The
// stop waits for a write for 4 seconds at most: this stays well below that.
constexpr DWORD kWaitingShows = 1500;

// The child: a conversion's output in progress, then a stop from the console.
int child(const fs::path& folder) {
  const fs::path target = folder / L"a.xml";
  std::unique_ptr<OutputFile> file = native::beginOutputFile(target);
  check(file->write("pirma dalis"), "the output is being written");
  check(namesIn(folder).size() == 2, "its temporary file lies beside the target");

  // The stop comes while a write is in progress: it waits for the write.
  auto stop = [] { native::stopFileWork(); };
  HANDLE stopper = nullptr;
  {
    native::TemporaryFileStep writeInProgress;
    stopper = startThread(&stop);
    check(WaitForSingleObject(stopper, kWaitingShows) == WAIT_TIMEOUT, "the stop waits for the write in progress");
    check(namesIn(folder).size() == 2, "the temporary file is there until the write is over");
  }
  check(WaitForSingleObject(stopper, 60000) == WAIT_OBJECT_0, "then the stop deletes the temporary file");

  // After it, nothing is written and nothing is created: a write and a new
  // output wait until the process is gone.
  auto writeMore = [&file] { file->write("daugiau"); };
  auto beginAnother = [&folder] { native::beginOutputFile(folder / L"b.xml")->write("b"); };
  HANDLE writer = startThread(&writeMore), creator = startThread(&beginAnother);
  check(WaitForSingleObject(writer, kWaitingShows) == WAIT_TIMEOUT, "a write after the stop waits");
  check(WaitForSingleObject(creator, kWaitingShows) == WAIT_TIMEOUT, "a new output after the stop waits");
  // What the default console handler does next: end the process, the
  // waiting threads with it.
  std::printf("%d failed in the child\n", gFailures);
  std::fflush(stdout);
  ExitProcess(gFailures ? 1 : 0);
}

// The child whose write stalls for good (a network share that has gone):
// the stop waits a few seconds for it, not for ever, and deletes the
// temporary file all the same.
int stalledChild(const fs::path& folder) {
  std::unique_ptr<OutputFile> file = native::beginOutputFile(folder / L"a.xml");
  check(file->write("pirma dalis"), "the output is being written");
  auto stalledWrite = [] {
    native::TemporaryFileStep step;
    Sleep(INFINITE);
  };
  HANDLE writer = startThread(&stalledWrite);
  Sleep(500);  // the write has begun; were it not, the stop would only be quicker
  auto stop = [] { native::stopFileWork(); };
  HANDLE stopper = startThread(&stop);
  check(WaitForSingleObject(stopper, 60000) == WAIT_OBJECT_0, "the stop does not wait for a stalled write");
  check(WaitForSingleObject(writer, 0) == WAIT_TIMEOUT, "the write is still stalled");
  std::printf("%d failed in the stalled child\n", gFailures);
  std::fflush(stdout);
  ExitProcess(gFailures ? 1 : 0);
}

// Runs this program as the child `mode` on `folder`; true when every check in it held.
bool runChild(const wchar_t* mode, const fs::path& folder) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring commandLine = L"\"" + std::wstring(self) + L"\" " + mode + L" \"" + folder.wstring() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
    return false;
  DWORD code = 1;
  const bool held = WaitForSingleObject(process.hProcess, 120000) == WAIT_OBJECT_0 &&
                    GetExitCodeProcess(process.hProcess, &code) && code == 0;
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  return held;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "child") return child(argv[2]);
  if (argc == 3 && std::string(argv[1]) == "stalled") return stalledChild(argv[2]);

  const fs::path folder = fs::temp_directory_path() / L"pervedra-console-stop";
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::ofstream(folder / L"a.xml", std::ios::binary) << "senas";

  check(runChild(L"child", folder), "every check in the child held");
  check(namesIn(folder) == std::vector<std::wstring>{L"a.xml"}, "no temporary file is left, none was created");
  check(readBytes(folder / L"a.xml") == "senas", "the old output is as it was");

  check(runChild(L"stalled", folder), "every check in the stalled child held");
  check(namesIn(folder) == std::vector<std::wstring>{L"a.xml"}, "a stalled write leaves no temporary file");
  check(readBytes(folder / L"a.xml") == "senas", "nor does it touch the old output");
  fs::remove_all(folder);
  std::printf("%d failed\n", gFailures);
  return gFailures ? 1 : 0;
}
