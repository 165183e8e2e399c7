// The built-in character tables: the attribute tables of the engine's
// character sets and the conversion pairs between the host's 8-bit set and the
// engine's. Both are written as lists of byte codes (hexadecimal, "a-b" an
// inclusive range) and expanded at compile time, so the source reads like the
// character-set charts and a malformed list fails the build.
#include "engine/support/charset.h"

#include <cstddef>

namespace lingu::LINGU_INSTANCE_NS {
namespace {

constexpr int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  throw "bad hexadecimal digit in a code list";
}

// Reads one two-digit code at p.
constexpr int read_code(const char*& p) {
  const int code = hex_digit(p[0]) * 16 + hex_digit(p[1]);
  p += 2;
  return code;
}

// Reads "a" or "a-b" at p into [low, high].
constexpr void read_range(const char*& p, int& low, int& high) {
  low = read_code(p);
  high = low;
  if (*p == '-') {
    ++p;
    high = read_code(p);
  }
  if (high < low) throw "descending range in a code list";
}

constexpr void skip_blanks(const char*& p) {
  while (*p == ' ') ++p;
}

// One bit and the codes that carry it.
struct BitCodes {
  int bit;
  const char* codes;
};

template <std::size_t N>
constexpr AttributeTable build_attributes(const BitCodes (&rows)[N]) {
  AttributeTable table{};
  for (const BitCodes& row : rows) {
    const char* p = row.codes;
    for (skip_blanks(p); *p != 0; skip_blanks(p)) {
      int low = 0;
      int high = 0;
      read_range(p, low, high);
      for (int code = low; code <= high; ++code) table[code] |= uint32_t{1} << row.bit;
    }
  }
  return table;
}

// A conversion table from the identity and a list of moves "a>c" or
// "a-b>c-d" (the range a to b onto c to d in order).
constexpr ConversionTable build_conversion(const char* moves) {
  ConversionTable table{};
  for (int k = 0; k < 128; ++k) table[k] = static_cast<unsigned char>(128 + k);
  const char* p = moves;
  for (skip_blanks(p); *p != 0; skip_blanks(p)) {
    int from = 0, fromEnd = 0, to = 0, toEnd = 0;
    read_range(p, from, fromEnd);
    if (*p++ != '>') throw "a move needs '>'";
    read_range(p, to, toEnd);
    if (fromEnd - from != toEnd - to || from < 128 || to < 128)
      throw "a move maps ranges of different sizes or codes below 128";
    for (int k = 0; k <= fromEnd - from; ++k)
      table[from + k - 128] = static_cast<unsigned char>(to + k);
  }
  return table;
}

constexpr bool is_permutation(const ConversionTable& table) {
  bool seen[128] = {};
  for (unsigned char code : table) {
    if (code < 128 || seen[code - 128]) return false;
    seen[code - 128] = true;
  }
  return true;
}

constexpr ConversionTable inverse(const ConversionTable& table) {
  ConversionTable result{};
  for (int k = 0; k < 128; ++k) result[table[k] - 128] = static_cast<unsigned char>(128 + k);
  return result;
}

constexpr ConversionPair from_host_to_engine(const ConversionTable& toEngine) {
  return ConversionPair{{inverse(toEngine), toEngine}};
}

// ---- Attribute tables --------------------------------------------------

constexpr BitCodes kWesternBits[] = {
    {31, "48 68"},
    {30, "41-5A C0-DC DE"},
    {29, "61-7A E0-FC FE"},
    {28, "41 45 49 4F 55 61 65 69 6F 75 C0-C6 C8-CF D2-DD E0-E6 E8-EF F2-FC FF"},
    {27, "30-39 B9 BC-BE"},
    {26, "9F B4 C1 C9 CD D3 DA E1 E9 ED F3 FA FD"},
    {25, "09-0D 20"},
    {24, "21-22 27-29 2C-2F 3A-3C 3E-3F 5B 5D 60 7B 7D 82 84-85 8B 8F-94 96-97 9B A1 AB BB BF"},
    {23, "21 2E 3A 3F 97"},
    {22, "22 27-28 2A 2D 3C 5B 60 7B 84 91 93 96-97 A1 AB BB BF"},
    {21, "22 27 29-2A 2C-2E 3B 3E 5D 7D 92 94 96-97 AB BB"},
    {20, "00-1F 7F-81 83 86-8A 8D-8E 95 98 9A 9D-9E"},
    {19, "41 45 49 4F 55 61 65 69 6F 75"},
    {18, "A4 C4 CB CF D6 DC E4 EB EF F6 FC"},
    {17, "C0 C8 CC D2 D9 E0 E8 EC F2 F9"},
    {14, "C2 CA CE D4 DB E2 EA EE F4 FB"},
    {13, "22 27-29 3C 3E 5B 5D 60 7B 7D 84 91-94 A1 AB BB BF"},
    {12, "49 69"},
    {11, "45 49 65 69 C8 E8"},
    {10, "00 09-0D 20-22 27-29 2C-2F 3A-3C 3E-3F 5B 5D 60 7B 7D 85 91-94 96-97 A1 AB BB BF"},
    {9, "21-2F 3A-40 5B-60 7B-7E 85 8C 91-94 96-97 A1-A4 A6-A9 AB-B4 B7-B8 BB BF"},
    {8, "24 A2-A3 A8"},
    {7, "43-44 49 4C-4D 56 58 63-64 69 6C-6D 76 78"},
    {6, "AA BA DF"},
    {5, "22 27-28 3C 3E 5B 60 7B 82 84-85 8B 8F-91 93-94 97 9B A1 AB BB BF"},
    {4, "21-22 27 29 2C 2E 3A-3C 3E-3F 5D 7D 85 8B 91-94 97 9B AB BB"},
};

constexpr AttributeTable kWesternAttributes = build_attributes(kWesternBits);

// Western host-to-engine exchanges (each its own inverse).
#define LINGU_WESTERN_EXCHANGES "8C>D7 D7>8C 9C>F7 F7>9C 9F>DD DD>9F A4>A8 A8>A4"

#if LINGU_REFERENCE

// The reference engine's Western set makes case pairs of Y acute (9F/BF) and
// Y diaeresis (DD/FD) and moves the inverted question mark to FF.
constexpr AttributeTable reference_western() {
  AttributeTable table = kWesternAttributes;
  table[0x9F] = kAttrCapital | kAttrAcute;
  table[0xBF] = kAttrSmall | kAttrAcute;
  table[0xDD] = kAttrCapital | kAttrVowel;
  table[0xFD] = kAttrSmall | kAttrVowel;
  table[0xFF] = kWesternAttributes[0xBF];
  return table;
}

constexpr ConversionTable kWesternToEngine =
    build_conversion(LINGU_WESTERN_EXCHANGES " BF>FF FF>FD FD>BF");
static_assert(is_permutation(kWesternToEngine));

}  // namespace

