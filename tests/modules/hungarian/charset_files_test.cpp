// The module character set and the buffered file layer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "modules/hungarian/buffered_file.h"
#include "modules/hungarian/module_charset.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace lingu::hungarian;

// The caller owns the returned set and releases it with charset_finish. EXPECT only records a
// failed charset_init, so the test goes on with whatever pointer came back.
charset* make(uint32_t module) {
  const CharsetRequest request{'.', ',', '-', '-', '-', module, kCodePage4250};
  charset* set = nullptr;
  EXPECT_EQ(charset_init(&set, &request), 0);
  return set;
}

TEST(ModuleCharset, MapsHostBytesPerLanguage) {
  charset* hu = make(kModuleHungarian);
  charset* pl = make(kModulePolish);
  struct Case { charset* set; unsigned char host; uint8_t code; uint8_t upper; };
  // Each row gives a host byte, its module code and its upper-case byte. Host byte 0xF5 shows that
  // only the code depends on the language: it is 0x93 in Hungarian and 0 in Polish, while the
  // upper-case byte is 0xD5 in both.
  const Case cases[] = {
      {hu, 0xE1, 0xA0, 0xC1}, {pl, 0xE1, 0xA0, 0xC1}, {hu, 0xF5, 0x93, 0xD5}, {pl, 0xF5, 0, 0xD5},
      {hu, 0xB9, 0, 0x99},    {pl, 0xB1, 0xA5, 0x91}, {pl, 0xBF, 0xBE, 0x9F}, {hu, 'a', 'a', 'A'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.set->code[c.host], c.code) << int(c.host);
    EXPECT_EQ(c.set->upper[c.host], c.upper) << int(c.host);
    // Code 0 means that the language has no code for the byte. Several host bytes share it, so
    // reverse can lead back to one host byte only from a code other than 0.
    if (c.code != 0) {
      EXPECT_EQ(c.set->reverse[c.code], c.host);
    }
  }
  EXPECT_EQ(hu->attributes[0xE1], 0xDu);
  EXPECT_NE(hu->attributes[0xB9] & kAtLetter, 0u);  // a letter without a code: outside the language
  EXPECT_EQ(hu->attributes[static_cast<unsigned char>('.')], 0x5C0u);
  EXPECT_EQ(hu->attributes[static_cast<unsigned char>(',')], 0x240u);
  EXPECT_EQ(hu->attributes[static_cast<unsigned char>('y')], 0x15u);  // a consonant in Hungarian
  EXPECT_EQ(pl->attributes[static_cast<unsigned char>('y')], 0xDu);
  EXPECT_EQ(hu->symbolCount, 6u);
  EXPECT_EQ(pl->symbolCount, 2u);
  EXPECT_STREQ(hu->symbols[0].name, "sz\xE1zal\xE9k");
  charset_finish(hu);
  charset_finish(pl);
}

TEST(ModuleCharset, RefusesUnknownLanguagesAndCodePages) {
  // It starts as null so that the check after the refused call shows that nothing was handed out.
  charset* set = nullptr;
  const CharsetRequest language{'.', ',', '-', '-', '-', 16, kCodePage4250};
  EXPECT_EQ(charset_init(&set, &language), -1914);
  EXPECT_EQ(set, nullptr);
  const CharsetRequest page{'.', ',', '-', '-', '-', kModuleHungarian, 1250};
  EXPECT_EQ(charset_init(&set, &page), -1915);
}

TEST(BufferedFile, ModesLinesAndIntegers) {
  lingu::test::TempDir dir;
  // The explicit length of 17 covers four integer bytes, the nine bytes of "line one\n" and the
  // four of "last". The last line has no newline, so f_gets has to end it at the end of the file.
  dir.write("a", std::string("\x01\x02\x03\x04line one\nlast", 17));
  f_file* f = f_open(dir.file("a").c_str(), kFileRead);
  ASSERT_NE(f, nullptr);
  uint32_t v = 0;
  // The first byte is the lowest: 01 02 03 04 becomes 0x04030201. The reads that follow depend on
  // the position this one leaves, which is just before the first line.
  EXPECT_EQ(fgetl_lsb1st(f, &v), 0);
  EXPECT_EQ(v, 0x04030201u);
  char line[64];
  ASSERT_NE(f_gets(line, sizeof line, f), nullptr);
  EXPECT_STREQ(line, "line one\n");
  ASSERT_NE(f_gets(line, sizeof line, f), nullptr);
  EXPECT_STREQ(line, "last");
  EXPECT_EQ(f_gets(line, sizeof line, f), nullptr);
  EXPECT_EQ(f_seek(f, 0, 2), 17);
  EXPECT_EQ(f_seek(f, 0, 5), 0);
  EXPECT_EQ(f_seek(f, -1, 0), -1);  // an absent section's offset is no position
  // A write to a stream opened for reading is refused and sets failed. The mark does not carry
  // over into f_close, which still returns 0.
  EXPECT_EQ(f_putc_bin('x', f), -1);
  EXPECT_EQ(f->failed, 1);
  EXPECT_EQ(f_close(f), 0);

  dir.write("three", "abc");
  f = f_open(dir.file("three").c_str(), kFileRead);
  // Three bytes cannot fill the four-byte integer, so the read fails instead of returning a
  // partial value.
  EXPECT_EQ(fgetl_lsb1st(f, &v), -1);
  f_close(f);

  f = f_open(dir.file("w").c_str(), kFileWrite);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f_getc_bin(f), -1);
  EXPECT_EQ(f->failed, 1);
  f_close(f);

  f = f_open(dir.file("big").c_str(), kFileCreate);
  ASSERT_NE(f, nullptr);
  // The digits repeat every ten bytes, so the content at any offset is known: 4999 % 10 is 9,
  // which is why '9' is expected after the seek. Reading it from a stream that has just been
  // written also shows that kFileCreate allows both directions.
  for (int i = 0; i < 5000; ++i) ASSERT_EQ(f_putc_bin('0' + i % 10, f), 0);
  EXPECT_EQ(f_seek(f, 4999, 0), 4999);
  EXPECT_EQ(f_getc_bin(f), '9');
  EXPECT_EQ(f_close(f), 0);
  EXPECT_EQ(dir.read("big").size(), 5000u);
}

TEST(BufferedFile, CaseInsensitiveComparisons) {
  EXPECT_EQ(stricomp("ABC", "abd"), -1);
  EXPECT_EQ(stricomp("", ""), 0);
  EXPECT_EQ(strnicomp("abX", "ABY", 2), 0);
  EXPECT_EQ(strnicomp("abX", "ABY", 3), -1);
  EXPECT_EQ(stricomp("\xE1", "a"), -1);  // bytes above 0x7F order first
  char buffer[8];
  // The result points at the terminator of the copy, offset 3 for "abc", so another copy can be
  // appended there.
  EXPECT_EQ(stpcopy(buffer, "abc") - buffer, 3);
}

}  // namespace
