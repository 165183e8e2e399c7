#include "component/kob_wrapper.h"

#include <atomic>
#include <cstring>
#include <new>

#include "component/helpers.h"
#include "component/lingu_mutex.h"
#include "component/options.h"
#include "component/results.h"
#include "engine/proof/app_table.h"
#include "engine/proof/database.h"
#include "engine/proof/error_record.h"
#include "engine/proof/string_list.h"
#include "engine/proof/word_call.h"

namespace {

struct KobRow {
  uint16_t language;
  uint8_t engineLanguage;
  uint16_t dialect;
  uint16_t option;
  const char* lexicon;
  const char* hyphenation;
};

constexpr KobRow kKobRows[KOB_Wrapper::kRows] = {
    {0x0407, 6, 0x80, 0x80, "49-ospell.dat", "49-ohyph.dat"},
    {0x0409, 16, 0x80, 0x80, "01-spell.dat", "01-hyph.dat"},
    {0x040C, 5, 0x80, 0x20, "33-spell.dat", "33-hyph.dat"},
    // Swiss German is the German lexicon's national variant 0x40 (ß written
    // ss); it has one dialect (asked for with the dialect word 0x40, every
    // word call would fail and every word would pass).
    {0x0807, 6, 0x80, 0x40, "49-ospell.dat", "49-ohyph.dat"},
    // The engine's English has one dialect; British spelling is its
    // national variant 0x40 (asked for with the dialect word 0x40, every
    // word call would fail).
    {0x0809, 16, 0x80, 0x40, "44-spell.dat", "44-hyph.dat"},
    {0x0410, 9, 0x80, 0x80, "39-spell.dat", "39-hyph.dat"},
    {0x040A, 8, 0x80, 0x80, "34-spell.dat", "34-hyph.dat"},
    {0x0816, 12, 0x80, 0x80, "03-spell.dat", "03-hyph.dat"},
    // Brazilian Portuguese has a lexicon of its own, in the engine's one
    // Portuguese dialect (asked for with the dialect word 0x40, every word
    // call would fail).
    {0x0416, 12, 0x80, 0x80, "55-spell.dat", "55-hyph.dat"},
    {0x0405, 1, 0x80, 0x80, "42-spell.dat", "42-hyph.dat"},
    {0x0408, 15, 0x80, 0x80, "30-spell.dat", "30-hyph.dat"},
    {0x0419, 2, 0x80, 0x80, "07-spell.dat", "07-hyph.dat"},
    {0x0406, 10, 0x80, 0x80, "45-spell.dat", "45-hyph.dat"},
    {0x0413, 11, 0x80, 0x80, "31-spell.dat", "31-hyph.dat"},
    {0x041D, 7, 0x80, 0x80, "46-spell.dat", "46-hyph.dat"},
    {0x040B, 14, 0x80, 0x80, "35-spell.dat", "35-hyph.dat"},
    {0x0414, 13, 0x80, 0x80, "47-spell.dat", "47-hyph.dat"},
    // Bokmaal and nynorsk share one lexicon, nynorsk its national variant
    // 0x40 (as British English); nynorsk has its own hyphenation file.
    {0x0814, 13, 0x80, 0x40, "47-spell.dat", "47n-hyph.dat"},
    {0x0436, 17, 0x80, 0x80, "31b-spell.dat", "31b-hyph.dat"},
    {0x0403, 3, 0x80, 0x80, "34c-spell.dat", "34c-hyph.dat"},
    {0x040E, 4, 0x80, 0x80, "36-spell.dat", "36-hyph.dat"},
    {0x0415, 18, 0x80, 0x80, "48-spell.dat", "48-hyph.dat"},
};

struct StatusRow {
  uint16_t language;
  int16_t status;
};

// The status of every language, probed once per process; this order is the
// order of the supported-language list.
StatusRow statusRows[23] = {
    {255, KOB_Wrapper::kNotProbed},    {0x0407, KOB_Wrapper::kNotProbed}, {0x0807, KOB_Wrapper::kNotProbed},
    {0x0409, KOB_Wrapper::kNotProbed}, {0x0809, KOB_Wrapper::kNotProbed}, {0x040C, KOB_Wrapper::kNotProbed},
    {0x0410, KOB_Wrapper::kNotProbed}, {0x040A, KOB_Wrapper::kNotProbed}, {0x0816, KOB_Wrapper::kNotProbed},
    {0x0416, KOB_Wrapper::kNotProbed}, {0x0406, KOB_Wrapper::kNotProbed}, {0x0413, KOB_Wrapper::kNotProbed},
    {0x041D, KOB_Wrapper::kNotProbed}, {0x040B, KOB_Wrapper::kNotProbed}, {0x0414, KOB_Wrapper::kNotProbed},
    {0x0814, KOB_Wrapper::kNotProbed}, {0x0405, KOB_Wrapper::kNotProbed}, {0x0408, KOB_Wrapper::kNotProbed},
    {0x0419, KOB_Wrapper::kNotProbed}, {0x0436, KOB_Wrapper::kNotProbed}, {0x0403, KOB_Wrapper::kNotProbed},
    {0x040E, KOB_Wrapper::kNotProbed}, {0x0415, KOB_Wrapper::kNotProbed},
};

// Path settings: the engines' data files, and the library's own directory.
constexpr int kDataPathKey = 0x54;
constexpr int kLibraryPathKey = 0x3b;
constexpr const char* kLibraryFile = "liblingu.so";

// At most this many proposal batches (the engine keeps at most 20 proposals).
constexpr int kMaxProposalRounds = 16;

enum SpecSlot { kLexicon, kHyphenation, kModule, kMorph };

void AppendList(Sequence<HqString>& out, const PrStringList* list) {
  if (list == nullptr) return;
  for (uint16_t slot = 0; slot < list->slotCount; ++slot) {
    const unsigned char* text = lingu::instance_proof::string_list_text(list, slot);
    if (text != nullptr) out.push_back(StringToHqString(reinterpret_cast<const char*>(text)));
  }
}

}  // namespace

