/*
 * Checks a list of words packed one after another into a byte buffer, with an array holding the
 * offset at which each word starts. The caller owns all storage and both counters, so a small
 * helper type bundles them and passes them to each call. Adding answers 10 for a stored word, 11
 * for a duplicate and 8 for a full list. The tests cover both limits, arithmetic near the 16-bit
 * range, odd lengths and the ways of looking for duplicates.
 */
#include "engine/support/suggestions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

namespace inst = lingu::LINGU_INSTANCE_NS;
using inst::DuplicateCheck;

const unsigned char* u(const char* s) { return reinterpret_cast<const unsigned char*>(s); }

// A list with its own storage, as the word layer keeps one.
struct List {
  // The storage is filled with 0xAA and 0xBBBB and the counters start at -1, so zeros seen after
  // construction must come from SFlstini.
  explicit List(int16_t maxWords = 20, int16_t size = 240)
      : maxCount(maxWords), maxBytes(size), buffer(static_cast<size_t>(size), 0xAA),
        offsets(static_cast<size_t>(maxWords) + 1, 0xBBBB) {
    EXPECT_EQ(SFlstini(&count, &used, buffer.data(), offsets.data()), 10);
  }
  int32_t add(const char* word, int16_t length) {
    return SFadd(u(word), length, &count, &used, maxCount, maxBytes, buffer.data(), offsets.data());
  }
  int32_t add(const char* word) { return add(word, static_cast<int16_t>(std::strlen(word))); }
  int32_t add(const char* word, DuplicateCheck check) {
    // Takes maxCount before used, whereas SFadd takes used before maxCount; both are 16-bit
    // values, but one is passed by address.
    return inst::suggestion_list_add(u(word), static_cast<int16_t>(std::strlen(word)), &count,
                                     maxCount, &used, maxBytes, buffer.data(), offsets.data(),
                                     check);
  }
  // Reads up to the NUL, so k must be a stored word, or 0 right after initialisation, when the
  // offset and the first byte are both 0.
  std::string word(int k) const {
    return reinterpret_cast<const char*>(buffer.data() + offsets[static_cast<size_t>(k)]);
  }

  int16_t count = -1;
  int16_t used = -1;
  int16_t maxCount;
  int16_t maxBytes;
  std::vector<unsigned char> buffer;
  std::vector<uint16_t> offsets;
};

TEST(SuggestionList, InitEmptiesTheList) {
  List list;
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.used, 0);
  EXPECT_EQ(list.buffer[0], 0);
  EXPECT_EQ(list.offsets[0], 0);
  list.add("abc");
  EXPECT_EQ(SFlstini(&list.count, &list.used, list.buffer.data(), list.offsets.data()), 10);
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.used, 0);
  EXPECT_EQ(list.word(0), "");
}

TEST(SuggestionList, WordsFollowEachOtherWithTheirNul) {
  List list;
  EXPECT_EQ(list.add("one"), 10);
  EXPECT_EQ(list.add("abcdef", 3), 10);  // the word need not end at its length
  EXPECT_EQ(list.count, 2);
  // Each word costs its length plus one: 3 + 1 + 3 + 1 = 8.
  EXPECT_EQ(list.used, 8);
  EXPECT_EQ(list.offsets[0], 0);
  EXPECT_EQ(list.offsets[1], 4);
  EXPECT_EQ(std::memcmp(list.buffer.data(), "one\0abc\0", 8), 0);
}

TEST(SuggestionList, FullByCount) {
  List list(20, 240);
  // The numbers are all different, so none is refused as a duplicate, and they take just 50 of the
  // 240 bytes; the count alone fills the list.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(list.add(std::to_string(i).c_str()), 10);
  EXPECT_EQ(list.add("another"), 8);
  EXPECT_EQ(list.count, 20);
}

TEST(SuggestionList, FullByBytes) {
  List list(20, 240);
  list.used = 235;  // as if earlier words filled the buffer
  EXPECT_EQ(list.add("abcde"), 8);  // 235 + 5 would leave no room for the NUL
  EXPECT_EQ(list.used, 235);
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.add("abcd"), 10);  // ends at byte 239
  EXPECT_EQ(list.used, 240);
  EXPECT_EQ(list.buffer[239], 0);
  // Even an empty word needs a byte for its NUL.
  EXPECT_EQ(list.add(""), 8);
}

