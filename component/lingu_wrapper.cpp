/*
 * Keeps one thesaurus for the whole process and answers language, meaning and synonym queries from
 * it. A LinguWrapper has no data of its own and only counts as a holder; the thesaurus, the
 * language list and the probe results sit in one shared state. GetMeanings looks a word up and
 * numbers its entries, and GetSynonyms uses that number to find the entry again later. The query
 * methods call each other with the mutex held, so it has to be re-entrant.
 */
#include "component/lingu_wrapper.h"

#include "component/meaning.h"
#include "component/thesaurus_adapter.h"
#include "host/framework/application.h"

namespace lingu::component {

namespace {

constexpr int kRows = 15;

// The thesaurus languages, in the order of the adapter's language table.
const uint16_t kLanguages[kRows] = {255,    0x0407, 0x0807, 0x0409, 0x0809, 0x040C, 0x0410, 0x040A,
                                    0x0816, 0x0406, 0x0413, 0x041D, 0x040B, 0x0414, 0x0814};
constexpr uint16_t kNotProbed = 0x5555;

struct SharedState {
  HqRefCount refCount;
  Thesaurus* thesaurus = nullptr;
  Sequence<short> suppLang;
  HqString identifiers[kRows];
  uint16_t status[kRows] = {kNotProbed, kNotProbed, kNotProbed, kNotProbed, kNotProbed,
                            kNotProbed, kNotProbed, kNotProbed, kNotProbed, kNotProbed,
                            kNotProbed, kNotProbed, kNotProbed, kNotProbed, kNotProbed};
};

SharedState& shared() {
  static SharedState state;
  return state;
}

}  // namespace

HqMutex& GetLumMutex() {
  static HqMutex mutex;
  return mutex;
}

LinguWrapper::LinguWrapper() { ++shared().refCount; }

LinguWrapper::LinguWrapper(const LinguWrapper&) { ++shared().refCount; }

// The language list and the probe results outlive the thesaurus, so a later holder gets a new
// thesaurus without another probe.
LinguWrapper::~LinguWrapper() {
  HqGuard guard(GetLumMutex());
  SharedState& s = shared();
  if (--s.refCount == 0 && s.thesaurus != nullptr) {
    s.thesaurus->EndLookUp();
    delete s.thesaurus;
    s.thesaurus = nullptr;
  }
}

// The pointer is used after this guard ends, so the caller needs a live holder and its own lock on
// the mutex for as long as it works with it.
Thesaurus* LinguWrapper::GetThesaurus_Impl() {
  HqGuard guard(GetLumMutex());
  SharedState& s = shared();
  if (s.thesaurus == nullptr) {
    WmqIniManager* ini = WmqIniManager::Get();
    s.thesaurus = new Thesaurus(ini != nullptr ? ini->Get(kPathData) : String());
  }
  return s.thesaurus;
}

const Sequence<short>& LinguWrapper::GetSuppLang() const {
  HqGuard guard(GetLumMutex());
  SharedState& s = shared();
  if (!s.suppLang.empty()) return s.suppLang;
  // Row 0 (255) is ruled out without a probe and so never enters the list.
  s.status[0] = 0;
  for (int row = 1; row < kRows; ++row) {
    Thesaurus* thesaurus = GetThesaurus_Impl();
    thesaurus->ResetError();
    thesaurus->SetLanguage(kLanguages[row]);
    // Only status 8 after SetLanguage rules a row out: if 0x0807 alone gives 8, the list has 13
    // languages and starts 0x0407, 0x0409. The loop leaves the thesaurus on the last row's
    // language.
    s.status[row] = thesaurus->status == 8 ? 0 : 1;
  }
  for (int row = 0; row < kRows; ++row)
    if (s.status[row] == 1) s.suppLang.push_back(static_cast<short>(kLanguages[row]));
  return s.suppLang;
}

long LinguWrapper::GetSuppLangIndex(short language) const {
  HqGuard guard(GetLumMutex());
  const Sequence<short>& langs = shared().suppLang;
  for (long i = 0; i < langs.getLength(); ++i)
    if (langs[static_cast<size_t>(i)] == language) return i;
  return -1;
}

unsigned char LinguWrapper::IsSuppLang(short language) const {
  HqGuard guard(GetLumMutex());
  // Before a probe the list is empty and GetSuppLangIndex would give -1 for every language.
  if (shared().suppLang.empty()) GetSuppLang();
  return GetSuppLangIndex(language) >= 0;
}

const HqString& LinguWrapper::GetSuppLangIdentifier(short language) const {
  HqGuard guard(GetLumMutex());
  for (int row = 0; row < kRows; ++row)
    if (static_cast<short>(kLanguages[row]) == language) return shared().identifiers[row];
  static const HqString empty;
  return empty;
}

Sequence<XMeaningRef> LinguWrapper::GetMeanings(const String& word, short language) {
  HqGuard guard(GetLumMutex());
  Thesaurus* thesaurus = GetThesaurus_Impl();
  thesaurus->SetLanguage(static_cast<uint16_t>(language));
  thesaurus->LookUp(word);
  Sequence<XMeaningRef> answer;
  const ZqStrings& entries = thesaurus->entries;
  const ZqStrings& meanings = thesaurus->meanings;
  // Meaning texts are used only when there is exactly one per entry, which also keeps meanings[i]
  // in range.
  const bool ownTexts = thesaurus->ParsesAllEntries() && meanings.size() == entries.size();
  for (size_t i = 0; i < entries.size(); ++i) {
    const String& text = ownTexts ? meanings[i] : entries[i];
    answer.push_back(XMeaningRef(new Meaning(StringToHqString(text, kEncodingCp1252), word, language,
                                             static_cast<long>(i))));
  }
  return answer;
}

Sequence<HqString> LinguWrapper::GetSynonyms(const String& word, short language, const String& meaning,
                                             long index) {
  HqGuard guard(GetLumMutex());
  Thesaurus* thesaurus = GetThesaurus_Impl();
  bool switched = false;
  // The thesaurus is shared, so another call may have changed its language or word since
  // GetMeanings ran. A language switch forces a new lookup even for the same word.
  if (thesaurus->language != static_cast<uint16_t>(language)) {
    thesaurus->SetLanguage(static_cast<uint16_t>(language));
    switched = true;
  }
  if (switched || thesaurus->word != word) thesaurus->LookUp(word);
  const ZqStrings& entries = thesaurus->entries;
  const ZqStrings& meanings = thesaurus->meanings;
  const auto at = static_cast<size_t>(index);
  long found = -1;
  // With three entries all reading "bank", index 2 picks the third, where a search by text alone
  // would stop at the first. A negative index fails the first test, before its huge unsigned form
  // is used.
  if (index >= 0 && at < entries.size() &&
      (entries[at] == meaning || (thesaurus->ParsesAllEntries() && at < meanings.size() && meanings[at] == meaning)))
    found = index;
  for (size_t i = 0; found < 0 && i < entries.size(); ++i)
    if (entries[i] == meaning) found = static_cast<long>(i);
  Sequence<HqString> answer;
  if (found < 0) return answer;
  thesaurus->SetEntry(static_cast<uint16_t>(found));
  for (const String& synonym : thesaurus->synonyms) answer.push_back(StringToHqString(synonym, kEncodingCp1252));
  return answer;
}

long LinguWrapper::HolderCount() { return shared().refCount.get(); }

uint16_t LinguWrapper::LanguageStatus(int row) {
  HqGuard guard(GetLumMutex());
  return row >= 0 && row < kRows ? shared().status[row] : 0;
}

}  // namespace lingu::component
