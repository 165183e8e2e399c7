// The divider rules: a letter trie read from the end of the word whose nodes
// carry the actions that cut an ending off. Loading checks every index
// against its table, so the walk never leaves the tables it was given.
#include <cstdlib>
#include <cstring>

#include "engine/support/byte_order.h"
#include "engine/support/files.h"
#include "modules/finnish/morfo_context.h"

namespace lingu::finnish {
namespace {

// Fills and frees the divider tables of a MorfoContext and gives the search two small helpers.
// GetJaotin reads six counts, sizes and allocates the tables from them, then takes the section
// record by record, refusing the first index or set size that does not fit; read_set does this for
// the sets, whose first word is a length. The loops must keep the order of the tables in the file.
// A load first frees what the context holds, so its table pointers must be null or owned
// beforehand.
template <size_t N>
bool read_set(SectionReader* r, std::array<uint16_t, N>* out, int maxWords) {
  const unsigned char* p = section_take(r, 2 * N);
  if (p == nullptr) return false;
  for (size_t k = 0; k < N; ++k) (*out)[k] = read_le16(p + 2 * k);
  return (*out)[0] <= maxWords;
}

void free_divider(MorfoContext* c) {
  std::free(c->dividerNodes);
  std::free(c->dividerActions);
  std::free(c->dividerFeatures);
  std::free(c->dividerLetterSets);
  std::free(c->dividerContinuations);
  std::free(c->dividerNodeSets);
  std::free(c->jaotinPool);
  c->dividerNodes = nullptr;
  c->dividerActions = nullptr;
  c->dividerFeatures = nullptr;
  c->dividerLetterSets = nullptr;
  c->dividerContinuations = nullptr;
  c->dividerNodeSets = nullptr;
  c->jaotinPool = nullptr;
  for (auto& s : c->jaotinSlots) s = nullptr;
}

}  // namespace

int GetJaotin(uint8_t* nodes, uint8_t* actions, MorfoContext* c) {
  free_divider(c);
  if (Skipheader(c->lexFile) == 0) return 0;
  uint8_t n[6];
  for (int i = 0; i < 6; ++i) {
    uint32_t got = 0;
    if (SLFRead(c->lexFile, 1, &n[i], &got) != 0 || got != 1) return 0;
  }
  std::memcpy(c->dividerCounts, n, 6);
  *nodes = n[0];
  *actions = n[1];
  // Node 1 is the root, so fewer than two nodes cannot work. An empty set table would put even
  // index 0 out of range, while zero actions are allowed.
  if (n[0] < 2 || n[2] == 0 || n[3] == 0 || n[4] == 0 || n[5] == 0) return 0;
  // The weights are the record sizes in the file: counts 2, 1, 1, 1, 1, 1 give 62 + 8 + 16 + 8 +
  // 10 + 10 = 114 bytes.
  const uint32_t length = 31u * n[0] + 8u * n[1] + 16u * n[2] + 8u * n[3] + 10u * n[4] + 10u * n[5];
  c->dividerNodes = static_cast<DividerNode*>(std::calloc(n[0], sizeof(DividerNode)));
  // The spare entry keeps the request above zero bytes, for which calloc may return null, and
  // backs action index 0 when there are no actions.
  c->dividerActions = static_cast<DividerAction*>(std::calloc(n[1] + 1u, sizeof(DividerAction)));
  c->dividerFeatures = static_cast<Set16*>(std::calloc(n[2], sizeof(Set16)));
  c->dividerLetterSets = static_cast<Set8*>(std::calloc(n[3], sizeof(Set8)));
  c->dividerContinuations = static_cast<std::array<uint16_t, 5>*>(std::calloc(n[4], sizeof(std::array<uint16_t, 5>)));
  c->dividerNodeSets = static_cast<std::array<uint16_t, 5>*>(std::calloc(n[5], sizeof(std::array<uint16_t, 5>)));
  c->jaotinPool = static_cast<JaotinState*>(std::calloc(31, sizeof(JaotinState)));
  // From here on a failure leaves the tables allocated; the next load or CloseJaotin frees them.
  if (c->dividerNodes == nullptr || c->dividerActions == nullptr || c->dividerFeatures == nullptr ||
      c->dividerLetterSets == nullptr || c->dividerContinuations == nullptr || c->dividerNodeSets == nullptr ||
      c->jaotinPool == nullptr)
    return 0;
  SectionReader r{};
  if (!section_begin(&r, c->lexFile, length)) return 0;
  for (int i = 0; i < n[0]; ++i) {
    const unsigned char* p = section_take(&r, 31);
    if (p == nullptr) return 0;
    std::memcpy(c->dividerNodes[i].bytes, p, 31);
    // Byte 0 is an action index, where 0 passes even without actions; bytes 29 and 30 select node
    // sets, and bytes 1 to 28 are node indexes.
    if (p[0] > n[1] || (p[0] != 0 && p[0] >= n[1]) || p[29] >= n[5] || p[30] >= n[5]) return 0;
    for (int k = 1; k <= 28; ++k)
      if (p[k] >= n[0]) return 0;
  }
  for (int i = 0; i < n[1]; ++i) {
    const unsigned char* p = section_take(&r, 8);
    if (p == nullptr) return 0;
    DividerAction& a = c->dividerActions[i];
    a.condition = p[0];
    a.letters1 = p[1];
    a.letters2 = p[2];
    a.continuation = p[3];
    a.features = p[4];
    a.kind = read_le16(p + 5);
    a.next = p[7];
    if (a.condition >= n[4] || a.letters1 >= n[3] || a.letters2 >= n[3] || a.continuation >= n[4] ||
        a.features >= n[2] || a.next >= n[1])
      return 0;
  }
  for (int i = 0; i < n[2]; ++i)
    if (!read_set(&r, &c->dividerFeatures[i], 7)) return 0;
  for (int i = 0; i < n[3]; ++i)
    if (!read_set(&r, &c->dividerLetterSets[i], 3)) return 0;
  for (int i = 0; i < n[4]; ++i)
    if (!read_set(&r, &c->dividerContinuations[i], 4)) return 0;
  for (int i = 0; i < n[5]; ++i)
    if (!read_set(&r, &c->dividerNodeSets[i], 4)) return 0;
  c->rootNode = 1;
  c->jaotinSlots[0] = nullptr;
  // Slot 0 stays null and slot i points to pool record i - 1, so records count from 1.
  for (int i = 1; i <= 31; ++i) c->jaotinSlots[i] = &c->jaotinPool[i - 1];
  return 1;
}

void CloseJaotin(MorfoContext* c) { free_divider(c); }

int MakeJaotinRecord(MorfoContext* c) {
  // The newest record is jaotinBase[jaotinCount], so the test must come before the increment: slot
  // 31 is the last one.
  if (c->jaotinBase + c->jaotinCount >= &c->jaotinSlots[31]) {
    MorfoError("Jaotin overflow");
    c->overflow = 1;
    return 0;
  }
  ++c->jaotinCount;
  return 1;
}

// Gives the length of the part before the first marked position, counted from 1. With length 6 and
// position 4 marked it returns 3; with no mark up to length it returns length itself.
uint8_t FindStemBoundary(const Set* positions, int length) {
  int p = 1;
  while (p <= length && !has_member(positions, p)) ++p;
  return static_cast<uint8_t>(p - 1);
}

}  // namespace lingu::finnish
