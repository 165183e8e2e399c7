// REtoken: the call, the per-handle stream with its resume points, the
// storing of tokens with their change flags and the NEAR step.
#include "reference/core/token_stream.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "engine/support/charset.h"
#include "reference/core/calls.h"
#include "reference/core/engine_lock.h"
#include "reference/core/entry_text.h"
#include "reference/core/registries.h"
#include "reference/core/rings.h"
#include "reference/core/toc.h"
#include "reference/core/token_internal.h"

namespace lingu::reference::tokens {

// Spacing and ring position go back with the emptied vectors: offer fills the ring by appending
// until it holds kRecent entries and takes index 0 as the oldest after that.
void ResumeCache::clear() {
  spacing = 8;
  spaced.clear();
  recent.clear();
  recentNext = 0;
}

// Files a resume point in both stores. The ring overwrites its oldest entry once full. A spaced
// slot is filled only when it is the next free one, so going over earlier tokens again adds no
// duplicates.
void ResumeCache::offer(const Resume& r) {
  uint16_t index = r.style.tokenIndex;
  if (recent.size() < kRecent) {
    recent.push_back(r);
  } else {
    recent[recentNext] = r;
    recentNext = (recentNext + 1) % kRecent;
  }
  size_t slot = index / spacing;
  // Example: at spacing 8, token index 256 gives slot 32, one too many. The 16 even slots stay,
  // spacing becomes 16 and the index falls in slot 16, the next free one. Indices are 16-bit, so
  // the doubling ends at 2048 at the latest.
  while (slot >= kSlots) {
    // Twice the spacing: keep the slots that stay on it.
    std::vector<Resume> kept;
    for (size_t k = 0; k < spaced.size(); k += 2) kept.push_back(spaced[k]);
    spaced.swap(kept);
    spacing = static_cast<uint16_t>(spacing * 2);
    slot = index / spacing;
  }
  if (slot == spaced.size()) spaced.push_back(r);
}

// The result points into the vectors, so a later offer or clear may invalidate it. The ring is
// walked from its oldest entry, which together with the >= in the comparison lets the newest of
// equal indices win.
const Resume* ResumeCache::find(uint16_t index) const {
  // Of equal indices the latest place wins: it lies furthest in the entry.
  const Resume* best = nullptr;
  auto consider = [&](const Resume& r) {
    if (r.style.tokenIndex <= index && (best == nullptr || r.style.tokenIndex >= best->style.tokenIndex))
      best = &r;
  };
  for (const Resume& r : spaced) consider(r);
  for (size_t k = 0; k < recent.size(); ++k) consider(recent[(recentNext + k) % recent.size()]);
  return best;
}

// Works out the change flags, copies the record into the next slot and moves the stream state on.
// A refusal comes before anything is changed, so the same token can be offered again in the next
// batch. One record stays spare: a capacity of 10 holds 9 tokens.
int32_t out_token(Context& c, RE_token* r) {
  RE_token_blk* b = c.block;
  StyleState& st = c.stream->style;
  if (b->delivered > 0 && b->delivered >= static_cast<int32_t>(b->capacity) - 1) return kReError;
  if (b->delivered >= static_cast<int32_t>(b->capacity)) return kReError;
  uint8_t flags = r->flags;
  bool anchor = r->tokenClass == kClassIdentifier || r->tokenClass == kClassReference;
  // The record before is a valid neighbour only when it was delivered in this batch. The first
  // token of a batch, and the tokens being skipped, are compared with the stream's carried state
  // instead.
  if (b->delivered > 0 && c.skip == 0) {
    const RE_token& before = b->tokens[b->delivered - 1];
    if (before.tokenClass != r->tokenClass) flags |= kTokClassChanged;
    if (before.style != r->style) {
      flags |= kTokStyleChanged;
      // This matters when both records have class 0, since a differing class has already set the
      // flag above.
      if ((before.style & 0x80) && r->tokenClass == 0) flags |= kTokClassChanged;
    }
    // Each hit token gets the boundary flag, and so does the first token after a hit that is no
    // hit itself.
    if ((flags & kTokHit) || (before.flags & kTokHit) != (flags & kTokHit)) flags |= kTokHitBoundary;
    if (before.groupMark != r->groupMark) flags |= kTokGroupChanged;
  } else {
    if (anchor ? r->style != 0 : r->style != mode_bits(st.modes)) flags |= kTokStyleChanged;
    if (r->tokenClass != st.lastClass) flags |= kTokClassChanged;
    if (flags & kTokHit) flags |= kTokHitBoundary;
    if (r->groupMark != 0) flags |= kTokGroupChanged;
  }
  if (st.tokenIndex == 0) flags |= kTokSpace | kTokClassChanged;
  RE_token& slot = b->tokens[b->delivered];
  slot = *r;
  slot.flags = flags;
  // While tokens are skipped, delivered stays 0, so each one is written to slot 0 and replaced by
  // the next. The token index still counts them, which keeps it in step with the block's position.
  if (c.skip > 0) {
    --c.skip;
    b->textUsed = 0;   // a skipped token's text may be overwritten
  } else {
    ++b->delivered;
  }
  // Anchors leave the last class and flags alone, so text going on after an anchor at a batch
  // start is compared with the text before it.
  if (!anchor) {
    st.lastClass = r->tokenClass;
    st.lastFlags = flags;
  }
  st.tokenIndex = static_cast<uint16_t>(st.tokenIndex + 1);
  return kReOk;
}

namespace {

unsigned char lowered(const uint32_t* attributes, unsigned char ch) {
  if (attributes != nullptr && (attributes[ch] & kAttrCapital)) return static_cast<unsigned char>(ch + 32);
  return ch;
}

// Despite its name, countClass2 set to true leaves class 2 tokens out of the count. The NEAR
// search passes true, while the hold computation passes false.
bool begins_word(const RE_token& t, bool countClass2) {
  if (!(t.flags & kTokSpace)) return false;
  if (t.tokenClass == 5 || t.tokenClass == 15 || (countClass2 && t.tokenClass == 2)) return false;
  return !(t.length > 0 && t.text[0] == '\n');
}

// Counts word beginnings backwards and returns how many tokens lie from the last one counted to
// the end. With 10 tokens, words beginning at 0, 3, 5 and 8, and words = 2, the count stops at
// token 5 and the result is 5. With too few words the whole count is returned.
int16_t words_to_tokens(int16_t words, const RE_token* tokens, int16_t count) {
  int32_t seen = 0;
  for (int32_t j = count - 1; j >= 0; --j) {
    if (begins_word(tokens[j], false) && ++seen >= words) return static_cast<int16_t>(count - j);
  }
  return count;
}

// The tokens from i on that a term covers (a phrase may span several), or 0.
int32_t term_tokens(const RE_token_blk* b, const uint32_t* attributes, int32_t i, uint8_t k) {
  const unsigned char* term = b->terms[k - 1];
  if (term == nullptr) return 0;
  std::string t(reinterpret_cast<const char*>(term), strnlen(reinterpret_cast<const char*>(term), 255));
  std::string joined;
  // Token texts are joined, with a blank before each later token that carries the space flag,
  // until the term's length is reached. For "red fox", the tokens "red" and "fox" give 7
  // characters and the answer 2; "red" and "foxes" overshoot to 9 and give 0.
  for (int32_t j = i; j < b->delivered; ++j) {
    const RE_token& tok = b->tokens[j];
    if (j > i && (tok.flags & kTokSpace)) joined += ' ';
    joined.append(reinterpret_cast<const char*>(tok.text), tok.length);
    if (joined.size() >= t.size()) {
      if (joined.size() != t.size()) return 0;
      for (size_t x = 0; x < t.size(); ++x) {
        unsigned char a = static_cast<unsigned char>(joined[x]), bb = static_cast<unsigned char>(t[x]);
        if (b->caseMode == 2 ? a != bb : lowered(attributes, a) != lowered(attributes, bb)) return 0;
      }
      return j - i + 1;
    }
    // A term without a blank must be covered by its first token alone.
    if (t.find(' ') == std::string::npos) return 0;
  }
  return 0;
}

// Term numbers run from 1, in k as well as in the stored partner. A partner outside the term list
// or above 8 counts as none and gives 0.
uint8_t partner_of(const RE_token_blk* b, uint8_t k) {
  uint8_t p = b->nearPartners[k];
  return p >= 1 && p <= b->termCount && p <= 8 ? p : 0;
}

}  // namespace

// Takes the hit flag from terms whose partner does not follow within nearWindow words, and holds
// back the batch's tail while the entry goes on. It must run after batch has advanced the
// position, because the held tokens are subtracted from it again.
int32_t process_near(RE_token_blk* b, const uint32_t* attributes, bool ended) {
  uint8_t limit = b->termCount < 8 ? b->termCount : 8;
  bool any = false;
  for (uint8_t k = 1; k <= limit; ++k) any = any || partner_of(b, k) != 0;
  if (!any || b->terms == nullptr) return kReOk;
  const int32_t n = b->delivered;
  std::vector<uint8_t> marked;
  try {
    marked.assign(static_cast<size_t>(n) + 1, 0);
  } catch (const std::bad_alloc&) {
    return kReError;
  }
  // The first tokens of this batch are those held back by the previous one. They are produced
  // anew, so their earlier pairing is known only from these bits.
  for (int32_t i = 0; i < n && i < 64; ++i) marked[i] = (b->carriedMarks[i / 8] >> (i % 8)) & 1;
  int32_t hold = 0;
  // Flag 0x02 makes REtoken treat a following continue command as next. The tail of nearWindow
  // words is held because a partner may still come in the next batch.
  if (!ended) {
    b->blockFlags |= 0x02;
    hold = words_to_tokens(b->nearWindow, b->tokens, static_cast<int16_t>(n));
  }
  std::vector<uint8_t> lose(static_cast<size_t>(n), 0);
  for (int32_t i = 0; i < n; ++i) {
    if (!(b->tokens[i].flags & kTokHit)) continue;
    for (uint8_t k = 1; k <= limit; ++k) {
      uint8_t p = partner_of(b, k);
      if (p == 0) continue;
      int32_t m = term_tokens(b, attributes, i, k);
      if (m == 0) continue;
      bool found = false, reachedEnd = true;
      int32_t words = 0;
      // The search goes forward only. A hit whose partner came earlier is already marked if that
      // partner's term names this one in turn. With a window of 2, the third word beginning after
      // the term ends the search.
      for (int32_t j = i + m; j < n; ++j) {
        if (begins_word(b->tokens[j], true) && ++words > b->nearWindow) {
          reachedEnd = false;
          break;
        }
        if (!(b->tokens[j].flags & kTokHit)) continue;
        int32_t mp = term_tokens(b, attributes, j, p);
        if (mp == 0) continue;
        for (int32_t x = 0; x < mp; ++x) marked[j + x] = 1;
        for (int32_t x = 0; x < m; ++x) marked[i + x] = 1;
        found = true;
        break;
      }
      // When the tokens run out before the window does and the entry goes on, the pair is still
      // undecided and the hit stays.
      if (!found && !marked[i] && !(reachedEnd && !ended))
        for (int32_t x = 0; x < m; ++x) lose[i + x] = 1;
    }
  }
  // Flags are removed only after the whole pass: a token given up for one term may be marked
  // through another, and the loop above still reads the hit flags.
  for (int32_t i = 0; i < n; ++i)
    if (lose[i] && !marked[i]) b->tokens[i].flags = static_cast<uint8_t>(b->tokens[i].flags & ~kTokHit);
  memset(b->carriedMarks, 0, sizeof b->carriedMarks);
  if (ended) return kReOk;
  // Deliver at least one token, and carry at most 64 marks.
  if (hold > 64) hold = 64;
  // The loop below then moves the cut back while it would fall between two marked tokens, so a
  // marked run is not divided as long as these limits allow.
  if (hold > n - 1) hold = n - 1 > 0 ? n - 1 : 0;
  while (hold > 0 && hold < n - 1 && hold < 64 && marked[n - hold - 1] && marked[n - hold]) ++hold;
  // Bit x belongs to the token that will be number x of the next batch.
  for (int32_t x = 0; x < hold; ++x)
    if (marked[n - hold + x]) b->carriedMarks[x / 8] = static_cast<uint8_t>(b->carriedMarks[x / 8] | 1 << (x % 8));
  // Example: a first batch of 20 tokens with 6 held delivers 14 and sets the position from 20 back
  // to 14, where the next batch begins.
  b->delivered = static_cast<int16_t>(n - hold);
  b->position = static_cast<uint16_t>(b->position - hold);
  return kReOk;
}

}  // namespace lingu::reference::tokens

