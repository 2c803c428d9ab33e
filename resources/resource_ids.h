#pragma once
// Ids shared by pervedra.rc and the dialog procedure. Plain #defines, because
// the resource compiler reads them too.

#define IDD_MAIN 777
#define IDC_LABEL 101
#define IDC_BROWSE 102
#define IDC_PATH 103
#define IDC_CONVERT 111

// Commands of the items that the dialog adds to its system menu: below
// 0xF000 (the system's own) with the low four bits zero, which the system
// menu uses itself. One per message format, 0x10 apart, in the order of the
// formats.
#define IDM_FORMAT_FIRST 0x0100
// "Atlyginimų mokėjimai (SALA)": the next conversion as salaries.
#define IDM_SALARY 0x0180
// "Apie Pervedra…", the last item of the system menu.
#define IDM_ABOUT 0x0200
