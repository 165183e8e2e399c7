/*
 * Sorts the lines of one or two texts that may be too large for memory, by collecting them into
 * runs and merging the runs. Lines fill a buffer of fixed size; each full buffer is heap-sorted
 * through 16-bit offsets and appended to one temporary file as a run of length-prefixed records.
 * When the input is used up, the merge keeps one line of each run in memory and writes the one
 * that sorts first until none is left. Both phases take their order from the same comparison,
 * chosen by the kind of input, which the exported functions also offer on its own.
 */
#include "engine/userdict/external_sort.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/support/byte_order.h"
#include "engine/support/charset.h"
#include "engine/support/files.h"
#include "engine/userdict/compiler_files.h"
#include "engine/userdict/records.h"
#include "engine/userdict/text_format.h"

namespace lingu::LINGU_INSTANCE_NS {
namespace {

// Must stay below 65536, so that each line's start fits a uint16_t offset. The shortest line kept
// takes two bytes, one character and its closing zero, hence 64768 / 2 = 32384 lines.
constexpr uint32_t kRunText = 64768;
constexpr uint32_t kRunLines = 32384;
constexpr uint32_t kRunReadPiece = 8192;
constexpr uint32_t kOutputPiece = 65536;

// A byte as the comparison sees it: the engine's code of it, lowered; the
// '#' that closes an entry line's word below every other byte but the end.
inline int order_of(unsigned char c, const uint32_t* attributes, const unsigned char* toEngine) {
  // The end of the text sorts lowest and '#' next, so the entry "abc#" comes before "abcd". A
  // capital is lowered by adding 32, as 'A' (65) becomes 97; without attributes, case counts. The
  // table covers only bytes from 128 up and is indexed from 0.
  if (c == 0) return 0;
  if (c == '#') return 1;
  unsigned char e = (toEngine != nullptr && c >= 128) ? toEngine[c - 128] : c;
  if (attributes != nullptr && (attributes[e] & kAttrCapital) != 0)
    e = static_cast<unsigned char>(e + 32);
  return e;
}

bool natural_kind(uint8_t kind) { return kind != kPdKindCompressedInput; }

// Compressed input is ordered by its leading numbers, everything else by words. stopAtEnd matters
// to the word order only.
int32_t compare_by_kind(const char* a, const char* b, uint8_t kind, const uint32_t* attributes,
                        const unsigned char* toEngine, bool stopAtEnd) {
  if (!natural_kind(kind)) return PDsdNumCmp(a, b);
  return compare_lines(a, b, attributes, toEngine, stopAtEnd);
}

// Moves the offset at i down until no child sorts after it, which keeps the line that sorts last
// at the top of the heap. Only offsets move; the text stays in place.
void sift(const char* text, uint16_t* offsets, int i, int n, uint8_t kind,
          const uint32_t* attributes, const unsigned char* toEngine) {
  const uint16_t x = offsets[i];
  for (;;) {
    const int first = 2 * i + 1;
    if (first >= n) break;
    int child = first;
    const int second = first + 1;
    if (second < n && compare_by_kind(text + offsets[first], text + offsets[second], kind,
                                      attributes, toEngine, true) <= 0)
      child = second;
    if (compare_by_kind(text + x, text + offsets[child], kind, attributes, toEngine, true) > 0)
      break;
    offsets[i] = offsets[child];
    i = child;
  }
  offsets[i] = x;
}

void heap_sort(const char* text, uint16_t* offsets, int count, uint8_t kind,
               const uint32_t* attributes, const unsigned char* toEngine) {
  // Building starts at the last offset that has a child: with 5 lines that is (5 - 2) / 2 = 1. For
  // one line the division gives 0, so the test on count is what keeps the loop from running.
  for (int i = (count - 2) / 2; i >= 0 && count >= 2; --i)
    sift(text, offsets, i, count, kind, attributes, toEngine);
  // The top is the last line of those remaining, so it goes to the end and the heap shrinks by
  // one. Lines that compare equal may change their order.
  for (int last = count - 1; last > 0; --last) {
    const uint16_t t = offsets[0];
    offsets[0] = offsets[last];
    offsets[last] = t;
    sift(text, offsets, 0, last, kind, attributes, toEngine);
  }
}

// One sorted run in the temporary file, read back record by record.
struct Run {
  uint32_t position = 0;  // next record
  uint32_t end = 0;       // end of the run's records
  uint32_t left = 0;      // records not yet taken
  std::vector<unsigned char> buffer;
  // The buffer is a window on the temporary file, from bufferAt for bufferSize bytes. Its size of
  // 0 at the start forces a read on first use.
  uint32_t bufferAt = 0;  // file position of buffer[0]
  uint32_t bufferSize = 0;
  std::string line;       // the line standing for the run in the merge
  bool has = false;
};

// Bytes [position, position + n) of the run, through its buffer.
bool run_bytes(int32_t file, Run& run, uint32_t n, unsigned char* out) {
  // Position never passes end, so the subtraction cannot wrap. The position is not moved here;
  // next_of_run does that once the bytes have arrived.
  if (n > run.end - run.position) return false;
  uint32_t done = 0;
  while (done < n) {
    const uint32_t p = run.position + done;
    if (p < run.bufferAt || p >= run.bufferAt + run.bufferSize) {
      // The window stops at the end of the run, so it holds no records of the next one. Since the
      // wanted bytes are known to exist, a short read is an error.
      const uint32_t want = run.end - p < kRunReadPiece ? run.end - p : kRunReadPiece;
      run.buffer.resize(kRunReadPiece);
      uint32_t got = 0;
      if (SLSeek(file, p, 0) != 0 || SLHRead(file, want, run.buffer.data(), &got) != 0 ||
          got != want)
        return false;
      run.bufferAt = p;
      run.bufferSize = got;
    }
    const uint32_t offset = p - run.bufferAt;
    // A record may begin in one window and end in the next, so only what this window holds is
    // taken and the loop loads the rest.
    uint32_t take = run.bufferSize - offset;
    if (take > n - done) take = n - done;
    std::memcpy(out + done, run.buffer.data() + offset, take);
    done += take;
  }
  return true;
}

// The run's next line: 0, 1010 (read), 5109 (a record too long).
uint16_t next_of_run(int32_t file, Run& run) {
  // Cleared first, so that a used-up run answers 0 but no longer takes part in the merge.
  run.has = false;
  if (run.left == 0) return 0;
  unsigned char length[2];
  if (!run_bytes(file, run, 2, length)) return kPdReadFailed;
  const uint32_t n = read_be16(length);
  // The length comes from the file, so it is checked before the line is sized by it.
  if (n > static_cast<uint32_t>(kCompilerLine)) return kPdLongLine;
  run.position += 2;
  run.line.resize(n);
  if (n > 0 && !run_bytes(file, run, n, reinterpret_cast<unsigned char*>(run.line.data())))
    return kPdReadFailed;
  run.position += n;
  --run.left;
  run.has = true;
  return 0;
}

// Serves a single sort: runs and buffers are members and collect over both inputs. The attributes
// belong to the caller and must outlive it.
class Sorter {
 public:
  Sorter(int32_t output, const char* tempDir, uint32_t convert, const uint32_t* attributes,
         uint8_t language)
      : output_(output), work_(tempDir), convert_(convert != 0), attributes_(attributes),
        language_(language), toEngine_(SLLngToC(1, language)) {}

