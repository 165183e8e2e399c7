/*
 * Checks conversions that change a text's length or letters: one character written out as several,
 * letter pairs joined into ligatures, and accents taken off capitals. Texts are single bytes in
 * the engine's character set, passed with their lengths. Where a conversion grows a text or makes
 * a new one, the test owns the resulting buffer and frees it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/proof/char_conversions.h"
#include "engine/proof/string_list.h"
#include "engine/support/charset.h"

namespace {

using lingu::LINGU_INSTANCE_NS::string_list_text;

unsigned char* heap(const char* s, size_t n) {
  auto* t = static_cast<unsigned char*>(std::malloc(n + 1));
  std::memcpy(t, s, n);
  t[n] = 0;
  return t;
}

std::string str(const unsigned char* t) { return reinterpret_cast<const char*>(t); }

TEST(CharConversions, SharpSIsWrittenOut) {
  unsigned char* text = heap("ab\xDF", 3);
  uint16_t length = 3;
  // The buffer holds 4 bytes and "abss" needs 5 with its terminator, so the text is passed by
  // address and may come back elsewhere.
  ASSERT_EQ(OneToMultiChrCnv(&text, &length, 223, nullptr), 0);
  EXPECT_EQ(length, 4);
  EXPECT_EQ(str(text), "abss");
  std::free(text);
}

TEST(CharConversions, ListExpansionFollowsEachSlotsOwnText) {
  PrStringList* list = nullptr;
  ASSERT_EQ(PRmkList(nullptr, &list, 3), 0);
  // Slot 1 is filled first, so its text lies before slot 0's in the buffer.
  ASSERT_EQ(PRaddList(list, reinterpret_cast<const unsigned char*>("x\x85"), 1, 1), 0);
  // Two strings from slot 0 on: slot 1 is taken, so "z" lands in slot 2.
  ASSERT_EQ(PRaddList(list, reinterpret_cast<const unsigned char*>("a\x85\0z"), 2, 0), 0);
  uint16_t extra = 0;
  // Two 0x85 bytes become three periods each, 2 bytes more apiece, hence 4.
  EXPECT_EQ(CalExtBytesAfterCnv(list, &extra, 133), 4);
  ASSERT_EQ(AltOneToMultiChrCnv(list, 133, extra, nullptr), 0);
  EXPECT_EQ(str(string_list_text(list, 0)), "a...");
  EXPECT_EQ(str(string_list_text(list, 1)), "x...");
  EXPECT_EQ(str(string_list_text(list, 2)), "z");
  EXPECT_EQ(list->bytesUsed, 5 + 5 + 2);
  PRfreeList(list);
}

TEST(CharConversions, LigaturesAndUnaccentedCapitals) {
  unsigned char* out = nullptr;
  ASSERT_EQ(PRmkLigature(reinterpret_cast<const unsigned char*>("oeuvre caesar"), 13, &out, nullptr), 0);
  EXPECT_EQ(str(out), "\xF7uvre c\xE6sar");
  std::free(out);

  const uint32_t* spanish = SLLngToA(8);
  ASSERT_NE(spanish, nullptr);
  // A capital that Spanish keeps (attribute bit 0x40000), if its table marks one.
  for (int c = 192; c <= 220; ++c) {
    unsigned char text[2] = {static_cast<unsigned char>(c), 0};
    ToUpUnaccentedCnv(text, 1, 8, spanish);
    if ((spanish[c] & 0x40000) != 0) {
      EXPECT_EQ(text[0], c);
    }
  }
  unsigned char french[] = "\xC9T\xC9 \xC7\xC0";
  ToUpUnaccentedCnv(french, 6, 5, SLLngToA(5));
  // The literal is split because A would otherwise be read as a further hex digit of the escape.
  EXPECT_EQ(str(french), "ETE \xC7" "A");
  unsigned char a = 0, b = 0, c = 0;
  EXPECT_EQ(PRmultiChr(151, &a, &b, &c), 1);
  EXPECT_EQ(a, '-');
  EXPECT_EQ(c, 0);
  EXPECT_EQ(PRmultiChr('q', &a, &b, &c), 0);
}

}  // namespace
