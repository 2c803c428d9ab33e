#include "platform/native.h"
// Message boxes and dialogs.
namespace pervedra::native {
void showMessage(std::string_view, std::string_view, MessageIcon) {}
void endThreadDialogs() {}
}  // namespace pervedra::native
