// The correction driver. Each pass of the pass table names a method and the
// limits under which candidates are accepted; a method adds proposals itself
// (accent variants, the fixed-correction list) or lists word beginnings whose
// blocks the driver then decodes. Proposals are ranked after each pass; the
// state keeps the pass reached, so the next call goes on from there.
#include "engine/spell/correction_driver.h"

#include <algorithm>
#include <cstring>

#include "engine/spell/accent_variants.h"
#include "engine/spell/close_words.h"
#include "engine/spell/correction_common.h"
#include "engine/spell/correction_methods.h"
#include "engine/spell/ranking.h"
#if !LINGU_REFERENCE && !LINGU_DICTIONARY_FORM
#include "engine/spell/edit_cost_ranking.h"
#include "engine/spell/sound_alike.h"
#endif
#include "engine/support/text.h"

using namespace lingu::LINGU_INSTANCE_NS;

namespace {

constexpr uint8_t kCzech = 1;
constexpr uint8_t kRussian = 2;
constexpr uint8_t kFrench = 5;
constexpr uint8_t kEnglish = 16;

// The key decoded before the first one: four 0 bytes, below every key.
unsigned char kEmptyKey[4] = {0, 0, 0, 0};

// The fragment matches of the whole word (built once per request, in pass 2):
// pairs {letters from the position to the word's end, record}, then 0xFF 0xFF.
void build_fragment_matches(const SfContext* ctx, SfState* state) {
  uint8_t* out = state->fragmentMatches;
  int used = 0;
  FragmentTable fragments(ctx, state);
  const unsigned char* word = state->work->wordBuffer;
  int length = state->wordLength;
  if (ctx->fragmentBlockSize != 0 && length > 0 && fragments.usable()) {
    for (int s = 0; s < length; ++s) {
      int r = fragments.first_candidate(word[s]);
      for (; r < fragments.count; ++r) {
        const unsigned char* fragment = fragments.fragment(r);
        if (fragment[0] > word[s]) break;
        int fl = fragments.fragment_length(r);
        // An empty fragment would stand at every place of every word.
        if (fl == 0 || SLstrncmp(fragment, word + s, static_cast<uint32_t>(fl)) != 0) continue;
        if (used + 2 > 2 * kMatchPairs) continue;  // the 501st match is dropped
        out[used++] = static_cast<uint8_t>(length - s);
        out[used++] = static_cast<uint8_t>(r);
      }
    }
  }
  out[used] = kMatchEnd;
  out[used + 1] = kMatchEnd;
}

// Russian entries are stored with е for ё (the dialect that writes ё puts it
// back from the entry's record, and its word layer hands the driver words
// with е), so a word typed with ё is corrected as written with е in either
// dialect: ё and one slip (гбёзам for грёзам) is one slip from the entry.
void russian_yo_as_ye(const SfContext* ctx, const SfState* state, unsigned char* word, int length) {
  if (lingu::kReferenceInstance || ctx->language != kRussian || state->userDictionaryMode == 1) return;
  constexpr unsigned char kSmallYo = 0xA1, kCapitalYo = 0x81, kToYe = 0x44;
  for (int i = 0; i < length; ++i)
    if (word[i] == kSmallYo || word[i] == kCapitalYo) word[i] = static_cast<unsigned char>(word[i] + kToYe);
}

// The state's copies of the pass's rows, adjusted to the word and the list.
void adjust_limits(const SfContext* ctx, SfState* state) {
  int16_t& consonants = state->bruteLimits[3];  // row 4
  int16_t& lengthDifference = state->bruteLimits[0];  // row 6
  if ((state->listWords != 0 || state->wordLength < 9) && consonants == 2) consonants = 1;
  if (state->passNumber == 14 && consonants == 1) consonants = 0;
  if (ctx->language != kEnglish && ctx->language != kFrench) {
    if (state->method == 1) {
      lengthDifference = 3;
    } else if (state->method != 8 && lengthDifference != 0) {
      if (state->passNumber <= 11)
        lengthDifference = 1;
      else if (state->passNumber <= 13)
        lengthDifference = 2;
    }
  }
}

enum class Run { kDone, kDelivered, kFailed };

using KeyLister = int32_t (*)(const unsigned char*, SfContext*, SfState*);

// The method's lister of word beginnings, or null for a method that adds
// its proposals itself.
KeyLister key_lister(int method) {
  switch (method) {
    case 1:
      return SFcor1qd;
    case 2:
    case 7:
      return SFcor2qd;
    case 3:
      return SFcor3qd;
    case 6:
      return SFcor6qd;
    case 8:
      return SFcor8qd;
    default:
      return nullptr;
  }
}

// One run of the pass's method over the word buffer.
Run run_method(SfContext* ctx, SfState* state, int shortWordSwitch) {
  unsigned char* word = state->work->wordBuffer;
  int length = state->wordLength;
  int method = state->method;
  if (method == 7 && (length < 2 || length > 6)) return Run::kDone;
  if (method == 8 && length > 4) return Run::kDone;
  if (shortWordSwitch == 0 && length < 4) return Run::kDone;
  state->lastKey = kEmptyKey;
  if (const KeyLister lister = key_lister(method)) {
    // The key comparisons of a method and the comparisons of the candidates
    // its beginnings lead to share one reading of the match list.
    MatchIndexScope matches(ctx, state, word, method_word_length(word, state));
    lister(word, ctx, state);
    end_key_list(state);
    if (decode_key_list(word, static_cast<int16_t>(length), ctx, state, true, true) == 8)
      return Run::kFailed;
    return Run::kDone;
  }
  if (method == 4 || method == 5) {
    if (method == 4 || state->userDictionaryMode == 1) {
      // The reference instance's word lists offer accent variants only
      // with the decoder kind that keeps entry numbers (2).
      bool offered = lingu::kReferenceInstance ? state->listAll == 2 : ctx->language != kRussian;
      if (offered) SFaccent(word, static_cast<int16_t>(length), ctx, state);
    } else if (SFcorrig(word, ctx, state) == 10) {
      state->firstDelivered = 1;
      return Run::kDelivered;
    }
  }
  return Run::kDone;
}

// The pass's method once, or for a Czech word beginning with "ne" twice:
// first without the "ne", then whole.
Run run_pass(SfContext* ctx, SfState* state, int shortWordSwitch) {
  unsigned char* word = state->work->wordBuffer;
  for (;;) {
    if constexpr (!lingu::kReferenceInstance) {
      if (ctx->language == kCzech) {
        if (state->neStripped == 0 && state->wordLength > 2 && word[0] == 'n' && word[1] == 'e') {
          std::memmove(word, word + 2, static_cast<std::size_t>(state->wordLength - 2) + 1);
          state->wordLength = static_cast<int16_t>(state->wordLength - 2);
          state->neStripped = 1;
        } else if (state->neStripped == 1) {
          std::memmove(word + 2, word, static_cast<std::size_t>(state->wordLength) + 1);
          word[0] = 'n';
          word[1] = 'e';
          state->wordLength = static_cast<int16_t>(state->wordLength + 2);
          state->neStripped = 0;
          // The whole word lists its beginnings from the first: appended
          // to those of the word without "ne", the words it differs from by
          // a swap or a letter behind its "ne" were not found.
          state->methodKeyCount = 0;
        }
      }
    }
    adjust_limits(ctx, state);
    Run run = run_method(ctx, state, shortWordSwitch);
    if (run != Run::kDone) {
      state->neStripped = 0;  // the word buffer is copied afresh by every call
      return run;
    }
    if (state->neStripped != 1) return Run::kDone;
  }
}

// True when a Czech proposal differs from the word only in its marks: a word
// typed without its acutes, carons and rings has its marked form close
// however many marks it lacks, and the close-word step is not needed.
bool has_marked_form(const unsigned char* word, int16_t length, const SfContext* ctx,
                     const SfState* state) {
  if (ctx->language != kCzech || state->listText == nullptr || state->listOffsets == nullptr)
    return false;
  for (int k = 0; k < state->listWords; ++k) {
    const uint16_t at = state->listOffsets[k];
    if (at >= state->listSize || state->listSize - at <= length) continue;
    const unsigned char* p = state->listText + at;
    int i = 0;
    while (i < length && SFbasechr(p[i], kCzech, ctx->attributeTable) ==
                             SFbasechr(word[i], kCzech, ctx->attributeTable))
      ++i;
    if (i == length && p[length] == 0) return true;
  }
  return false;
}

// The close-word step, once per request, when no proposal lies within two
// edits of the word. What it finds moves to the front of the list when the
// caller has seen none of the list yet (`delivered` proposals were handed
// out before this call). Answers false when the decoder failed: the
// request then ends.
bool run_close_words(SfContext* ctx, SfState* state, int16_t delivered) {
  if (state->closeWordsDone != 0 || ctx->closeWordStep == 0 || usable_pass_count(ctx) == 0) return true;
  state->closeWordsDone = 1;
  const unsigned char* word = state->work->wordBuffer;
  const int16_t length = state->wordLength;
  if (length < 3 || has_close_proposal(word, length, state, ctx->attributeTable, 2) ||
      has_marked_form(word, length, ctx, state))
    return true;
  // A list the caller has not seen yet makes room for the close words.
  if (delivered == 0 && state->listWords > state->listMax - kCloseWordsAdded)
    keep_first_proposals(state, static_cast<int16_t>(std::max(0, state->listMax - kCloseWordsAdded)));
  if (state->listWords >= state->listMax) return true;
  const int16_t mark = state->listWords;
  if (close_word_step(word, length, ctx, state) == 8) return false;
  const int16_t added = static_cast<int16_t>(state->listWords - mark);
  if (added > 0 && delivered == 0 && mark > 0) {
    std::rotate(state->listOffsets, state->listOffsets + mark, state->listOffsets + state->listWords);
    if (state->scores != nullptr && state->listWords <= 20)
      std::rotate(state->scores, state->scores + mark, state->scores + state->listWords);
  }
  return true;
}

// The sound-alike step of English, once per request, before the caller has
// seen any of the list (`delivered` is 0): its words follow the first
// batch. Answers false when the decoder failed.
bool run_sound_alikes(SfContext* ctx, SfState* state, int16_t delivered) {
#if !LINGU_REFERENCE && !LINGU_DICTIONARY_FORM
  if (state->soundAlikesDone != 0 || delivered != 0 || ctx->language != kEnglish ||
      state->userDictionaryMode == 1 || ctx->closeWordStep == 0 || usable_pass_count(ctx) == 0)
    return true;
  state->soundAlikesDone = 1;
  // The comparison reads the word's fragment matches: the passes build them
  // in the third pass, and the accent variants leave others behind.
  build_fragment_matches(ctx, state);
  return sound_alike_step(state->work->wordBuffer, state->wordLength, ctx, state) != 8;
#else
  (void)ctx;
  (void)state;
  (void)delivered;
  return true;
#endif
}

// The steps that run before the caller sees the list: the close-word step,
// then the sound-alike step (its words are seldom within two edits of the
// word, and must not keep the close-word step from running). False when the
// decoder failed.
bool run_final_steps(SfContext* ctx, SfState* state, int16_t delivered) {
  if (!run_close_words(ctx, state, delivered)) return false;
  return run_sound_alikes(ctx, state, delivered);
}

// True when the request's proposals are ranked over the whole list by edit
// cost (edit_cost_ranking.h): every pass the default mode would run goes
// before the caller sees the list.
bool ranks_whole_list(const SfContext* ctx, const SfState* state, uint16_t mode) {
#if !LINGU_REFERENCE && !LINGU_DICTIONARY_FORM
  return mode == 0 && state->userDictionaryMode != 1 && ranks_by_edit_cost(ctx->language);
#else
  (void)ctx;
  (void)state;
  (void)mode;
  return false;
#endif
}

// True when the request's first batch makes room in a full list and goes
// on with the passes (make_room_by_edit_cost in edit_cost_ranking.h):
// Czech, Russian, Catalan, Swedish, Spanish, Italian, Danish, Dutch,
// Portuguese, Norwegian and Greek. English, French and German keep their
// lists as the first passes fill them.
bool makes_room_in_full_list(const SfContext* ctx, const SfState* state, uint16_t mode,
                             int16_t entryCount) {
#if !LINGU_REFERENCE && !LINGU_DICTIONARY_FORM
  return entryCount == 0 && ranks_whole_list(ctx, state, mode) && weighs_first_letter(ctx->language);
#else
  (void)ctx;
  (void)state;
  (void)mode;
  (void)entryCount;
  return false;
#endif
}

// Makes room in a full list between two passes; true when it did.
bool make_room(const unsigned char* word, const SfContext* ctx, SfState* state) {
#if !LINGU_REFERENCE && !LINGU_DICTIONARY_FORM
  state->roomWord = word;
  const bool made = make_room_by_edit_cost(ctx, state);
  state->roomWord = nullptr;
  return made;
#else
  (void)word;
  (void)ctx;
  (void)state;
  return false;
#endif
}

void rank_whole_list(const unsigned char* word, int16_t first, const SfContext* ctx, SfState* state) {
#if !LINGU_REFERENCE && !LINGU_DICTIONARY_FORM
  rank_by_edit_cost(word, first, ctx, state);
#else
  (void)word;
  (void)first;
  (void)ctx;
  (void)state;
#endif
}

}  // namespace

