// Sets of small numbers as the Finnish module keeps them: a u16 word count,
// then that many u16 words; member m is bit m % 16 of word m / 16 + 1.
// Missing words count as zero, so sets of different counts compare by their
// members. Fixed-size sets have the count their size gives (8 bytes 3 words,
// 12 bytes 5, 16 bytes 7, 18 bytes 8).
//
// Union, Diff and Inter build their result in the context's 512-byte set
// area and move its free pointer past it; the owner resets the pointer before
// its set work. A run that would pass the end of the area sets the context's
// overflow and stop flags and answers an empty set held beside the area, so
// the analysis ends as a pool exhaustion does.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

namespace lingu::finnish {

struct MorfoContext;

using Set = uint16_t;  // a set is addressed by its count word

// Storage of the fixed-size sets: count word + words.
using Set8 = std::array<uint16_t, 4>;    // members 0..47
using Set12 = std::array<uint16_t, 6>;   // members 0..79
using Set16 = std::array<uint16_t, 8>;   // members 0..111
using Set18 = std::array<uint16_t, 9>;   // members 0..127

struct MemberRange {
  int low;
  int high;
};

// A set constant of `words` words holding the members of the ranges.
template <int Words>
constexpr std::array<uint16_t, Words + 1> set_of(std::initializer_list<MemberRange> ranges) {
  std::array<uint16_t, Words + 1> s{};
  s[0] = Words;
  for (const MemberRange& r : ranges)
    for (int m = r.low; m <= r.high; ++m)
      if (m / 16 < Words) s[1 + m / 16] = static_cast<uint16_t>(s[1 + m / 16] | (1u << (m % 16)));
  return s;
}

bool has_member(const Set* s, int m);
bool is_empty(const Set* s);
bool meets(const Set* a, const Set* b);  // a ∩ b is not empty

Set* Union(const Set* a, const Set* b, MorfoContext* c);
Set* Diff(const Set* a, const Set* b, MorfoContext* c);
Set* Inter(const Set* a, const Set* b, MorfoContext* c);
int Eq(const Set* a, const Set* b);
int Le(const Set* a, const Set* b);
// Adds member m in place; the set grows to m / 16 + 1 words when shorter.
// `capacity` is the number of words the storage holds after the count; a
// member beyond it is not added.
Set* Insmem(int m, Set* s, int capacity);
Set* Saveset(Set* s, MorfoContext* c);
// target becomes a fixed-size set of `size` bytes holding source's members
// that fit.
void Setncpy(Set* target, const Set* source, int size);
// Removes member m in place.
void remove_member(Set* s, int m);
// Resets the set area's free pointer to its beginning.
void reset_sets(MorfoContext* c);

// The module's set constants (read-only, process-wide).
inline constexpr auto NILSET = set_of<1>({});
inline constexpr auto Q3 = set_of<1>({{1, 1}});
inline constexpr auto Q4 = set_of<2>({{1, 1}, {16, 22}});
inline constexpr auto Q41 = set_of<8>({{65, 93}, {97, 125}});
inline constexpr auto Q54 = set_of<1>({{3, 4}});
inline constexpr auto Q56 = set_of<3>({{35, 35}, {46, 47}});
inline constexpr auto Q57 = set_of<3>({{27, 27}, {32, 32}});
inline constexpr auto Q63 = set_of<5>({{59, 59}, {61, 62}, {64, 64}});
inline constexpr auto Q64 = set_of<5>({{73, 73}});
inline constexpr auto Q65 = set_of<5>({{0, 0}, {15, 15}, {25, 25}, {32, 32}, {74, 74}});
inline constexpr auto Q69 = set_of<5>({{16, 17}, {58, 65}});
inline constexpr auto Q127 = set_of<5>({{0, 0}, {15, 15}, {25, 25}, {32, 32}, {73, 74}});
inline constexpr auto Q167 = set_of<6>({{89, 89}, {91, 92}});
inline constexpr auto Q168 = set_of<6>({{65, 65}, {79, 79}, {85, 85}, {93, 93}});
inline constexpr auto Q169 = set_of<8>({{89, 89}, {91, 92}, {121, 121}, {123, 124}});
inline constexpr auto Q170 = set_of<8>({{65, 65}, {79, 79}, {85, 85}, {93, 93}, {97, 97}, {111, 111}, {117, 117}, {125, 125}});

// The named sets shared by the rules and the lexicon code.
inline constexpr auto classet = set_of<7>({{0, 2}});
inline constexpr auto subset_ = set_of<7>({{3, 12}});
inline constexpr auto mainset = set_of<7>({{13, 14}});
inline constexpr auto nominalset = set_of<7>({{15, 22}});
inline constexpr auto mcomparatset = set_of<7>({{23, 24}});
inline constexpr auto numberset = set_of<7>({{25, 27}});
inline constexpr auto formset = set_of<7>({{28, 47}});
inline constexpr auto timeset = set_of<7>({{48, 49}});
inline constexpr auto suffixset = set_of<7>({{50, 57}});
inline constexpr auto Affixset = set_of<7>({{58, 65}});
inline constexpr auto cliticset = set_of<7>({{66, 71}});
inline constexpr auto numset = set_of<7>({{73, 100}});
inline constexpr auto jset = set_of<5>({{58, 59}, {61, 61}});
inline constexpr auto vowel_codes = set_of<3>({{13, 13}, {17, 17}, {21, 21}, {27, 27}, {33, 33}});
inline constexpr auto asciivowels = set_of<8>({{65, 65}, {69, 69}, {73, 73}, {79, 79}, {85, 85}});
inline constexpr auto frontvowel = set_of<8>({{89, 89}, {91, 92}});
inline constexpr auto backvowel = set_of<8>({{65, 65}, {79, 79}, {85, 85}, {93, 93}});
inline constexpr auto empty_set = set_of<7>({});

}  // namespace lingu::finnish
