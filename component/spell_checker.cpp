/*
 * Narrows each public call to one word in one language and answers it under a mutex that nested
 * calls take again, so it has to be re-entrant. The public calls settle an empty word, a missing
 * language and the all-languages mode, then hand over to isValid_Impl or spell_Impl. A verdict
 * ends in judgeSpellText; spell_Impl asks for that verdict first and gathers proposals only for a
 * refused word. Accepted words are remembered in the engines' caches, which an option change has
 * to empty before they are read.
 */
#include "component/spell_checker.h"

#include "component/helpers.h"
#include "component/lingu_mutex.h"
#include "component/results.h"
#include "host/framework/application.h"

namespace {

ClassDescription spellCheckerClass;

// The options that decide which words are correct, as last seen.
struct SpellOptionState {
  bool upperCase, withDigits, capitalization, standard, preReform;
  int16_t otherIndex;
  bool operator==(const SpellOptionState&) const = default;
};

SpellOptionState StateOf(const LinguOptions& o) {
  // The values go in by position and the first five are all bool, so swapping two would compile
  // unnoticed. IsSpellInAllLanguages is absent because it chooses which languages are asked,
  // before a single one is judged.
  return {o.IsSpellUpperCase, o.IsSpellWithDigits, o.IsSpellCapitalization, o.IsStandardSpellChecker,
          o.IsGermanPreReform, o.OtherLinguIndex};
}

constexpr int kStringTypeAllUpper = 0x16;
constexpr size_t kMaxMerged = 40;

}  // namespace

bool SpellChar(char16_t c, char& out) {
  // Letters of ASCII without a table search.
  if (c != 0 && c < 0x80) {
    out = static_cast<char>(c);
    return true;
  }
  unsigned char byte = static_cast<unsigned char>(c);
  if (c == 0 || !UnicodeToCp1252(c, byte)) return false;
  // Code page 1252 has the typographic apostrophe U+2019 at 0x92; it becomes 0x27, so a word typed
  // with either apostrophe reaches the engines and caches as the same text.
  out = static_cast<char>(byte == 0x92 ? '\'' : byte);
  return true;
}

bool SpellText(const HqString& word, String& text) {
  const size_t n = word.size();
  text.resize(n);
  char* out = text.data();
  const char16_t* in = word.data();
  for (size_t i = 0; i < n; ++i) {
    if (!SpellChar(in[i], out[i])) {
      text.clear();
      return false;
    }
  }
  return true;
}

SpellChecker::SpellChecker()
    : kob_(KOB_Wrapper::GetOrCreate()),
      dm_(DM_Wrapper::GetOrCreate()),
      addIns_(O_Wrapper::GetOrCreate()),
      options_(LinguOptions::GetOrCreate()) {}

// Has to run before a cache is read, with the component's mutex held, since seen is one static for
// all instances. The first call merely records the options. If IsGermanPreReform is switched
// later, now differs from seen and both caches are emptied, as their words were accepted under the
// old setting.
void SpellChecker::flushOnOptionChange() {
  static SpellOptionState seen = StateOf(options_);
  const SpellOptionState now = StateOf(options_);
  if (now == seen) return;
  seen = now;
  kob_.GetSpellCache().Flush();
  dm_.GetSpellCache().Flush();
}

bool SpellChecker::queryInterface(Qid id, XInterfaceRef& out) {
  HqGuard guard(GetLinguMutex());
  out.clear();
  if (id == XSupportedLocales::getQid()) return AnswerPart<XSpellChecker>(this, out);
  if (id == XSpellChecker::getQid()) return AnswerPart<XSpellChecker>(this, out);
  if (id == XSupportedLanguages::getQid()) return AnswerPart<XSpellChecker1>(this, out);
  if (id == XSpellChecker1::getQid()) return AnswerPart<XSpellChecker1>(this, out);
  if (id == kQidServiceInfo) return AnswerPart<XServiceInfo>(this, out);
  return HqWeakObject::queryInterface(id, out);
}

// Lists the proofing engine's languages alone. The all-languages mode walks this list, so a
// language that just an add-in serves is missing from it, though hasLanguage can say yes to that
// language.
Sequence<int16_t> SpellChecker::getLanguages() {
  HqGuard guard(GetLinguMutex());
  return kob_.GetSuppLang();
}

Sequence<Locale> SpellChecker::getLocales() {
  HqGuard guard(GetLinguMutex());
  return LangSeqToLocaleSeq(getLanguages());
}

