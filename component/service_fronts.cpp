/*
 * Answers spelling and hyphenation calls that name the language by number, by passing them to a
 * service made in the constructor. The constructor asks that service for both of its interfaces
 * and fixes the path for the object's whole life: the language-number one, or the Locale one,
 * where the number is first turned into a Locale. On the Locale path the spelling front also keeps
 * words found right in a cache, asked before the engine and filled after it. The forwarding
 * methods run under the linguistic mutex, which must let a thread that holds it lock it again.
 */
#include "component/service_fronts.h"

#include "component/helpers.h"
#include "component/lingu_mutex.h"
#include "component/spell_checker.h"

namespace {

// Static storage: each call of a class's getStaticIdlClass hands over the same description object.
ClassDescription spellChecker1Class;
ClassDescription hyphenator1Class;

// Gives null when the process has no service manager. The constructors carry on with it, so the
// methods have to test their references before use.
XInterfaceRef CreateService(const char* name) {
  XMultiServiceFactoryRef manager = getProcessServiceManager();
  if (!manager.is()) return nullptr;
  return manager->createInstance(StringToHqString(name));
}

}  // namespace

// ---- SpellChecker1

SpellChecker1::SpellChecker1() {
  XInterfaceRef service = CreateService("com.zel.vorn.linguistic.SpellChecker");
  // Both references are taken from one service object, so either path reaches the same engine.
  speller_ = XSpellCheckerRef(service);
  languageSpeller_ = XSpellChecker1Ref(service);
  hasLanguageInterface_ = languageSpeller_.is();
  // The cache exists only on the Locale path. isValid and spell use it without a null test because
  // they have already returned when the flag is set.
  if (!hasLanguageInterface_) cache_ = std::make_unique<KOBSpellCache>();
}

bool SpellChecker1::queryInterface(Qid id, XInterfaceRef& out) {
  HqGuard guard(GetLinguMutex());
  out.clear();
  // The base interface is answered with the XSpellChecker1 part as well, so both ids lead to the
  // same part of the object.
  if (id == XSupportedLanguages::getQid()) return AnswerPart<XSpellChecker1>(this, out);
  if (id == XSpellChecker1::getQid()) return AnswerPart<XSpellChecker1>(this, out);
  if (id == kQidServiceInfo) return AnswerPart<XServiceInfo>(this, out);
  return HqWeakObject::queryInterface(id, out);
}

Sequence<int16_t> SpellChecker1::getLanguages() {
  HqGuard guard(GetLinguMutex());
  if (hasLanguageInterface_) return languageSpeller_->getLanguages();
  // The service knows only Locales here, so its list is converted to numbers. Without a service
  // the answer is an empty sequence.
  if (speller_.is()) return LocaleSeqToLangSeq(speller_->getLocales());
  return {};
}

bool SpellChecker1::hasLanguage(int16_t language) {
  HqGuard guard(GetLinguMutex());
  if (hasLanguageInterface_) return languageSpeller_->hasLanguage(language);
  // The cast keeps the 16 bits but drops the sign: 0x8407 arrives as -31737 and goes on as 33799.
  if (speller_.is()) return speller_->hasLocale(CreateLocale(static_cast<uint16_t>(language)));
  return false;
}

// The Locale path has no source for an identifier and gives an empty string for every language.
HqString SpellChecker1::getLanguageIdentifier(int16_t language) {
  HqGuard guard(GetLinguMutex());
  if (hasLanguageInterface_) return languageSpeller_->getLanguageIdentifier(language);
  return HqString();
}

// One interface gets the list, not both, since they belong to the same object. Without a service
// the call has no effect.
void SpellChecker1::setDictionaryList(const XDictionaryListRef& list) {
  HqGuard guard(GetLinguMutex());
  if (hasLanguageInterface_)
    languageSpeller_->setDictionaryList(list);
  else if (speller_.is())
    speller_->setDictionaryList(list);
}

XDictionaryListRef SpellChecker1::getDictionaryList() {
  HqGuard guard(GetLinguMutex());
  if (hasLanguageInterface_) return languageSpeller_->getDictionaryList();
  if (speller_.is()) return speller_->getDictionaryList();
  return nullptr;
}

