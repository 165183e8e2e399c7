// The entry point of the Hungarian and Polish module until the module is
// built: the stand-in opens and closes, knows no word (verification answers
// "not found"), hyphenates nothing and has no corrections. The Finnish
// module's entry, `Morfo`, lives in modules/finnish.
#include "engine/proof/language_modules.h"
#include "engine/proof/word_request.h"

int32_t IChu(IcRequest* request, const unsigned char* /*word*/) {
  if (request == nullptr) return 8;
  switch (request->op) {
    case 1:
    case 2:
      return 0;
    case 3:
      return 11;
    case 100:
    case 101:
      return 0;
    default:
      return 8;
  }
}
