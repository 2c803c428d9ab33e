// The About box names the build's version, every output format with the
// chosen one marked, and the build's support address.
#include <gtest/gtest.h>

#include "app/about.h"

namespace pervedra {
namespace {

TEST(About, NamesVersionFormatsChoiceAndSupport) {
  for (const MessageFormat* chosen : messageFormats()) {
    SCOPED_TRACE(std::string(chosen->name));
    const std::string text = aboutText(*chosen);
    EXPECT_EQ(text.rfind("Pervedra " PERVEDRA_VERSION "\n", 0), 0u) << text;
    EXPECT_NE(text.find("LITAS-ESIS mok\u0117jim\u0173 fail\u0173 keitimas \u012F SEPA XML"), std::string::npos);
    for (const MessageFormat* format : messageFormats()) {
      const std::string line = "  " + std::string(format->label) + (format == chosen ? " \u2013 pasirinktas\n" : "\n");
      EXPECT_NE(text.find(line), std::string::npos) << "missing line: " << line << "in:\n" << text;
    }
    EXPECT_NE(text.find("Pagalba: " PERVEDRA_SUPPORT_EMAIL), std::string::npos);
  }
  EXPECT_NE(aboutText(kPain001v03), aboutText(kPain001v09));
}

}  // namespace
}  // namespace pervedra
