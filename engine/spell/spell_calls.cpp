// Hands the spell functions the user dictionaries call back down to them,
// once, when the spell layer is loaded. The build makes every program that
// links the spell layer keep this file (lingu_spell_calls_proof and _ref).
#include "engine/userdict/spell_calls.h"

#include "engine/spell/accept_word.h"
#include "engine/spell/dictionary_spell.h"
#include "engine/spell/entry_codes.h"
#include "engine/spell/word_search.h"

namespace lingu::LINGU_INSTANCE_NS {
namespace {

const MemorySpellCalls kMemoryCalls = {SFchkwrd, SFdc, SFanachk};
const CompressedSpellCalls kCompressedCalls = {PDSFchkwrd, PDSFdc,   PDSFanachk, PDSFcorbru,
                                               PDSFbisrch, PDSFwild, PDSFanagrm, PDSFcorrec};

}  // namespace
}  // namespace lingu::LINGU_INSTANCE_NS

#if LINGU_REFERENCE
#define LINGU_SPELL_CALLS_HANDED lingu_spell_calls_ref
#else
#define LINGU_SPELL_CALLS_HANDED lingu_spell_calls_proof
#endif

// True once the tables are handed over; its name is what the build asks the
// linker to keep.
extern "C" const bool LINGU_SPELL_CALLS_HANDED =
    (lingu::LINGU_INSTANCE_NS::hand_spell_calls(&lingu::LINGU_INSTANCE_NS::kMemoryCalls,
                                                &lingu::LINGU_INSTANCE_NS::kCompressedCalls),
     true);
