#include "engine/support/wildcard.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Bytes of a pattern that are prepared; the rest is kept unprepared.
constexpr size_t kPreparedBytes = 126;
// Marks a byte that preparation drops.
constexpr unsigned char kDropped = 1;

constexpr int kInt16Max = 32767;

void count_up(int& value) {
  if (value < kInt16Max) ++value;
}

// Copies `work` (NUL-terminated) back into `pattern` without the dropped
// bytes and appends the pattern's unprepared bytes from kPreparedBytes on.
void copy_back(unsigned char* pattern, size_t patternLength, const unsigned char* work) {
  size_t out = 0;
  for (size_t i = 0; work[i] != 0; ++i)
    if (work[i] != kDropped) pattern[out++] = work[i];
  if (patternLength > kPreparedBytes) {
    // out <= kPreparedBytes, so the move runs forward over bytes not yet read.
    std::memmove(pattern + out, pattern + kPreparedBytes, patternLength - kPreparedBytes);
    out += patternLength - kPreparedBytes;
  }
  pattern[out] = 0;
}

// --- length-counted family ------------------------------------------------

// Matches `length` bytes of the word against `length` pattern bytes, '?'
// matching any byte.
bool bytes_match(const unsigned char* word, const unsigned char* pattern, int length) {
  for (int i = 0; i < length; ++i)
    if (pattern[i] != '?' && pattern[i] != word[i]) return false;
  return true;
}

int first_star(const unsigned char* pattern, int length) {
  for (int i = 0; i < length; ++i)
    if (pattern[i] == '*') return i;
  return length;
}

int last_star(const unsigned char* pattern, int length) {
  for (int i = length - 1; i >= 0; --i)
    if (pattern[i] == '*') return i;
  return -1;
}

// --- NUL-terminated family ----------------------------------------------

bool is_lead_byte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEF); }

// Bytes of the character at `s` (not at the terminating NUL). A lead byte right
// before the NUL is a character of its own, so nothing reads past the end.
int char_length(const unsigned char* s, int mode) {
  return (mode == 2 && is_lead_byte(s[0]) && s[1] != 0) ? 2 : 1;
}

bool is_question(const unsigned char* s, int mode) {
  return s[0] == '?' || (mode == 2 && s[0] == 0x81 && s[1] == 0x48);
}

bool is_star(const unsigned char* s, int mode) {
  return s[0] == '*' || (mode == 2 && s[0] == 0x81 && s[1] == 0x96);
}

// The characters at `a` and `b` are the same (same bytes, same length).
bool same_char(const unsigned char* a, const unsigned char* b, int mode) {
  int length = char_length(a, mode);
  if (char_length(b, mode) != length) return false;
  return a[0] == b[0] && (length == 1 || a[1] == b[1]);
}

// Everything from `p` on is asterisks (or nothing).
bool only_stars(const unsigned char* p, int mode) {
  for (; *p != 0; p += char_length(p, mode))
    if (!is_star(p, mode)) return false;
  return true;
}

// The end of the run of characters at `p` that are not asterisks.
const unsigned char* segment_end(const unsigned char* p, int mode) {
  while (*p != 0 && !is_star(p, mode)) p += char_length(p, mode);
  return p;
}

enum class SegmentMatch { kFailed, kWordEnded, kMatched };

// Matches the segment [p, end) (no asterisk in it) at `w`: '?' takes one
// character of the word, any other character must be the same. `w` is moved
// past the matched characters. kWordEnded: the word ended exactly at the
// segment's end (a word that ends before it is kFailed).
SegmentMatch match_segment(const unsigned char*& w, const unsigned char* p,
                           const unsigned char* end, int mode) {
  while (p < end) {
    if (*w == 0) return SegmentMatch::kFailed;
    int length = char_length(p, mode);
    if (is_question(p, mode)) {
      w += char_length(w, mode);
    } else {
      if (!same_char(w, p, mode)) return SegmentMatch::kFailed;
      w += length;
    }
    p += length;
    if (*w == 0) return p < end ? SegmentMatch::kFailed : SegmentMatch::kWordEnded;
  }
  return SegmentMatch::kMatched;
}

