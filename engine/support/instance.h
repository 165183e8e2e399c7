// Selects which instance of the support and dictionary layers a translation
// unit belongs to, and gives the exported calls their instance's names.
//
// The proofing engine and the reference (thesaurus) engine each have their own
// instance of the support layer, the spell functions and the user-dictionary
// engine. Both are compiled from the same sources: the build defines
// LINGU_REFERENCE to 0 or 1 (and LINGU_DICTIONARY_FORM to 1 where the spell
// functions are compiled against compressed user dictionaries). Sources are
// written with the proofing engine's names (SLcap, SFdecode, PDword ...);
// instance_names.h turns them into the instance's names (RLcap, RFdecode,
// RDword ...), so every static table and every exported symbol exists once per
// instance and the two never share state.
#pragma once

#ifndef LINGU_REFERENCE
#define LINGU_REFERENCE 0
#endif
#ifndef LINGU_DICTIONARY_FORM
#define LINGU_DICTIONARY_FORM 0
#endif

// Exported engine calls: C linkage, visible from the shared library.
#define LINGU_API extern "C" __attribute__((visibility("default")))

namespace lingu {
// Behavioural differences between the instances are decided on these.
inline constexpr bool kReferenceInstance = LINGU_REFERENCE != 0;
inline constexpr bool kDictionaryForm = LINGU_DICTIONARY_FORM != 0;
}  // namespace lingu

// Types and helpers that are private to one instance but shared by several of
// its files live in this namespace, so the instances never collide.
#if LINGU_REFERENCE && LINGU_DICTIONARY_FORM
#define LINGU_INSTANCE_NS instance_ref_dict
#elif LINGU_REFERENCE
#define LINGU_INSTANCE_NS instance_ref
#elif LINGU_DICTIONARY_FORM
#define LINGU_INSTANCE_NS instance_proof_dict
#else
#define LINGU_INSTANCE_NS instance_proof
#endif

#include "engine/support/instance_names.h"
