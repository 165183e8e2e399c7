// The public calls of the personal thesaurus dictionaries.
#pragma once

#include <cstdint>

#include "reference/core/blocks.h"

// Functions 700 open read-only, 710 open for editing, 720 make a new one,
// 730 save and compile, 740 save, 750 close, 760 close discarding; command
// 100 (or 800). Answers 0 or 8 (module 2222).
LINGU_API int32_t REPDdb(RE_pd_blk* block, uint16_t function, uint16_t command);
// Functions 900 add an entry, 910 delete one, 920 change one (command 1100
// to 1140 names the change); command 100 otherwise. Answers 0 or 8.
LINGU_API int32_t REPDedit(RE_pdedit_blk* block, uint16_t function, uint16_t command);