namespace {

// A row search over a fixed table with the last answer kept (the language
// and its row in one word, so that threads see both or neither): a run
// asks for the same language at every word.
template <class Rows>
int16_t RowOf(const Rows& rows, int16_t count, int16_t language, std::atomic<uint32_t>& last) {
  const auto wanted = static_cast<uint16_t>(language);
  const uint32_t seen = last.load(std::memory_order_relaxed);
  if (seen != ~uint32_t{0} && (seen >> 16) == wanted) return static_cast<int16_t>(seen & 0xFFFF);
  for (int16_t row = 0; row < count; ++row) {
    if (rows[row].language == wanted) {
      last.store((uint32_t{wanted} << 16) | static_cast<uint16_t>(row), std::memory_order_relaxed);
      return row;
    }
  }
  return -1;
}

}  // namespace

int16_t GetKobLanguagePos(int16_t language) {
  static std::atomic<uint32_t> last{~uint32_t{0}};
  return RowOf(kKobRows, KOB_Wrapper::kRows, language, last);
}

int16_t GetKobLangStatusPos(int16_t language) {
  static std::atomic<uint32_t> last{~uint32_t{0}};
  return RowOf(statusRows, 23, language, last);
}

KOB_Wrapper& KOB_Wrapper::GetOrCreate() {
  HqGuard lingu(GetLinguMutex());
  HqGuard kob(GetKobMutex());
  // Never destroyed: the engine keeps its application and databases open
  // until the process ends.
  static KOB_Wrapper* wrapper = new KOB_Wrapper();
  return *wrapper;
}

KOB_Wrapper::KOB_Wrapper() : options_(LinguOptions::GetOrCreate()) {
  std::memset(dbIds_, 255, sizeof dbIds_);
  OpenApp();
}

int32_t KOB_Wrapper::OpenApp() {
  HqGuard kob(GetKobMutex());
  if (app_ == nullptr) app_ = new _PR_APP_IO{};
  app_->flags = 0;
  lastResult_ = PRapp(app_, 1, 0);
  if (lastResult_ == lingu::kPrDone) appId_ = app_->appId;
  return lastResult_;
}

