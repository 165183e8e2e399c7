// The component frame and the helpers: interfaces, descriptions,
// registration and factories, locales, CheckDics, the version record.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "component/app_exit_listener.h"
#include "component/dic_entry.h"
#include "component/dic_list.h"
#include "component/dictionary.h"
#include "component/entry_points.h"
#include "component/helpers.h"
#include "component/results.h"
#include "host/framework/application.h"
#include "tests/component/component_fixture.h"

namespace lingu::test {
namespace {

// Checks the parts that the linguistic services share: interface queries, registration, factories,
// locale helpers, dictionary lookup, result objects and the exit listener. Tests that need a host,
// a dictionary list or a desktop run on FrameTest, which adds nothing to its base fixture; the
// pure helpers and result objects use plain tests. In the dictionary tests a dictionary is created
// through the list, filled, switched on and added to the list, and CheckDics then reads the list's
// state at the time of the call.
class FrameTest : public ComponentHostFixture {};

TEST_F(FrameTest, DictionaryAnswersItsInterfaces) {
  Ref<DictionaryVek> d(new DictionaryVek());
  // The cast goes by way of XDictionary, so every query below starts from that one interface
  // pointer.
  XInterface* self = static_cast<XDictionary*>(d.get());
  XDictionaryRef viaAlias = XDictionaryRef::query(self);
  XInterfaceRef alias;
  // The numeric id 0x19d must lead to the same pointer as the typed query above, so both ways of
  // asking agree.
  ASSERT_TRUE(self->queryInterface(0x19d, alias));
  EXPECT_EQ(alias.get(), static_cast<XInterface*>(viaAlias.get()));
  EXPECT_TRUE(XStorableRef::query(self).is());
  EXPECT_TRUE(XComponentRef::query(self).is());
  EXPECT_TRUE(XEventListenerRef::query(self).is());
  EXPECT_TRUE(XServiceInfoRef::query(self).is());
  EXPECT_TRUE(XDictionaryEntrySupplierRef::query(self).is());
  XInterfaceRef none;
  // An id that the object does not know gives false and leaves the reference empty.
  EXPECT_FALSE(self->queryInterface(0x7777, none));
  EXPECT_FALSE(none.is());
  XServiceInfoRef info(viaAlias);
  EXPECT_TRUE(info->supportsService(u"com.zel.vorn.linguistic.Dictionary"));
  // The implementation name is not a service name, and service names are compared with their case:
  // "dictionary" does not match "Dictionary".
  EXPECT_FALSE(info->supportsService(u"quelmar.lingu.DictionaryVek"));
  EXPECT_FALSE(info->supportsService(u"com.zel.vorn.linguistic.dictionary"));
  // Two calls must hand out the same class object, hence the comparison of pointers and not of
  // names.
  EXPECT_EQ(d->getIdlClasses()[0].get(), d->getIdlClasses()[0].get());
  EXPECT_EQ(d->getIdlClasses()[0]->getName(), "quelmar.lingu.DictionaryVek");
  d->dispose();
}

TEST_F(FrameTest, RegistrationKeys) {
  XRegistryKeyRef root = HqCreateMemoryRegistry();
  ASSERT_TRUE(exService_writeRegEntry(root.get()));
  // Each key is the implementation name, then QIV/SERVICES, then the service name. Opening the
  // full path proves that all its levels were written.
  for (const char16_t* key : {u"quelmar.lingu.DictionaryVek/QIV/SERVICES/com.zel.vorn.linguistic.Dictionary",
                              u"quelmar.lingu.DictionaryList/QIV/SERVICES/com.zel.vorn.linguistic.DictionaryList",
                              u"quelmar.lingu.LinguProps/QIV/SERVICES/com.zel.vorn.linguistic.LinguProperties"})
    EXPECT_TRUE(root->openKey(key).is()) << HqStringToString(key);
  // Counts the names below SERVICES, so a second service registered for this implementation would
  // fail here.
  EXPECT_EQ(root->openKey(u"quelmar.lingu.DictionaryVek/QIV/SERVICES")->getKeyNames().size(), 1u);
  EXPECT_FALSE(exService_writeRegEntry(nullptr));
}

TEST_F(FrameTest, FactoriesByExactName) {
  XMultiServiceFactoryIfc* m = manager().get();
  // A null, shortened or unknown implementation name gives a null factory and no nearest match.
  EXPECT_EQ(exService_getFactory(nullptr, m, nullptr), nullptr);
  EXPECT_EQ(exService_getFactory(u"quelmar.lingu.Dictionary", m, nullptr), nullptr);  // a prefix
  EXPECT_EQ(exService_getFactory(u"quelmar.lingu.Nothing", m, nullptr), nullptr);
  XInterfaceIfc raw = exService_getFactory(u"quelmar.lingu.DictionaryVek", m, nullptr);
  ASSERT_NE(raw, nullptr);
  XSingleServiceFactoryRef factory = XSingleServiceFactoryRef::query(raw);
  // The factory comes back as a raw pointer with a reference that the caller must give up. The
  // release comes after the query, when the typed reference already holds the object.
  raw->release();
  // The dictionary factory makes a new object for each call, while the LinguProps factory below
  // hands out one shared object.
  EXPECT_FALSE(HqSameObject(factory->createInstance(), factory->createInstance()));
  raw = exService_getFactory(u"quelmar.lingu.LinguProps", m, nullptr);
  factory = XSingleServiceFactoryRef::query(raw);
  raw->release();
  EXPECT_TRUE(HqSameObject(factory->createInstance(), factory->createInstance()));
}

TEST(Helpers, LocaleConversions) {
  // 255 is the number for a locale without a usable language: an empty language counts as such
  // even with a country, and so does an unknown pair. The variant "x" does not disturb the match
  // for de-CH.
  EXPECT_EQ(LocaleToLanguage(Locale{u"", u"DE", u""}), 255);
  EXPECT_EQ(LocaleToLanguage(Locale{u"xx", u"ZZ", u""}), 255);
  EXPECT_EQ(LocaleToLanguage(Locale{u"de", u"CH", u"x"}), 0x0807);
  EXPECT_EQ(LocaleToLanguage(Locale{u"en", u"AU", u""}), 0x0C09);
  // Both 255 and 0 become the locale with an empty language, so the two numbers cannot be told
  // apart after this conversion.
  EXPECT_EQ(CreateLocale(255), CreateLocale(0));
  EXPECT_TRUE(CreateLocale(255).Language.empty());
  Locale withVariant{u"", u"", u"kept"};
  // Only language and country are overwritten; the caller's variant stays.
  LanguageToLocale(withVariant, 0x0409);
  EXPECT_EQ(withVariant, (Locale{u"en", u"US", u"kept"}));
  EXPECT_TRUE(LangSeqToLocaleSeq({}).empty());
  EXPECT_TRUE(LocaleSeqToLangSeq({}).empty());
  const Sequence<int16_t> languages = {255, 0x0407, 0x0415};
  // The round trip keeps order and length. 255 passes through the empty locale and comes back as
  // 255.
  const Sequence<int16_t> back = LocaleSeqToLangSeq(LangSeqToLocaleSeq(languages));
  EXPECT_EQ(back, languages);
  EXPECT_FALSE(HasDigits(""));
  EXPECT_TRUE(HasDigits("a1"));
  EXPECT_FALSE(HasDigits("abc"));
}

TEST(Helpers, VersionRecords) {
  // Each call returns its own array, which the caller must free with delete[]; the
  // unique_ptr<char[]> does so.
  std::unique_ptr<char[]> a(GetVersionInfo()), b(GetVersionInfo());
  EXPECT_NE(a.get(), b.get());
  // Compares the whole record, also the bytes behind the first terminator, which strlen below does
  // not reach.
  EXPECT_EQ(std::memcmp(a.get(), b.get(), kVersionRecordSize), 0);
  EXPECT_EQ(std::strlen(a.get()), 8u);  // hh:mm:ss
  EXPECT_EQ(a[45], 't');
}

TEST_F(FrameTest, PathToKeyModule) {
  dir().write("file.dat", "x");
  // The flag decides about the closing slash: with true the folder ends in one, with false it does
  // not. A file that is absent from the folder, or a path number that does not lead to it, gives
  // an empty string.
  EXPECT_EQ(GetPathToKeyModule("file.dat", true, 0x54), dir().path());
  EXPECT_EQ(GetPathToKeyModule("file.dat", false, 0x54) + "/", dir().path());
  EXPECT_EQ(GetPathToKeyModule("missing.dat", true, 0x54), "");
  EXPECT_EQ(GetPathToKeyModule("file.dat", true, 0x3b), "");
}

TEST_F(FrameTest, CheckDicsSearchesInListOrder) {
  XDictionaryListRef l = list();
  auto add = [&](const char16_t* name, DictionaryType type, int16_t language, bool active,
                 const char16_t* word, const char16_t* replacement) {
    XDictionaryRef d = XDictionarySupplierRef(l)->createDictionary(name, CreateLocale(language), type, u"");
    // The entry is negative exactly when the dictionary type is NEGATIVE, so "mixed" receives a
    // positive entry. The language is stored with the entry and later shows which dictionary
    // answered.
    XDictionary1Ref(d)->add(word, type == DictionaryType_NEGATIVE, replacement, language);
    if (active) d->setActive(true);
    l->addDictionary(d);
  };
  add(u"inactive", DictionaryType_POSITIVE, 0x0409, false, u"word", u"");
  add(u"mixed", DictionaryType_MIXED, 0x0409, true, u"word", u"");
  add(u"german", DictionaryType_POSITIVE, 0x0407, true, u"word", u"");
  add(u"first", DictionaryType_POSITIVE, 255, true, u"word", u"");
  add(u"second", DictionaryType_POSITIVE, 0x0409, true, u"word", u"");
  add(u"neg", DictionaryType_NEGATIVE, 0x0409, true, u"teh", u"the");
  EXPECT_FALSE(CheckDics(nullptr, u"word", 0x0409, true).is());
  // A positive search for US English passes over "inactive", "mixed" and "german" and stops at
  // "first", whose 255 fits every language. "second" would fit too but comes later in the list.
  XDictionaryEntryRef e = CheckDics(l, u"word", 0x0409, true);
  ASSERT_TRUE(e.is());
  EXPECT_EQ(HqStringToString(e->getReplacementLocale().Language), "");  // the entry of "first" (255)
  // The last argument selects the kind: false searches negative dictionaries only, so "word" is
  // not found, and "teh" is found only there.
  EXPECT_FALSE(CheckDics(l, u"word", 0x0409, false).is());
  EXPECT_EQ(CheckDics(l, u"teh", 0x0409, false)->getReplacementText(), u"the");
  EXPECT_FALSE(CheckDics(l, u"teh", 0x0407, false).is());
  EXPECT_FALSE(CheckDics(l, u"teh", 0x0409, true).is());
}

// The list answers from what it holds at each call: dictionaries removed,
// switched off or given another language after they were added.
TEST_F(FrameTest, CheckDicsFollowsTheListAsItChanges) {
  XDictionaryListRef l = list();
  auto add = [&](const char16_t* name, int16_t language, const char16_t* replacement) {
    XDictionaryRef d = XDictionarySupplierRef(l)->createDictionary(name, CreateLocale(language),
                                                                    DictionaryType_NEGATIVE, u"");
    XDictionary1Ref(d)->add(u"teh", true, replacement, language);
    d->setActive(true);
    l->addDictionary(d);
    return d;
  };
  const XDictionaryRef a = add(u"a", 0x0409, u"the");
  const XDictionaryRef b = add(u"b", 0x0409, u"tea");
  const XDictionaryRef c = add(u"c", 0x0409, u"ten");
  // Gives the replacement from the first matching negative dictionary, or "-" for none, so each
  // step below shows which of a, b and c answered.
  auto first = [&] {
    const XDictionaryEntryRef e = CheckDics(l, u"teh", 0x0409, false);
    return e.is() ? HqStringToString(e->getReplacementText()) : std::string("-");
  };
  EXPECT_EQ(first(), "the");
  EXPECT_FALSE(CheckDics(l, u"teh", 0x0409, true).is());  // no positive dictionary
  // With a switched off, b is the first match. Its new language 255 also lets it answer the German
  // request below.
  XDictionary1Ref(b)->setLanguage(255);  // of every language
  a->setActive(false);
  EXPECT_EQ(first(), "tea");
  EXPECT_EQ(HqStringToString(CheckDics(l, u"teh", 0x0407, false)->getReplacementText()), "tea");
  // Switching a on again restores it at its old place, ahead of c, so "the" returns once b is
  // gone.
  a->setActive(true);
  ASSERT_TRUE(l->removeDictionary(b));
  EXPECT_EQ(first(), "the");
  ASSERT_TRUE(l->removeDictionary(a));
  EXPECT_EQ(first(), "ten");
  // c is now German: the US search finds nothing although c is still active and in the list.
  XDictionary1Ref(c)->setLanguage(0x0407);
  EXPECT_EQ(first(), "-");
  EXPECT_EQ(HqStringToString(CheckDics(l, u"teh", 0x0407, false)->getReplacementText()), "ten");
  ASSERT_TRUE(l->removeDictionary(c));
  EXPECT_EQ(first(), "-");
}

TEST(Results, SpellAlternativesAndFriends) {
  Ref<SpellAlternatives> empty(new SpellAlternatives());
  EXPECT_EQ(empty->getFailureType(), 2);
  EXPECT_EQ(empty->getLocale(), CreateLocale(0));
  EXPECT_EQ(empty->getAlternativesLocale(), CreateLocale(0));
  // An empty alternative text counts as no alternative, not as one empty proposal.
  Ref<SpellAlternatives> none(new SpellAlternatives(u"w", 0x0409, 4, u"", 0x0409));
  EXPECT_EQ(none->getAlternativesCount(), 0);
  Ref<SpellAlternatives> one(new SpellAlternatives(u"teh", 0x0409, 4, u"the", 0x0407));
  EXPECT_EQ(one->getAlternativesCount(), 1);
  EXPECT_EQ(one->getAlternatives()[0], u"the");
  // The word's language and the alternatives are replaced separately, and neither call touches the
  // failure type, which stays 4.
  one->setWordLanguage(u"x", 0x0407);
  one->setAlternatives({u"a", u"b"}, 0x0409);
  EXPECT_EQ(one->getFailureType(), 4);
  EXPECT_EQ(one->getAlternativesCount(), 2);
  EXPECT_EQ(one->getLocale().Language, u"de");
  Ref<HyphenatedWord> h(new HyphenatedWord(u"Zucker", 0x0407, 2, u"Zukker", 3, nullptr));
  EXPECT_EQ(h->getLocale(), (Locale{u"de", u"DE", u""}));
  // The positions are kept as given, with the repeated 1 and the 0 out of order; the object
  // neither sorts nor removes duplicates.
  Ref<PossibleHyphens> p(new PossibleHyphens(u"ab", u"a=b", {1, 1, 0}));
  EXPECT_EQ(p->getOrigHyphensPositions(), (Sequence<int16_t>{1, 1, 0}));
  EXPECT_EQ(p->getIdlClasses()[0]->getName(), "quelmar.lingu.PossibleHyphens");
  Ref<DicEntry> entry(new DicEntry());
  EXPECT_EQ(entry->getReplacementLocale(), CreateLocale(0));
}

}  // namespace
}  // namespace lingu::test

namespace lingu::test {
namespace {

// Counts the AtExit calls, so the test can tell an ignored event from one that was acted on.
struct CountingExit : public AppExitLstnr {
  void AtExit() override { ++calls; }
  int calls = 0;
};

TEST_F(FrameTest, ExitListenerActsOnceOnTheDesktopsEnd) {
  Ref<CountingExit> listener(new CountingExit());
  // Making the listener is enough to register it with the desktop; the test makes no call to add
  // it.
  EXPECT_EQ(desktop()->listenerCount(), 1);
  listener->disposing(EventObject{XInterfaceRef(static_cast<XEventListener*>(listener.get()))});
  EXPECT_EQ(listener->calls, 0);  // another source
  disposeDesktop();
  EXPECT_EQ(listener->calls, 1);
  EXPECT_EQ(desktop()->listenerCount(), 0);
  // The listener left the desktop during the first disposal, so a second one cannot reach AtExit
  // again.
  disposeDesktop();
  EXPECT_EQ(listener->calls, 1);
}

}  // namespace
}  // namespace lingu::test
