// The entry points of the Hungarian and Polish module and of the Finnish
// module until the modules are built. The Hungarian and Polish stand-in opens
// and closes, knows no word (verification answers "not found"), hyphenates
// nothing and has no corrections. The Finnish stand-in cannot open, so a
// Finnish database that names a morph file does not open; one without it is
// served by its main lexicon alone.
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

int32_t Morfo(MorfoRequest* /*request*/) { return 0; }
