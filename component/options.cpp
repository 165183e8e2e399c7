/*
 * Moves the linguistic options between the fields of LinguOptions and text values in the
 * configuration registry. Loading hands the current field value to ReadInteger, which uses it as
 * the text of a key that has to be made, so the defaults in the header also become the first
 * registry contents. Saving writes the fields back whether or not they changed. LinguOptions::load
 * and save take the linguistic lock and then call the versions of the three base classes, which
 * take it again, so the code needs a lock that its holder can re-enter. With no registry root,
 * loading and saving return without changing anything.
 */
#include "component/options.h"

#include <cmath>
#include <string>

#include "component/dic_list.h"
#include "component/lingu_mutex.h"
#include "host/framework/application.h"
#include "host/interfaces/dictionary.h"
#include "host/runtime/any.h"
#include "host/tools/international.h"

namespace linguoptions {

// Leaves value untouched on failure, which lets ReadInteger report false without disturbing the
// caller. The text "-2.9" gives -2, and "2147483648" is refused.
bool ValueToInteger(const HqString& text, int32_t& value) {
  double number = 0;
  // NaN has to be turned away here, since both comparisons of the range test below are false for
  // it and it would reach the cast.
  if (!HqTextToDouble(text, number) || !std::isfinite(number)) return false;
  const double whole = std::trunc(number);
  // The range is tested on the truncated number, so 2147483647.5 still passes as 2147483647. It is
  // tested before the cast because converting a double outside the range of int32_t is undefined.
  if (whole < -2147483648.0 || whole > 2147483647.0) return false;
  value = static_cast<int32_t>(whole);
  return true;
}

// Null comes back when either the service manager or the registry service is absent, so callers
// test the result before using it.
XRegistryKeyRef RootKey() {
  XMultiServiceFactoryRef manager = getProcessServiceManager();
  if (!manager.is()) return nullptr;
  XSimpleRegistryRef registry(manager->createInstance(u"com.zel.vorn.config.SpecialConfigManager"));
  if (!registry.is()) return nullptr;
  return registry->getRootKey();
}

}  // namespace linguoptions

namespace {

using linguoptions::RootKey;

// The stored form of the integer options: -1 becomes "-1", which ValueToInteger turns back into
// -1.
HqString Decimal(long value) { return StringToHqString(std::to_string(value)); }

HqString KeyPath(const char* name) { return u"Linguistic/" + StringToHqString(name); }

// Opens the key; a missing one is made with the default value.
XRegistryKeyRef GetConfigKey(const XRegistryKeyRef& root, const char* name,
                             const HqString& defaultValue) {
  XRegistryKeyRef key = root->openKey(KeyPath(name));
  // A key that exists but holds no value counts as missing and is given the default too.
  if (key.is() && key->hasValue()) return key;
  key = root->createKey(KeyPath(name));
  if (key.is()) key->setStringValue(defaultValue);
  return key;
}

// Goes straight to createKey, also for keys that load has already made. If no key comes back, this
// one value is skipped and the caller goes on with the next.
void SetConfigKeyValue(const XRegistryKeyRef& root, const char* name, const HqString& value) {
  XRegistryKeyRef key = root->createKey(KeyPath(name));
  if (key.is()) key->setStringValue(value);
}

// Reads an integer option: the key made with the current value when
// missing, the current value kept when the text is no usable number.
bool ReadInteger(const XRegistryKeyRef& root, const char* name, long current, int32_t& value) {
  XRegistryKeyRef key = GetConfigKey(root, name, Decimal(current));
  // After a key has just been made, the text read back is the current value's own digits, so the
  // option ends up as it was.
  return key.is() && linguoptions::ValueToInteger(key->getStringValue(), value);
}

// Keeps the low 16 bits with no range check: 65535 becomes -1 and 70000 becomes 4464.
int16_t Low16(int32_t value) {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(value) & 0xFFFF));
}

XDictionaryListRef DictionaryList() {
  XMultiServiceFactoryRef manager = getProcessServiceManager();
  if (!manager.is()) return nullptr;
  return XDictionaryListRef(manager->createInstance(DicList::kServiceName));
}

// Joins the names with semicolons between them and none at the end, the form that
// ActivateDicsByNames takes apart. The result is empty when there is no list or no active
// dictionary.
HqString GetActiveDicNames() {
  XDictionaryListRef list = DictionaryList();
  HqString names;
  if (!list.is()) return names;
  bool first = true;
  for (const XDictionaryRef& d : list->getDictionaries()) {
    if (!d->isActive()) continue;
    if (!first) names += u';';
    names += d->getName();
    first = false;
  }
  return names;
}