TEST(SuggestionList, FullCheckDoesNotWrap) {
  // 30000 + 5000 overflows 16 bits; the list must still be full.
  List list(20, 16);
  // The limit is raised far beyond the real 16-byte buffer, so the refusal must come before
  // anything is written. The need is 30000 + 5000 + 1 = 35001, which as a signed 16-bit value
  // would be -30535 and seem to fit.
  list.maxBytes = 32767;
  list.used = 30000;
  std::string longWord(5000, 'x');
  EXPECT_EQ(list.add(longWord.c_str()), 8);
  EXPECT_EQ(list.used, 30000);

  // A u16 buffer size beyond the i16 byte count is limited by the count.
  int16_t count = 0;
  // 32760 + 10 + 1 = 32771 is below the stated size of 40000 but above 32767, the largest value
  // used can hold.
  int16_t used = 32760;
  unsigned char buffer[1] = {0};
  uint16_t offsets[1] = {0};
  EXPECT_EQ(inst::suggestion_list_add(u("abcdefghij"), 10, &count, 20, &used, 40000, buffer,
                                      offsets, DuplicateCheck::kNone),
            8);
  EXPECT_EQ(used, 32760);
}

TEST(SuggestionList, NegativeLengthAddsAnEmptyWord) {
  List list;
  list.add("ab");
  EXPECT_EQ(list.add("xyz", -4), 10);
  EXPECT_EQ(list.count, 2);
  EXPECT_EQ(list.used, 4);  // "ab\0" and one NUL; never moves backwards
  EXPECT_EQ(list.word(1), "");
  EXPECT_EQ(list.add("xyz", 0), 11);  // the empty word is already there
  EXPECT_EQ(list.add("ab"), 11);
}

struct DuplicateCase {
  std::vector<const char*> listed;
  const char* text;
  int16_t length;
  int32_t expected;
};

class DuplicateTest : public ::testing::TestWithParam<DuplicateCase> {};

// The comparison runs over the longer of the given length and the listed word's length, so it may
// read the text beyond the given length. With "abc" listed, "abcd" at length 2 compares three
// bytes and matches; "ab" at length 2 meets its NUL against 'c' and is added. The text must
// therefore be readable that far.
TEST_P(DuplicateTest, ComparedOverTheLongerLength) {
  const DuplicateCase& c = GetParam();
  List list;
  // Fatal, because the expected answer means nothing unless every listed word was really stored.
  for (const char* w : c.listed) ASSERT_EQ(list.add(w), 10) << w;
  EXPECT_EQ(list.add(c.text, c.length), c.expected) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Words, DuplicateTest,
    ::testing::Values(DuplicateCase{{"abc"}, "abc", 3, 11},
                      DuplicateCase{{"ab"}, "abc", 2, 11},    // first two bytes of abc
                      DuplicateCase{{"abc"}, "ab", 2, 10},
                      DuplicateCase{{"abc"}, "abcd", 2, 11},  // the text after it agrees
                      DuplicateCase{{"abc"}, "abxd", 2, 10},
                      DuplicateCase{{"abc", "abd"}, "abd", 3, 11},
                      DuplicateCase{{"abc"}, "abcd", 4, 10}));

TEST(SuggestionList, DuplicateModes) {
  {
    List list;
    EXPECT_EQ(list.add("abc", DuplicateCheck::kEveryWord), 10);
    EXPECT_EQ(list.add("abc", DuplicateCheck::kEveryWord), 11);
  }
  {
    List list;
    EXPECT_EQ(list.add("abc", DuplicateCheck::kNone), 10);
    EXPECT_EQ(list.add("abc", DuplicateCheck::kNone), 10);
    EXPECT_EQ(list.count, 2);
  }
  {
    // Only the word added last is compared, so "abc" gets in twice with "abd" between, and is
    // refused once it is itself the last.
    List list;
    EXPECT_EQ(list.add("abc", DuplicateCheck::kLastWord), 10);
    EXPECT_EQ(list.add("abd", DuplicateCheck::kLastWord), 10);
    EXPECT_EQ(list.add("abc", DuplicateCheck::kLastWord), 10);  // not the last word
    EXPECT_EQ(list.add("abc", DuplicateCheck::kLastWord), 11);
  }
}

}  // namespace
