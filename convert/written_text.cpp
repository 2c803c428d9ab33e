#include "convert/written_text.h"

#include "sepa/sepatxt.h"
#include "xml/xmltext.h"

namespace pervedra {

std::string_view writtenText(std::string_view text, std::size_t limit) {
  // The cut counts characters of the source, leading spaces included; the
  // trim then acts on what the cut left.
  if (limit > 0) text = text.substr(0, limit);
  return trimWrittenText(text);
}

std::string writtenSepaText(std::string_view text, std::size_t limit) {
  return std::string(writtenText(SEPATXT(text), limit));
}

}  // namespace pervedra
