// Completing a raised rule error: the third span from span codes, the
// references from the span slots, the suggestions from the rule's action
// template (texts with STEM, POSTCLITIC and REF1-REF3, '|' variants, built-in
// transformations of the flagged text) and its fillers; then the error goes
// to the front of its first flagged node's error list.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/grammar/alt_mod.h"
#include "engine/grammar/rule_engine.h"
#include "engine/proof/app_table.h"
#include "engine/proof/char_conversions.h"
#include "engine/proof/data_file.h"
#include "engine/proof/database.h"
#include "engine/proof/error_record.h"
#include "engine/proof/language_tables.h"
#include "engine/proof/message_texts.h"
#include "engine/proof/status.h"
#include "engine/proof/string_list.h"
#include "engine/proof/token_node.h"
#include "engine/support/byte_order.h"
#include "engine/support/charset.h"
#include "engine/support/hash.h"

using namespace lingu;
using namespace lingu::LINGU_INSTANCE_NS;

namespace {

constexpr uint8_t kFrench = 5;
constexpr uint8_t kGerman = 6;
constexpr uint8_t kSpanish = 8;

constexpr size_t kMaxReference = 159;
constexpr uint16_t kSeekFid = 665;
constexpr uint16_t kLengthFid = 666;
constexpr uint16_t kMemoryFid = 667;
constexpr uint16_t kTextFid = 668;

using Text = std::string;

const char* cstr(const unsigned char* s) { return reinterpret_cast<const char*>(s); }
// A token without a base stands for itself.
TokenNode* base_of(TokenNode* t) { return t->base != nullptr ? t->base : t; }

uint32_t attr(const PrDbElem* db, unsigned char c) {
  // Without an attribute table each character has no attributes, so the case conversions here
  // leave text unchanged.
  return db != nullptr && db->attributes != nullptr ? db->attributes[c] : 0;
}

// Capital first letter after leading punctuation.
void cap_first(Text& t, const PrDbElem* db) {
  for (char& ch : t) {
    const auto c = static_cast<unsigned char>(ch);
    // Characters with this attribute are skipped. The first other one ends the loop whether or not
    // it could be raised, so a digit in front keeps the letters after it as they are.
    if (attr(db, c) & 0x1000000u) continue;
    if (attr(db, c) & 0x20000000u) ch = static_cast<char>(c - 32);
    return;
  }
}

// Kind 0 adds an alternative, 1 a filler and any other value a reference, each under number k
// counted from 1. The text is passed as a C string, so it ends at its first zero byte.
bool add_text(PrAppElem* app, _PR_ERROR* err, const Text& t, uint16_t k, int kind) {
  const auto* s = reinterpret_cast<const unsigned char*>(t.c_str());
  const int32_t rc = kind == 0   ? PRaddAlts(app, err, s, nullptr, 1, k)
                     : kind == 1 ? PRaddFils(app, err, s, 1, k)
                                 : PRaddRefs(app, err, s, 1, k);
  return rc == 0;
}

// Takes the number as written in REF1 to REF3 and looks up the list position one below it.
const unsigned char* reference(const _PR_ERROR* err, uint16_t k) {
  if (err->texts == nullptr || err->texts->references == nullptr) return nullptr;
  return k == 0 ? nullptr : string_list_text(err->texts->references, static_cast<uint16_t>(k - 1));
}

// The text of span slot k: the texts and blanks of its nodes, at most 159
// characters.
Text slot_text(const PrSpanSlots& s, int i) {
  Text out;
  for (TokenNode* n = s.first[i]; n != nullptr; n = n->next) {
    // The last node adds no trailing blank, and if it has no text its first alternative stands in.
    // Nodes before it get no such substitute.
    if (n == s.last[i]) {
      if (n->text != nullptr) out += cstr(n->text);
      else if (n->alts != nullptr && n->altCount > 0 && n->alts[0] != nullptr) out += cstr(n->alts[0]);
      break;
    }
    if (n->text != nullptr) out += cstr(n->text);
    if (n->trail != nullptr) out += cstr(n->trail);
    if (out.size() > kMaxReference) break;
  }
  if (out.size() > kMaxReference) out.resize(kMaxReference);
  return out;
}

bool map_refs(PrAppElem* app, _PR_ERROR* err, const PrSpanSlots& s) {
  for (int i = 0; i < 3 && s.used[i]; ++i) {
    // A used slot without nodes is skipped but keeps its number, so a filled second slot is still
    // REF2 when the first is empty.
    if (s.first[i] == nullptr) continue;
    if (!add_text(app, err, slot_text(s, i), static_cast<uint16_t>(i + 1), 2)) return false;
  }
  return true;
}

// REF1 to REF3 replaced by the references (an empty one takes its blank).
Text with_refs(const _PR_ERROR* err, const Text& t) {
  Text out;
  for (size_t i = 0; i < t.size();) {
    // Other digits stay as plain text. With an empty REF1, "REF1 REF2" loses the blank after the
    // first name and becomes just the second reference. Inserted text is not scanned again for
    // placeholders.
    if (t.compare(i, 3, "REF") == 0 && i + 3 < t.size() && t[i + 3] >= '1' && t[i + 3] <= '3') {
      const unsigned char* r = reference(err, static_cast<uint16_t>(t[i + 3] - '0'));
      i += 4;
      if (r == nullptr || r[0] == 0) {
        if (i < t.size() && t[i] == ' ') ++i;
      } else {
        out += cstr(r);
      }
      continue;
    }
    out += t[i++];
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// The stem of the flagged text: the first alternative after a base node that
// has alternatives, else the text of the first flagged node's next token.
Text stem_of(const PrSpanInfo& info) {
  for (TokenNode* n = info.firstFlagged; n != nullptr; n = n->wordNext) {
    TokenNode* b = base_of(n);
    // The alternative is read from the word after the base node; the base's own alternatives only
    // show that this is the node to use.
    if (b->alts != nullptr && b->altCount > 0 && b->wordNext != nullptr &&
        b->wordNext->alts != nullptr && b->wordNext->altCount > 0 && b->wordNext->alts[0] != nullptr)
      return cstr(b->wordNext->alts[0]);
    if (n == info.lastFlagged) break;
  }
  const TokenNode* f = info.firstFlagged;
  return f != nullptr && f->next != nullptr && f->next->text != nullptr ? cstr(f->next->text) : "";
}

// Replaces STEM and POSTCLITIC in one pass from left to right; the clitic comes from the second
// part of the word after the first flagged one. POSTCLITIC ends the result, so template text
// behind it is dropped.
Text expand(const Text& t, const PrSpanInfo& info) {
  Text out;
  const TokenNode* f = info.firstFlagged;
  const unsigned char* post =
      f != nullptr && f->wordNext != nullptr ? f->wordNext->secondPart : nullptr;
  for (size_t i = 0; i < t.size();) {
    if (t.compare(i, 4, "STEM") == 0) {
      out += stem_of(info);
      i += 4;
    } else if (t.compare(i, 10, "POSTCLITIC") == 0) {
      if (post != nullptr) out += cstr(post);
      // With no clitic the hyphen goes too: for the stem "donne", "STEM-POSTCLITIC" gives "donne",
      // and with the clitic "moi" it gives "donne-moi".
      break;
    } else if (t[i] == '-' && t.compare(i + 1, 10, "POSTCLITIC") == 0 && post == nullptr) {
      break;
    } else {
      out += t[i++];
    }
  }
  return out;
}

// The piece of a '|' text chosen by variant v.
Text variant_piece(const Text& t, unsigned v) {
  // Variants 0 and 1 both take the first piece, and a number past the end takes the last. In "le |
  // la | les", 2 gives "la" and 5 gives "les". Blanks around the piece are trimmed.
  size_t at = 0;
  for (unsigned skip = v > 1 ? v - 1 : 0; skip > 0; --skip) {
    const size_t bar = t.find('|', at);
    if (bar == Text::npos) break;
    at = bar + 1;
  }
  while (at < t.size() && t[at] == ' ') ++at;
  size_t endAt = t.find('|', at);
  if (endAt == Text::npos) endAt = t.size();
  Text piece = t.substr(at, endAt - at);
  while (!piece.empty() && piece.back() == ' ') piece.pop_back();
  return piece;
}

// A node without text of its own is represented by its first alternative, or by nothing.
Text node_text(const TokenNode* n) {
  if (n->text != nullptr) return cstr(n->text);
  if (n->alts != nullptr && n->altCount > 0 && n->alts[0] != nullptr) return cstr(n->alts[0]);
  return "";
}

// Whether reference d named at the start of t ("REF<d>"), lowered, begins
// like y's lowered text.
bool reference_matches(const _PR_ERROR* err, const Text& t, const TokenNode* y, const PrDbElem* db) {
  if (y == nullptr || y->normText == nullptr || t.size() < 4 || t.compare(0, 3, "REF") != 0 ||
      t[3] < '1' || t[3] > '3')
    return false;
  const unsigned char* r = reference(err, static_cast<uint16_t>(t[3] - '0'));
  if (r == nullptr) return false;
  // Compares over the word's length only, so the reference "Houses" matches the word "house". A
  // shorter reference fails at its ending zero byte.
  for (uint16_t i = 0; i < y->length; ++i) {
    unsigned char c = r[i];
    if (attr(db, c) & 0x40000000u) c = static_cast<unsigned char>(c + 32);
    if (c != y->normText[i]) return false;
    if (c == 0) break;
  }
  return true;
}

const unsigned char* last_alternative(const TokenNode* y) {
  if (y == nullptr || y->alts == nullptr || y->altCount == 0) return nullptr;
  return y->alts[y->altCount - 1];
}

// The text of a neighbouring word that goes with a built alternative: the
// word that the span's alternatives change, put before or after it.
struct ContextText {
  const unsigned char* text = nullptr;  // null: none
  const TokenNode* y = nullptr;         // the word it comes from
  bool after = false;
  bool placed = false;
};

ContextText context_text(const PrSpanInfo& info, const _PR_ERROR* err, const Text& t,
                         const PrDbElem* db) {
  ContextText c;
  const TokenNode* first = info.firstSpan;
  // With no first span node, the text comes from the word after the last span node and goes behind
  // the alternative.
  if (first == nullptr) {
    if (info.lastSpan == nullptr) return c;
    c.placed = c.after = true;
    c.y = info.lastSpan->wordNext;
    c.text = last_alternative(c.y);
    return c;
  }
  const TokenNode* base = first->base;
  // In the ordinary case the span node needs alternatives of its own. If it has a normalized text,
  // the following word supplies the context and goes behind; if not, its base supplies it and goes
  // in front.
  if (base == nullptr || (base->spellerFlags & 0x4000) == 0) {
    if (first->alts == nullptr || first->altCount == 0) return c;
    c.placed = true;
    c.after = first->normText != nullptr;
    c.y = c.after ? first->wordNext : base;
    c.text = last_alternative(c.y);
    return c;
  }
  c.placed = true;
  c.y = base;
  // The extra alternative is stored one place past the counted ones, and kTokExtraAlt must be set
  // before that place is read. It is left out when the template's leading reference already spells
  // the word.
  if ((base->spellerFlags & kTokExtraAlt) != 0 && base->alts != nullptr &&
      !reference_matches(err, t, base, db))
    c.text = base->alts[base->altCount];
  return c;
}

// The alternative text of piece t with its placeholders and the context text.
Text alternative_text(const Text& t, const PrSpanInfo& info, const _PR_ERROR* err,
                      const PrDbElem* db) {
  const ContextText c = context_text(info, err, t, db);
  const bool x = c.text != nullptr && c.text[0] != 0;
  // A piece with no context text and no placeholder is returned as it is, before the step below
  // that appends a blank for a following word.
  if (!x && t.find("STEM") == Text::npos && t.find("POSTCLITIC") == Text::npos) return t;
  Text out;
  if (c.placed && !c.after && x && !reference_matches(err, t, c.y, db)) {
    out += cstr(c.text);
    // A word with flag 0x4000 is joined to the alternative without a blank.
    if (c.y == nullptr || (c.y->spellerFlags & 0x4000) == 0) out += ' ';
  }
  out += expand(t, info);
  if (c.placed && c.after && c.y != nullptr) {
    out += ' ';
    if (const unsigned char* a = last_alternative(c.y)) out += cstr(a);
  }
  return out;
}

// A built-in transformation of the flagged text; false when it places nothing.
bool builtin(uint8_t kind, const PrSpanInfo& info, const PrDbElem* db, Text& out) {
  // Works on the tokens from the first to the last flagged one. On false the caller adds no text
  // for that alternative, although its tag is already stored.
  const TokenNode* f = info.firstFlagged;
  const TokenNode* l = info.lastFlagged;
  if (f == nullptr || l == nullptr) return false;
  const bool one = f == l;
  const Text ft = node_text(f);
  auto each = [&](auto fn) {
    for (const TokenNode* n = f; n != nullptr; n = n->next) {
      fn(n);
      if (n == l) break;
    }
  };
  switch (kind) {
    // Joins the flagged tokens with nothing between them.
    case 3: each([&](const TokenNode* n) { out += node_text(n); }); return true;
    case 4:
      // The normalized spelling with the inner blanks kept; the blanks after the last token are
      // left out.
      each([&](const TokenNode* n) {
        out += n->normText != nullptr ? cstr(n->normText) : node_text(n);
        if (n != l && n->trail != nullptr) out += cstr(n->trail);
      });
      return true;
    case 5:
      each([&](const TokenNode* n) {
        Text t = node_text(n);
        // Only tokens with case byte 0 get a capital; the others keep their spelling.
        if (n->caseByte == 0) cap_first(t, db);
        out += t;
        if (n != l && n->trail != nullptr) out += cstr(n->trail);
      });
      return true;
    case 6:
      out = ft;
      for (char& c : out)
        if (c == '-') c = ' ';
      return true;
    case 7:
      // Puts a full stop after each token, so "a b" becomes "a. b.".
      each([&](const TokenNode* n) {
        if (!out.empty()) out += ' ';
        out += node_text(n) + ".";
      });
      return true;
    case 8:
      for (char c : ft) {
        out += c;
        if (c == '.') out += ' ';
      }
      return true;
    case 9:
      // For several tokens this keeps just the first. For a single one it removes the full stops:
      // "U.S.A." becomes "USA".
      if (!one) {
        out = ft;
        return true;
      }
      for (char c : ft)
        if (c != '.') out += c;
      return true;
    case 10:
      // Takes a possessive ending off: "dog's" gives "dog" and "dogs'" gives "dogs". A text with
      // neither ending yields no alternative.
      if (ft.size() >= 2 && ft.compare(ft.size() - 2, 2, "'s") == 0) out = ft.substr(0, ft.size() - 2);
      else if (!ft.empty() && ft.back() == '\'') out = ft.substr(0, ft.size() - 1);
      else return false;
      return true;
    case 12:
      each([&](const TokenNode* n) {
        Text t = node_text(n);
        for (char& c : t)
          if (attr(db, static_cast<unsigned char>(c)) & 0x20000000u) c = static_cast<char>(c - 32);
        if (!out.empty()) out += ' ';
        out += t;
      });
      return true;
    case 13:
    case 14: {
      if (!one || ft.empty()) return false;
      const size_t colon = ft.find(':');
      // Without a colon both kinds drop the last character. With one, "12:30" becomes "1230" for
      // kind 13 and "12" for kind 14.
      if (colon == Text::npos) out = ft.substr(0, ft.size() - 1);
      else if (kind == 14) out = ft.substr(0, colon);
      else
        for (char c : ft)
          if (c != ':') out += c;
      return true;
    }
    case 15: {
      if (!one) return false;
      size_t d = 0;
      while (d < ft.size() && (attr(db, static_cast<unsigned char>(ft[d])) & 0x8000000u)) ++d;
      // Puts a colon after the leading run of characters with the attribute tested above; if there
      // are none, the colon comes first.
      out = ft.substr(0, d) + ":" + ft.substr(d);
      return true;
    }
    case 16: {
      if (one) return false;
      int slash = 0;
      each([&](const TokenNode* n) {
        Text t = node_text(n);
        // Only the second token that begins with a slash is replaced by a blank; the first one and
        // those after the second stay.
        if (!t.empty() && t[0] == '/' && ++slash == 2) t = " ";
        out += t;
      });
      return true;
    }
    case 17:
    case 18:
      // Needs a single token with case byte 2. "USA" becomes "U S A" for kind 17 and "U. S. A."
      // for kind 18.
      if (!one || f->caseByte != 2) return false;
      for (char c : ft) {
        if (!out.empty()) out += ' ';
        out += c;
        if (kind == 18) out += '.';
      }
      return true;
    default: return false;
  }
}

// Finds, reads and runs the rule's template.
void run_template(PrAppElem* app, PrDbElem* db, const PrLangTables* lt, uint8_t ruleClass,
                  uint8_t subtype, uint8_t option, _PR_ERROR* err, const PrSpanInfo& info) {
  uint32_t at = 0;
  // A rule without a template ends here quietly, with no alternatives and no fillers.
  if (PRmsgOffsets(lt, &at, ruleClass, subtype, 0, 1) != 0 || at == 0 || lt->file < 0) return;
  int32_t error = 0;
  const uint64_t where = uint64_t{lt->base} + at;
  // The five-byte head holds a big-endian text length, a big-endian word of alternative flags and
  // a control byte. The text follows directly after it.
  unsigned char* head = data_read_new(lt->file, where, 5, &error);
  if (head == nullptr) {
    pr_fail(app, error == 120 ? 120 : 112, 220, error == 111 ? kSeekFid : kLengthFid);
    return;
  }
  const uint16_t length = read_be16(head);
  const uint16_t kinds = read_be16(head + 2);
  const uint8_t control = head[4];
  std::free(head);
  unsigned char* body = data_read_new(lt->file, where + 5, length, &error);
  // A null body is an error only when the head announced some text.
  if (body == nullptr && length != 0) {
    pr_fail(app, error == 120 ? 120 : 112, 220, error == 120 ? kMemoryFid : kTextFid);
    return;
  }
  Text text(reinterpret_cast<const char*>(body), length);
  std::free(body);
  // The text is stored encoded. It has to be decoded in place before the split below, which looks
  // for the zero bytes.
  SLcrypt(reinterpret_cast<unsigned char*>(text.data()), length, kPrTemplateKey, 7);
  // The strings of the template, each ended by a zero byte.
  std::vector<Text> parts;
  for (size_t i = 0; i <= text.size();) {
    const size_t z = text.find('\0', i);
    // Empty strings between two zero bytes are kept, because the parts are taken by position:
    // alternatives first, then the two groups of fillers. Text after the last zero byte counts as
    // a part as well.
    if (z == Text::npos) {
      if (i < text.size()) parts.push_back(text.substr(i));
      break;
    }
    parts.push_back(text.substr(i, z - i));
    i = z + 1;
  }
  // Control bits 7-6 count the alternatives and bits 5-4 and 3-2 the two filler groups; bits 1 and
  // 0 are the reference flags of alternatives 2 and 3. So 0x94 means two alternatives and one
  // filler in each group.
  const unsigned alternatives = control >> 6;
  const unsigned f1 = (control >> 4) & 3;
  const unsigned f2 = (control >> 2) & 3;
  size_t next = 0;
  // Words with case byte 5 are passed over, so the first word with another case byte decides how
  // the alternatives are capitalized.
  TokenNode* w = info.firstFlagged;
  while (w != nullptr && w->caseByte == 5 && w->wordNext != nullptr) w = w->wordNext;
  const uint8_t caseCode = w != nullptr ? w->caseByte : 0;
  bool ok = true;
  for (unsigned k = 1; k <= alternatives && next < parts.size(); ++k) {
    // Each alternative has five bits, taken from the top with shifts of 11, 6 and 1. The lowest
    // marks a built-in, the next takes the string whole instead of choosing a variant, and the
    // upper three are the tag. Bit 0 of the word is left for the reference flag of alternative 1.
    const unsigned bits = (kinds >> (16 - 5 * k)) & 31u;
    const bool refFlag = k == 1 ? (kinds & 1) : k == 2 ? (control & 2) : (control & 1);
    err->altTags[k - 1] = static_cast<uint8_t>(bits >> 2);
    const Text& t = parts[next++];
    if (bits & 1) {  // built-in
      Text out;
      // For a built-in, the first byte of the string is the number of the transformation.
      if (!t.empty() && builtin(static_cast<uint8_t>(t[0]), info, db, out))
        add_text(app, err, out, static_cast<uint16_t>(k), 0);
      continue;
    }
    // Bits 2 to 6 of the option choose the variant: an option of 8 gives variant 2, the second
    // piece.
    Text piece = (bits & 2) ? t : variant_piece(t, (option >> 2) & 31u);
    Text out = alternative_text(piece, info, err, db);
    // REF names are replaced only when the flag is set. Case code 2 gives a capital only in these
    // texts, while code 3 gives one only in the others and only if bit 0 of capMap is set.
    if (refFlag) {
      out = with_refs(err, out);
      if (caseCode == 1 || caseCode == 2) cap_first(out, db);
    } else if (caseCode == 1 || (caseCode == 3 && w != nullptr && (w->capMap & 1))) {
      cap_first(out, db);
    }
    if (!add_text(app, err, out, static_cast<uint16_t>(k), 0)) {
      ok = false;
      break;
    }
  }
  // The Romance languages may rewrite the alternatives with the words
  // around them; whether the fillers follow depends on that.
  const uint8_t l = db != nullptr ? db->language : 0;
  int32_t result = ok ? 0 : 1;
  if (alternatives > 0 && (l == 5 || l == 8 || l == 9 || l == 12)) result = PRAltMod(app, db, err, &info);
  if (result != 0) return;
  // The first group is numbered from 1 and the second from 4. A group has at most three fillers,
  // so the numbers never meet.
  for (unsigned i = 0; i < f1 && next < parts.size(); ++i)
    add_text(app, err, parts[next++], static_cast<uint16_t>(1 + i), 1);
  for (unsigned i = 0; i < f2 && next < parts.size(); ++i)
    add_text(app, err, parts[next++], static_cast<uint16_t>(4 + i), 1);
}

// Span code 1: the flagged text with the blanks before it when a mark
// follows it directly, or without the trailing blanks of a flagged mark.
void span_code_1(_PR_ERROR* err, const PrSpanInfo& info, const PrDbElem* db) {
  const TokenNode* f = info.firstFlagged;
  const TokenNode* l = info.lastFlagged;
  err->offset3 = err->offset;
  err->length3 = err->length;
  if (f == nullptr || l == nullptr) return;
  // Without a database table the attributes come from the language, with 16 as the language when
  // there is no database at all.
  const uint32_t* a = db != nullptr && db->attributes != nullptr ? db->attributes
                                                                 : SLLngToA(db != nullptr ? db->language : 16);
  const TokenNode* next = l->next;
  const TokenNode* before = f->prev;
  // Deleting a word before a comma should not leave a blank in front of the comma. At offset 10
  // and length 4 with one blank before, the span becomes offset 9 and length 5. The offset test
  // keeps the subtraction from going below zero.
  if (l->trailLength == 0 && next != nullptr && next->normText != nullptr && a != nullptr &&
      (a[next->normText[0]] & kAttrPunctuation) != 0 && before != nullptr &&
      before->trail != nullptr && before->trailLength != 0 && err->offset >= before->trailLength) {
    err->offset3 = static_cast<uint16_t>(err->offset - before->trailLength);
    err->length3 = static_cast<uint16_t>(err->length + before->trailLength);
  } else if (l->type < 0 && l->trailLength != 0 && err->length >= l->trailLength) {
    err->length3 = static_cast<uint16_t>(err->length - l->trailLength);
  }
}

// Span code 11: the first flagged word with its extra alternative's length.
void span_code_11(_PR_ERROR* err, const PrSpanInfo& info) {
  const TokenNode* f = info.firstFlagged;
  // Both flags must be set before the place past the counted alternatives is read. If a check
  // fails, the third span stays as it was.
  if (f == nullptr || (f->spellerFlags & 0x4000) == 0 || (f->spellerFlags & kTokExtraAlt) == 0 ||
      f->alts == nullptr || f->alts[f->altCount] == nullptr)
    return;
  const size_t n = std::strlen(reinterpret_cast<const char*>(f->alts[f->altCount]));
  err->offset3 = static_cast<uint16_t>(f->offset);
  err->length3 = static_cast<uint16_t>(n > 0xFFFF ? 0xFFFF : n);
}

// The third span from one span code (1, 2 or 11; others set nothing).
void span_code(_PR_ERROR* err, uint8_t code, const PrSpanSlots& s, const PrSpanInfo& info,
               const PrDbElem* db) {
  if (code == 1) span_code_1(err, info, db);
  if (code == 11) span_code_11(err, info);
  if (code != 2 || s.first[0] == nullptr) return;
  uint32_t length = 0;
  // Adds up the lengths and blanks from the first to the last node of slot 0. The last node's
  // blanks count for a word but not for a mark. The sum is kept in 32 bits and capped at 65535
  // when stored.
  for (TokenNode* n = s.first[0]; n != nullptr; n = n->next) {
    length += n->length;
    if (n == s.last[0]) {
      if (n->trailLength != 0 && n->type >= 0) length += n->trailLength;
      break;
    }
    length += n->trailLength;
  }
  err->offset3 = static_cast<uint16_t>(s.first[0]->offset);
  err->length3 = static_cast<uint16_t>(length > 0xFFFF ? 0xFFFF : length);
}

// The language's letter conversions of the alternatives: German (Swiss
// variant) writes the sharp s out, French writes out the ligatures (option
// bit 16) and French and Spanish drop the accents of capitals (bit 64).
void convert_alternatives(PrAppElem* app, PrDbElem* db, _PR_ERROR* err) {
  PrStringList* list = err->alternatives;
  if (db == nullptr || list == nullptr || list->entries == 0) return;
  const uint8_t l = db->language;
  // One character becomes several, so the extra bytes are worked out first. The list is rewritten
  // only when that number is not zero, which is when the character occurs.
  auto widen = [&](uint8_t code) {
    uint16_t extra = 0;
    if (CalExtBytesAfterCnv(list, &extra, code) != 0) AltOneToMultiChrCnv(list, code, extra, app);
  };
  if (l == kGerman && (db->options & 0xF0) == 64) widen(223);
  if (l == kFrench && (db->dialects & 16) != 0) {
    widen(247);
    widen(230);
  }
  if ((l == kFrench || l == kSpanish) && (db->dialects & 64) != 0) {
    const uint32_t* a = db->attributes != nullptr ? db->attributes : SLLngToA(l);
    // Goes over slots rather than entries, since free slots can lie between used ones. The texts
    // are changed in place.
    for (uint16_t k = 0; k < list->slotCount; ++k) {
      unsigned char* text = list->slots[k] != kPrFreeSlot ? list->buffer + list->slots[k] : nullptr;
      if (text == nullptr) continue;
      const size_t n = std::strlen(reinterpret_cast<const char*>(text));
      ToUpUnaccentedCnv(text, static_cast<int16_t>(n > 0x7FFF ? 0x7FFF : n), l, a);
    }
  }
}

}  // namespace

namespace lingu::LINGU_INSTANCE_NS {

// Gives code outside this file access to alternative_text, which is local to it.
std::string template_alternative(const std::string& piece, const PrSpanInfo& info,
                                 const _PR_ERROR* err, const PrDbElem* db) {
  return alternative_text(piece, info, err, db);
}

}  // namespace lingu::LINGU_INSTANCE_NS

int32_t PRmapost(int16_t, const PrLangTables* lt, uint16_t, uint8_t option, _PR_ERROR** scratch,
                 uint8_t endByte, const unsigned char* endOp, uint32_t endRoom, uint8_t subtype,
                 PrSpanSlots slots, PrSpanInfo info, PrAppElem* app, PrDbElem* db) {
  // Returns 0 when there is no error to complete or its references could not be added, and 1
  // otherwise. A failure inside the template does not change the result.
  _PR_ERROR* err = *scratch;
  if (err == nullptr) return 0;
  if ((endByte & 0x10) != 0) {
    // Bit 7 of the end byte moves the first span code from index 1 to index 2. In each code byte
    // the low seven bits are the code and the top bit says that another follows; endRoom bounds
    // the walk. A later code overwrites the third span of an earlier one.
    const uint32_t first = (endByte & 0x80) ? 2 : 1;
    for (uint32_t i = first; i < endRoom; ++i) {
      span_code(err, endOp[i] & 0x7F, slots, info, db);
      if ((endOp[i] & 0x80) == 0) break;
    }
  }
  // The references must be in place before the template runs, because REF1 to REF3 and the context
  // check read them from the error.
  if (!map_refs(app, err, slots)) return 0;
  run_template(app, db, lt, err->ruleClass, subtype, option, err, info);
  // The trailing blanks are cut only now, since span code 1 works from the length that still
  // includes them. A length of 5 with one blank becomes 4, and the second span copies the
  // shortened values.
  if (info.lastFlagged != nullptr && info.lastFlagged->trailLength != 0 &&
      err->length >= info.lastFlagged->trailLength)
    err->length = static_cast<uint16_t>(err->length - info.lastFlagged->trailLength);
  err->offset2 = err->offset;
  err->length2 = err->length;
  // With no flagged node there is no list to join, so the error stays in the scratch pointer.
  if (info.firstFlagged == nullptr) return 1;
  convert_alternatives(app, db, err);
  // From here the error belongs to the node's list. The scratch pointer is cleared so that the
  // caller does not use or release the same record again.
  err->next = info.firstFlagged->errors;
  info.firstFlagged->errors = err;
  *scratch = nullptr;
  return 1;
}
