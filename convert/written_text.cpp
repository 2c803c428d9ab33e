#include "convert/written_text.h"

#include "errors/frame.h"
#include "sepa/sepatxt.h"
#include "xml/xmltext.h"

namespace pervedra {

std::string writtenText(std::string_view field, std::size_t limit, Normalisation normalisation, Here here) {
  std::string normalised, written;
  Frame frame(here, "WRITTENTEXT", {field, limit}, {normalised, written});
  if (normalisation == Normalisation::Sepa) normalised = SEPATXT(field);
  written = writtenCharacters(normalisation == Normalisation::Sepa ? std::string_view(normalised) : field, limit);
  return written;
}

bool isWrittenEmpty(std::string_view field, std::size_t limit, Normalisation normalisation, Here here) {
  std::string normalised;
  Frame frame(here, "ISWRITTENEMPTY", {field, limit}, {normalised});
  // Neither the "?" of a control byte nor escaping empties or fills a text:
  // the written part alone decides, without a copy.
  if (normalisation == Normalisation::None) return writtenPart(field, limit).empty();
  // SEPATXT keeps leading spaces in place and turns every byte other than a
  // space or a slash into at least one character that is neither: a first
  // such byte within the cut leaves the text non-empty, without building it.
  const std::size_t first = field.find_first_not_of(' ');
  if (first != std::string_view::npos && (limit == 0 || first < limit) && field[first] != '/') return false;
  normalised = SEPATXT(field);
  return writtenPart(normalised, limit).empty();
}

}  // namespace pervedra