// True also stands for "cannot tell": no service, or a language the service does not have. Only a
// word the engine itself rejects gives false.
bool SpellChecker1::isValid(const HqString& word, int16_t language) {
  HqGuard guard(GetLinguMutex());
  if (hasLanguageInterface_) return languageSpeller_->isValid(word, language);
  // Without a spell checker service no word can be found wrong.
  if (!speller_.is()) return true;
  const Locale locale = CreateLocale(static_cast<uint16_t>(language));
  // Asked before the cache, so a language the service lacks neither reads nor fills it.
  if (!speller_->hasLocale(locale)) return true;
  String text;
  // A word the 8-bit text cannot hold is never cached as another word.
  const bool cacheable = SpellText(word, text);
  // The false asks for an exact language match: a word remembered for one language does not pass
  // for another. This call must also come before AddWord, which relies on the bucket it leaves
  // behind.
  if (cacheable && cache_->CheckWord(text, language, false)) return true;
  const bool valid = speller_->isValid(word, locale);
  // Wrong words are not kept, so they reach the engine each time. That is why the cache need only
  // be emptied when a right word may turn wrong.
  if (valid && cacheable) cache_->AddWord(text, language);
  return valid;
}

// Null means that there is nothing to report: the word is right, the language is not supported, or
// there is no service. The cache is shared with isValid: once isValid("Haus", 7) has gone through
// the engine and stored the word, spell("Haus", 7) gives null without an engine call.
XSpellAlternativesRef SpellChecker1::spell(const HqString& word, int16_t language) {
  HqGuard guard(GetLinguMutex());
  if (hasLanguageInterface_) return languageSpeller_->spell(word, language);
  if (!speller_.is()) return nullptr;
  const Locale locale = CreateLocale(static_cast<uint16_t>(language));
  if (!speller_->hasLocale(locale)) return nullptr;
  String text;
  const bool cacheable = SpellText(word, text);
  if (cacheable && cache_->CheckWord(text, language, false)) return nullptr;
  XSpellAlternativesRef answer = speller_->spell(word, locale);
  // No alternatives object means the engine found no error, which is the same finding as a true
  // from isValid, so the word may be stored.
  if (!answer.is() && cacheable) cache_->AddWord(text, language);
  return answer;
}

HqString SpellChecker1::getImplementationName() {
  HqGuard guard(GetLinguMutex());
  return kImplementationName;
}

// Locks the mutex and then calls getSupportedServiceNames, which locks it again on the same
// thread.
bool SpellChecker1::supportsService(const HqString& name) {
  HqGuard guard(GetLinguMutex());
  return SupportsServiceName(getSupportedServiceNames(), name);
}

Sequence<HqString> SpellChecker1::getSupportedServiceNames() {
  HqGuard guard(GetLinguMutex());
  return getSupportedServiceNames_Static();
}

Sequence<HqString> SpellChecker1::getSupportedServiceNames_Static() { return {HqString(kServiceName)}; }

Sequence<XTypeClassRef> SpellChecker1::getIdlClasses() {
  HqGuard guard(GetLinguMutex());
  return {getStaticIdlClass()};
}

// The listed interfaces must match what the class really implements; add an interface here and in
// queryInterface together.
XTypeClassRef SpellChecker1::getStaticIdlClass() {
  return GetStaticIdlClass(spellChecker1Class, "quelmar.lingu.SpellChecker1",
                           {ReflectionOf<XSpellChecker1>("XSpellChecker1"),
                            ReflectionOf<XServiceInfo>("XServiceInfo")});
}

// The service manager passed in is not used; the constructor goes to the process's own. The cast
// picks the base through which the new object is handed out, as it has several.
XInterfaceRef SpellChecker1_CreateInstance(const XMultiServiceFactoryRef&) {
  return XInterfaceRef(static_cast<XSpellChecker1*>(new SpellChecker1()));
}

bool SpellChecker1_writeRegEntry(const XRegistryKeyIfc* key) {
  return WriteServiceRegEntry(key, SpellChecker1::kImplementationName,
                              SpellChecker1::getSupportedServiceNames_Static());
}

