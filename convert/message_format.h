#pragma once
// The editions of the credit-transfer initiation that Pervedra writes, and
// everything that differs between them, in one place: the 2009 message
// (pain.001.001.03, the default) and the 2019 message (pain.001.001.09) that
// banks are moving to. The assembly reads these entries; it never asks which
// edition it is writing.

#include <span>
#include <string_view>

#include "errors/value_text.h"

namespace pervedra {

struct MessageFormat {
  std::string_view name;       // "pain.001.001.03": what --format and the stored choice name
  std::string_view shortName;  // "03": the short spelling accepted for it
  std::string_view label;      // "pain.001.001.03 (ISO 20022, 2009)": the menu's text for it
  std::string_view xmlNamespace;  // the xmlns of Document
  // ReqdExctnDt holds its date in a Dt child, and the empty date is written
  // as an empty Dt instead of the blanked pattern.
  bool dateInDt;
  std::string_view bicElement;  // the child of FinInstnId that carries an accepted bank code
  // The schema's own form of that code; asked only of codes GERASBIC accepted.
  bool (*hasBicForm)(std::string_view code);
  // An Id of a party, a Nm of Dbtr or Cdtr and the InstrId whose text as
  // written would be empty are left out instead of written empty.
  bool leavesOutEmpty;
  // EndToEndId when the payment identifier as written is empty.
  std::string_view emptyEndToEndId;
};

extern const MessageFormat kPain001v03;
extern const MessageFormat kPain001v09;
// Every format, the default first.
std::span<const MessageFormat* const> messageFormats();

// The format named by `spelling`, its name or its short name ("pain.001.001.09",
// "09"); null when no format has that name.
const MessageFormat* findMessageFormat(std::string_view spelling);

// A format in a report: its name.
void writeValueText(ValueTextWriter& out, const MessageFormat& format);

}  // namespace pervedra
