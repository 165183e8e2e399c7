// Clitic stripping for thesaurus queries: the forms of a query word without
// its elided article and without each clitic ending that the language's
// clitic table knows, with the spelling repairs Portuguese, Spanish and
// Italian need to turn such a stem back into a dictionary form.
#include <cstring>

#include "engine/spell/clitics.h"
#include "engine/spell/word_index.h"

namespace {

constexpr uint8_t kCatalan = 3, kFrench = 5, kSpanish = 8, kItalian = 9, kPortuguese = 12;
constexpr uint32_t kVowel = 0x10000000u;
constexpr uint32_t kAccents = 0x4064000u;
constexpr int kMaxWord = 127;

// Packs the forms one after another in the caller's area, each closed by a NUL. Only written forms
// are counted, and a shorter form may still fit after a longer one was passed over.
struct Output {
  unsigned char* out;
  size_t size;
  size_t used = 0;
  int16_t count = 0;
  // Appends the first n bytes of `source`, `suffix` and a NUL; a form that
  // does not fit the caller's area is not written.
  void add(const unsigned char* source, int n, const char* suffix) {
    size_t s = std::strlen(suffix);
    if (n < 0 || used + static_cast<size_t>(n) + s + 1 > size) return;
    std::memcpy(out + used, source, static_cast<size_t>(n));
    std::memcpy(out + used + n, suffix, s);
    used += static_cast<size_t>(n) + s;
    out[used++] = 0;
    ++count;
  }
};

// Both ends of the range are inclusive. The slot and hash that the lookup reports are not needed
// here.
bool known(const RfContext* c, const unsigned char* text, int first, int last) {
  uint16_t hash = 0, index = 0;
  return RFcltchk(text, static_cast<int16_t>(first), static_cast<int16_t>(last), &hash, &index,
                  c->cliticTableSize, c->cliticTable) == 10;
}

}  // namespace

