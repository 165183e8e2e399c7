// The thesaurus service's engine adapter: one language's thesaurus database
// at a time, a word's headwords, the meanings of the current entry and the
// synonyms of the current meaning, as 8-bit texts. It throws nothing and logs
// nothing: every outcome is kept in the error, status and detail fields.
// Texts are the host's 8-bit `String` (encoding 9); they pass to and from the
// engine through the engine's own conversion, RLchcnv, in one shared buffer.
#pragma once

#include <cstdint>
#include "host/tools/string.h"
#include "reference/core/blocks.h"

struct RE_syn_hdr;

namespace lingu::component {

// One row of the language-file table.
struct TQNames {
  uint16_t language;
  const char* spellingFile;
  const char* hyphenationFile;
  const char* thesaurusFile;
  uint16_t engineLanguage;
  uint16_t attributeMask;
};

uint16_t GetLanguageCount();
// The first row of `language`, or null.
const TQNames* GetTQNames(uint16_t language);
// The word without its leading marks (127 to 159, "{", "[") and trailing
// marks (127 to 159, "}", "]", 255), cut to 63 characters; the marks into
// lead and trail.
String CustomStrip(const String& word, String& lead, String& trail);

class Thesaurus {
 public:
  explicit Thesaurus(const String& pathList);
  ~Thesaurus();
  Thesaurus(const Thesaurus&) = delete;
  Thesaurus& operator=(const Thesaurus&) = delete;

  void InitAppSession();
  void TermThes();
  void OpenDB(uint16_t language);
  void CloseDB();
  void SetLanguage(uint16_t language);
  void SetLangError(uint16_t language);
  void ResetError();
  bool LookUp(const String& word);
  void EndLookUp();
  void InitEntryList(const String& word);
  void TermEntryList();
  void SetEntry(uint16_t index);
  void SetMeaning(uint16_t index);
  void Parse();
  void TermParser();
  void CreaMeaningLst(const RE_syn_hdr* entry);
  void CreaSynonymLst(const RE_syn_hdr* entry, uint16_t meaningIndex);
  // Whether one parse holds the meanings of all listed entries (meaning i
  // belongs to entry i): the languages 0x0C09, 0x0809, 0x0409 and 0x040B.
  bool ParsesAllEntries() const;

  ZqStrings entries;
  ZqStrings meanings;
  ZqStrings synonyms;
  String pathList;
  String word;
  String leadMarks, trailMarks;
  int32_t error = 0;
  uint16_t status = 0;
  int16_t detail = 0;
  uint16_t entryIndex = 0;
  uint16_t meaningIndex = 0;
  uint16_t language = 255;

 private:
  RE_db_blk* database_ = nullptr;
  RE_ent_blk* entry_ = nullptr;
  RE_entlst_blk* entryList_ = nullptr;
  RE_etpar_blk* parser_ = nullptr;
  RE_app_blk* application_ = nullptr;
  RE_path_rec* path_ = nullptr;
  String directory_, fileName_;
};

}  // namespace lingu::component
