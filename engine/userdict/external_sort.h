// External sort of dictionary lines: runs that fit one buffer are sorted in
// memory (a heap sort) and written to a temporary file, then merged into the
// output. Lines compare without regard to capitals, with '=' (hyphenation
// marks) stepped over and the '#' that ends an entry line's word below every
// other byte, so entries come out in the order of their words; bytes compare
// as the engine's character set of the language spells them, the order in
// which a compressed dictionary keeps its entries.
#pragma once

#include <cstdint>

#include "engine/support/instance.h"

// Kind codes of the compiler's inputs (3 bits each).
enum : uint8_t {
  kPdKindWordList = 1,
  kPdKindTextDictionary = 2,
  kPdKindCompressedInput = 3,  // sorts lines by falling number
  kPdKindOlderInput = 4,
};

// Sorts the lines of `input` (its first `headerLength` bytes skipped for a
// text dictionary) and of `input2` (0: none) into `output` (each line
// followed by CR LF), then rewinds the output. `convert` nonzero converts
// lines to the file character set of `language` as they are written to a
// run. `kinds` holds the kind of `input` in bits 0-2, of `input2` in bits 3-5.
// 0, or 1030, 1019, 1012, 1010, 1011, 5109 (a line or record longer than a
// text dictionary's longest line), 8 (an input or the output cannot be positioned).
LINGU_API int32_t PDExtSort(int32_t input, uint32_t headerLength, int32_t input2,
                            uint32_t headerLength2, int32_t output, const char* tempDir,
                            uint32_t convert, const uint32_t* attributes, uint8_t language,
                            uint8_t kinds);
// Sorts `count` line offsets into `text` (each line NUL-terminated): text
// kinds ascending, kind 3 by falling number. Answers 0.
LINGU_API int32_t PDsdsort(const char* text, uint16_t* offsets, uint16_t count, uint8_t kind,
                           const uint32_t* attributes);
// The heap sort's comparison: a line that reaches its end first (after a
// step) sorts first. Below 0 when `a` sorts first.
LINGU_API int32_t PDsdKeyCmp(const char* a, const char* b, const uint32_t* attributes);
// The merge's comparison over whole lines (lines differing only in '=' are equal).
LINGU_API int32_t PDsdLineCmp(const char* a, const char* b, const uint32_t* attributes);
// Lines as decimal numbers: the second minus the first.
LINGU_API int32_t PDsdNumCmp(const char* a, const char* b);

namespace lingu::LINGU_INSTANCE_NS {
// The comparison of whole lines with the engine order of a language (its
// host-to-engine table; null keeps bytes as they are).
int32_t compare_lines(const char* a, const char* b, const uint32_t* attributes,
                      const unsigned char* toEngine, bool stopAtEnd);
}  // namespace lingu::LINGU_INSTANCE_NS