bool SpellChecker::hasLanguage(int16_t language) {
  HqGuard guard(GetLinguMutex());
  const int16_t index = options_.OtherLinguIndex;
  if (index < 0 || !addIns_.HasSpellChecker(index)) return kob_.IsSuppLang(language);
  // With the standard checker on, the add-in only widens the range: a language the proofing engine
  // knows is accepted without selecting the add-in.
  if (options_.IsStandardSpellChecker && kob_.IsSuppLang(language)) return true;
  // The language test goes to the selected add-in, not to the one that
  // happens to be loaded.
  addIns_.SetActive(index);
  return addIns_.IsSuppLang(language);
}

bool SpellChecker::hasLocale(const Locale& locale) {
  HqGuard guard(GetLinguMutex());
  return hasLanguage(static_cast<int16_t>(LocaleToLanguage(locale)));
}

HqString SpellChecker::getLanguageIdentifier(int16_t language) {
  HqGuard guard(GetLinguMutex());
  if (!hasLanguage(language)) return StringToHqString("Language not supported");
  if (UsesOutsideGermanEngine(language, options_.IsGermanPreReform)) return dm_.GetSuppLangIdentifier(language);
  return kob_.GetSuppLangIdentifier(language);
}

void SpellChecker::setDictionaryList(const XDictionaryListRef& list) {
  HqGuard guard(GetLinguMutex());
  // Both fields change together, as CheckDics is given the pair; the raw ownList_ relies on
  // dictionaryList_ to keep the list alive.
  dictionaryList_ = list;
  ownList_ = OwnDicList(list);
}

XDictionaryListRef SpellChecker::getDictionaryList() {
  HqGuard guard(GetLinguMutex());
  return dictionaryList_;
}

bool SpellChecker::isValid(const HqString& word, int16_t language) {
  HqGuard guard(GetLinguMutex());
  if (language == kLanguageNone || word.empty()) return true;
  if (options_.IsSpellInAllLanguages) return isValidInAny(word, getLanguages());
  return isValid_Impl(word, language, true);
}

bool SpellChecker::isValid(const HqString& word, const Locale& locale) {
  HqGuard guard(GetLinguMutex());
  return isValid(word, static_cast<int16_t>(LocaleToLanguage(locale)));
}

// Stops at the first language that accepts. Only the first language actually asked consults the
// dictionaries: in a list of one unserved and two served languages, the second is asked with them
// and the third without. If no listed language is served the answer is false, whereas isValid_Impl
// accepts a word in an unserved language.
bool SpellChecker::isValidInAny(const HqString& word, const Sequence<int16_t>& languages) {
  HqGuard guard(GetLinguMutex());
  bool first = true;
  for (int16_t language : languages) {
    if (language == kLanguageNone || !hasLanguage(language)) continue;
    const bool valid = isValid_Impl(word, language, first);
    first = false;
    if (valid) return true;
  }
  return false;
}

bool SpellChecker::isValid_Impl(const HqString& word, int16_t language, bool checkDictionaries) {
  HqGuard guard(GetLinguMutex());
  // The proofing wrapper's lock once for the whole check (its word cache,
  // its status and its word call take it again, at the cost of a count).
  HqGuard kob(GetKobMutex());
  if (language == kLanguageNone || !hasLanguage(language)) return true;
  String text;
  if (!SpellText(word, text)) return true;
  return judgeSpellText(word, text, language, checkDictionaries);
}

bool SpellChecker::isValidSpellText(const HqString& word, const String& text, int16_t language) {
  HqGuard guard(GetLinguMutex());
  if (language == kLanguageNone || word.empty()) return true;
  if (options_.IsSpellInAllLanguages) return isValidInAny(word, getLanguages());
  HqGuard kob(GetKobMutex());
  if (!hasLanguage(language)) return true;
  return judgeSpellText(word, text, language, true);
}

