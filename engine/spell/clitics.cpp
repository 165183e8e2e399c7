/*
 * Recognises clitics and decides whether a split one may stand beside its word. SFcltchk finds a
 * text in the hashed clitic table. For a dictionary entry, SFcltdb unpacks the clitic code into
 * class bits in the state's clitic block, and SFcltcmp then compares those bits with the masks of
 * the split clitics, so SFcltdb has to run first. SFcltscr judges the letters at the joints
 * instead and needs no class bits. The tests answer 10 for accepted and 11 for refused.
 */
#include "engine/spell/clitics.h"

#include <cstring>
#include <initializer_list>

#include "engine/support/byte_order.h"
#include "engine/support/charset.h"
#include "engine/support/hash.h"

namespace {

constexpr int kProbes = 11;

bool same_text(const unsigned char* a, const char* b) {
  return std::strcmp(reinterpret_cast<const char*>(a), b) == 0;
}

bool is_vowel(const uint32_t* attributes, unsigned char c) {
  return attributes != nullptr && (attributes[c] & lingu::kAttrVowel) != 0;
}

bool one_of(const unsigned char* text, std::initializer_list<const char*> forms) {
  for (const char* form : forms)
    if (same_text(text, form)) return true;
  return false;
}

}  // namespace

// The range from first to last is inclusive. The hash is reported even when the text is not found,
// and index then holds the last slot probed, or 0 if the table could not be used.
int32_t SFcltchk(const unsigned char* text, int16_t first, int16_t last, uint16_t* hash,
                 uint16_t* index, uint16_t tableSize, const unsigned char* table) {
  uint16_t h = 0, x = 0;
  if (text != nullptr) SLfun(text, first, last, &h, &x);
  if (hash != nullptr) *hash = h;
  if (index != nullptr) *index = 0;
  unsigned entries = 0;
  bool withTexts = false;
  if (!clitic_table_layout(tableSize, &entries, &withTexts) || table == nullptr) return 11;
  const int length = text != nullptr && last >= first ? last - first + 1 : 0;
  unsigned mask = entries - 1;
  unsigned at = x & mask;
  unsigned step = h & 7u;
  for (int k = 0; k < kProbes; ++k) {
    if (index != nullptr) *index = static_cast<uint16_t>(at);
    const unsigned char* entry = table + 4 * at;
    // An empty slot ends the probe chain, so the text cannot lie further along it.
    if (lingu::read_be32(entry) == 0) return 11;
    if ((lingu::read_be16(entry + 2) & 0x7FFFu) == h) {
      if (!withTexts) return 10;
      // No two clitics share a hash: another text of this hash is no clitic.
      const unsigned char* stored = table + 4 * entries + kCliticTextBytes * at;
      // The length test leaves room for the stored NUL, and the NUL test refuses a stored clitic
      // that merely begins with this text.
      const bool same = length < kCliticTextBytes && std::memcmp(stored, text + first,
                                                                 static_cast<size_t>(length)) == 0 &&
                        stored[length] == 0;
      return same ? 10 : 11;
    }
    // The stride grows with each probe and depends on the hash. With step 5 the increments are 8,
    // 18 and 28, so a start at slot 0 of 64 visits 8, 26 and 54.
    at = (at + 3u + (2u * static_cast<unsigned>(k) + 1u) * step) % entries;
  }
  return 11;
}

