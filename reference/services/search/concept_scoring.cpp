// REconqry: the occurrences of every prepared term gathered from the
// full-text index into one table with inverse-frequency term weights
// (function 570), then one walk over the sorted table that scores each
// entry by how close its occurrences of different terms stand (580).
#include <algorithm>
#include <cmath>
#include <set>

#include "engine/spell/word_index.h"
#include "reference/core/registries.h"
#include "reference/core/toc.h"
#include "reference/services/search/concept_query.h"
#include "reference/services/search/index_context.h"

namespace lingu::reference::concept_query {

namespace {

constexpr uint16_t kModSearchEval = 180;
constexpr std::size_t kPositions = 8192;  // positions have 13 bits
// With more terms than this the same-position windows are left out: `best` stays 0 and an entry's
// score comes from the term sums alone.
constexpr std::size_t kMostWindowTerms = 20;
constexpr std::size_t kMostResults = 50;

// A place of 57349 is 3 * 16384 + 8192 + 5: entry 3, position 5, flag set. The position mask
// leaves the flag out, so flagged and plain hits at one position sort and compare as equal
// positions.
uint32_t entry_of(const Hit& h) { return h.place / 16384; }
uint16_t position_of(const Hit& h) { return h.place & 0x1FFF; }
bool flagged(const Hit& h) { return (h.place & 0x2000) != 0; }

// Fills `hits`, `entryCounts` and `termWeights` for the terms already in the state. Once the
// database is awake, every way out has to put it to sleep again, which is why errors go through
// `fail`. Finding no hit is a warning, not an error.
int32_t collect(RE_concept_blk* block, ConceptState* state) {
  RE_err_rec* err = block->err;
  RE_rdb* rdb = nullptr;
  RE_vdb* vdb = nullptr;
  const int16_t handle = block->database->handleId;
  if (REWakeDatabase(handle, kModeScan, &rdb, &vdb, err) != 0) {
    REErrAPI(err, kReError, kErrWake, kModSearchEval);
    return kReError;
  }
  auto fail = [&](int16_t code) {
    if (code != 0) REErrAPI(err, kReError, code, kModSearchEval);
    RESleepDatabase(handle, 0, err);
    return kReError;
  };
  // The search block must carry the stamp of the database now open, or the collection stops before
  // the state is touched.
  if (block->search->stamp != rdb->stamp) return fail(kErrStamp);
  RfContext context{};
  if (!rdb->searchIndex || !search::index_decoding_context(rdb, &context)) return fail(-213);
  state->hits.clear();
  // These tables and `Hit::term` share one index, the term's place in `terms`. A term skipped
  // below keeps weight 0, which scoring takes as unweighted.
  state->entryCounts.assign(state->terms.size(), 0);
  state->termWeights.assign(state->terms.size(), 0.0f);
  std::vector<RfSense> senses(kMaxHits);
  std::vector<unsigned char> buffer(context.blockSize);
  const float entries = static_cast<float>(rdb->entryCount);
  for (std::size_t t = 0; t < state->terms.size(); ++t) {
    const std::string& text = state->terms[t].text;
    if (text.empty() || text.size() > 63 || state->hits.size() >= kMaxHits) continue;
    RfState s{};
    s.requestCode = 3;
    s.decoderKind = 1;
    s.blockBuffer = buffer.data();
    s.heldBlock = -1;
    s.batchTop = -1;
    s.markValue = 3;
    s.senseList = senses.data();
    // The decoder is offered only the room left, so that all terms together stay within kMaxHits.
    // Terms early in the list therefore have first call on the space.
    s.senseCapacity = static_cast<uint32_t>(kMaxHits - state->hits.size());
    s.senseTag = static_cast<uint32_t>(t);
    const auto* w = reinterpret_cast<const unsigned char*>(text.c_str());
    uint16_t count = 0;
    int16_t first = RFbisrch(w, 0, static_cast<int16_t>(text.size() - 1), &count, &context);
    // Any answer but 10 leaves the term without hits and with weight 0; the query goes on with the
    // next term.
    if (RFdecode(w, static_cast<int16_t>(text.size()), first, static_cast<int16_t>(count), &context,
                 &s) != 10)
      continue;
    // Distinct entries are counted, not occurrences: a term found five times in one entry adds 1
    // to `n`.
    std::set<uint32_t> holding;
    for (uint32_t i = 0; i < s.senseCount; ++i) {
      const uint32_t entry = senses[i].value / 16384;
      if (entry < 1 || entry > static_cast<uint32_t>(rdb->entryCount) || REtoclix(vdb, entry) != 0) continue;
      state->hits.push_back({senses[i].value, static_cast<uint16_t>(t)});
      holding.insert(entry);
    }
    const std::size_t n = holding.size();
    state->entryCounts[t] = static_cast<uint16_t>(std::min<std::size_t>(n, 0xFFFF));
    if (n != 0) {
      const float quotient = entries / static_cast<float>(n);
      // Dividing by ln 2 gives the base-2 logarithm. With 1000 entries, a term held by 125 of them
      // weighs log2(8), about 3; a term held by all of them weighs 0 and so drops out of the
      // scoring.
      state->termWeights[t] = static_cast<float>(std::log(static_cast<double>(quotient)) / 0.693147);
    }
  }
  RESleepDatabase(handle, 0, err);
  return state->hits.empty() ? kReWarning : kReOk;
}

}  // namespace

// Takes the hits by value because it sorts them. Each run of hits with the same entry number is
// then scored alone, from three parts: a closeness sum per term, the best single position, and a
// damping by the number of hits.
std::vector<std::pair<uint32_t, float>> score_entries(std::vector<Hit> hits,
                                                     const std::vector<float>& w,
                                                     const std::vector<float>& q, std::size_t most,
                                                     RE_progress_fn progress, bool* stopped) {
  *stopped = false;
  std::vector<std::pair<uint32_t, float>> results;
  const std::size_t terms = w.size();
  if (terms == 0) return results;
  auto weight = [&](uint16_t t) { return t < terms ? w[t] : 0.0f; };
  auto query = [&](uint16_t t) { return t < q.size() ? q[t] : 0.0f; };
  // Sorted by entry, position, term, then the whole place.
  std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
    if (entry_of(a) != entry_of(b)) return entry_of(a) < entry_of(b);
    if (position_of(a) != position_of(b)) return position_of(a) < position_of(b);
    if (a.term != b.term) return a.term < b.term;
    return a.place < b.place;
  });
  if (progress != nullptr && progress(1, 2) != 0) {
    *stopped = true;
    return results;
  }
  // Q sums the squared query weight times the size of the term weight. Final scores are divided by
  // its square root, which evens out long and short queries.
  float Q = 0.0f;
  int nz = 0;
  for (std::size_t t = 0; t < terms; ++t) {
    Q += query(static_cast<uint16_t>(t)) * query(static_cast<uint16_t>(t)) * std::fabs(w[t]);
    if (w[t] != 0.0f) ++nz;
  }
  std::vector<uint16_t> counts(kPositions, 0);
  std::vector<float> sum(terms, 0.0f), window(terms, 0.0f), smallest(terms, 10000.0f);
  const bool windows = terms <= kMostWindowTerms;
  for (std::size_t b = 0; b < hits.size();) {
    std::size_t e = b;
    while (e < hits.size() && entry_of(hits[e]) == entry_of(hits[b])) ++e;
    // Position counts.
    int lastPosition = -1, lastTerm = -1, unweighted = 0;
    for (std::size_t i = b; i < e; ++i) {
      const Hit& h = hits[i];
      const bool weighted = weight(h.term) != 0.0f;
      if (!weighted) ++unweighted;
      const int p = position_of(h);
      if (p != lastPosition) {
        // The first hit at a position overwrites what an earlier entry left there, so `counts`
        // needs no clearing between entries. It ends as the number of different weighted terms
        // with an unflagged hit at that position. This relies on the sort order.
        counts[static_cast<std::size_t>(p)] = weighted && !flagged(h) ? 1 : 0;
      } else if (weighted && !flagged(h) && h.term != lastTerm) {
        ++counts[static_cast<std::size_t>(p)];
      }
      if (weighted) {
        lastPosition = p;
        lastTerm = h.term;
      }
    }
    for (std::size_t i = b; i < e; ++i) {
      // Only the slots of terms found in this entry are reset, as only those are read for it.
      sum[hits[i].term % terms] = 0.0f;
      window[hits[i].term % terms] = 0.0f;
      smallest[hits[i].term % terms] = 10000.0f;
    }
    float best = 0.0f, running = 0.0f;
    int windowPosition = -1;
    for (std::size_t i = b; i < e; ++i) {
      const Hit& h = hits[i];
      const uint16_t t = h.term;
      const int p = position_of(h);
      const bool weighted = weight(t) != 0.0f;
      if (windows) {
        const bool last = i + 1 == e;
        // Before a hit at a new position is added, the sums gathered at the previous one are
        // folded into `running` and compared with `best`. If the last hit shares its position with
        // the hits before it, `running` is kept, so that the step after the loop can add that
        // hit's own share.
        if ((weighted && p != windowPosition) || last) {
          for (std::size_t k = b; k < e; ++k) {
            // Every term's window sum, once per term.
            const uint16_t u = hits[k].term;
            if (k > b && std::any_of(hits.begin() + static_cast<long>(b), hits.begin() + static_cast<long>(k),
                                     [&](const Hit& x) { return x.term == u; }))
              continue;
            running += std::fabs(weight(u)) * query(u) * window[u % terms];
            window[u % terms] = 0.0f;
          }
          if (running > best) best = running;
          if (!(last && p == windowPosition)) running = 0.0f;
          windowPosition = p;
        }
      }
      if (!weighted) continue;
      // 1000 stands for no neighbour on that side. A neighbour is any weighted hit except the same
      // term at the same position; the same term at another position does count.
      int before = 1000, after = 1000;
      for (std::size_t j = i; j-- > b;) {
        const Hit& x = hits[j];
        if (weight(x.term) == 0.0f || (position_of(x) == p && x.term == t)) continue;
        before = p - position_of(x);
        break;
      }
      for (std::size_t j = i + 1; j < e; ++j) {
        const Hit& x = hits[j];
        if (weight(x.term) == 0.0f || (position_of(x) == p && x.term == t)) continue;
        after = position_of(x) - p;
        break;
      }
      // `f` is the distance plus 1, and a hit adds 1/f. A neighbour two positions away gives f = 3
      // and adds 1/3. Two different terms at one position give f = 1/2 and add 2. A hit with no
      // neighbour gives 1001 and adds about 0.001.
      float f = static_cast<float>(std::min(before, after)) + 1.0f;
      if (f == 1.0f && counts[static_cast<std::size_t>(p)] > 1) f = 1.0f / counts[static_cast<std::size_t>(p)];
      // A flagged hit adds a quarter of what a plain one would.
      if (flagged(h)) f *= 4.0f;
      if (f != 0.0f) {
        const float c = static_cast<float>(1.0 / f);
        sum[t % terms] += c;
        if (windows) window[t % terms] += c;
      }
      smallest[t % terms] = std::min(smallest[t % terms], f);
    }
    {
      const uint16_t t = hits[e - 1].term;
      // The fold runs before a hit is added, so the last hit's share is still waiting in its
      // window and is taken in here.
      const float lastWindow = running + std::fabs(weight(t)) * query(t) * window[t % terms];
      if (lastWindow > best) best = lastWindow;
    }
    float score = 0.0f;
    std::vector<uint16_t> seen;
    for (std::size_t i = b; i < e; ++i)
      if (std::find(seen.begin(), seen.end(), hits[i].term) == seen.end()) seen.push_back(hits[i].term);
    std::sort(seen.begin(), seen.end());
    for (uint16_t t : seen) {
      if (score < 0.0f) break;
      float& s = sum[t % terms];
      // This lifts the term's closest hit to a full 1 while the others keep their fractions. Hits
      // with f of 3 and 5 give 1/3 + 1/5 + 2/3 = 1.2, so a weighted term that is present counts at
      // least 1 however far it stands from the rest.
      if (smallest[t % terms] > 1.0f && s > 0.0f) s += 1.0f - 1.0f / smallest[t % terms];
      const float wt = weight(t);
      if (wt < 0.0f) {
        if (s == 0.0f)
          score = -1.0f;
        else
          score += (-wt) * query(t) * s;
      } else {
        score += wt * s * query(t);
      }
    }
    const int run = static_cast<int>(e - b);
    // The argument comes to the weighted terms of the query plus the weighted hits of the entry.
    // With nz = 3, a run of 5 and one unweighted hit it is 7, and the score is divided by ln 7,
    // about 1.95, so an entry gains less from sheer number of hits.
    const float L = static_cast<float>(std::log(static_cast<double>(nz + 1 + (run - 1) - unweighted)));
    if (score > 0.0f && L != 0.0f) score = (score + best) / L;
    if (score < 0.0f) score = 0.0f;
    // Entries scoring 0 are not listed at all.
    if (score != 0.0f)
      results.emplace_back(entry_of(hits[b]),
                           Q > 0.0f ? static_cast<float>(score / std::sqrt(static_cast<double>(Q))) : 0.0f);
    b = e;
  }
  // Shell sort by score, best first; equal scores keep their entry order.
  const std::size_t n = results.size();
  for (std::size_t gap = n / 2; gap > 0; gap /= 2)
    for (std::size_t i = gap; i < n; ++i)
      for (std::size_t j = i; j >= gap && results[j - gap].second < results[j].second; j -= gap)
        std::swap(results[j - gap], results[j]);
  // A stop at this point discards the finished ranking, so a stopped call yields no results.
  if (progress != nullptr && progress(2, 2) != 0) {
    *stopped = true;
    results.clear();
    return results;
  }
  // The cut has to follow the ranking, or it would keep the lowest entry numbers instead of the
  // best scores.
  if (results.size() > most) results.resize(most);
  return results;
}

// Function 580 works on what 570 left in the state and empties the hits afterwards, so each
// scoring needs a fresh 570 before it.
int32_t REconqry(RE_concept_blk* block, uint16_t function) {
  ConceptState* state = concept_state(block);
  if (state == nullptr) return kReError;
  if (function == 570) return collect(block, state);
  if (function != 580) {
    REErrAPI(block->err, kReError, kErrFunction, kModConceptScore);
    return kReError;
  }
  bool stopped = false;
  auto results = score_entries(state->hits, state->termWeights, state->queryWeights, kMostResults,
                               block->database->progress, &stopped);
  block->resultCount = static_cast<uint16_t>(results.size());
  // Only the entry numbers reach the block, in ranked order; the scores are dropped here.
  for (std::size_t i = 0; i < results.size(); ++i) block->results[i] = results[i].first;
  if (block->search != nullptr) block->search->count = block->resultCount;
  state->hits.clear();
  return stopped ? kReError : kReOk;
}

}  // namespace lingu::reference::concept_query
