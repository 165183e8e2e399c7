/*
 * Chooses the source that answers a request about breaking a word, and builds the answer itself
 * when that source is a user dictionary entry. The query methods share one path: unusable words
 * and languages are refused, the text is converted, then come the selected add-in, a marked
 * dictionary entry and last an engine picked by language and the pre-reform option. The first
 * source that applies decides, so its null is returned without asking the next. The interface
 * methods call each other while holding the lingu mutex, which must therefore be recursive.
 */
#include "component/hyphenator.h"

#include "component/helpers.h"
#include "component/lingu_mutex.h"
#include "component/results.h"

namespace {

ClassDescription hyphenatorClass;

// The word as the hyphenation sources take it (encoding 9, nothing else
// changed); false when it holds a character the encoding lacks, or U+0000.
bool HyphenationText(const HqString& word, String& text) {
  // On false the text keeps the letters converted so far, so a caller must drop it.
  text.clear();
  for (char16_t c : word) {
    unsigned char byte = 0;
    // The proofing wrapper reads its word back as zero-terminated text, so a U+0000 inside would
    // cut the word short there.
    if (c == 0 || !UnicodeToCp1252(c, byte)) return false;
    text.push_back(static_cast<char>(byte));
  }
  return true;
}

}  // namespace

// The four pointers are borrowed and the destructor releases none of them. The first creation of
// the proofing wrapper also opens the engine's application.
HyphenatorVek::HyphenatorVek()
    : kob_(&KOB_Wrapper::GetOrCreate()),
      dm_(&DM_Wrapper::GetOrCreate()),
      addIns_(&O_Wrapper::GetOrCreate()),
      options_(&LinguOptions::GetOrCreate()) {}

bool HyphenatorVek::queryInterface(Qid id, XInterfaceRef& out) {
  HqGuard guard(GetLinguMutex());
  out.clear();
  // An interface that is only a base of others is answered through one fixed part: the languages
  // through XHyphenator1, the locales through XHyphenator, although XPossibleHyphensSupplier
  // carries the locales too.
  if (id == XSupportedLanguages::getQid()) return AnswerPart<XHyphenator1>(this, out);
  if (id == XHyphenator1::getQid()) return AnswerPart<XHyphenator1>(this, out);
  if (id == XSupportedLocales::getQid()) return AnswerPart<XHyphenator>(this, out);
  if (id == XHyphenator::getQid()) return AnswerPart<XHyphenator>(this, out);
  if (id == XPossibleHyphensSupplier::getQid()) return AnswerPart<XPossibleHyphensSupplier>(this, out);
  if (id == kQidServiceInfo) return AnswerPart<XServiceInfo>(this, out);
  return HqWeakObject::queryInterface(id, out);
}

// Lists the proofing engine's languages even while an add-in is selected, so it can differ from
// hasLanguage. The first call probes each language by opening its data; 255 is in the list as
// well.
Sequence<int16_t> HyphenatorVek::getLanguages() {
  HqGuard guard(GetLinguMutex());
  return kob_->GetSuppLang();
}

// The add-in's language test counts only when the add-in route would be
// taken: an add-in without a hyphenator, or the built-in hyphenator asked
// for, leaves the languages to the proofing engine.
bool HyphenatorVek::hasLanguage(int16_t language) {
  HqGuard guard(GetLinguMutex());
  if (useAddIn()) {
    // IsSuppLang takes no index, so the add-in has to be made active first; the option may have
    // changed since the last call.
    addIns_->SetActive(options_->OtherLinguIndex);
    return addIns_->IsSuppLang(language);
  }
  // The engine answers true for 255, which is why the query methods refuse that number before they
  // come here.
  return kob_->IsSuppLang(language);
}

// An unsupported language gives a readable message, not an empty text. For the others the proofing
// wrapper returns the same identifier whatever the language.
HqString HyphenatorVek::getLanguageIdentifier(int16_t language) {
  HqGuard guard(GetLinguMutex());
  if (!hasLanguage(language)) return StringToHqString("Language not supported");
  return kob_->GetSuppLangIdentifier(language);
}

Sequence<Locale> HyphenatorVek::getLocales() {
  HqGuard guard(GetLinguMutex());
  return LangSeqToLocaleSeq(getLanguages());
}

bool HyphenatorVek::hasLocale(const Locale& locale) {
  HqGuard guard(GetLinguMutex());
  return hasLanguage(static_cast<int16_t>(LocaleToLanguage(locale)));
}

void HyphenatorVek::setDictionaryList(const XDictionaryListRef& list) {
  HqGuard guard(GetLinguMutex());
  dictionaryList_ = list;
}

XDictionaryListRef HyphenatorVek::getDictionaryList() {
  HqGuard guard(GetLinguMutex());
  return dictionaryList_;
}

