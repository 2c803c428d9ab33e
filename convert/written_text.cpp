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

bool isWrittenSepaTextEmpty(std::string_view text, std::size_t limit) {
  // SEPATXT keeps leading spaces in place and turns every byte other than a
  // space or a slash into at least one character that is neither: a first
  // such byte within the cut leaves the written text non-empty. Anything
  // else (spaces and slashes up to the cut) takes the whole road.
  const std::size_t first = text.find_first_not_of(' ');
  if (first != std::string_view::npos && (limit == 0 || first < limit) && text[first] != '/') return false;
  return writtenSepaText(text, limit).empty();
}

}  // namespace pervedra
