// ASM_KOD_GERAS on any bytes: never fails, answers the same every time, and
// agrees with a second reading of the rule written apart from the program's:
// 11 digits, a possible birth date (month or day 00 unchecked), check digit by
// the weights 1..9,1 then 3..9,1,2,3. Other lengths are not examined (true).

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_system.h"
#include "sepa/asmens_kodas.h"

using pervedra::fuzzing::require;

namespace {

bool expectedAnswer(std::string_view text) {
  if (text.size() != 11) return true;
  int d[11];
  for (int i = 0; i < 11; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    d[i] = text[i] - '0';
  }
  const int month = d[3] * 10 + d[4], day = d[5] * 10 + d[6];
  if (month > 12) return false;
  if (month != 0 && day != 0) {
    static const int kCenturies[] = {18, 18, 18, 19, 19, 20, 20, 21, 21, 22};
    const int year = kCenturies[d[0]] * 100 + d[1] * 10 + d[2];
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (day > kDays[month - 1] + (month == 2 && leap)) return false;
  }
  int sum = 0;
  for (int i = 0; i < 10; ++i) sum += d[i] * (i % 9 + 1);
  int check = sum % 11;
  if (check == 10) {
    sum = 0;
    for (int i = 0; i < 10; ++i) sum += d[i] * ((i + 2) % 9 + 1);
    check = sum % 11 == 10 ? 0 : sum % 11;
  }
  return check == d[10];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const bool accepted = pervedra::ASM_KOD_GERAS(text);
  require(accepted == expectedAnswer(text), "agrees with the rule");
  require(pervedra::ASM_KOD_GERAS(text) == accepted, "the same answer every time");
  return 0;
}
