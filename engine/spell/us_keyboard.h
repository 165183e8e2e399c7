// Where the letters lie on the US keyboard: two keys touch when they stand
// beside each other in a row, or a row apart where the rows' stagger puts
// them (g touches t, y, f, h, v and b). A finger that slips lands on a key
// that touches the one meant.
#pragma once

#include <utility>

namespace lingu::us_keyboard {

// Row and column of a small letter; false for others.
inline bool key_place(unsigned char c, int* row, int* column) {
  static const char* const rows[3] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  for (int r = 0; r < 3; ++r) {
    for (int k = 0; rows[r][k] != 0; ++k) {
      if (static_cast<unsigned char>(rows[r][k]) == c) {
        *row = r;
        *column = k;
        return true;
      }
    }
  }
  return false;
}

inline bool keys_touch(unsigned char a, unsigned char b) {
  int ra = 0, ca = 0, rb = 0, cb = 0;
  if (!key_place(a, &ra, &ca) || !key_place(b, &rb, &cb)) return false;
  if (ra == rb) return ca - cb == 1 || cb - ca == 1;
  if (ra > rb) {
    std::swap(ra, rb);
    std::swap(ca, cb);
  }
  return rb == ra + 1 && (cb == ca || cb == ca - 1);
}

}  // namespace lingu::us_keyboard
