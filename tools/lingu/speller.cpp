#include "tools/lingu/speller.h"

#include <algorithm>
#include <cstring>

#include "engine/proof/app_table.h"
#include "engine/proof/database.h"
#include "engine/proof/error_record.h"
#include "engine/proof/string_list.h"
#include "engine/proof/word_call.h"
#include "engine/support/files.h"
#include "tools/lingu/breaks.h"

namespace lingu::host {
namespace {

const LanguageFiles kLanguages[] = {
    {"en-US", 16, 128, "01-spell.dat", "01-hyph.dat"},
    {"en-GB", 16, 64, "44-spell.dat", "44-hyph.dat"},
    {"fr-FR", 5, 0x20, "33-spell.dat", "33-hyph.dat"},
    {"de-DE", 6, 128, "49-ospell.dat", "49-ohyph.dat"},
    {"hu-HU", 4, 128, "36-spell.dat", "36-hyph.dat", "36-morph.dat"},
    {"pl-PL", 18, 128, "48-spell.dat", "48-hyph.dat", "48-morph.dat"},
    {"fi-FI", 14, 128, "35-spell.dat", "35-hyph.dat", "35-morph.dat"},
    {"it-IT", 9, 128, "39-spell.dat", "39-hyph.dat"},
    {"ca-ES", 3, 128, "34c-spell.dat", "34c-hyph.dat"},
    {"es-ES", 8, 128, "34-spell.dat", "34-hyph.dat"},
    {"pt-PT", 12, 128, "03-spell.dat", "03-hyph.dat"},
    {"pt-BR", 12, 128, "55-spell.dat", "55-hyph.dat"},
    {"el-GR", 15, 128, "30-spell.dat", "30-hyph.dat"},
    {"cs-CZ", 1, 128, "42-spell.dat", "42-hyph.dat"},
    {"ru-RU", 2, 128, "07-spell.dat", "07-hyph.dat"},
    {"da-DK", 10, 128, "45-spell.dat", "45-hyph.dat"},
    {"nl-NL", 11, 128, "31-spell.dat", "31-hyph.dat"},
    {"sv-SE", 7, 128, "46-spell.dat", "46-hyph.dat"},
    // Bokmaal and nynorsk share one lexicon: its first and second dialect.
    {"nb-NO", 13, 128, "47-spell.dat", "47-hyph.dat"},
    {"nn-NO", 13, 64, "47-spell.dat", "47n-hyph.dat"},
    // de-DE and de-CH share one lexicon and one hyphenation file.
    {"de-CH", 6, 64, "49-ospell.dat", "49-ohyph.dat"},
};

// Further names of the tags above (after the lower-casing of `lower`).
struct LanguageAlias {
  const char* name;
  const char* tag;
};
const LanguageAlias kAliases[] = {
    {"it", "it-IT"},       {"italian", "it-IT"}, {"ca", "ca-ES"},     {"catalan", "ca-ES"},
    {"da", "da-DK"},       {"danish", "da-DK"},  {"nl", "nl-NL"},     {"dutch", "nl-NL"},
    {"sv", "sv-SE"},       {"swedish", "sv-SE"}, {"nb", "nb-NO"},     {"no", "nb-NO"},
    {"no-no", "nb-NO"},    {"bokmal", "nb-NO"},  {"norwegian", "nb-NO"}, {"nn", "nn-NO"},
    {"nynorsk", "nn-NO"},
    {"es", "es-ES"},       {"spanish", "es-ES"},  {"pt", "pt-PT"},     {"portuguese", "pt-PT"},
    {"brazilian", "pt-BR"},    {"el", "el-GR"},     {"greek", "el-GR"},
    {"cs", "cs-CZ"},       {"czech", "cs-CZ"},   {"ru", "ru-RU"},     {"russian", "ru-RU"},
};

std::string lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c == '_') c = '-';
  }
  return s;
}

std::string failure_text(const char* what, const _PR_STATUS& status) {
  return std::string(what) + " failed: class " + std::to_string(status.statusClass) + ", error " +
         std::to_string(status.errorNumber) + ", function " + std::to_string(status.functionId);
}

void add_unique(std::vector<std::string>& list, const std::string& text) {
  if (text.empty() || list.size() >= 40) return;
  if (std::find(list.begin(), list.end(), text) == list.end()) list.push_back(text);
}

void add_list(std::vector<std::string>& out, const PrStringList* list) {
  if (list == nullptr) return;
  for (uint16_t slot = 0; slot < list->slotCount; ++slot) {
    const unsigned char* text = lingu::instance_proof::string_list_text(list, slot);
    if (text != nullptr) add_unique(out, reinterpret_cast<const char*>(text));
  }
}

}  // namespace

