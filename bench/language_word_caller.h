// One language's lexicon of the bench data opened in the word call as the
// language benches use it (cache bytes 8192, the dialect and options 128):
// checks with function 3, proposals as a user sees them (the error's own
// alternatives, then function 8's).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/proof/app_table.h"
#include "engine/proof/database.h"
#include "engine/proof/error_record.h"
#include "engine/proof/string_list.h"
#include "engine/proof/word_answers.h"
#include "engine/proof/word_call.h"
#include "engine/proof/word_context.h"

namespace lingu::bench {

class LanguageWordCaller {
 public:
  LanguageWordCaller(const char* file, int16_t language) {
    const std::string dir = std::string(LINGU_BENCH_DATA) + "/";
    if (PRapp(&app_, 1, 0) != 0) return;
    name_ = file;
    spec_.name = name_.data();
    std::strncpy(spec_.path, dir.c_str(), sizeof spec_.path - 1);
    db_.appId = app_.appId;
    db_.special[3] = 255;
    db_.extraByte = 1;
    db_.extraWord = 30;
    db_.numberFormat = 6;
    db_.language = static_cast<uint8_t>(language);
    db_.optionsAsked = 128;
    db_.dialectAsked = 128;
    db_.cacheBytes = 8192;
    db_.lexicon = &spec_;
    if ((PRdb(&db_, 1, 0) & ~4) != 0) return;
    io_.appId = app_.appId;
    io_.dbId = db_.dbId;
    io_.splitPunctuation = 1;
    io_.workBlock = work_;
    ok_ = true;
  }
  ~LanguageWordCaller() {
    PRword(&io_, 17, 0);
    if (ok_) PRdb(&db_, 2, 0);
    PRapp(&app_, 2, 0);
  }
  LanguageWordCaller(const LanguageWordCaller&) = delete;
  LanguageWordCaller& operator=(const LanguageWordCaller&) = delete;

  bool ok() const { return ok_; }
  // The caller's block as the last call left it.
  const _PR_WORD_IO& io() const { return io_; }
  int32_t check(const std::string& word) {
    text_ = word;
    io_.word = reinterpret_cast<unsigned char*>(text_.data());
    return PRword(&io_, 3, 0);
  }
  // Whether the last word checked was verified as a compound.
  bool compound() const {
    const PrDbElem* db = PRGetDbElem(app_.appId, db_.dbId);
    return db != nullptr && db->request != nullptr && db->request->context != nullptr &&
           (db->request->context->wordState & kWsCompound) != 0;
  }
  // What the database's kept answers did so far.
  lingu::LINGU_INSTANCE_NS::AnswerCounts answers() const {
    const PrDbElem* db = PRGetDbElem(app_.appId, db_.dbId);
    return lingu::LINGU_INSTANCE_NS::answer_counts(db != nullptr ? db->answers : nullptr);
  }
  // The error of the last word checked (null when it was verified).
  const _PR_ERROR* error() const { return io_.errorList; }
  // The error's alternatives, then PRword 8's proposals.
  std::vector<std::string> propose(const std::string& word) {
    std::vector<std::string> out;
    if (check(word) != 210) return out;
    auto add = [&](const PrStringList* list) {
      if (list == nullptr) return;
      for (uint16_t k = 0; k < list->slotCount; ++k) {
        const unsigned char* t = lingu::instance_proof::string_list_text(list, k);
        if (t != nullptr && std::find(out.begin(), out.end(), reinterpret_cast<const char*>(t)) ==
                                out.end())
          out.emplace_back(reinterpret_cast<const char*>(t));
      }
    };
    if (io_.errorList != nullptr) add(io_.errorList->alternatives);
    text_ = word;
    io_.word = reinterpret_cast<unsigned char*>(text_.data());
    int32_t rc = PRword(&io_, 8, 0);
    while (rc == 240) rc = PRword(&io_, 8, 64);
    add(io_.resultList);
    return out;
  }

 private:
  _PR_APP_IO app_{};
  _PR_DB_IO db_{};
  _SLFSPEC spec_{};
  std::string name_;
  _PR_WORD_IO io_{};
  unsigned char work_[kPrWorkBlockSize] = {};
  std::string text_;
  bool ok_ = false;
};

}  // namespace lingu::bench
