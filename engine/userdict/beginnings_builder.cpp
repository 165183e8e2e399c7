/*
 * Turns a file of four-byte beginnings into a compact table. Each beginning is split into a lead
 * pair and a tail pair. A first pass counts the tail pairs, sort_fr moves the frequent ones to the
 * front, and a second pass writes each tail as a one-byte code or, when it has none, as 255 and
 * its two letters. The lead pairs, their start positions and the pair table follow that stream,
 * and the header tells where. PDngrams does the file work around build_beginnings.
 */
#include "engine/userdict/beginnings_builder.h"

#include <cstring>

#include "engine/support/byte_order.h"
#include "engine/support/files.h"
#include "engine/userdict/compiler_files.h"
#include "engine/userdict/compressed_format.h"
#include "engine/userdict/records.h"

namespace lingu::LINGU_INSTANCE_NS {
namespace {

struct Pair {
  unsigned char a;
  unsigned char b;
  bool operator==(const Pair& o) const { return a == o.a && b == o.b; }
};

// Sorts pairs 1 to count (index 0 unused) by falling count, a Shell sort
// that never exchanges pairs of equal count.
void sort_fr(int count, std::vector<int32_t>& counts, std::vector<Pair>& pairs) {
  for (int gap = count / 2; gap != 0; gap /= 2) {
    // Pairs of equal count can still change places with each other through a wider gap: counts 1,
    // 1, 5, 1 start with gap 2, which swaps the first and third and puts the first pair behind the
    // second. The codes of such pairs thus depend on this exact sequence of steps.
    for (int i = 1; i <= count - gap; ++i) {
      for (int j = i; j >= 1 && counts[j] < counts[j + gap]; j -= gap) {
        std::swap(counts[j], counts[j + gap]);
        std::swap(pairs[j], pairs[j + gap]);
      }
    }
  }
}

}  // namespace

int32_t build_beginnings(const unsigned char* beginnings, uint32_t count,
                         std::vector<unsigned char>* table) {
  // Positions 1 to M, the end mark last.
  const uint32_t m = count + 1;
  std::vector<unsigned char> letters(4u * (m + 1), 0);
  for (uint32_t p = 1; p <= count; ++p) std::memcpy(&letters[4 * p], beginnings + 4 * (p - 1), 4);
  // The end mark is coded like a beginning and gets a lead pair of its own, so even an empty input
  // yields one entry.
  std::memset(&letters[4 * m], 255, 4);
  auto at = [&](uint32_t p, int k) { return letters[4 * p + static_cast<uint32_t>(k)]; };

  // Lead pairs and the tail pairs as coded, with their counts.
  std::vector<Pair> tails(2);
  std::vector<int32_t> tailCounts(2, 0);
  tails[1] = {at(1, 2), at(1, 3)};
  tailCounts[1] = 1;
  Pair lastLead{at(1, 0), at(1, 1)};
  for (uint32_t p = 2; p <= m; ++p) {
    Pair tail{at(p, 2), at(p, 3)};
    if (at(p, 0) == lastLead.a && at(p, 1) == lastLead.b) {
      // Under an unchanged lead, 0 stands for "same letter as in the entry before": "abce" after
      // "abcd" is counted as 0, e. The comparison uses the full letters, not the shortened ones.
      // The second pass must shorten in the same way, or its lookup would miss the pairs counted
      // here.
      if (tail.a == at(p - 1, 2)) tail.a = 0;
      if (tail.b == at(p - 1, 3)) tail.b = 0;
    } else {
      lastLead = {at(p, 0), at(p, 1)};
    }
    size_t k = 1;
    while (k < tails.size() && !(tails[k] == tail)) ++k;
    if (k < tails.size()) {
      ++tailCounts[k];
    } else {
      tails.push_back(tail);
      tailCounts.push_back(1);
    }
  }
  const int pairCount = static_cast<int>(tails.size()) - 1;
  tails.push_back({0, 0});
  tailCounts.push_back(0);
  sort_fr(pairCount, tailCounts, tails);
  // Codes are 1 to 254: 0 means "no code" in the search below and 255 introduces a tail that is
  // spelled out.
  const int codes = pairCount < 254 ? pairCount : 254;

  // The tail stream from offset 16, and each lead pair's first entry.
  std::vector<unsigned char>& out = *table;
  // Room for the header, whose first eight bytes are filled in at the end, once the positions are
  // known.
  out.assign(16, 0);
  std::vector<Pair> leads;
  std::vector<uint32_t> starts;
  Pair current{' ', ' '};
  for (uint32_t p = 1; p <= m; ++p) {
    Pair tail{at(p, 2), at(p, 3)};
    const bool newLead = !(at(p, 0) == current.a && at(p, 1) == current.b);
    if (!newLead) {
      if (tail.a == at(p - 1, 2)) tail.a = 0;
      if (tail.b == at(p - 1, 3)) tail.b = 0;
    } else {
      current = {at(p, 0), at(p, 1)};
      leads.push_back(current);
      // Positions count from 1 and are taken before the entry is written, so the first lead
      // recorded on an otherwise empty stream starts at 17.
      starts.push_back(static_cast<uint32_t>(out.size()) + 1);
    }
    int code = 0;
    for (int k = 1; k <= codes; ++k) {
      if (tails[static_cast<size_t>(k)] == tail) {
        code = k;
        break;
      }
    }
    if (code != 0) {
      out.push_back(static_cast<unsigned char>(code));
    } else {
      out.push_back(255);
      out.push_back(tail.a);
      out.push_back(tail.b);
    }
    if (out.size() > lingu::sd::kMaxBeginningTable) return kPdStoreFull;
  }
  // Lead arrays, then the pair table.
  const uint32_t n = static_cast<uint32_t>(leads.size());
  const uint32_t a = static_cast<uint32_t>(out.size()) + 1;
  // Four arrays of `n` bytes lie between `a` and `b`: both lead letters, then the high and the low
  // bytes of the starts. With a stream ending at size 100 and two leads, `a` is 101 and `b` is
  // 109.
  const uint32_t b = a + 4 * n;
  if (b + 510 > lingu::sd::kMaxBeginningTable) return kPdStoreFull;
  for (const Pair& l : leads) out.push_back(l.a);
  for (const Pair& l : leads) out.push_back(l.b);
  for (uint32_t s : starts) out.push_back(static_cast<unsigned char>(s >> 8));
  for (uint32_t s : starts) out.push_back(static_cast<unsigned char>(s));
  // Unused places are filled with 0, which keeps the table at its fixed size. Pairs 255 and 256
  // are listed if they exist, although the stream spells them out.
  for (int k = 1; k <= 256; ++k) out.push_back(k <= pairCount ? tails[static_cast<size_t>(k)].a : 0);
  for (int k = 1; k <= 256; ++k) out.push_back(k <= pairCount ? tails[static_cast<size_t>(k)].b : 0);
  write_be16(&out[0], static_cast<uint16_t>(a));
  write_be16(&out[2], static_cast<uint16_t>(n));
  write_be16(&out[4], static_cast<uint16_t>(b));
  write_be16(&out[6], static_cast<uint16_t>(b + 511));
  // The table's last byte (the second letter of pair 256) is not written.
  out.resize(b + 510);
  return 0;
}

}  // namespace lingu::LINGU_INSTANCE_NS

