/*
 * Puts hyphenation files on disk and drives the engine over them through one request. The
 * constructor writes the file and loads it, run() hyphenates a word, and the destructor frees the
 * patterns before the request itself. Results stay in that request, so hyphenate() and changed()
 * describe the latest run. RawHyphenationFile builds the same format by hand without checking it,
 * which lets tests produce files the loader must refuse.
 */
#include "tests/engine/proof/hyphenation_fixture.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "engine/support/byte_order.h"
#include "tools/lingu-build/hyphenation_liang.h"

namespace lingu::test {

LoadedHyphenation::LoadedHyphenation(const std::vector<unsigned char>& file, uint8_t language)
    : request_(static_cast<IhRequest*>(std::calloc(1, sizeof(IhRequest)))) {
  // The zeroed memory matters: the load starts with null patterns and no errors recorded.
  if (request_ == nullptr) throw std::runtime_error("out of memory");
  dir_.write("test-hyph.dat", std::string(file.begin(), file.end()));
  std::snprintf(request_->dir, sizeof request_->dir, "%s", dir_.path().c_str());
  std::snprintf(request_->name, sizeof request_->name, "%s", "test-hyph.dat");
  request_->language = language;
  request_->op = 0;
  // The answer is not kept. loaded() looks at the patterns pointer, and the request holds the
  // status of a failed load.
  IHhyp(nullptr, request_);
}

LoadedHyphenation::LoadedHyphenation(const build::HyphenationFileSpec& spec)
    : LoadedHyphenation(build::write_hyphenation_file(spec), static_cast<uint8_t>(spec.language)) {}

LoadedHyphenation::~LoadedHyphenation() {
  // The patterns are released through the engine first, as freeing the request alone would lose
  // them. This also works after a failed load.
  request_->op = 2;
  IHhyp(nullptr, request_);
  std::free(request_);
}

int32_t LoadedHyphenation::run(const std::string& word) {
  request_->op = 1;
  return IHhyp(reinterpret_cast<const unsigned char*>(word.c_str()), request_);
}

namespace {
// A break after the letter at position p becomes bit 63 - p: position 2 is 0x20000000 in the first
// word, bit 61 here, and position 32 is the top bit of the second word.
uint64_t mask64(const HyphenMask& m) { return (uint64_t{m.bits[0]} << 32) | m.bits[1]; }
}  // namespace

std::string LoadedHyphenation::hyphenate(const std::string& word) {
  if (run(word) != 0) return "";
  return build::show_breaks(word, mask64(request_->mask));
}

// Meaningful only when the last run set `changed` in the request.
std::string LoadedHyphenation::changed() const {
  const std::string word(reinterpret_cast<const char*>(request_->changedWord));
  return build::show_breaks(word, mask64(request_->changedMask));
}

build::HyphenationEntry entry(uint8_t kind, const std::string& text, uint32_t payload,
                              bool capital) {
  build::HyphenationEntry e;
  e.kind = kind;
  e.text = text;
  e.payload = payload;
  e.capital = capital;
  return e;
}

build::HyphenationFileSpec small_spec(int16_t language, char variant) {
  build::HyphenationFileSpec spec;
  spec.language = language;
  spec.variant = variant;
  spec.leftMargin = 1;
  spec.rightMargin = 2;
  spec.window = 2;
  return spec;
}

// Clears the code table, so codes of a test's own must be added afterwards. Code 98 gives byte 97,
// 'a'; byte 255 has no code.
void RawHyphenationFile::single_byte_codes() {
  codes.clear();
  for (int c = 1; c < 256; ++c) {
    offsets[c] = static_cast<uint16_t>(codes.size());
    lengths[c] = 1;
    codes.push_back(static_cast<unsigned char>(c - 1));
  }
}

void RawHyphenationFile::add_key(uint32_t key, uint32_t offset, uint8_t opening) {
  keys.push_back(key);
  targets.push_back(static_cast<unsigned char>(offset >> 8));
  targets.push_back(static_cast<unsigned char>(offset));
  // The top bit carries the offset's 17th bit: offset 0x10002 with opening 3 is stored as 00 02
  // 83.
  targets.push_back(static_cast<unsigned char>((offset > 0xFFFF ? 0x80 : 0) | (opening & 0x7F)));
}

std::vector<unsigned char> RawHyphenationFile::bytes() const {
  unsigned char header[1024] = {};
  header[0] = 'C';
  write_be16(header + 384, kind);
  write_be16(header + 386, language);
  write_be16(header + 388, format);
  write_be16(header + 390, version);
  header[713] = variant;
  write_be16(header + 714, leftMargin);
  write_be16(header + 716, rightMargin);
  write_be16(header + 718, window);
  write_be16(header + 724, static_cast<uint16_t>(codes.size()));
  // A size above 65535 is cut to its low 16 bits; sizeHigh is not derived from it and must be set
  // by the caller.
  write_be16(header + 726, dataSizeGiven ? dataSizeField : static_cast<uint16_t>(data.size()));
  write_be16(header + 728, sizeHigh);
  write_be16(header + 732, static_cast<uint16_t>(keys.size()));
  write_be16(header + 736,
             static_cast<uint16_t>(extraSizeField >= 0 ? extraSizeField : extra.size()));
  std::vector<unsigned char> out;
  const auto append = [&out](const unsigned char* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) out.push_back(p[i]);
  };
  append(header, sizeof header);
  append(codes.data(), codes.size());
  // These offsets are stored low byte first, unlike the header's numbers and the keys.
  for (uint16_t o : offsets) {
    out.push_back(static_cast<unsigned char>(o));
    out.push_back(static_cast<unsigned char>(o >> 8));
  }
  append(lengths, 256);
  append(extra.data(), extra.size());
  // All keys come before all targets, so the two are matched by position alone.
  for (uint32_t k : keys) {
    unsigned char b[3];
    write_be24(b, k);
    append(b, 3);
  }
  append(targets.data(), targets.size());
  append(data.data(), data.size());
  return out;
}

}  // namespace lingu::test
