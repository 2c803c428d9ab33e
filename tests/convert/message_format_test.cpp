// The two message formats: how they are named, and the user's stored choice.

#include "convert/message_format.h"

#include <gtest/gtest.h>

#include "convert/format_choice.h"
#include "support/quiet_system.h"

namespace pervedra {
namespace {

// The full names and the short forms, exactly; nothing else.
TEST(MessageFormat, IsFoundByItsNames) {
  const struct {
    const char* spelling;
    const MessageFormat* format;
  } cases[] = {
      {"pain.001.001.03", &kPain001v03}, {"03", &kPain001v03},        {"pain.001.001.09", &kPain001v09},
      {"09", &kPain001v09},              {"", nullptr},               {"3", nullptr},
      {"9", nullptr},                    {"PAIN.001.001.09", nullptr}, {"pain.001.001.9", nullptr},
      {" 09", nullptr},                  {"09 ", nullptr},            {"pain.001.001.02", nullptr},
      {"pain.001.001.09 (ISO 20022, 2019)", nullptr},
  };
  for (const auto& c : cases) EXPECT_EQ(findMessageFormat(c.spelling), c.format) << "'" << c.spelling << "'";

  ASSERT_EQ(messageFormats().size(), 2u);
  EXPECT_EQ(messageFormats()[0], &kPain001v03) << "the default comes first";
  EXPECT_EQ(valueText(kPain001v09), "\"pain.001.001.09\"");
}

// Nothing stored, or a value that names no format, is the default; only a
// change stores, and it stores the full name.
TEST(MessageFormat, StoredChoiceFallsBackToTheDefault) {
  const struct {
    const char* stored;  // null: nothing stored
    const MessageFormat* format;
  } cases[] = {
      {nullptr, &kPain001v03},          {"pain.001.001.09", &kPain001v09}, {"09", &kPain001v09},
      {"pain.001.001.03", &kPain001v03}, {"", &kPain001v03},               {"pain.001.001.10", &kPain001v03},
      {"\xFE\x01", &kPain001v03},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "nothing");
    QuietSystem system;
    if (c.stored) system.settings[std::string(kFormatSetting)] = c.stored;
    EXPECT_EQ(&storedMessageFormat(), c.format);
    EXPECT_EQ(system.settings.size(), c.stored ? 1u : 0u) << "reading stores nothing";
  }

  QuietSystem system;
  EXPECT_TRUE(storeMessageFormat(kPain001v09));
  EXPECT_EQ(system.settings, (std::map<std::string, std::string, std::less<>>{{"Formatas", "pain.001.001.09"}}));
  EXPECT_EQ(&storedMessageFormat(), &kPain001v09);
}

}  // namespace
}  // namespace pervedra
