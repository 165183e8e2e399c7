// Personal thesaurus dictionaries end to end: opening, edits, what the
// look-up then shows, and saving with and without compilation.
#include <gtest/gtest.h>

#include "tests/reference/services/personal_fixture.h"

namespace {

using lingu::test::PersonalTest;

TEST_F(PersonalTest, EditsShowInLookUpsAndSurviveEverySave) {
  ASSERT_EQ(open("my.pd", 720), 0) << block->err->callCode;
  auto house = look_up("house");
  ASSERT_EQ(house.size(), 2u);
  int32_t first = house[0].entry, second = house[1].entry;
  ASSERT_EQ(change(first, 1120, "<grp>" + house[0].text + "<syn>shanty"), 0) << edit->err->callCode;
  ASSERT_EQ(remove(second, "house"), 0) << edit->err->callCode;
  int32_t gizmo = 0;
  ASSERT_EQ(add_entry("gizmo", 1, &gizmo), 0) << edit->err->callCode;
  ASSERT_EQ(change(gizmo, 1100, "<grp>noun: a small device<syn>gadget<syn>widget"), 0)
      << edit->err->callCode;
  auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    auto h = look_up("house");
    ASSERT_EQ(h.size(), 1u);
    EXPECT_TRUE(has_synonym(h, "shanty"));
    auto g = look_up("gizmo");
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0].text, "noun: a small device");
    EXPECT_TRUE(has_synonym(g, "widget"));
    EXPECT_EQ(look_up("shanty").size(), 1u);  // the added synonym finds its entry
  };
  check("open");
  ASSERT_EQ(pd(740), 0) << block->err->callCode;
  check("saved");
  ASSERT_EQ(pd(730), 0) << block->err->callCode << " " << block->err->internalCode;
  check("compiled");
  ASSERT_EQ(pd(750), 0) << block->err->callCode;
  ASSERT_EQ(open("my.pd", 710), 0) << block->err->callCode;
  check("reopened");
}

}  // namespace
