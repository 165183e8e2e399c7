#include "engine/proof/greek_rule_words.h"

namespace lingu::LINGU_INSTANCE_NS::greek {
namespace {

struct Row {
  const char* words;  // bytes of the engine's Greek code
  uint16_t count;
};

// The form to write in place of the flagged one, per rule code.
const Row kRows[29] = {
    {nullptr, 0},
    {nullptr, 0},                                // 1: aphaeresis after a consonant
    {"\xD0\xCB\xC9", 1},                         // 2: τον
    {"\xD0\xC1\xC9", 1},                         // 3: την
    {"\xBD\xBE\xC9", 1},                         // 4: δεν
    {"\xC8\xC1\xC9", 1},                         // 5: μην
    {"\xCF\xD0\xC1\xC9", 1},                     // 6: στην
    {"\xCF\xD0\xCB\xC9", 1},                     // 7: στον
    {"\xBF\xC9\xB9\xC9", 1},                     // 8: έναν
    {"\xCF\xBE", 1},                             // 9: σε
    {"\xC8\xBE\0\xC8\xCB\xD1", 2},               // 10: με, μου
    {"\xB9\xCD\xCC", 1},                         // 11: από
    {"\xD1\xCD\xCC", 1},                         // 12: υπό
    {"\xBC\xC4\xB9", 1},                         // 13: για
    {"\xC6\xB9\xD0\xBA", 1},                     // 14: κατά
    {"\xC6\xB9\xC3'", 1},                        // 15: καθ'
    {"\xC8\xBE\xD0\xBA", 1},                     // 16: μετά
    {"\xC8\xBE\xC3'", 1},                        // 17: μεθ'
    {"\xCD\xB9\xCE\xBA", 1},                     // 18: παρά
    {"\xBD\xC4\xBA", 1},                         // 19: διά
    {"\xBE\xCD\xC5", 1},                         // 20: επί
    {"\xBE\xD3'", 1},                            // 21: εφ'
    {"\xD2\xCF\xD0\xBE\xCE\xB9", 1},             // 22: ύστερα
    {"\xB9\xC9\xD0\xC5", 1},                     // 23: αντί
    {"\xB9\xC7\xC7\xBA", 1},                     // 24: αλλά
    {"\xC3\xB9", 1},                             // 25: θα
    {"\xC6\xB9\xC4", 1},                         // 26: και
    {"\xD0\xCB\0\xD0\xB9\0\xD0\xC1", 3},         // 27: το, τα, τη
    {"\xC8\xCC\xC9\xCB", 1},                     // 28: μόνο
};

}  // namespace

const unsigned char* rule_alternatives(int16_t code, uint16_t* count) {
  *count = 0;
  if (code < 1 || code > 28 || kRows[code].words == nullptr) return nullptr;
  *count = kRows[code].count;
  return reinterpret_cast<const unsigned char*>(kRows[code].words);
}

}  // namespace lingu::LINGU_INSTANCE_NS::greek
