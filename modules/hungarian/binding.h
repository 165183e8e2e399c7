// The binding's helpers that tests reach directly.
#pragma once

#include <cstdint>

namespace lingu::hungarian {

// Block-cache parameters of the three morph databases for the request's
// cache bytes: {stem, second, ending slots, stem, second, ending preload}.
int32_t getcache(int32_t out[6], uint32_t bytes);

}  // namespace lingu::hungarian