const LanguageFiles* language_of(const std::string& tag) {
  const std::string t = lower(tag);
  if (t == "en" || t == "en-us" || t == "us" || t == "american") return &kLanguages[0];
  if (t == "en-gb" || t == "gb" || t == "en-uk" || t == "british") return &kLanguages[1];
  if (t == "fr" || t == "fr-fr" || t == "french") return &kLanguages[2];
  if (t == "de" || t == "de-de" || t == "german") return &kLanguages[3];
  if (t == "hu-hu" || t == "hu" || t == "hungarian") return &kLanguages[4];
  if (t == "pl-pl" || t == "pl" || t == "polish") return &kLanguages[5];
  if (t == "fi-fi" || t == "fi" || t == "finnish") return &kLanguages[6];
  std::string wanted = t;
  for (const LanguageAlias& alias : kAliases)
    if (t == alias.name) wanted = lower(alias.tag);
  for (const LanguageFiles& files : kLanguages)
    if (wanted == lower(files.tag)) return &files;
  return nullptr;
}

const char* without_data(const std::string& tag) {
  const std::string t = lower(tag);
  if (t == "af-za" || t == "af" || t == "afrikaans")
    return "no data is built for af-ZA: Debian has no Afrikaans word list of independent origin";
  return nullptr;
}