bool KOB_Wrapper::SetSpec(_SLFSPEC*& spec, const char* file, int pathKey) {
  if (spec == nullptr) spec = new _SLFSPEC{};
  const String directory = GetPathToKeyModule(file, true, pathKey);
  // A file that is not on its path, or a directory the record cannot hold,
  // makes the file unusable: the engine is never left to open a bare name
  // from the current directory.
  if (directory.empty() || directory.size() >= sizeof spec->path) return false;
  std::memcpy(spec->path, directory.c_str(), directory.size() + 1);
  const size_t length = std::strlen(file);
  char* name = new (std::nothrow) char[length + 1];
  if (name == nullptr) return spec->name != nullptr;
  std::memcpy(name, file, length + 1);
  delete[] spec->name;
  spec->name = name;
  return true;
}

int32_t KOB_Wrapper::OpenDB(uint16_t row) {
  HqGuard kob(GetKobMutex());
  if (row >= kRows) return lingu::kPrBadCall;
  const KobRow& r = kKobRows[row];
  _PR_DB_IO*& db = databases_[row];
  if (db == nullptr) db = new _PR_DB_IO{};
  db->appId = appId_;
  db->request = 2;
  db->language = r.engineLanguage;
  db->dialectAsked = static_cast<int16_t>(r.dialect);
  db->optionsAsked = static_cast<int16_t>(r.option);
  db->cacheBytes = 8192;
  _SLFSPEC** specs = specs_[row];
  if (!SetSpec(specs[kLexicon], r.lexicon, kDataPathKey)) {
    lastResult_ = lingu::kPrResourceFailure;
    return lastResult_;
  }
  db->lexicon = specs[kLexicon];
  // Without its hyphenation file the language still spells.
  if (SetSpec(specs[kHyphenation], r.hyphenation, kDataPathKey)) {
    db->hyphenation = specs[kHyphenation];
  } else {
    db->hyphenation = nullptr;
    db->request = 0;
  }
  if (r.engineLanguage == 14 || r.engineLanguage == 4 || r.engineLanguage == 18) {
    const char* morph = r.engineLanguage == 14 ? "35-morph.dat" : r.engineLanguage == 4 ? "36-morph.dat" : "48-morph.dat";
    SetSpec(specs[kModule], kLibraryFile, kLibraryPathKey);
    if (!SetSpec(specs[kMorph], morph, kDataPathKey)) {
      lastResult_ = lingu::kPrResourceFailure;
      return lastResult_;
    }
    if (r.engineLanguage == 14) {
      db->finnishModule = specs[kModule];
      db->finnishMorph = specs[kMorph];
    } else {
      db->hungarianModule = specs[kModule];
      db->hungarianMorph = specs[kMorph];
    }
  }
  db->special[0] = 0;
  db->special[1] = 0;
  db->special[2] = 0;
  db->special[3] = 255;
  db->special[4] = 0;
  db->extraByte = 1;
  db->extraWord = 30;
  db->numberFormat = 6;
  lastResult_ = PRdb(db, 1, 0);
  // A warning (options narrowed to what the data offer) still opens it.
  if (lastResult_ == lingu::kPrWarning) lastResult_ = lingu::kPrDone;
  if (lastResult_ == lingu::kPrDone) dbIds_[row] = db->dbId;
  return lastResult_;
}

int16_t KOB_Wrapper::CheckPotLangStatus(int16_t language) {
  HqGuard kob(GetKobMutex());
  if (language == kLanguageNone) return 1;
  const int16_t statusPos = GetKobLangStatusPos(language);
  if (statusPos < 0) return 0;
  StatusRow& status = statusRows[statusPos];
  if (status.status != kNotProbed) return status.status;
  const int16_t row = GetKobLanguagePos(language);
  if (row < 0) return 0;
  lastResult_ = OpenDB(static_cast<uint16_t>(row));
  status.status = lastResult_ == lingu::kPrDone ? 1 : 0;
  return status.status;
}

bool KOB_Wrapper::IsSuppLang(int16_t language) {
  // A language's status is probed once and kept: one found supported is
  // answered without the lock and the table search (the services ask at
  // every word).
  if (language == lastSupported_.load(std::memory_order_relaxed)) return true;
  // CheckPotLangStatus takes the proofing wrapper's lock.
  const bool supported = CheckPotLangStatus(language) == 1;
  if (supported) lastSupported_.store(language, std::memory_order_relaxed);
  return supported;
}