int32_t SFcorrec(const unsigned char* word, int32_t mode, SfContext* context, SfState* state) {
  if (word == nullptr || context == nullptr || state == nullptr || state->work == nullptr ||
      state->work->wordBuffer == nullptr)
    return 0;
  if (state->listWords > state->listMax || state->passNumber < -1) return 0;
  uint16_t m = static_cast<uint16_t>(mode);
  // The word buffer holds a word of 64 letters; a longer word gets nothing.
  int length = 0;
  while (length <= kSfMaxWord && word[length] != 0) ++length;
  if (length > kSfMaxWord || length >= state->work->bufferSize) return 0;
  std::memcpy(state->work->wordBuffer, word, static_cast<std::size_t>(length) + 1);
  russian_yo_as_ye(context, state, state->work->wordBuffer, length);
  state->wordLength = static_cast<int16_t>(length);
  state->neStripped = 0;
  int16_t entryCount = state->listWords;
  int16_t rankMark = state->listWords;
  int passes = usable_pass_count(context);
  if (state->passNumber == -1) {
    state->lastPass = static_cast<int8_t>(passes - 1);
    state->firstDelivered = 0;
    state->closeWordsDone = 0;
    state->soundAlikesDone = 0;
  }
  auto rank_new = [&]() {
    if (state->listWords > rankMark) {
      SFcorsrt(word, rankMark, static_cast<int16_t>(state->listWords - 1), context, state);
      rankMark = state->listWords;
    }
  };
  const bool whole = ranks_whole_list(context, state, m);
  const bool makesRoom = makes_room_in_full_list(context, state, m, entryCount);
  bool limited = false;  // the last pass is set by the first pass that found proposals
  auto rank_whole = [&]() {
    if (whole) rank_whole_list(word, entryCount, context, state);
  };
  if (state->passNumber >= passes - 1 || state->passNumber == state->lastPass) {
    rank_new();
    run_final_steps(context, state, entryCount);
    return 0;
  }
  for (;;) {
    ++state->passNumber;
    state->methodKeyCount = 0;
    int shortWordSwitch = load_pass_rows(context, state, state->passNumber);
    if (state->passNumber == 2) build_fragment_matches(context, state);
    // A full list may have kept only its cheapest proposals during the pass.
    state->roomWord = makesRoom ? word : nullptr;
    Run run = run_pass(context, state, shortWordSwitch);
    state->roomWord = nullptr;
    rankMark = std::min(rankMark, state->listWords);
    if (run == Run::kFailed) return 0;
    if (run == Run::kDelivered) return 1;

    bool full = state->listWords >= state->listMax;
    if (!(m == 2 && !full)) rank_new();
    if (full && makesRoom && state->passNumber < passes - 1 && state->passNumber != state->lastPass &&
        make_room(word, context, state)) {
      rankMark = state->listWords;
      full = false;
    }
    if (full) {
      rank_whole();
      // A first batch that fills the list may still hold no close word.
      if (entryCount == 0) run_final_steps(context, state, entryCount);
      return 0;
    }
    if ((m == 0 || m == 1) && entryCount == 0 && state->listWords > 0 && !limited) {
      int limit = state->passNumber + 4 > 8 ? state->passNumber + 4 : 8;
      state->lastPass = static_cast<int8_t>(limit > 127 ? 127 : limit);
      limited = whole;
    }
    if (!whole && m != 2 && state->firstDelivered == 0 && state->listWords > entryCount) {
      state->firstDelivered = 1;
      // The first proposals the caller sees: when none is close to the
      // word, the close words come first.
      if (entryCount == 0 && !run_final_steps(context, state, entryCount)) return 0;
      return 1;
    }
    if (m == 1 || m == 3) return 1;
    if (state->passNumber >= passes - 1 || state->passNumber == state->lastPass) {
      rank_new();
      rank_whole();
      run_final_steps(context, state, entryCount);
      return 0;
    }
  }
}
