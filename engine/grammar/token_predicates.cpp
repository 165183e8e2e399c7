// The built-in token predicates that rules name by number: tests on the type
// word, speller flags, lexicon attributes and texts of the token under a
// cursor and of its neighbours. Predicates 24, 85 and 108 recognise a span of
// two tokens and may move the cursor to its other end.
#include <cstring>
#include <initializer_list>

#include "engine/grammar/rule_engine.h"
#include "engine/proof/database.h"
#include "engine/proof/sentence_state.h"
#include "engine/proof/app_table.h"
#include "engine/proof/status.h"
#include "engine/proof/token_node.h"

using namespace lingu;
using namespace lingu::LINGU_INSTANCE_NS;

namespace {

constexpr uint8_t kGerman = 6;

// Compares whole values, so a type with one further bit set does not match; has and has_all test
// bits instead.
bool is_any(uint32_t v, std::initializer_list<uint32_t> values) {
  for (uint32_t x : values)
    if (v == x) return true;
  return false;
}
bool has(uint32_t v, uint32_t mask) { return (v & mask) != 0; }
bool has_all(uint32_t v, uint32_t mask) { return (v & mask) == mask; }
// Tests the top bit alone, so types beginning with 0xC or 0xE count here too, not just those
// beginning with 0x8.
bool punct(uint32_t type) { return (type & 0x80000000u) != 0; }
uint32_t type_of(const TokenNode* t) { return static_cast<uint32_t>(t->type); }
// A missing text has length 0, so callers that test the length first may index the text without a
// null test.
size_t norm_len(const TokenNode* t) {
  return t->normText != nullptr ? std::strlen(reinterpret_cast<const char*>(t->normText)) : 0;
}

// The first character of a node's normalised text (or of the first
// alternative of the next word node when the node stands for a changed word).
int first_char(const TokenNode* n) {
  // -1 stands for no node, no text or an empty text. It matches no character, and the attr helper
  // in PRevamac turns it into 0.
  if (n == nullptr) return -1;
  const unsigned char* t = n->normText;
  if ((n->spellerFlags & 0x4000) != 0 && n->wordNext != nullptr && n->wordNext->alts != nullptr &&
      n->wordNext->altCount > 0)
    t = n->wordNext->alts[0];
  return t != nullptr && t[0] != 0 ? t[0] : -1;
}

// A null string has no break. A special of 0 means that no extra break character is set.
bool line_break_in(const unsigned char* s, unsigned char special) {
  for (; s != nullptr && *s != 0; ++s)
    if (*s == 10 || *s == 13 || (special != 0 && *s == special)) return true;
  return false;
}

// Passes leading characters that carry attribute 0x1000000 and tests the first one after them. A
// text made up of such characters only gives false.
bool text_attr(const TokenNode* t, const uint32_t* a, uint32_t bit) {
  if (t->text == nullptr || a == nullptr) return false;
  const unsigned char* s = t->text;
  while (*s != 0 && (a[*s] & 0x1000000u) != 0) ++s;
  return *s != 0 && (a[*s] & bit) != 0;
}

// Digits followed by one final 'e' or 'a'.
bool ordinal_suffix(const unsigned char* s) {
  if (s == nullptr) return false;
  size_t n = std::strlen(reinterpret_cast<const char*>(s));
  // '2e' and '10a' pass. A lone 'e' is too short, and '1ste' fails because 's' is not a digit.
  if (n < 2 || (s[n - 1] != 'e' && s[n - 1] != 'a')) return false;
  for (size_t k = 0; k + 1 < n; ++k)
    if (s[k] < '0' || s[k] > '9') return false;
  return true;
}

// The type must be exactly 32 and each character must have the digit attribute. '15' builds 0 * 10
// + 1 = 1, then 1 * 10 + 5 = 15.
bool number_equals(const TokenNode* t, const uint32_t* a, uint16_t operand) {
  if (t->normText == nullptr || type_of(t) != 32) return false;
  uint16_t value = 0;
  for (const unsigned char* s = t->normText; *s != 0; ++s) {
    if (a == nullptr || (a[*s] & 0x8000000u) == 0) return false;
    value = static_cast<uint16_t>(value * 10 + (*s - '0'));
  }
  return value == operand;
}

bool ends_with_s(const TokenNode* t) {
  const size_t n = norm_len(t);
  return n > 0 && t->normText[n - 1] == 's';
}

// Tokens without a trail are passed over, and the nearest trail found going back decides alone. If
// there is none, the sentence's lead decides; a missing lead counts as a line break, an empty one
// does not.
bool line_break_before(const TokenNode* t, const SentenceState* st, unsigned char special) {
  for (const TokenNode* p = t->prev; p != nullptr; p = p->prev)
    if (p->trail != nullptr) return p->trail[0] != 0 && line_break_in(p->trail, special);
  if (st == nullptr || st->lead == nullptr) return true;
  return st->lead[0] != 0 && line_break_in(st->lead, special);
}

// Walks back from the last token over tokens with the top type bit until it meets t or another
// kind of token. A trailing mark reached on the way therefore counts as last too.
bool last_of_sentence(const TokenNode* t, const SentenceState* st) {
  if (st == nullptr || st->tokenCount <= st->fragTokens) return false;
  const TokenNode* n = st->last;
  while (n != nullptr && punct(type_of(n)) && n->prev != nullptr && n != t) n = n->wordPrev;
  return n == t;
}

// Direction 1 enters at the first token of the span and moves the cursor to its last; other
// directions enter at the last and move to the first. The cursor changes only when 1 is returned,
// so a failed test leaves the caller's position intact.
int32_t span_predicate(TokenNode** cursor, uint8_t direction, uint16_t p) {
  TokenNode* t = *cursor;
  const uint32_t type = type_of(t);
  if (p == 24) {
    // A token of length 4 or 7 is a complete span, so the cursor stays. Lengths 1 and 3 need a
    // following token of type 0x80000010.
    if (type == 0x80000200 && (t->length == 4 || t->length == 7)) return 1;
    if (direction == 1) {
      if (type == 0x80000200 && (t->length == 1 || t->length == 3) && t->next != nullptr &&
          type_of(t->next) == 0x80000010) {
        *cursor = t->next;
        return 1;
      }
    } else if (type == 0x80000010 && t->prev != nullptr && type_of(t->prev) == 0x80000200 &&
               (t->prev->length == 1 || t->prev->length == 3)) {
      *cursor = t->prev;
      return 1;
    }
    return 0;
  }
  if (p == 85) {
    // The near end must carry want and the far end other, and the two swap with the direction. A
    // token with both bits is a span by itself; otherwise the walk runs along the word links, over
    // any distance, to the nearest token with the other bit.
    const uint16_t want = direction == 1 ? 0x1000 : 0x100;
    const uint16_t other = direction == 1 ? 0x100 : 0x1000;
    if ((t->agree & want) == 0) return 0;
    if ((t->agree & other) != 0) return 1;
    for (TokenNode* n = direction == 1 ? t->wordNext : t->wordPrev; n != nullptr;
         n = direction == 1 ? n->wordNext : n->wordPrev)
      if ((n->agree & other) != 0) {
        *cursor = n;
        return 1;
      }
    return 0;
  }
  // 108: a possessive 's over one or two tokens.
  if (t->normText == nullptr) return 0;
  // Going back, the cursor stands on the separate mark, and the word before it must end in 's'.
  if (direction != 1 && type == 0x80000001) {
    if (t->prev == nullptr || !ends_with_s(t->prev)) return 0;
    *cursor = t->prev;
    return 1;
  }
  const size_t n = norm_len(t);
  if (n == 0 || t->normText[n - 1] != 's') return 0;
  // "dog's" is complete in one token, so the cursor stays. A plain final 's', as in "dogs", passes
  // only when going forward with a token of type 0x80000001 next.
  if (n >= 2 && t->normText[n - 2] == '\'') return 1;
  if (direction == 1 && t->next != nullptr && type_of(t->next) == 0x80000001) {
    *cursor = t->next;
    return 1;
  }
  return 0;
}

}  // namespace

