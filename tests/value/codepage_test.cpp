// Windows-1257: the table against the system's iconv, and the same content
// stored in two encodings converted both ways and compared byte for byte.

#include <gtest/gtest.h>
#if __has_include(<iconv.h>)
#include <iconv.h>
// Chooses between the real comparison with iconv and a skipped test of the same name; the other
// tests run either way.
#define PERVEDRA_HAVE_ICONV 1
#endif

#include <cerrno>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "value/codepage.h"

namespace pervedra {
namespace {

// Twelve bytes, which is where the 244 defined ones expected below come from (256 - 12). A change
// here must keep the two in step.
const std::set<int> kUndefined = {0x81, 0x83, 0x88, 0x8A, 0x8C, 0x90, 0x98, 0x9A, 0x9C, 0x9F, 0xA1, 0xA5};

std::string readFixture(const char* name) {
  // Binary mode keeps line ends and control bytes as stored; text mode on Windows would alter them
  // and break the byte for byte comparison.
  std::ifstream in(std::string(PERVEDRA_SOURCE_DIR) + "/tests/value/data/" + name, std::ios::binary);
  // A missing file is recorded as a failure but does not stop the caller, which gets an empty
  // string.
  EXPECT_TRUE(in) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::u16string fromUtf16le(const std::string& bytes) {
  std::u16string units;
  // The low byte comes first whatever the host's byte order: 05 01 gives 0x0105. Going through
  // unsigned char stops bytes from 0x80 up from being sign-extended over the high half. An odd
  // last byte is dropped.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                          static_cast<unsigned char>(bytes[i + 1]) << 8));
  return units;
}

#ifdef PERVEDRA_HAVE_ICONV
// One byte through glibc's converter; false when it has no mapping.
bool iconvByte(iconv_t cd, unsigned char byte, std::string& utf8) {
  char in[1] = {static_cast<char>(byte)};
  char out[8];
  char* inp = in;
  char* outp = out;
  size_t inLeft = 1, outLeft = sizeof out;
  // Null buffers put the converter back in its initial state, so a byte that failed earlier cannot
  // affect this one.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  // Only -1 means failure; any other result is a count of irreversible conversions, so testing for
  // non-zero would be wrong.
  if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == static_cast<size_t>(-1)) return false;
  // iconv has moved outp past the last byte written and adds no terminator, so the two pointers
  // give the length, also for the byte 00.
  utf8.assign(out, outp);
  return true;
}

TEST(Codepage, TableMatchesTheSystemIconvForEveryDefinedByte) {
  iconv_t cd = iconv_open("UTF-8", "WINDOWS-1257");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1)) << "iconv lacks WINDOWS-1257";
  int defined = 0;
  for (int b = 0; b < 256; ++b) {
    std::string expected;
    if (iconvByte(cd, static_cast<unsigned char>(b), expected)) {
      ++defined;
      EXPECT_EQ(cp1257ToUtf8(std::string(1, static_cast<char>(b))), expected) << std::hex << b;
    } else {
      EXPECT_TRUE(kUndefined.count(b)) << "iconv leaves " << std::hex << b << " undefined";
    }
  }
  iconv_close(cd);
  // The loop only shows that whatever iconv leaves undefined is in kUndefined. The count closes
  // the other direction: with 244 defined, the 12 left over must be the whole set.
  EXPECT_EQ(defined, 244);
}
#else
TEST(Codepage, TableMatchesTheSystemIconvForEveryDefinedByte) { GTEST_SKIP() << "no iconv on this system"; }
#endif

// This identity, 0x81 to U+0081 and back, is what lets the round trips below include the undefined
// bytes.
TEST(Codepage, UndefinedBytesAreTheirOwnCodePoint) {
  for (int b : kUndefined) {
    EXPECT_EQ(cp1257ToCodePoint(static_cast<unsigned char>(b)), static_cast<char32_t>(b));
    EXPECT_EQ(codePointToCp1257(static_cast<char32_t>(b)), b);
  }
}

// Holds only while the table is one to one: if two bytes shared a code point, one of them would
// come back as the other.
TEST(Codepage, EveryByteSurvivesBothRoundTrips) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  EXPECT_EQ(utf8ToCp1257(cp1257ToUtf8(all)), all);
  EXPECT_EQ(utf16ToCp1257(cp1257ToUtf16(all)), all);
  for (int b = 0; b < 256; ++b) EXPECT_EQ(codePointToCp1257(cp1257ToCodePoint(static_cast<unsigned char>(b))), b);
}

