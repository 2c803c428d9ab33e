// A crash while another thread holds the C runtime's heap locked. The crash
// handler must write its report without that heap (MAIN's arguments are wide
// texts, converted for the report) and end the process with exit code 1; a
// writer that allocates would wait for the heap for ever.
//   locked_heap_test WORK_DIR          runs itself as the child in WORK_DIR
//                                      and checks what the child leaves
//   locked_heap_test WORK_DIR child    locks the heap from a thread, crashes
#include <windows.h>
#include <malloc.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/win_command_line.h"
#include "errors/frame.h"
#include "errors/handler.h"
#include "support/quiet_system.h"

namespace pervedra {
namespace {

DWORD WINAPI holdHeap(void* locked) {
  HeapLock(reinterpret_cast<HANDLE>(_get_heap_handle()));
  SetEvent(locked);
  Sleep(INFINITE);
  return 0;
}

[[noreturn]] void crashWithHeapLocked() {
  ERRORSYS();
  // Messages and dialogs go nowhere; the message's text is built now, while
  // the heap can still be used.
  QuietSystem system;
  showErrorMessage(true);

  const std::vector<std::wstring> arguments{L"C:\\a b.mokesis", L"\u0160iaur\u0117 \u0416"};
  const ArgumentList shownArguments{&arguments};
  const WideList shownList{&arguments};
  Frame frame(Here::current(), "MAIN", {shownArguments}, {shownList});

  HANDLE locked = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  CreateThread(nullptr, 0, holdHeap, locked, 0, nullptr);
  WaitForSingleObject(locked, INFINITE);
  // Not null, which the compiler might treat as unreachable.
  volatile std::uintptr_t nowhere = 16;
  frame.at();
  *reinterpret_cast<volatile int*>(nowhere) = 1;
  ExitProcess(3);  // not reached
}

int checkChild(const std::wstring& work) {
  const std::wstring log = work + L"\\Klaidos.log";
  DeleteFileW(log.c_str());
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring commandLine = L"\"" + std::wstring(self) + L"\" . child";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  if (!CreateProcessW(self, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, work.c_str(), &startup, &child)) {
    std::printf("FAIL: cannot start the child (error %lu)\n", GetLastError());
    return 1;
  }
  int failures = 0;
  auto check = [&](bool ok, const char* what) {
    std::printf("%s: %s\n", ok ? "ok  " : "FAIL", what);
    failures += ok ? 0 : 1;
  };
  const bool ended = WaitForSingleObject(child.hProcess, 30000) == WAIT_OBJECT_0;
  check(ended, "the process ends, though the heap stays locked");
  DWORD code = 0;
  if (!ended) TerminateProcess(child.hProcess, 99);
  GetExitCodeProcess(child.hProcess, &code);
  check(code == 1, "with exit code 1");
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);

  std::ifstream in(log.c_str(), std::ios::binary);
  const std::string report((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  check(report.find("Klaida: CRASH/(0) -1073741819\r\n") != std::string::npos, "Klaidos.log holds the crash report");
  // "Šiaurė" in Windows-1257; what the code page lacks as "?".
  const std::string arguments = "(\"C:\\a b.mokesis\", \"\xD0iaur\xEB ?\")";
  const std::size_t main = report.find("    MAIN(");
  check(main != std::string::npos && report.find(arguments, main) != std::string::npos &&
            report.find("{\"C:\\a b.mokesis\", \"\xD0iaur\xEB ?\"}", main) != std::string::npos,
        "MAIN's wide texts are in it, converted without the heap");
  check(report.ends_with(std::string(128, '=')), "the report is whole");
  if (failures) std::printf("%s\n", report.c_str());
  std::printf("%d failed\n", failures);
  return failures ? 1 : 0;
}

}  // namespace
}  // namespace pervedra

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: locked_heap_test WORK_DIR [child]\n", stderr);
    return 2;
  }
  if (argc > 2) pervedra::crashWithHeapLocked();
  // CTest gives a path of the Linux side: Z: is "/".
  const std::string path = argv[1];
  std::wstring work = path.starts_with('/') ? L"Z:" : L"";
  for (char c : path) work.push_back(c == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(c)));
  CreateDirectoryW(work.c_str(), nullptr);
  return pervedra::checkChild(work);
}
