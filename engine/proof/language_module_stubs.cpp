// The entry point of the Finnish module until the module is built (the
// Hungarian and Polish module's entry is in modules/hungarian). The Finnish
// stand-in cannot open, so a Finnish database that names a morph file does
// not open; one without it is served by its main lexicon alone.
#include "engine/proof/language_modules.h"
#include "engine/proof/word_request.h"

int32_t Morfo(MorfoRequest* /*request*/) { return 0; }