// Takes no lock itself: its callers already hold the mutex. The index is tested first so that
// HasHyphenator is never asked about a negative one.
bool HyphenatorVek::useAddIn() {
  const int16_t index = options_->OtherLinguIndex;
  return index >= 0 && addIns_->HasHyphenator(index) && !options_->IsStandardHyphenator;
}

XHyphenatedWordRef HyphenatorVek::hyphenate(const HqString& word, int16_t language, int16_t maxLeading) {
  HqGuard guard(GetLinguMutex());
  if (language == kLanguageNone || word.empty()) return nullptr;
  // With fewer leading letters allowed than the options demand, no break can satisfy both limits.
  if (maxLeading == 0 || maxLeading < options_->HyphMinLeading) return nullptr;
  if (static_cast<long>(word.size()) < options_->HyphMinWordLength) return nullptr;
  if (!hasLanguage(language)) return nullptr;
  String text;
  // This comes before the dictionary search, so a word that cannot be converted gets no answer
  // even if a dictionary holds it.
  if (!HyphenationText(word, text)) return nullptr;
  if (useAddIn()) {
    addIns_->SetActive(options_->OtherLinguIndex);
    return addIns_->Hyphenate(text, language, maxLeading);
  }
  // Only positive dictionaries are asked. The search takes the word as the host wrote it, not the
  // converted text.
  XDictionaryEntryRef entry = CheckDics(dictionaryList_, word, language, true);
  // An entry without a usable mark leaves the word to the engines. One with a mark is final: if no
  // mark fits maxLeading the answer is null.
  if (entry.is() && hasHyphInfo(entry)) return buildHyphWord(entry, language, maxLeading);
  if (UsesOutsideGermanEngine(language, options_->IsGermanPreReform))
    return dm_->Hyphenate(text, language, maxLeading);
  return kob_->Hyphenate(text, language, maxLeading);
}

XHyphenatedWordRef HyphenatorVek::hyphenate(const HqString& word, const Locale& locale, int16_t maxLeading) {
  HqGuard guard(GetLinguMutex());
  return hyphenate(word, static_cast<int16_t>(LocaleToLanguage(locale)), maxLeading);
}

// Follows the path of hyphenate without its length limits; index is the break position in the word
// whose changed spelling is wanted.
XAlternativeSpellingRef HyphenatorVek::queryAlternativeSpelling(const HqString& word, int16_t language,
                                                                int16_t index) {
  HqGuard guard(GetLinguMutex());
  if (language == kLanguageNone || word.empty()) return nullptr;
  if (!hasLanguage(language)) return nullptr;
  String text;
  if (!HyphenationText(word, text)) return nullptr;
  if (useAddIn()) {
    addIns_->SetActive(options_->OtherLinguIndex);
    return addIns_->QueryAlternativeSpelling(text, language, index);
  }
  XDictionaryEntryRef entry = CheckDics(dictionaryList_, word, language, true);
  // A marked entry is broken exactly as it is written, without any changed spelling, so the
  // engines must not offer one for it.
  if (entry.is() && hasHyphInfo(entry)) return nullptr;
  if (UsesOutsideGermanEngine(language, options_->IsGermanPreReform))
    return dm_->QueryAlternativeSpelling(text, language, index);
  return kob_->QueryAlternativeSpelling(text, language, index);
}

XAlternativeSpellingRef HyphenatorVek::queryAlternativeSpelling(const HqString& word, const Locale& locale,
                                                                int16_t index) {
  HqGuard guard(GetLinguMutex());
  return queryAlternativeSpelling(word, static_cast<int16_t>(LocaleToLanguage(locale)), index);
}

// A locale the conversion does not know arrives as 255 and is refused with the empty word.
XPossibleHyphensRef HyphenatorVek::createPossibleHyphens(const HqString& word, const Locale& locale) {
  HqGuard guard(GetLinguMutex());
  const int16_t language = static_cast<int16_t>(LocaleToLanguage(locale));
  if (language == kLanguageNone || word.empty()) return nullptr;
  if (!hasLanguage(language)) return nullptr;
  String text;
  if (!HyphenationText(word, text)) return nullptr;
  if (useAddIn()) {
    addIns_->SetActive(options_->OtherLinguIndex);
    return addIns_->GetPossibleHyphens(text, language);
  }
  XDictionaryEntryRef entry = CheckDics(dictionaryList_, word, language, true);
  if (entry.is() && hasHyphInfo(entry)) return buildPossHyphens(entry);
  if (UsesOutsideGermanEngine(language, options_->IsGermanPreReform))
    return dm_->GetPossibleHyphens(text, language);
  return kob_->GetPossibleHyphens(text, language);
}

// Only the first mark counts: "ab=cd" has it at 2 and qualifies, while "=ab=cd" has it at 0 and
// does not, despite the later mark.
bool HyphenatorVek::hasHyphInfo(const XDictionaryEntryRef& entry) {
  HqGuard guard(GetLinguMutex());
  if (!entry.is()) return false;
  const HqString w = entry->getDictionaryWord();
  const size_t mark = w.find(u'=');
  return mark != HqString::npos && mark >= 1;
}