// Only switches dictionaries on: one that is not named keeps its state, and a name the list
// doesn't know is passed over.
void ActivateDicsByNames(const HqString& names) {
  if (names.empty()) return;
  XDictionaryListRef list = DictionaryList();
  if (!list.is()) return;
  size_t at = 0;
  // For "A;B" the first turn finds the semicolon at 1, takes "A" and moves at to 2. The second
  // finds none, takes the rest, "B", and ends the loop after handling it.
  while (true) {
    const size_t end = names.find(u';', at);
    const HqString name = names.substr(at, end == HqString::npos ? HqString::npos : end - at);
    XDictionaryRef d = list->getDictionaryByName(name);
    if (d.is()) d->setActive(true);
    if (end == HqString::npos) break;
    at = end + 1;
  }
}

}  // namespace

void SpellCheckerOptions::load() {
  HqGuard guard(GetLinguMutex());
  XRegistryKeyRef root = RootKey();
  if (!root.is()) return;
  // The bit positions must agree with those read below and with save. The defaults give 4, so a
  // missing key is made with "4". A stored "3" sets upper case and digits and clears
  // capitalization.
  const long bits = (IsSpellUpperCase ? 1 : 0) | (IsSpellWithDigits ? 2 : 0) | (IsSpellCapitalization ? 4 : 0);
  int32_t v = 0;
  if (ReadInteger(root, "SpellOptions", bits, v)) {
    IsSpellUpperCase = (v & 1) != 0;
    IsSpellWithDigits = (v & 2) != 0;
    IsSpellCapitalization = (v & 4) != 0;
  }
}

void SpellCheckerOptions::save() {
  HqGuard guard(GetLinguMutex());
  XRegistryKeyRef root = RootKey();
  if (!root.is()) return;
  const long bits = (IsSpellUpperCase ? 1 : 0) | (IsSpellWithDigits ? 2 : 0) | (IsSpellCapitalization ? 4 : 0);
  SetConfigKeyValue(root, "SpellOptions", Decimal(bits));
}

void HyphenatorOptions::load() {
  HqGuard guard(GetLinguMutex());
  XRegistryKeyRef root = RootKey();
  if (!root.is()) return;
  // The three reads share v, which is safe to reuse because it is looked at only after a read that
  // returned true.
  int32_t v = 0;
  if (ReadInteger(root, "HyphMinLeading", HyphMinLeading, v)) SetHyphMinLeading(Low16(v));
  if (ReadInteger(root, "HyphMinTrailing", HyphMinTrailing, v)) SetHyphMinTrailing(Low16(v));
  if (ReadInteger(root, "HyphMinWordLength", HyphMinWordLength, v)) SetHyphMinWordLength(Low16(v));
}

void HyphenatorOptions::save() {
  HqGuard guard(GetLinguMutex());
  XRegistryKeyRef root = RootKey();
  if (!root.is()) return;
  SetConfigKeyValue(root, "HyphMinLeading", Decimal(HyphMinLeading));
  SetConfigKeyValue(root, "HyphMinTrailing", Decimal(HyphMinTrailing));
  SetConfigKeyValue(root, "HyphMinWordLength", Decimal(HyphMinWordLength));
}

// Stores the number as it comes, without a range check. Both load and the properties service set
// the field through here.
void HyphenatorOptions::SetHyphMinLeading(int16_t value) {
  HqGuard guard(GetLinguMutex());
  HyphMinLeading = value;
}

void HyphenatorOptions::SetHyphMinTrailing(int16_t value) {
  HqGuard guard(GetLinguMutex());
  HyphMinTrailing = value;
}

void HyphenatorOptions::SetHyphMinWordLength(int16_t value) {
  HqGuard guard(GetLinguMutex());
  HyphMinWordLength = value;
}

void OtherLinguOptions::load() {
  HqGuard guard(GetLinguMutex());
  XRegistryKeyRef root = RootKey();
  if (!root.is()) return;
  int32_t v = 0;
  // The index goes through Low16, so a stored "65535" is read as -1, the same as the default.
  if (ReadInteger(root, "OtherLinguIndex", OtherLinguIndex, v)) OtherLinguIndex = Low16(v);
  const long bits = (IsStandardSpellChecker ? 1 : 0) | (IsStandardHyphenator ? 2 : 0) |
                    (IsStandardThesaurus ? 4 : 0);
  if (ReadInteger(root, "OtherOptions", bits, v)) {
    IsStandardSpellChecker = (v & 1) != 0;
    IsStandardHyphenator = (v & 2) != 0;
    IsStandardThesaurus = (v & 4) != 0;
  }
}

