// The compression step of the dictionary compiler: a formatted text into a
// compressed dictionary, in four passes over work files named after the
// output (".alt", ".tsd", ".cnt", ".cds", ".psd", ".isd") and two work files
// under free names, then the header.
#pragma once

#include <cstdint>

#include "engine/support/instance.h"
#include "engine/userdict/compiler.h"
#include "engine/userdict/huffman.h"

// Compresses the formatted text open at *input (read from its beginning)
// into the request's output (outName, with ".sd" added when it has no '.'
// after its first character). Closes the input (*input becomes -2). 0 when
// the compressed file is complete; 8 with the status set; the work files are
// removed and no output is left on every failure.
LINGU_API int32_t PDCompress(PdCompRequest* request, const uint32_t* attributes, int32_t* input,
                             HeaderValues* values);
// Pass 1: entry records (to the record file), replacement texts (".alt") and
// distinct word beginnings (".tsd"). `input` is read from its beginning.
LINGU_API int32_t PDcompSplitPass(PdCompRequest* request, const uint32_t* attributes,
                                  const char* dir, int32_t input, const char* recordName,
                                  const char* altName, const char* beginningsName,
                                  uint8_t* anyReplacement, uint32_t* negativeCount,
                                  PdStatus* status, const HeaderValues* values);
// Pass 2: counts the record bytes and writes the counted file.
LINGU_API int32_t PDcompCountPass(const char* dir, const char* recordName, const char* countedName,
                                  uint32_t counters[256], PdStatus* status);
// Pass 3: the coded blocks (".cds") and the block index (".psd").
LINGU_API int32_t PDcompEncodePass(const char* dir, const char* countedName, const char* indexName,
                                   const char* blocksName, const HuffmanCode* codes,
                                   uint16_t blockSize, uint16_t* blockCount, PdStatus* status);
// Pass 4: the output's sections behind a placeholder header; the section
// offsets go into `header`.
LINGU_API int32_t PDcompAssemble(uint8_t anyReplacement, const char* dir, const char* outputName,
                                 const char* blocksName, const char* tableName,
                                 const char* indexName, const char* countsName,
                                 const char* altName, unsigned char header[1024],
                                 PdStatus* status);
// Writes the header of the output at its beginning.
LINGU_API int32_t PDWriteSDHead(uint32_t negativeCount, uint8_t language, uint16_t blockCount,
                                uint16_t blockSize, const char* dir, const char* outputName,
                                unsigned char header[1024], PdStatus* status,
                                const HeaderValues* values);

namespace lingu::LINGU_INSTANCE_NS {
// The length of the common beginning of two strings.
uint8_t sddiff(const unsigned char* a, const unsigned char* b);
// The output's name (outName, or outName + ".sd" when it has no '.' after
// its first character) and the base of the work names.
void compressed_names(const char* outName, char* output, char* base);
}  // namespace lingu::LINGU_INSTANCE_NS