// Strips the marks and keeps the last break with at most maxLeading letters before it. Positions
// are the index of the letter before the break: "ab=cd=ef" gives 3 for a maxLeading of 4 or 5, and
// 1 for 3.
XHyphenatedWordRef HyphenatorVek::buildHyphWord(const XDictionaryEntryRef& entry, int16_t language,
                                                int16_t maxLeading) {
  HqGuard guard(GetLinguMutex());
  if (!entry.is()) return nullptr;
  const HqString w = entry->getDictionaryWord();
  // An entry ending in a mark is refused whole, including any marks further in.
  if (w.empty() || w.back() == u'=') return nullptr;
  HqString s;
  long n = 0, candidate = -1;
  char16_t previous = 0;
  for (char16_t c : w) {
    if (c != u'=') {
      s.push_back(c);
      ++n;
    } else if (previous != u'=' && n >= 1 && n <= maxLeading) {
      // Of several marks in a row only the first is looked at, and one before any letter is
      // skipped. The limit n <= maxLeading also keeps the value within int16_t.
      candidate = n - 1;
    }
    previous = c;
  }
  // Zero is refused along with -1, so "a=bc" gives no break here, although buildPossHyphens lists
  // it.
  if (candidate <= 0) return nullptr;
  const auto position = static_cast<int16_t>(candidate);
  // Word and hyphenated word are the same letters with the same position, and the null says that
  // no spelling changes.
  return XHyphenatedWordRef(new HyphenatedWord(s, language, position, s, position, nullptr));
}

// Collects every break instead of the last fitting one: "ab=cd=ef" gives the word "abcdef" and the
// positions 1 and 3.
XPossibleHyphensRef HyphenatorVek::buildPossHyphens(const XDictionaryEntryRef& entry) {
  HqGuard guard(GetLinguMutex());
  if (!entry.is()) return nullptr;
  const HqString w = entry->getDictionaryWord();
  if (w.empty() || w.back() == u'=') return nullptr;
  HqString s;
  Sequence<int16_t> positions;
  long n = 0;
  char16_t previous = 0;
  for (char16_t c : w) {
    if (c != u'=') {
      s.push_back(c);
      ++n;
    } else if (previous != u'=' && n >= 1 && n - 1 <= INT16_MAX) {
      positions.push_back(static_cast<int16_t>(n - 1));
    }
    previous = c;
  }
  if (positions.empty()) return nullptr;
  // The marked text is the entry as the user wrote it, so doubled marks stay in it while their
  // position is listed once.
  return XPossibleHyphensRef(new PossibleHyphens(s, w, positions));
}

HqString HyphenatorVek::getImplementationName() {
  HqGuard guard(GetLinguMutex());
  return kImplementationName;
}

bool HyphenatorVek::supportsService(const HqString& name) {
  HqGuard guard(GetLinguMutex());
  return SupportsServiceName(getSupportedServiceNames(), name);
}

Sequence<HqString> HyphenatorVek::getSupportedServiceNames() {
  HqGuard guard(GetLinguMutex());
  return getSupportedServiceNames_Static();
}

// Static because the registry entry and the factory need the names before an instance exists.
Sequence<HqString> HyphenatorVek::getSupportedServiceNames_Static() { return {HqString(kServiceName)}; }

Sequence<XTypeClassRef> HyphenatorVek::getIdlClasses() {
  HqGuard guard(GetLinguMutex());
  return {getStaticIdlClass()};
}

XTypeClassRef HyphenatorVek::getStaticIdlClass() {
  return GetStaticIdlClass(hyphenatorClass, "quelmar.lingu.HyphenatorVek",
                           {ReflectionOf<XHyphenator1>("XHyphenator1"), ReflectionOf<XHyphenator>("XHyphenator"),
                            ReflectionOf<XPossibleHyphensSupplier>("XPossibleHyphensSupplier"),
                            ReflectionOf<XServiceInfo>("XServiceInfo")});
}

// The cast names one base, since several of them lead to XInterface. The destructor is protected,
// so the object lives by its references and cannot be deleted directly.
XInterfaceRef HyphenatorVek_CreateInstance(const XMultiServiceFactoryRef&) {
  return XInterfaceRef(static_cast<XHyphenator*>(new HyphenatorVek()));
}

bool HyphenatorVek_writeRegEntry(const XRegistryKeyIfc* key) {
  return WriteServiceRegEntry(key, HyphenatorVek::kImplementationName,
                              HyphenatorVek::getSupportedServiceNames_Static());
}

XInterfaceIfc HyphenatorVek_getFactory(const char16_t* implementationName,
                                       const XMultiServiceFactoryIfc* serviceManager, const XRegistryKeyIfc*) {
  return GetServiceFactory(implementationName, serviceManager, HyphenatorVek::kImplementationName,
                           HyphenatorVek_CreateInstance, HyphenatorVek::getSupportedServiceNames_Static(), false);
}
