// The entry points of the Hungarian and Polish module and of the Finnish
// module until the modules are built: the Hungarian and Polish module cannot
// open (so those languages do not open), and the Finnish module cannot open
// (so a Finnish database that names a morph file does not open; one without
// it is served by its main lexicon alone).
#include "engine/proof/language_modules.h"

int32_t IChu(IcRequest* /*request*/, const unsigned char* /*word*/) { return 8; }

int32_t Morfo(MorfoRequest* /*request*/) { return 0; }
