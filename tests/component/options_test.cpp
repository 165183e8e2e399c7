// The linguistic options in the configuration registry, and the
// properties service over them.
#include <gtest/gtest.h>

#include <cmath>

#include "component/dic_list.h"
#include "component/helpers.h"
#include "component/options.h"
#include "component/props.h"
#include "host/framework/application.h"
#include "tests/component/component_fixture.h"

namespace lingu::test {
namespace {

// Checks how the linguistic options are read from and written to the registry, and how the
// properties service exposes them. set() and get() reach the keys below "Linguistic" directly, so
// a test can prepare stored text before load() and look at what was stored afterwards. Most tests
// use their own LinguOptions object; the properties test works on the shared one and puts its
// values back at the end.
class OptionsTest : public ComponentHostFixture {
 protected:
  void set(const char* key, const char16_t* value) {
    registry()->getRootKey()->createKey(u"Linguistic/" + StringToHqString(key))->setStringValue(value);
  }
  std::string get(const char* key) {
    XRegistryKeyRef k = registry()->getRootKey()->openKey(u"Linguistic/" + StringToHqString(key));
    return k.is() ? HqStringToString(k->getStringValue()) : "(missing)";
  }
};

TEST_F(OptionsTest, EmptyRegistryGetsEveryKeyWithItsDefault) {
  // The default language is taken from the application language during load, so German is set just
  // for that call and reset at once.
  Application::SetAppLanguage(0x0407);
  LinguOptions o;
  o.load();
  Application::SetAppLanguage(0);
  // load not only fills the object but also writes the defaults for keys that are missing. 4 is
  // the capitalization bit alone, and 528 is 512 + 16, two switches on.
  EXPECT_EQ(get("SpellOptions"), "4");
  EXPECT_EQ(get("HyphMinLeading"), "2");
  EXPECT_EQ(get("HyphMinTrailing"), "2");
  EXPECT_EQ(get("HyphMinWordLength"), "0");
  EXPECT_EQ(get("OtherLinguIndex"), "-1");
  EXPECT_EQ(get("OtherOptions"), "0");
  EXPECT_EQ(get("Active-Dictionaries"), "IgnoreAllList");
  EXPECT_EQ(get("DefaultLanguage"), std::to_string(0x0407));
  EXPECT_EQ(get("MiscOptions"), "528");
  EXPECT_TRUE(o.IsSpellCapitalization);
  EXPECT_FALSE(o.IsSpellUpperCase);
  EXPECT_TRUE(o.IsHyphSpecial);
  EXPECT_EQ(o.OtherLinguIndex, -1);
}

struct ValueCase {
  const char16_t* text;
  int16_t expected;
};

TEST_F(OptionsTest, NumberTexts) {
  // Text that is not wholly a number, or whose value is too large, leaves the option at 7.
  // Fractions are cut towards zero, so -3.5 gives -3. 70000 is accepted but stored in 16 bits:
  // 70000 - 65536 = 4464.
  const ValueCase cases[] = {
      {u"2.9", 2},   {u"-3.5", -3},  {u"70000", 4464}, {u"", 7},      {u"12abc", 7},
      {u"1e300", 7}, {u"nan", 7},    {u"inf", 7},      {u"-1e10", 7}, {u" 5 ", 5},
      {u"0x10", 7},  {u"\u00e9", 7}, {u"-", 7},        {u"4e0", 4},
  };
  for (const ValueCase& c : cases) {
    set("HyphMinLeading", c.text);
    LinguOptions o;
    // Set before load to a value other than the default 2, so a rejected text can be told from a
    // default.
    o.HyphMinLeading = 7;
    o.load();
    EXPECT_EQ(o.HyphMinLeading, c.expected) << HqStringToString(c.text);
  }
}

TEST_F(OptionsTest, SwitchSets) {
  const struct {
    const char16_t* misc;
    bool all;
    bool none;
  } cases[] = {{u"0", false, true}, {u"2047", true, false}, {u"4096", false, true}};
  // 2047 is 0x7FF, all eleven switches. 4096 is bit 12, outside that set, so it switches nothing
  // on.
  for (const auto& c : cases) {
    set("MiscOptions", c.misc);
    LinguOptions o;
    o.load();
    EXPECT_EQ(o.MiscBits() == 0x7FF, c.all);
    EXPECT_EQ(o.MiscBits() == 0, c.none);
  }
  set("SpellOptions", u"3");
  LinguOptions o;
  o.load();
  // 3 is 1 + 2, upper case and digits; the capitalization bit 4 is missing, so its default is
  // overridden.
  EXPECT_TRUE(o.IsSpellUpperCase);
  EXPECT_TRUE(o.IsSpellWithDigits);
  EXPECT_FALSE(o.IsSpellCapitalization);
}

TEST_F(OptionsTest, ActiveDictionariesByName) {
  XDictionaryListRef l = list();
  auto add = [&](const char16_t* name) {
    XDictionaryRef d = XDictionarySupplierRef(l)->createDictionary(name, CreateLocale(255),
                                                                  DictionaryType_POSITIVE, u"");
    l->addDictionary(d);
    return d;
  };
  XDictionaryRef a = add(u"A"), b = add(u"B"), lower = add(u"a");
  set("Active-Dictionaries", u"A;;B");
  // The empty name between the two semicolons is skipped, and names match with their case, so "a"
  // stays inactive.
  LinguOptions o;
  o.load();
  EXPECT_TRUE(a->isActive());
  EXPECT_TRUE(b->isActive());
  EXPECT_FALSE(lower->isActive());
  a->setActive(false);
  o.save();
  // save writes the names that are active now, in list order: A was switched off, and the list's
  // own IgnoreAllList appears though the stored text did not name it.
  EXPECT_EQ(get("Active-Dictionaries"), "IgnoreAllList;B");
}

TEST_F(OptionsTest, StoredZeroLanguageIsKept) {
  set("DefaultLanguage", u"0");
  LinguOptions o;
  o.load();
  // A stored 0 is a value of its own and is not replaced by the application language.
  EXPECT_EQ(o.DefaultLanguage, 0);
}

TEST_F(OptionsTest, PropertiesReadAndWriteOptions) {
  XPropertySetRef props(service(u"com.zel.vorn.linguistic.LinguProperties"));
  ASSERT_TRUE(props.is());
  LinguOptions& o = LinguOptions::GetOrCreate();
  // The object is shared by the whole process, so a copy is kept and assigned back in the last
  // line.
  const LinguOptions saved = o;
  EXPECT_EQ(props->getPropertySetInfo()->getProperties().size(), 23u);
  props->setPropertyValue(u"IsSpellWithDigits", XobAny(true));
  props->setPropertyValue(u"IsSpellUpperCase", XobAny(false));
  EXPECT_TRUE(o.IsSpellWithDigits);
  EXPECT_TRUE(std::get<bool>(props->getPropertyValue(u"IsSpellWithDigits").value()));
  props->setPropertyValue(u"HyphMinLeading", XobAny(int16_t{-5}));
  // The property takes a negative minimum as it is; no range is applied on writing or reading.
  EXPECT_EQ(std::get<int16_t>(props->getPropertyValue(u"HyphMinLeading").value()), -5);
  Locale unknown{u"xx", u"YY", u""};
  props->setPropertyValue(u"DefaultLocale", XobAny(unknown));
  // DefaultLocale and DefaultLanguage are two views of one option: an unknown locale reads back as
  // 255, and writing 0x0407 changes the country to DE.
  EXPECT_EQ(std::get<int16_t>(props->getPropertyValue(u"DefaultLanguage").value()), 255);
  props->setPropertyValue(u"DefaultLanguage", XobAny(int16_t{0x0407}));
  EXPECT_EQ(std::get<Locale>(props->getPropertyValue(u"DefaultLocale").value()).Country, u"DE");
  EXPECT_FALSE(props->getPropertyValue(u"NoSuchProperty").hasValue());
  // Writing an unknown name is ignored without an exception; reading it gives an empty value.
  props->setPropertyValue(u"NoSuchProperty", XobAny(true));
  XServiceInfoRef info(props);
  EXPECT_FALSE(info.is());  // the service information is not handed out
  // The options are saved when the desktop goes.
  disposeDesktop();
  EXPECT_EQ(get("HyphMinLeading"), "-5");
  // The digits bit 2 was set and the upper-case bit 1 cleared above; capitalization was not
  // touched, so its bit 4 follows the current option.
  EXPECT_EQ(get("SpellOptions"), std::to_string(2 | (o.IsSpellCapitalization ? 4 : 0)));
  o = saved;
}

}  // namespace
}  // namespace lingu::test