// Answers 1 whether or not it changed anything. The code's low bits describe the proclitic side
// and the bits from 4 up the enclitic side, except in Portuguese, where the low three bits give an
// enclitic class.
int32_t SFcltdb(SfContext* context, SfState* state) {
  if (context == nullptr || state == nullptr || state->cliticSplit == nullptr) return 1;
  CltState* b = state->cliticSplit;
  const unsigned c = static_cast<uint16_t>(b->entryCliticCode);
  // Each entry normally starts from empty classes. With flag 0x200 and a word already listed, the
  // bits of earlier entries stay and new ones are added to them.
  if (!((state->wordFlags & 0x200) != 0 && state->listWords != 0)) {
    b->procliticClasses = 0;
    b->encliticClasses = 0;
  }
  unsigned pro = static_cast<uint16_t>(b->procliticClasses);
  unsigned enc = static_cast<uint16_t>(b->encliticClasses);
  switch (context->language) {
    case 12: {  // Portuguese
      static const unsigned kEnclitic[5] = {0x80, 0x100, 0x200, 0x400, 0x800};
      if ((c & 7) < 5) enc |= kEnclitic[c & 7];
      break;
    }
    case 3: {  // Catalan
      static const unsigned kProclitic[5] = {0, 0x1, 0x2, 0x200, 0x400};
      if ((c & 15) >= 1 && (c & 15) <= 4) pro |= kProclitic[c & 15];
      unsigned e = (c >> 4) & 7;
      if (e == 1) enc |= 0x1;
      if (e == 2) enc |= 0x2;
      break;
    }
    case 5: {  // French
      // Codes 0 and 5 add no class. Code 0x23 has low part 3 and upper part 2, giving proclitic
      // class 0x4 and enclitic class 0x100.
      static const unsigned kProclitic[9] = {0, 0x1, 0x2, 0x4, 0x8, 0, 0x10, 0x20, 0x40};
      if ((c & 15) <= 8) pro |= kProclitic[c & 15];
      unsigned e = (c >> 4) & 7;
      if (e >= 1 && e <= 6) enc |= 0x80u << (e - 1);
      break;
    }
    case 9: {  // Italian
      unsigned p = c & 15;
      // Codes 1 to 11 each own one bit, so code 3 sets 0x4; other codes add nothing.
      if (p >= 1 && p <= 11) pro |= 1u << (p - 1);
      if ((c & 16) != 0) enc |= 0x100;
      break;
    }
    case 8: {  // Spanish
      b->spanishCliticCode = static_cast<int8_t>(c & 15);
      // Assigned rather than added, so Spanish enclitic classes do not build up from entry to
      // entry.
      enc = ((c >> 4) & 7) * 512;
      if (state->listWords >= 0 && state->listWords <= 2) {
        // Packs both sides into one word per slot: code 0x35 gives 0x5000 for the low part and 6
        // for the upper part, together 0x5006. The range test above guards the array index.
        uint16_t& word = reinterpret_cast<uint16_t&>(b->slotCliticWords[state->listWords]);
        if (((c & 15) << 12) != 0) word = static_cast<uint16_t>(word | ((c & 15) << 12));
        if ((enc >> 8) != 0) word = static_cast<uint16_t>(word | (enc >> 8));
      }
      break;
    }
    default:
      break;
  }
  b->procliticClasses = static_cast<int16_t>(pro);
  b->encliticClasses = static_cast<int16_t>(enc);
  return 1;
}

// Languages other than these four pass untested. A side with no split text passes too; otherwise
// its classes and mask must share at least one bit.
int32_t SFcltcmp(SfContext* context, SfState* state) {
  if (context == nullptr || state == nullptr || state->cliticSplit == nullptr) return 10;
  uint8_t language = context->language;
  if (language != 12 && language != 5 && language != 9 && language != 3) return 10;
  const CltState* b = state->cliticSplit;
  bool refused = false;
  if (b->procliticText[0] != 0 &&
      (static_cast<uint16_t>(b->procliticClasses) & b->procliticMask) == 0)
    refused = true;
  if (b->encliticText[0] != 0 &&
      (static_cast<uint16_t>(b->encliticClasses) & b->encliticMask) == 0) {
    bool exception = false;
    if constexpr (!lingu::kReferenceInstance) {
      // Lets "-la" through in this dialect when the word has case class 2 and any of the classes
      // 0x200, 0x800 or 0x1000, even though the mask does not match.
      exception = language == 5 && (state->dialectBits & 64) != 0 && state->wordCaseClass == 2 &&
                  same_text(b->encliticText, "-la") &&
                  (static_cast<uint16_t>(b->encliticClasses) & 0x1a00) != 0;
    }
    if (!exception) refused = true;
  }
  return refused ? 11 : 10;
}