// The answer for the rest of the word at `w` and the pattern after an
// asterisk at `p`. The asterisk tries every position of the word whose
// character equals the pattern character after it; the match from there is
// the segment up to the next asterisk and then the same question again. A
// later start can only leave less of the word to the asterisks that follow,
// so of the starts whose segment matches without ending the word only the
// first needs to be followed; a start whose segment ends exactly at the
// word's end succeeds when only asterisks remain. This gives the answers of
// trying every start at every asterisk, in time proportional to the word's
// length times the pattern's instead of exponential in the asterisks.
int match_after_star(const unsigned char* w, const unsigned char* p, int mode) {
  for (;;) {
    if (*p == 0) return 1;
    if (*w == 0) return 0;
    const unsigned char* end = segment_end(p, mode);
    if (end == p) {
      // Another asterisk follows directly: only a word character equal to it
      // can start the match, and the match goes on from that asterisk.
      while (*w != 0 && !same_char(w, p, mode)) w += char_length(w, mode);
      if (*w == 0) return 0;
      p += char_length(p, mode);
      continue;
    }
    bool endsWithStars = only_stars(end, mode);
    const unsigned char* next = nullptr;  // after the first matching segment
    for (const unsigned char* x = w; *x != 0; x += char_length(x, mode)) {
      if (!same_char(x, p, mode)) continue;
      const unsigned char* after = x;
      SegmentMatch result = match_segment(after, p, end, mode);
      if (result == SegmentMatch::kWordEnded && endsWithStars) return 1;
      if (result == SegmentMatch::kMatched && *end != 0 && next == nullptr) {
        next = after;
        if (!endsWithStars) break;  // no start can end the word successfully
      }
    }
    if (next == nullptr) return 0;
    w = next;
    p = end + char_length(end, mode);
  }
}

}  // namespace

int32_t SLwldfix(unsigned char* pattern, int16_t length) {
  unsigned char* p = pattern;
  int n = length;
  while (n > 0) {
    // Forward: the first '*' moves right past the '?' after it and swallows
    // the '*' after it.
    int i = 0;
    while (i < n) {
      if (p[i] == '*') {
        if (i + 1 < n && p[i + 1] == '?') {
          p[i] = '?';
          p[i + 1] = '*';
        } else if (i + 1 < n && p[i + 1] == '*') {
          p[i] = kDropped;
        } else {
          break;
        }
      }
      ++i;
    }
    if (i >= n) break;
    // Backward: the last '*' moves left past the '?' before it and swallows
    // the '*' before it.
    int j = n - 1;
    while (j > i) {
      if (p[j] == '*') {
        if (p[j - 1] == '?') {
          p[j] = '?';
          p[j - 1] = '*';
        } else if (p[j - 1] == '*') {
          p[j] = kDropped;
        } else {
          break;
        }
      }
      --j;
    }
    if (j <= i) break;
    // The same for the bytes between the two.
    p += i + 1;
    n = j - i - 1;
  }
  return 1;
}

int32_t SLwldpro(unsigned char* pattern, int16_t* minLength, int16_t* maxLength,
                 int16_t maxWordLength) {
  size_t length = std::strlen(reinterpret_cast<const char*>(pattern));
  int minimum = 0;
  int maximum = 0;
  for (size_t i = 0; i < length; ++i) {
    if (pattern[i] == '*') {
      maximum = maxWordLength;
    } else {
      count_up(minimum);
      count_up(maximum);
    }
  }
  *minLength = static_cast<int16_t>(minimum);
  *maxLength = static_cast<int16_t>(maximum);

  unsigned char work[kPreparedBytes + 1];
  size_t prepared = length < kPreparedBytes ? length : kPreparedBytes;
  std::memcpy(work, pattern, prepared);
  work[prepared] = 0;
  SLwldfix(work, static_cast<int16_t>(prepared));
  copy_back(pattern, length, work);
  return 1;
}

