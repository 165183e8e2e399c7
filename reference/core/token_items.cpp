// The item tokenizer: an entry's text cut into text runs, attribute texts and
// codes by the database's character automaton, and the item reader that
// hands them to the display grammar, copies text runs into the token block's
// text area, absorbs line breaks and turns identifier and reference
// attributes into anchor tokens.
#include <cstring>

#include "reference/core/token_internal.h"
#include "reference/core/token_stream.h"

namespace lingu::reference::tokens {
namespace {

uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

constexpr uint16_t kAccept = 0x2000;
constexpr uint16_t kAttributeCode = 0x0E00;
constexpr uint8_t kKindAttribute = 14;
constexpr uint16_t kMaxRun = 255;

// The target of a character in a state, or -1 when the automaton runs off its
// entries or names a set outside its pool.
int32_t classify(const Automaton& a, uint16_t state, unsigned char ch) {
  for (uint32_t i = state; i < a.count; ++i) {
    uint16_t at = le16(a.entries + 4 * i);
    uint16_t target = le16(a.entries + 4 * i + 2);
    if (at >= a.poolLength) return -1;
    const unsigned char* set = a.pool + at;
    size_t room = a.poolLength - at;
    size_t n = strnlen(reinterpret_cast<const char*>(set), room);
    if (n == room) return -1;        // a set must end inside the pool
    if (n == 0) return target;       // the row's default entry
    if (ch != 0 && memchr(set, ch, n) != nullptr) return target;
  }
  return -1;
}

unsigned char upper(unsigned char c) { return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c; }

}  // namespace

uint16_t Grammar::sequence(uint32_t i) const {
  return i < sequenceLength ? le16(sequences + 2 * i) : 0xFFFF;
}
uint16_t Grammar::set(uint32_t i) const { return i < setLength ? le16(sets + 2 * i) : 0xFFFF; }

bool take_automaton(const SubBlock& block, Automaton* out) {
  if (!block.present) return false;
  const auto& b = block.bytes;
  if (b.size() < 8) return false;
  Automaton a;
  a.count = le16(&b[0]);
  a.poolLength = le16(&b[2]);
  if (a.count == 0 || 8 + size_t{a.count} * 4 + a.poolLength > b.size()) return false;
  a.entries = &b[8];
  a.pool = &b[8 + size_t{a.count} * 4];
  *out = a;
  return true;
}

bool take_grammar(const SubBlock& block, Grammar* out) {
  if (!block.present) return false;
  const auto& b = block.bytes;
  if (b.size() < 26) return false;
  Grammar g;
  g.states = le16(&b[0]);
  g.transitions = le16(&b[2]);
  g.sequenceLength = le16(&b[4]);
  g.programLength = le16(&b[6]);
  g.setLength = le16(&b[8]);
  size_t at = 26;
  size_t need = at + size_t{g.states} * 8 + size_t{g.transitions} * 4 + size_t{g.sequenceLength} * 2 +
                size_t{g.setLength} * 2 + g.programLength;
  if (g.states == 0 || need > b.size()) return false;
  g.stateTable = &b[at];
  at += size_t{g.states} * 8;
  g.transitionTable = &b[at];
  at += size_t{g.transitions} * 4;
  g.sequences = &b[at];
  at += size_t{g.sequenceLength} * 2;
  g.sets = &b[at];
  at += size_t{g.setLength} * 2;
  g.programs = g.programLength ? &b[at] : nullptr;
  *out = g;
  return true;
}

bool cut_items(const Automaton& a, const unsigned char* text, uint32_t length,
               std::vector<Item>* items, std::vector<unsigned char>* itemText) {
  items->clear();
  itemText->clear();
  int tagState = -1;   // -1 outside a tag, 0 text, 1 tag name, 2 name ended by a blank,
                       // 3 attributes, 4 after the attributes' '>'
  bool macro = false;
  uint16_t state = 0;
  size_t itemStart = 0;   // in itemText
  auto finish = [&](uint16_t code, size_t end) {
    uint8_t high = static_cast<uint8_t>(code >> 8);
    if (high >= 1 && high <= 4) {
      // A text run longer than a length byte holds is cut into runs of one class.
      for (size_t at = itemStart; at < end; at += kMaxRun) {
        uint16_t n = static_cast<uint16_t>(std::min<size_t>(kMaxRun, end - at));
        items->push_back({high, high, static_cast<uint32_t>(at), n});
      }
    } else if (high == kKindAttribute) {
      uint16_t n = static_cast<uint16_t>(std::min<size_t>(kMaxRun, end - itemStart));
      items->push_back({kKindAttribute, kAttributeCode, static_cast<uint32_t>(itemStart), n});
    } else if (high != 0 && high != 15) {
      items->push_back({0, code, static_cast<uint32_t>(itemStart), 0});
    }
  };
  for (uint32_t i = 0; i < length; ++i) {
    unsigned char ch = text[i];
    if (tagState == -1) {
      tagState = ch == '<' ? 1 : 0;
      macro = false;
    } else if (tagState == 1) {
      if (ch == ' ') {
        tagState = 2;
        ch = '>';
      } else if (ch == '>') {
        tagState = -1;
      } else if (ch == '{') {
        macro = true;
      }
    }
    itemText->push_back(ch);
    int32_t target;
    if (tagState == 3) {
      if (ch == '>') tagState = 4;
      continue;
    } else if (tagState == 4) {
      tagState = -1;
      target = kAccept | kAttributeCode;
    } else {
      target = classify(a, state, tagState == 1 && !macro ? upper(ch) : ch);
      if (target < 0) return false;
    }
    if (target & kAccept) {
      size_t end = itemText->size() - 1;
      finish(static_cast<uint16_t>(target & ~kAccept), end);
      itemStart = end;
      if (tagState == 2) {
        tagState = 3;
        state = 0;
      } else {
        tagState = ch == '<' ? 1 : 0;
        macro = false;
        int32_t next = classify(a, 0, ch);
        if (next < 0) return false;
        // A character that would end an empty item begins nothing.
        state = (next & kAccept) ? 0 : static_cast<uint16_t>(next);
      }
    } else {
      state = static_cast<uint16_t>(target);
    }
    if (state >= a.count) return false;
    if (items->size() >= 0xFFF0) break;   // item positions are 16-bit
  }
  return true;
}

bool room_for(Context& c, uint32_t n) {
  bool room = uint32_t{c.block->textUsed} + n < c.areaSize - 1 &&
              c.block->delivered < static_cast<int32_t>(c.block->capacity) - 1;
  if (!room && c.block->delivered == 0 && (c.block->textUsed == 0 || c.skip > 0)) c.failed = true;
  return room;
}

namespace {

// Finds `word` in text without regard to letter case; every position is
// tried, the last one included.
const unsigned char* find_word(const unsigned char* text, size_t n, const char* word) {
  size_t w = strlen(word);
  for (size_t i = 0; i + w <= n; ++i) {
    size_t k = 0;
    while (k < w && upper(text[i + k]) == static_cast<unsigned char>(word[k])) ++k;
    if (k == w) return text + i;
  }
  return nullptr;
}

// The anchors of a tag's attribute text.
int32_t anchor(Context& c, const Item& item) {
  const unsigned char* text = c.stream->itemText.data() + item.offset;
  size_t n = item.length;
  const unsigned char* value = nullptr;
  uint8_t cls = 0;
  if (const unsigned char* at = find_word(text, n, "UNIQID")) {
    value = at + 7;
    cls = kClassIdentifier;
  } else if (const unsigned char* ref = find_word(text, n, "IDREF")) {
    value = ref + 6;
    cls = kClassReference;
  }
  if (value == nullptr || value > text + n) return 0;
  size_t len = 0;
  while (value + len < text + n && value[len] != '>' && value[len] != ' ') ++len;
  if (len == 0 || len > 255 || !room_for(c, static_cast<uint32_t>(len))) return 0;
  if (c.skip > 0) c.block->textUsed = 0;
  unsigned char* at = c.block->textArea + c.block->textUsed;
  memcpy(at, value, len);
  c.block->textUsed = static_cast<uint16_t>(c.block->textUsed + len);
  RE_token r{};
  r.text = at;
  r.length = static_cast<uint8_t>(len);
  r.tokenClass = cls;
  r.style = 0x80;
  return emit(c, 14, &r);
}

}  // namespace

uint16_t next_code(Context& c) {
  Stream& s = *c.stream;
  s.style.itemPosition = c.itemPosition;
  c.steps = 0;
  if (c.record.flags & kPendingSeparator) c.record.flags |= 0x02;
  for (;;) {
    if (c.itemPosition >= s.items.size()) return kCodeEnd;
    const Item& item = s.items[c.itemPosition++];
    ++s.decodedItems;
    if (item.kind >= 1 && item.kind <= 4) {
      if (item.kind == 1) c.record.flags |= kPendingSeparator;
      if (c.skip > 0) c.block->textUsed = 0;
      if (!room_for(c, item.length)) {
        --c.itemPosition;
        return kCodeStop;
      }
      unsigned char* at = c.block->textArea + c.block->textUsed;
      memcpy(at, s.itemText.data() + item.offset, item.length);
      c.block->textUsed = static_cast<uint16_t>(c.block->textUsed + item.length);
      c.record.text = at;
      c.record.length = static_cast<uint8_t>(item.length);
      return item.kind;
    }
    if (item.kind == 14) continue;   // an attribute without its tag
    if (item.code >= 0x1C00 && item.code <= 0x1FFF) return item.code;
    if (item.code == kCodeLine) {
      if (c.vdb->progress && c.vdb->progress(c.block->textUsed, c.areaSize) != 0) {
        REErrSet(c.err, kReError, kWarnStopped, kModTokenBatch);
        return kCodeStop;
      }
      c.record.flags |= 0x02;
      if (s.style.lineBreak) c.record.flags |= 0x01;
      continue;
    }
    // A tag code, with the anchors of the attribute texts after it.
    c.record.flags |= kPendingSeparator;
    while (c.itemPosition < s.items.size() && s.items[c.itemPosition].kind == 14) {
      const Item& attribute = s.items[c.itemPosition++];
      if (anchor(c, attribute) != 0) return kCodeStop;
    }
    return item.code;
  }
}

}  // namespace lingu::reference::tokens
