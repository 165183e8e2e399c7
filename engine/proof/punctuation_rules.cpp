// The punctuation and quote rules of the word layer: a doubled sentence mark
// around a token (`ICchkprepos`), and the balance of the quotation marks and
// brackets that a word part still contains (`ICpar`), which also gives the
// word without its marks (the bare form) and with doubled marks collapsed
// (the marked form).
#include <cstring>

#include "engine/proof/word_context.h"
#include "engine/support/charset.h"

using namespace lingu;

namespace lingu::LINGU_INSTANCE_NS {
namespace {

// The one bit ICpar returns when a mark is left without a partner; a balanced word gives 0.
constexpr uint32_t kUnbalanced = 0x20000000u;

enum class Kind { kApostrophe, kDouble, kSwedish, kBack, kOpening, kClosing, kTwoSided, kSentence, kOther };

// The fixed codes are tested before the attribute table, so an apostrophe or double quote has the
// same kind whatever its attributes say. A quote or bracket that also ends a sentence, or that may
// stand on neither side of a word, falls through to kOther and is then treated like a letter.
Kind kind_of(unsigned char ch, uint8_t language, const uint32_t* attributes) {
  if (ch == 39) return Kind::kApostrophe;
  if (ch == 34) return Kind::kDouble;
  if (ch == 0xBB && language == kLangSwedish) return Kind::kSwedish;
  if (ch == 96 && language == kLangDutch) return Kind::kBack;
  const uint32_t a = attributes[ch];
  const bool quote = (a & kAttrQuoteOrBracket) != 0;
  const bool before = (a & kAttrBeforeWord) != 0;
  const bool after = (a & kAttrAfterWord) != 0;
  const bool end = (a & kAttrSentenceEnd) != 0;
  if (quote && before && !after && !end) return Kind::kOpening;
  if (quote && after && !before && !end) return Kind::kClosing;
  if (quote && after && before && !end) return Kind::kTwoSided;
  if ((a & kAttrPunctuation) != 0 && (a & kAttrSeparator) != 0 && !quote && (end || after))
    return Kind::kSentence;
  return Kind::kOther;
}

// The order of the arguments matters: '(' then ')' is a pair, the reverse is not. Angle brackets
// and guillemets are listed both ways round. The language tables only add pairs to the common
// ones, so Czech accepts 0x82 with 0xA1 as well as with 0x91.
bool pairs(unsigned char open, unsigned char close, uint8_t language) {
  static const unsigned char kAll[][2] = {{'{', '}'}, {'(', ')'}, {'[', ']'}, {'<', '>'},
                                          {'>', '<'}, {0xAB, 0xBB}, {0xBB, 0xAB}, {0x9B, 0x8B},
                                          {0x91, 0x92}, {0x93, 0x94}, {0x82, 0x91}, {0x84, 0x93}};
  for (const auto& p : kAll)
    if (p[0] == open && p[1] == close) return true;
  if (language == kLangCzech)
    return (open == 0xAF && close == 0xAB) || (open == 0x82 && close == 0xA1) ||
           (open == 0x84 && close == 0xA3);
  if (language == kLangGreek)
    return (open == 0x8B && close == 0x8C) || (open == 0xDD && close == 0xDE) ||
           (open == 0xDF && close == 0xE0);
  if (language == kLangRussian)
    return (open == 0x9C && close == 0x93) || (open == 0xB5 && close == 0xBD);
  return false;
}

// The cast is needed where char is signed: "\xBB" would otherwise hold a negative value and never
// equal 0xBB. A zero `ch` is never found, because the loop stops at the terminator.
bool in(unsigned char ch, const char* set) {
  for (; *set != 0; ++set)
    if (static_cast<unsigned char>(*set) == ch) return true;
  return false;
}

// The position in the word is kept so that ICpar can tell whether an opening mark really precedes
// its closing one.
struct Mark {
  unsigned char ch;
  int index;
};

// A push onto a full stack is ignored, and dropping more than it holds empties it, so `size` stays
// within 0..kIcWorkSize.
struct Stack {
  Mark items[kIcWorkSize];
  int size = 0;
  void push(unsigned char ch, int index) {
    if (size < kIcWorkSize) items[size++] = {ch, index};
  }
  void drop(int n) { size = n > size ? 0 : size - n; }
};

// The trailing and leading punctuation characters next to the word.
unsigned char first_trailing(const IcRequest* r) { return r->trailPunct[0]; }
unsigned char last_leading(const IcRequest* r) {
  const int16_t n = text_length(r->leadPunct, kIcMaxWord);
  return n > 0 ? r->leadPunct[n - 1] : 0;
}

}  // namespace

// Works in three steps: one pass writes both forms and counts marks, then odd counts are settled
// against the punctuation touching the word, then brackets are matched inside the word and after
// that outside it. Both buffers are written without a size check, so each needs room for the whole
// word and a terminator. The word itself is not changed.
int32_t ICpar(unsigned char* bareForm, unsigned char* markedForm, IcRequest* r) {
  const uint32_t* attributes = attributes_of(r);
  const uint8_t language = r->language;
  const unsigned char* word = r->word;
  const int16_t length = text_length(word, kIcMaxWord);
  int bare = 0, marked = 0;
  int apostrophes = 0, aposPairs = 0, doubles = 0, swedish = 0, backs = 0;
  int typographic = 0, angles = 0, guillemets = 0;
  Stack opening, closing;

  Kind runKind = Kind::kOther;
  unsigned char runChar = 0;
  int runLength = 0;
  // Finds the tally a mark belongs to. Null means the mark is not counted: brackets go on the
  // stacks instead, and a two-sided mark outside the listed codes has no effect on the balance.
  auto count_of = [&](Kind k, unsigned char ch) -> int* {
    switch (k) {
      case Kind::kApostrophe: return &apostrophes;
      case Kind::kDouble: return &doubles;
      case Kind::kSwedish: return &swedish;
      case Kind::kBack: return &backs;
      case Kind::kTwoSided:
        if (ch >= 0x91 && ch <= 0x94) return &typographic;
        if (ch == '<' || ch == '>') return &angles;
        if (ch == 0x8B || ch == 0x9B || ch == 0xAB || ch == 0xBB) return &guillemets;
        return nullptr;
      default: return nullptr;
    }
  };
  // Settles a run of equal marks. It must run before the next character is written, because it
  // shortens the forms by stepping back over their last character. Two equal quotes or brackets
  // count as one mark; three or more cancel out of the count but stay in the marked form.
  auto end_run = [&]() {
    if (runLength == 0) return;
    if (runKind == Kind::kSentence) {
      // A pair of equal sentence marks is written once in both forms.
      if (runLength == 2) {
        if (marked > 0) --marked;
        if (bare > 0) --bare;
      }
      runLength = 0;
      return;
    }
    if (runKind == Kind::kOther) {
      runLength = 0;
      return;
    }
    int* counter = count_of(runKind, runChar);
    Stack* stack = runKind == Kind::kOpening ? &opening : runKind == Kind::kClosing ? &closing : nullptr;
    if (runLength == 2) {
      if (marked > 0) --marked;
      if (counter != nullptr) --*counter;
      if (stack != nullptr) stack->drop(1);
      // Quotes are otherwise left out of the bare form, but a doubled apostrophe leaves one there
      // for now; the step after the loop decides whether it stays.
      if (runKind == Kind::kApostrophe) {
        bareForm[bare++] = '\'';
        ++aposPairs;
      }
    } else if (runLength >= 3) {
      // Each mark of the run was already counted when read, so subtracting the full length brings
      // its share back to zero.
      if (counter != nullptr) *counter -= runLength;
      if (stack != nullptr) stack->drop(runLength);
    }
    runLength = 0;
  };

  for (int i = 0; i < length; ++i) {
    const unsigned char ch = word[i];
    const Kind k = kind_of(ch, language, attributes);
    const bool isMark = k != Kind::kOther;
    // Any different character closes the run, even another mark of the same kind, so '<' followed
    // by '>' makes two runs of one.
    if (!(isMark && runLength > 0 && ch == runChar)) {
      end_run();
      runKind = k;
      runChar = ch;
    }
    if (isMark) ++runLength;
    switch (k) {
      case Kind::kApostrophe: case Kind::kDouble: case Kind::kSwedish: case Kind::kBack:
      case Kind::kTwoSided: {
        markedForm[marked++] = ch;
        if (int* counter = count_of(k, ch)) ++*counter;
        break;
      }
      case Kind::kOpening:
        markedForm[marked++] = ch;
        opening.push(ch, i);
        break;
      case Kind::kClosing:
        markedForm[marked++] = ch;
        closing.push(ch, i);
        break;
      case Kind::kSentence:
        markedForm[marked++] = ch;
        bareForm[bare++] = ch;
        break;
      case Kind::kOther:
        markedForm[marked++] = ch;
        bareForm[bare++] = ch;
        runLength = 0;
        break;
    }
  }
  // A run that reaches the end of the word has no next character to close it.
  end_run();
  // A Dutch backquote can open what an apostrophe closes, so the two share one parity.
  if (language == kLangDutch) apostrophes += backs;

  int aposBalance;
  // A single doubled apostrophe is taken as a plain one: "it''s" gives the bare form "it's" and a
  // balance of 0. Otherwise all apostrophes leave the bare form and count towards the balance:
  // "don't" becomes "dont" with a balance of 1.
  if (aposPairs >= 1 && apostrophes == 1) {
    aposBalance = 1 - aposPairs;
  } else {
    int out = 0;
    for (int i = 0; i < bare; ++i)
      if (bareForm[i] != '\'') bareForm[out++] = bareForm[i];
    bare = out;
    aposBalance = apostrophes;
  }
  bareForm[bare] = 0;
  markedForm[marked] = 0;

  const unsigned char trailing = first_trailing(r);
  const unsigned char leading = last_leading(r);
  // Looks only at the two characters that touch the word. One fitting mark there makes an odd
  // count even; marks further out are not considered.
  auto balanced_by = [&](const char* trailSet, const char* leadSet) {
    return (trailing != 0 && in(trailing, trailSet)) || (leading != 0 && in(leading, leadSet));
  };
  bool unbalanced = false;
  int typoLeft = 0;
  const bool anyCounter = aposBalance != 0 || doubles != 0 || swedish != 0 || typographic != 0 ||
                          angles != 0 || guillemets != 0;
  if (anyCounter) {
    if (aposBalance < 0) {
      unbalanced = true;
    } else if ((aposBalance & 1) != 0) {
      const bool dutch = language == kLangDutch;
      if (!balanced_by("'", dutch ? "'`" : "'")) unbalanced = true;
    }
    if ((doubles & 1) != 0 && !balanced_by("\"", "\"")) unbalanced = true;
    if ((swedish & 1) != 0 && !balanced_by("\xBB", "\xBB")) unbalanced = true;
    // An even number of typographic quotes passes as it is, whatever their order. For an odd one
    // the language decides which outer quotes complete it, and languages not listed accept none.
    if ((typographic & 1) != 0) {
      bool ok = false;
      switch (language) {
        case kLangNorwegian: case kLangSwedish: ok = balanced_by("\x92\x94", "\x92\x94"); break;
        case kLangFinnish: ok = balanced_by("\x92\x93\x94", "\x92\x93\x94"); break;
        case kLangDutch: ok = balanced_by("\x92\x94", "\x92\x93\x94\x91\x84\x82"); break;
        case kLangDanish: ok = balanced_by("\x92\x94\x93", "\x92\x94\x84"); break;
        default: ok = false; break;
      }
      if (!ok) {
        // Dutch and Danish may still use it for a remaining opening mark.
        if (language == kLangDutch || language == kLangDanish)
          typoLeft = 1;
        else
          unbalanced = true;
      }
    }
    if ((angles & 1) != 0) {
      bool ok = language == kLangDutch    ? balanced_by("<>", "<>")
                : language == kLangFinnish ? balanced_by(">", ">")
                                           : false;
      if (!ok) unbalanced = true;
    }
    if ((guillemets & 1) != 0) {
      bool ok = language == kLangDutch    ? balanced_by("\xAB\xBB\x9B\x8B", "\xAB\xBB\x9B\x8B")
                : language == kLangFinnish ? balanced_by("\xBB\x9B", "\xBB\x9B")
                                           : false;
      if (!ok) unbalanced = true;
    }
  }

  if (opening.size > 0 || closing.size > 0) {
    // The last opening mark is compared with the last closing one, then both are removed. In
    // "(a)(b)" the positions are 3 with 5, then 0 with 2. At least one character must lie between
    // them, so "()" is unbalanced, as is a closing mark that comes first.
    while (opening.size > 0 && closing.size > 0) {
      const Mark o = opening.items[opening.size - 1];
      const Mark k = closing.items[closing.size - 1];
      if (!pairs(o.ch, k.ch, language) || k.index < o.index + 2) {
        unbalanced = true;
        break;
      }
      --opening.size;
      --closing.size;
    }
    // Opening marks left over must be closed by the trailing punctuation, read outwards from the
    // word with no skipping: "(ab" is balanced by ")" but not by ".)".
    if (!unbalanced && closing.size == 0) {
      const int16_t trailLength = text_length(r->trailPunct, kIcMaxWord);
      int next = 0;
      while (opening.size > 0) {
        const unsigned char o = opening.items[opening.size - 1].ch;
        bool closed = false;
        if (next < trailLength) {
          const unsigned char t = r->trailPunct[next];
          closed = pairs(o, t, language);
          if (!closed && (language == kLangDutch || language == kLangDanish)) {
            const bool typoOpen = language == kLangDutch ? in(o, "\x91\x93\x82\x84") : o == 0x84;
            if (typoOpen && (t == 0x92 || t == 0x94)) closed = true;
          }
          if (!closed && language == kLangCzech)
            closed = (o == 0x82 && t == 0xA1) || (o == 0x84 && t == 0xA3);
          if (closed) ++next;
        }
        // The odd typographic quote set aside earlier can close one opening mark, and is then used
        // up.
        if (!closed && typoLeft != 0) {
          const bool typoOpen = language == kLangDutch ? in(o, "\x91\x93\x82\x84") : o == 0x84;
          if (typoOpen) {
            typoLeft = 0;
            closed = true;
          }
        }
        if (!closed) {
          unbalanced = true;
          break;
        }
        --opening.size;
      }
    }
    // The mirror case: closing marks left over are matched with the leading punctuation, from the
    // character next to the word outwards.
    if (!unbalanced && opening.size == 0) {
      int next = text_length(r->leadPunct, kIcMaxWord) - 1;
      while (closing.size > 0) {
        const unsigned char k = closing.items[closing.size - 1].ch;
        bool matched = false;
        if (next >= 0) {
          const unsigned char l = r->leadPunct[next];
          matched = pairs(l, k, language);
          if (!matched && language == kLangDanish && k == 0x93 && (l == 0x92 || l == 0x94))
            matched = true;
          if (matched) --next;
        }
        // Here the spare quote helps only once the leading marks are used up, so a leading mark
        // that does not fit still fails.
        if (!matched && next < 0 && language == kLangDanish && k == 0x93 && typoLeft != 0) {
          typoLeft = 0;
          matched = true;
        }
        if (!matched) {
          unbalanced = true;
          break;
        }
        --closing.size;
      }
    }
  }
  // A spare quote that no bracket used has no partner after all.
  if (typoLeft != 0) unbalanced = true;
  return unbalanced ? static_cast<int32_t>(kUnbalanced) : 0;
}

// Sets kWfPunctuation when exactly two equal sentence marks touch the word or are followed,
// towards the word, by a different one. Trailing ".." sets it; a lone "." or "..." does not. The
// flag is only ever added, never cleared, and the leading side is read only if the trailing side
// found nothing.
void ICchkprepos(IcRequest* r) {
  const uint32_t* attributes = attributes_of(r);
  const uint8_t language = r->language;
  auto sentence_mark = [&](unsigned char ch) {
    if (!in(ch, "!,.:;?")) return false;
    // Spanish takes these two as sentence marks without asking the attribute table.
    if (language == kLangSpanish && (ch == '!' || ch == '?')) return true;
    const uint32_t a = attributes[ch];
    return (a & kAttrPunctuation) != 0 && (a & kAttrSeparator) != 0 &&
           (a & kAttrQuoteOrBracket) == 0 && (a & (kAttrSentenceEnd | kAttrAfterWord)) != 0;
  };
  // Follows runs of one sentence mark through punctuation read in either
  // direction: next() is true when a mark ends a run of exactly two others.
  struct MarkRun {
    unsigned char mark = 0;
    int length = 0;
  };
  auto next = [&](MarkRun& m, unsigned char ch) {
    // Other characters forget the run without reporting it, so a pair cut off from the word by a
    // bracket does not count.
    if (!sentence_mark(ch)) {
      m = MarkRun{};
      return false;
    }
    if (m.length > 0 && ch == m.mark) {
      ++m.length;
      return false;
    }
    const bool doubled = m.length == 2;
    m.mark = ch;
    m.length = 1;
    return doubled;
  };
  bool marked = false;
  const unsigned char* trail = r->trailPunct;
  const int16_t trailLength = text_length(trail, kIcMaxWord);
  MarkRun trailRun;
  // Read from the far end towards the word, so that the run left after the loop is the one
  // touching it.
  for (int i = trailLength - 1; i >= 0 && !marked; --i) marked = next(trailRun, trail[i]);
  if (!marked && trailRun.length == 2 && trailLength > 0) {
    const int16_t n = r->wordLen;
    // If the word itself ends in the same mark, the run is really longer than two: "etc." followed
    // by ".." is three dots.
    if (!(n > 0 && r->word[n - 1] == trail[0])) marked = true;
  }
  if (!marked) {
    const unsigned char* lead = r->leadPunct;
    const int16_t leadLength = text_length(lead, kIcMaxWord);
    MarkRun leadRun;
    // Leading punctuation already runs towards the word, so it is read forwards and its last
    // character is compared with the word's first.
    for (int i = 0; i < leadLength && !marked; ++i) marked = next(leadRun, lead[i]);
    if (!marked && leadRun.length == 2 && leadLength > 0) {
      if (!(r->wordLen > 0 && r->word[0] == lead[leadLength - 1])) marked = true;
    }
  }
  if (marked) r->wordFlags |= kWfPunctuation;
}

}  // namespace lingu::LINGU_INSTANCE_NS
