#pragma once
// Ids shared by pervedra.rc and the dialog procedure. Plain #defines, because
// the resource compiler reads them too.

#define IDD_MAIN 777
#define IDC_LABEL 101
#define IDC_BROWSE 102
#define IDC_PATH 103
#define IDC_CONVERT 111