std::vector<std::string> language_names() {
  std::vector<std::string> names;
  for (const LanguageFiles& files : kLanguages) {
    std::string tag = files.tag;
    std::replace(tag.begin(), tag.end(), '-', '_');
    names.push_back(tag);
    const std::string shortName = tag.substr(0, tag.find('_'));
    if (language_of(shortName) == &files) names.push_back(shortName);
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

std::unique_ptr<Speller> Speller::open(const std::string& dataDir, const LanguageFiles& files,
                                       std::string& error, bool withHyphenation) {
  std::unique_ptr<Speller> s(new Speller());
  // Words cross in the host's code; for Hungarian and Polish this host
  // gives them in the engine's own code page 4250 (no conversion).
  s->app_.flags = files.language == 4 || files.language == 18 ? 1 : 0;
  if (PRapp(&s->app_, 1, 0) != kPrDone) {
    error = failure_text("opening the engine application", s->app_.status);
    return nullptr;
  }
  s->appOpen_ = true;
  std::string dir = dataDir.empty() ? std::string(".") : dataDir;
  if (dir.back() != '/') dir += '/';
  if (dir.size() >= sizeof s->lexicon_.path) {
    error = "data directory name too long: " + dataDir;
    return nullptr;
  }
  std::memcpy(s->lexicon_.path, dir.c_str(), dir.size() + 1);
  s->lexiconName_ = files.lexicon;
  s->lexicon_.name = s->lexiconName_.data();
  _PR_DB_IO& io = s->db_;
  io.appId = s->app_.appId;
  io.special[3] = 255;
  io.extraByte = 1;
  io.extraWord = 30;
  io.numberFormat = 6;
  io.language = files.language;
  s->language_ = files.language;
  io.optionsAsked = files.options;
  io.dialectAsked = files.dialect;
  io.cacheBytes = 8192;
  io.lexicon = &s->lexicon_;
  if (files.morph != nullptr) {
    std::memcpy(s->morph_.path, dir.c_str(), dir.size() + 1);
    s->morphName_ = files.morph;
    s->morph_.name = s->morphName_.data();
    if (files.language == 14)
      io.finnishMorph = &s->morph_;
    else
      io.hungarianMorph = &s->morph_;
  }
  s->hyphenationFile_ = dir + files.hyphenation;
  if (withHyphenation) {
    std::memcpy(s->hyphenation_.path, dir.c_str(), dir.size() + 1);
    s->hyphenationName_ = files.hyphenation;
    s->hyphenation_.name = s->hyphenationName_.data();
    io.request = 2;  // hyphenation wanted
    io.hyphenation = &s->hyphenation_;
  }
  const int32_t rc = PRdb(&io, 1, 0);
  if (rc != kPrDone && rc != kPrWarning) {
    error = failure_text(("opening " + dir + files.lexicon).c_str(), io.status);
    return nullptr;
  }
  s->dbOpen_ = true;
  // A dialect the language does not have would fail every word call.
  if ((io.dialectAsked & ~io.dialectsSupported) != 0) {
    error = files.tag + " has no dialect " + std::to_string(io.dialectAsked) + " (its dialect bits: " +
            std::to_string(io.dialectsSupported) + ")";
    return nullptr;
  }
  s->word_.appId = s->app_.appId;
  s->word_.dbId = io.dbId;
  s->word_.splitPunctuation = 1;
  s->word_.workBlock = s->workBlock_;
  return s;
}

Speller::~Speller() {
  PRword(&word_, 17, 0);
  if (dbOpen_) PRdb(&db_, 2, 0);
  if (appOpen_) PRapp(&app_, 2, 0);
}

std::vector<std::string> Speller::proposals(const std::string& word, const _PR_ERROR* first,
                                            bool capitalisation) {
  std::vector<std::string> out;
  if (first != nullptr) add_list(out, first->alternatives);
  // A capitalisation error needs no other proposal, but in Hungarian and
  // Polish (languages 4 and 18) a small-letter form that is known only as a
  // proper noun is as often a misspelling (bedzie, Bedzie for będzie): their
  // module's corrections follow the capitalised form.
  if (capitalisation && db_.language != 4 && db_.language != 18) return out;
  std::string text = word;
  word_.word = reinterpret_cast<unsigned char*>(text.data());
  int32_t rc = PRword(&word_, 8, 0);
  for (int round = 0; rc == 240 && round < 4; ++round) rc = PRword(&word_, 8, 64);
  if (rc == kPrDone || rc == 240) add_list(out, word_.resultList);
  return out;
}

Speller::Verdict Speller::check(const std::string& word, bool withProposals) {
  Verdict v;
  std::string text = word;
  word_.word = reinterpret_cast<unsigned char*>(text.data());
  const int32_t rc = PRword(&word_, 3, 0);
  if (rc == kPrDone || rc == kPrWarning) return v;
  if (rc != kPrErrorsAttached || word_.errorList == nullptr) {
    v.kind = Kind::kFailure;
    v.failure = failure_text("checking the word", word_.status);
    return v;
  }
  const _PR_ERROR* first = word_.errorList;
  v.kind = first->ruleClass == 3 ? Kind::kCapitalisation : Kind::kWrong;
  if (withProposals) {
    // The word call frees the error list on its next verification; its
    // alternatives are taken first.
    std::vector<std::string> alternatives;
    add_list(alternatives, first->alternatives);
    v.proposals = proposals(word, nullptr, v.kind == Kind::kCapitalisation);
    for (auto it = alternatives.rbegin(); it != alternatives.rend(); ++it) {
      v.proposals.erase(std::remove(v.proposals.begin(), v.proposals.end(), *it), v.proposals.end());
      v.proposals.insert(v.proposals.begin(), *it);
    }
  }
  return v;
}

Speller::Breaks Speller::hyphenate(const std::string& word) {
  Breaks b;
  // The word call would hyphenate the first 64 letters of a longer word.
  if (word.size() > static_cast<size_t>(kPdWordLength)) {
    b.kind = Breaks::Kind::kFailure;
    b.failure = "longer than " + std::to_string(kPdWordLength) + " letters";
    return b;
  }
  std::string text = word;
  word_.word = reinterpret_cast<unsigned char*>(text.data());
  // German words are verified while hyphenated, so that a compound the
  // lexicon does not hold whole is broken at its seam and its parts' breaks
  // (and takes the spelling it has at the seam); the plain hyphenation call
  // knows only the patterns.
  const int32_t rc = PRword(&word_, language_ == 6 ? 103 : 7, 0);
  if (rc == kPrBadCall && word_.status.errorNumber == kPrErrHyphenationUnavailable) {
    b.kind = Breaks::Kind::kUnavailable;
    return b;
  }
  // The masks are in the block whether or not the word carried errors.
  if (rc != kPrDone && rc != kPrWarning && rc != kPrErrorsAttached) {
    b.kind = Breaks::Kind::kFailure;
    b.failure = failure_text("hyphenating the word", word_.status);
    return b;
  }
  b.mask = word_.hyphenMask;
  const char* changed = reinterpret_cast<const char*>(word_.changedSpelling);
  const std::string spelling(changed, strnlen(changed, sizeof word_.changedSpelling));
  // English reports the word itself, with stricter breaks, as its changed
  // spelling; only a spelling that really differs counts.
  if (!spelling.empty() && spelling != word) {
    b.changed = spelling;
    b.changedMask = word_.changedMask;
  }
  return b;
}

Speller::Breaks Speller::hyphenate_before(const std::string& word, int maxLeading) {
  Breaks b = hyphenate(word);
  if (b.kind != Breaks::Kind::kDone) return b;
  // Letter indexes: a break after letter `at` (0 the first) leaves at + 1
  // letters before it.
  const int length = static_cast<int>(std::min<size_t>(word.size(), kPdWordLength));
  HyphenMask one{};
  for (int at = std::min(maxLeading, length - 2) - 1; at >= 1; --at) {
    if (may_break_after(b.mask, static_cast<size_t>(at))) {
      one.bits[at / 32] = 0x80000000u >> (at % 32);
      break;
    }
  }
  b.marked = with_breaks_host(word, one);
  return b;
}

}  // namespace lingu::host
