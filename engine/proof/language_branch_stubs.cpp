// The language branches of the verification order as they stand until they
// are built: capitals written without their accents are not recognised. Each keeps the branch's interface, so the branch
// replaces this file without touching its callers.
#include "engine/proof/word_context.h"

namespace lingu::LINGU_INSTANCE_NS {

int32_t ICcltuna(unsigned char* /*word*/, int16_t /*length*/, IcRequest* /*r*/) { return 11; }

}  // namespace lingu::LINGU_INSTANCE_NS
