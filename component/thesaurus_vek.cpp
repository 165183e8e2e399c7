/*
 * Answers thesaurus requests under the shared lingu mutex: the locale becomes a 16-bit language
 * code, the code is tested against the built-in thesaurus's languages, and then a source is chosen
 * to look the word up. That language test gates German as well, so an installed outside engine is
 * not asked for a language the built-in list lacks. Several methods call one another while they
 * hold the guard, so the mutex has to let the same thread enter again. The free functions at the
 * end create the object and register it with the host.
 */
#include "component/thesaurus_vek.h"

#include "component/dm_wrapper.h"
#include "component/helpers.h"
#include "component/lingu_mutex.h"
#include "component/thesaurus_sources.h"

namespace {
ClassDescription thesaurusVekClass;
}

// The outside German engine's wrapper puts its thesaurus in place for
// German when the engine is installed.
ThesaurusVek::ThesaurusVek() : options_(LinguOptions::GetOrCreate()) { DM_Wrapper::GetOrCreate(); }

// A request for XSupportedLocales gets the XThesaurus part, so both ids lead to the same
// subobject. Ids not matched here fall through to HqWeakObject.
bool ThesaurusVek::queryInterface(Qid id, XInterfaceRef& out) {
  HqGuard guard(GetLinguMutex());
  out.clear();
  if (id == XSupportedLocales::getQid() || id == XThesaurus::getQid()) return AnswerPart<XThesaurus>(this, out);
  if (id == kQidServiceInfo) return AnswerPart<XServiceInfo>(this, out);
  return HqWeakObject::queryInterface(id, out);
}

Sequence<Locale> ThesaurusVek::getLocales() {
  HqGuard guard(GetLinguMutex());
  const Sequence<short>& languages = holder_.GetSuppLang();
  return LangSeqToLocaleSeq(languages);
}

bool ThesaurusVek::hasLocale(const Locale& locale) {
  HqGuard guard(GetLinguMutex());
  return HasLanguage(static_cast<short>(LocaleToLanguage(locale)));
}

// No add-in library offers a thesaurus here, so the built-in thesaurus's
// languages are the answer.
unsigned char ThesaurusVek::HasLanguage(short language) {
  HqGuard guard(GetLinguMutex());
  return holder_.IsSuppLang(language);
}

Sequence<XMeaningRef> ThesaurusVek::queryMeanings(const HqString& word, const Locale& locale) {
  HqGuard guard(GetLinguMutex());
  const auto language = static_cast<short>(LocaleToLanguage(locale));
  // Language 255 and an empty word get an empty sequence before any conversion or lookup.
  if (language == 255 || word.empty()) return {};
  if (!HasLanguage(language)) return {};
  const String text = HqStringToString(word, kEncodingCp1252);
  OutsideGermanThesaurus* german = nullptr;
  // ChooseThesaurusSource answers OutsideGerman just when it has also set german to a non-null
  // pointer, so the call below needs no test of its own. With language 0x0407 and
  // IsGermanPreReform set, german stays null and holder_ answers.
  if (ChooseThesaurusSource(language, german) == ThesaurusSource::OutsideGerman)
    return german->GetMeanings(text, language);
  return holder_.GetMeanings(text, language);
}

HqString ThesaurusVek::getImplementationName() {
  HqGuard guard(GetLinguMutex());
  return kImplementationName;
}

bool ThesaurusVek::supportsService(const HqString& name) {
  HqGuard guard(GetLinguMutex());
  return SupportsServiceName(getSupportedServiceNames(), name);
}

Sequence<HqString> ThesaurusVek::getSupportedServiceNames() {
  HqGuard guard(GetLinguMutex());
  return getSupportedServiceNames_Static();
}

Sequence<HqString> ThesaurusVek::getSupportedServiceNames_Static() {
  HqGuard guard(GetLinguMutex());
  return {HqString(kServiceName)};
}

Sequence<XTypeClassRef> ThesaurusVek::getIdlClasses() {
  HqGuard guard(GetLinguMutex());
  return {getStaticIdlClass()};
}

XTypeClassRef ThesaurusVek::getStaticIdlClass() {
  return GetStaticIdlClass(thesaurusVekClass, "quelmar.lingu.ThesaurusVek",
                           {ReflectionOf<XThesaurus>("XThesaurus"), ReflectionOf<XServiceInfo>("XServiceInfo")});
}

// The object has several interface bases; the cast settles that the XThesaurus one becomes the
// returned reference.
XInterfaceRef ThesaurusVek_CreateInstance(const XMultiServiceFactoryRef&) {
  return XInterfaceRef(static_cast<XThesaurus*>(new ThesaurusVek()));
}

bool ThesaurusVek_writeRegEntry(const XRegistryKeyIfc* key) {
  return WriteServiceRegEntry(key, ThesaurusVek::kImplementationName,
                              ThesaurusVek::getSupportedServiceNames_Static());
}

XInterfaceIfc ThesaurusVek_getFactory(const char16_t* implementationName,
                                      const XMultiServiceFactoryIfc* serviceManager,
                                      const XRegistryKeyIfc*) {
  return GetServiceFactory(implementationName, serviceManager, ThesaurusVek::kImplementationName,
                           ThesaurusVek_CreateInstance, ThesaurusVek::getSupportedServiceNames_Static(),
                           false);
}
