/*
 * Keeps the chosen format between runs by its name alone: storing writes format.name under
 * kFormatSetting, and reading looks that text up with findMessageFormat.
 */
#include "convert/format_choice.h"

#include <optional>
#include <string>

#include "errors/frame.h"
#include "platform/system.h"

namespace pervedra {

const MessageFormat& storedMessageFormat(Here here) {
  std::string stored;
  Frame frame(here, "STOREDFORMAT", {}, {stored});
  const std::optional<std::string> value = currentSystem().storedSetting(kFormatSetting);
  if (!value) return kPain001v03;
  stored = *value;
  const MessageFormat* format = findMessageFormat(stored);
  // Falling back writes nothing, so an unknown name stays stored until another choice replaces it.
  return format ? *format : kPain001v03;
}

bool storeMessageFormat(const MessageFormat& format, Here here) {
  Frame frame(here, "STOREFORMAT", {format});
  return currentSystem().storeSetting(kFormatSetting, format.name);
}

}  // namespace pervedra