// The fixtures hold Lithuanian sentences and then every byte 00-FF, written
// once as Windows-1257, once as UTF-8 and once as UTF-16LE.
TEST(Codepage, SameContentInTwoEncodingsConvertsBothWays) {
  const std::string cp1257 = readFixture("lithuanian_cp1257.txt");
  const std::string utf8 = readFixture("lithuanian_utf8.txt");
  const std::u16string utf16 = fromUtf16le(readFixture("lithuanian_utf16le.txt"));
  // Without this stop, fixtures that all came back empty would satisfy the comparisons below.
  ASSERT_FALSE(cp1257.empty());
  EXPECT_EQ(cp1257ToUtf8(cp1257), utf8);
  EXPECT_EQ(utf8ToCp1257(utf8), cp1257);
  EXPECT_EQ(cp1257ToUtf16(cp1257), utf16);
  EXPECT_EQ(utf16ToCp1257(utf16), cp1257);

  // The text already there shows that the function appends and does not overwrite.
  std::string appended = "prefix:";
  appendCp1257AsUtf8(appended, cp1257);
  EXPECT_EQ(appended, "prefix:" + utf8);
}

TEST(Codepage, WhatTheCodePageLacksBecomesAQuestionMark) {
  struct Case {
    const char* what;
    std::string utf8;
    std::string cp1257;
  };
  // The number of question marks is part of the contract. A sequence that starts well and is cut
  // gives one for all its bytes: E2 82 before "A" gives "?A". Where the second byte can never
  // follow the first, as in ED A0 80, each byte gives its own. Literals are split after some
  // escapes because a following "b" or "A" would be read as another hex digit.
  const Case cases[] = {
      {"letters of the code page", "\xC4\x85\xC5\xA0\xE2\x82\xAC", "\xE0\xD0\x80"},
      {"a letter outside it (Cyrillic a)", "x\xD0\xB0y", "x?y"},
      {"a four-byte character", "\xF0\x9F\x98\x80!", "?!"},
      {"a lone continuation byte", "a\x80" "b", "a?b"},
      {"a sequence cut short", "a\xC4", "a?"},
      {"a sequence cut by ASCII", "\xE2\x82" "A", "?A"},
      {"an overlong slash", "\xC0\xAF", "??"},
      {"an encoded surrogate", "\xED\xA0\x80", "???"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", "????"},
  };
  for (const Case& c : cases) EXPECT_EQ(utf8ToCp1257(c.utf8), c.cp1257) << c.what;

  EXPECT_EQ(utf16ToCp1257(u"\u0105\u0430"), "\xE0?");
  EXPECT_EQ(utf16ToCp1257(u"a\U0001F600b"), "a?b");           // a surrogate pair is one character
  EXPECT_EQ(utf16ToCp1257(std::u16string(1, 0xD800) + u"z"), "?z");  // a lone surrogate
}

// UTF-16 to UTF-8 keeps every character and never fails: a lone surrogate,
// which an NTFS file name may hold, becomes U+FFFD.
TEST(Codepage, Utf16ToUtf8) {
  struct Case {
    const char* what;
    std::u16string utf16;
    std::string utf8;
  };
  // A high surrogate without its partner must not swallow the next unit: the "b" survives, and two
  // high ones give two U+FFFD. A proper pair gives one four-byte sequence, not two of three bytes.
  const Case cases[] = {
      {"ASCII", u"C:\\a.xml", "C:\\a.xml"},
      {"two- and three-byte characters", u"\u0161\u0416\u20AC", "\xC5\xA1\xD0\x96\xE2\x82\xAC"},
      {"a surrogate pair", u"a\U0001F600b", "a\xF0\x9F\x98\x80" "b"},
      {"a lone high surrogate", u"a" + std::u16string(1, 0xD800) + u"b", "a\xEF\xBF\xBD" "b"},
      {"a lone low surrogate at the end", u"a" + std::u16string(1, 0xDC00), "a\xEF\xBF\xBD"},
      {"two high surrogates", std::u16string(2, 0xDBFF), "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"empty", u"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(utf16ToUtf8(c.utf16), c.utf8) << c.what;
  // Whatever Windows-1257 holds survives the way through UTF-16.
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  // The direct conversion is the yardstick, so the two paths must agree on all 256 bytes,
  // undefined ones included.
  EXPECT_EQ(utf16ToUtf8(cp1257ToUtf16(all)), cp1257ToUtf8(all));
}

}  // namespace
}  // namespace pervedra
