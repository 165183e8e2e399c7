// RExref on a small database whose entries carry UNIQID anchors.
#include <gtest/gtest.h>

#include <cstring>

#include "reference/core/calls.h"
#include "reference/services/search/xref.h"
#include "tests/reference/services/search_fixture.h"

namespace {

struct XrefCase {
  const char* reference;
  uint32_t entry;
  int16_t warning;
};

TEST(Xref, QuoteStyles) {
  lingu::test::SearchDatabase d(lingu::test::english_fulltext({
      "plain target <XR UNIQID=abc>|one",
      "quoted target <XR UNIQID=\"def\">|two",
      "apostrophe target <XR UNIQID=''ghi''>|three",
      "another plain one <XR UNIQID=abc>|four",
      "a reference <XR IDREF=abc>|five",
  }));
  ASSERT_EQ(d.open->openAnswer, 0);
  const XrefCase cases[] = {
      {"abc", 1, 0},        // the first hit in entry order, through the first query
      {"def", 2, 0},        // through the second, between double quotes
      {"\"def\"", 2, 0},    // unchanged
      {"'ghi'", 3, 0},      // between a further pair of apostrophes
      {"xyz", 0, -350},
  };
  for (const XrefCase& c : cases) {
    RE_xref_blk* x = nullptr;
    ASSERT_EQ(REmemory(reinterpret_cast<void**>(&x), d.db(), kReXrefBlock, 470, 0), 0);
    x->application = d.open->app;
    x->path = &d.open->path;
    x->handleId = d.db()->handleId;
    std::strncpy(x->reference, c.reference, sizeof x->reference - 1);
    EXPECT_EQ(RExref(x), 0) << c.reference;
    EXPECT_EQ(x->entry, c.entry) << c.reference;
    EXPECT_EQ(x->err->warningCode, c.warning) << c.reference;
    if (c.entry == 1) {
      EXPECT_STREQ(reinterpret_cast<char*>(x->result), "noun: plain target ");
    }
    // A headword buffer that holds text keeps it.
    std::strcpy(reinterpret_cast<char*>(x->result), "kept");
    EXPECT_EQ(RExref(x), 0);
    EXPECT_STREQ(reinterpret_cast<char*>(x->result), "kept");
    REmemory(reinterpret_cast<void**>(&x), nullptr, kReXrefBlock, 480, 0);
  }
  EXPECT_EQ(RExref(nullptr), 8);
}

}  // namespace
