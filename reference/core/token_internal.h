// The token stream's working records, shared by its three parts: the item
// tokenizer (token_items.cpp), the display grammar (token_grammar.cpp) and
// the call with its positioning and NEAR step (token_stream.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reference/core/blocks.h"
#include "reference/core/handle_state.h"
#include "reference/core/shared_state.h"

namespace lingu::reference::tokens {

inline constexpr uint16_t kCodeEnd = 65534;     // no more items, or the grammar finished
inline constexpr uint16_t kCodeStop = 0;        // the batch must stop
inline constexpr uint16_t kCodeLine = 0x1000;
inline constexpr uint16_t kGrammarStart = 16384;
inline constexpr int kStackDepth = 128;
inline constexpr uint8_t kPendingSeparator = 0x80;  // in the new record's flags

// The character automaton of sub-block 80, checked when it is taken.
struct Automaton {
  uint16_t count = 0;
  uint16_t poolLength = 0;
  const unsigned char* entries = nullptr;  // count * (pool offset, target), little-endian
  const unsigned char* pool = nullptr;
};

// The display grammar of sub-block 90.
struct Grammar {
  uint16_t states = 0, transitions = 0, sequenceLength = 0, programLength = 0, setLength = 0;
  const unsigned char* stateTable = nullptr;
  const unsigned char* transitionTable = nullptr;
  const unsigned char* sequences = nullptr;
  const unsigned char* sets = nullptr;
  const unsigned char* programs = nullptr;
  uint16_t sequence(uint32_t i) const;   // 0xFFFF outside the table
  uint16_t set(uint32_t i) const;
};

// false when the sub-block's counts do not fit its bytes.
bool take_automaton(const SubBlock& block, Automaton* out);
bool take_grammar(const SubBlock& block, Grammar* out);

// One item of the entry: a text run (kind 1 to 4), an attribute text (14) or
// a code (kind 0).
struct Item {
  uint8_t kind;
  uint16_t code;
  uint32_t offset;   // of its text in the stream's item text
  uint16_t length;
};

// The items of a whole entry's text; false when the automaton leads to a
// missing state or a row without default entry.
bool cut_items(const Automaton& automaton, const unsigned char* text, uint32_t length,
               std::vector<Item>* items, std::vector<unsigned char>* itemText);

// What the display grammar carries from token to token.
struct StyleState {
  uint16_t stack[kStackDepth];
  int16_t depth;
  uint16_t grammarState;
  uint16_t itemPosition;
  uint16_t tokenIndex;      // tokens produced for the entry, skipped ones included
  uint16_t groupMark;
  uint8_t modes[8];
  uint8_t counters[16];
  uint8_t lastClass;
  uint8_t skipNext;
  uint8_t lineBreak;
  uint8_t lastFlags;
};

// A place where the grammar may resume: the style state before a code is
// read, with the new record's pending marks.
struct Resume {
  StyleState style;
  uint8_t flags, tokenClass, styleBits;
};

// Resume points at a spacing of token indices (the spacing doubles when the
// slots run out) and the most recent ones.
struct ResumeCache {
  static constexpr size_t kSlots = 32;
  static constexpr size_t kRecent = 16;
  uint16_t spacing = 8;
  std::vector<Resume> spaced;   // slot k: the first resume point at k * spacing or later
  std::vector<Resume> recent;   // ring
  size_t recentNext = 0;
  void clear();
  void offer(const Resume& r);
  // The resume point with the largest token index not above `index`.
  const Resume* find(uint16_t index) const;
};

// The per-handle stream.
struct Stream {
  uint32_t entry = 0;
  bool itemsReady = false;
  std::vector<Item> items;
  std::vector<unsigned char> itemText;
  StyleState style{};
  ResumeCache resume;
  std::string marking;         // the search terms its resume points were made with
  uint32_t decodedItems = 0;   // items read since the stream began (figures)
};

// The pieces of emitted texts that wait for the next text while search
// terms are marked (a term begun in one text may go on in the next).
struct MarkRing {
  static constexpr uint8_t kPieces = 20;
  static constexpr uint16_t kTextSize = 1024;
  RE_token pieces[kPieces];       // records of the pieces; their text lies in `text`
  uint8_t count = 0;
  bool hyphenSplit = false;       // a pending text was cut at a '-'
  uint16_t used = 0;
  unsigned char text[kTextSize];  // the pieces' texts one after the other
};

// The working record of one batch.
struct Context {
  RE_token_blk* block;
  Stream* stream;
  const Grammar* grammar;
  const uint32_t* attributes;
  RE_vdb* vdb;
  RE_err_rec* err;
  uint16_t code = 0;
  int32_t skip = 0;
  RE_token record{};       // the new record; its flags carry the pending marks
  uint16_t itemPosition = 0;
  uint32_t areaSize = 0;
  uint32_t steps = 0;      // grammar steps since the last code read
  bool failed = false;     // a text that no batch of this block can hold
  MarkRing ring{};         // empty at every resume point
};

// Room for n more text bytes and one more record. A text that does not fit
// an empty batch marks the batch failed (it would never fit).
bool room_for(Context& c, uint32_t n);
// The next code for the grammar (item reader).
uint16_t next_code(Context& c);
// Stores one token: 0, or 8 when the records are full.
int32_t out_token(Context& c, RE_token* record);
// Emits a record (display grammar emission): 0 or 8.
int32_t emit(Context& c, uint16_t code, RE_token* record);
// Fills one batch: 0, 4 or 8.
int32_t fill_batch(Context& c);
// The search-term marking of one emitted text: 0 or 8.
int32_t mark_terms(Context& c, RE_token* record);
// Stores the pieces still pending at the entry's end: 0 or 8.
int32_t flush_terms(Context& c);
// The NEAR step after a batch: 0, or 8 when memory is short.
int32_t process_near(RE_token_blk* block, const uint32_t* attributes, bool entryEnded);
// Bits of the modes whose count is not 0 (mode 0 is bit 0x80).
uint8_t mode_bits(const uint8_t counts[8]);

}  // namespace lingu::reference::tokens
