// Message texts and explanation entries of the language data file, and the
// adaptations they get for the language variant and the host's code.
#pragma once

#include <cstdint>

#include "engine/support/instance.h"

struct PrAppElem;
struct PrDbElem;
struct PrLangTables;
struct PrStringList;
struct _PR_ERROR;
struct _PR_ERR_IO;

namespace lingu {
// The longest text a built message keeps.
inline constexpr uint32_t kPrMessageMax = 640;
}  // namespace lingu

// Function 16 (sub 1 message texts, 2 explanation entries), 17 release, 18 which
// message texts exist. Returns the class.
LINGU_API int32_t PRerr(_PR_ERR_IO* io, uint16_t function, uint16_t sub);
// The `count` message offsets of a rule for a variant position; 0 or 115.
LINGU_API int32_t PRmsgOffsets(const PrLangTables* tables, uint32_t* out, uint8_t ruleClass,
                               uint8_t subtype, uint8_t position, uint8_t count);
// Reads the message at `offset`, unscrambled or decompressed; 0, 111, 112, 115
// or 120.
LINGU_API int32_t PRgetmsg(unsigned char** out, uint32_t offset, const PrLangTables* tables);
// Decodes n characters of Huffman-coded text (a LF comes out as CR LF) from
// the `inputSize` bytes at *text; the result replaces *text. 0, 115 or 120.
LINGU_API int32_t PRdecomp(unsigned char** text, uint32_t inputSize, uint16_t n,
                           const unsigned char* tree, uint32_t treeSize);
// Builds a message from a raw template (which it consumes); 0 or 120.
LINGU_API int32_t PRbldMsg(unsigned char** out, _PR_ERROR* error, unsigned char** raw,
                           uint8_t kind, uint8_t language, const uint32_t* attributes,
                           PrAppElem* app, PrDbElem* db);
// Replaces one placeholder at `input` if it begins with `keyword`; answers the
// characters consumed (0, 4 or 5).
LINGU_API int32_t PRsubstPlaceholder(const PrStringList* list, const char* keyword,
                                     const unsigned char* input, unsigned char* output,
                                     uint16_t* outputLength, uint16_t outputSize);
// Reads the explanation entry at `offset` in the variant of (language,
// dialect); 0, 4 (no such variant), 111, 112 or 120.
LINGU_API int32_t PRgetExpl(unsigned char** out, uint32_t offset, const PrLangTables* tables,
                            uint8_t language, uint8_t dialect, const uint32_t* attributes,
                            PrAppElem* app, PrDbElem* db);
// The variant position of (language, variant) in the tables' variant list.
LINGU_API void PRLangDialPos(const PrLangTables* tables, uint8_t* position, int8_t countBare,
                             uint8_t language, uint8_t variant);
// English letter codes of a text, in place, by the database's options.
LINGU_API void ConvertString(unsigned char* text, const PrDbElem* db);
// Converts every non-empty text of a list in place (0 engine to host, 1 host
// to engine).
LINGU_API void ConvertAlts(PrStringList* list, uint8_t direction, uint8_t language);

namespace lingu::LINGU_INSTANCE_NS {
// The letter rules of the database's variant on a finished text: Swiss German
// writes 223 as "ss", French with dialect bit 16 writes out 247 and 230, French
// and Spanish with dialect bit 64 write accented capitals unaccented. The text
// may be reallocated. 0 or 220.
int32_t apply_letter_rules(unsigned char** text, PrAppElem* app, const PrDbElem* db);
// Converts a text to the host's code in place when the application converts.
void text_to_host(unsigned char* text, const PrAppElem* app, uint8_t language);
}  // namespace lingu::LINGU_INSTANCE_NS
