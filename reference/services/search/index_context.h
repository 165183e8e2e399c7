// The database's full-text index as a block-decoding context, shared by the
// Boolean search's scan and the concept query.
#pragma once

struct RE_rdb;
struct RfContext;

namespace lingu::reference::search {

// Fills `c` for reading the full-text index's blocks; false when the
// index is missing or its tables do not hold together (too many blocks,
// short key or block areas, a code width or literal limit outside the
// code table).
bool index_decoding_context(const RE_rdb* rdb, RfContext* c);

}  // namespace lingu::reference::search
