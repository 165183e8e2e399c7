// Corrections over the word index. RFcorrec lends the correction driver a
// pair of the spell functions' records made from the index's tables and the
// search state's list; the driver's methods list word beginnings from the
// index's word-beginning table, and each beginning's blocks are decoded by
// the word-index decoder, whose correction request compares every entry
// with the word under the pass's limits.
#include "engine/spell/word_index_corrections.h"

#include <cstring>
#include <new>

#include "engine/spell/correction_driver.h"
#include "engine/spell/ranking.h"
#include "engine/support/byte_order.h"

namespace lingu::LINGU_INSTANCE_NS {
namespace {

constexpr uint16_t kCorrectionRequest = 101;
constexpr int kScores = 20;  // the ranking keeps scores for twenty proposals

// The records of one RFcorrec call. The spell state comes first, so the
// driver's hooks, which receive it, find the call it belongs to.
struct CorrectionRun {
  SfState spell;
  SfContext spellContext;
  SfWorkArea work;
  RfContext* context;
  RfState* state;
  unsigned char buffers[7][2 * kRfWord];
  int16_t scores[kScores];
  RfExpansions expansions;   // the codes expanded once for every pass
};

// The call in progress on this thread (the engine lock serialises calls).
thread_local CorrectionRun* activeRun = nullptr;

CorrectionRun* run_of(const SfState* state) {
  return activeRun != nullptr && &activeRun->spell == state ? activeRun : nullptr;
}

bool range_fits(uint32_t size, uint32_t at, uint32_t length) {
  return at <= size && length <= size - at;
}

// The word-beginning table's header: its lead arrays and pair table must lie
// inside it.
void take_beginnings(const RfContext* c, SfContext* sc, SfState* st) {
  const unsigned char* table = c->beginningTable;
  const uint32_t size = c->beginningTableSize;
  if (table == nullptr || size < 16) return;
  const uint32_t leadPosition = read_be16(table);
  const uint32_t leads = read_be16(table + 2);
  const uint32_t pairPosition = read_be16(table + 4);
  if (leadPosition < 17 || leads < 1 || pairPosition < 1) return;
  const uint32_t leadBase = leadPosition - 1;
  if (!range_fits(size, leadBase, 4 * leads) || !range_fits(size, pairPosition - 1, 511)) return;
  sc->quadTable = table;
  sc->quadTableSize = static_cast<uint16_t>(size);
  st->quadCount = static_cast<uint16_t>(leads);
  st->quadBase = static_cast<uint16_t>(leadBase);
  st->quadOffsetBase = static_cast<uint16_t>(leadBase + 2 * leads);
  st->quadPairBase = static_cast<uint16_t>(pairPosition - 1);
}

void make_context(const RfContext* c, SfContext* sc) {
  sc->ready = 1;
  sc->language = c->language;
  sc->indexKeyLength = c->indexKeyLength;
  sc->attributeTable = c->attributeTable;
  sc->blockKeys = c->blockKeys;
  sc->blockCount = c->blockCount;
  sc->doubleByteMode = c->doubleByteMode;
  sc->maxWordLength = c->longestWord;
  if (c->passTable != nullptr && c->passTableSize >= 13) {
    sc->passTable = c->passTable;
    sc->passTableSize = c->passTableSize;
    const int passes = c->passTableSize / 13;
    sc->passCount = static_cast<uint8_t>(passes > 127 ? 127 : passes);
  }
  if (c->fragmentTable != nullptr && c->fragmentText != nullptr && c->replacementText != nullptr &&
      c->fragmentLengths != nullptr && c->replacementLengths != nullptr &&
      c->fragmentCount * 8u <= c->fragmentTableSize) {
    sc->fragmentTable = c->fragmentTable;
    sc->fragmentBlockSize = static_cast<uint16_t>(c->fragmentCount * 8u);
    sc->fragmentText = c->fragmentText;
    sc->replacementText = c->replacementText;
    sc->fragmentLengths = c->fragmentLengths;
    sc->replacementLengths = c->replacementLengths;
  }
}

// Lends the search state's list to the spell state, and the request's
// progress between calls.
void make_state(CorrectionRun& run) {
  RfState* s = run.state;
  SfState& st = run.spell;
  for (int i = 0; i < 7; ++i) std::memset(run.buffers[i], 0, sizeof run.buffers[i]);
  run.work.decodeBuffer = run.buffers[0];
  run.work.candidateBuffer = run.buffers[1];
  run.work.wordBuffer = run.buffers[2];
  run.work.compareBuffer = run.buffers[3];
  run.work.resultBuffer = run.buffers[4];
  run.work.cliticBuffer = run.buffers[5];
  run.work.encliticBuffer = run.buffers[6];
  run.work.bufferSize = static_cast<int16_t>(sizeof run.buffers[0]);
  st.requestCode = kCorrectionRequest;
  st.heldBlock = -1;
  st.work = &run.work;
  st.listWords = s->listWords;
  st.listMax = s->listMax;
  st.listUsed = s->listUsed;
  st.listText = s->listText;
  st.listSize = s->listSize;
  st.listOffsets = s->listOffsets;
  st.wordCaseClass = s->wordCaseClass;
  st.wordCapitalMap[0] = s->wordCapitalMap[0];
  st.wordCapitalMap[1] = s->wordCapitalMap[1];
  st.passNumber = s->correctionPass;
  st.lastPass = s->correctionLastPass;
  st.firstDelivered = s->correctionFirstDelivered;
  std::memcpy(st.fragmentMatches, s->correctionFragments, sizeof st.fragmentMatches);
  st.fragmentCount = static_cast<int16_t>(run.spellContext.fragmentBlockSize / 8);
  st.scores = run.scores;
  st.closeWordsDone = 1;
}

void take_back(CorrectionRun& run) {
  RfState* s = run.state;
  const SfState& st = run.spell;
  s->listWords = st.listWords;
  s->listUsed = st.listUsed;
  s->correctionPass = st.passNumber;
  s->correctionLastPass = st.lastPass;
  s->correctionFirstDelivered = st.firstDelivered;
  std::memcpy(s->correctionFragments, st.fragmentMatches, sizeof st.fragmentMatches);
  s->spell = nullptr;
  s->spellContext = nullptr;
}

}  // namespace

bool word_index_key_range(const unsigned char key[4], const SfState* state, int16_t* first,
                          int16_t* count) {
  CorrectionRun* run = run_of(state);
  if (run == nullptr || run->context->blockCount < 1 || run->context->blockKeys == nullptr)
    return false;
  int keyLength = run->context->indexKeyLength;
  if (keyLength < 1) return false;
  if (keyLength > 4) keyLength = 4;
  unsigned char search[5] = {0, 0, 0, 0, 0};
  std::memcpy(search, key, static_cast<size_t>(keyLength));
  uint16_t further = 0;
  const int16_t block = RFbisrch(search, 0, static_cast<int16_t>(keyLength - 1), &further, run->context);
  if (block < 0) return false;
  *first = block;
  *count = static_cast<int16_t>(further);
  return true;
}

int32_t word_index_decode_range(const unsigned char* word, int16_t length, int16_t first,
                                int16_t count, SfState* state) {
  CorrectionRun* run = run_of(state);
  if (run == nullptr) return 11;
  RfState* s = run->state;
  s->requestCode = kCorrectionRequest;
  const int32_t answer = RFdecode(word, length, first, count, run->context, s);
  // A block that cannot be read, or a cancel, ends the request.
  if (s->readFailed != 0 || s->cancelled != 0) return 8;
  return answer;
}

}  // namespace lingu::LINGU_INSTANCE_NS