const Sequence<int16_t>& KOB_Wrapper::GetSuppLang() {
  HqGuard kob(GetKobMutex());
  if (supported_.empty())
    for (const StatusRow& row : statusRows)
      if (CheckPotLangStatus(static_cast<int16_t>(row.language)) == 1)
        supported_.push_back(static_cast<int16_t>(row.language));
  return supported_;
}

const HqString& KOB_Wrapper::GetSuppLangIdentifier(int16_t) {
  HqGuard kob(GetKobMutex());
  return identifier_;
}

int32_t KOB_Wrapper::PrepareWord(const String& word, int16_t language) {
  HqGuard kob(GetKobMutex());
  const int16_t row = GetKobLanguagePos(language);
  if (wordBlock_ == nullptr) {
    wordBlock_ = new _PR_WORD_IO{};
    wordBlock_->workBlock = new unsigned char[kPrWorkBlockSize]();
    wordBlock_->word = wordBuffer_;
    wordBlock_->appId = appId_;
    wordBlock_->dbId = 255;
    wordBlock_->splitPunctuation = 1;
    lastResult_ = 0;
  }
  wordBlock_->dbId = row < 0 ? 255 : dbIds_[row];
  const size_t length = std::min(word.size(), static_cast<size_t>(kWordBuffer - 1));
  std::memcpy(wordBuffer_, word.data(), length);
  wordBuffer_[length] = 0;
  return lastResult_;
}

int16_t KOB_Wrapper::GetSpellFailure(const String& word, int16_t language) {
  HqGuard kob(GetKobMutex());
  PrepareWord(word, language);
  lastResult_ = PRword(wordBlock_, 3, 0);
  lastCheckFailed_ = lastResult_ == lingu::kPrResourceFailure || lastResult_ == lingu::kPrBadCall;
  if (lastResult_ != lingu::kPrErrorsAttached || wordBlock_->errorList == nullptr) return -1;
  return wordBlock_->errorList->ruleClass == 3 ? 3 : 4;
}

XSpellAlternativesRef KOB_Wrapper::GetProposals(const String& word, int16_t language, bool check) {
  HqGuard kob(GetKobMutex());
  if (check) {
    PrepareWord(word, language);
    lastResult_ = PRword(wordBlock_, 3, 0);
  }
  if (lastResult_ != lingu::kPrErrorsAttached || wordBlock_ == nullptr || wordBlock_->errorList == nullptr)
    return nullptr;
  return BuildProposals(word, language);
}

XSpellAlternativesRef KOB_Wrapper::BuildProposals(const String& word, int16_t language) {
  const _PR_ERROR* first = wordBlock_->errorList;
  const int16_t failure = first->ruleClass == 3 ? 3 : 4;
  Ref<SpellAlternatives> answer(new SpellAlternatives());
  answer->setWordLanguage(StringToHqString(word), language);
  answer->setFailureType(failure);
  Sequence<HqString> proposals;
  AppendList(proposals, first->alternatives);
  if (failure == 3) {
    answer->setAlternatives(proposals, language);
    return XSpellAlternativesRef(answer);
  }
  wordBlock_->listFull = 0;
  lastResult_ = PRword(wordBlock_, 8, 0);
  if (lastResult_ == lingu::kPrDone || lastResult_ == 240) {
    for (int round = 0; lastResult_ == 240 && round < kMaxProposalRounds; ++round)
      lastResult_ = PRword(wordBlock_, 8, 64);
    AppendList(proposals, wordBlock_->resultList);
    answer->setAlternatives(proposals, language);
  } else if (lastResult_ == lingu::kPrWarning && wordBlock_->status.errorNumber == lingu::kPrErrNothingFound) {
    answer->setAlternatives(proposals, language);
  }
  return XSpellAlternativesRef(answer);
}