// Needs both mutexes held, a served language and the text that SpellText made from word. A failure
// of -1 stands for a correct word throughout. Engine, add-in, dictionaries and options may each
// overturn the step before, so their order decides the outcome.
bool SpellChecker::judgeSpellText(const HqString& word, const String& text, int16_t language,
                                  bool checkDictionaries) {
  flushOnOptionChange();
  const bool german = UsesOutsideGermanEngine(language, options_.IsGermanPreReform);
  // A cache switched off (the proofing wrapper's lock is held) is not asked.
  KOBSpellCache& kobCache = kob_.GetSpellCache();
  const bool kobCached = !german && kobCache.Enabled();
  // Only accepted words are stored below, so a hit settles the matter and a miss says nothing. The
  // German cache goes by text alone, the other by text and language.
  if (german ? dm_.GetSpellCache().CheckWord(text) : kobCached && kobCache.CheckWord(text, language, false))
    return true;
  int16_t failure = -1;
  bool engineFailed = false;
  const int16_t index = options_.OtherLinguIndex;
  // No add-in chosen (a negative index names none): no question to ask.
  const bool addInSpeller = index >= 0 && addIns_.HasSpellChecker(index);
  // The built-in engine is passed over in just one case: an add-in speller is selected and the
  // standard checker is off. Then failure is still -1 when the add-in is asked, and the add-in's
  // answer replaces it outright.
  const bool builtIn = index < 0 || !addInSpeller || options_.IsStandardSpellChecker;
  if (builtIn) {
    failure = german ? dm_.GetSpellFailure(text, language) : kob_.GetSpellFailure(text, language);
    engineFailed = german ? dm_.LastCheckFailed() : kob_.LastCheckFailed();
  }
  // With the standard checker on, the add-in is a second opinion on refused words. If the engine
  // says 3 and the add-in -1, the word becomes correct; if the add-in says 2, the engine's 3
  // stays.
  if (addInSpeller && (!options_.IsStandardSpellChecker || failure != -1)) {
    addIns_.SetActive(index);
    const int16_t addIn = addIns_.GetSpellFailure(text, language);
    if (!options_.IsStandardSpellChecker || addIn == -1) failure = addIn;
  }
  // The dictionaries correct the built-in engine; they are not asked when the add-in decides
  // alone.
  if (builtIn && checkDictionaries && dictionaryList_.is()) {
    if (failure == -1) {
      // An entry found by the false lookup turns an accepted word into failure 2, unless the true
      // lookup finds one as well. spell_Impl takes its replacement text from the same false
      // lookup.
      if (CheckDics(dictionaryList_, ownList_, word, language, false).is() &&
          !CheckDics(dictionaryList_, ownList_, word, language, true).is())
        failure = 2;
    } else if (CheckDics(dictionaryList_, ownList_, word, language, true).is()) {
      failure = -1;
      // The dictionary has settled the word, so a failed engine check no longer keeps it out of
      // the cache.
      engineFailed = false;
    }
  }
  if (failure != -1) {
    // Each of these options, when off, forgives one kind of refusal: words all in capitals, words
    // with digits, and failure 3. With IsSpellWithDigits off, a refused B52 ends as correct.
    if ((!options_.IsSpellUpperCase &&
         Application::GetAppInternational().IsStringType(text, kStringTypeAllUpper, kEncodingCp1252)) ||
        (!options_.IsSpellWithDigits && HasDigits(text)) || (!options_.IsSpellCapitalization && failure == 3))
      failure = -1;
  }
  if (failure != -1) return false;
  // A word the engine could not check counts as correct but is not
  // remembered as such.
  if (!engineFailed) {
    if (german)
      dm_.GetSpellCache().AddWord(text);
    else if (kobCached)
      kobCache.AddWord(text, language);
  }
  return true;
}

XSpellAlternativesRef SpellChecker::spell(const HqString& word, int16_t language) {
  HqGuard guard(GetLinguMutex());
  if (language == kLanguageNone || word.empty()) return nullptr;
  if (options_.IsSpellInAllLanguages) return spellInAny(word, getLanguages(), language);
  return spell_Impl(word, language, true);
}

XSpellAlternativesRef SpellChecker::spell(const HqString& word, const Locale& locale) {
  HqGuard guard(GetLinguMutex());
  return spell(word, static_cast<int16_t>(LocaleToLanguage(locale)));
}

// One language that answers null ends the search with null. The preferred language is asked first
// so that its proposals win; the others are still asked for their verdict, but the first of them
// supplies the result only when the preferred one is missing or unserved.
XSpellAlternativesRef SpellChecker::spellInAny(const HqString& word, const Sequence<int16_t>& languages,
                                               int16_t preferred) {
  HqGuard guard(GetLinguMutex());
  XSpellAlternativesRef result;
  if (preferred != kLanguageNone && hasLanguage(preferred)) {
    result = spell_Impl(word, preferred, true);
    if (!result.is()) return nullptr;
  }
  for (int16_t language : languages) {
    if (language == preferred || language == kLanguageNone || !hasLanguage(language)) continue;
    XSpellAlternativesRef answer = spell_Impl(word, language, true);
    if (!answer.is()) return nullptr;
    if (!result.is()) result = answer;
  }
  return result;
}

