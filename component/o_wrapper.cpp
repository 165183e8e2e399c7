#include "component/o_wrapper.h"

#include <atomic>
#include <limits>

#include "component/lingu_mutex.h"
#include "component/results.h"
#include "host/framework/application.h"
#include "host/tools/dir_entry.h"
#include "host/tools/international.h"
#include "host/tools/trusted_library.h"

namespace {

std::atomic<O_Wrapper::MeaningFactory> meaningFactory{nullptr};

// The length of a NUL-ended text of at most limit bytes; false when no NUL
// comes within limit + 1 bytes. Read byte by byte: nothing past the NUL is
// touched.
bool BoundedLength(const char* text, size_t limit, size_t& length) {
  for (size_t i = 0; i <= limit; ++i)
    if (text[i] == 0) {
      length = i;
      return true;
    }
  return false;
}

// The texts of an add-in's list (NUL-ended texts, the list ended by an
// empty text), at most count of them. The walk ends at a text longer than
// the bound or when the list would pass its whole bound.
std::vector<String> ReadTextList(const char* list, size_t count) {
  std::vector<String> texts;
  if (list == nullptr) return texts;
  size_t offset = 0;
  while (texts.size() < count && offset < kAddinMaxListBytes) {
    size_t length = 0;
    const size_t room = kAddinMaxListBytes - offset - 1;
    if (!BoundedLength(list + offset, room < kAddinMaxListText ? room : kAddinMaxListText, length))
      break;
    if (length == 0) break;
    texts.emplace_back(list + offset, length);
    offset += length + 1;
  }
  return texts;
}

Sequence<HqString> ToHqStrings(const std::vector<String>& texts) {
  Sequence<HqString> out;
  out.reserve(texts.size());
  for (const String& t : texts) out.push_back(StringToHqString(t));
  return out;
}

// A single out text: the word with its break marks, so at most one mark
// after every letter.
bool ReadSingleText(const char* text, const String& word, String& out) {
  if (text == nullptr) return false;
  const size_t limit = word.size() * 2 + 1 > kAddinMaxListText ? word.size() * 2 + 1 : kAddinMaxListText;
  size_t length = 0;
  if (!BoundedLength(text, limit, length)) return false;
  out.assign(text, length);
  return true;
}

bool IsAddinName(const String& name) {
  const String extension = HqDirEntry(name).GetExtension('.');
  if (extension.size() != 2) return false;
  return (extension[0] == 's' || extension[0] == 'S') && (extension[1] == 'o' || extension[1] == 'O');
}

}  // namespace

O_Wrapper& O_Wrapper::GetOrCreate() {
  HqGuard guard(GetLinguMutex());
  static O_Wrapper* wrapper = new O_Wrapper();
  return *wrapper;
}

void O_Wrapper::SetMeaningFactory(MeaningFactory factory) { meaningFactory = factory; }

O_Wrapper::O_Wrapper() : options_(LinguOptions::GetOrCreate()) {
  HqGuard guard(GetLinguMutex());
  if (WmqIniManager* ini = WmqIniManager::Get()) {
    for (int setting : {kPathData, kPathSharedDict, kPathUserDict})
      SearchForOtherLingu(ini->Get(setting, 0xFFFF));
  }
  flags_.assign(paths_.size(), 0);
  refusals_.assign(paths_.size(), String());
  for (size_t i = 0; i < paths_.size(); ++i) {
    impl_.SetModuleName(paths_[i]);
    if (!impl_.LoadDll()) {
      refusals_[i] = impl_.GetRefusal();
      continue;
    }
    const uint8_t capabilities = impl_.Available != nullptr ? impl_.Available() : 0;
    const int16_t version = impl_.Get_Version();
    flags_[i] = version == 1 ? capabilities : 0;
  }
}

O_Wrapper::~O_Wrapper() {
  HqGuard guard(GetLinguMutex());
  impl_.SetModuleName(String());
}

void O_Wrapper::SearchForOtherLingu(const String& setting) {
  // An empty setting would name the current folder.
  if (setting.empty()) return;
  const HqDirEntry directory = HqDirEntry(setting) + "addin";
  String prefix = directory.GetFull();
  if (prefix.back() != HqDirEntry::GetAccessDelimiter()) prefix.push_back(HqDirEntry::GetAccessDelimiter());
  const Dir listing(directory);
  for (size_t i = 0; i < listing.Count(); ++i) {
    const String name = listing[i].GetName();
    if (!IsAddinName(name)) continue;
    paths_.push_back(prefix + name);
    names_.push_back(name);
  }
}

bool O_Wrapper::InRange(int16_t index) const {
  return index >= 0 && static_cast<size_t>(index) < paths_.size();
}

int16_t O_Wrapper::GetCount() {
  HqGuard guard(GetLinguMutex());
  return static_cast<int16_t>(paths_.size() > 0x7FFF ? 0x7FFF : paths_.size());
}

int16_t O_Wrapper::GetActiveIndex() {
  HqGuard guard(GetLinguMutex());
  return activeIndex_;
}

