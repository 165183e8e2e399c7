// The per-database word request block through which the word layer is driven,
// and the word layer's entry point. The database open allocates the block
// zero-filled, fills its file specifications, options and cache size and asks
// `ICspl` to open the language (operation 1); the word call drives every later
// request; the database close runs operation 2 and frees the block.
#pragma once

#include <cstdint>

#include "engine/support/instance.h"

struct IcContext;  // the word layer's working context
struct IhRequest;  // the hyphenation request

inline constexpr int kIcDirSize = 261;
inline constexpr int kIcNameSize = 129;
inline constexpr int kIcWordSize = 65;

// The Finnish module's file block, owned by the database.
struct IcFinnishSpec {
  char dir[kIcDirSize];
  char name[kIcNameSize];
};

struct IcRequest {
  int32_t op;
  int32_t result;
  uint8_t language;               // 0 at open: the lexicon's language is taken
  int32_t optSupported;
  int32_t dialectSupported;
  int32_t optAsked;
  int32_t dialectAsked;
  char lexDir[kIcDirSize];
  char lexName[kIcNameSize];
  char hyphDir[kIcDirSize];
  char hyphName[kIcNameSize];
  int32_t hyphenate;
  IcFinnishSpec* finnishSpec;
  int16_t state;
  int16_t wordResult;
  uint32_t wordFlags;
  int16_t refusals;
  uint8_t ignoreChar;
  unsigned char prevWord[kIcWordSize];
  int16_t ruleCode;
  uint8_t splitPunct;
  uint8_t finalPeriod;
  uint8_t trailHyphen;
  uint8_t leadHyphen;
  uint8_t trailApos;
  uint8_t leadApos;
  unsigned char leadPunct[kIcWordSize];
  unsigned char trailPunct[kIcWordSize];
  unsigned char word[kIcWordSize];
  int16_t wordLen;
  unsigned char preClitic[10];
  unsigned char postClitic[16];
  uint32_t hyphMask[2];
  uint32_t dashMap[2];
  uint32_t ellipsisMap[2];
  uint32_t slashMap[2];
  uint32_t hyphenMap[2];
  uint16_t corrModeB;
  uint16_t corrModeA;
  uint16_t anagramParam;
  int16_t sugCount;
  int16_t sugBytes;
  unsigned char sugBuf[240];
  uint16_t sugIndex[20];
  unsigned char changedWord[kIcWordSize];
  uint32_t changedMask[2];
  uint32_t cacheBytes;
  uint16_t userDictHit;
  uint16_t userDictApp;
  IcContext* context;
};

// Engine state bits (`state`).
inline constexpr int16_t kIcStateLanguageDiffers = 1;
inline constexpr int16_t kIcStateOpenFailed = 4;
inline constexpr int16_t kIcStateMemory = 8;
inline constexpr int16_t kIcStateBadHeader = 16;
inline constexpr int16_t kIcStateReadFailed = 32;
inline constexpr int16_t kIcStateSeekFailed = 64;
inline constexpr int16_t kIcStateReady = 128;
inline constexpr int16_t kIcStateHyphenationReady = 0x100;
inline constexpr int16_t kIcStateFinnishFailed = 0x1000;
inline constexpr int16_t kIcStateHyphenationFailed = 0x2000;
inline constexpr int16_t kIcStateTooOld = 0x4000;

// Runs the request's operation on the NUL-terminated word (which may be empty)
// and answers a word result code.
LINGU_API int32_t ICspl(const unsigned char* word, IcRequest* request);

namespace lingu::LINGU_INSTANCE_NS {
// The open main-lexicon file of a ready request, or -1: the rule-section
// loaders read the language data file through it.
int32_t word_layer_lexicon_file(const IcRequest* request);
// Hands the engine application's user-dictionary application to the spell
// state of the request's context.
void word_layer_set_user_dict_app(IcRequest* request, uint16_t application);
// Whether the request's context holds a hyphenation request; attaches one
// (the context takes it) or detaches it (answering it to the caller).
IhRequest* word_layer_hyphenation(IcRequest* request);
void word_layer_attach_hyphenation(IcRequest* request, IhRequest* hyphenation);
IhRequest* word_layer_detach_hyphenation(IcRequest* request);
}  // namespace lingu::LINGU_INSTANCE_NS
