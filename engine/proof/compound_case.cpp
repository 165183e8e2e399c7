/*
 * Picks the whole's class from a table and splices the last part's bits into a local copy of the
 * first map, so the result may be stored over either input.
 */
#include "engine/proof/compound_case.h"

#include "engine/support/byte_order.h"

namespace lingu::LINGU_INSTANCE_NS {

uint8_t ICcomcap(uint8_t firstClass, const uint32_t firstMap[2], int16_t seam, uint8_t lastClass,
                 const uint32_t lastMap[2], uint32_t (*maps)[2], int slot) {
  // Rows: the first part's class; columns: the last part's.
  static constexpr uint8_t kClass[6][6] = {
      {0, 3, 3, 3, 0, 0}, {1, 3, 3, 3, 3, 1}, {3, 3, 2, 3, 3, 2},
      {3, 3, 3, 3, 3, 3}, {4, 3, 3, 3, 4, 4}, {0, 1, 2, 3, 4, 5},
  };
  // A class above 5 on either side gives 3; classes 0 and 1 also give 3.
  const uint8_t whole = firstClass < 6 && lastClass < 6 ? kClass[firstClass][lastClass] : 3;
  uint32_t map[2] = {firstMap[0], firstMap[1]};
  // With seam 5, position 5 takes bit 0 of lastMap; bits 62 and 63 stay the first part's.
  if (seam >= 0 && seam < 62) {
    for (int position = seam; position < 62; ++position) {
      const uint32_t bit = uint32_t{0x80000000u} >> (position & 31);
      if (map_test(lastMap, position - seam))
        map[position >> 5] |= bit;
      else
        map[position >> 5] &= ~bit;
    }
  }
  if (maps != nullptr && slot >= 0) {
    maps[slot][0] = map[0];
    maps[slot][1] = map[1];
  }
  return whole;
}

}  // namespace lingu::LINGU_INSTANCE_NS