// The implementation name asked for is passed on together with this class's own, so the constant
// must be the one used in writeRegEntry too.
XInterfaceIfc SpellChecker1_getFactory(const char16_t* implementationName,
                                       const XMultiServiceFactoryIfc* serviceManager, const XRegistryKeyIfc*) {
  return GetServiceFactory(implementationName, serviceManager, SpellChecker1::kImplementationName,
                           SpellChecker1_CreateInstance, SpellChecker1::getSupportedServiceNames_Static(), false);
}

// ---- Hyphenator1

Hyphenator1::Hyphenator1() {
  // Same choice of path as in SpellChecker1, but without a cache: each hyphenation request goes to
  // the service.
  XInterfaceRef service = CreateService("com.zel.vorn.linguistic.Hyphenator");
  hyphenator_ = XHyphenatorRef(service);
  languageHyphenator_ = XHyphenator1Ref(service);
  hasLanguageInterface_ = languageHyphenator_.is();
}

bool Hyphenator1::queryInterface(Qid id, XInterfaceRef& out) {
  HqGuard guard(GetLinguMutex());
  out.clear();
  if (id == XSupportedLanguages::getQid()) return AnswerPart<XHyphenator1>(this, out);
  if (id == XHyphenator1::getQid()) return AnswerPart<XHyphenator1>(this, out);
  // Possible hyphens are an interface of their own, with Locales instead of language numbers, so
  // it needs its own part here.
  if (id == XPossibleHyphensSupplier::getQid()) return AnswerPart<XPossibleHyphensSupplier>(this, out);
  if (id == kQidServiceInfo) return AnswerPart<XServiceInfo>(this, out);
  return HqWeakObject::queryInterface(id, out);
}

Sequence<int16_t> Hyphenator1::getLanguages() {
  HqGuard guard(GetLinguMutex());
  if (hasLanguageInterface_) return languageHyphenator_->getLanguages();
  if (hyphenator_.is()) return LocaleSeqToLangSeq(hyphenator_->getLocales());
  return {};
}

bool Hyphenator1::hasLanguage(int16_t language) {
  HqGuard guard(GetLinguMutex());
  if (hasLanguageInterface_) return languageHyphenator_->hasLanguage(language);
  // As in SpellChecker1, the number goes on without its sign.
  if (hyphenator_.is()) return hyphenator_->hasLocale(CreateLocale(static_cast<uint16_t>(language)));
  return false;
}

HqString Hyphenator1::getLanguageIdentifier(int16_t language) {
  HqGuard guard(GetLinguMutex());
  if (hasLanguageInterface_) return languageHyphenator_->getLanguageIdentifier(language);
  return HqString();
}

void Hyphenator1::setDictionaryList(const XDictionaryListRef& list) {
  HqGuard guard(GetLinguMutex());
  if (hasLanguageInterface_)
    languageHyphenator_->setDictionaryList(list);
  else if (hyphenator_.is())
    hyphenator_->setDictionaryList(list);
}

// Null when there is no service, so a caller has to test the answer.
XDictionaryListRef Hyphenator1::getDictionaryList() {
  HqGuard guard(GetLinguMutex());
  if (hasLanguageInterface_) return languageHyphenator_->getDictionaryList();
  if (hyphenator_.is()) return hyphenator_->getDictionaryList();
  return nullptr;
}

// On the language-number path the service judges the language itself. On the Locale path an
// unsupported language ends here with null, before the engine is asked. maxLeading is passed on
// unchanged on both.
XHyphenatedWordRef Hyphenator1::hyphenate(const HqString& word, int16_t language, int16_t maxLeading) {
  HqGuard guard(GetLinguMutex());
  if (hasLanguageInterface_) return languageHyphenator_->hyphenate(word, language, maxLeading);
  if (!hyphenator_.is()) return nullptr;
  const Locale locale = CreateLocale(static_cast<uint16_t>(language));
  if (!hyphenator_->hasLocale(locale)) return nullptr;
  return hyphenator_->hyphenate(word, locale, maxLeading);
}

