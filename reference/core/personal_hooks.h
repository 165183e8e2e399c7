// The four places where the personal thesaurus dictionaries take part in
// what the core answers, and the close of a database handle. The core knows
// nothing of personal dictionaries beyond this table: the services install
// it when the first personal dictionary opens; until then every hook is
// absent and the core answers from the database alone.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/spell/word_index.h"
#include "reference/core/blocks.h"
#include "reference/core/handle_state.h"
#include "reference/core/shared_state.h"

struct RE_pd_hooks {
  // After a word-index look-up of `word` on handle `handle`: adds the
  // personal headwords that match to the state's records and removes the
  // database entries the user deleted. 0, or 8 with the reason recorded.
  int32_t (*verify)(RE_err_rec* err, const unsigned char* word, RE_rdb* rdb, RE_vdb* vdb,
                    RfContext* context, RfState* state, int16_t handle);
  // Headword and label code of a personal entry: 1, or 0 with the reason in
  // the record's internal code.
  int32_t (*fillHeadword)(RE_err_rec* err, uint8_t* label, unsigned char* headword, size_t size,
                          RE_vdb* vdb, int16_t handle, int32_t entry);
  // Applies the recorded changes of the entry at the block's entry index to
  // its parsed entry: 1, or 0 with the reason in the internal code.
  int32_t (*revise)(RE_etpar_blk* block);
  // 1 when `entry` (0x100000 or more) is an entry of a personal dictionary
  // open on the handle.
  int32_t (*validEntry)(RE_vdb* vdb, int16_t handle, int32_t entry);
  // The database handle is being closed: its personal dictionaries go first,
  // discarding what was not saved.
  void (*closeHandle)(int16_t handle, RE_err_rec* err);
};

// Installs (or, with null, removes) the table.
LINGU_API void RESetPersonalHooks(const RE_pd_hooks* hooks);

namespace lingu::reference {
// The installed table, or null.
const RE_pd_hooks* personal_hooks();
}  // namespace lingu::reference
