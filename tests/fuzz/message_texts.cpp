// The message machinery over arbitrary bytes: Huffman decoding, the offset
// records of a rule, variant positions and the caller's variant list, and
// building a message from a template with alternatives, fillers and
// references. The input is cut into the pieces each reader takes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/proof/database.h"
#include "engine/proof/error_record.h"
#include "engine/proof/language_tables.h"
#include "engine/proof/message_texts.h"
#include "engine/proof/string_list.h"
#include "engine/support/charset.h"

namespace {

// Cuts one input into pieces and feeds them in turn to the Huffman decoder, the offset and variant
// readers, and the message builder. Reader hands out bytes from the front and answers with zeros
// and empty pieces once the input is used up, so even an empty input runs the whole path. The
// order of the reads is in effect the input format: adding or moving one changes what every stored
// input means. Output longer than a fixed bound aborts.
struct Reader {
  const uint8_t* data;
  size_t size;
  uint8_t byte() {
    if (size == 0) return 0;
    --size;
    return *data++;
  }
  std::vector<unsigned char> take(size_t n) {
    // A piece is cut to what is left: asking for 200 bytes with 5 remaining gives 5, and later
    // requests give none.
    n = n < size ? n : size;
    std::vector<unsigned char> out(data, data + n);
    data += n;
    size -= n;
    return out;
  }
};

// NUL-separated texts from raw bytes (the last one ended).
std::vector<unsigned char> texts(std::vector<unsigned char> bytes, uint16_t* count) {
  // The added NUL makes the count at least 1: no bytes give one empty text, and the bytes a, 0, b
  // give two texts.
  bytes.push_back(0);
  *count = 0;
  for (unsigned char b : bytes)
    if (b == 0) ++*count;
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  const uint8_t language = in.byte() % 20;
  // The remainder keeps n between 0 and 2047.
  const uint16_t n = static_cast<uint16_t>(in.byte() | (in.byte() << 8)) % 2048;

  // Huffman text.
  std::vector<unsigned char> tree = in.take(in.byte());
  std::vector<unsigned char> stream = in.take(in.byte());
  // The text is passed by address, so the decoder can put another block in its place; that calls
  // for malloc here and for freeing whatever the pointer holds afterwards. The extra byte keeps
  // the request above zero for an empty stream.
  auto* text = static_cast<unsigned char*>(std::malloc(stream.size() + 1));
  // An empty vector may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (!stream.empty()) std::memcpy(text, stream.data(), stream.size());
  // Only a successful decode is measured. With n = 100 the text may have at most 200 bytes before
  // its NUL.
  if (PRdecomp(&text, static_cast<uint32_t>(stream.size()), n, tree.data(),
               static_cast<uint32_t>(tree.size())) == 0 &&
      std::strlen(reinterpret_cast<char*>(text)) > 2u * n)
    std::abort();
  std::free(text);

  // Offset records and variant positions of in-memory tables.
  std::vector<unsigned char> classes = in.take(in.byte() % 8);
  // Each class takes two bytes here, so three classes ask for six; a short input may supply fewer.
  std::vector<unsigned char> first = in.take(2 * classes.size());
  std::vector<unsigned char> offsets = in.take(in.byte());
  std::vector<unsigned char> records = in.take(in.byte());
  std::vector<unsigned char> variants = in.take(in.byte());
  // The tables only view the vectors above, which therefore have to outlive every call that reads
  // them.
  PrLangTables tables{};
  tables.classes = {classes.data(), static_cast<uint32_t>(classes.size())};
  tables.classCount = static_cast<uint8_t>(classes.size());
  tables.firstRules = {first.data(), static_cast<uint32_t>(first.size())};
  tables.ruleOffsets = {offsets.data(), static_cast<uint32_t>(offsets.size())};
  tables.offsetRecords = {records.data(), static_cast<uint32_t>(records.size())};
  tables.variants = {variants.data(), static_cast<uint32_t>(variants.size())};
  // The count is a byte of its own and need not fit the size of the variant data, so the readers
  // have to check one against the other.
  tables.variantCount = in.byte();
  uint8_t position = 0;
  PRLangDialPos(&tables, &position, static_cast<int8_t>(in.byte() & 1), language, in.byte());
  uint32_t out[4];
  PRmsgOffsets(&tables, out, in.byte(), in.byte(), position, 4);
  bool damaged = false;
  // The list is freed as soon as it is built; walking the bytes is the point, and the damaged flag
  // is not looked at.
  lingu::LINGU_INSTANCE_NS::variant_list_free(lingu::LINGU_INSTANCE_NS::variant_list_build(
      variants.data(), static_cast<uint32_t>(variants.size()), tables.variantCount, &damaged));

  // A message built from a template.
  PrDbElem db{};
  db.language = language;
  db.options = static_cast<uint16_t>(in.byte() & 0xF0);
  db.dialects = static_cast<uint16_t>(in.byte());
  db.attributes = SLLngToA(language);
  _PR_ERROR* error = nullptr;
  PRmkErr(nullptr, &db, &error, nullptr, 0, 0, 0);
  uint16_t count = 0;
  std::vector<unsigned char> alts = texts(in.take(in.byte() % 64), &count);
  PRaddAlts(nullptr, error, alts.data(), nullptr, count, in.byte() % 4);
  std::vector<unsigned char> fills = texts(in.take(in.byte() % 64), &count);
  PRaddFils(nullptr, error, fills.data(), count, in.byte() % 7);
  std::vector<unsigned char> refs = texts(in.take(in.byte() % 64), &count);
  PRaddRefs(nullptr, error, refs.data(), count, in.byte() % 4);
  // The template takes all that remains, so it has to be the last piece cut.
  std::vector<unsigned char> raw = in.take(in.size);
  for (uint8_t kind : {1, 2}) {
    // The builder takes the template by address, so each kind starts from a fresh copy with its
    // own ending NUL.
    auto* message = static_cast<unsigned char*>(std::malloc(raw.size() + 1));
    if (!raw.empty()) std::memcpy(message, raw.data(), raw.size());
    message[raw.size()] = 0;
    unsigned char* built = nullptr;
    PRbldMsg(&built, error, &message, kind, language, db.attributes, nullptr, &db);
    // A template of 100 bytes may grow to 2248 at most; the constant part leaves room for the
    // inserted texts.
    if (built != nullptr && std::strlen(reinterpret_cast<char*>(built)) > 2 * raw.size() + 2048)
      std::abort();
    std::free(built);
    std::free(message);
  }
  PRfreeErr(error);
  return 0;
}
