#pragma once

#include "engine/userdict/records.h"

#include "engine/support/instance.h"
#include "engine/userdict/table.h"

namespace lingu::LINGU_INSTANCE_NS {

// Which dictionaries a request admits. A dictionary of language 0 counts as
// every language: every mask but 0 admits it, in lookups and searches alike.
// A language above 32 has no bit and is admitted only by the all-ones masks
// 0xFFFF and 0xFFFFFFFF.
bool language_admitted(uint32_t languageMask, uint8_t language);

// The checks that choose a dictionary for a lookup or search (`full`: also
// the header wants of the request; the next batch of corrections checks only
// the others). Answers 1 taken, 0 skipped, -1 when the DID fails PDcheckDID.
int chosen_dictionary(const PdWordRequest* request, uint16_t did, bool full);

// True when no dictionary of `application` is open (in use and not being
// listed): a lookup of kind 1 for it then searches nothing, finds nothing and
// changes nothing but the request's status. The word layer asks this before
// each verification to spare the lookup.
bool no_dictionary_to_look_up(uint16_t application);

}  // namespace lingu::LINGU_INSTANCE_NS
