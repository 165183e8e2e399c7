// Where the letters lie on the US keyboard: two keys touch when they stand
// beside each other in a row, or a row apart where the rows' stagger puts
// them (g touches t, y, f, h, v and b). A finger that slips lands on a key
// that touches the one meant.
#pragma once

#include <utility>

namespace lingu::us_keyboard {

namespace detail {

// Each byte's row and column (-1 for a byte that is no small letter), worked
// out once from the rows: a lookup, where a search of the rows took tens of
// comparisons for every letter the edit costs compare.
struct KeyPlaces {
  signed char row[256];
  signed char column[256];
};

constexpr KeyPlaces make_key_places() {
  KeyPlaces places{};
  for (int c = 0; c < 256; ++c) places.row[c] = places.column[c] = -1;
  const char* const rows[3] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  for (int r = 0; r < 3; ++r)
    for (int k = 0; rows[r][k] != 0; ++k) {
      const auto c = static_cast<unsigned char>(rows[r][k]);
      places.row[c] = static_cast<signed char>(r);
      places.column[c] = static_cast<signed char>(k);
    }
  return places;
}

inline constexpr KeyPlaces kKeyPlaces = make_key_places();

}  // namespace detail

// Row and column of a small letter; false for others.
inline bool key_place(unsigned char c, int* row, int* column) {
  if (detail::kKeyPlaces.row[c] < 0) return false;
  *row = detail::kKeyPlaces.row[c];
  *column = detail::kKeyPlaces.column[c];
  return true;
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
