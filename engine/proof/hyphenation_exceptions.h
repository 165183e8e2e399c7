// The exception table of a hyphenation file: one byte per slot (0 empty, else
// the signature of a listed word), a power of two in size. It lists words
// whose prefix boundary or suffix must not be split off; the signature is the
// low byte of the word's hash (SLfun), the slot its fold, and collisions are
// probed in growing steps.
#pragma once

#include <cstdint>

#include "engine/proof/hyphen_request.h"
#include "engine/support/instance.h"

namespace lingu::LINGU_INSTANCE_NS {

// Longest probe walk.
inline constexpr int kIhExceptionProbes = 51;

// 1 when the NUL-terminated word is not in the exception table, 0 when it is
// or counts as listed: a word beginning with an apostrophe, shorter than two
// letters or ending with a capital, and a word whose slot is 0. A file
// without an exception table lists nothing.
int IsValidRMCC(const unsigned char* word, const IhRequest* request);

}  // namespace lingu::LINGU_INSTANCE_NS