// Answers the number of forms written, 0 for a null argument or a word above 127 letters.
// strippedArticle is only ever set to 1, so the caller must clear it beforehand.
int16_t RFcltstp(const unsigned char* word, unsigned char* out, uint32_t outSize,
                 uint8_t* strippedArticle, const RfContext* context) {
  if (word == nullptr || out == nullptr || context == nullptr) return 0;
  Output o{out, outSize};
  unsigned char w[kMaxWord + 1];
  unsigned char u[kMaxWord + 1] = {};
  // Looking one byte past the limit tells a word of exactly 127 letters from a longer one.
  int len = static_cast<int>(strnlen(reinterpret_cast<const char*>(word), kMaxWord + 1));
  if (len > kMaxWord) return 0;
  std::memcpy(w, word, static_cast<size_t>(len) + 1);
  const uint8_t lang = context->language;
  const uint32_t* attr = context->attributeTable;

  // Elided article.
  if (lang == kCatalan || lang == kFrench || lang == kItalian) {
    int p = -1;
    if (len > 0 && w[0] == '\'') {
      p = 0;
    } else {
      // Catalan looks for the apostrophe no further than the second letter, the other two
      // languages take the first one in the word.
      int lastPosition = lang == kCatalan ? 1 : len - 1;
      for (int i = 1; i <= lastPosition && i < len; ++i)
        if (w[i] == '\'') {
          p = i;
          break;
        }
    }
    if (p >= 0 && p < 12 && known(context, w, 0, p)) {
      // Moves the rest together with its NUL: for "l'aigua" p is 1 and 6 bytes move. The ending
      // search below then works on "aigua".
      std::memmove(w, w + p + 1, static_cast<size_t>(len - p));
      len -= p + 1;
      o.add(w, len, "");
      if (strippedArticle) *strippedArticle = 1;
    }
  }
  // Spanish: the unaccented copy.
  if (lang == kSpanish && attr != nullptr) {
    bool accented = false;
    for (int i = 0; i < len; ++i) {
      unsigned char ch = w[i];
      switch (ch) {
        case 0xE1: u[i] = 'a'; break;
        case 0xE9: u[i] = 'e'; break;
        case 0xED: u[i] = 'i'; break;
        case 0xF3: u[i] = 'o'; break;
        case 0xFA: u[i] = 'u'; break;
        default: u[i] = ch; break;
      }
      if ((attr[ch] & kAccents) && (attr[ch] & kVowel)) accented = true;
    }
    // A zero first byte marks that no accented vowel was found, so that the same form is not added
    // twice.
    if (!accented) std::memset(u, 0, sizeof u);
  }
  if (lang == kSpanish || lang == kItalian) {
    // Endings of 2 to 6 letters are tried and at least two letters must remain. Each known ending
    // adds its own forms, since the loop does not stop at the first.
    int m = len - 2 < 6 ? len - 2 : 6;
    for (int k = 2; k <= m; ++k) {
      int q = len - k;
      if (q <= 1) break;
      if (!known(context, w, q, len - 1)) continue;
      o.add(w, q, "");
      if (lang == kSpanish) {
        if (u[0] != 0) o.add(u, q, "");
        // Restores an s lost before the ending: "vámonos" without "nos" leaves "vámo", which also
        // yields "vámos" and "vamos".
        if ((w[q] == 's' || w[q] == 'n') && w[q - 1] != 's') {
          o.add(w, q, "s");
          if (u[0] != 0) o.add(u, q, "s");
        }
      } else if (w[q - 1] == 'r') {
        // An infinitive loses its end before the pronoun: "parlarlo" leads back to "parlare",
        // "porlo" to "porre".
        o.add(w, q, "e");
        o.add(w, q, "re");
      }
    }
    return o.count;
  }
  // The longest ending comes first. French and Portuguese stop at the first known one; Catalan
  // goes on and may add several forms.
  int K = len < 12 ? len : 12;
  for (int k = K; k >= 1; --k) {
    int q = len - k;
    if (lang == kFrench || lang == kPortuguese) {
      if (w[q] != '-') continue;
    } else if (lang == kCatalan) {
      if (w[q] != '-' && w[q] != '\'') continue;
    }
    if (q <= 1 && lang != kFrench) continue;
    if (k == 1 && lang != kPortuguese) break;
    if (!known(context, w, q, len - 1)) continue;
    o.add(w, q, "");
    if (lang == kPortuguese && q >= 1) {
      const unsigned char* e = w + q;
      // The verb drops its s before this pronoun: "vamo-nos" gives "vamos".
      if (k == 4 && std::memcmp(e, "-nos", 4) == 0) {
        o.add(w, q, "s");
      } else if (k >= 3 && (std::memcmp(e, "-la", 3) == 0 || std::memcmp(e, "-lo", 3) == 0)) {
        // These pronouns swallow a final r, s or z, and the letter left before the hyphen tells
        // which to try. An accented vowel is replaced as well: "fazê-lo" gives "fazer" and
        // "fazez", "qué-lo" gives "querer". The prefix comparison covers "-las" and "-los" too.
        switch (w[q - 1]) {
          case 0xEA: o.add(w, q - 1, "er"); o.add(w, q - 1, "ez"); break;
          case 0xF4: o.add(w, q - 1, "or"); break;
          case 0xE1: o.add(w, q - 1, "ar"); o.add(w, q - 1, "az"); break;
          case 0xE9: o.add(w, q - 1, "erer"); break;
          case 'r': o.add(w, q - 1, "z"); break;
          case 'e': case 'o': case 'u': o.add(w, q, "s"); break;
          case 'i': o.add(w, q, "s"); o.add(w, q, "z"); break;
          case 'a': o.add(w, q, "z"); break;
          default: break;
        }
      }
    }
    if (lang == kFrench || lang == kPortuguese) break;
  }
  return o.count;
}