  int32_t run(int32_t input, uint32_t headerLength, int32_t input2, uint32_t headerLength2,
              uint8_t kinds) {
    text_.resize(kRunText);
    offsets_.resize(kRunLines);
    const uint16_t made = work_.make_temporary(&tempName_, &temp_);
    if (made != 0) return made;
    // The low three bits hold the first input's kind, the next three the second's: 17 means 1 and
    // 2. The second kind stays in force for the merge and for lines of the first input still in
    // the buffer, so both inputs must agree on number or word order.
    kind_ = kinds & 7;
    int32_t answer = read_input(input, headerLength, kinds & 7);
    if (answer == 0 && input2 != 0) {
      kind_ = (kinds >> 3) & 7;
      answer = read_input(input2, headerLength2, kind_);
    }
    // The last lines have not filled a buffer and still wait to become a run.
    if (answer == 0) answer = close_run();
    if (answer == 0) answer = merge();
    // The output is left at its beginning, ready to be read.
    if (answer == 0 && SLSeek(output_, 0, 0) != 0) answer = 8;
    work_.clear();
    return answer;
  }

 private:
  int32_t read_input(int32_t handle, uint32_t headerLength, uint8_t kind) {
    uint32_t start = 0;
    // Only a text dictionary has a header to skip, counted from the start of the file. Other kinds
    // are read from wherever the handle stands.
    if (kind == kPdKindTextDictionary) {
      if (SLSeek(handle, headerLength, 0) != 0) return 8;
      start = headerLength;
    } else if (SLFpos(handle, &start) != 0) {
      return 8;
    }
    LineReader reader(handle, start);
    std::vector<char> line(kCompilerLine + 1);
    for (;;) {
      int n = 0;
      const LineReader::Result r = reader.next(line.data(), &n);
      if (r == LineReader::kEnd) return 0;
      if (r == LineReader::kFailed) return kPdReadFailed;
      if (r == LineReader::kTooLong) return kPdLongLine;
      // A NUL inside a line ends it, as every later reader of the text sees it.
      n = static_cast<int>(strnlen(line.data(), static_cast<size_t>(n)));
      if (n == 0) continue;
      // The run is closed before a line that would reach a limit. At 64000 bytes used, a line of
      // 766 still goes in (64767 with its zero), while one of 767 starts a new run.
      if (used_ + static_cast<uint32_t>(n) + 1 >= kRunText || lines_ + 1 >= kRunLines) {
        const int32_t answer = close_run();
        if (answer != 0) return answer;
      }
      offsets_[lines_++] = static_cast<uint16_t>(used_);
      std::memcpy(text_.data() + used_, line.data(), static_cast<size_t>(n));
      used_ += static_cast<uint32_t>(n);
      text_[used_++] = 0;
    }
  }