int32_t SLwldcmp(const unsigned char* word, int16_t wordBytes, const unsigned char* pattern,
                 int16_t patternBytes) {
  if (wordBytes < 0 || patternBytes < 0) return 0;
  // The pattern at this level and the part of the word it must match: the
  // pattern's literal prefix and suffix are fixed first, then its middle (from
  // the first to the last asterisk, exclusive) must match some part of the
  // word between them that begins on the middle's first byte and ends on its
  // last. A part that starts earlier or ends later only leaves more room, so
  // the earliest start whose prefix matches and the latest end whose suffix
  // matches are the only ones to follow; a middle without an asterisk is
  // looked for at every start.
  const unsigned char* p = pattern;
  int patternLength = patternBytes;
  int begin = 0;
  int end = wordBytes;
  for (;;) {
    int available = end - begin;
    int prefix = first_star(p, patternLength);
    if (available < prefix || !bytes_match(word + begin, p, prefix)) return 0;
    if (prefix == patternLength) return available == patternLength ? 1 : 0;

    int star = last_star(p, patternLength);
    int suffix = patternLength - star - 1;
    if (available < suffix || !bytes_match(word + end - suffix, p + star + 1, suffix)) return 0;
    if (prefix + suffix > available) return 0;
    if (star == prefix) return 1;

    const unsigned char* middle = p + prefix + 1;
    int middleLength = star - prefix - 1;
    if (middleLength == 0) return 0;
    unsigned char firstByte = middle[0];
    unsigned char lastByte = middle[middleLength - 1];
    int low = begin + prefix;  // first start
    int high = end - suffix - 1;  // last end

    int middlePrefix = first_star(middle, middleLength);
    if (middlePrefix == middleLength) {
      for (int s = low; s + middleLength - 1 <= high; ++s) {
        if (word[s] == firstByte && word[s + middleLength - 1] == lastByte &&
            bytes_match(word + s, middle, middleLength))
          return 1;
      }
      return 0;
    }
    int middleSuffix = middleLength - last_star(middle, middleLength) - 1;
    const unsigned char* middleTail = middle + middleLength - middleSuffix;

    int start = -1;
    for (int s = low; s <= high; ++s) {
      if (word[s] == firstByte && s + middlePrefix <= high + 1 &&
          bytes_match(word + s, middle, middlePrefix)) {
        start = s;
        break;
      }
    }
    if (start < 0) return 0;
    int last = -1;
    for (int e = high; e >= start; --e) {
      if (word[e] == lastByte && e + 1 - middleSuffix >= start &&
          bytes_match(word + e + 1 - middleSuffix, middleTail, middleSuffix)) {
        last = e;
        break;
      }
    }
    if (last < 0) return 0;
    p = middle;
    patternLength = middleLength;
    begin = start;
    end = last + 1;
  }
}

int32_t SLWildPro(unsigned char* pattern, int16_t* minLength, int16_t* maxLength,
                  int16_t maxWordLength, int16_t mode) {
  size_t length = std::strlen(reinterpret_cast<const char*>(pattern));
  int minimum = 0;
  int maximum = 0;
  for (const unsigned char* c = pattern; *c != 0; c += char_length(c, mode)) {
    if (is_star(c, mode)) {
      maximum = maxWordLength;
      continue;
    }
    count_up(minimum);
    count_up(maximum);
    if (mode == 2 && (is_question(c, mode) || char_length(c, mode) == 2)) count_up(maximum);
  }
  *minLength = static_cast<int16_t>(minimum);
  *maxLength = static_cast<int16_t>(maximum);

  unsigned char work[kPreparedBytes + 1];
  size_t prepared = length < kPreparedBytes ? length : kPreparedBytes;
  std::memcpy(work, pattern, prepared);
  work[prepared] = 0;
  // Every '?' moves in front of the '*' before it, from left to right, and of
  // two asterisks in a row the first is dropped.
  if (prepared >= 2) {
    size_t i = 0;
    while (work[i] != 0 && work[i + 1] != 0) {
      unsigned char* c = work + i;
      int charBytes = char_length(c, mode);
      if (is_star(c, mode)) {
        unsigned char* next = c + charBytes;
        if (*next != 0 && is_question(next, mode)) {
          int questionLength = char_length(next, mode);
          unsigned char star[2] = {c[0], c[charBytes - 1]};
          unsigned char question[2] = {next[0], next[questionLength - 1]};
          std::memcpy(c, question, static_cast<size_t>(questionLength));
          std::memcpy(c + questionLength, star, static_cast<size_t>(charBytes));
          i += static_cast<size_t>(questionLength);
          continue;
        }
        if (*next != 0 && is_star(next, mode)) {
          std::memset(c, kDropped, static_cast<size_t>(charBytes));
          i += static_cast<size_t>(charBytes);
          continue;
        }
      }
      i += static_cast<size_t>(charBytes);
    }
  }
  copy_back(pattern, length, work);
  return 1;
}

int32_t SLWildCmp(const unsigned char* word, const unsigned char* pattern, int16_t mode) {
  const unsigned char* w = word;
  const unsigned char* p = pattern;
  if (*w == 0 || *p == 0) return (*w == 0 && only_stars(p, mode)) ? 1 : 0;
  // The characters before the first asterisk.
  const unsigned char* end = segment_end(p, mode);
  SegmentMatch result = match_segment(w, p, end, mode);
  if (result == SegmentMatch::kFailed) return 0;
  if (result == SegmentMatch::kWordEnded) return only_stars(end, mode) ? 1 : 0;
  if (*end == 0) return 0;  // the pattern ended before the word
  return match_after_star(w, end + char_length(end, mode), mode);
}