extern constinit const AttributeTable RLatt1_tab = reference_western();
extern constinit const ConversionPair kWesternConversion = from_host_to_engine(kWesternToEngine);

#else

constexpr BitCodes kCentralEuropeanBits[] = {
    {31, "48 68"},
    {30, "41-5A 91 93 95-96 99-9C 9E-9F C0-D6 D8-DE"},
    {29, "61-7A B1 B3 B5-B6 B9-BC BE-BF E0-F6 F8-FE"},
    {28, "41 45 49 4F 55 61 65 69 6F 75"},
    {27, "30-39"},
    {25, "09-0D 20"},
    {24, "21-22 27-29 2C-2E 3A-3C 3E-3F 5B 5D 60 7B 7D 82 84-85 8B-8D 8F A1-A4 AB AF"},
    {23, "21 2E 3A 3F 8D"},
    {22, "22 27-28 2A 2D 3C 5B 60 7B 82 84 8B-8D A1 A3 AF"},
    {21, "22 27 29-2A 2C-2E 3B 3E 5D 7D 8C-8D 8F A1-A4 AB"},
    {20, "00-1F 7F"},
    {19, "41 45 49 4F 55 61 65 69 6F 75"},
    {13, "22 27-29 3C 3E 5B 5D 60 7B 7D"},
    {12, "49 69"},
    {11, "45 49 65 69"},
    {10, "00 09-0D 20-22 27-29 2C-2E 3A-3C 3E-3F 5B 5D 60 7B 7D 85 8C-8D"},
    {9, "21 28-29 2C-2E 3A-3B 3F 5B 5D 85 8C-8D"},
    {6, "DF"},
    {5, "28 5B 82 84-85 8B 8D A1 A3 AF"},
    {4, "21 29 2C 2E 3A-3B 3F 5D 85 8D 8F A1-A4 AB"},
};

