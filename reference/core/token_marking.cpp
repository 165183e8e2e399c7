// Search-term marking of the emitted texts. Each text is cut into word
// pieces that wait in a ring of 20 until it is clear whether a term that
// begins in them goes on in the next text; the pending pieces are joined,
// every term is matched against them, and the pieces are stored as tokens
// cut at the matches, the matching runs with the hit flag.
#include <cstring>

#include "engine/support/charset.h"
#include "reference/core/token_internal.h"
#include "reference/core/token_stream.h"

namespace lingu::reference::tokens {
namespace {

// Marks of the joined text (a piece's end is known from its length).
constexpr uint8_t kFullMatch = 0x02;
constexpr uint8_t kPartialMatch = 0x04;
constexpr uint8_t kSingleMatch = 0x08;

bool separator(const uint32_t* attributes, unsigned char ch) {
  return ch == 0 || (attributes != nullptr && (attributes[ch] & kAttrSeparator) != 0);
}

unsigned char lowered(const uint32_t* attributes, unsigned char ch) {
  if (attributes != nullptr && (attributes[ch] & kAttrCapital)) return static_cast<unsigned char>(ch + 32);
  return ch;
}

bool same(const uint32_t* attributes, uint8_t caseMode, unsigned char a, unsigned char b) {
  return caseMode == 2 ? a == b : lowered(attributes, a) == lowered(attributes, b);
}

bool any_term_has(const RE_token_blk* b, unsigned char ch) {
  for (uint8_t k = 0; k < b->termCount; ++k)
    if (b->terms[k] != nullptr &&
        memchr(b->terms[k], ch, strnlen(reinterpret_cast<const char*>(b->terms[k]), 255)) != nullptr)
      return true;
  return false;
}

// The lengths of the pieces of a text, at most `room` of them (the rest of
// the text joins the last); sets `hyphenSplit` when a '-' was cut out.
size_t cut_pieces(const Context& c, const unsigned char* text, size_t n, size_t room, uint8_t* lengths,
                  bool* hyphenSplit) {
  const uint32_t* a = c.attributes;
  const bool words = c.block->matchFunction != 220;
  const bool keepHyphen = words && any_term_has(c.block, '-');
  size_t count = 0, at = 0;
  auto push = [&](size_t from, size_t to) {
    if (to <= from) return;
    if (count == room) {
      lengths[count - 1] = static_cast<uint8_t>(lengths[count - 1] + (to - from));
      return;
    }
    lengths[count++] = static_cast<uint8_t>(to - from);
  };
  auto sep = [&](size_t i) { return separator(a, text[i]); };
  // A run of separators at the beginning is a piece of its own (with
  // substrings not one that begins with '[').
  if (at < n && sep(at) && (words || text[at] != '[')) {
    while (at < n && sep(at)) ++at;
    push(0, at);
  }
  while (at < n) {
    size_t from = at;
    bool cutHyphen = false;
    while (at < n) {
      unsigned char ch = text[at];
      const size_t left = n - at;
      bool nextWord = at + 1 < n && !sep(at + 1);
      bool grows;
      if (!sep(at)) {
        grows = true;
      } else if (words) {
        grows = ch == ' ' || ch == '\'' || (ch == '/' && nextWord) || (ch == '.' && nextWord && left > 1);
        if (ch == '-') {
          grows = keepHyphen;
          cutHyphen = !keepHyphen;
        }
      } else {
        grows = strchr(" ,:';.[]", ch) != nullptr || ((ch == '/' || ch == '-') && nextWord && left > 1);
      }
      if (!grows) break;
      ++at;
    }
    push(from, at);
    if (at >= n) break;
    if (cutHyphen) {
      *hyphenSplit = true;
      push(at, at + 1);
      ++at;
      continue;
    }
    push(at, n);   // the rest of the text is one further piece
    break;
  }
  return count;
}

// Marks the occurrences of one term in `text`. `more` says the entry has
// text after this, so a match cut by the text's end may go on.
void match_term(const Context& c, const unsigned char* term, size_t termLength, const unsigned char* text,
                size_t n, bool more, uint8_t* marks) {
  const uint32_t* a = c.attributes;
  const bool words = c.block->matchFunction != 220;
  size_t t0 = 0;
  if (term[0] != '[')
    while (t0 < termLength && separator(a, term[t0])) ++t0;
  if (t0 >= termLength) return;
  const bool single = termLength - t0 == 1;
  for (size_t i = 0; i < n; ++i) {
    if (words && i > 0 && !separator(a, text[i - 1])) continue;
    size_t k = t0, j = i;
    while (k < termLength && j < n && same(a, c.block->caseMode, text[j], term[k])) {
      ++k;
      ++j;
      if (k < termLength && j < n && text[j] == 0xB7) ++j;   // a middle dot inside a word
    }
    if (k == termLength) {
      if (single) {
        if (!(words && j < n && !separator(a, text[j]))) marks[i] |= kSingleMatch;
      } else if (!(words && j < n && (!separator(a, text[j]) || text[j] == '\''))) {
        for (size_t x = i; x < j; ++x) marks[x] |= kFullMatch;
      }
    } else if (j == n && k > t0 && more) {
      for (size_t x = i; x < n; ++x) marks[x] |= kPartialMatch;
    }
  }
}

void match_all(const Context& c, const unsigned char* text, size_t n, bool more, uint8_t* marks) {
  for (uint8_t k = 0; k < c.block->termCount; ++k) {
    const unsigned char* term = c.block->terms[k];
    if (term == nullptr) continue;
    size_t length = strnlen(reinterpret_cast<const char*>(term), 255);
    if (length != 0) match_term(c, term, length, text, n, more, marks);
  }
}

// Stores one token of `n` bytes of pending text: 0 or 8.
int32_t store(Context& c, const RE_token& piece, const unsigned char* text, size_t n, uint8_t flags) {
  if (c.skip > 0) c.block->textUsed = 0;
  if (!room_for(c, static_cast<uint32_t>(n))) return kReError;
  unsigned char* at = c.block->textArea + c.block->textUsed;
  memcpy(at, text, n);
  c.block->textUsed = static_cast<uint16_t>(c.block->textUsed + n);
  RE_token t = piece;
  t.text = at;
  t.length = static_cast<uint8_t>(n);
  t.flags = flags;
  return out_token(c, &t);
}

// Removes the oldest pending piece.
void drop_first(MarkRing& ring) {
  const uint8_t n = ring.pieces[0].length;
  memmove(ring.text, ring.text + n, ring.used - n);
  ring.used = static_cast<uint16_t>(ring.used - n);
  memmove(ring.pieces, ring.pieces + 1, (ring.count - 1) * sizeof ring.pieces[0]);
  --ring.count;
}

// Stores the oldest pending piece without marks: 0 or 8.
int32_t store_first_plain(Context& c) {
  MarkRing& ring = c.ring;
  const RE_token& p = ring.pieces[0];
  if (store(c, p, ring.text, p.length, p.flags) != 0) return kReError;
  drop_first(ring);
  return kReOk;
}

// Stores the oldest piece cut at its marks: 0 or 8.
int32_t store_first_marked(Context& c, const uint8_t* marks) {
  MarkRing& ring = c.ring;
  const RE_token& p = ring.pieces[0];
  const size_t n = p.length;
  size_t at = 0;
  bool first = true;
  while (at < n) {
    const bool single = (marks[at] & kSingleMatch) && !(marks[at] & kFullMatch);
    const bool hit = (marks[at] & kFullMatch) || single;
    size_t end = at + 1;
    if (!single)
      while (end < n && ((marks[end] & kFullMatch) != 0) == hit &&
             ((marks[end] & (kSingleMatch | kFullMatch)) != kSingleMatch))
        ++end;
    uint8_t flags = first ? p.flags : static_cast<uint8_t>(p.flags & kTokSpecial);
    if (hit) flags |= kTokHit;
    if (store(c, p, ring.text + at, end - at, flags) != 0) {
      if (!first) {
        // What is stored of the piece stays stored: the rest waits.
        memmove(ring.text, ring.text + at, ring.used - at);
        ring.used = static_cast<uint16_t>(ring.used - at);
        ring.pieces[0].length = static_cast<uint8_t>(n - at);
        ring.pieces[0].flags = static_cast<uint8_t>(p.flags & kTokSpecial);
      }
      return kReError;
    }
    first = false;
    at = end;
  }
  drop_first(ring);
  return kReOk;
}

// Marks the pending pieces and stores them, up to the first that a match
// cut by the text's end reaches: 0 or 8.
int32_t mark_and_store(Context& c, bool more, bool piecewise) {
  MarkRing& ring = c.ring;
  if (ring.count == 0) return kReOk;
  // The pieces joined, a blank between two that would otherwise run into
  // one word.
  unsigned char joined[MarkRing::kTextSize + MarkRing::kPieces];
  uint8_t marks[MarkRing::kTextSize + MarkRing::kPieces];
  uint16_t startOf[MarkRing::kPieces];
  size_t n = 0, from = 0;
  for (uint8_t k = 0; k < ring.count; ++k) {
    const uint8_t length = ring.pieces[k].length;
    if (!piecewise && n > 0 && length > 0 && !separator(c.attributes, joined[n - 1]) &&
        !separator(c.attributes, ring.text[from]))
      joined[n++] = ' ';
    startOf[k] = static_cast<uint16_t>(n);
    memcpy(joined + n, ring.text + from, length);
    n += length;
    from += length;
  }
  memset(marks, 0, n);
  if (piecewise) {
    for (uint8_t k = 0; k < ring.count; ++k)
      match_all(c, joined + startOf[k], ring.pieces[k].length, more, marks + startOf[k]);
  } else {
    match_all(c, joined, n, more, marks);
  }
  const uint8_t count = ring.count;
  for (uint8_t k = 0; k < count; ++k) {
    const uint8_t* pieceMarks = marks + startOf[k];
    bool anyMark = false, partial = false;
    for (uint8_t x = 0; x < ring.pieces[0].length; ++x) {
      anyMark = anyMark || (pieceMarks[x] & (kFullMatch | kSingleMatch));
      partial = partial || (pieceMarks[x] & kPartialMatch);
    }
    // It and the pieces after it wait for the next text.
    if (partial) return kReOk;
    int32_t answer = anyMark ? store_first_marked(c, pieceMarks) : store_first_plain(c);
    if (answer != 0) return answer;
  }
  return kReOk;
}

}  // namespace

int32_t mark_terms(Context& c, RE_token* r) {
  MarkRing& ring = c.ring;
  const size_t n = r->length;
  // The text moves into the ring; its copy at the end of the text area is
  // given back (the pieces stored below may write over it).
  unsigned char incoming[256];
  memcpy(incoming, r->text, n);
  if (r->text + n == c.block->textArea + c.block->textUsed)
    c.block->textUsed = static_cast<uint16_t>(c.block->textUsed - n);
  uint8_t lengths[MarkRing::kPieces];
  bool hyphenSplit = false;
  size_t pieces = cut_pieces(c, incoming, n, MarkRing::kPieces, lengths, &hyphenSplit);
  // Pieces that would not fit the ring or the joined text's size are stored
  // as they are: a term cannot be followed further back than that.
  while (ring.count > 0 &&
         (ring.count + pieces > MarkRing::kPieces || ring.used + n > MarkRing::kTextSize))
    if (store_first_plain(c) != 0) return kReError;
  memcpy(ring.text + ring.used, incoming, n);
  ring.used = static_cast<uint16_t>(ring.used + n);
  for (size_t k = 0; k < pieces; ++k) {
    RE_token p = *r;
    p.text = nullptr;
    p.length = lengths[k];
    if (k > 0) p.flags = static_cast<uint8_t>(p.flags & ~(kTokLineBreak | kTokSpace));
    ring.pieces[ring.count++] = p;
  }
  ring.hyphenSplit = ring.hyphenSplit || hyphenSplit;
  const bool piecewise = c.block->matchFunction != 220 && ring.hyphenSplit;
  int32_t answer = mark_and_store(c, true, piecewise);
  if (ring.count == 0) ring.hyphenSplit = false;
  return answer;
}

int32_t flush_terms(Context& c) {
  MarkRing& ring = c.ring;
  if (ring.count == 0) return kReOk;
  // Marked once more with nothing to follow: a match the entry's end cuts
  // is no match, a whole one still is.
  const bool piecewise = c.block->matchFunction != 220 && ring.hyphenSplit;
  int32_t answer = mark_and_store(c, false, piecewise);
  if (ring.count == 0) ring.hyphenSplit = false;
  return answer;
}

}  // namespace lingu::reference::tokens