bool KOB_Wrapper::RunHyphenation(const String& word, int16_t language, String& changed) {
  PrepareWord(word, language);
  lastResult_ = PRword(wordBlock_, 7, 0);
  // The Finnish module answers with its masks and the class "errors
  // attached": the breaks are there, the call succeeded.
  if (lastResult_ != lingu::kPrDone && lastResult_ != lingu::kPrErrorsAttached) return false;
  const char* text = reinterpret_cast<const char*>(wordBlock_->changedSpelling);
  changed.assign(text, strnlen(text, sizeof wordBlock_->changedSpelling));
  // The engine may report the word itself as its changed spelling: that is
  // no change.
  if (changed == reinterpret_cast<const char*>(wordBuffer_)) changed.clear();
  return true;
}

namespace {
// Options are stored unbounded; a break position lies within a 64-letter mask.
int16_t Clamped(int16_t value) { return value < 0 ? 0 : value > 64 ? 64 : value; }
}  // namespace

XHyphenatedWordRef KOB_Wrapper::Hyphenate(const String& word, int16_t language, int16_t maxLeading) {
  HqGuard kob(GetKobMutex());
  if (word.empty()) return nullptr;
  String changed;
  if (!RunHyphenation(word, language, changed)) return nullptr;
  const int16_t minLeading = Clamped(options_.HyphMinLeading);
  const int16_t minTrailing = Clamped(options_.HyphMinTrailing);
  const String prepared(reinterpret_cast<const char*>(wordBuffer_));
  const int wordLength = static_cast<int>(std::min<size_t>(word.size(), 64));
  auto allowed = [&](int16_t pos) { return pos >= minLeading - 1 && pos >= 0 && pos < maxLeading; };
  int16_t altPos = -1;
  if (!changed.empty()) {
    altPos = kobmask::GetPreviousHyphenPos(static_cast<int16_t>(changed.size() - minTrailing - 1),
                                           wordBlock_->changedMask.bits);
    if (!allowed(altPos)) altPos = -1;
  }
  int16_t wordPos = kobmask::GetPreviousHyphenPos(
      static_cast<int16_t>(std::min(wordLength - minTrailing - 1, maxLeading - 1)), wordBlock_->hyphenMask.bits);
  if (!allowed(wordPos)) wordPos = -1;
  if (altPos < 0 && wordPos < 0) return nullptr;
  const HqString caller = StringToHqString(word);
  if (wordPos > altPos)
    return XHyphenatedWordRef(
        new HyphenatedWord(caller, language, wordPos, StringToHqString(prepared), wordPos, nullptr));
  int16_t q = static_cast<int16_t>(altPos - 1);
  int16_t p = kobmask::GetAltSpellingPos(q, prepared, changed, wordBlock_->changedMask.bits);
  if (p < 0) p = kobmask::GetAltSpellingPos(q = altPos, prepared, changed, wordBlock_->changedMask.bits);
  if (p < 0) p = kobmask::GetAltSpellingPos(++q, prepared, changed, wordBlock_->changedMask.bits);
  // No break of the word matches the changed spelling's: the break is
  // handed out at the changed spelling's position rather than as -1.
  if (p < 0) p = altPos;
  XAlternativeSpellingRef alternative = kobmask::BuildAltSpelling(q, prepared, altPos, changed);
  return XHyphenatedWordRef(
      new HyphenatedWord(caller, language, p, StringToHqString(changed), altPos, alternative));
}

XAlternativeSpellingRef KOB_Wrapper::QueryAlternativeSpelling(const String& word, int16_t language,
                                                              int16_t index) {
  HqGuard kob(GetKobMutex());
  if (index >= 64 || index < 0) return nullptr;
  String changed;
  if (!RunHyphenation(word, language, changed) || changed.empty()) return nullptr;
  const String prepared(reinterpret_cast<const char*>(wordBuffer_));
  const int16_t p = kobmask::GetAltSpellingPos(index, prepared, changed, wordBlock_->changedMask.bits);
  if (p < 0) return nullptr;
  return kobmask::BuildAltSpelling(index, prepared, p, changed);
}

XPossibleHyphensRef KOB_Wrapper::GetPossibleHyphens(const String& word, int16_t language) {
  HqGuard kob(GetKobMutex());
  String changed;
  if (!RunHyphenation(word, language, changed)) return nullptr;
  return kobmask::BuildPossibleHyphens(word, wordBlock_->hyphenMask.bits, changed, wordBlock_->changedMask.bits);
}
