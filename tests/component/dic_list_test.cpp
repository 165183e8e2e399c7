// The dictionary list: the directory scan, "IgnoreAllList", adding and
// removing dictionaries, and the list events.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "component/dic_list.h"
#include "component/dictionary.h"
#include "component/helpers.h"
#include "host/framework/application.h"
#include "tests/component/component_fixture.h"

namespace lingu::test {
namespace {

// Notes the condensed flags of each list event in order of arrival and adds up the related single
// events, so a test can tell one merged event from several.
struct ListRecorder : public XDictionaryListEventListener, public HqWeakObject {
  HQ_WEAK_OBJECT_FORWARDS {
    out.clear();
    if (id == XDictionaryListEventListener::getQid()) {
      out = XInterfaceRef(static_cast<XDictionaryListEventListener*>(this));
      return true;
    }
    return HqWeakObject::queryInterface(id, out);
  }
  void processDictionaryListEvent(const DictionaryListEvent& e) override {
    flags.push_back(e.nCondensedEvent);
    related += static_cast<int>(e.aRelatedEvents.size());
  }
  void disposing(const EventObject&) override {}
  std::vector<int> flags;
  int related = 0;
};

class DicListTest : public ComponentHostFixture {
 protected:
  // Registers without the single events, so related stays 0 and the condensed flags are what
  // arrives. The caller keeps the reference to read the results.
  Ref<ListRecorder> listen(const XDictionaryListRef& l) {
    Ref<ListRecorder> r(new ListRecorder());
    l->addDictionaryListEventListener(
        XDictionaryListEventListenerRef(static_cast<XDictionaryListEventListener*>(r.get())), false);
    return r;
  }
  // createDictionary leaves the list alone, so the dictionary is added here. The empty URL gives
  // it no file. The name is fixed, so a test that calls this twice has two dictionaries called
  // "made" in the list.
  XDictionaryRef made(const XDictionaryListRef& l, DictionaryType type) {
    XDictionaryRef d = XDictionarySupplierRef(l)->createDictionary(u"made", CreateLocale(255), type, u"");
    l->addDictionary(d);
    return d;
  }
  static std::vector<std::string> names(const XDictionaryListRef& l) {
    std::vector<std::string> out;
    for (const XDictionaryRef& d : l->getDictionaries()) out.push_back(HqStringToString(d->getName()));
    return out;
  }
};

// Each file is one case of what the scan takes or leaves. A valid header is taken, and so are the
// headerless words.DCN and dcp. Left out are a wrong magic, a record length over 255, a foreign
// extension, and things that are no regular file. my.words.dcn stays out although words.DCN is
// taken.
TEST_F(DicListTest, ScansBothDirectories) {
  const std::string user = userDir(), shared = sharedDir();
  auto write = [](const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  };
  write(user + "Standard.DIC", DicHeader(0x0407, 0) + DicRecord("Haus"));
  write(user + "words.DCN", DicRecord("teh==the"));
  write(user + "my.words.dcn", DicRecord("x"));
  write(user + "dcp", DicRecord("y"));
  write(user + "bad.dic", DicHeader(0x0407, 0, "XXXXXX"));
  // The length bytes 01 00 say 256. The explicit size keeps the NUL in the string.
  write(user + "long.dic", std::string("\x01\x00", 2));
  // Language 0x0400 in a header is read as 255, as checked below.
  write(user + "any.dic", DicHeader(0x0400, 1));
  write(user + "notes.txt", "hello");
  // A UTF-8 name with a blank and '%': bytes outside Windows-1252's letters.
  write(user + "\xE6\x97\xA5 100%.dic", DicHeader(0x0409, 0) + DicRecord("word"));
  // With no writer, a plain open for reading would block on a FIFO.
  ASSERT_EQ(::mkfifo((user + "x.dic").c_str(), 0644), 0);  // must not hang the scan
  // The link points to itself, so resolving it fails.
  ASSERT_EQ(::symlink("loop.dic", (user + "loop.dic").c_str()), 0);
  ASSERT_EQ(::mkdir((user + "dir.dic").c_str(), 0755), 0);
  // Differs from the user's Standard.DIC in case alone and is left out: the user directory comes
  // first, and its 0x0407 file wins over this 0x0409 one.
  write(shared + "standard.dic", DicHeader(0x0409, 0));
  write(shared + "shared.dic", DicHeader(0x0409, 2));

  XDictionaryListRef l = list();
  // User files come before shared ones, and IgnoreAllList stands last. Within the user directory
  // the order is by byte value: S (0x53), a, d, w, then 0xE6.
  const std::vector<std::string> expected = {"Standard.DIC", "any.dic", "dcp", "words.DCN",
                                             "\xE6\x97\xA5 100%.dic", "shared.dic", "IgnoreAllList"};
  EXPECT_EQ(names(l), expected);
  XDictionaryRef odd = l->getDictionaryByName(StringToHqString("\xE6\x97\xA5 100%.dic"));
  EXPECT_EQ(odd->getCount(), 1);
  const std::string location = HqStringToString(XStorableRef(odd)->getLocation());
  // The URL escapes E6 97 A5 byte by byte, the blank as %20 and the percent sign as %25.
  EXPECT_NE(location.find("%E6%97%A5%20100%25.dic"), std::string::npos) << location;
  XDictionary1Ref standard(l->getDictionaryByName(u"Standard.DIC"));
  EXPECT_EQ(standard->getLanguage(), 0x0407);
  EXPECT_FALSE(standard->isActive());
  // There is no header, so the type comes from the extension and the language falls back to 255.
  // The text teh==the still gives a negative entry.
  XDictionary1Ref words(l->getDictionaryByName(u"words.DCN"));
  EXPECT_EQ(words->getDictionaryType(), DictionaryType_NEGATIVE);
  EXPECT_EQ(words->getLanguage(), 255);
  EXPECT_TRUE(words->getEntry(u"teh")->isNegative());
  EXPECT_EQ(XDictionary1Ref(l->getDictionaryByName(u"any.dic"))->getLanguage(), 255);
  EXPECT_EQ(l->getDictionaryByName(u"dcp")->getDictionaryType(), DictionaryType_POSITIVE);
  EXPECT_EQ(l->getDictionaryByName(u"shared.dic")->getDictionaryType(), DictionaryType_MIXED);
  // Lookup by name minds the case, unlike the check that kept standard.dic out.
  EXPECT_FALSE(l->getDictionaryByName(u"ignoreAllList").is());
}

// The name and address are set before list() is first called, so they are in place when the list
// is made.
TEST_F(DicListTest, IgnoreAllListHoldsTheUsersWords) {
  WmqIniManager* ini = WmqIniManager::Get();
  ini->SetUserFullName("J.R. Doe-Smith");
  ini->SetAddressToken(1, "Main Street 12");
  ini->SetAddressToken(4, "70173");
  XDictionaryListRef l = list();
  // Both directories are empty, so IgnoreAllList is the one dictionary.
  ASSERT_EQ(l->getCount(), 1);
  XDictionaryRef ignore = l->getDictionaryByName(u"IgnoreAllList");
  ASSERT_TRUE(ignore.is());
  EXPECT_TRUE(ignore->isActive());
  // The full name is cut at the blank and the hyphen, but the stops in J.R. stay. Words of digits
  // are left out: of "Main Street 12", Street is kept and 12 is not.
  EXPECT_TRUE(ignore->getEntry(u"J.R.").is());
  EXPECT_TRUE(ignore->getEntry(u"Doe").is());
  EXPECT_TRUE(ignore->getEntry(u"Street").is());
  EXPECT_FALSE(ignore->getEntry(u"70173").is());
  EXPECT_FALSE(ignore->getEntry(u"12").is());
}

// The list does not refuse duplicates: adding d twice takes the count from 1 to 3, and each
// removal takes out one of the two. The 1 is IgnoreAllList, which sits at index 0.
TEST_F(DicListTest, AddAndRemove) {
  XDictionaryListRef l = list();
  XDictionaryRef d = XDictionarySupplierRef(l)->createDictionary(u"d", CreateLocale(255),
                                                                DictionaryType_POSITIVE, u"");
  EXPECT_EQ(l->getCount(), 1);  // createDictionary does not add
  EXPECT_TRUE(l->addDictionary(d));
  EXPECT_TRUE(l->addDictionary(d));
  EXPECT_EQ(l->getCount(), 3);
  EXPECT_TRUE(l->removeDictionary(d));
  EXPECT_EQ(l->getCount(), 2);
  EXPECT_TRUE(HqSameObject(l->getDictionaries()[1], d));
  EXPECT_TRUE(l->removeDictionary(d));
  // Both places are gone by now, so a third removal finds nothing.
  EXPECT_FALSE(l->removeDictionary(d));
  EXPECT_FALSE(l->addDictionary(nullptr));
  EXPECT_EQ(l->getCount(), 1);
}

// Tests and TearDown call list() repeatedly and count on the same object; a fresh list each time
// would not show what a test had added.
TEST_F(DicListTest, OneListPerProcess) {
  XDictionaryListRef a = list();
  XDictionaryListRef b = list();
  EXPECT_TRUE(HqSameObject(a, b));
}

// One row holds a dictionary's type and state, one change to it, and the condensed flags the list
// must send. An empty vector means no event at all.
struct EventCase {
  const char* name;
  DictionaryType type;
  bool active;
  int action;  // 0 add positive, 1 add negative, 2 rename, 3 activate, 4 deactivate, 5 language, 6 clear
  std::vector<int> flags;
};

TEST_F(DicListTest, EventFlagsTable) {
  // An inactive dictionary sends nothing for a new entry or language, and a rename sends nothing
  // even when active. A new language counts as taking the dictionary out and putting it back: 128
  // + 64 = 192.
  const EventCase cases[] = {
      {"positive entry, active positive", DictionaryType_POSITIVE, true, 0, {1}},
      {"negative entry, active mixed", DictionaryType_MIXED, true, 1, {4}},
      {"negative entry, inactive mixed", DictionaryType_MIXED, false, 1, {}},
      {"rename", DictionaryType_POSITIVE, true, 2, {}},
      {"activate negative", DictionaryType_NEGATIVE, false, 3, {64}},
      {"deactivate negative", DictionaryType_NEGATIVE, true, 4, {128}},
      {"activate mixed", DictionaryType_MIXED, false, 3, {16}},
      {"language of active negative", DictionaryType_NEGATIVE, true, 5, {192}},
      {"language of inactive negative", DictionaryType_NEGATIVE, false, 5, {}},
      {"clear active negative", DictionaryType_NEGATIVE, true, 6, {8}},
  };
  for (const EventCase& c : cases) {
    XDictionaryListRef l = list();
    XDictionaryRef d = made(l, c.type);
    if (c.active) d->setActive(true);
    // The seed must fit the type, as a negative dictionary refuses positive words. It goes in
    // before listen(), so neither it nor the activation shows up in the flags.
    XDictionary1Ref(d)->add(u"seed", c.type == DictionaryType_NEGATIVE, u"", int16_t{255});
    auto r = listen(l);
    switch (c.action) {
      case 0: XDictionary1Ref(d)->add(u"w", false, u"", int16_t{255}); break;
      case 1: XDictionary1Ref(d)->add(u"w", true, u"r", int16_t{255}); break;
      case 2: d->setName(u"renamed"); break;
      case 3: d->setActive(true); break;
      case 4: d->setActive(false); break;
      case 5: XDictionary1Ref(d)->setLanguage(0x0407); break;
      case 6: d->clear(); break;
    }
    EXPECT_EQ(r->flags, c.flags) << c.name;
    EXPECT_EQ(r->related, 0) << c.name;
    l->removeDictionaryListEventListener(
        XDictionaryListEventListenerRef(static_cast<XDictionaryListEventListener*>(r.get())));
    // The same list serves the next row, so the dictionary is taken out again; otherwise they
    // would pile up.
    l->removeDictionary(d);
  }
}

// Begin and end nest. Each returns the depth after the call, and the collected events are sent
// when it is back at 0.
TEST_F(DicListTest, CollectedEventsGoOutOnceAtTheOutermostEnd) {
  XDictionaryListRef l = list();
  XDictionaryRef neg = made(l, DictionaryType_NEGATIVE);
  XDictionaryRef pos = made(l, DictionaryType_POSITIVE);
  neg->setActive(true);
  pos->setActive(true);
  // Added before listening, so that the removal below has a word to find and this add is not
  // recorded.
  XDictionary1Ref(pos)->add(u"p", false, u"", int16_t{255});
  auto r = listen(l);
  EXPECT_EQ(l->endCollectEvents(), 0);  // at depth 0: nothing
  EXPECT_EQ(l->flushEvents(), 0);       // nothing pending: no empty event
  EXPECT_TRUE(r->flags.empty());
  EXPECT_EQ(l->beginCollectEvents(), 1);
  EXPECT_EQ(l->beginCollectEvents(), 2);
  XDictionary1Ref(neg)->add(u"n", true, u"", int16_t{255});
  pos->remove(u"p");
  EXPECT_EQ(l->endCollectEvents(), 1);
  EXPECT_TRUE(r->flags.empty());
  EXPECT_EQ(l->endCollectEvents(), 0);
  // The new negative word gives 4 and the removed positive word 2. They go out as one event, 4 | 2
  // = 6.
  EXPECT_EQ(r->flags, std::vector<int>{6});
  // removing an active positive dictionary deactivates it
  l->removeDictionary(pos);
  EXPECT_EQ(r->flags, (std::vector<int>{6, 32}));
}

TEST_F(DicListTest, ListenerRegistration) {
  XDictionaryListRef l = list();
  auto r = listen(l);
  XDictionaryListEventListenerRef ref(static_cast<XDictionaryListEventListener*>(r.get()));
  EXPECT_FALSE(l->addDictionaryListEventListener(nullptr, false));
  EXPECT_TRUE(l->removeDictionaryListEventListener(ref));
  EXPECT_FALSE(l->removeDictionaryListEventListener(ref));
}

// GetDicInfo works on a file path alone, so a temporary directory is enough and no host is set up.
TEST(DicInfo, ProbeReadsTheHeader) {
  TempDir dir;
  dir.write("a.DIC", DicHeader(0x040C, 1));
  dir.write("b.dic", DicHeader(0x040C, 0).substr(0, 10));
  dir.write("c.dcn", DicHeader(0x040C, 0));
  int16_t language = 0;
  // Neither start value is what the file holds, so a probe that reports success without writing
  // them is noticed.
  uint8_t kind = 9;
  EXPECT_TRUE(GetDicInfo(dir.file("a.DIC"), language, kind));
  EXPECT_EQ(language, 0x040C);
  EXPECT_EQ(kind, 1);
  // This file has 10 of the 11 header bytes and lacks the kind. c.dcn has a whole header but is
  // turned down for its extension.
  EXPECT_FALSE(GetDicInfo(dir.file("b.dic"), language, kind));
  EXPECT_FALSE(GetDicInfo(dir.file("c.dcn"), language, kind));
  EXPECT_FALSE(GetDicInfo(dir.file("missing.dic"), language, kind));
}

}  // namespace
}  // namespace lingu::test
