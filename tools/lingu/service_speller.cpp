#include "tools/lingu/service_speller.h"

#include <sys/stat.h>

#include <algorithm>

#include "component/dm_wrapper.h"
#include "component/helpers.h"
#include "component/hyphenator.h"
#include "component/kob_wrapper.h"
#include "component/lingu_mutex.h"
#include "component/options.h"
#include "component/spell_checker.h"
#include "host/tools/string.h"
#include "tools/lingu/encoding.h"
#include "tools/lingu/every_language_letters.h"
#include "tools/lingu/session.h"

namespace lingu::host {
namespace {

// The word buffer of the services' engine driver holds 63 bytes; a longer
// word would be checked cut short, as another word.
constexpr size_t kLongestWord = 63;
constexpr size_t kMostProposals = 40;

std::string utf8_of(const HqString& s) { return HqStringToUtf8(s); }

Locale locale_of(const std::string& tag) {
  Locale l;
  const size_t cut = tag.find('-');
  l.Language = Utf8ToHqString(tag.substr(0, cut));
  if (cut != std::string::npos) l.Country = Utf8ToHqString(tag.substr(cut + 1));
  return l;
}

// A hyphenation text with '=' at its breaks, written with '-'.
std::string with_hyphens(const HqString& marked) {
  HqString out = marked;
  std::replace(out.begin(), out.end(), u'=', u'-');
  return utf8_of(out);
}

// The breaks of a text with '=' marks as a mask over its letters.
HyphenMask mask_of(const HqString& marked) {
  HyphenMask mask{};
  int letters = 0;
  for (char16_t c : marked) {
    if (c != u'=') {
      ++letters;
      continue;
    }
    const int at = letters - 1;
    if (at >= 0 && at < 64) mask.bits[at / 32] |= 0x80000000u >> (at % 32);
  }
  return mask;
}

HqString without_marks(const HqString& marked) {
  HqString out;
  for (char16_t c : marked)
    if (c != u'=') out.push_back(c);
  return out;
}

}  // namespace

bool services_serve(const LanguageFiles& files, bool hyphenation) {
  if (files.language == 4 || files.language == 18) return false;   // code page 4250
  // German compounds.
  return !(hyphenation && files.language == 6);
}

int16_t language_number(const std::string& tag) {
  return static_cast<int16_t>(LocaleToLanguage(locale_of(tag)));
}

ServiceSpeller::ServiceSpeller()
    : services_(GetLinguMutex()), proofing_(GetKobMutex()), german_(GetDmMutex()) {}

std::unique_ptr<ServiceSpeller> ServiceSpeller::open(ComponentHost& host, const LanguageFiles& files,
                                                     std::string& error) {
  std::unique_ptr<ServiceSpeller> s(new ServiceSpeller());
  SetEveryLanguageLetters(every_language_letters);
  s->locale_ = locale_of(files.tag);
  s->language_ = language_number(files.tag);
  s->engine_ = &KOB_Wrapper::GetOrCreate();
  // The session remembers every verdict: the services' word caches would
  // be filled word by word and never asked for a word again.
  s->engine_->GetSpellCache().SetEnabled(false);
  DM_Wrapper::GetOrCreate().GetSpellCache().SetEnabled(false);
  s->speller_ = XSpellChecker1Ref(host.service(SpellChecker::kServiceName));
  s->hyphenator_ = XHyphenator1Ref(host.service(HyphenatorVek::kServiceName));
  s->possible_ = XPossibleHyphensSupplierRef(s->hyphenator_);
  const XDictionaryListRef list(host.service(u"com.zel.vorn.linguistic.DictionaryList"));
  if (!s->speller_.is() || !s->hyphenator_.is() || !s->possible_.is() || !list.is()) {
    error = "the spell checker and hyphenation services are not available";
    return nullptr;
  }
  s->speller_->setDictionaryList(list);
  s->own_ = dynamic_cast<SpellChecker*>(s->speller_.get());
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<unsigned char>(b);
    s->wide_[b] = byte < 0x80 ? byte : Cp1252ToUnicode(byte);
    // The service's own conversion of each character.
    s->narrowable_[b] = SpellChar(s->wide_[b], s->narrow_[b]);
  }
  s->hyphenator_->setDictionaryList(list);
  std::string dir = host.settings().dataDir;
  if (dir.empty() || dir.back() != '/') dir += '/';
  // The first status query opens the language's database.
  if (!s->speller_->hasLanguage(s->language_)) {
    error = "opening " + dir + files.lexicon + " through the spell checker service failed: class " +
            std::to_string(KOB_Wrapper::GetOrCreate().LastResult());
    return nullptr;
  }
  s->hyphenationFile_ = dir + files.hyphenation;
  struct stat st;
  s->hyphenationFound_ = stat(s->hyphenationFile_.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  return s;
}

WordChecker::Verdict ServiceSpeller::check(const std::string& word, bool withProposals) {
  Verdict v;
  // The engine's own answer for a word longer than any it holds: wrong,
  // without proposals.
  if (word.size() > kLongestWord) {
    v.kind = Kind::kWrong;
    return v;
  }
  // Windows-1252 to the services' text and to the spell checker's 8-bit
  // form in one pass: no allocation per word.
  const size_t n = word.size();
  char16_t wide[kLongestWord];
  char narrow[kLongestWord];
  bool narrowed = own_ != nullptr;
  for (size_t i = 0; i < n; ++i) {
    const auto byte = static_cast<unsigned char>(word[i]);
    wide[i] = wide_[byte];
    narrow[i] = narrow_[byte];
    narrowed = narrowed && narrowable_[byte];
  }
  text_.assign(wide, n);
  const HqString& text = text_;
  KOB_Wrapper& engine = *engine_;
  engine.ResetCheckFailed();
  bool valid;
  if (narrowed) {
    spellText_.assign(narrow, n);
    valid = own_->isValidSpellText(text, spellText_, language_);
  } else {
    valid = speller_->isValid(text, language_);
  }
  if (engine.LastCheckFailed()) {
    v.kind = Kind::kFailure;
    v.failure = "the proofing engine could not check the word (class " +
                std::to_string(engine.LastResult()) + ")";
    return v;
  }
  if (valid) return v;
  v.kind = Kind::kWrong;
  // The built-in engine's check (no add-in speller chosen) for this
  // language alone has searched the positive dictionaries of the list for
  // the word before it answered wrong.
  const LinguOptions& options = LinguOptions::GetOrCreate();
  v.dictionariesSearched = options.OtherLinguIndex < 0 && !options.IsSpellInAllLanguages;
  // The kind of error decides whether an all-capital word stands; the
  // proposals come with it. Without proposals the built-in engine's verdict
  // says it (the user dictionaries have had their say in isValid): a
  // capitalisation error is a word the engine knows with other capitals.
  if (!withProposals && !all_capitals(word)) return v;
  // German may go to the outside German engine instead.
  const bool german = language_ == 0x0407 || language_ == 0x0807;
  if (!withProposals && !german && options.OtherLinguIndex < 0) {
    if (engine.GetSpellFailure(word, language_) == 3) v.kind = Kind::kCapitalisation;
    return v;
  }
  const XSpellAlternativesRef answer = speller_->spell(text, language_);
  if (!answer.is()) return v;
  if (answer->getFailureType() == 3) v.kind = Kind::kCapitalisation;
  if (!withProposals) return v;
  for (const HqString& p : answer->getAlternatives()) {
    const std::string proposal = HqStringToString(p);
    if (proposal.empty() || v.proposals.size() >= kMostProposals) continue;
    if (std::find(v.proposals.begin(), v.proposals.end(), proposal) == v.proposals.end())
      v.proposals.push_back(proposal);
  }
  return v;
}

WordChecker::Breaks ServiceSpeller::hyphenate(const std::string& word) {
  Breaks b;
  if (!hyphenationFound_) {
    b.kind = Breaks::Kind::kUnavailable;
    return b;
  }
  if (word.size() > static_cast<size_t>(kPdWordLength)) {
    b.kind = Breaks::Kind::kFailure;
    b.failure = "longer than " + std::to_string(kPdWordLength) + " letters";
    return b;
  }
  const HqString text = StringToHqString(word);
  const XPossibleHyphensRef p = possible_->createPossibleHyphens(text, locale_);
  // The service serves the language and takes the word: no answer means
  // that the engine's hyphenation call failed.
  if (!p.is()) {
    b.kind = Breaks::Kind::kFailure;
    b.failure = "the hyphenation service failed (class " +
                std::to_string(KOB_Wrapper::GetOrCreate().LastResult()) + ")";
    return b;
  }
  const HqString marked = p->getPossibleHyphens();
  // The word's own breaks are written into the word as given (its
  // typographic apostrophe kept); a word whose spelling changes at a break
  // is printed as the word, then the changed spelling with its breaks.
  if (without_marks(marked) == text)
    b.mask = mask_of(marked);
  else
    b.marked = to_utf8(word) + ": " + with_hyphens(marked);
  return b;
}

WordChecker::Breaks ServiceSpeller::hyphenate_before(const std::string& word, int maxLeading) {
  Breaks b = hyphenate(word);
  if (b.kind != Breaks::Kind::kDone) return b;
  const HqString text = StringToHqString(word);
  const int16_t most = static_cast<int16_t>(std::clamp(maxLeading, 0, 32767));
  const XHyphenatedWordRef h = hyphenator_->hyphenate(text, language_, most);
  b.mask = HyphenMask{};
  b.marked.clear();
  if (!h.is()) return b;
  const HqString broken = h->getHyphenatedWord();
  const int16_t at = h->getHyphenPos();
  if (at < 0 || static_cast<size_t>(at) + 1 >= broken.size()) return b;
  if (broken == text && at < 64) {
    b.mask = HyphenMask{};
    b.mask.bits[at / 32] = 0x80000000u >> (at % 32);
    b.marked.clear();
    return b;
  }
  b.marked = to_utf8(word) + ": " + utf8_of(broken.substr(0, static_cast<size_t>(at) + 1)) + "-" +
             utf8_of(broken.substr(static_cast<size_t>(at) + 1));
  return b;
}

}  // namespace lingu::host
