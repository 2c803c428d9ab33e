#pragma once
// Dialog 777: the path field, the browse button and the convert button, and
// the message format chosen in its system menu.

#include <windows.h>

#include <string>

#include "value/value.h"

namespace pervedra {

// What the dialog starts from; its address arrives with WM_INITDIALOG.
struct DialogStart {
  const std::wstring* path = nullptr;  // the first command-line argument, or null
};

// The procedure of dialog 777. Returns FALSE for every message, WM_INITDIALOG
// included, so the focus it sets stays where it was put.
INT_PTR DIALOGFUNC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, Here here = Here::current());

// DIALOGFUNC as the system calls it. No exception leaves it into the system's
// code: one that escapes ends in std::terminate, at the throw.
INT_PTR CALLBACK dialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) noexcept;

}  // namespace pervedra