// Returns 1 or 0 for the test numbered p, or the result of pr_fail for a number that has no test.
// The number is checked before the cursor, so a bad one is reported even when there is no token.
// operand and extra matter to a few cases only.
int32_t PRevamac(PrAppElem* app, PrDbElem* db, TokenNode** cursor, uint8_t direction,
                 uint16_t p, uint16_t operand, uint16_t extra) {
  if (p < 1 || p > 159 || p == 3 || p == 138 || p == 139 || p == 140 || p == 143)
    return pr_fail(app, 140, 220, p);
  if (cursor == nullptr || *cursor == nullptr) return 0;
  const TokenNode* t = *cursor;
  const uint32_t type = type_of(t);
  const uint32_t sf = t->spellerFlags;
  const uint32_t la = t->spellerState;
  const uint16_t ag = t->agree;
  // A null db is allowed: attributes read as 0, the language is 0 and no special character is set,
  // so tests that rest on them fail or take the general branch.
  const uint32_t* a = db != nullptr ? db->attributes : nullptr;
  const uint8_t lang = db != nullptr ? db->language : 0;
  const bool german = lang == kGerman;
  const bool romance = lang == 5 || lang == 8 || lang == 9 || lang == 12;
  const unsigned char special = db != nullptr ? db->special[0] : 0;
  const SentenceState* st = app != nullptr ? app->sentence : nullptr;
  const unsigned char* norm = t->normText;
  const size_t nl = norm_len(t);
  // Accepts the -1 of first_char, so cases can look up attributes without testing for a character
  // first.
  auto attr = [&](int c) -> uint32_t { return c < 0 || a == nullptr ? 0 : a[c]; };
  bool r = false;
  switch (p) {
    case 1: r = line_break_before(t, st, special); break;
    case 2: r = line_break_in(t->trail, special); break;
    case 4: case 5: {
      const int c = first_char(t->base);
      // The test for 'h' also protects the access to base, since first_char gives -1 for a null
      // node. Case 5 wants the flag set, case 4 wants it clear.
      r = c == 'h' && ((t->base->spellerFlags & 0x10000) != 0) == (p == 5);
      break;
    }
    case 6: r = has(attr(first_char(t)), 0x60000040) && !has(attr(first_char(t)), 0x10000000); break;
    case 7: r = has(attr(first_char(t)), 0x10000000); break;
    case 8: r = is_any(type, {0x80000010, 0xE0000020, 0xE0000010, 0x40000}); break;
    case 9: r = has(type, 0x80000010 | 0xE0000020 | 0xE0000010 | 0x80000040); break;
    case 10: {
      const int c = first_char(t);
      r = has(attr(c), 0x60000040) && !has(attr(c), 0x10000000) && c != 'H' && c != 'h';
      break;
    }
    case 11: r = t->base != nullptr && t->base->trail != nullptr; break;
    case 12: r = has(la, 0xC00); break;
    case 13: r = t->joined != 0; break;
    case 14:
      // With a text, exactly one leading hyphen must be followed by more: '-x' passes, '--x' and
      // '-' do not. Without a text, the token before must be a single '-' with no trail between.
      // Case 22 mirrors this at the end of the token.
      if (norm != nullptr) r = nl >= 2 && norm[0] == '-' && norm[1] != '-';
      else r = t->prev != nullptr && t->prev->trail == nullptr && t->prev->length == 1 &&
               t->prev->normText != nullptr && t->prev->normText[0] == '-';
      break;
    case 15: r = t->length == operand; break;
    case 16: r = norm != nullptr && std::strchr(reinterpret_cast<const char*>(norm), '.') != nullptr; break;
    case 18: {
      const char* p2 = reinterpret_cast<const char*>(t->secondPart);
      // Compares beginnings only, so a longer ending such as '-melo' passes as '-me'.
      r = has(sf, 0x8000) && p2 != nullptr &&
          (std::strncmp(p2, "-me", 3) == 0 || std::strncmp(p2, "-te", 3) == 0 ||
           std::strncmp(p2, "-se", 3) == 0 || std::strncmp(p2, "-nos", 4) == 0 ||
           std::strncmp(p2, "-vos", 4) == 0);
      break;
    }
    // The first token has no neighbour to ask, so the sentence's lead takes the place of the trail
    // before it.
    case 20: r = t->prev != nullptr ? t->prev->trail != nullptr : st != nullptr && st->lead != nullptr; break;
    case 21: r = norm != nullptr && std::strchr(reinterpret_cast<const char*>(norm), '/') != nullptr; break;
    case 22:
      if (norm != nullptr) r = nl >= 2 && norm[nl - 1] == '-' && norm[nl - 2] != '-';
      else r = t->trail == nullptr && t->next != nullptr && t->next->length == 1 &&
               t->next->normText != nullptr && t->next->normText[0] == '-';
      break;
    case 23: r = type == 0x80000200 && (t->length == 1 || t->length == 3 || t->length == 5); break;
    // Returns directly because these tests may move the cursor; t would still name the old token
    // afterwards.
    case 24: case 85: case 108: return span_predicate(cursor, direction, p);
    case 25: r = type == 0x40000 || type == 0x10000001 || has(sf, 12) || has(la, 128); break;
    case 26: r = has(la, 128) && nl > 0 && norm[nl - 1] != '.'; break;
    case 27:
      r = type == 0x40000 || type == 0x10000001 || type == 0x10000003 || has(sf, 8) ||
          (has(sf, 0x400000) && !has(sf, 0x800000) && has(la, 128));
      break;
    // An extra of 0 sets no restriction and passes; otherwise the bit for this case must be
    // present. Cases 84 and 136 do the same with bits 32 and 64.
    case 28: r = extra == 0 || has(extra, 16); break;
    case 84: r = extra == 0 || has(extra, 32); break;
    case 136: r = extra == 0 || has(extra, 64); break;
    // The same low bits occur in types with the top bit set, such as 0x80000040, so those have to
    // be excluded.
    case 29: r = has(type, 64) && !punct(type); break;
    case 30: case 111: r = has(type, 8) && !punct(type); break;
    case 66: r = has(type, 0x10000) && !punct(type); break;
    case 86: r = has(type, 32) && !punct(type); break;
    case 122: r = has(type, 0x4000) && !punct(type); break;
    case 123: r = has(type, 0x1000) && !punct(type); break;
    case 31: r = has(la, 16); break;
    case 77: r = has(la, 32); break;
    case 78: r = has(la, 8); break;
    case 113: r = has(la, 64); break;
    case 115: r = has(la, 4); break;
    // 0xC00 is read as a two-bit field: 32 wants both bits, 53 only the upper, 79 only the lower,
    // while case 12 accepts either. Cases 33, 105 and 121 treat 0x300 likewise.
    case 32: r = (la & 0xC00) == 0xC00; break;
    case 53: r = (la & 0xC00) == 0x800; break;
    case 79: r = (la & 0xC00) == 0x400; break;
    case 33: r = (la & 0x300) == 0x300; break;
    case 105: r = (la & 0x300) == 0x200; break;
    case 121: r = (la & 0x300) == 0x100; break;
    case 126: r = (la & 0xC000) == 0x4000; break;
    case 127: r = (la & 0xC000) == 0x8000; break;
    case 141: r = (la & 3) == 1; break;
    case 142: r = (la & 3) == 0; break;
    case 37: r = has(ag, 0x100); break;
    case 93: r = has(ag, 0x1000); break;
    case 54: r = (ag & 12) == 8; break;
    case 80: r = (ag & 12) == 4; break;
    case 106: r = (ag & 3) == 2; break;
    case 125: r = (ag & 3) == 1; break;
    // summary is compared as a whole value, not as bits.
    case 57: r = t->summary == 0; break;
    case 58: r = t->summary == 1; break;
    case 59: r = t->summary == 2; break;
    case 60: r = t->summary == 4; break;
    case 75: r = t->caseByte == 0; break;
    case 134: r = t->caseByte == 2; break;
    case 82: r = t->caseByte == 3; break;
    case 61: r = t->firstPart != nullptr || t->secondPart != nullptr; break;
    case 34: r = type == 0xE0000004; break;
    case 38: r = type == 0xE0000001; break;
    case 40: r = type == 0x80000040; break;
    case 41: r = type == 0x80000002; break;
    case 50: r = type == 0x80000100; break;
    case 52: r = type == 0xE0000010; break;
    case 63: r = type == 0x80000020; break;
    case 69: r = type == 0xC0000010; break;
    case 73: r = type == 0xC0000020; break;
    case 90: r = type == 0xC0000004; break;
    case 94: r = type == 0xC0000001; break;
    case 112: r = type == 0xE0000020; break;
    case 114: r = type == 0x80000010; break;
    case 117: r = type == 0x80000080; break;
    case 144: r = type == 0x80000001; break;
    case 45: r = is_any(type, {0x80000008, 0x80000100, 0x80000004}); break;
    case 51: r = is_any(type, {0x80000004, 0x80000008}); break;
    case 103: r = is_any(type, {0x80000010, 0x40000}); break;
    case 46: r = has(type, 32) && !punct(type) && t->length == 1; break;
    case 47: r = has(sf, 1) || (has(type, 32) && !punct(type)); break;
    case 55: case 62: case 130: {
      const char* want = p == 55 ? "15" : p == 62 ? "14" : "13";
      // The length test keeps memcmp inside the text. Only the first two characters count, so '15'
      // and '1500' both pass case 55.
      r = has(type, 32) && !punct(type) && nl >= 2 && std::memcmp(norm, want, 2) == 0;
      break;
    }
    // Both bits are required but further ones are allowed, so 0x10000003 passes too.
    case 56: r = has_all(type, 0x10000002); break;
    case 83: r = has_all(type, 0x10000004); break;
    case 147: r = has_all(type, 0x10000008); break;
    case 110: r = punct(type); break;
    case 129: r = t->length == 2 && has(type, 0x2000); break;
    case 49: r = has(type, 0x1F0000); break;
    case 128: r = has(type, 0xBC00); break;
    case 148: r = has_all(type, 0xC2000000) && has(type, 0x1FBC00); break;
    case 149: r = has_all(type, 0xC1000000) && has(type, 0x1F3800); break;
    case 35:
      // The mask applies to types that hold all of 0xC1000000. Others pass only in German and only
      // as one of the listed values: 0xE0000040 lacks the 0x1000000 bit and so takes the second
      // branch. Cases 39, 91 and 95 are built the same way.
      r = has_all(type, 0xC1000000) ? has(type, 0x1F0000)
                                    : german && (type == 0xE0000040 || type == 0xC0000200);
      break;
    case 39: r = has_all(type, 0xC1000000) ? has(type, 0x3800) : german && type == 0xE0000002; break;
    case 91:
      r = has_all(type, 0xC2000000) ? has(type, 0x1F0000)
                                    : german && (type == 0xC0000040 || type == 0xC0000100);
      break;
    case 95: r = has_all(type, 0xC2000000) ? has(type, 0xBC00) : german && type == 0xC0000002; break;
    // German swaps the two values between this case and 92, so the pair must be changed together.
    case 36: r = type == (german ? 0xC0000040u : 0xE0000040u); break;
    case 92: r = type == (german ? 0xE0000040u : 0xC0000040u); break;
    case 76:
      // The mask 0x3D has neither 0x40 nor 2, so 0xC0000040 and 0xC0000002 fail the general test
      // and are admitted by language. Case 133 does the same for the types beginning with 0xE.
      r = ((type & 0xE0000000u) == 0xC0000000u && has(type, 0x200003D)) ||
          (german && (type == 0xC0000040 || type == 0xC0000002)) || (romance && type == 0xC0000040);
      break;
    case 133: {
      const uint32_t top = type & 0xE0000000u;
      r = (top == 0x80000000u && has(type, 0xD3)) || (top == 0xE0000000u && has(type, 0x3D)) ||
          (top == 0xC0000000u && has(type, 1u << 24)) ||
          (german && (type == 0xE0000040 || type == 0xE0000002)) || (romance && type == 0xE0000040);
      break;
    }
    case 17: r = has(sf, 0x8000); break;
    case 19: r = has(sf, 0x4000); break;
    case 43: r = has(sf, 0x100); break;
    case 48: r = has(sf, 2); break;
    case 64: r = has(sf, 0x200); break;
    case 65: case 101: r = has(sf, 128); break;
    case 70: r = has(sf, 0x800); break;
    case 71: r = has(sf, 0x80000); break;
    case 72: r = has(sf, 0x40000); break;
    case 74: r = has(sf, 0x1000); break;
    case 81: r = has(sf, 4); break;
    case 87: r = has(sf, 0x400); break;
    case 96: case 97: case 99: case 100: case 102: case 146: r = has(sf, 32); break;
    case 98: case 124: r = has(sf, 0x100000); break;
    case 104: r = has(sf, 8); break;
    case 116: r = has(sf, 16); break;
    case 131: case 132: r = has(sf, 64); break;
    case 135: r = has(sf, 0x2000); break;
    // Reads bits 28 to 30 as a number from 0 to 7: flags of 0x30000000 match operand 3. Case 109
    // reads bits 24 to 27, from 0 to 15.
    case 107: r = ((sf & 0x70000000u) >> 28) == operand; break;
    case 109: r = ((sf & 0xF000000u) >> 24) == operand; break;
    case 137: r = has(sf, 0x800000) && !has(la, 128); break;
    // True when the node right after the base is not its next word node, so the two chains part
    // there.
    case 42: r = t->base != nullptr && t->base->next != t->base->wordNext; break;
    case 44:
      r = t->length == 1 && norm != nullptr &&
          (norm[0] == '$' || norm[0] == 165 || norm[0] == 131 || norm[0] == 163);
      break;
    case 88: r = t->length == 1 && norm != nullptr && norm[0] == '1'; break;
    case 120: r = t->length == 1 && norm != nullptr && norm[0] == '7'; break;
    case 150: r = t->length == 1 && norm != nullptr && norm[0] == '&'; break;
    case 151: r = t->length == 1 && norm != nullptr && norm[0] == 150; break;
    case 145: r = ordinal_suffix(norm); break;
    case 159: r = number_equals(t, a, operand); break;
    // Works on the token's text as it stands, not on the normalised text used by the cases built
    // on first_char.
    case 67: r = text_attr(t, a, 0x20000000); break;
    case 68: r = text_attr(t, a, 0x40000000); break;
    case 118: r = false; break;  // no token of the sentence is marked here
    case 119: r = last_of_sentence(t, st); break;
    default: r = false; break;  // 89 and 152-158
  }
  return r ? 1 : 0;
}