  int32_t close_run() {
    // Without lines there is no run, so an empty input ends as an empty output.
    if (lines_ == 0) return 0;
    uint32_t start = 0;
    // Runs lie one behind the other, so the present write position is where this one begins.
    if (SLFpos(temp_, &start) != 0) return kPdReadFailed;
    heap_sort(text_.data(), offsets_.data(), static_cast<int>(lines_), kind_, attributes_,
              toEngine_);
    std::vector<unsigned char> out;
    out.reserve(used_ + 2 * lines_);
    for (uint32_t i = 0; i < lines_; ++i) {
      char* line = text_.data() + offsets_[i];
      const size_t n = std::strlen(line);
      // Converted in place after sorting, with the length taken before, so the record relies on
      // the conversion keeping that length.
      if (convert_ && SLchcnv(reinterpret_cast<unsigned char*>(line), static_cast<int16_t>(n),
                              reinterpret_cast<unsigned char*>(line), 0, language_) != 0)
        return kPdNoConversion;
      // High byte first, as next_of_run reads it: a length of 300 is stored as 1 and 44.
      out.push_back(static_cast<unsigned char>(n >> 8));
      out.push_back(static_cast<unsigned char>(n));
      out.insert(out.end(), line, line + n);
    }
    if (!write_all(temp_, out.data(), static_cast<uint32_t>(out.size()))) return kPdWriteFailed;
    Run r;
    r.position = start;
    r.end = start + static_cast<uint32_t>(out.size());
    r.left = lines_;
    runs_.push_back(std::move(r));
    lines_ = 0;
    used_ = 0;
    return 0;
  }

  int32_t merge() {
    if (!work_.close(&temp_)) return kPdOpenFailed;
    if (work_.reopen(tempName_, &temp_) != 0) return kPdOpenFailed;
    // The sort's buffers are no longer needed.
    std::vector<char>().swap(text_);
    std::vector<uint16_t>().swap(offsets_);
    // Each run needs its first line in memory before any can be compared.
    for (Run& r : runs_) {
      const uint16_t code = next_of_run(temp_, r);
      if (code != 0) return code;
    }
    std::vector<unsigned char> out;
    // Before a line is added the buffer holds less than one piece, so this room suffices for the
    // longest line with its line end.
    out.reserve(kOutputPiece + kCompilerLine + 2);
    for (;;) {
      // All runs are looked at for each line written. Only a strictly smaller line displaces the
      // best so far, so equal lines come from the earlier run first.
      int best = -1;
      for (size_t i = 0; i < runs_.size(); ++i) {
        if (!runs_[i].has) continue;
        if (best < 0 || compare_by_kind(runs_[i].line.c_str(), runs_[best].line.c_str(), kind_,
                                        attributes_, toEngine_, false) < 0)
          best = static_cast<int>(i);
      }
      if (best < 0) break;
      const std::string& line = runs_[best].line;
      out.insert(out.end(), line.begin(), line.end());
      out.push_back('\r');
      out.push_back('\n');
      if (out.size() >= kOutputPiece) {
        if (!write_all(output_, out.data(), static_cast<uint32_t>(out.size())))
          return kPdWriteFailed;
        out.clear();
      }
      // Overwrites the string that `line` refers to, so the line must have been copied to the
      // output buffer by now.
      const uint16_t code = next_of_run(temp_, runs_[best]);
      if (code != 0) return code;
    }
    if (!write_all(output_, out.data(), static_cast<uint32_t>(out.size()))) return kPdWriteFailed;
    return 0;
  }