// An elided proclitic needs a vowel or h after it; "d'yeux" is the one exception. Without an
// attribute table vowels go unrecognised. Context and block must not be null.
bool SFcltfirst(const unsigned char* word, int16_t length, const SfContext* context,
                const CltState* block) {
  const unsigned char first = length > 0 ? word[0] : 0;
  if (is_vowel(context->attributeTable, first) || first == 'h' || first == 'H') return true;
  return context->language == 5 && same_text(block->procliticText, "d'") && length == 4 &&
         std::memcmp(word, "yeux", 4) == 0;
}

int32_t SFcltscr(const unsigned char* word, int16_t length, SfContext* context, CltState* block) {
  if (word == nullptr || context == nullptr || block == nullptr) return 10;
  const uint32_t* attributes = context->attributeTable;
  const uint8_t language = context->language;
  const bool proclitic = block->procliticText[0] != 0;
  const bool enclitic = block->encliticText[0] != 0;
  const unsigned char first = length > 0 ? word[0] : 0;
  if (proclitic && !SFcltfirst(word, length, context, block)) return 11;
  switch (language) {
    case 9: {  // Italian
      // With this mask bit, a second letter that is a vowel refuses the word unless the first is
      // i, so "uomo" fails.
      if ((block->procliticMask & 64) != 0 && proclitic && first != 'i' && length > 1 &&
          is_vowel(attributes, word[1]))
        return 11;
      if (!same_text(block->procliticText, "c'")) return 10;
      return attributes != nullptr && (attributes[first] & lingu::kAttrLetterEI) != 0 ? 10 : 11;
    }
    case 3:  // Catalan: words with an enclitic are not tested further
      return 10;
    case 5: {  // French
      // Only enclitics whose mask has the top bit depend on the verb's last letter.
      if (!enclitic || (block->encliticMask & 0x8000) == 0) return 10;
      if (length < 1) return 11;
      const unsigned char* e = block->encliticText;
      const unsigned char z = word[length - 1];
      const unsigned char before = length >= 2 ? word[length - 2] : 0;
      switch (z) {
        case 'a': case 'c': case 'e':
          // A verb ending in one of these letters needs the linking t: "parle-t-il" passes,
          // "parle-il" does not.
          return one_of(e, {"-t-il", "-t-elle", "-t-on"}) ? 10 : 11;
        case 'd': case 't':
          if (one_of(e, {"-il", "-elle", "-on"})) return 10;
          // The plural pronouns need "nt" or "nd" before them: "parlent-ils" passes, "parlait-ils"
          // is refused.
          return one_of(e, {"-ils", "-elles"}) && length >= 2 && before == 'n' ? 10 : 11;
        case 'i':
          // Accepts the ending "ai", as in "parlerai-je".
          return same_text(e, "-je") && length >= 2 && before == 'a' ? 10 : 11;
        case 's':
          return one_of(e, {"-je", "-tu", "-y", "-en", "-y-en"}) ? 10 : 11;
        case 'z':
          return one_of(e, {"-y", "-en", "-y-en"}) ? 10 : 11;
        case 'x':
          return one_of(e, {"-je", "-tu"}) ? 10 : 11;
        case 0xE9:
          return same_text(e, "-je") ? 10 : 11;
        default:
          return 11;
      }
    }
    case 12: {  // Portuguese
      if ((block->encliticMask & 0x8000) == 0) return 10;
      if (length < 1) return 11;
      const unsigned char z = word[length - 1];
      // This mask bit asks for a full infinitive such as "falar"; without it the word must end in
      // i or one of the accented vowels listed, the form left once the r is dropped.
      if ((block->encliticMask & 0x20) != 0) {
        if (z != 'r' || length < 2) return 11;
        const unsigned char v = word[length - 2];
        return v == 'a' || v == 'i' || v == 'e' || v == 'o' ? 10 : 11;
      }
      return z == 'i' || z == 0xEA || z == 0xE0 || z == 0xF4 || z == 0xEC ? 10 : 11;
    }
    default:
      return 10;
  }
}
