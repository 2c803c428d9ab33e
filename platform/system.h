#pragma once
// The seam between the portable core and the operating system: the few
// services the core needs. One implementation per platform (system_win.cpp,
// system_posix.cpp); tests install their own to fix the clock, the time zone
// or the messages.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "value/value.h"

namespace pervedra {

class OutputFile;

enum class MessageIcon { Information, Warning, Error };

// Result of writing a whole file.
enum class WriteStatus {
  Written,          // complete on disk under the target name
  CannotCreate,     // the temporary file could not be created (no rights, no folder)
  Incomplete,       // a write failed midway (disk full, quota); nothing was replaced
  CannotReplace,    // the target could not be replaced (read-only, locked, a folder)
};

class System {
 public:
  virtual ~System() = default;

  // Local date and time with milliseconds.
  virtual DateTime localTime() = 0;
  // The machine's current offset from UTC in seconds (east positive),
  // daylight saving included.
  virtual long utcOffsetSeconds() = 0;

  // A modal message box without owner window; waits until it is closed.
  // Texts are UTF-8.
  virtual void showMessage(std::string_view captionUtf8, std::string_view textUtf8, MessageIcon icon) = 0;
  // The same box with the answers Yes and No; true for Yes. A system with no
  // such box (a console) shows the text and answers No.
  virtual bool askYesNo(std::string_view captionUtf8, std::string_view textUtf8, MessageIcon icon);
  // A path as the messages show it, UTF-8: its own text (pathUtf8). A
  // console shows it escaped (terminalText): a name holding control bytes
  // must not move the cursor or start a line that looks like the program's.
  virtual std::string shownPath(const std::filesystem::path& path);

  // The whole file as bytes, or nothing when it cannot be read (missing,
  // a folder, no rights).
  virtual std::optional<std::string> readWholeFile(const std::filesystem::path& path) = 0;
  // Writes `bytes` as the file `path`: into a temporary file in the same
  // folder, opened for exclusive use, which replaces the target only once
  // complete and keeps the replaced file's rights (POSIX mode and owner where
  // permitted; Windows attributes and security). On failure no partial file
  // is left and the target is unchanged.
  virtual WriteStatus writeWholeFile(const std::filesystem::path& path, std::string_view bytes) = 0;
  // Begins writing the file `path` as a stream (platform/output_file.h), with
  // the same guarantees as writeWholeFile; never null. The default is the
  // platform's own.
  virtual std::unique_ptr<OutputFile> beginOutputFile(const std::filesystem::path& path);
  // Deletes the temporary file of an output file in progress, if any: the
  // error handler's last act on the file before the process ends. The
  // default is the platform's own.
  virtual void removePendingOutput();
  // Appends `bytes` in one write to `path` (the error log), opened for shared
  // reading and writing and created when missing, on POSIX readable by its
  // owner only (on Windows with the folder's rights); an existing POSIX file
  // of the user's that is open to others is narrowed to 0600 first. A
  // symbolic link (Windows: a reparse point) of that name is never followed,
  // nor anything but a regular file written. Returns false when nothing
  // could be written.
  virtual bool appendShared(const std::filesystem::path& path, std::string_view bytes) = 0;
  // Whether `a` and `b` name one existing file, whatever the names: links,
  // NTFS streams, another spelling (POSIX device and inode; Windows volume
  // and file index). False when either cannot be found. The default asks the
  // platform.
  virtual bool isSameFile(const std::filesystem::path& a, const std::filesystem::path& b);
  // Advice that the memory [data, data + bytes), reserved but not yet
  // written, is about to be filled once (a document of hundreds of MB): the
  // system may back it with large pages, so that its first touch costs a
  // fault per 2 MB rather than per 4 KB. Changes no byte; ignored where not
  // supported. The default asks the platform.
  virtual void adviseLargeBuffer(void* data, std::size_t bytes);

  // The process command line as the system reports it (Windows-1257).
  virtual std::string commandLine() = 0;
  // A value under HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion (64-bit
  // view) as Windows-1257 text, or nothing when missing or not text. The POSIX
  // stand-in answers from /etc/os-release and the kernel release.
  virtual std::optional<std::string> osVersionValue(std::string_view name) = 0;
  // Computer and user names (Windows-1257), or nothing when they cannot be read.
  virtual std::optional<std::string> computerName() = 0;
  virtual std::optional<std::string> userName() = 0;
  // An environment variable (Windows-1257), or nothing when not set.
  virtual std::optional<std::string> environment(std::string_view name) = 0;

  // A setting the user chose, kept for the user between runs: on Windows
  // the text value `name` under HKEY_CURRENT_USER\Software\Pervedra (Windows-1257
  // here); the POSIX stand-in keeps it in memory for the process. Nothing
  // when it was never stored or cannot be read as text.
  virtual std::optional<std::string> storedSetting(std::string_view name) = 0;
  // Stores a setting for the user; false when it could not be stored.
  virtual bool storeSetting(std::string_view name, std::string_view value) = 0;

  // Ends every dialog box of the calling thread with the result -1.
  virtual void endThreadDialogs() = 0;
  // Ends the process in an orderly way with `code`; does not return.
  [[noreturn]] virtual void exitProcess(int code) = 0;
};

// The services in use: the platform's own unless a test installed others.
System& currentSystem();
// Installs `system` (not owned) and returns the previous one; null restores
// the platform's own.
System* installSystem(System* system);

}  // namespace pervedra