  int32_t output_;
  WorkFiles work_;
  bool convert_;
  const uint32_t* attributes_;
  uint8_t language_;
  const unsigned char* toEngine_;
  uint8_t kind_ = kPdKindTextDictionary;
  std::string tempName_;
  int32_t temp_ = kClosedFile;
  std::vector<char> text_;
  std::vector<uint16_t> offsets_;
  uint32_t used_ = 0;
  uint32_t lines_ = 0;
  std::vector<Run> runs_;
};

}  // namespace

// When the lines differ and one has '=' at that place, the '=' is skipped: "ab=c" and "abc"
// compare equal. A negative answer means a sorts first.
int32_t compare_lines(const char* a, const char* b, const uint32_t* attributes,
                      const unsigned char* toEngine, bool stopAtEnd) {
  const auto* x = reinterpret_cast<const unsigned char*>(a);
  const auto* y = reinterpret_cast<const unsigned char*>(b);
  // An entry line's leading '#' is no part of its word: entry lines and
  // word-list lines sort together by their words.
  if (*x == '#') ++x;
  if (*y == '#') ++y;
  for (;;) {
    const int ca = order_of(*x, attributes, toEngine);
    const int cb = order_of(*y, attributes, toEngine);
    if (ca == cb) {
      if (ca == 0) return 0;
      ++x;
      ++y;
    } else if (*x == '=') {
      ++x;
    } else if (*y == '=') {
      ++y;
    } else {
      return ca - cb;
    }
    // Decides as soon as one line has ended, before a remaining '=' could be skipped. "abc" thus
    // sorts before "abc=" with stopAtEnd, while without it the two are equal.
    if (stopAtEnd && (*x == 0 || *y == 0))
      return order_of(*x, attributes, toEngine) - order_of(*y, attributes, toEngine);
  }
}

}  // namespace lingu::LINGU_INSTANCE_NS

using namespace lingu;
using namespace lingu::LINGU_INSTANCE_NS;

// Works without a table, so bytes from 128 up count with their own values. PDsdLineCmp differs
// only in reading both lines to their ends.
int32_t PDsdKeyCmp(const char* a, const char* b, const uint32_t* attributes) {
  return compare_lines(a, b, attributes, nullptr, true);
}

int32_t PDsdLineCmp(const char* a, const char* b, const uint32_t* attributes) {
  return compare_lines(a, b, attributes, nullptr, false);
}

int32_t PDsdNumCmp(const char* a, const char* b) {
  uint16_t x = 0;
  uint16_t y = 0;
  PDatoi(a, &x);
  PDatoi(b, &y);
  // The operands are swapped so that larger numbers come first: 12 against 7 gives 7 - 12 = -5.
  // Widening to 32 bits keeps the difference from overflowing.
  return static_cast<int32_t>(y) - static_cast<int32_t>(x);
}

// Rearranges the offsets and leaves the text alone. A missing text or offset list is answered with
// 0 like a finished sort.
int32_t PDsdsort(const char* text, uint16_t* offsets, uint16_t count, uint8_t kind,
                 const uint32_t* attributes) {
  if (text == nullptr || offsets == nullptr) return 0;
  heap_sort(text, offsets, count, kind, attributes, nullptr);
  return 0;
}

int32_t PDExtSort(int32_t input, uint32_t headerLength, int32_t input2, uint32_t headerLength2,
                  int32_t output, const char* tempDir, uint32_t convert,
                  const uint32_t* attributes, uint8_t language, uint8_t kinds) {
  if (input < 0 || output < 0 || tempDir == nullptr) return 8;
  // Only the low byte of convert counts, so a value of 256 asks for no conversion.
  Sorter sorter(output, tempDir, convert & 0xFF, attributes, language);
  return sorter.run(input, headerLength, input2, headerLength2, kinds);
}
