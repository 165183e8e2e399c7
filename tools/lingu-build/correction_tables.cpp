/*
 * Turns a lexicon's stored words and the parsed correction sources into the byte layouts of its
 * correction sections. The words are first cut to four-byte beginnings, sorted and made distinct,
 * and then packed, because the packing codes a beginning by its difference from the one before it.
 * The pass, fragment and fixed-correction builders depend neither on the words nor on one another.
 * make_correction_sections runs all of them and collects the results. Too many passes or
 * fragments, or a table too long for 16-bit positions, end in std::runtime_error.
 */
#include "tools/lingu-build/correction_tables.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "engine/support/byte_order.h"

namespace lingu::build {
namespace {

constexpr int kPairCodes = 254;          // tail pair codes 1 to 254; 255 escapes
constexpr unsigned char kEndMark = 0xFF; // the end mark's letters

using Pair = std::array<unsigned char, 2>;

}  // namespace

std::vector<Beginning> word_beginnings(const std::vector<std::string>& storedWords) {
  std::vector<Beginning> out;
  out.reserve(storedWords.size());
  for (const std::string& w : storedWords) {
    if (w.empty()) continue;
    // Short words keep these blanks, so "at" becomes "at" plus two blanks and equals the beginning
    // of no longer word made of letters.
    Beginning b{' ', ' ', ' ', ' '};
    for (std::size_t k = 0; k < 4 && k < w.size(); ++k) b[k] = static_cast<unsigned char>(w[k]);
    // The lead pair of the end mark cannot begin a word.
    if (b[0] == kEndMark && b[1] == kEndMark) continue;
    out.push_back(b);
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

std::vector<unsigned char> word_beginning_table(const std::vector<Beginning>& beginnings,
                                                bool omitLastByte) {
  // Positions: the beginnings and the end mark.
  std::vector<Beginning> all = beginnings;
  // The end mark sorts after every beginning that word_beginnings lets through, so the list stays
  // ascending. It also forms a lead pair of its own, which makes the table valid even for an empty
  // list.
  all.push_back({kEndMark, kEndMark, kEndMark, kEndMark});

  // The tail of each position as coded: a letter equal to the same letter of
  // the previous beginning of the same lead pair is written 0.
  std::vector<Pair> tails(all.size());
  std::vector<bool> newLead(all.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    bool sameLead = i > 0 && all[i][0] == all[i - 1][0] && all[i][1] == all[i - 1][1];
    newLead[i] = !sameLead;
    Pair t{all[i][2], all[i][3]};
    // The comparison uses the plain letters of the previous position, not its coded tail. After
    // "comm", "comp" is coded as 0 and 'p', and a following "comt" as 0 and 't'.
    if (sameLead) {
      if (t[0] == all[i - 1][2]) t[0] = 0;
      if (t[1] == all[i - 1][3]) t[1] = 0;
    }
    tails[i] = t;
  }

  // The most frequent coded tails get the one-byte codes, the most frequent
  // first; equal counts keep the order in which the tails first appear.
  std::map<Pair, std::size_t> firstSeen;
  std::map<Pair, std::size_t> counts;
  for (std::size_t i = 0; i < tails.size(); ++i) {
    firstSeen.emplace(tails[i], i);
    ++counts[tails[i]];
  }
  std::vector<Pair> ranked;
  for (const auto& [pair, n] : counts) ranked.push_back(pair);
  // No two tails share a first position, so this order is total and the same input gives the same
  // codes on each run.
  std::stable_sort(ranked.begin(), ranked.end(), [&](const Pair& a, const Pair& b) {
    if (counts[a] != counts[b]) return counts[a] > counts[b];
    return firstSeen[a] < firstSeen[b];
  });
  if (ranked.size() > static_cast<std::size_t>(kPairCodes)) ranked.resize(kPairCodes);
  std::map<Pair, int> codeOf;
  for (std::size_t k = 0; k < ranked.size(); ++k) codeOf[ranked[k]] = static_cast<int>(k) + 1;

  // Tail stream from offset 16; each lead pair's start counted from 1.
  std::vector<unsigned char> table(16, 0);
  std::vector<Pair> leads;
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (newLead[i]) {
      leads.push_back({all[i][0], all[i][1]});
      // The 16 header bytes are already in place, so the first lead pair starts at position 17.
      starts.push_back(table.size() + 1);
    }
    auto it = codeOf.find(tails[i]);
    if (it != codeOf.end()) {
      table.push_back(static_cast<unsigned char>(it->second));
    } else {
      table.push_back(255);
      table.push_back(tails[i][0]);
      table.push_back(tails[i][1]);
    }
  }
  const std::size_t n = leads.size();
  const std::size_t a = table.size() + 1;  // position of the lead letters, from 1
  // Four arrays of n bytes lie between a and b: first letters, second letters, high bytes and low
  // bytes of the starts. With no beginnings, the stream is one code byte, so a is 18, n is 1 and b
  // is 22.
  const std::size_t b = a + 4 * n;         // position of the pair table, from 1
  for (const Pair& l : leads) table.push_back(l[0]);
  for (const Pair& l : leads) table.push_back(l[1]);
  for (std::size_t s : starts) table.push_back(static_cast<unsigned char>(s >> 8));
  for (std::size_t s : starts) table.push_back(static_cast<unsigned char>(s & 0xFF));
  std::vector<unsigned char> pairFirst(256, 0);
  std::vector<unsigned char> pairSecond(256, 0);
  for (std::size_t k = 0; k < ranked.size(); ++k) {
    pairFirst[k] = ranked[k][0];
    pairSecond[k] = ranked[k][1];
  }
  table.insert(table.end(), pairFirst.begin(), pairFirst.end());
  table.insert(table.end(), pairSecond.begin(), pairSecond.end());
  // The dropped byte is the second letter for index 255, which is 0 because at most 254 pairs are
  // ranked. The header's last position below still counts it.
  if (omitLastByte) table.pop_back();
  // The starts were split into bytes before this test, but each lies below b, so passing it proves
  // that they fitted too.
  if (b + 511 > 0xFFFF || table.size() > 0xFFFF || n > 0xFFFF)
    throw std::runtime_error("the word-beginning table outgrows its 16-bit positions (" +
                             std::to_string(table.size()) + " bytes)");
  write_be16(&table[0], static_cast<uint16_t>(a));
  write_be16(&table[2], static_cast<uint16_t>(n));
  write_be16(&table[4], static_cast<uint16_t>(b));
  write_be16(&table[6], static_cast<uint16_t>(b + 511));
  return table;
}

std::vector<unsigned char> pass_table(const std::vector<CorrectionPass>& passes) {
  const std::size_t n = passes.size();
  if (n > 127) throw std::runtime_error("more than 127 correction passes");
  // Stored by row, not by pass: row r of pass p is at r * n + p. With 3 passes, limits[1] of pass
  // 2 is at (2 + 1) * 3 + 2 = 11. Row 12 is left at 0.
  std::vector<unsigned char> rows(13 * n, 0);
  for (std::size_t p = 0; p < n; ++p) {
    const CorrectionPass& c = passes[p];
    rows[0 * n + p] = c.endingLevel;
    rows[1 * n + p] = c.method;
    for (int k = 0; k < 5; ++k) rows[(2 + k) * n + p] = c.limits[k];
    for (int k = 0; k < 4; ++k) rows[(7 + k) * n + p] = c.keyBudgets[k];
    rows[11 * n + p] = c.shortWords ? 1 : 0;
  }
  return rows;
}

void fragment_table(const std::vector<CorrectionFragment>& fragments,
                    std::vector<unsigned char>& records, std::vector<unsigned char>& places) {
  records.clear();
  places.clear();
  if (fragments.empty()) return;
  // A record index is one byte, 255 ends a match list, record 0 is never matched.
  if (fragments.size() > 254) throw std::runtime_error("more than 254 fragment records");
  // Pads or cuts a text to the four bytes of a record field; the sort uses the same form, so texts
  // that differ after the fourth byte count as equal and keep their source order.
  auto field = [](const std::string& text) {
    std::array<unsigned char, 4> f{' ', ' ', ' ', ' '};
    for (std::size_t k = 0; k < text.size() && k < 4; ++k) f[k] = static_cast<unsigned char>(text[k]);
    return f;
  };
  std::vector<std::size_t> order(fragments.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
    return field(fragments[x].fragment) < field(fragments[y].fragment);
  });
  // The blank record shifts the numbering: places[i] belongs to record i + 1, and 254 fragments
  // fill the indices 1 to 254.
  records.assign(8, ' ');
  for (std::size_t i : order) {
    auto f = field(fragments[i].fragment);
    auto r = field(fragments[i].replacement);
    records.insert(records.end(), f.begin(), f.end());
    records.insert(records.end(), r.begin(), r.end());
    places.push_back(fragments[i].places);
  }
}

std::vector<unsigned char> fixed_correction_list(const std::vector<FixedCorrection>& fixed) {
  std::vector<unsigned char> list;
  // Entries keep the source order. Replacing "teh" by "the" takes 3 + 1 + 3 + 1 = 8 bytes.
  for (const FixedCorrection& c : fixed) {
    list.insert(list.end(), c.misspelling.begin(), c.misspelling.end());
    list.push_back(0);
    list.insert(list.end(), c.replacement.begin(), c.replacement.end());
    list.push_back(0);
  }
  if (list.size() > 0xFFFF)
    throw std::runtime_error("the fixed-correction list outgrows its 16-bit size");
  return list;
}

CorrectionSections make_correction_sections(const CorrectionSources& sources,
                                            const std::vector<std::string>& storedWords) {
  CorrectionSections s;
  std::vector<Beginning> beginnings = word_beginnings(storedWords);
  s.beginnings = beginnings.size();
  s.wordBeginnings = word_beginning_table(beginnings);
  // Taken back from the header that word_beginning_table has just written, so it counts the end
  // mark, while s.beginnings does not.
  s.leadPairs = read_be16(&s.wordBeginnings[2]);
  s.passes = pass_table(sources.passes);
  fragment_table(sources.fragments, s.fragments, s.places);
  s.fixedCorrections = fixed_correction_list(sources.fixed);
  return s;
}

}  // namespace lingu::build
