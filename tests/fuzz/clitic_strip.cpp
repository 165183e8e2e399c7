// Clitic stripping for thesaurus queries over any word: the forms fit the
// caller's area, each a NUL-terminated text, whatever the language.
#define LINGU_REFERENCE 1

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/support/byte_order.h"
#include "engine/support/charset.h"
#include "engine/support/hash.h"
#include "engine/spell/word_index.h"

namespace {

// A small clitic table in the lexicon's clitic-section form, as a
// Romance-language database would carry it.
std::vector<unsigned char> table() {
  // 64 slots of four bytes, where an all-zero slot is free. The 14 texts leave room, so the search
  // for a free slot ends.
  const unsigned entries = 64;
  std::vector<unsigned char> t(4 * entries, 0);
  for (const char* text : {"l'", "d'", "-la", "-lo", "-nos", "-il", "lo", "la", "me", "melo", "se",
                           "nos", "'l", "-me"}) {
    uint16_t h = 0, x = 0;
    const auto* b = reinterpret_cast<const unsigned char*>(text);
    RLfun(b, 0, static_cast<int16_t>(std::strlen(text) - 1), &h, &x);
    // The mask works out as 255 / 4 = 63, so an x of 0x1234 gives slot 52. A taken slot passes the
    // text on to the next one, wrapping from 63 to 0.
    unsigned at = (x & ((4 * entries - 1) / 4)) % entries;
    while (lingu::read_be32(&t[4 * at]) != 0) at = (at + 1) % entries;
    // This half is never zero, so the slot reads as taken even when the hash is 0.
    lingu::write_be16(&t[4 * at], 0x00FF);
    lingu::write_be16(&t[4 * at + 2], h);
  }
  return t;
}

}  // namespace

extern "C" void LinguFuzzSeeds(std::vector<std::string>* seeds) {
  // The first byte picks language and room: 0x08 gives index 2, language 8, and 4 bytes. Some
  // literals are split so that a following letter is not read as part of the hex escape.
  for (const char* w : {"\x05l'homme", "\x08" "dámelo", "\x09portarlo", "\x0c" "fazê-lo", "\x0c" "dê-nos"})
    seeds->push_back(w);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static std::vector<unsigned char> clitics = table();
  RfContext c{};
  const uint8_t languages[] = {3, 5, 8, 9, 12, 16};
  c.language = languages[data[0] % 6];
  c.attributeTable = RLLanToA(c.language);
  c.cliticTable = clitics.data();
  c.cliticTableSize = static_cast<uint16_t>(clitics.size());
  std::string word(reinterpret_cast<const char*>(data + 1), size - 1);
  word = word.substr(0, word.find('\0'));
  // Between 0 and 168 bytes, in steps of 4.
  size_t room = data[0] / 6 * 4;
  // The extra byte is not announced to RFcltstp; if it changes, something was written past the
  // area.
  std::vector<unsigned char> out(room + 1, 0xA5);
  uint8_t stripped = 0;
  int16_t forms = RFcltstp(reinterpret_cast<const unsigned char*>(word.c_str()), out.data(),
                           static_cast<uint32_t>(room), &stripped, &c);
  if (forms < 0 || out[room] != 0xA5) std::abort();
  size_t at = 0;
  for (int i = 0; i < forms; ++i) {
    // Forms lie end to end, so each search starts after the previous NUL. Once the room is used up
    // nothing is found, and a count that is too high aborts too.
    const void* end = std::memchr(out.data() + at, 0, room - at);
    if (end == nullptr) std::abort();
    at = static_cast<size_t>(static_cast<const unsigned char*>(end) - out.data()) + 1;
  }
  return 0;
}