constexpr BitCodes kRussianBits[] = {
    {31, "48 68"},
    {30, "41-5A 80-8C 8E-8F C0-DF"},
    {29, "61-7A A0-AC AE-AF E0-FF"},
    {28, "41 45 49 4F 55 61 65 69 6F 75 81 8E A1 C0 C5 C8-C9 CE D3 DB DD-E0 E5 E8-E9 EE F3 FB FD-FF"},
    {27, "30-39"},
    {25, "09-0D 20"},
    {24, "21-22 27-29 2C-2E 3A-3C 3E-3F 5B 5D 60 7B 7D 91-94 96-97 9A-9D B1 B5 BD"},
    {23, "21 2E 3A 3F 97"},
    {22, "22 27-28 2A 2D 3C 5B 60 7B 91 93 96-97 B5"},
    {21, "22 27 29-2A 2C-2E 3B 3E 5D 7D 92 94 96-97 BD"},
    {20, "00-1F 7F"},
    {19, "41 45 49 4F 55 61 65 69 6F 75"},
    {13, "22 27-29 3C 3E 5B 5D 60 7B 7D"},
    {12, "49 69"},
    {11, "45 49 65 69"},
    {10, "00 09-0D 20-22 27-29 2C-2E 3A-3C 3E-3F 5B 5D 60 7B 7D 96-97 9D"},
    {9, "21 28-29 2C-2E 3A-3B 3F 5B 5D 96-97 9D"},
    {5, "28 5B 91 93 97 9D B5"},
    {4, "21 29 2C 2E 3A-3B 3F 5D 92 94 97 9D BD"},
};

constexpr BitCodes kGreekBits[] = {
    {30, "41-5A 99-B7 D9 DB"},
    {29, "61-7A B9-D7 F9-FD"},
    {28, "41 45 49 4F 55 61 65 69 6F 75 99-9A 9E-9F A1-A2 A4-A5 AB-AC B1-B2 B6-B7 B9-BA BE-BF "
         "C1-C2 C4-C5 CB-CC D1-D2 D6-D7 D9 DB F9-FC"},
    {27, "30-39 8A 8F 95"},
    {26, "9A 9F A2 A5 AC B2 B7 BA BF C2 C5 CC D2 D7 FA FC"},
    {25, "09-0D 20"},
    {24, "21-22 27-29 2C-2F 3A-3B 5B 5D 7B 7D 85 8B-8C 98 DA DC-E0"},
    {23, "21 2E 3B"},
    {22, "22 27-28 2D 5B 7B 8B DA DC-DD DF"},
    {21, "22 27 29 2C-2D 3A 5D 7D 8C 98 DA DC DE E0"},
    {20, "00-1F 7F"},
    {16, "27 2E"},
    {15, "2C-2F"},
    {13, "22 27-29 5B 5D 7B 7D 8B-8C DD-E0"},
    {10, "00 09-0D 20-22 27-29 2C-2F 3A-3B 5B 5D 7B 7D 85 8B-8C 98 DA DC-E0"},
    {9, "23-26 2A-2B 3C-40 5C 5E-60 7C 7E 80-89 8D-8E 90-94 96-97 D8 DA DC E1-E7"},
    {8, "24 83 E3-E5"},
    {7, "43-44 49 4C-4D 56 58 63-64 69 6C-6D 76 78"},
    {5, "22 28 2A 2D 5B 7B 85 8B DA DC-DD DF"},
    {4, "21-22 29-2A 2C-2D 3A-3B 5D 7D 84-85 8C 93-94 98 D8 DA DC DE E0"},
    {3, "9B-9D A0 A3 A7-A9 AE-AF B3-B4 BB-BD C0 C3 C7-C9 CE-CF D3-D4"},
};

