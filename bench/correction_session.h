// A main lexicon opened the way the word layer opens one, with the spell
// records of one request, for the correction benchmark: verification of a
// word and its complete proposal list, batch by batch.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/proof/lexicon_file.h"
#include "engine/spell/correction_driver.h"
#include "engine/spell/index_search.h"
#include "engine/spell/lexicon_decoder.h"
#include "engine/userdict/spell_context.h"
#include "engine/support/text.h"

namespace lingu::bench {

using namespace lingu::LINGU_INSTANCE_NS;

class CorrectionSession {
 public:
  CorrectionSession() = default;
  CorrectionSession(const CorrectionSession&) = delete;
  CorrectionSession& operator=(const CorrectionSession&) = delete;
  ~CorrectionSession() {
    if (opened_) lexicon_close(&file_);
    if (state_.work != nullptr) SFmemory(&state_.work, kSfWordBuffer, 0);
  }

  // Opens dir/name for `language` with the dialect bits the word layer asks.
  bool open(const std::string& dir, const std::string& name, uint8_t language, int16_t dialect) {
    uint32_t failure = 0;
    uint8_t lang = language;
    if (lexicon_open(dir.c_str(), name.c_str(), &lang, &file_, &failure, true) != 0) return false;
    opened_ = true;
    lexicon_fill_context(&file_, &ctx_);
    SfState& s = state_;
    s.slotEntryNumbers = entryNumbers_;
    s.slotCaseCodes = caseCodes_;
    s.slotCapitalMaps = capitalMaps_;
    s.slotMarks = marks_;
    s.slotUsage = usage_;
    s.slotFlags = flags_;
    s.slotClasses = classes_;
    s.slotExtras = extras_;
    s.listText = listText_;
    s.listOffsets = listOffsets_;
    s.listSize = sizeof listText_;
    s.listMax = 20;
    s.scores = scores_;
    s.dialectBits = dialect;
    if (SFmemory(&s.work, kSfWordBuffer, 1) != 1) return false;
    lexicon_prepare_state(&file_, &s);
    block_.resize(ctx_.blockSize);
    s.blockBuffer = block_.data();
    s.heldBlock = -1;
    ctx_.ready = 1;
    return true;
  }

  SfContext& context() { return ctx_; }
  SfState& state() { return state_; }

  // Whether the lexicon holds the word (engine text, lower case).
  bool known(const std::string& word) {
    if (word.empty() || word.size() > kSfMaxWord) return false;
    SfState& s = state_;
    s.requestCode = 3;
    s.slotCount = 0;
    const auto* w = reinterpret_cast<const unsigned char*>(word.c_str());
    uint16_t further = 0;
    int16_t first = SFbisrch(w, 0, static_cast<int16_t>(word.size() - 1), &further, &ctx_);
    return SFdecode(w, static_cast<int16_t>(word.size()), first, static_cast<int16_t>(further), &ctx_,
                    &s) == 10;
  }

  // The proposals for `word` (engine text, lower case) in list order: the
  // first batch only, or every batch until the driver has finished.
  std::vector<std::string> correct(const std::string& word, int32_t mode, bool firstBatchOnly) {
    SfState& s = state_;
    s.listWords = 0;
    s.listUsed = 0;
    listText_[0] = 0;
    s.passNumber = -1;
    s.lastPass = -1;
    s.wordCaseClass = 0;
    s.wordCapitalMap[0] = s.wordCapitalMap[1] = 0;
    s.requestCode = 100;
    const auto* w = reinterpret_cast<const unsigned char*>(word.c_str());
    for (int call = 0; call < 256; ++call) {
      int32_t more = SFcorrec(w, mode, &ctx_, &s);
      s.requestCode = 101;
      if (more == 0 || firstBatchOnly || s.listWords >= s.listMax) break;
    }
    std::vector<std::string> out;
    for (int k = 0; k < s.listWords; ++k)
      out.emplace_back(reinterpret_cast<const char*>(listText_ + listOffsets_[k]));
    return out;
  }

 private:
  bool opened_ = false;
  LexiconFile file_{};
  SfContext ctx_{};
  SfState state_{};
  std::vector<unsigned char> block_;
  uint16_t entryNumbers_[kSfSlots]{};
  uint8_t caseCodes_[kSfSlots]{};
  uint32_t capitalMaps_[kSfSlots][2]{};
  uint8_t marks_[kSfSlots]{};
  uint8_t usage_[kSfSlots]{};
  uint16_t flags_[kSfSlots]{};
  uint8_t classes_[kSfSlots]{};
  uint8_t extras_[kSfSlots]{};
  unsigned char listText_[240]{};
  uint16_t listOffsets_[20]{};
  int16_t scores_[20]{};
};

}  // namespace lingu::bench
