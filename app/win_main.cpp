// pervedra.exe: start-up and dialog 777.
#include <windows.h>

#include <string>
#include <vector>

#include "app/win_command_line.h"
#include "app/win_dialog.h"
#include "errors/frame.h"
#include "errors/handler.h"
#include "platform/library_search_win.h"
#include "resources/resource_ids.h"

namespace pervedra {
namespace {

// Runs dialog 777 modally, without owner window. `caller` is MAIN's frame: its
// line moves to this call, and the system's dialog runner shows in reports as
// the library routine DIALOGBOX between MAIN and DIALOGFUNC.
INT_PTR runMainDialog(Frame& caller, const DialogStart& start, Here here = Here::current()) {
  caller.at(here);
  const int dialogId = IDD_MAIN;
  const RoutineRef procedure{"DIALOGFUNC"};
  Frame frame(Frame::Library{}, "DIALOGBOX", {dialogId, procedure});
  return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_MAIN), nullptr, dialogProcedure,
                         reinterpret_cast<LPARAM>(&start));
}

}  // namespace

// The program: the dialog until it closes. Returns 0, the exit code.
int MAIN(Here here = Here::current()) {
  const std::vector<std::wstring> arguments = commandArguments(GetCommandLineW());
  const ArgumentList shownArguments{&arguments};
  Frame frame(here, "MAIN", {shownArguments});
  // Text is Windows-1257 throughout by construction (xml/codepage.h), and
  // dates are written with explicit patterns: no process-wide setting to
  // make here.
  const DialogStart start{arguments.empty() ? nullptr : &arguments.front()};
  runMainDialog(frame, start);  // its end code is not used
  return 0;
}

}  // namespace pervedra

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  pervedra::native::loadLibrariesFromSystemFolderOnly();
  // The process-wide error handler, before the first routine of the program.
  pervedra::ERRORSYS();
  return pervedra::MAIN();
}