namespace {

using namespace lingu::reference;
using namespace lingu::reference::tokens;

// The database record keeps the stream as a void pointer, so it needs this function to delete it
// with its real type.
void release_stream(void* p) { delete static_cast<Stream*>(p); }

Stream* stream_of(RE_vdb* vdb) {
  if (vdb->tokenStream == nullptr) {
    vdb->tokenStream = new (std::nothrow) Stream();
    vdb->releaseTokenStream = release_stream;
  }
  return static_cast<Stream*>(vdb->tokenStream);
}

// Clearing by memset relies on StyleState holding nothing but plain integers. The grammar's start
// state is not 0 and is set afterwards.
void fresh_style(Stream& s) {
  memset(&s.style, 0, sizeof s.style);
  s.style.grammarState = kGrammarStart;
}

// What decides how the block's texts are cut: its terms, match function and
// case mode.
std::string marking_of(const RE_token_blk* b) {
  if (b->termCount == 0 || b->terms == nullptr) return std::string();
  std::string key = std::to_string(b->matchFunction) + ' ' + std::to_string(b->caseMode);
  // The zero byte before each term keeps "ab", "c" apart from "a", "bc"; a null term still adds
  // its zero byte, so term numbers count too.
  for (uint8_t k = 0; k < b->termCount; ++k) {
    key += '\0';
    if (b->terms[k] != nullptr)
      key.append(reinterpret_cast<const char*>(b->terms[k]),
                 strnlen(reinterpret_cast<const char*>(b->terms[k]), 255));
  }
  return key;
}

// Makes the stream ready on the block's entry (decoding its items when the
// stream holds another one): 0 or 8.
int32_t begin(RE_token_blk* b, uint16_t command, RE_err_rec* err) {
  RE_rdb* rdb = nullptr;
  RE_vdb* vdb = nullptr;
  if (REWakeDatabase(b->handleId, kModeEntry, &rdb, &vdb, err) != 0) {
    REErrSet(err, kReError, kErrWake, kModTokenInit);
    return kReError;
  }
  // For use only while the database is awake, since it puts it back to sleep. Failures after the
  // sleep call below return directly.
  auto fail = [&](int16_t code) {
    REErrSet(err, kReError, code, kModTokenInit);
    RESleepDatabase(b->handleId, kHandleIdle, err);
    return kReError;
  };
  if (rdb->layout & 0x80) return fail(kErrStreamRefused);
  if (b->entry < 1 || b->entry > static_cast<uint32_t>(rdb->entryCount)) return fail(kErrEntryNumber);
  Stream* s = stream_of(vdb);
  if (s == nullptr) return fail(kErrMemory);
  if (RESleepDatabase(b->handleId, kHandleIdle, err) != 0) return kReError;
  // Marking cuts texts into more tokens: resume points made with other
  // terms count other tokens.
  const std::string marking = marking_of(b);
  // The items depend on the entry's text alone, so a change of terms discards the resume points
  // but keeps the items. An open command always decodes again.
  if (command == kCmdNext && s->itemsReady && s->entry == b->entry) {
    if (s->marking != marking) {
      s->resume.clear();
      fresh_style(*s);
      s->marking = marking;
    }
    return kReOk;
  }
  s->marking = marking;
  s->entry = b->entry;
  // Cleared before decoding, so that a failure below leaves a stream that batch refuses.
  s->itemsReady = false;
  s->resume.clear();
  fresh_style(*s);
  Automaton a;
  if (!take_automaton(rdb->tokenTable1, &a)) {
    REErrSet(err, kReError, kErrNoTokenTables, kModTokenInit);
    return kReError;
  }
  std::vector<unsigned char> text(kMaxEntryCharacters + 1);
  uint32_t length = 0;
  // The reader reports into a record of its own; the caller gets one error that tells an
  // unreadable entry from an automaton that fails on its text.
  RE_err_rec readErr{};
  int32_t answer = read_whole_entry(b->handleId, static_cast<int32_t>(b->entry), text.data(),
                                    static_cast<uint32_t>(text.size()), &length, &readErr);
  if (answer == kReError || !cut_items(a, text.data(), length, &s->items, &s->itemText)) {
    REErrSet(err, kReError, answer == kReError ? kErrEntryDamaged : kErrNoTokenTables, kModTokenInit);
    return kReError;
  }
  s->itemsReady = true;
  return kReOk;
}

void stop(RE_token_blk* b, RE_err_rec* err) {
  RE_rdb* rdb = nullptr;
  RE_vdb* vdb = nullptr;
  if (REWakeDatabase(b->handleId, kModeEntry, &rdb, &vdb, err) != 0) return;
  void* stream = vdb->tokenStream;
  vdb->tokenStream = nullptr;
  if (stream != nullptr) release_stream(stream);
  RESleepDatabase(b->handleId, kHandleIdle, err);
}

// One batch from the block's token position: 0, 4 or 8.
int32_t batch(RE_token_blk* b, uint16_t command, RE_err_rec* err, const uint32_t** attributes) {
  // Emptied first, so that an early failure leaves no tokens of the previous batch in the count.
  b->delivered = 0;
  b->textUsed = 0;
  if (b->textArea) b->textArea[0] = 0;
  RE_rdb* rdb = nullptr;
  RE_vdb* vdb = nullptr;
  if (REWakeDatabase(b->handleId, kModeEntry, &rdb, &vdb, err) != 0) {
    REErrSet(err, kReError, kErrWake, kModTokenBatch);
    return kReError;
  }
  auto fail = [&](int16_t code) {
    REErrSet(err, kReError, code, kModTokenBatch);
    RESleepDatabase(b->handleId, kHandleIdle, err);
    return kReError;
  };
  Stream* s = static_cast<Stream*>(vdb->tokenStream);
  if (s == nullptr || !s->itemsReady) return fail(kErrNoItems);
  Grammar g;
  if (!take_grammar(rdb->tokenTable2, &g)) return fail(kErrNoTokenTables);
  if (b->capacity < 2 || b->tokens == nullptr || b->textArea == nullptr) return fail(kErrNoItems);
  *attributes = SLLngToA(static_cast<int16_t>(rdb->language));
  Context c{b, s, &g, *attributes, vdb, err};
  // The caller's text area must have 8 bytes for each record: 100 records mean 800 bytes.
  c.areaSize = uint32_t{b->capacity} * 8;
  if (command == kCmdOpen) b->position = 0;
  // A 490 batch resumes at the latest place before its first token; at 0 that
  // is after any code the grammar dropped there, so the stream goes on.
  const Resume* r = command == kCmdOpen ? nullptr : s->resume.find(b->position);
  // Without a resume point the entry is run from its start and every token before the position is
  // skipped. With one at index 48 and position 50, only 2 are skipped; find never returns a higher
  // index, so skip cannot be negative.
  if (r == nullptr) {
    fresh_style(*s);
    c.itemPosition = 0;
    c.skip = b->position;
  } else {
    s->style = r->style;
    c.itemPosition = r->style.itemPosition;
    c.record.flags = r->flags;
    c.record.tokenClass = r->tokenClass;
    c.record.style = r->styleBits;
    c.skip = b->position - r->style.tokenIndex;
  }
  if (r == nullptr) {
    c.record.flags = s->style.lastFlags;
    c.record.tokenClass = s->style.lastClass >= 42 ? 0 : s->style.lastClass;
    c.record.style = mode_bits(s->style.modes);
  }
  int32_t answer = fill_batch(c);
  if (c.failed && answer != kReError) {
    REErrSet(err, kReError, kErrNoBuffer, kModTokenBatch);
    answer = kReError;
  }
  // The closing progress call ignores the answer. Its values cannot be mistaken for those from
  // next_code, whose text count is 16-bit.
  if (vdb->progress) vdb->progress(0x7FFFFFFF, 0x7FFFFFFF);
  b->position = static_cast<uint16_t>(b->position + b->delivered);
  RESleepDatabase(b->handleId, kHandleIdle, err);
  return answer;
}

}  // namespace

