#include "tools/lingu-build/front_coding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/support/charset.h"

namespace {

using lingu::build::code_entry;
using lingu::build::CodedEntry;
using lingu::build::CodingState;
using lingu::build::LexiconEntry;

LexiconEntry entry(const char* word, uint16_t attribute) {
  LexiconEntry e = lingu::build::make_entry(word, SLLngToA(16));
  e.attributeNumber = attribute;
  return e;
}

std::string bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

// Codes a run of entries as one block without directories.
std::vector<CodedEntry> code_run(const std::vector<LexiconEntry>& entries, std::size_t anchorLimit = 0) {
  std::vector<CodedEntry> out;
  CodingState previous;
  CodingState anchor;
  bool haveAnchor = false;
  for (const LexiconEntry& e : entries) {
    out.push_back(code_entry(e, previous, haveAnchor ? &anchor : nullptr, anchorLimit));
    if (anchorLimit > 0 && out.back().kept < anchorLimit) {
      anchor = out.back().state;
      haveAnchor = true;
    }
    previous = out.back().state;
  }
  return out;
}

TEST(FrontCoding, DropsKeepsAndEndsEachEntry) {
  const auto coded = code_run({entry("abc", 1), entry("abd", 1), entry("Abd", 2), entry("abdomen", 0x123)});
  // H (drop count), new letters, 0, M (attribute bits 8-10), A (bits 0-7).
  EXPECT_EQ(coded[0].bytes, bytes({0x00, 'a', 'b', 'c', 0, 0x00, 0x01}));
  EXPECT_EQ(coded[1].bytes, bytes({0x01, 'd', 0, 0x00, 0x01}));
  // A homograph keeps every letter; only its capital differs (header bit 7).
  EXPECT_EQ(coded[2].bytes, bytes({0x80, 0, 0x00, 0x02}));
  EXPECT_EQ(coded[3].bytes, bytes({0x00, 'o', 'm', 'e', 'n', 0, 0x01, 0x23}));
}

TEST(FrontCoding, InnerCapitalsAreStoredAndInheritedOnlyFromStoringEntries) {
  const auto coded = code_run({entry("macdonald", 1), entry("MacDonald", 2), entry("MacDonald's", 2),
                               entry("macdonalds", 1)});
  // "MacDonald" after "macdonald": the reader would clear the map, so the
  // letters from the inner capital on are written again, with bit 6.
  EXPECT_EQ(coded[1].kept, 3u);
  EXPECT_EQ(coded[1].bytes, bytes({0xC6, 'D', 'o', 'n', 'a', 'l', 'd', 0, 0, 2}));
  // After an entry with bit 6 the kept positions keep their capitals.
  EXPECT_EQ(coded[2].kept, 9u);
  EXPECT_EQ(coded[2].bytes, bytes({0x80, '\'', 's', 0, 0, 2}));
  // After one without it nothing is inherited; all small keeps everything shared.
  EXPECT_EQ(coded[3].kept, 9u);
  EXPECT_EQ(coded[3].bytes, bytes({0x02, 's', 0, 0, 1}));
}

TEST(FrontCoding, AKeptCapitalAtTheFirstLetterIsNeverUnwanted) {
  // After "McCoy" (bit 6, capitals 0 and 2) a small "mccoys" cannot keep a
  // prefix: the kept first capital would depend on how the reader combines
  // it with header bit 7.
  const auto coded = code_run({entry("McCoy", 1), entry("mccoys", 1)});
  EXPECT_EQ(coded[0].bytes, bytes({0xC0, 'M', 'c', 'C', 'o', 'y', 0, 0, 1}));
  EXPECT_EQ(coded[1].kept, 0u);
  EXPECT_EQ(coded[1].bytes, bytes({0x05, 'm', 'c', 'c', 'o', 'y', 's', 0, 0, 1}));
}

TEST(FrontCoding, AnchorsMustReadTheSameAfterAJump) {
  // "mcdonald" keeps "mc" of "McCoy's", which has no bit 6; but as an anchor
  // (kept prefix below 4) it can also be reached from the anchor "McCoy",
  // whose kept capital M would be wrong: so it keeps nothing.
  const std::vector<LexiconEntry> run = {entry("McCoy", 1), entry("McCoy's", 1), entry("mcdonald", 1)};
  EXPECT_EQ(code_run(run, 0)[2].kept, 2u);
  const auto withDirectories = code_run(run, 4);
  EXPECT_EQ(withDirectories[1].kept, 5u);
  EXPECT_EQ(withDirectories[2].kept, 0u);
}

}  // namespace