using lingu::LINGU_INSTANCE_NS::CorrectionRun;

int32_t RFcorrec(const unsigned char* word, uint8_t flags, RfContext* context, RfState* state) {
  if (word == nullptr || context == nullptr || state == nullptr) return 0;
  if (state->listText == nullptr || state->listOffsets == nullptr) return 0;
  // The run is large; it lives on the heap for the call.
  auto* run = new (std::nothrow) CorrectionRun{};
  if (run == nullptr) return 0;
  run->context = context;
  run->state = state;
  lingu::LINGU_INSTANCE_NS::make_context(context, &run->spellContext);
  lingu::LINGU_INSTANCE_NS::take_beginnings(context, &run->spellContext, &run->spell);
  lingu::LINGU_INSTANCE_NS::make_state(*run);
  state->spell = &run->spell;
  state->spellContext = &run->spellContext;
  RFmakeExpansions(context, &run->expansions);
  const RfExpansions* callerExpansions = state->expansions;
  state->expansions = &run->expansions;
  state->requestCode = lingu::LINGU_INSTANCE_NS::kCorrectionRequest;
  state->cancelled = 0;
  CorrectionRun* outer = lingu::LINGU_INSTANCE_NS::activeRun;
  lingu::LINGU_INSTANCE_NS::activeRun = run;
  int32_t answer = run->spellContext.passTable != nullptr
                       ? SFcorrec(word, flags, &run->spellContext, &run->spell)
                       : 0;
  lingu::LINGU_INSTANCE_NS::activeRun = outer;
  // A cancel ends the passes like the last one.
  if (state->cancelled != 0) {
    if (run->spell.passNumber >= 0) run->spell.passNumber = static_cast<int8_t>(run->spellContext.passCount);
    answer = 0;
  }
  lingu::LINGU_INSTANCE_NS::take_back(*run);
  state->expansions = callerExpansions;
  delete run;
  if (answer != 0) return 1;
  return state->listWords > 0 ? 2 : 0;
}

int32_t RFcorsrt(const unsigned char* word, int16_t first, int16_t last, RfContext* context,
                 RfState* state) {
  if (word == nullptr || context == nullptr || state == nullptr) return 10;
  if (state->listText == nullptr || state->listOffsets == nullptr) return 10;
  auto* run = new (std::nothrow) CorrectionRun{};
  if (run == nullptr) return 10;
  run->context = context;
  run->state = state;
  lingu::LINGU_INSTANCE_NS::make_context(context, &run->spellContext);
  lingu::LINGU_INSTANCE_NS::make_state(*run);
  if (first < 0) first = 0;
  if (last >= state->listWords) last = static_cast<int16_t>(state->listWords - 1);
  if (first <= last) SFcorsrt(word, first, last, &run->spellContext, &run->spell);
  delete run;
  return 10;
}