// ---- Conversion pairs --------------------------------------------------

constexpr ConversionPair from_engine_to_host(const ConversionTable& toHost) {
  return ConversionPair{{toHost, inverse(toHost)}};
}

constexpr ConversionTable kWesternToEngine = build_conversion(LINGU_WESTERN_EXCHANGES);

// The host side is laid out as ISO 8859-2: its rows 90-9F and A0-AF trade places.
constexpr ConversionTable kCentralEuropeanToEngine = build_conversion("90-9F>A0-AF A0-AF>90-9F");

// Engine to host; the host side is laid out as ISO 8859-5.
constexpr ConversionTable kCyrillicToHost = build_conversion(
    "80>90 81-8F>A1-AF 90>A0 A0>8E A1-AF>F1-FF B0-BD>80-8D BE>F0 BF>8F C0-FF>B0-EF");

// Engine to host; the host side is laid out as ISO 8859-7.
constexpr ConversionTable kGreekToHost = build_conversion(
    "80-83>A0-A3 84-85>80-81 86-89>A6-A9 8A>82 8B>AB 8C>BB 8D-8E>AC-AD 8F>83 90-94>AF-B3 "
    "95>BD 96-97>B4-B5 98>B7 99>C1 9A>B6 9B-9E>C2-C5 9F>B8 A0-A1>C6-C7 A2>B9 A3-A4>C8-C9 "
    "A5>BA A6-AB>CA-CF AC>BC AD-AE>D0-D1 AF-B1>D3-D5 B2>BE B3-B6>D6-D9 B7>BF B8>84 B9>E1 "
    "BA>DC BB-BE>E2-E5 BF>DD C0-C1>E6-E7 C2>DE C3-C4>E8-E9 C5>DF C6-CB>EA-EF CC>FC "
    "CD-CE>F0-F1 CF-D1>F3-F5 D2>FD D3-D6>F6-F9 D7>FE D8>85 D9>DA DA>86 DC-F4>87-9F "
    "F5-F6>A4-A5 F7>AA F8>AE F9>FA FA>C0 FC>E0 FD>F2 FE>D2");

static_assert(is_permutation(kWesternToEngine));
static_assert(is_permutation(kCentralEuropeanToEngine));
static_assert(is_permutation(kCyrillicToHost));
static_assert(is_permutation(kGreekToHost));

}  // namespace

extern constinit const AttributeTable SLatt1_tab = kWesternAttributes;
extern constinit const AttributeTable SLatt2_tab = build_attributes(kCentralEuropeanBits);
extern constinit const AttributeTable SLatt5_tab = build_attributes(kRussianBits);
extern constinit const AttributeTable SLatt7_tab = build_attributes(kGreekBits);

extern constinit const ConversionPair kWesternConversion = from_host_to_engine(kWesternToEngine);
extern constinit const ConversionPair kCentralEuropeanConversion =
    from_host_to_engine(kCentralEuropeanToEngine);
extern constinit const ConversionPair kCyrillicConversion = from_engine_to_host(kCyrillicToHost);
extern constinit const ConversionPair kGreekConversion = from_engine_to_host(kGreekToHost);

#endif

#undef LINGU_WESTERN_EXCHANGES

}  // namespace lingu::LINGU_INSTANCE_NS
