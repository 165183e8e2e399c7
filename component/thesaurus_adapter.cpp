/*
 * Drives a block-based engine in which what one method obtains, a matching Term or Close method
 * gives back. SetLanguage opens a database; LookUp strips the word, lists its headwords and
 * parses; SetEntry and SetMeaning then move through that result and refill the meanings and
 * synonyms. The parser block points into the entry list, so it is released before the list. Texts
 * to and from the engine share one static buffer, so separate Thesaurus objects still depend on
 * the same lock.
 */
#include "component/thesaurus_adapter.h"

#include <sys/stat.h>

#include <cstring>

#include "engine/support/charset.h"
#include "reference/core/calls.h"
#include "reference/core/entry_list.h"
#include "reference/core/entry_parser.h"

namespace lingu::component {

namespace {

// Searched from the top by language number. Rows may share their files and differ in
// attributeMask, as 0x0407 and 0x0807 do; OpenDB passes the mask to the engine.
constexpr TQNames kNames[] = {
    {255, "", "", "", 0, 0x80},
    {0x0407, "49_spell.dat", "49_hyph.dat", "49_thes.dat", 6, 0x80},
    {0x0807, "49_spell.dat", "49_hyph.dat", "49_thes.dat", 6, 0x40},
    {0x0409, "01_spell.dat", "01_hyph.dat", "01_thes.dat", 16, 0x80},
    {0x0809, "44_spell.dat", "44_hyph.dat", "44_thes.dat", 16, 0x40},
    {0x040C, "33_spell.dat", "33_hyph.dat", "33_thes.dat", 5, 0x80},
    {0x0410, "39_spell.dat", "39_hyph.dat", "39_thes.dat", 9, 0x80},
    {0x040A, "34_spell.dat", "34_hyph.dat", "34_thes.dat", 8, 0x80},
    {0x0816, "351spell.dat", "351hyph.dat", "351thes.dat", 12, 0x80},
    {0x0406, "45_spell.dat", "45_hyph.dat", "45_thes.dat", 10, 0x80},
    {0x0413, "31_spell.dat", "31_hyph.dat", "31_thes.dat", 11, 0x80},
    {0x041D, "46_spell.dat", "46_hyph.dat", "46_thes.dat", 7, 0x80},
    {0x040B, "358spell.dat", "358hyph.dat", "358thes.dat", 14, 0x80},
    {0x0414, "47_spell.dat", "47_hyph.dat", "47_thes.dat", 13, 0x80},
    {0x0814, "47_spell.dat", "47_hyph.dat", "47_thes.dat", 13, 0x40},
};

// A text of 200 bytes plus its terminator takes 201 of the conversion buffer's 204. A composed
// synonym is built outside that buffer and has its own limit.
constexpr size_t kTextLimit = 200;
constexpr size_t kComposedLimit = 203;

// Takes an unsigned char because the marks lie at 127 and above: as a signed char, 130 would be
// -126 and miss the range.
bool is_mark(unsigned char c) { return c >= 127 && c <= 159; }

template <typename T>
void release(T** block, uint16_t id) {
  if (*block != nullptr) REmemory(reinterpret_cast<void**>(block), nullptr, id, 480, 0);
  *block = nullptr;
}

// The one buffer in which every text to or from the engine is converted;
// used only under the thesaurus lock.
unsigned char conversionBuffer[204];

// An engine text as host text: at most kTextLimit characters, converted
// from the engine's encoding (direction 0, conversion slot 0).
String host_text(const char* text) {
  if (text == nullptr) return String();
  size_t n = strnlen(text, kTextLimit);
  std::memcpy(conversionBuffer, text, n);
  conversionBuffer[n] = 0;
  if (RLchcnv(conversionBuffer, static_cast<int16_t>(n), conversionBuffer, 0, 0) != 0) conversionBuffer[n] = 0;
  // The conversion works in place and the length n is kept from before it. The returned String has
  // to hold its own copy, since the next conversion overwrites the buffer.
  return String(reinterpret_cast<const char*>(conversionBuffer), n);
}

// A host text for the engine: its first 199 characters converted to the
// engine's encoding (direction 1, conversion slot 0).
String engine_text(const String& text) {
  size_t n = std::min<size_t>(text.size(), 199);
  std::memcpy(conversionBuffer, text.data(), n);
  conversionBuffer[n] = 0;
  if (RLchcnv(conversionBuffer, static_cast<int16_t>(n), conversionBuffer, 1, 0) != 0) conversionBuffer[n] = 0;
  return String(reinterpret_cast<const char*>(conversionBuffer), n);
}

bool file_exists(const String& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

uint16_t GetLanguageCount() { return static_cast<uint16_t>(sizeof kNames / sizeof kNames[0]); }

const TQNames* GetTQNames(uint16_t language) {
  for (const TQNames& row : kNames)
    if (row.language == language) return &row;
  return nullptr;
}

// The text {[word] gives the lead {[, the core word and the trail ]. Two bytes of value 130 are
// counted from both ends, so lead and trail each hold both of them and the core is empty.
String CustomStrip(const String& word, String& lead, String& trail) {
  const size_t n = word.size();
  size_t nl = 0;
  while (nl < n) {
    auto c = static_cast<unsigned char>(word[nl]);
    if (!is_mark(c) && c != '{' && c != '[') break;
    ++nl;
  }
  size_t nt = 0;
  while (nt < n) {
    auto c = static_cast<unsigned char>(word[n - 1 - nt]);
    if (!is_mark(c) && c != '}' && c != ']' && c != 255) break;
    ++nt;
  }
  lead = word.substr(0, nl);
  trail = word.substr(n - nt);
  // Marks that overlap (a word of marks only): the core is what follows the
  // leading marks.
  size_t end = nl + nt <= n ? n - nt : n;
  String core = word.substr(nl, end - nl);
  // The characters cut off go into neither lead nor trail: of a 70-character core the last 7 are
  // dropped.
  if (core.size() > 63) core.resize(63);
  return core;
}

Thesaurus::Thesaurus(const String& paths) : pathList(paths) {
  InitAppSession();
  // Language 255 has a row without a file, so this obtains the database block and opens nothing.
  OpenDB(255);
}

Thesaurus::~Thesaurus() {
  entries.clear();
  meanings.clear();
  synonyms.clear();
  CloseDB();
  if (application_ != nullptr) TermThes();
}

void Thesaurus::InitAppSession() {
  if (application_ != nullptr) return;
  if (REmemory(reinterpret_cast<void**>(&application_), nullptr, kReAppBlock, 470, 0) != 0) {
    application_ = nullptr;
    return;
  }
  REapp(application_, 100, 470);
}

void Thesaurus::TermThes() {
  REapp(application_, 100, 480);
  release(&application_, kReAppBlock);
}

void Thesaurus::OpenDB(uint16_t lang) {
  // A session that InitAppSession failed to obtain shows up here, as status 8 with error -1.
  if (application_ == nullptr ||
      REmemory(reinterpret_cast<void**>(&database_), application_, kReDbBlock, 470, 0) != 0) {
    database_ = nullptr;
    status = 8;
    error = -1;
    return;
  }
  status = 0;
  const TQNames* row = GetTQNames(lang);
  if (row == nullptr || row->thesaurusFile[0] == 0) {
    // Row 0 names no file: nothing is opened, nothing is wrong.
    if (row == nullptr) {
      status = 8;
      error = -2;
    }
    return;
  }
  // The directories of the path list, empty ones passed over. The path is
  // kept at any length: a long path setting does not lose the language.
  String found;
  bool have = false;
  size_t at = 0;
  // For /a/;;/b the directories tried are /a and /b, and the first one holding the file wins.
  // After the last piece, at is one past the length, which ends the loop.
  while (at <= pathList.size() && !have) {
    size_t end = pathList.find(';', at);
    if (end == String::npos) end = pathList.size();
    String dir = pathList.substr(at, end - at);
    at = end + 1;
    if (dir.empty()) continue;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    if (file_exists(dir + "/" + row->thesaurusFile)) {
      found = dir;
      have = true;
    }
  }
  if (!have) {
    status = 8;
    error = -2;
    return;
  }
  directory_ = found + "/";
  fileName_ = row->thesaurusFile;
  // The record points into directory_ and fileName_, so neither may change until CloseDB has
  // closed the database and deleted the record.
  path_ = new RE_path_rec{directory_.data(), fileName_.data()};
  database_->path = path_;
  database_->requestedMask = row->attributeMask;
  status = static_cast<uint16_t>(REdb(database_, 100, 470));
  if (status == 8) error = database_->err->callCode;
}

void Thesaurus::CloseDB() {
  if (database_ == nullptr) return;
  // The path record is deleted only after this call, as the open database still refers to it.
  status = static_cast<uint16_t>(REdb(database_, 100, 480));
  if (status == 8) error = database_->err->callCode;
  delete path_;
  path_ = nullptr;
  database_->path = nullptr;
  status = static_cast<uint16_t>(REmemory(reinterpret_cast<void**>(&database_), nullptr, kReDbBlock, 480, 0));
  database_ = nullptr;
}

void Thesaurus::SetLanguage(uint16_t lang) {
  // TermParser runs before language changes, because it picks 500 or 510 by the current language
  // and must use the number Parse used.
  TermParser();
  language = lang;
  CloseDB();
  OpenDB(lang);
  // The finer code from OpenDB, such as -2 for a file not found, is replaced by -1.
  if (status == 8) SetLangError(lang);
}

void Thesaurus::SetLangError(uint16_t) {
  error = -1;
  status = 8;
}

void Thesaurus::ResetError() {
  error = 0;
  status = 0;
}

bool Thesaurus::ParsesAllEntries() const {
  return language == 0x0C09 || language == 0x0809 || language == 0x0409 || language == 0x040B;
}

bool Thesaurus::LookUp(const String& text) {
  word = CustomStrip(text, leadMarks, trailMarks);
  // CreaSynonymLst may have appended an asterisk to a synonym; cutting here lets run* be looked up
  // as run.
  size_t star = word.find('*');
  if (star != String::npos) word.resize(star);
  error = 0;
  status = 0;
  detail = 0;
  TermParser();
  TermEntryList();
  // The releases above can themselves set status 8; no new list is started then.
  if (status == 8) return false;
  InitEntryList(word);
  if (status == 8) {
    if (entryList_ != nullptr && entryList_->err != nullptr) error = entryList_->err->callCode;
    return false;
  }
  // Status 4 carries a warning code: -304 and -350 end the look-up, while others go on to Parse.
  if (status == 4) {
    if (entryList_ == nullptr || entryList_->err == nullptr) return false;
    detail = entryList_->err->warningCode;
    if (detail == -304 || detail == -350) return false;
  }
  Parse();
  // True is returned whatever Parse came to; its outcome is read from status and error.
  return true;
}

void Thesaurus::EndLookUp() {
  TermParser();
  TermEntryList();
}

void Thesaurus::InitEntryList(const String& text) {
  if (database_ == nullptr || database_->handleId < 1 ||
      REmemory(reinterpret_cast<void**>(&entryList_), database_, kReEntLstBlock, 470, 0) != 0) {
    entryList_ = nullptr;
    status = 8;
    error = -1;
    return;
  }
  if (REmemory(reinterpret_cast<void**>(&entry_), database_, kReEntBlock, 470, 0) != 0) {
    entry_ = nullptr;
    status = 8;
    error = -1;
    return;
  }
  String engineWord = engine_text(text);
  size_t n = std::min<size_t>(engineWord.size(), entryList_->wordSize);
  std::memcpy(entryList_->word, engineWord.data(), n);
  entryList_->word[n] = 0;
  entryList_->handleId = database_->handleId;
  entryIndex = 0;
  status = static_cast<uint16_t>(REentlst(entryList_, 240, 470));
  // With either status the headwords are not copied, so entries stays empty.
  if (status == 8 || status == 4) {
    error = entryList_->err->callCode;
    detail = entryList_->err->warningCode;
    return;
  }
  for (uint16_t i = 0; i < entryList_->count; ++i)
    entries.push_back(host_text(reinterpret_cast<const char*>(entryList_->items[i].headword)));
}

void Thesaurus::TermEntryList() {
  entries.clear();
  if (entry_ != nullptr) {
    release(&entry_, kReEntBlock);
    if (entryList_ != nullptr) {
      status = static_cast<uint16_t>(
          REmemory(reinterpret_cast<void**>(&entryList_), nullptr, kReEntLstBlock, 480, 0));
      entryList_ = nullptr;
    }
  }
}

void Thesaurus::Parse() {
  if (database_ == nullptr || entryList_ == nullptr ||
      REmemory(reinterpret_cast<void**>(&parser_), database_, kReEtParBlock, 470, 0) != 0) {
    parser_ = nullptr;
    status = 8;
    error = -1;
    return;
  }
  parser_->flag = 0;
  parser_->database = database_;
  parser_->listItems = entryList_->items;
  parser_->itemCount = entryList_->count;
  parser_->listWord = entryList_->second;
  uint16_t function;
  // The languages of ParsesAllEntries get one parse, started at entry 0. The others get a parse of
  // the current entry alone and need a new one whenever SetEntry moves on.
  if (ParsesAllEntries()) {
    parser_->entryIndex = 0;
    function = 500;
  } else {
    parser_->entryIndex = static_cast<int16_t>(entryIndex);
    function = 510;
  }
  status = static_cast<uint16_t>(REetpar(parser_, function, 470));
  if (status == 8) {
    error = parser_->err->callCode;
    return;
  }
  const auto* parsed = static_cast<const RE_syn_hdr*>(parser_->parsed);
  CreaMeaningLst(parsed);
  CreaSynonymLst(parsed, parsed ? parsed->defaultMeaning : 0);
}

void Thesaurus::TermParser() {
  meanings.clear();
  synonyms.clear();
  if (parser_ == nullptr) return;
  if (parser_->parsed != nullptr)
    status = static_cast<uint16_t>(REetpar(parser_, ParsesAllEntries() ? 500 : 510, 480));
  release(&parser_, kReEtParBlock);
}

void Thesaurus::SetEntry(uint16_t index) {
  if (ParsesAllEntries()) {
    SetMeaning(index);
    return;
  }
  entryIndex = index;
  // Parse obtains a new block and overwrites parser_, so the old one is released first.
  TermParser();
  Parse();
}

void Thesaurus::SetMeaning(uint16_t index) {
  meaningIndex = index;
  if (parser_ == nullptr || parser_->parsed == nullptr) Parse();
  if (parser_ == nullptr || parser_->parsed == nullptr) return;
  CreaSynonymLst(static_cast<const RE_syn_hdr*>(parser_->parsed), meaningIndex);
}

void Thesaurus::CreaMeaningLst(const RE_syn_hdr* entry) {
  meanings.clear();
  if (entry == nullptr) return;
  for (int16_t i = 0; i < entry->meaningCount; ++i) {
    // A null text still adds an empty string, which keeps position i in step with meaning i.
    meanings.push_back(host_text(entry->meanings[i]->text));
  }
}

void Thesaurus::CreaSynonymLst(const RE_syn_hdr* entry, uint16_t index) {
  // Tested before the list is cleared: an index beyond the last meaning leaves the previous
  // synonyms in place.
  if (entry == nullptr || index >= entry->meaningCount || entry->meanings[index] == nullptr) return;
  synonyms.clear();
  const RE_mng_elmt* m = entry->meanings[index];
  for (uint16_t i = 0; i < m->synonymCount; ++i) {
    const RE_syn_elmt* s = m->synonyms[i];
    String text = host_text(s->word);
    // A label that starts with an asterisk is joined on directly, giving run*; another goes in
    // brackets, as in run (verb).
    if (s->label != nullptr && s->label[0] == '*')
      text += host_text(s->label);
    else if (s->label != nullptr)
      text += " (" + host_text(s->label) + ")";
    // Word and label of 200 characters each, with the space and brackets, would come to 403.
    if (text.size() > kComposedLimit) text.resize(kComposedLimit);
    synonyms.push_back(text);
  }
}

}  // namespace lingu::component
