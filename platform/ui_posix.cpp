#include <cstdio>
#include <string>

#include "platform/native.h"
// Message boxes and dialogs. A POSIX system has no message box to show, so a
// message goes to standard error, where it is at least seen or logged.
namespace pervedra::native {

void showMessage(std::string_view captionUtf8, std::string_view textUtf8, MessageIcon) {
  std::string line;
  line.append(captionUtf8).append(": ").append(textUtf8).push_back('\n');
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

// Nobody can answer: the question is shown as a message, and the answer is No.
bool askYesNo(std::string_view captionUtf8, std::string_view textUtf8, MessageIcon icon) {
  showMessage(captionUtf8, textUtf8, icon);
  return false;
}

// There are no dialogs on POSIX.
void endThreadDialogs() {}

}  // namespace pervedra::native
