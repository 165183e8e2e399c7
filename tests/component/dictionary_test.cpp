// The user dictionary service: order of words, entries, kinds, limits,
// events, activation and storing.
#include <gtest/gtest.h>

#include <vector>

#include "component/dic_entry.h"
#include "component/dictionary.h"
#include "component/helpers.h"
#include "tests/component/component_fixture.h"

namespace lingu::test {
namespace {

// Keeps flags and entries in step: an event without an entry adds an empty word, so one index
// means the same event in both.
struct Recorder : public XDictionaryEventListener, public HqWeakObject {
  HQ_WEAK_OBJECT_FORWARDS {
    out.clear();
    if (id == XDictionaryEventListener::getQid() || id == XEventListener::getQid()) {
      // The id of the base listener interface is answered too, with the same object seen through
      // the derived interface.
      out = XInterfaceRef(static_cast<XDictionaryEventListener*>(this));
      return true;
    }
    return HqWeakObject::queryInterface(id, out);
  }
  void processDictionaryEvent(const DictionaryEvent& e) override {
    flags.push_back(e.nEvent);
    entries.push_back(e.xDictionaryEntry.is() ? e.xDictionaryEntry->getDictionaryWord() : u"");
  }
  void disposing(const EventObject&) override { ++disposings; }
  std::vector<int> flags;
  std::vector<HqString> entries;
  int disposings = 0;
};

class DictionaryTest : public ComponentHostFixture {
 protected:
  // With an empty location the dictionary has no file; a URL ties it to one. It is made directly,
  // not through the list.
  Ref<DictionaryVek> make(DictionaryType type, const std::string& location = "", int16_t language = 255) {
    return Ref<DictionaryVek>(new DictionaryVek(u"test", language, type, location));
  }
  Ref<Recorder> listen(const Ref<DictionaryVek>& d) {
    Ref<Recorder> r(new Recorder());
    d->addDictionaryEventListener(XDictionaryEventListenerRef(static_cast<XDictionaryEventListener*>(r.get())));
    return r;
  }
  // The fixed 255 is the language argument. The result is false when the dictionary refuses the
  // word.
  static bool addWord(const Ref<DictionaryVek>& d, const HqString& w, bool negative = false,
                      const HqString& replacement = u"") {
    return static_cast<XDictionary1*>(d.get())->add(w, negative, replacement, int16_t{255});
  }
};

struct CompareCase {
  const char16_t* a;
  const char16_t* b;
  bool ignoreStop;
  int sign;  // -1, 0, 1
};

// Words compare by code unit as if their = marks were gone: ab=d against abcd is abd against abcd,
// and d (0x64) comes after c (0x63). With ignoreStop a final stop goes too, so "ab." against abc
// is ab against abc, where the prefix comes first. Some pairs stand in both directions, because
// sorting needs the order to hold either way.
TEST(DicEntryOrder, CompareTable) {
  const CompareCase cases[] = {
      {u"Zebra", u"apple", false, -1},  // code unit order
      {u"ab", u"abc", false, -1},       // a prefix first
      {u"ab=", u"ab", false, 0},        // marks never count
      {u"ab", u"ab=", false, 0},
      {u"hy=phen", u"hyphen", false, 0},
      {u"=a=b=", u"ab", false, 0},
      {u"etc.", u"etc", true, 0},
      {u"etc.", u"etc", false, 1},
      {u"", u"", true, 0},
      {u".", u"", true, 0},
      {u"a", u"b", false, -1},
      {u"\u00e4", u"z", false, 1},
      {u"ab", u"a=c", false, -1},
      // The first difference after a shared beginning, at a mark, or where
      // a trailing stop may be ignored.
      {u"abdx", u"abcx", false, 1},
      {u"ab=d", u"abcd", false, 1},
      {u"a=bc", u"acc", false, -1},
      {u"acc", u"a=bc", false, 1},
      {u"=bc", u"ac", false, 1},
      {u"ab.", u"abc", true, -1},
      {u"abc.", u"abd", true, -1},
      {u"ab.", u"ab", true, 0},
      {u"ab.", u"ab=", true, 0},
      {u"abc", u"ab", false, 1},
  };
  for (const CompareCase& c : cases) {
    const int r = DictionaryVek::cmpDicEntry(c.a, c.b, c.ignoreStop);
    // Just the sign is compared, as the size of the result carries no meaning here.
    const int sign = r < 0 ? -1 : r > 0 ? 1 : 0;
    EXPECT_EQ(sign, c.sign) << HqStringToString(c.a) << " vs " << HqStringToString(c.b);
  }
}

struct SplitCase {
  const char* text;
  const char* word;
  const char* replacement;
};

// The first == separates word and replacement, but if a third = follows directly, the separator
// moves one place right. So ab===cd gives ab= and cd, and w==== gives w= and =. Later pairs belong
// to the replacement, as in a==b==c, and a text without == is all word.
TEST(DicEntrySplit, SplitTable) {
  const SplitCase cases[] = {
      {"ab===cd", "ab=", "cd"}, {"ab==", "ab", ""},       {"a=b", "a=b", ""},
      {"teh==the", "teh", "the"}, {"a==b==c", "a", "b==c"}, {"==x", "", "x"},
      {"hy=phen", "hy=phen", ""}, {"w====", "w=", "="},
  };
  for (const SplitCase& c : cases) {
    String word, replacement;
    DicEntry::splitDicFileWord(c.text, word, replacement);
    EXPECT_EQ(word, c.word) << c.text;
    EXPECT_EQ(replacement, c.replacement) << c.text;
  }
}

TEST_F(DictionaryTest, EqualWordsAndTrailingStops) {
  auto d = make(DictionaryType_POSITIVE);
  ASSERT_TRUE(addWord(d, u"hy=phen"));
  // Equal but for the mark, so it is refused, and the lookup gives back the spelling stored first.
  EXPECT_FALSE(addWord(d, u"hyphen"));
  EXPECT_EQ(d->getEntry(u"hyphen")->getDictionaryWord(), u"hy=phen");
  ASSERT_TRUE(addWord(d, u"etc"));
  // getEntry overlooks a trailing stop and remove does not: "etc." finds etc but cannot delete it,
  // so the count stays 2.
  EXPECT_TRUE(d->getEntry(u"etc.").is());
  EXPECT_FALSE(d->remove(u"etc."));
  EXPECT_EQ(d->getCount(), 2);
  ASSERT_TRUE(addWord(d, u"Zebra"));
  ASSERT_TRUE(addWord(d, u"apple"));
  EXPECT_TRUE(d->isSorted());
  // Z is 0x5A and lower-case letters start at 0x61, so Zebra sorts before the other three although
  // it was added third.
  EXPECT_EQ(d->getEntries()[0]->getDictionaryWord(), u"Zebra");
}

// The type decides which entries get in; a mixed dictionary takes both. A refused entry returns
// false and tells no listener.
TEST_F(DictionaryTest, KindsTakeTheirEntries) {
  auto pos = make(DictionaryType_POSITIVE), neg = make(DictionaryType_NEGATIVE), mixed = make(DictionaryType_MIXED);
  auto r = listen(pos);
  EXPECT_FALSE(addWord(pos, u"teh", true, u"the"));
  EXPECT_TRUE(r->flags.empty());
  EXPECT_FALSE(addWord(neg, u"word"));
  EXPECT_TRUE(addWord(neg, u"teh", true, u"the"));
  EXPECT_TRUE(addWord(mixed, u"teh", true, u"the"));
  EXPECT_TRUE(addWord(mixed, u"word"));
  EXPECT_TRUE(mixed->hasPositiveEntries());
  EXPECT_TRUE(mixed->hasNegativeEntries());
  EXPECT_FALSE(neg->hasPositiveEntries());
}

TEST_F(DictionaryTest, HoldsAtMost2000Entries) {
  auto d = make(DictionaryType_POSITIVE);
  // w0 to w1999 are all different, so each add counts. The file reader stops at the same 2000.
  for (int i = 0; i < 2000; ++i) ASSERT_TRUE(addWord(d, StringToHqString(Numbered("w", i))));
  EXPECT_TRUE(d->isFull());
  EXPECT_FALSE(addWord(d, u"one-more"));
  EXPECT_EQ(d->getCount(), 2000);
}

// A call that changes nothing sends nothing: an absent word, the same name, language or state, a
// second clear.
TEST_F(DictionaryTest, EventsOfChanges) {
  auto d = make(DictionaryType_POSITIVE);
  auto r = listen(d);
  EXPECT_FALSE(d->remove(u"absent"));
  addWord(d, u"word");
  d->remove(u"word");
  d->setName(u"test");  // the same name: nothing
  d->setName(u"other");
  d->setLanguage(255);  // the same language: nothing
  d->setLanguage(0x0407);
  d->setActive(true);
  d->setActive(true);
  addWord(d, u"a");
  d->clear();
  d->clear();  // nothing to drop
  d->setActive(false);
  // In order: add 1, remove 2, name 4, language 8, activate 0x20, add 1, clear 0x10, deactivate
  // 0x40. These are the dictionary's own numbers and not the list's, where 32 means an active
  // positive dictionary was deactivated.
  const std::vector<int> expected = {1, 2, 4, 8, 0x20, 1, 0x10, 0x40};
  EXPECT_EQ(r->flags, expected);
  // The removal event still carries the entry that was taken out.
  EXPECT_EQ(r->entries[1], u"word");
}

// The test's reference keeps the object alive after dispose, so it can still be called, but it
// takes no new listener.
TEST_F(DictionaryTest, DisposeEndsListening) {
  auto d = make(DictionaryType_POSITIVE);
  auto r = listen(d);
  d->dispose();
  EXPECT_EQ(r->disposings, 1);
  EXPECT_FALSE(d->addDictionaryEventListener(
      XDictionaryEventListenerRef(static_cast<XDictionaryEventListener*>(r.get()))));
  EXPECT_FALSE(d->addDictionaryEventListener(nullptr));
}

// Unlike the list service, each request gives a new object. It starts with no name, language 255,
// the positive type and no file.
TEST_F(DictionaryTest, FactoryDictionaryIsPlain) {
  XDictionaryRef d(service(u"com.zel.vorn.linguistic.Dictionary"));
  ASSERT_TRUE(d.is());
  XDictionaryRef other(service(u"com.zel.vorn.linguistic.Dictionary"));
  EXPECT_FALSE(HqSameObject(d, other));
  EXPECT_TRUE(d->getName().empty());
  EXPECT_EQ(XDictionary1Ref(d)->getLanguage(), 255);
  EXPECT_EQ(d->getDictionaryType(), DictionaryType_POSITIVE);
  XStorableRef s(d);
  EXPECT_FALSE(s->hasLocation());
  // There is nowhere to write, so the call simply has to return.
  s->store();
}

// Without a file these entries exist nowhere else, so deactivation must not drop them.
TEST_F(DictionaryTest, EntriesWithoutFileSurviveDeactivation) {
  auto d = make(DictionaryType_POSITIVE);
  d->setActive(true);
  addWord(d, u"kept");
  d->setActive(false);
  EXPECT_EQ(d->getCount(), 1);
}

TEST_F(DictionaryTest, DeactivationStoresAndRereads) {
  const std::string path = dir().file("d.dic");
  auto d = make(DictionaryType_POSITIVE, UrlOf(path));
  d->setActive(true);
  addWord(d, u"word");
  d->setActive(false);
  // Nobody called store(): setActive(false) wrote the file itself. The count below stays 1 whether
  // the entries were kept or read anew.
  EXPECT_NE(dir().read("d.dic").find("word"), std::string::npos);
  EXPECT_EQ(d->getCount(), 1);
}

TEST_F(DictionaryTest, DesktopDisposalStoresModified) {
  const std::string path = dir().file("e.dic");
  {
    // The test's own reference ends with this block. The desktop still keeps the modified
    // dictionary and has it store when it is disposed.
    auto d = make(DictionaryType_NEGATIVE, UrlOf(path));
    addWord(d, u"teh", true, u"the");
  }
  disposeDesktop();
  // 255 is written as 00 FF and kind 1 marks a negative dictionary. The entry is one record of 8
  // characters.
  EXPECT_EQ(dir().read("e.dic"), DicHeader(255, 1) + DicRecord("teh==the"));
}

TEST_F(DictionaryTest, ClearOfUnreadFileThenStoreWritesHeaderOnly) {
  dir().write("c.dic", DicHeader(0x0407, 0) + DicRecord("Haus"));
  auto d = make(DictionaryType_POSITIVE, UrlOf(dir().file("c.dic")));
  auto r = listen(d);
  // The file has not been read yet. clear must still send its event, as the file has an entry to
  // drop, and the stored header must keep 0x0407 from the file rather than 255 from make().
  d->clear();
  EXPECT_EQ(r->flags, std::vector<int>{0x10});
  d->store();
  EXPECT_EQ(dir().read("c.dic"), DicHeader(0x0407, 0));
}

TEST_F(DictionaryTest, StoreAsAndToURL) {
  auto d = make(DictionaryType_POSITIVE);
  addWord(d, u"word");
  const Sequence<PropertyValue> none;
  // storeToURL writes a copy and leaves the dictionary without a location. storeAsURL also makes
  // its URL the location, so the later store() goes to as.dic and copy.dic does not get the new
  // word.
  d->storeToURL(StringToHqString(UrlOf(dir().file("copy.dic"))), none);
  EXPECT_TRUE(dir().exists("copy.dic"));
  EXPECT_FALSE(d->hasLocation());
  d->storeAsURL(StringToHqString(UrlOf(dir().file("as.dic"))), none);
  EXPECT_TRUE(d->hasLocation());
  addWord(d, u"more");
  d->store();
  EXPECT_NE(dir().read("as.dic").find("more"), std::string::npos);
  EXPECT_EQ(dir().read("copy.dic").find("more"), std::string::npos);
}

}  // namespace
}  // namespace lingu::test
