// The console handler's order, in-process: Wine sends no console stop to a
// program it runs without a console, so the handler's work (stopFileWork,
// which runs on a thread of its own while the main thread goes on) is called
// from a thread here. The checks run in a child process, which ends the way
// a stopped program does (ExitProcess with threads still waiting); the parent
// then finds what was left in the folder. A plain program: GoogleTest is not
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
// machine; a thread that waits (the right order) is never hurried by it.
constexpr DWORD kWaitingShows = 3000;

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

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "child") return child(argv[2]);

  const fs::path folder = fs::temp_directory_path() / L"pervedra-console-stop";
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::ofstream(folder / L"a.xml", std::ios::binary) << "senas";

  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring commandLine = L"\"" + std::wstring(self) + L"\" child \"" + folder.wstring() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  check(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process) != 0,
        "the child starts");
  DWORD code = 1;
  check(WaitForSingleObject(process.hProcess, 120000) == WAIT_OBJECT_0 && GetExitCodeProcess(process.hProcess, &code) &&
            code == 0,
        "every check in the child held");
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);

  check(namesIn(folder) == std::vector<std::wstring>{L"a.xml"}, "no temporary file is left, none was created");
  check(readBytes(folder / L"a.xml") == "senas", "the old output is as it was");
  fs::remove_all(folder);
  std::printf("%d failed\n", gFailures);
  return gFailures ? 1 : 0;
}
