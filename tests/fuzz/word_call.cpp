// The word call on the English data (or, built with LINGU_FUZZ_LANGUAGE 5 or
// 6, on the French data with its clitic table or the German data with its
// compounds): any bytes as a word, verified
// (function 3) or given proposals (function 8, then its continuation), with
// and without the engine's own punctuation split. Every call answers one of
// its classes, a rejected word always comes with an error list, and the
// proposal list stays well formed.
//
// The German session also opens its hyphenation file (LINGU_FUZZ_HYPHENATION),
// and byte 0's bit 4 verifies the word while hyphenating it (function 103).
//
// Input: byte 0 chooses the function and the split, the rest is the word.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/proof/app_table.h"
#include "engine/proof/database.h"
#include "engine/proof/error_record.h"
#include "engine/proof/string_list.h"
#include "engine/proof/word_call.h"

#ifndef LINGU_FUZZ_LANGUAGE
#define LINGU_FUZZ_LANGUAGE 16
#define LINGU_FUZZ_FILE "01-spell.dat"
#endif

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

struct Session {
  _PR_APP_IO app{};
  _PR_DB_IO db{};
  _SLFSPEC spec{};
  std::string name = LINGU_FUZZ_FILE;
#ifdef LINGU_FUZZ_HYPHENATION
  _SLFSPEC hyphSpec{};
  std::string hyphName = LINGU_FUZZ_HYPHENATION;
#endif
  _PR_WORD_IO io{};
  unsigned char work[kPrWorkBlockSize] = {};
  bool open = false;

  Session() {
    const std::string dir = std::string(LINGU_FUZZ_DATA) + "/";
    app.flags = 0;
    if (PRapp(&app, 1, 0) != 0) return;
    spec.name = name.data();
    std::strncpy(spec.path, dir.c_str(), sizeof spec.path - 1);
    db.appId = app.appId;
    db.special[3] = 255;
    db.language = LINGU_FUZZ_LANGUAGE;
    db.optionsAsked = 128;
    db.dialectAsked = 128;
    db.cacheBytes = 8192;
    db.numberFormat = 6;
    db.lexicon = &spec;
#ifdef LINGU_FUZZ_HYPHENATION
    hyphSpec.name = hyphName.data();
    std::strncpy(hyphSpec.path, dir.c_str(), sizeof hyphSpec.path - 1);
    db.request = 2;
    db.hyphenation = &hyphSpec;
#endif
    if ((PRdb(&db, 1, 0) & ~4) != 0) return;
    io.appId = app.appId;
    io.dbId = db.dbId;
    io.workBlock = work;
    open = true;
  }
  ~Session() {
    PRword(&io, 17, 0);
    if (open) PRdb(&db, 2, 0);
    PRapp(&app, 2, 0);
  }
};

void check_list(const PrStringList* list) {
  if (list == nullptr) return;
  check(list->entries <= list->slotCount);
  for (uint16_t k = 0; k < list->slotCount; ++k) {
    const unsigned char* t = lingu::instance_proof::string_list_text(list, k);
    if (t != nullptr) check(std::strlen(reinterpret_cast<const char*>(t)) < 256);
  }
}

}  // namespace

extern "C" void LinguFuzzSeeds(std::vector<std::string>* seeds) {
  if (LINGU_FUZZ_LANGUAGE == 6) {
    for (const char* s : {"\x00Donaudampfschiff", "\x01Arbeitmarkt", "\x02Stoffetzen",
                          "\x03donaudampfschiff", "\x00Donau-", "\x01a-/-/b", "\x02" "3fach",
                          "\x03STRA\xDF" "ENBAHN", "\x00Haus-T\xFCr", "\x04Stoffetzen",
                          "\x05Stofffetzen", "\x04" "3fach", "\x06Donau-"})
      seeds->push_back(std::string(s, std::strlen(s + 1) + 1));
    return;
  }
  if (LINGU_FUZZ_LANGUAGE == 5) {
    for (const char* s : {"\x00l'homme", "\x01parle-t-il", "\x02lhomme", "\x03jusqu'\xE0",
                          "\x00donne-le-moi", "\x01l'l'l'l'", "\x02-t-il", "\x03'l'homme'",
                          "\x00\xABl'homme", "\x01parle-ils", "\x02input/output"})
      seeds->push_back(std::string(s, std::strlen(s + 1) + 1));
    return;
  }
  for (const char* s : {"\x00sentense", "\x01Thiss", "\x02paris", "\x03U.S.A.", "\x00(hello).",
                        "\x01well-knwon", "\x02thankyou", "\x00'tis", "\x01" "21th", "\x03etc.)"})
    seeds->push_back(std::string(s, std::strlen(s + 1) + 1));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Session session;
  if (!session.open || size < 1) return 0;
  std::string word(reinterpret_cast<const char*>(data + 1), size - 1);
  word.resize(std::strlen(word.c_str()));
  _PR_WORD_IO& io = session.io;
  io.word = reinterpret_cast<unsigned char*>(word.data());
  io.splitPunctuation = (data[0] & 2) != 0 ? 0 : 1;
  const int32_t verified = PRword(&io, (data[0] & 4) != 0 ? 103 : 3, 0);
  // An empty word is no word: the word layer refuses it (220).
  if (word.empty()) {
    check(verified == 220);
    return 0;
  }
  check(verified == 0 || verified == 4 || verified == 210);
  if (verified == 210) check(io.errorList != nullptr);
  for (const _PR_ERROR* e = io.errorList; e != nullptr; e = e->next) check_list(e->alternatives);
  if ((data[0] & 1) != 0) {
    int32_t rc = PRword(&io, 8, 0);
    for (int round = 0; rc == 240 && round < 3; ++round) rc = PRword(&io, 8, 64);
    check(rc == 0 || rc == 4 || rc == 240);
    check_list(io.resultList);
    rc = PRword(&io, 8, 1);
    check(rc == 0 || rc == 4);
    check_list(io.resultList);
  }
  return 0;
}