using namespace lingu;
using namespace lingu::LINGU_INSTANCE_NS;

int32_t PDngrams(const char* dir, const char* beginningsName, const char* outDir,
                 const char* tableName) {
  int32_t in = -1;
  if (SLOpen(dir, beginningsName, &in, kSlOpenReadOnly) != 0 || in < 0) return kPdOpenFailed;
  std::vector<unsigned char> beginnings;
  unsigned char piece[4096];
  uint32_t carry = 0;
  for (;;) {
    uint32_t got = 0;
    if (SLFRead(in, sizeof piece - carry, piece + carry, &got) != 0 || got == 0) break;
    const uint32_t have = carry + got;
    // A read may end inside a beginning: 4093 bytes give 4092 whole ones and a carry of 1, which
    // moves to the front of the buffer for the next read. One to three bytes left at the end of
    // the file are dropped.
    const uint32_t whole = have - have % 4;
    beginnings.insert(beginnings.end(), piece, piece + whole);
    carry = have - whole;
    std::memmove(piece, piece + whole, carry);
  }
  SLClose(in);
  std::vector<unsigned char> table;
  const int32_t built =
      build_beginnings(beginnings.data(), static_cast<uint32_t>(beginnings.size() / 4), &table);
  if (built != 0) return built;
  int32_t out = -1;
  // Opened only after the table has been built, because truncation would otherwise destroy an
  // existing file when the build fails.
  if (SLOpen(outDir, tableName, &out, kSlOpenReadWrite | kSlOpenCreate | kSlOpenTruncate) != 0 ||
      out < 0)
    return kPdOpenFailed;
  const bool written = write_all(out, table.data(), static_cast<uint32_t>(table.size()));
  // Closed even when the write failed, and its result counts as well, since an error may show up
  // only on closing.
  const bool closed = SLClose(out) == 0;
  return written && closed ? 0 : kPdWriteFailed;
}