int32_t REtoken(RE_token_blk* block, uint16_t function, uint16_t command) {
  if (block == nullptr || block->err == nullptr) return kReError;
  EngineGuard guard(engine_mutex());
  RE_err_rec* err = block->err;
  REErrClear(err);
  RE_rdb* rdb = nullptr;
  RE_vdb* vdb = nullptr;
  if (REWakeDatabase(block->handleId, kModeEntry, &rdb, &vdb, err) != 0) {
    REErrAPI(err, kReError, kErrWake, kModDb);
    return kReError;
  }
  if (rdb->databaseType == 8) {
    // A synonym-ring entry has no coded text: its tokens come from walking
    // its ring, whole in one batch, whatever the function and command.
    // A number the index does not place records nothing: it still fails.
    int32_t answer = REcirctok(rdb, vdb, block, kFnEntryText, kCmdOpen);
    if (RESleepDatabase(block->handleId, kHandleIdle, err) != 0) {
      REErrAPI(err, kReError, kErrSleep, kModDb);
      return kReError;
    }
    return answer == kReError ? kReError : err->status;
  }
  if (RESleepDatabase(block->handleId, kHandleIdle, err) != 0) {
    REErrAPI(err, kReError, kErrSleep, kModDb);
    return kReError;
  }
  if (function == kFnTocPosition) {
    if (command != kCmdOpen) {
      REErrAPI(err, kReError, kErrCommand, kModTokenCall);
      return kReError;
    }
    if (REWakeDatabase(block->handleId, kModeToc, &rdb, &vdb, err) != 0) {
      REErrAPI(err, kReError, kErrWake, kModDb);
      return kReError;
    }
    uint16_t path = 0;
    int32_t answer = REtoctop(rdb, vdb, block->entry, &path, err);
    RESleepDatabase(block->handleId, kHandleIdle, err);
    if (answer == kReError) {
      REErrAPI(err, kReError, kErrTocPosition, kModTokenCall);
      return kReError;
    }
    block->tocPosition = path;
    block->delivered = 0;
    return err->status;
  }
  if (function != kFnTokens) {
    REErrAPI(err, kReError, kErrFunction, kModTokenCall);
    return kReError;
  }
  // After a held tail, continue becomes next, which goes through begin and keeps the stream at the
  // entry's end. The flag is cleared for each call and must be set anew by process_near.
  if (command == kCmdContinue && (block->blockFlags & 0x02)) command = kCmdNext;
  block->blockFlags = static_cast<uint8_t>(block->blockFlags & ~0x02);
  if (command == kCmdClose) {
    stop(block, err);
    return err->status;
  }
  if (command != kCmdOpen && command != kCmdNext && command != kCmdContinue) {
    REErrAPI(err, kReError, kErrCommand, kModTokenCall);
    return kReError;
  }
  // A continue command relies on the stream left by an earlier call; batch fails when there is
  // none.
  if (command != kCmdContinue && begin(block, command, err) != 0) {
    REErrAPI(err, kReError, kErrStreamBegin, kModTokenCall);
    return kReError;
  }
  const uint32_t* attributes = nullptr;
  int32_t answer = batch(block, command, err, &attributes);
  if (answer == kReError) {
    // stop wakes and sleeps the database with the same error record, so the batch's error is saved
    // around it.
    RE_err_rec keep = *err;
    stop(block, err);
    *err = keep;
    return kReError;
  }
  bool ended = err->warningCode == kWarnEntryEnded;
  if (process_near(block, attributes, ended) != 0) {
    REErrAPI(err, kReError, kErrNearMemory, kModTokenCall);
    return kReError;
  }
  // A next command keeps the stream after the end, so another position in the same entry can be
  // read without decoding again.
  if ((command == kCmdOpen || command == kCmdContinue) && ended) {
    RE_err_rec keep = *err;
    stop(block, err);
    *err = keep;
  }
  return err->status;
}
