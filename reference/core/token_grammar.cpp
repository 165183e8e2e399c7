// The display grammar's interpreter: nonterminal states with transitions
// chosen by the current code, sequences of grammar symbols on a 128-deep
// stack, and the output programs that insert numbering, punctuation, styles
// and groups, and the emission of a token.
#include <cstring>

#include "reference/core/entry_text.h"
#include "reference/core/token_internal.h"
#include "reference/core/token_stream.h"

namespace lingu::reference::tokens {
namespace {

uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Grammar steps without a code read before the grammar counts as looping.
constexpr uint32_t kMaxSteps = 4096;

bool is_text_code(uint16_t code) { return code < kCodeLine || (code >= 0x1C00 && code <= 0x1FFF); }

uint8_t count_modes(uint8_t mask, uint8_t counts[8], bool up) {
  for (int m = 0; m < 8; ++m) {
    if (!(mask & (0x80 >> m))) continue;
    if (up) {
      if (counts[m] < 255) ++counts[m];
    } else if (counts[m] != 0) {
      --counts[m];
    }
  }
  return mode_bits(counts);
}

// Reads the next code, first offering the place as a resume point (only
// where no marked piece is pending: a batch begins with none).
uint16_t read(Context& c, uint16_t state) {
  c.stream->style.grammarState = state;
  if (c.ring.count != 0) {
    c.code = next_code(c);
    return c.code;
  }
  Resume r;
  r.style = c.stream->style;
  r.style.itemPosition = c.itemPosition;
  r.flags = c.record.flags;
  r.tokenClass = c.record.tokenClass;
  r.styleBits = c.record.style;
  c.stream->resume.offer(r);
  c.code = next_code(c);
  return c.code;
}

int32_t run_program(Context& c, uint16_t offset) {
  const Grammar& g = *c.grammar;
  StyleState& st = c.stream->style;
  RE_token p{};
  p.tokenClass = c.record.tokenClass;
  p.groupMark = c.record.groupMark;
  p.flags = c.record.flags;
  p.style = c.record.style;
  bool separate = true;
  // An output that does not fit ends the batch. The tokens stored before it
  // stay: the next batch resumes before the code that ran the program and
  // skips them, so a program with more outputs than a batch holds still ends.
  auto fail = [&]() { return kReError; };
  // One output: `text` of n bytes emitted with `code`.
  auto output = [&](const unsigned char* text, uint32_t n, uint16_t code) -> bool {
    if (st.skipNext) {
      st.skipNext = 0;
      return true;
    }
    if (c.skip > 0) c.block->textUsed = 0;
    if (!room_for(c, n)) return false;
    unsigned char* at = c.block->textArea + c.block->textUsed;
    if (n) memcpy(at, text, n);
    c.block->textUsed = static_cast<uint16_t>(c.block->textUsed + n);
    p.text = n ? at : nullptr;
    p.length = static_cast<uint8_t>(n);
    p.flags = separate ? c.record.flags : static_cast<uint8_t>(c.record.flags & ~0x82);
    if (code == kCodeLine || code >= 0x1C00) {
      // The emission writes the code's byte itself into the reserved room.
      c.block->textUsed = static_cast<uint16_t>(c.block->textUsed - n);
      p.text = nullptr;
      p.length = 0;
    }
    if (emit(c, code, &p) != 0) return false;
    separate = true;
    c.record.flags = static_cast<uint8_t>(p.flags | kPendingSeparator);
    return true;
  };
  uint32_t at = offset;
  while (at < g.programLength) {
    uint8_t op = g.programs[at];
    auto arg = [&](uint32_t k) -> int32_t {
      return at + k < g.programLength ? g.programs[at + k] : -1;
    };
    if (op == 0) break;
    if (op == 0x01 || op == 0x02) {
      at += 1;
    } else if (op >= 0x03 && op <= 0x05) {
      int32_t m = arg(1);
      if (m < 0) break;
      if (op == 0x03) {
        memset(st.modes, 0, sizeof st.modes);
        p.style = count_modes(static_cast<uint8_t>(m), st.modes, true);
      } else {
        p.style = count_modes(static_cast<uint8_t>(m), st.modes, op == 0x05);
      }
      at += 2;
    } else if (op == 0x06) {
      st.groupMark = st.tokenIndex;
      at += 1;
    } else if (op == 0x07) {
      st.groupMark = 0;
      at += 1;
    } else if (op == 0x08) {
      c.record.flags = static_cast<uint8_t>(c.record.flags & ~0x82);
      separate = false;
      at += 1;
    } else if (op == 0x09) {
      st.skipNext = 1;
      at += 1;
    } else if (op == 0x0A) {
      c.record.flags |= 0x01;
      at += 1;
    } else if (op == 0x0B || op == 0x0C) {
      st.lineBreak = op == 0x0B;
      at += 1;
    } else if (op == 0x0D) {
      int32_t h = arg(1), l = arg(2);
      if (h < 0 || l < 0) break;
      unsigned char reserved = static_cast<unsigned char>(l);
      if (!output(&reserved, 1, static_cast<uint16_t>(h << 8 | l))) return fail();
      at += 3;
    } else if (op == 0x0F) {
      int32_t cls = arg(1);
      if (cls < 0) break;
      p.tokenClass = static_cast<uint8_t>(cls);
      at += 2;
    } else if (op >= 0x10 && op <= 0x1F) {
      p.tokenClass = op & 0x0F;
      at += 1;
    } else if (op >= 0x20 && op <= 0x6F) {
      unsigned char numeral[24];
      int n = REtknnum(numeral, static_cast<uint16_t>(op >> 4), st.counters[op & 0x0F]);
      if (!output(numeral, static_cast<uint32_t>(n), 3)) return fail();
      at += 1;
    } else if (op >= 0x80 && op <= 0xAF) {
      int32_t v = arg(2);
      if (v < 0) break;
      uint8_t& counter = st.counters[op & 0x0F];
      if (op < 0x90) counter = static_cast<uint8_t>(v);
      else if (op < 0xA0) counter = static_cast<uint8_t>(counter + v);
      else counter = static_cast<uint8_t>(counter - v);
      at += 3;
    } else if (op >= 0xC0) {
      uint32_t n = op & 0x3F;
      if (at + 1 + n > g.programLength) break;
      if (!output(g.programs + at + 1, n, 3)) return fail();
      at += 1 + n;
    } else {
      break;   // 0x0E, 0x70 to 0x7F, 0xB0 to 0xBF: no action; the program ends
    }
  }
  c.record.tokenClass = p.tokenClass;
  c.record.style = p.style;
  return kReOk;
}

// 0 taken, 4 its entry program did not fit, 8 no transition or stack full.
int32_t transition(Context& c, uint16_t s) {
  const Grammar& g = *c.grammar;
  StyleState& st = c.stream->style;
  uint32_t index = uint32_t{s} - kGrammarStart;
  if (index >= g.states) return kReError;
  const unsigned char* row = g.stateTable + 8 * index;
  uint16_t count = le16(row), first = le16(row + 2), entryProgram = le16(row + 4),
           exitProgram = le16(row + 6);
  uint16_t match = is_text_code(c.code) ? 1 : c.code;
  for (uint32_t t = first; t < uint32_t{first} + count && t < g.transitions; ++t) {
    const unsigned char* tr = g.transitionTable + 4 * t;
    uint16_t setAt = le16(tr), sequence = le16(tr + 2);
    bool found = false;
    for (uint32_t k = setAt; k < g.setLength; ++k) {
      uint16_t v = g.set(k);
      if (v == 0xFFFF) break;
      if (v == match) {
        found = true;
        break;
      }
    }
    if (!found) continue;
    if (entryProgram != 0 && run_program(c, entryProgram) != 0) return kReWarning;
    int need = (exitProgram != 0 && exitProgram < 16384) ? 2 : 1;
    if (st.depth + need > kStackDepth) return kReError;
    if (need == 2)
      st.stack[st.depth++] = static_cast<uint16_t>(-(static_cast<int32_t>(exitProgram) + 16384));
    st.stack[st.depth++] = sequence;
    return kReOk;
  }
  return kReError;
}

uint16_t pop(StyleState& st, const Grammar& g) {
  while (st.depth >= 1) {
    uint16_t top = st.stack[st.depth - 1];
    if (static_cast<int16_t>(top) <= -16385) {
      --st.depth;
      return top;
    }
    uint16_t symbol = g.sequence(top);
    if (symbol == 0xFFFF) {
      --st.depth;
      continue;
    }
    if (g.sequence(uint32_t{top} + 1) != 0xFFFF) st.stack[st.depth - 1] = static_cast<uint16_t>(top + 1);
    else --st.depth;
    return symbol;
  }
  return kCodeEnd;
}

}  // namespace

uint8_t mode_bits(const uint8_t counts[8]) {
  uint8_t bits = 0;
  for (int m = 0; m < 8; ++m)
    if (counts[m] != 0) bits = static_cast<uint8_t>(bits | (0x80 >> m));
  return bits;
}

int32_t emit(Context& c, uint16_t code, RE_token* r) {
  StyleState& st = c.stream->style;
  if (code == kCodeLine || code >= 0x1C00) {
    if (c.skip > 0) c.block->textUsed = 0;
    if (!room_for(c, 1)) return kReError;
    unsigned char* at = c.block->textArea + c.block->textUsed;
    *at = code == kCodeLine ? '\n' : static_cast<unsigned char>(code & 0xFF);
    c.block->textUsed = static_cast<uint16_t>(c.block->textUsed + 1);
    r->text = at;
    r->length = 1;
  }
  r->groupMark = static_cast<uint8_t>(st.groupMark);
  if (r->flags & kPendingSeparator) r->flags |= 0x02;
  if (code == 1 || r->length == 0) {
    if (code == 4) r->flags = 0x02;
    return kReOk;
  }
  r->flags = static_cast<uint8_t>((r->flags & 0x03) | (code > 0x1D00 ? kTokSpecial : 0));
  const bool marking = c.block->termCount != 0 && c.block->terms != nullptr;
  int32_t answer = kReOk;
  if (marking && r->tokenClass < 42) {
    answer = mark_terms(c, r);
  } else {
    // An anchor comes after the texts before it.
    if (marking) answer = flush_terms(c);
    if (answer == kReOk) answer = out_token(c, r);
  }
  r->text = nullptr;
  r->length = 0;
  if (answer == kReError) return kReError;
  r->flags = static_cast<uint8_t>(r->flags & ~0x03);
  if (code == kCodeLine) r->flags = 0x03;
  else if (code == 4) r->flags = 0x02;
  return kReOk;
}

int32_t fill_batch(Context& c) {
  Stream& s = *c.stream;
  StyleState& st = s.style;
  const Grammar& g = *c.grammar;
  uint16_t state = st.grammarState;
  if (read(c, state) == kCodeStop) return kReOk;
  for (;;) {
    if (++c.steps > kMaxSteps) {
      REErrSet(c.err, kReError, kErrGrammarSymbol, kModTokenBatch);
      return kReError;
    }
    st.grammarState = state;
    if (state == kCodeEnd) {
      // The pieces still pending are stored first; when they do not fit, the
      // next batch comes back here.
      if (flush_terms(c) != 0) return kReOk;
      if (c.code == kCodeEnd) {
        REErrSet(c.err, kReWarning, kWarnEntryEnded, kModTokenBatch);
        return kReWarning;
      }
      // The rest of the entry has no place in the grammar: the next batch
      // finds the entry's end.
      REErrSet(c.err, kReWarning, kWarnUnexpectedCode, c.code);
      c.itemPosition = static_cast<uint16_t>(s.items.size());
      read(c, state);
      return kReWarning;
    }
    if (state == 1) {
      if (c.code == kCodeEnd) {
        state = pop(st, g);
        continue;
      }
      bool stopped = false;
      while (is_text_code(c.code)) {
        if (emit(c, c.code, &c.record) != 0) return kReOk;
        if (read(c, state) == kCodeStop) {
          stopped = true;
          break;
        }
      }
      if (stopped) return kReOk;
      state = pop(st, g);
      continue;
    }
    if (state == c.code && state >= 2 && state < kGrammarStart) {
      state = pop(st, g);
      if (read(c, state) == kCodeStop) return kReOk;
      continue;
    }
    if (static_cast<int16_t>(state) <= -16385) {
      uint16_t program = static_cast<uint16_t>(-static_cast<int16_t>(state) - 16384);
      if (run_program(c, program) != 0) return kReOk;
      state = pop(st, g);
      continue;
    }
    if (state < kGrammarStart) {
      REErrSet(c.err, kReError, kErrGrammarSymbol, kModTokenBatch);
      return kReError;
    }
    int32_t answer = transition(c, state);
    if (answer == kReOk) {
      state = pop(st, g);
      continue;
    }
    if (answer == kReWarning) return kReOk;
    if (st.depth >= kStackDepth) {
      REErrSet(c.err, kReError, kErrGrammarStack, kModTokenBatch);
      return kReError;
    }
    // A code the state has no transition for is dropped.
    if (c.code == 4 && c.record.length > 0 && c.record.text[0] == ' ') {
      if (read(c, state) == kCodeStop) return kReOk;
      continue;
    }
    if (flush_terms(c) != 0) return kReOk;
    if (c.code == kCodeEnd) {
      // The entry ended where the grammar expected more: what it had begun is
      // left unfinished and the stream ends.
      REErrSet(c.err, kReWarning, kWarnEntryEnded, kModTokenBatch);
      return kReWarning;
    }
    read(c, state);
    REErrSet(c.err, kReWarning, kWarnUnexpectedCode, kModTokenBatch);
    return kReWarning;
  }
}

}  // namespace lingu::reference::tokens

