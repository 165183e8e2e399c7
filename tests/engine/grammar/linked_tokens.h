// Hand-made tokens of one sentence: their texts and the blanks after them,
// numbered, linked both ways and given their offsets in the sentence.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/proof/token_node.h"

namespace lingu::test {

struct LinkedTokens {
  std::vector<TokenNode> nodes;
  std::vector<std::string> texts, trails;
  LinkedTokens(std::initializer_list<std::pair<const char*, const char*>> list) {
    nodes.resize(list.size());
    texts.reserve(list.size());
    trails.reserve(list.size());
    int16_t offset = 0;
    size_t k = 0;
    for (const auto& [text, trail] : list) {
      texts.emplace_back(text);
      trails.emplace_back(trail);
      TokenNode& t = nodes[k];
      t.number = static_cast<uint16_t>(k);
      t.text = t.normText = reinterpret_cast<unsigned char*>(texts.back().data());
      t.length = static_cast<uint16_t>(texts.back().size());
      t.offset = offset;
      if (!trails.back().empty()) {
        t.trail = reinterpret_cast<unsigned char*>(trails.back().data());
        t.trailLength = static_cast<uint16_t>(trails.back().size());
      }
      offset = static_cast<int16_t>(offset + t.length + t.trailLength);
      if (k > 0) {
        t.prev = &nodes[k - 1];
        nodes[k - 1].next = &t;
      }
      ++k;
    }
  }
};

}  // namespace lingu::test
