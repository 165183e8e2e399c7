// The token builder: turns the word groups of a sentence into one array of
// tokens, one per part, with their texts in one string block, gives each a
// type, and writes the sentence's outcome into the application's state.
#include <cstdlib>
#include <cstring>

#include "engine/grammar/grammar_api.h"
#include "engine/grammar/sentence_scan.h"
#include "engine/proof/app_table.h"
#include "engine/proof/database.h"
#include "engine/proof/status.h"
#include "engine/support/charset.h"
#include "engine/support/text.h"

namespace lingu::LINGU_INSTANCE_NS {
namespace {

// Builds a sentence's tokens in two passes over its word groups: the first measures, the second
// fills one zeroed text block and one node array in step. Each part is stored twice, in lower case
// and as written, and is then typed from the group's word class or by PRtoktyp. The nodes are
// linked before filling and filled in text order, because typing a hyphen reads the token before
// it. The closing steps record whether the sentence is complete or a fragment.
constexpr uint16_t kTokensFid = 980;
// Longer texts are stored up to this length, and the surplus is counted in the cut fields: 70
// characters give length 64 and cutLen 6.
constexpr uint16_t kKept = 64;

uint16_t kept(uint32_t n) { return static_cast<uint16_t>(n < kKept ? n : kKept); }

// A dotted abbreviation of small letters: "e.g.", "i.e.", "a.-b." ...
bool dotted_small(const unsigned char* norm, size_t n, const uint32_t* classes) {
  // Two letter-and-dot pairs are the minimum.
  if (n < 4) return false;
  size_t k = 0;
  while (k < n) {
    if (!(classes[norm[k]] & kCcSmall) || k + 1 >= n || norm[k + 1] != '.') return false;
    k += 2;
    // A hyphen may stand between pairs but not at the end. In "a.-b." k goes 0, 2, 3, 5 and the
    // text passes; "a.-" fails.
    if (k < n && norm[k] == '-') {
      if (k + 1 >= n) return false;
      ++k;
    }
  }
  return true;
}

}  // namespace

int32_t PRssBuildTokens(PrAppElem* app, PrDbElem* db, SentenceScan& s) {
  SentenceState* state = app->sentence;
  const uint32_t* classes = char_classes(db);
  const uint32_t* attributes = db->attributes != nullptr ? db->attributes : SLLngToA(db->language);
  const unsigned char* copy = s.copy.data();
  uint32_t count = 0;
  // This sum must match what the filling loop writes: two copies per part and one of the blanks,
  // each with its ending zero. A part of 70 characters takes 2 * 64 + 2 = 130 bytes.
  size_t blockSize = kept(s.leadLen) + 1u;
  for (const WordGroup& g : s.groups) {
    count += g.partCount;
    for (uint16_t p = 0; p < g.partCount; ++p) blockSize += 2u * kept(g.parts[p]) + 2u;
    if (g.trailBlanks > 0) blockSize += kept(g.trailBlanks) + 1u;
  }
  // The zeroed memory supplies the string ends, since the copies below just step over one byte
  // after each text.
  auto* block = static_cast<unsigned char*>(std::calloc(blockSize, 1));
  TokenNode* nodes =
      count > 0 ? static_cast<TokenNode*>(std::calloc(count, sizeof(TokenNode))) : nullptr;
  uint16_t* map = nullptr;
  if (s.useMap && !s.map.empty()) {
    map = static_cast<uint16_t*>(std::malloc(s.map.size() * sizeof(uint16_t)));
    if (map != nullptr) std::memcpy(map, s.map.data(), s.map.size() * sizeof(uint16_t));
  }
  // Null nodes or a null map count as failure only when they were needed. This test comes before
  // the state receives any of the pointers, so a failure leaves none of them behind.
  if (block == nullptr || (count > 0 && nodes == nullptr) || (s.useMap && !s.map.empty() && map == nullptr)) {
    std::free(block);
    std::free(nodes);
    std::free(map);
    return pr_fail(app, kPrErrMemory, kPrResourceFailure, kTokensFid);
  }
  state->block = block;
  state->first = nodes;
  state->posMap = map;
  state->posMapSize = static_cast<uint16_t>(map != nullptr ? s.map.size() : 0);
  for (uint32_t k = 0; k < count; ++k) {
    TokenNode& n = nodes[k];
    n.number = static_cast<uint16_t>(k);
    n.prev = n.wordPrev = k > 0 ? &nodes[k - 1] : nullptr;
    n.next = n.wordNext = k + 1 < count ? &nodes[k + 1] : nullptr;
    n.base = &n;
  }
  state->firstFull = nodes;
  state->last = count > 0 ? &nodes[count - 1] : nullptr;
  state->firstWord = nullptr;

  unsigned char* out = block;
  state->lead = nullptr;
  state->leadCut = 0;
  if (s.leadLen > 0) {
    state->lead = out;
    const uint16_t n = kept(s.leadLen);
    std::memcpy(out, copy + s.leadFrom, n);
    out += n + 1;
    state->leadCut = static_cast<uint16_t>(s.leadLen - n);
  }

  uint32_t k = 0;
  // Without groups the sentence ends where its leading text ends.
  uint32_t end = s.leadFrom + s.leadLen;
  for (size_t gi = 0; gi < s.groups.size(); ++gi) {
    const WordGroup& g = s.groups[gi];
    uint32_t at = g.begin;
    // The second word stands two parts after the first, so with wordPart 0 the body needs at least
    // 3 parts.
    const bool second = (g.flags & kGfSecondSeparate) != 0 && g.wordPart + 2 < g.bodyParts;
    for (uint16_t p = 0; p < g.partCount; ++p, ++k) {
      TokenNode& t = nodes[k];
      const uint16_t full = g.parts[p];
      const uint16_t n = kept(full);
      t.offset = static_cast<int16_t>(at);
      t.length = n;
      t.cutLen = static_cast<uint16_t>(full - n);
      t.normText = out;
      for (uint16_t c = 0; c < n; ++c) {
        const unsigned char ch = copy[at + c];
        // Relies on the 8-bit layout, where a small letter lies 32 above its capital.
        out[c] = (attributes[ch] & kAttrCapital) ? static_cast<unsigned char>(ch + 32) : ch;
      }
      out += n + 1;
      t.text = out;
      std::memcpy(out, copy + at, n);
      out += n + 1;
      // Advances by the full length, not the kept one, so later offsets stay right after a
      // shortened part.
      at += full;
      const bool isWord = p == g.wordPart && g.wordPart < g.partCount;
      const bool isSecond = second && p == g.wordPart + 2;
      if (isWord && state->firstWord == nullptr) state->firstWord = &t;
      if (p + 1 == g.partCount && g.trailBlanks > 0) {
        const uint16_t b = kept(g.trailBlanks);
        t.trail = out;
        std::memcpy(out, copy + at, b);
        out += b + 1;
        t.trailLength = b;
        t.trailCut = static_cast<uint16_t>(g.trailBlanks - b);
      }
      if (p + 1 == g.partCount) {
        // Taken before the blanks are added, so the end excludes them.
        end = at;
        at += g.trailBlanks;
      }
      // The type.
      const uint32_t partClass = isWord ? g.wordClass : isSecond ? g.word2Class : 0;
      uint32_t type;
      // The list item's first token gets 16 before any other test can claim it.
      if (k == 0 && s.listItem) {
        type = 16;
      } else if (isWord && (g.special & 128) && n != 2) {
        type = 0x10000001;
      } else if ((isWord || isSecond) && (partClass & kCcPunct) && (partClass & 0x68000000u)) {
        // Here only 0x08000000 of the three tested bits is set.
        if (!(partClass & 0x60000000u)) {
          type = 8;
        } else if (n == 2 && t.text[1] == '.') {
          type = 0x10000;
        } else {
          type = 256;
          if (dotted_small(t.normText, n, classes)) t.spellerFlags = 8;
        }
      } else {
        // Blanks after the token or the end of the copy give 0, so a hyphen there sees no letter
        // following.
        const uint8_t nextChar = t.trail == nullptr && at < s.copy.size() ? copy[at] : 0;
        type = PRtoktyp(db->language, &t, nullptr, db->special[4], nextChar);
      }
      t.type = static_cast<int32_t>(type);
      // Marks and the list item's first token take case code 5 without their capitals being
      // examined.
      if ((type & 0x80000000u) || type == 16) {
        t.caseByte = 5;
      } else if ((isWord && (g.wordClass & kCcCapital)) || (isSecond && (g.word2Class & kCcCapital))) {
        uint32_t cm[2] = {0, 0};
        t.caseByte = n > 0 ? static_cast<uint8_t>(SLcap(t.text, 0, static_cast<int16_t>(n - 1), cm,
                                                        attributes))
                           : 0;
        // The first map word becomes the upper half of the 64-bit map.
        t.capMap = (uint64_t{cm[0]} << 32) | cm[1];
      }
      if ((isWord && (g.wordClass & kCcHyphen)) || (isSecond && (g.word2Class & kCcHyphen)))
        t.joined = 1;
    }
  }
  if (k == 0 && s.listItem) state->firstWord = nullptr;
  // A list item has no first word, even if the loop found one.
  if (count > 0 && s.listItem) state->firstWord = nullptr;

  state->tokenCount = static_cast<uint16_t>(count);
  // If the text ended, the length covers the whole copy; otherwise it stops before the last
  // group's trailing blanks.
  state->length = static_cast<uint16_t>(s.textEnded ? s.copy.size() : end);
  state->paragraph = s.paragraph;
  state->listKind = s.listKind;
  state->cut = s.cut;
  state->atBegin = s.atBegin;
  // A cut in this piece or the previous one makes it a fragment despite a proper end. Its tokens
  // stay reachable through first, while firstFull and firstWord are cleared.
  if (s.properEnd && !s.cut && !state->prevCut) {
    state->kind = 2;
    state->fragTokens = state->fragLength = 0;
  } else {
    state->kind = 1;
    state->fragTokens = static_cast<uint16_t>(count);
    state->fragLength = state->length;
    state->firstFull = nullptr;
    state->firstWord = nullptr;
  }
  return 0;
}

}  // namespace lingu::LINGU_INSTANCE_NS
