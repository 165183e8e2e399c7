// Synonym-ring databases: the entries' index words become rings.
#include <map>

#include "tools/lingu-build/thesaurus_data.h"

namespace lingu::build {

void make_rings(ThesaurusData& data) {
  std::vector<ThesaurusIndexEntry> members;
  std::map<uint32_t, uint32_t> placed;  // ring -> members so far
  for (const ThesaurusIndexEntry& e : data.index) {
    if (e.entry == 0) continue;  // forms name a base, not a ring
    ThesaurusIndexEntry m;
    m.word = e.word;
    m.usage = e.usage;
    m.ring = e.entry;
    m.ringOrder = placed[e.entry]++;
    m.rank = e.entry;
    m.hasBase = true;  // the base data carry the label code
    m.base = e.word;
    m.baseCode = e.usage;
    m.pos = e.usage;
    members.push_back(m);
  }
  data.index = std::move(members);
  data.rings = true;
  data.baseData = true;
  data.layout2 = true;
  data.toc.clear();
  // Entry numbers are index numbers; the entries themselves have no text.
  data.entries.assign(data.index.size(), std::string());
}

}  // namespace lingu::build
