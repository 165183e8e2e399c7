// The brute-force comparison of correction candidates belongs to the spell
// functions' correction machinery, which the user dictionaries share with the
// main lexicon. Until it is present no candidate is close enough, so the
// correction searches over in-memory dictionaries deliver nothing (and still
// end with their "no more to come" warning).
#include "engine/userdict/memory_search.h"

namespace lingu::LINGU_INSTANCE_NS {

bool candidate_close_enough(SfContext* /*ctx*/, SfState* /*state*/,
                            const unsigned char* /*candidate*/, int16_t /*candidateLength*/,
                            const unsigned char* /*word*/, int16_t /*wordLength*/) {
  return false;
}

}  // namespace lingu::LINGU_INSTANCE_NS
