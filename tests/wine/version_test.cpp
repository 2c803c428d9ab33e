// version_test EXE VERSION: reads the version information of a built program
// back through the Windows API, as Explorer's Properties page does, and checks
// it against the build's version and the texts the release promises.

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

int failures = 0;

// A failed check is printed and counted but stops nothing, so one run reports each mismatch it
// reaches; the count decides the exit code at the end.
void check(bool ok, const char* what) {
  if (!ok) {
    std::printf("FAILED: %s\n", what);
    ++failures;
  }
}

// The first call, with no buffer, returns the number of bytes needed and the second fills them.
// The length is passed explicitly, so no terminator is counted; an empty text gives 0 and so an
// empty string.
std::string utf8(const std::wstring& text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

// The string `name` of the Lithuanian Unicode block, or "<missing>".
std::wstring stringValue(std::vector<char>& info, const wchar_t* name) {
  // The block's name is language 0427 and code page 04B0 in hex, the same pair that wmain checks
  // as 0x0427 and 1200.
  const std::wstring key = std::wstring(L"\\StringFileInfo\\042704B0\\") + name;
  wchar_t* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(info.data(), key.c_str(), reinterpret_cast<void**>(&value), &length) || !value) return L"<missing>";
  // `value` points into `info`, so the text is copied out. The length counts the terminating null,
  // which would make every comparison with an expected text fail if it stayed.
  std::wstring text(value, length);
  while (!text.empty() && text.back() == L'\0') text.pop_back();
  return text;
}

void expectString(std::vector<char>& info, const wchar_t* name, const std::wstring& expected) {
  const std::wstring actual = stringValue(info, name);
  if (actual != expected)
    std::printf("  %s: \"%s\", expected \"%s\"\n", utf8(name).c_str(), utf8(actual).c_str(), utf8(expected).c_str());
  check(actual == expected, utf8(name).c_str());
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::printf("usage: version_test EXE VERSION\n");
    return 2;
  }
  const std::wstring exe = argv[1], version = argv[2];
  // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so a bare file name is
  // kept whole.
  const std::wstring fileName = exe.substr(exe.find_last_of(L"\\/") + 1);
  const bool console = fileName == L"pervedra-cli.exe";

  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(exe.c_str(), &handle);
  check(size > 0, "GetFileVersionInfoSizeW finds version information");
  // With no version information there is no buffer to query, so the run ends here without the
  // summary line.
  if (size == 0) return 1;
  std::vector<char> info(size);
  check(GetFileVersionInfoW(exe.c_str(), 0, size, info.data()) != 0, "GetFileVersionInfoW");

  // The fixed part: the same version as numbers.
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT fixedLength = 0;
  check(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedLength) && fixed, "fixed file info");
  if (fixed) {
    wchar_t numbers[64];
    // Each DWORD packs two numbers, high word first: 0x00010002 and 0x00030000 give "1.2.3".
    // VERSION must therefore have three parts without leading zeros; the fourth number is not
    // compared with it.
    swprintf(numbers, 64, L"%u.%u.%u", HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
             HIWORD(fixed->dwFileVersionLS));
    check(numbers == version, "FILEVERSION numbers match the build's version");
    check(fixed->dwProductVersionMS == fixed->dwFileVersionMS && fixed->dwProductVersionLS == fixed->dwFileVersionLS,
          "PRODUCTVERSION equals FILEVERSION");
    check(fixed->dwFileType == VFT_APP, "file type: application");
  }

  // One translation: Lithuanian, Unicode.
  WORD* translation = nullptr;
  UINT translationLength = 0;
  // The length is in bytes: 4 is one pair of WORDs, so a second translation would fail here. It is
  // tested before the elements are read.
  check(VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                       &translationLength) &&
            translationLength == 4 && translation[0] == 0x0427 && translation[1] == 1200,
        "translation 0x0427 / 1200");

  const std::wstring description = L"LITAS-ESIS mok\u0117jim\u0173 fail\u0173 keitimas \u012F SEPA XML";
  expectString(info, L"ProductName", L"Pervedra");
  expectString(info, L"FileVersion", version);
  expectString(info, L"ProductVersion", version);
  expectString(info, L"OriginalFilename", fileName);
  expectString(info, L"FileDescription",
               console ? description + L", komandin\u0117 eilut\u0117" : description);
  // An absent string comes back as "<missing>", which is not empty, so both conditions are needed.
  check(!stringValue(info, L"CompanyName").empty() && stringValue(info, L"CompanyName") != L"<missing>",
        "CompanyName is set");
  check(stringValue(info, L"LegalCopyright").find(L"\u00A9") == 0, "LegalCopyright starts with the copyright sign");

  std::printf("%s: %d failed checks\n", utf8(fileName).c_str(), failures);
  return failures == 0 ? 0 : 1;
}