void OtherLinguOptions::save() {
  HqGuard guard(GetLinguMutex());
  XRegistryKeyRef root = RootKey();
  if (!root.is()) return;
  SetConfigKeyValue(root, "OtherLinguIndex", Decimal(OtherLinguIndex));
  const long bits = (IsStandardSpellChecker ? 1 : 0) | (IsStandardHyphenator ? 2 : 0) |
                    (IsStandardThesaurus ? 4 : 0);
  SetConfigKeyValue(root, "OtherOptions", Decimal(bits));
}

LinguOptions::LinguOptions() {
  uint16_t language = Application::GetAppInternational().GetLanguage();
  // A language of 0 from the application counts as not set.
  if (language == 0) language = GetSystemLanguage(0xFFFF);
  // Ids from 0x8000 up become negative in the signed field, so code that needs the id has to cast
  // back to uint16_t.
  DefaultLanguage = static_cast<int16_t>(language);
}

LinguOptions& LinguOptions::GetOrCreate() {
  HqGuard guard(GetLinguMutex());
  // The record is made once and never deleted, so references to it stay valid up to the exit
  // listener's save. It is loaded inside the initializer, before a caller can get hold of it.
  // Nothing that load calls may come back to GetOrCreate on the same thread, because re-entering
  // the initialization of a static is undefined.
  static LinguOptions* options = [] {
    LinguOptions* made = new LinguOptions();
    made->load();
    return made;
  }();
  return *options;
}

// With the defaults only IsSpellSpecial and IsHyphSpecial are set, giving 0x200 + 0x10 = 528 as
// the text of a new key. SetMiscBits must use the same positions.
uint32_t LinguOptions::MiscBits() const {
  return (IsWrapReverse ? 0x400 : 0) | (IsSpellSpecial ? 0x200 : 0) | (IsSpellWrapAround ? 0x100 : 0) |
         (IsSpellInAllLanguages ? 0x80 : 0) | (IsSpellAuto ? 0x40 : 0) | (IsSpellHide ? 0x20 : 0) |
         (IsHyphSpecial ? 0x10 : 0) | (IsHyphAuto ? 8 : 0) | (IsHyphWrapAround ? 4 : 0) |
         (IsHyphWithRequest ? 2 : 0) | (IsGermanPreReform ? 1 : 0);
}

// Overwrites all eleven switches. Bits above 0x400 are dropped, so the next save no longer writes
// them.
void LinguOptions::SetMiscBits(uint32_t bits) {
  IsWrapReverse = (bits & 0x400) != 0;
  IsSpellSpecial = (bits & 0x200) != 0;
  IsSpellWrapAround = (bits & 0x100) != 0;
  IsSpellInAllLanguages = (bits & 0x80) != 0;
  IsSpellAuto = (bits & 0x40) != 0;
  IsSpellHide = (bits & 0x20) != 0;
  IsHyphSpecial = (bits & 0x10) != 0;
  IsHyphAuto = (bits & 8) != 0;
  IsHyphWrapAround = (bits & 4) != 0;
  IsHyphWithRequest = (bits & 2) != 0;
  IsGermanPreReform = (bits & 1) != 0;
}

void LinguOptions::load() {
  HqGuard guard(GetLinguMutex());
  XRegistryKeyRef root = RootKey();
  if (!root.is()) return;
  SpellCheckerOptions::load();
  HyphenatorOptions::load();
  OtherLinguOptions::load();
  // If the key is missing, it is made with the name DicList::kIgnoreAllList, and that dictionary
  // is then the one activated.
  XRegistryKeyRef active = GetConfigKey(root, "Active-Dictionaries", DicList::kIgnoreAllList);
  if (active.is()) ActivateDicsByNames(active->getStringValue());
  int32_t v = 0;
  if (ReadInteger(root, "DefaultLanguage", DefaultLanguage, v)) DefaultLanguage = Low16(v);
  if (ReadInteger(root, "MiscOptions", static_cast<long>(MiscBits()), v))
    SetMiscBits(static_cast<uint32_t>(v));
}

void LinguOptions::save() {
  HqGuard guard(GetLinguMutex());
  XRegistryKeyRef root = RootKey();
  if (!root.is()) return;
  SpellCheckerOptions::save();
  HyphenatorOptions::save();
  OtherLinguOptions::save();
  // The names come from the dictionary list as it stands now, not from what load read, so
  // activations made during the session are kept.
  SetConfigKeyValue(root, "Active-Dictionaries", GetActiveDicNames());
  SetConfigKeyValue(root, "DefaultLanguage", Decimal(DefaultLanguage));
  SetConfigKeyValue(root, "MiscOptions", Decimal(static_cast<long>(MiscBits())));
}
