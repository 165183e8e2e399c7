// Ring entries: every step looks the member up by its index number (the
// block and the place in it) and decodes that one index entry (request 16),
// which gives the member's word, the next member's number and the label.
#include "reference/core/rings.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/spell/word_index.h"
#include "reference/core/entry_text.h"
#include "reference/core/error_record.h"
#include "reference/core/handle_state.h"

namespace lingu::reference {
namespace {

constexpr int16_t kErrRingStep = -304;
constexpr uint16_t kRingRequest = 16;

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
  *placed = RFnbis(number, &block, &position, c) == 0;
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

int label_code_text(char* out, uint8_t value, int width) {
  std::string digits = std::to_string(value % 64);
  const size_t keep = width > 1 ? static_cast<size_t>(width - 1) : 0;
  if (digits.size() > keep) digits.erase(0, digits.size() - keep);
  std::memcpy(out, digits.c_str(), digits.size() + 1);
  return static_cast<int>(digits.size());
}

int32_t REcircent(RE_rdb* rdb, RE_vdb* vdb, RE_ent_blk* block, uint16_t function, uint16_t command) {
  RE_err_rec* err = block->err;
  if (function != kFnEntryText && function != kFnEntryTextParse && function != kFnTocPosition) {
    REErrAPI(err, kReError, kErrFunction, kModRings);
    return kReError;
  }
  if (command == kCmdClose) return kReOk;
  if (command != kCmdOpen) {
    REErrAPI(err, kReError, kErrCommand, kModRings);
    return kReError;
  }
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

}  // namespace lingu::reference