// Follows the same steps as hyphenate; index goes to the service without a range check here.
XAlternativeSpellingRef Hyphenator1::queryAlternativeSpelling(const HqString& word, int16_t language,
                                                              int16_t index) {
  HqGuard guard(GetLinguMutex());
  if (hasLanguageInterface_) return languageHyphenator_->queryAlternativeSpelling(word, language, index);
  if (!hyphenator_.is()) return nullptr;
  const Locale locale = CreateLocale(static_cast<uint16_t>(language));
  if (!hyphenator_->hasLocale(locale)) return nullptr;
  return hyphenator_->queryAlternativeSpelling(word, locale, index);
}

// Asks whichever reference is in use for the supplier interface, anew on each call. The answer may
// be null, so callers test it. It takes no lock itself: call it with the linguistic mutex held.
XPossibleHyphensSupplierRef Hyphenator1::supplier() {
  if (hasLanguageInterface_) return XPossibleHyphensSupplierRef(languageHyphenator_);
  return XPossibleHyphensSupplierRef(hyphenator_);
}

// The Locale methods need no number conversion, so both paths meet in supplier(). No supplier
// gives an empty sequence.
Sequence<Locale> Hyphenator1::getLocales() {
  HqGuard guard(GetLinguMutex());
  XPossibleHyphensSupplierRef s = supplier();
  return s.is() ? s->getLocales() : Sequence<Locale>();
}

bool Hyphenator1::hasLocale(const Locale& locale) {
  HqGuard guard(GetLinguMutex());
  XPossibleHyphensSupplierRef s = supplier();
  return s.is() && s->hasLocale(locale);
}

// Null covers a missing supplier and a Locale it does not have; the test for the supplier must
// come first.
XPossibleHyphensRef Hyphenator1::createPossibleHyphens(const HqString& word, const Locale& locale) {
  HqGuard guard(GetLinguMutex());
  XPossibleHyphensSupplierRef s = supplier();
  if (!s.is() || !s->hasLocale(locale)) return nullptr;
  return s->createPossibleHyphens(word, locale);
}

HqString Hyphenator1::getImplementationName() {
  HqGuard guard(GetLinguMutex());
  return kImplementationName;
}

bool Hyphenator1::supportsService(const HqString& name) {
  HqGuard guard(GetLinguMutex());
  return SupportsServiceName(getSupportedServiceNames(), name);
}

Sequence<HqString> Hyphenator1::getSupportedServiceNames() {
  HqGuard guard(GetLinguMutex());
  return getSupportedServiceNames_Static();
}

Sequence<HqString> Hyphenator1::getSupportedServiceNames_Static() { return {HqString(kServiceName)}; }

Sequence<XTypeClassRef> Hyphenator1::getIdlClasses() {
  HqGuard guard(GetLinguMutex());
  return {getStaticIdlClass()};
}

XTypeClassRef Hyphenator1::getStaticIdlClass() {
  // One interface more than SpellChecker1 lists, matching the extra part in queryInterface.
  return GetStaticIdlClass(hyphenator1Class, "quelmar.lingu.Hyphenator1",
                           {ReflectionOf<XHyphenator1>("XHyphenator1"),
                            ReflectionOf<XPossibleHyphensSupplier>("XPossibleHyphensSupplier"),
                            ReflectionOf<XServiceInfo>("XServiceInfo")});
}

// Ignores the manager, like its SpellChecker1 counterpart.
XInterfaceRef Hyphenator1_CreateInstance(const XMultiServiceFactoryRef&) {
  return XInterfaceRef(static_cast<XHyphenator1*>(new Hyphenator1()));
}

bool Hyphenator1_writeRegEntry(const XRegistryKeyIfc* key) {
  return WriteServiceRegEntry(key, Hyphenator1::kImplementationName, Hyphenator1::getSupportedServiceNames_Static());
}

// The registry key is not used; registration is left to Hyphenator1_writeRegEntry.
XInterfaceIfc Hyphenator1_getFactory(const char16_t* implementationName,
                                     const XMultiServiceFactoryIfc* serviceManager, const XRegistryKeyIfc*) {
  return GetServiceFactory(implementationName, serviceManager, Hyphenator1::kImplementationName,
                           Hyphenator1_CreateInstance, Hyphenator1::getSupportedServiceNames_Static(), false);
}
