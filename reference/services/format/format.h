// The entry formatters: one thesaurus entry as an HTML 3.2 document
// (function 550) or an RTF document (function 560), page by page, from the
// entry's token stream (REtoken). Every text of the entry is escaped for its
// format; only the formatter's own markup, the caller's group template and
// the special-character rows are written as markup.
#pragma once

#include <cstdint>

#include "reference/core/blocks.h"

namespace lingu::reference {

inline constexpr uint16_t kFnFormatHtml = 550;
inline constexpr uint16_t kFnFormatRtf = 560;
inline constexpr uint16_t kModFormat = 354;
inline constexpr uint16_t kModFormatHtml = 355;
inline constexpr uint16_t kModFormatRtf = 356;
inline constexpr int16_t kErrTokenStream = -461;
inline constexpr int16_t kErrNoToken = -472;
inline constexpr int16_t kErrUndefinedClass = -486;
inline constexpr int16_t kErrTableTag = -487;

// 1 when a text begins with a section label ("Phrasal", "Synonym",
// "Antonym", "Idiom"), else 0.
int REfmtSetSectLB(const unsigned char* text, uint32_t length);

}  // namespace lingu::reference

// Command 470 first page, 430 next page, 480 stop. Answers 0 (a page, more
// follow), 4 (the last page; warning -352) or 8.
LINGU_API int32_t REformat(RE_format_blk* block, uint16_t function, uint16_t command);
