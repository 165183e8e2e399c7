// lingu thesaurus-edit: changes a personal thesaurus dictionary through the
// engine's personal-dictionary calls; and the opening of one for look-ups.
#pragma once

#include <string>
#include <vector>

#include "reference/core/blocks.h"

namespace lingu::host {

// Opens `file` (a path) on the database with `function` (700, 710 or 720);
// false with the engine's codes printed.
bool open_personal(RE_db_blk* db, const std::string& file, uint16_t function, RE_pd_blk** block);
// Closes it, discarding unsaved changes, and frees the block.
void close_personal(RE_pd_blk** block);

// lingu thesaurus-edit FILE [--compile] add WORD POS MEANING SYNONYM... |
// add-synonym WORD N SYNONYM | remove-synonym WORD N SYNONYM | delete WORD N.
// 0 done, 1 no such word or meaning, 2 failure or wrong usage.
int run_thesaurus_edit(const std::string& lang, const std::string& dataDirectory,
                       const std::vector<std::string>& args);

}  // namespace lingu::host