XSpellAlternativesRef SpellChecker::spell_Impl(const HqString& word, int16_t language, bool checkDictionaries) {
  HqGuard guard(GetLinguMutex());
  if (language == kLanguageNone || !hasLanguage(language)) return nullptr;
  String text;
  if (!SpellText(word, text)) return nullptr;
  if (isValid_Impl(word, language, checkDictionaries)) return nullptr;
  const int16_t index = options_.OtherLinguIndex;
  const bool addInSpeller = addIns_.HasSpellChecker(index);
  const bool builtIn = index < 0 || !addInSpeller || options_.IsStandardSpellChecker;
  XSpellAlternativesRef result;
  if (builtIn) {
    // The dictionary's replacement forms the first list, so the merge puts it ahead of the
    // engine's proposals and reports its failure type 2.
    XDictionaryEntryRef entry = CheckDics(dictionaryList_, ownList_, word, language, false);
    if (entry.is())
      result = XSpellAlternativesRef(new SpellAlternatives(
          word, language, 2, entry->getReplacementText(),
          static_cast<int16_t>(LocaleToLanguage(entry->getReplacementLocale()))));
    const bool german = UsesOutsideGermanEngine(language, options_.IsGermanPreReform);
    XSpellAlternativesRef engine =
        german ? dm_.GetProposals(text, language, true) : kob_.GetProposals(text, language, false);
    result = MergeProposals(result, engine);
  }
  if (addInSpeller) {
    addIns_.SetActive(index);
    XSpellAlternativesRef addIn = addIns_.GetProposals(text, language, false);
    result = MergeProposals(result, addIn);
  }
  return result;
}

// A lone list is returned as it is, without the limit. Otherwise empty proposals are dropped and
// repeated ones kept: 30 proposals followed by 20 give all 30 and the first 10 of the second list.
XSpellAlternativesRef MergeProposals(XSpellAlternativesRef& first, XSpellAlternativesRef& second) {
  if (!first.is()) return second;
  if (!second.is()) return first;
  Sequence<HqString> merged;
  for (XSpellAlternativesRef* list : {&first, &second})
    for (const HqString& proposal : (*list)->getAlternatives()) {
      if (merged.size() >= kMaxMerged) break;
      if (!proposal.empty()) merged.push_back(proposal);
    }
  Ref<SpellAlternatives> answer(new SpellAlternatives());
  answer->setWordLanguage(first->getWord(), static_cast<int16_t>(LocaleToLanguage(first->getLocale())));
  answer->setFailureType(first->getFailureType());
  answer->setAlternatives(merged, static_cast<int16_t>(LocaleToLanguage(first->getAlternativesLocale())));
  return XSpellAlternativesRef(answer);
}

HqString SpellChecker::getImplementationName() {
  HqGuard guard(GetLinguMutex());
  return kImplementationName;
}

bool SpellChecker::supportsService(const HqString& name) {
  HqGuard guard(GetLinguMutex());
  return SupportsServiceName(getSupportedServiceNames(), name);
}

Sequence<HqString> SpellChecker::getSupportedServiceNames() {
  HqGuard guard(GetLinguMutex());
  return getSupportedServiceNames_Static();
}

Sequence<HqString> SpellChecker::getSupportedServiceNames_Static() { return {HqString(kServiceName)}; }

Sequence<XTypeClassRef> SpellChecker::getIdlClasses() {
  HqGuard guard(GetLinguMutex());
  return {getStaticIdlClass()};
}

XTypeClassRef SpellChecker::getStaticIdlClass() {
  // These are the three interfaces whose parts queryInterface hands out, so an interface added in
  // one place belongs in the other too.
  return GetStaticIdlClass(spellCheckerClass, "quelmar.lingu.SpellChecker",
                           {ReflectionOf<XSpellChecker>("XSpellChecker"),
                            ReflectionOf<XSpellChecker1>("XSpellChecker1"),
                            ReflectionOf<XServiceInfo>("XServiceInfo")});
}

XInterfaceRef SpellChecker_CreateInstance(const XMultiServiceFactoryRef&) {
  // The object has several interface bases, and the cast picks the one through which the reference
  // is held.
  return XInterfaceRef(static_cast<XSpellChecker*>(new SpellChecker()));
}

bool SpellChecker_writeRegEntry(const XRegistryKeyIfc* key) {
  return WriteServiceRegEntry(key, SpellChecker::kImplementationName, SpellChecker::getSupportedServiceNames_Static());
}

XInterfaceIfc SpellChecker_getFactory(const char16_t* implementationName,
                                      const XMultiServiceFactoryIfc* serviceManager, const XRegistryKeyIfc*) {
  return GetServiceFactory(implementationName, serviceManager, SpellChecker::kImplementationName,
                           SpellChecker_CreateInstance, SpellChecker::getSupportedServiceNames_Static(), false);
}
