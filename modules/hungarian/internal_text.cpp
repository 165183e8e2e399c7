/*
 * Decodes UTF-8 text and maps each character to a language's internal letter code. ASCII passes
 * unchanged; other characters go through kAccented to a base letter and accent, which are then
 * sought in the language's composed letter table.
 */
#include "modules/hungarian/internal_text.h"

#include "modules/hungarian/module_charset.h"

namespace lingu::hungarian {
namespace {

struct Accented {
  uint32_t codePoint;
  uint8_t base;
  uint8_t accent;
};

// The accent numbers must agree with those in the composed letter tables, since the pair is the
// only link between them.
const Accented kAccented[] = {
    {0xE1, 'a', 1},   {0xC1, 'A', 1},   {0xE4, 'a', 2},   {0xC4, 'A', 2},   {0xE9, 'e', 1},
    {0xC9, 'E', 1},   {0xED, 'i', 1},   {0xCD, 'I', 1},   {0xF3, 'o', 1},   {0xD3, 'O', 1},
    {0xF6, 'o', 2},   {0xD6, 'O', 2},   {0x151, 'o', 3},  {0x150, 'O', 3},  {0xFA, 'u', 1},
    {0xDA, 'U', 1},   {0xFC, 'u', 2},   {0xDC, 'U', 2},   {0x171, 'u', 3},  {0x170, 'U', 3},
    {0x105, 'a', 15}, {0x104, 'A', 15}, {0x107, 'c', 1},  {0x106, 'C', 1},  {0x119, 'e', 15},
    {0x118, 'E', 15}, {0x142, 'l', 12}, {0x141, 'L', 12}, {0x144, 'n', 1},  {0x143, 'N', 1},
    {0x15B, 's', 1},  {0x15A, 'S', 1},  {0x17A, 'z', 1},  {0x179, 'Z', 1},  {0x17C, 'z', 10},
    {0x17B, 'Z', 10},
};

}  // namespace

int utf8_to_internal(uint32_t module, const char* utf8, unsigned char* out, int size) {
  const ComposedLetter* letters = composed_letters(module);
  if (letters == nullptr || size < 1) return -1;
  const auto* p = reinterpret_cast<const unsigned char*>(utf8);
  int n = 0;
  while (*p != 0) {
    uint32_t cp = *p;
    int extra = 0;
    if (cp >= 0xF0) { cp &= 0x07; extra = 3; }
    else if (cp >= 0xE0) { cp &= 0x0F; extra = 2; }
    else if (cp >= 0xC0) { cp &= 0x1F; extra = 1; }
    else if (cp >= 0x80) return -1;
    ++p;
    // A NUL fails the continuation test, so a cut-off sequence cannot run past the text's end.
    // Bytes C4 85 give (4 << 6) | 5 = 0x105, the pair 'a', 15: code 0xA5 in Polish, -1 in
    // Hungarian.
    for (int k = 0; k < extra; ++k, ++p) {
      if ((*p & 0xC0) != 0x80) return -1;
      cp = (cp << 6) | (*p & 0x3F);
    }
    uint8_t code = 0;
    if (cp < 0x80) {
      code = static_cast<uint8_t>(cp);
    } else {
      for (const Accented& a : kAccented)
        if (a.codePoint == cp)
          for (const ComposedLetter* l = letters; l->code != 0; ++l)
            if (l->base == a.base && l->accent == a.accent) code = l->code;
      if (code == 0) return -1;
    }
    // One byte is kept for the NUL. After -1 the output may be partial and unterminated.
    if (n + 1 >= size) return -1;
    out[n++] = code;
  }
  out[n] = 0;
  return n;
}

}  // namespace lingu::hungarian