String O_Wrapper::GetPath(int16_t index) {
  HqGuard guard(GetLinguMutex());
  return InRange(index) ? paths_[index] : String();
}

String O_Wrapper::GetRefusal(int16_t index) {
  HqGuard guard(GetLinguMutex());
  return InRange(index) ? refusals_[index] : String();
}

bool O_Wrapper::SetActive(int16_t index) {
  HqGuard guard(GetLinguMutex());
  if (index == activeIndex_) return true;
  if (InRange(index)) {
    impl_.SetModuleName(paths_[index]);
    activeIndex_ = index;
    return true;
  }
  impl_.SetModuleName(String());
  activeIndex_ = -1;
  return false;
}

HqString O_Wrapper::GetIdentifier(int16_t index) {
  HqGuard guard(GetLinguMutex());
  return InRange(index) ? StringToHqString(names_[index]) : HqString();
}

bool O_Wrapper::HasCapability(int16_t index, uint8_t bit) {
  if (!InRange(index) || (flags_[index] & bit) == 0) return false;
  // The held add-in must still load: one that no longer does offers
  // nothing, so the services fall back to the built-in engines.
  if (impl_.GetModuleName() == paths_[index]) return impl_.LoadDll();
  return true;
}

bool O_Wrapper::HasOptionDialog(int16_t index) {
  HqGuard guard(GetLinguMutex());
  return HasCapability(index, kAddinOptionDialog);
}

bool O_Wrapper::HasSpellChecker(int16_t index) {
  HqGuard guard(GetLinguMutex());
  return HasCapability(index, kAddinSpellChecker);
}

bool O_Wrapper::HasHyphenator(int16_t index) {
  HqGuard guard(GetLinguMutex());
  return HasCapability(index, kAddinHyphenator);
}

bool O_Wrapper::HasThesaurus(int16_t index) {
  HqGuard guard(GetLinguMutex());
  return HasCapability(index, kAddinThesaurus);
}

bool O_Wrapper::Prepare(int16_t language) {
  if (!impl_.LoadDll()) return false;
  if (impl_.SetLanguage != nullptr) impl_.SetLanguage(language);
  return true;
}

bool O_Wrapper::IsSuppLang(int16_t language) {
  HqGuard guard(GetLinguMutex());
  if (!impl_.LoadDll()) return false;
  return impl_.SetLanguage != nullptr && impl_.SetLanguage(language) == 1;
}

int32_t O_Wrapper::StartOptionDialog(int32_t) {
  HqGuard guard(GetLinguMutex());
  if (HasCapability(activeIndex_, kAddinOptionDialog) && !Application::IsRemoteServer() &&
      impl_.LoadDll() && impl_.OptionDlg != nullptr)
    impl_.OptionDlg(0);
  return 0;
}

int16_t O_Wrapper::AddWord(int32_t, const String& word, int16_t language) {
  HqGuard guard(GetLinguMutex());
  if (Application::IsRemoteServer()) return 0;
  if (Prepare(language) && impl_.AddWord != nullptr) impl_.AddWord(0, word.c_str());
  return 0;
}

int16_t O_Wrapper::GetSpellFailure(const String& word, int16_t language) {
  HqGuard guard(GetLinguMutex());
  const bool correct = Prepare(language) && impl_.SpellQuick != nullptr && impl_.SpellQuick(word.c_str()) != 0;
  return correct ? -1 : 4;
}

XSpellAlternativesRef O_Wrapper::GetProposals(const String& word, int16_t language, bool) {
  HqGuard guard(GetLinguMutex());
  Ref<SpellAlternatives> alternatives(new SpellAlternatives());
  alternatives->setWordLanguage(StringToHqString(word), language);
  alternatives->setFailureType(4);
  if (Prepare(language) && impl_.SpellWord != nullptr) {
    char* list = nullptr;
    impl_.SpellWord(word.c_str(), &list);
    if (list != nullptr)
      alternatives->setAlternatives(ToHqStrings(ReadTextList(list, kAddinMaxProposals)), language);
  }
  return XSpellAlternativesRef(static_cast<XSpellAlternatives*>(alternatives.get()));
}

XPossibleHyphensRef O_Wrapper::GetPossibleHyphens(const String& word, int16_t language) {
  HqGuard guard(GetLinguMutex());
  if (!Prepare(language) || impl_.AllHyph == nullptr) return nullptr;
  char* text = nullptr;
  if (impl_.AllHyph(word.c_str(), 1, 1, &text) == 0) return nullptr;
  String marked = word;
  if (text != nullptr && !ReadSingleText(text, word, marked)) return nullptr;
  return XPossibleHyphensRef(static_cast<XPossibleHyphens*>(new PossibleHyphens(
      StringToHqString(word), StringToHqString(marked), GetOrigHyphPos(word, marked))));
}

