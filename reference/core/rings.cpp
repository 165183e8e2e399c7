// Ring entries: every step looks the member up by its index number (the
// block and the place in it) and decodes that one index entry (request 16),
// which gives the member's word, the next member's number and the label.
#include "reference/core/rings.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/spell/word_index.h"
#include "reference/core/entry_text.h"
#include "reference/core/error_record.h"
#include "reference/core/handle_state.h"
#include "reference/core/token_stream.h"

namespace lingu::reference {
namespace {

constexpr int16_t kErrRingStep = -304;
constexpr uint16_t kRingRequest = 16;

constexpr int32_t kCallGoesOn = -1;

// Checks a ring call's function and command: kReOk for a close, kReError (set
// in `err`) for an unknown function or command, kCallGoesOn for an open.
int32_t ring_call_start(RE_err_rec* err, bool functionKnown, uint16_t command) {
  if (!functionKnown) {
    REErrAPI(err, kReError, kErrFunction, kModRings);
    return kReError;
  }
  if (command == kCmdClose) return kReOk;
  if (command != kCmdOpen) {
    REErrAPI(err, kReError, kErrCommand, kModRings);
    return kReError;
  }
  return kCallGoesOn;
}

// One member of the ring.
struct Member {
  std::string word;
  uint32_t next = 0;
  uint8_t label = 0;
};

// The ring step of word `number`: false when the index does not place the
// number (`placed` false) or the entry cannot be decoded.
bool ring_step(RE_rdb* rdb, RE_vdb* vdb, uint32_t number, Member* member, bool* placed) {
  RfContext* c = &rdb->context;
  uint16_t block = 0, position = 0;
  // A place beyond what the decoder can count to lies past the last
  // block's words: the index does not hold the number.
  *placed = RFnbis(number, &block, &position, c) == 0 && position <= 0x7FFF;
  if (!*placed) return false;
  c->indexFile = vdb->file;
  std::vector<unsigned char> blockBuffer(c->blockSize);
  unsigned char text[kRfWord + 1] = {};
  RfRecord record{};
  record.text = text;
  uint8_t caseCode = 0;
  uint32_t map[1][2] = {{0, 0}};
  RfState s{};
  s.requestCode = kRingRequest;
  s.decoderKind = c->decoderKind;
  s.blockBuffer = blockBuffer.data();
  s.heldBlock = -1;
  s.batchTop = -1;
  s.records = &record;
  s.recordTextSize = sizeof text;
  s.slotCaseCodes = &caseCode;
  s.slotCapitalMaps = map;
  s.takeFrom = static_cast<int16_t>(position);
  s.takeRecord = 0;
  const uint16_t capacity = c->recordCapacity;
  c->recordCapacity = 1;
  const unsigned char any[] = "a";
  int32_t answer = RFdecode(any, 1, static_cast<int16_t>(block), 0, c, &s);
  c->recordCapacity = capacity;
  if (answer != 0 || text[0] == 0) return false;
  member->word.assign(reinterpret_cast<const char*>(text));
  member->next = record.entryNumber;
  member->label = record.baseCode;
  return true;
}

}  // namespace

bool ring_member(RE_rdb* rdb, RE_vdb* vdb, uint32_t number, std::string* word, uint32_t* next,
                 uint8_t* label) {
  Member member;
  bool placed = false;
  if (!ring_step(rdb, vdb, number, &member, &placed)) return false;
  *word = member.word;
  *next = member.next;
  *label = member.label;
  return true;
}

bool ring_predecessor(RE_rdb* rdb, RE_vdb* vdb, uint32_t number, uint32_t* own, std::string* word,
                      uint8_t* label) {
  uint32_t at = number;
  for (uint32_t steps = 0; steps < kMaxRingSteps; ++steps) {
    uint32_t next = 0;
    if (!ring_member(rdb, vdb, at, word, &next, label)) return false;
    if (next == number) {
      *own = at;
      return true;
    }
    at = next;
  }
  return false;  // a ring that never comes back
}

int label_code_text(char* out, uint8_t value, int width) {
  std::string digits = std::to_string(value % 64);
  const size_t keep = width > 1 ? static_cast<size_t>(width - 1) : 0;
  if (digits.size() > keep) digits.erase(0, digits.size() - keep);
  std::memcpy(out, digits.c_str(), digits.size() + 1);
  return static_cast<int>(digits.size());
}

int32_t REcircent(RE_rdb* rdb, RE_vdb* vdb, RE_ent_blk* block, uint16_t function, uint16_t command) {
  RE_err_rec* err = block->err;
  const int32_t start = ring_call_start(
      err, function == kFnEntryText || function == kFnEntryTextParse || function == kFnTocPosition,
      command);
  if (start != kCallGoesOn) return start;
  block->tocPosition = 0;
  block->textLength = 0;
  if (block->text == nullptr || block->chunkSize == 0) {
    REErrAPI(err, kReError, kErrNoBuffer, kModRings);
    return kReError;
  }
  block->text[0] = 0;
  if (block->entry < 1) {
    REErrSet(err, kReError, kErrEntryNumber, kModRings);
    return kReError;
  }
  const size_t room = block->chunkSize - 1u;  // one byte stays for the NUL
  std::string text;
  auto append = [&](const std::string& piece) {
    if (text.size() + piece.size() > room) return false;
    text += piece;
    return true;
  };
  auto deliver = [&]() {
    std::memcpy(block->text, text.data(), text.size());
    block->text[text.size()] = 0;
    block->textLength = static_cast<uint16_t>(text.size());
  };
  const uint32_t first = static_cast<uint32_t>(block->entry);
  uint32_t number = first;
  bool firstMember = true;
  for (;;) {
    Member member;
    bool placed = false;
    if (!ring_step(rdb, vdb, number, &member, &placed)) {
      if (placed) REErrSet(err, kReError, kErrRingStep, kModRings);
      deliver();
      return kReError;
    }
    std::string piece;
    if (firstMember) {
      char label[4];
      label_code_text(label, member.label, 3);
      piece = "<DS>" + member.word + "\n<PS>" + label + "\n<SY>" + member.word;
    } else {
      piece = "<D1>" + member.word;
    }
    // A ring that never comes back ends at the chunk, as a long one does.
    if (!append(piece)) {
      REErrSet(err, kReWarning, kWarnRingTooLong, kModRings);
      deliver();
      return err->status;
    }
    firstMember = false;
    number = member.next;
    if (number == first) break;
  }
  if (!append("</SY>")) {
    REErrSet(err, kReWarning, kWarnRingTooLong, kModRings);
    deliver();
    return err->status;
  }
  deliver();
  REErrSet(err, kReWarning, kWarnEntryEnded, kModRings);
  return err->status;
}

namespace {

constexpr uint8_t kClassHeadword = 0;
constexpr uint8_t kClassLabel = 1;
constexpr uint8_t kClassSynonym = 7;

// The token text and records of a ring entry as they grow: a piece goes in
// whole or not at all.
class RingTokens {
 public:
  // The counts stay within the block's fields: the text used is a u16, the
  // records delivered an i16.
  explicit RingTokens(RE_token_blk* block)
      : block_(block),
        room_(std::min<size_t>(size_t{block->capacity} * 8, 0xFFFF)),
        records_(std::min<size_t>(block->capacity, 0x7FFF)) {}

