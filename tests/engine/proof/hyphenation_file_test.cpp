// Loading and freeing hyphenation files: header checks, the load failures and
// their causes, truncated and damaged files, and the header's worked values.
#include "engine/proof/hyphenation_file.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/engine/proof/hyphenation_fixture.h"

namespace lingu::test {
namespace {

// A small well-formed file: two keys, a few entries, an exception table.
std::vector<unsigned char> sample_file() {
  // The file is for language 16 and variant 'i', so a load succeeds only when the request asks for
  // 16 as well.
  build::HyphenationFileSpec spec = small_spec(16, 'i');
  // Each distinct key becomes one index record, however many entries its block holds: the three
  // blocks here give the indexCount of 3 that LoadsOnceUntilFreed expects.
  spec.blocks[build::hyphenation_key('n', 't')] = {entry(build::kHyphBreak)};
  spec.blocks[build::hyphenation_key('n', 't', 'e')] = {entry(build::kHyphNoBreak),
                                                        entry(build::kHyphBreak, "ir")};
  spec.blocks[build::hyphenation_key('w', 'i', 'n')] = {
      entry(build::kHyphWholeWord, "ter", 0x20000000u)};
  // These two words make a table of 16 bytes, the size the loaded set's `extra` is checked
  // against.
  spec.exceptions = build::build_exception_table({"ein", "aus"});
  return build::write_hyphenation_file(spec);
}

TEST(HyphenationFile, LoadsOnceUntilFreed) {
  LoadedHyphenation h(sample_file(), 16);
  ASSERT_TRUE(h.loaded());
  IhRequest& r = h.request();
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(r.loadErrors, 0);
  EXPECT_NE(r.attrTable, nullptr);
  EXPECT_EQ(r.patterns->variant, 'i');
  EXPECT_EQ(r.patterns->indexCount, 3);
  EXPECT_EQ(r.patterns->extra.size(), 16u);

  IhPatternSet* first = r.patterns;
  // Operation 0 loads, 1 hyphenates and 2 frees. The constructor has already run operation 0, so
  // this is a repeat on a request that holds patterns.
  r.op = 0;
  EXPECT_EQ(IHhyp(nullptr, &r), 0);
  EXPECT_EQ(r.patterns, first);  // a second load changes nothing

  r.op = 2;
  EXPECT_EQ(IHhyp(nullptr, &r), 0);
  EXPECT_EQ(r.patterns, nullptr);
  EXPECT_EQ(IHhyp(nullptr, &r), 0);  // freeing twice is harmless
  // run() sets operation 1 itself, so the request is still usable after the free and answers with
  // a refusal.
  EXPECT_EQ(h.run("winter"), 8);     // nothing loaded
  EXPECT_EQ(r.refusal, kIhRefuseNoPatterns);
}

TEST(HyphenationFile, UnknownOperationFails) {
  LoadedHyphenation h(sample_file(), 16);
  // The fixture's destructor sets the operation to 2 again, so the patterns loaded before this
  // call are still released.
  h.request().op = 7;
  EXPECT_EQ(IHhyp(nullptr, &h.request()), 8);
  EXPECT_EQ(h.request().result, 8);
}

TEST(HyphenationFile, EmptyNameAndMissingFile) {
  // A bare zeroed request is used because LoadedHyphenation always writes a file and names it.
  // Zeroing leaves the name empty and the patterns null.
  IhRequest* r = static_cast<IhRequest*>(std::calloc(1, sizeof(IhRequest)));
  r->language = 16;
  r->op = 0;
  EXPECT_EQ(IHhyp(nullptr, r), 8);
  EXPECT_EQ(r->refusal, kIhRefuseNoPatterns);
  // An empty name sets no load error; the next case, where a name is given but cannot be opened,
  // does. Both end with the same refusal.
  EXPECT_EQ(r->loadErrors, 0);

  // The request's directory stays empty, so the name carries the whole path.
  std::snprintf(r->name, sizeof r->name, "%s", "/nonexistent/dir/01-hyph.dat");
  EXPECT_EQ(IHhyp(nullptr, r), 8);
  EXPECT_EQ(r->loadErrors, kIhLoadOpenFailed);
  EXPECT_EQ(r->refusal, kIhRefuseNoPatterns);
  EXPECT_EQ(r->patterns, nullptr);

  // A name that fills its field without a terminator is not opened.
  std::memset(r->name, 'a', sizeof r->name);
  EXPECT_EQ(IHhyp(nullptr, r), 8);
  EXPECT_EQ(r->loadErrors, kIhLoadOpenFailed);
  std::free(r);
}

// One load that must fail: `apply` edits a raw file that is otherwise sound, `language` is what
// the request asks for, and `loadErrors` is the cause expected. `what` also supplies the test's
// name.
struct Damage {
  const char* what;
  std::function<void(RawHyphenationFile&)> apply;
  uint8_t language;
  uint8_t loadErrors;
};

// A raw file that loads: single-byte codes, one key with one entry.
RawHyphenationFile raw_sample() {
  RawHyphenationFile f;
  f.single_byte_codes();
  // Code c expands to byte c - 1, so 1 gives byte 0 and 2 gives byte 1. Code 0 has no expansion
  // and ends the data.
  f.data = {1, 2, 0};  // header 0, kind 1, end
  // Offsets count from 1: offset 1 is the first code of the data, which leaves 0 free to be an
  // invalid value.
  f.add_key(build::hyphenation_key('a', 'b'), 1, 1);
  return f;
}

class HyphenationDamage : public testing::TestWithParam<Damage> {};

TEST_P(HyphenationDamage, FailsWithItsCause) {
  RawHyphenationFile f = raw_sample();
  // The edit comes before bytes() works out the header, so the sizes there follow the edited
  // tables. A test that needs a wrong size has to set the override fields.
  GetParam().apply(f);
  LoadedHyphenation h(f.bytes(), GetParam().language);
  EXPECT_FALSE(h.loaded());
  EXPECT_EQ(h.request().result, 8);
  EXPECT_EQ(h.request().loadErrors, GetParam().loadErrors);
  EXPECT_EQ(h.request().refusal, kIhRefuseNoPatterns);
  EXPECT_EQ(h.run("abcdef"), 8);  // a failed load leaves nothing behind
}

INSTANTIATE_TEST_SUITE_P(
    Header, HyphenationDamage,
    testing::Values(
        Damage{"sound", [](RawHyphenationFile&) {}, 5, kIhLoadBadFile},  // file says 16
        Damage{"version 3", [](RawHyphenationFile& f) { f.version = 3; }, 16, kIhLoadBadFile},
        Damage{"version 0", [](RawHyphenationFile& f) { f.version = 0; }, 16, kIhLoadBadFile},
        Damage{"kind 6", [](RawHyphenationFile& f) { f.kind = 6; }, 16, kIhLoadBadFile},
        Damage{"format 4", [](RawHyphenationFile& f) { f.format = 4; }, 16, kIhLoadBadFile},
        Damage{"window 1", [](RawHyphenationFile& f) { f.window = 1; }, 16, kIhLoadBadFile},
        Damage{"window 65", [](RawHyphenationFile& f) { f.window = 65; }, 16, kIhLoadBadFile},
        Damage{"exception table of 24 bytes",
               [](RawHyphenationFile& f) { f.extra.assign(24, 0); }, 16, kIhLoadBadFile},
        Damage{"code expansion beyond the code table",
               [](RawHyphenationFile& f) { f.offsets[7] = static_cast<uint16_t>(f.codes.size()); },
               16, kIhLoadBadFile},
        Damage{"index offset 0",
               [](RawHyphenationFile& f) {
                 // The sample already has a key. Both lists must be emptied together, since they
                 // run in parallel with three target bytes for each key.
                 f.targets.clear();
                 f.keys.clear();
                 f.add_key(build::hyphenation_key('a', 'b'), 0, 1);
               },
               16, kIhLoadBadFile},
        Damage{"index offset beyond the data",
               [](RawHyphenationFile& f) {
                 f.targets.clear();
                 f.keys.clear();
                 // The data holds three codes, so offset 5 lies past its end.
                 f.add_key(build::hyphenation_key('a', 'b'), 5, 1);
               },
               16, kIhLoadBadFile},
        Damage{"blocks out of order",
               [](RawHyphenationFile& f) {
                 f.targets.clear();
                 f.keys.clear();
                 // Offsets may not fall from one key to the next, because a block ends where the
                 // next key's block begins. Here they run 2, then 1.
                 f.add_key(build::hyphenation_key('a', 'b'), 2, 1);
                 f.add_key(build::hyphenation_key('a', 'c'), 1, 1);
               },
               16, kIhLoadBadFile},
        Damage{"data size larger than the file",
               [](RawHyphenationFile& f) {
                 // The header promises four codes while three follow. Its fields are all
                 // acceptable, so the failure comes from reading the data, not from the header
                 // checks.
                 f.dataSizeGiven = true;
                 f.dataSizeField = 4;
               },
               16, kIhLoadReadFailed}),
    [](const testing::TestParamInfo<Damage>& info) {
      std::string name;
      // Test names may hold only letters, digits and underscores, so "version 3" becomes
      // "version_3". The cast matters because isalnum is undefined for negative char values.
      for (const char* p = info.param.what; *p != 0; ++p)
        name.push_back(std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
      return name;
    });

TEST(HyphenationFile, HeaderByteZeroMustBeC) {
  std::vector<unsigned char> bytes = raw_sample().bytes();
  // The byte is changed after the layout is done, as RawHyphenationFile has no field for it and
  // writes 'C' itself.
  bytes[0] = 'X';
  LoadedHyphenation h(bytes, 16);
  EXPECT_FALSE(h.loaded());
  EXPECT_EQ(h.request().loadErrors, kIhLoadBadFile);
}

// Every cut of a sound file fails. A file that ends before the header's
// window (byte 718) leaves zeros that fail the header checks; one cut later
// ends before a table does.
TEST(HyphenationFile, EveryTruncationFails) {
  const std::vector<unsigned char> whole = sample_file();
  for (std::size_t cut = 0; cut < whole.size(); ++cut) {
    const std::vector<unsigned char> part(whole.begin(), whole.begin() + cut);
    LoadedHyphenation h(part, 16);
    ASSERT_FALSE(h.loaded()) << "cut at " << cut;
    // The window is a big-endian 16-bit number in bytes 718 and 719. Its value 2 sits in byte 719,
    // so a cut at 719 still reads as window 0 and only a cut at 720 keeps it.
    const uint8_t expected = cut < 720 ? kIhLoadBadFile : kIhLoadReadFailed;
    ASSERT_EQ(h.request().loadErrors, expected) << "cut at " << cut;
  }
  LoadedHyphenation h(whole, 16);
  EXPECT_TRUE(h.loaded());
}

// With the low field at 0xFFFF, a high field of 1 gives 65536 + 65535 = 131071. A high field of 2
// adds nothing, and the size stays 65535.
TEST(HyphenationFile, DataSizeTakesTheHighFlagOnlyWhenOne) {
  for (uint16_t high : {1, 2}) {
    RawHyphenationFile f;
    f.single_byte_codes();
    f.dataSizeGiven = true;
    f.dataSizeField = 0xFFFF;
    f.sizeHigh = high;
    f.data.assign(high == 1 ? 131071 : 65535, 0);
    LoadedHyphenation h(f.bytes(), 16);
    ASSERT_TRUE(h.loaded()) << high;
    EXPECT_EQ(h.request().patterns->dataSize, high == 1 ? 131071 : 65535);
  }
}

TEST(HyphenationFile, IndexTargetsAndCodeOffsets) {
  RawHyphenationFile f;
  // The table must reach past 0x1234 + 4 = 0x1238, or the expansion of code 1 would be refused as
  // lying outside it.
  f.codes.assign(0x1240, 'x');
  f.offsets[1] = 0x1234;  // stored as the bytes 0x34 0x12
  f.lengths[1] = 4;
  // bytes() keeps only the low 16 bits of this size, 0x0012; the header's high field has to supply
  // the rest.
  f.data.assign(0x10012, 1);
  f.sizeHigh = 1;  // 65536 + 0x12
  f.keys.push_back(build::hyphenation_key('a', 'b'));
  // The first two bytes are the low part of the offset, 0x0010. In 0x85 the top bit adds 0x10000
  // and the other seven bits are the opening, 5. Writing the bytes here keeps the test independent
  // of add_key's packing.
  f.targets = {0x00, 0x10, 0x85};
  LoadedHyphenation h(f.bytes(), 16);
  ASSERT_TRUE(h.loaded());
  const IhPatternSet& set = *h.request().patterns;
  EXPECT_EQ(set.codeOffsets[1], 0x1234);
  ASSERT_EQ(set.index.size(), 1u);
  EXPECT_EQ(set.index[0].offset, 0x10010u);
  EXPECT_EQ(set.index[0].opening, 5);
  EXPECT_TRUE(set.extra.empty());  // an exception-table size of 0 leaves none
}

}  // namespace
}  // namespace lingu::test