Sequence<int16_t> O_Wrapper::GetOrigHyphPos(const String& word, const String& text) {
  size_t marks = 0;
  for (char c : text) marks += c == '=' ? 1 : 0;
  const bool wordShorter = word.size() < text.size() - marks;
  Sequence<int16_t> positions;
  size_t k = 0;
  for (size_t p = 0; p < text.size(); ++p) {
    if (text[p] != '=') continue;
    ++k;
    const long value = static_cast<long>(p) - static_cast<long>(k) - (wordShorter ? 1 : 0);
    if (value < 0 || static_cast<size_t>(value) >= word.size() || value > 0x7FFF) continue;
    positions.push_back(static_cast<int16_t>(value));
  }
  return positions;
}

XHyphenatedWordRef O_Wrapper::Hyphenate(const String& word, int16_t language, int16_t maxLeading) {
  HqGuard guard(GetLinguMutex());
  if (!Prepare(language) || impl_.LastHyph == nullptr) return nullptr;
  char* text = nullptr;
  const uint16_t n = impl_.LastHyph(word.c_str(), options_.HyphMinLeading, options_.HyphMinTrailing, &text);
  if (n == 0) return nullptr;
  String hyphenated;
  const bool hasText = text != nullptr && ReadSingleText(text, word, hyphenated);
  if (text != nullptr && !hasText) return nullptr;
  // A count past the word, or a break past the line's end, is no break.
  if (n > (hasText ? hyphenated.size() : word.size())) return nullptr;
  if (n - 1 >= maxLeading) return nullptr;
  const int hyphenationPos = hasText && hyphenated.size() > word.size() ? n - 2 : n - 1;
  if (hyphenationPos < 0) return nullptr;
  const HqString word16 = StringToHqString(word);
  XAlternativeSpellingRef alternative;
  if (hasText)
    alternative = XAlternativeSpellingRef(static_cast<XAlternativeSpelling*>(new AlternativeSpelling(
        word16, 0, 0, HqString(), StringToHqString(hyphenated), static_cast<int16_t>(n - 1))));
  return XHyphenatedWordRef(static_cast<XHyphenatedWord*>(new HyphenatedWord(
      word16, language, static_cast<int16_t>(hyphenationPos),
      hasText ? StringToHqString(hyphenated) : word16, static_cast<int16_t>(n - 1), alternative)));
}

XAlternativeSpellingRef O_Wrapper::QueryAlternativeSpelling(const String& word, int16_t language,
                                                            int16_t index) {
  HqGuard guard(GetLinguMutex());
  // The letters after the index must be a count the add-in can take.
  const long trailing = static_cast<long>(word.size()) - index - 1;
  if (trailing < 0 || trailing > std::numeric_limits<int16_t>::max()) return nullptr;
  if (!Prepare(language) || impl_.LastHyph == nullptr) return nullptr;
  char* text = nullptr;
  const uint16_t n = impl_.LastHyph(word.c_str(), 1, static_cast<int16_t>(trailing), &text);
  String hyphenated;
  if (!ReadSingleText(text, word, hyphenated)) return nullptr;
  if (n > hyphenated.size()) return nullptr;
  return XAlternativeSpellingRef(static_cast<XAlternativeSpelling*>(
      new AlternativeSpelling(StringToHqString(word), 0, 0, HqString(), StringToHqString(hyphenated),
                              static_cast<int16_t>(n - 1))));
}

Sequence<HqString> O_Wrapper::GetMeaningTexts(const String& word, int16_t language) {
  HqGuard guard(GetLinguMutex());
  if (!Prepare(language) || impl_.LookUp == nullptr) return {};
  char* list = nullptr;
  if (impl_.LookUp(word.c_str(), &list) == 0) return {};
  return ToHqStrings(ReadTextList(list, kAddinMaxMeanings));
}

Sequence<XMeaningRef> O_Wrapper::GetMeanings(const String& word, int16_t language) {
  HqGuard guard(GetLinguMutex());
  Sequence<XMeaningRef> meanings;
  const Sequence<HqString> texts = GetMeaningTexts(word, language);
  const MeaningFactory factory = meaningFactory.load();
  if (factory == nullptr) return meanings;
  for (const HqString& text : texts) {
    XMeaningRef meaning = factory(text, word, language);
    if (meaning.is()) meanings.push_back(meaning);
  }
  return meanings;
}

Sequence<HqString> O_Wrapper::GetSynonyms(const String& word, int16_t language, const String& meaning) {
  HqGuard guard(GetLinguMutex());
  if (!Prepare(language) || impl_.LookUp == nullptr) return {};
  char* list = nullptr;
  if (impl_.LookUp(word.c_str(), &list) == 0) return {};
  const std::vector<String> meanings = ReadTextList(list, kAddinMaxMeanings);
  size_t m = 0;
  while (m < meanings.size() && meanings[m] != meaning) ++m;
  if (m == meanings.size() || impl_.Synonyme == nullptr) return {};
  list = nullptr;
  if (impl_.Synonyme(static_cast<int16_t>(m), &list) == 0) return {};
  return ToHqStrings(ReadTextList(list, kAddinMaxSynonyms));
}