int lingu::reference::REtknnum(unsigned char* out, uint16_t format, int16_t value) {
  int n = 0;
  if (format == 2) {
    char digits[8];
    int v = value < 0 ? -value : value;
    int k = 0;
    do {
      digits[k++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v != 0);
    if (value < 0) out[n++] = '-';
    while (k > 0) out[n++] = static_cast<unsigned char>(digits[--k]);
    return n;
  }
  if (format == 5 || format == 6) {
    out[n++] = static_cast<unsigned char>((format == 5 ? 64 : 96) + value);
    return n;
  }
  if (format != 3 && format != 4) return 0;
  int v = value < 0 ? 0 : value;
  auto put = [&](const char* s) {
    for (; *s; ++s) out[n++] = static_cast<unsigned char>(*s + (format == 4 ? 32 : 0));
  };
  while (v >= 100 && n < 16) {
    put("C");
    v -= 100;
  }
  if (v >= 90) {
    put("XC");
    v -= 90;
  } else if (v >= 50) {
    put("L");
    v -= 50;
  }
  if (v >= 40) {
    put("XL");
    v -= 40;
  }
  while (v >= 10) {
    put("X");
    v -= 10;
  }
  if (v == 9) {
    put("IX");
    v = 0;
  } else if (v >= 5) {
    put("V");
    v -= 5;
  } else if (v == 4) {
    put("IV");
    v = 0;
  }
  while (v > 0) {
    put("I");
    --v;
  }
  return n;
}
