/*
 * Routes requests for operating system services to the platform's native functions through one
 * replaceable object. currentSystem picks the installed System, or else a forwarding object
 * without state of its own, so callers use the same virtual calls either way. The System methods
 * defined here are defaults: a replacement that leaves them alone still reaches the real files and
 * memory.
 */
#include "platform/system.h"

#include "platform/native.h"
#include "platform/output_file.h"
#include "platform/pending_file.h"
#include "value/path_text.h"

namespace pervedra {
namespace {

class NativeSystem final : public System {
 public:
  DateTime localTime() override { return native::localTime(); }
  long utcOffsetSeconds() override { return native::utcOffsetSeconds(); }
  void showMessage(std::string_view caption, std::string_view text, MessageIcon icon) override {
    native::showMessage(caption, text, icon);
  }
  bool askYesNo(std::string_view caption, std::string_view text, MessageIcon icon) override {
    return native::askYesNo(caption, text, icon);
  }
  std::optional<std::string> readWholeFile(const std::filesystem::path& path) override {
    return native::readWholeFile(path);
  }
  WriteStatus writeWholeFile(const std::filesystem::path& path, std::string_view bytes) override {
    return native::writeWholeFile(path, bytes);
  }
  bool appendShared(const std::filesystem::path& path, std::string_view bytes) override {
    return native::appendShared(path, bytes);
  }
  std::string commandLine() override { return native::commandLine(); }
  std::optional<std::string> osVersionValue(std::string_view name) override { return native::osVersionValue(name); }
  std::optional<std::string> computerName() override { return native::computerName(); }
  std::optional<std::string> userName() override { return native::userName(); }
  std::optional<std::string> environment(std::string_view name) override { return native::environment(name); }
  std::optional<std::string> storedSetting(std::string_view name) override { return native::storedSetting(name); }
  bool storeSetting(std::string_view name, std::string_view value) override {
    return native::storeSetting(name, value);
  }
  void endThreadDialogs() override { native::endThreadDialogs(); }
  [[noreturn]] void exitProcess(int code) override { native::exitProcess(code); }
};

// Null means that the platform's own system is in use.
System* gInstalled = nullptr;

}  // namespace

// The call to showMessage is virtual, so a system that overrides only showMessage receives the
// question too.
bool System::askYesNo(std::string_view caption, std::string_view text, MessageIcon icon) {
  showMessage(caption, text, icon);
  return false;
}

std::string System::shownPath(const std::filesystem::path& path) { return pathUtf8(path); }

bool System::isSameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  return native::isSameFile(a, b);
}

std::unique_ptr<OutputFile> System::beginOutputFile(const std::filesystem::path& path) {
  return native::beginOutputFile(path);
}

void System::removePendingOutput() { native::removePendingFile(); }

void System::adviseLargeBuffer(void* data, std::size_t bytes) { native::adviseLargeBuffer(data, bytes); }

System& currentSystem() {
  // Built on the first call, so it is ready even for a caller that runs during static
  // initialization.
  static NativeSystem platform;
  // The choice is made on each call: a reference kept from before installSystem still names the
  // earlier system.
  return gInstalled ? *gInstalled : platform;
}

System* installSystem(System* system) {
  // Null when nothing was installed; passing the result back restores the earlier state, so nested
  // installations must be undone in reverse order.
  System* previous = gInstalled;
  gInstalled = system;
  return previous;
}

}  // namespace pervedra