  struct Token {
    size_t at;        // where its text begins within the piece
    size_t length;
    uint8_t tokenClass;
    uint8_t flags;
  };
  // Appends `piece` and one record per token; false (nothing added) when
  // the text area or the records would overflow.
  bool add(const std::string& piece, std::initializer_list<Token> tokens) {
    if (used_ + piece.size() > room_ || count_ + tokens.size() > records_) return false;
    for (const Token& t : tokens)
      if (t.length > 255) return false;  // a record holds at most 255 bytes
    unsigned char* start = block_->textArea + used_;
    std::memcpy(start, piece.data(), piece.size());
    for (const Token& t : tokens) {
      RE_token& r = block_->tokens[count_++];
      r = RE_token{};
      r.text = start + t.at;
      r.length = static_cast<uint8_t>(t.length);
      r.tokenClass = t.tokenClass;
      r.flags = t.flags;
      block_->delivered = static_cast<int16_t>(count_);
    }
    used_ += piece.size();
    block_->textUsed = static_cast<uint16_t>(used_);
    if (used_ < room_) block_->textArea[used_] = 0;
    return true;
  }

 private:
  RE_token_blk* block_;
  size_t room_, records_;
  size_t used_ = 0, count_ = 0;
};

}  // namespace

int32_t REcirctok(RE_rdb* rdb, RE_vdb* vdb, RE_token_blk* block, uint16_t function, uint16_t command) {
  RE_err_rec* err = block->err;
  const int32_t start =
      ring_call_start(err, function == kFnEntryText || function == kFnTokens, command);
  if (start != kCallGoesOn) return start;
  block->delivered = 0;
  block->textUsed = 0;
  if (block->textArea == nullptr || block->tokens == nullptr || block->capacity == 0) {
    REErrAPI(err, kReError, kErrNoBuffer, kModRings);
    return kReError;
  }
  block->textArea[0] = 0;
  if (block->entry < 1) {
    REErrSet(err, kReError, kErrEntryNumber, kModRings);
    return kReError;
  }
  RingTokens out(block);
  constexpr uint8_t kLeads = kTokSpace | kTokClassChanged;
  const uint32_t first = block->entry;
  uint32_t number = first;
  uint32_t members = 0;
  for (;;) {
    Member member;
    bool placed = false;
    if (!ring_step(rdb, vdb, number, &member, &placed)) {
      if (placed) REErrSet(err, kReError, kErrRingStep, kModRings);
      return kReError;
    }
    const size_t n = member.word.size();
    bool fitted = false;
    if (members == 0) {
      char label[4];
      const size_t digits = static_cast<size_t>(label_code_text(label, member.label, 3));
      const std::string piece = "<DS>" + member.word + "\n<PS>" + label + "\n";
      fitted = out.add(piece, {{4, n, kClassHeadword, kLeads}, {4 + n + 5, digits, kClassLabel, kLeads}});
    } else if (members == 1) {
      fitted = out.add("<SY>" + member.word, {{4, n, kClassSynonym, kLeads}});
    } else {
      fitted = out.add("," + member.word, {{0, 1, kClassSynonym, 0}, {1, n, kClassSynonym, kTokSpace}});
    }
    // A ring that never comes back ends at the text area, as a long one does.
    if (!fitted) {
      REErrSet(err, kReWarning, kWarnRingTooLong, kModRings);
      return err->status;
    }
    ++members;
    number = member.next;
    if (number == first) break;
  }
  // A ring of one member has no synonyms: an empty synonym list keeps the
  // markup balanced.
  if (!out.add(members == 1 ? "<SY></SY>" : "</SY>", {})) {
    REErrSet(err, kReWarning, kWarnRingTooLong, kModRings);
    return err->status;
  }
  REErrSet(err, kReWarning, kWarnEntryEnded, kModRings);
  return err->status;
}

}  // namespace lingu::reference
