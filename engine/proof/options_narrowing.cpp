/*
 * Variants without permission are struck from the options, an English or Portuguese request left
 * with no usable variant is moved to the other one, and English requests then lose whatever else
 * is unsupported.
 */
#include "engine/proof/options_narrowing.h"

namespace lingu::LINGU_INSTANCE_NS {

namespace {

constexpr int32_t kVariantBits = 0xF0;
constexpr uint8_t kPortuguese = 12;
constexpr uint8_t kEnglish = 16;

int32_t with_variant(int32_t options, int32_t variant) {
  return (options & ~kVariantBits) | variant;
}

}  // namespace

NarrowedOptions narrow_options(uint8_t language, uint8_t permissions, int32_t asked,
                               int32_t supported) {
  NarrowedOptions out{asked, supported, false};
  if (language != kEnglish && language != kPortuguese) return out;
  const bool english = language == kEnglish;
  if ((permissions & 0x80) == 0) {
    out.supported &= ~128;
    if (english) out.asked &= ~128;
    if ((out.asked & out.supported & kVariantBits) == 0) {
      // Only English reports this switch; for Portuguese it is silent.
      out.asked = with_variant(out.asked, 64);
      out.warning = english;
    }
  }
  if ((permissions & 0x40) == 0) {
    out.supported &= english ? ~(32 | 64) : ~64;
    if (english) out.asked &= ~(32 | 64);
    if ((out.asked & out.supported & kVariantBits) == 0) {
      out.asked = with_variant(out.asked, 128);
      out.warning = english;
    }
  }
  if (!english) return out;
  // Bits 1 and 2 count as supported only together.
  if ((out.supported & 3) != 3) out.supported &= ~3;
  // Variant bits alone do not trigger this, but once another bit does, the mask applies to them
  // too.
  if ((out.asked & ~kVariantBits & ~out.supported) != 0) {
    out.warning = true;
    out.asked &= out.supported;
  }
  return out;
}

}  // namespace lingu::LINGU_INSTANCE_NS
