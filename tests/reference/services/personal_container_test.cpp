// The container file: its header layout, saves that never damage the old
// file, and containers that are damaged or belong elsewhere.
#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include <gtest/gtest.h>

#include "engine/support/byte_order.h"
#include "reference/services/personal_container.h"
#include "reference/services/personal_state.h"
#include "reference/services/personal_store.h"
#include "tests/reference/services/personal_fixture.h"

namespace {

using namespace lingu::reference;
using lingu::test::PersonalTest;

// A directory that cannot be opened gives an empty list. The names are sorted because readdir
// promises no order, and the caller compares against a fixed list.
std::vector<std::string> files_in(const std::string& path) {
  std::vector<std::string> names;
  DIR* d = opendir(path.c_str());
  while (dirent* e = d ? readdir(d) : nullptr)
    if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
  if (d) closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

// The fields get different values, so a swapped pair or a shifted offset shows up. Numbers are
// stored high byte first.
TEST(PersonalHeader, FieldsLieWhereTheFormatSays) {
  PdHeader h;
  h.identifier = 0x0102;
  h.stamp = 0x03040506;
  h.editTextLength = 0x11111111;
  h.editTextOffset = 0x22222222;
  h.compHeadwordOffset = 1024;
  h.shortValue = 0xBEEF;
  std::snprintf(h.description1, sizeof h.description1, "%s", "mine");
  // The array is left uninitialised on purpose of the check below: the zeros after the last field
  // have to come from encode_header itself.
  unsigned char bytes[kPdHeaderSize];
  encode_header(h, bytes);
  EXPECT_EQ(lingu::read_be16(bytes + 225), 0x0102);
  EXPECT_EQ(lingu::read_be32(bytes + 227), 0x03040506u);
  EXPECT_EQ(lingu::read_be32(bytes + 247), 0x11111111u);  // length before offset
  EXPECT_EQ(lingu::read_be32(bytes + 251), 0x22222222u);
  EXPECT_EQ(lingu::read_be32(bytes + 259), 1024u);
  EXPECT_EQ(lingu::read_be16(bytes + 305), 0xBEEF);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes + 9)), "mine");
  // The two-byte value at 305 is the last field, so the unused rest begins at 307.
  for (size_t i = 307; i < kPdHeaderSize; ++i) ASSERT_EQ(bytes[i], 0) << i;
  PdHeader back;
  decode_header(bytes, &back);
  EXPECT_EQ(back.editTextLength, 0x11111111u);
  EXPECT_EQ(back.editTextOffset, 0x22222222u);
  EXPECT_EQ(back.shortValue, 0xBEEF);
}

TEST(PersonalHeader, SectionsMustLieInsideTheFileWithoutOverlap) {
  // The sound case fits exactly: 1024 + 13 = 1037 stays below 1040, and 1040 + 10 = 1050 is the
  // file size. One byte more runs past the end. In the wrapping case 0xFFFFFFF0 + 0x20 would be
  // 0x10 in 32 bits and look like a place inside the file, so the sum has to be taken in a wider
  // type.
  struct Case {
    const char* name;
    uint32_t offsetA, lengthA, countA, offsetB, lengthB, countB;
    uint64_t size;
    bool sound;
  } cases[] = {
      {"two sections", 1024, 13, 1, 1040, 10, 1, 1050, true},
      {"past the end", 1024, 13, 1, 1040, 11, 1, 1050, false},
      {"overlapping", 1024, 20, 1, 1040, 10, 1, 1050, false},
      {"inside the header", 1000, 13, 1, 0, 0, 0, 1050, false},
      {"count 0 ignores the rest", 9999, 99, 0, 0, 0, 0, 1024, true},
      {"empty but counted", 1024, 0, 1, 0, 0, 0, 1050, false},
      {"offset wraps", 0xFFFFFFF0u, 0x20, 1, 0, 0, 0, 1050, false},
  };
  for (const Case& c : cases) {
    PdHeader h;
    // Section A stands in for the compiled headwords and section B for the edited texts, whose
    // count is textAdditions.
    h.compHeadwordOffset = c.offsetA, h.compHeadwordLength = c.lengthA, h.compHeadwordCount = c.countA;
    h.editTextOffset = c.offsetB, h.editTextLength = c.lengthB, h.textAdditions = c.countB;
    EXPECT_EQ(sections_sound(h, c.size), c.sound) << c.name;
  }
}

TEST_F(PersonalTest, AppleEntryIsStoredAsTheFormatSays) {
  ASSERT_EQ(open("apple.pd", 720), 0);
  int32_t entry = 0;
  ASSERT_EQ(add_entry("Apple", 3, &entry), 0) << edit->err->callCode;
  PdHandleElement* h = getVPDElement(block->pdHandle);
  ASSERT_NE(h, nullptr);
  const uint16_t did = h->record->editHeadwords.did;
  // The number handed out has the dictionary's did above the low 20 bits, while the stored one
  // below has the counter there: 1 * 0x100000 + 2 = 0x100002.
  EXPECT_EQ(entry, did * 0x100000 + 2);  // a new dictionary's counter is 1
  std::vector<PdFound> found;
  // Headwords are filed in lower case. The capital of "Apple" survives in caseClass and in the
  // text.
  ASSERT_TRUE(pd_lookup(h->shared->state->userDictApp, did, "apple", kPdAll, &found));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].caseClass, 1);
  EXPECT_EQ(found[0].label, 3);
  EXPECT_EQ(found[0].store, 0x100002);
  // Texts are filed under the stored entry number in decimal: 0x100002 is 1048578.
  std::vector<PdFound> texts;
  ASSERT_TRUE(pd_lookup(h->shared->state->userDictApp, h->record->editTexts.did, "1048578", kPdAll,
                        &texts));
  ASSERT_EQ(texts.size(), 1u);
  std::string text;
  ASSERT_TRUE(pd_read_text(h->shared->state->userDictApp, texts[0], &text));
  EXPECT_EQ(text, "<HWD>Apple<HWD><HPOS>3<HPOS>");
  auto shown = look_up("apple");
  ASSERT_EQ(shown.size(), 0u);  // an entry without meanings shows none
}

TEST_F(PersonalTest, DeletingDatabaseEntryLeavesMarkers) {
  ASSERT_EQ(open("d.pd", 720), 0);
  // The <grp> text repeats the definition of entry 7 word for word, and <syn> gives the synonym
  // added to that meaning.
  ASSERT_EQ(change(7, 1120, "<grp>adjective: marked by absence of sound<syn>hushed"), 0);
  ASSERT_TRUE(has_synonym(look_up("silent"), "hushed"));
  ASSERT_EQ(remove(7, "silent"), 0) << edit->err->callCode;
  PdHandleElement* h = getVPDElement(block->pdHandle);
  std::vector<PdFound> texts;
  ASSERT_TRUE(pd_lookup(h->shared->state->userDictApp, h->record->editTexts.did, "7", kPdAll, &texts));
  ASSERT_EQ(texts.size(), 1u);  // the change's text went, the marker came
  EXPECT_EQ(texts[0].negative, 1);
  // The deletion names "silent", but the marker is filed under the entry number, so "quiet", the
  // entry's other word, disappears with it.
  EXPECT_TRUE(look_up("silent").empty());
  EXPECT_TRUE(look_up("quiet").empty());
}

TEST_F(PersonalTest, SaveFailuresNeverTouchTheOldFile) {
  ASSERT_EQ(open("keep.pd", 720), 0);
  ASSERT_EQ(change(1, 1120, "<grp>noun: a dwelling that serves as living quarters<syn>abode"), 0);
  ASSERT_EQ(pd(740), 0);
  // From here on memory and file differ: the saved file has "abode" and not yet "domicile". The
  // loop needs that difference to notice a file written too early.
  ASSERT_EQ(change(1, 1120, "<grp>noun: a dwelling that serves as living quarters<syn>domicile"), 0);
  for (bool compile : {false, true}) {
    const std::string before = file_bytes("keep.pd");
    // Makes operation 1 of the save fail, then operation 2 and so on, until a save gets through.
    // This covers the whole sequence without the test knowing its length.
    for (int n = 1;; ++n) {
      pd_inject_save_fault(n);
      int32_t answer = pd(compile ? 730 : 740);
      // Switched off at once, so that the fault cannot reach the checks or a later save.
      pd_inject_save_fault(0);
      if (answer == 0) {
        // The fault lay beyond the save's last operation: every earlier
        // one was tried.
        ASSERT_GT(n, 4);
        break;
      }
      ASSERT_EQ(file_bytes("keep.pd"), before) << "operation " << n;
      // A failed save must also leave the open dictionary usable, with its unsaved change still in
      // it.
      EXPECT_TRUE(has_synonym(look_up("house"), "domicile")) << n;
      ASSERT_LT(n, 100);
    }
    EXPECT_TRUE(has_synonym(look_up("house"), "domicile"));
    EXPECT_NE(file_bytes("keep.pd"), before);
    // Gives the compiling round an unsaved change of its own. Changes add up, which is why
    // "domicile" is still expected after "residence" has been added.
    if (!compile) {
      ASSERT_EQ(change(1, 1120, "<grp>noun: a dwelling that serves as living quarters<syn>residence"), 0);
    }
  }
  // Nothing is left behind in the directory.
  ASSERT_EQ(pd(750), 0);
  // A temporary file left by one of the failed saves would appear in this list.
  EXPECT_EQ(files_in(dir.path()), (std::vector<std::string>{"en.dat", "keep.pd"}));
}

TEST_F(PersonalTest, SectionsBeginAtMultiplesOfEightAfterZeroBytes) {
  ASSERT_EQ(open("pad.pd", 720), 0);
  ASSERT_EQ(change(1, 1120, "<grp>noun: a dwelling that serves as living quarters<syn>abode"), 0);
  int32_t entry = 0;
  ASSERT_EQ(add_entry("gizmo", 1, &entry), 0);
  ASSERT_EQ(pd(730), 0);
  // Compiling moves the first edits into the compiled sections, and this change fills the edited
  // ones again, so the next save has four sections to write.
  ASSERT_EQ(change(1, 1120, "<grp>noun: a dwelling that serves as living quarters<syn>x"), 0);
  ASSERT_EQ(pd(740), 0);  // all four sections
  const std::string bytes = file_bytes("pad.pd");
  ASSERT_GE(bytes.size(), kPdHeaderSize);
  PdHeader h;
  decode_header(reinterpret_cast<const unsigned char*>(bytes.data()), &h);
  struct Section {
    uint32_t offset, length;
  } order[] = {{h.compHeadwordOffset, h.compHeadwordLength},
               {h.compTextOffset, h.compTextLength},
               {h.editHeadwordOffset, h.editHeadwordLength},
               {h.editTextOffset, h.editTextLength}};
  uint64_t end = kPdHeaderSize;
  for (const Section& s : order) {
    ASSERT_NE(s.length, 0u);
    EXPECT_EQ(s.offset % 8, 0u);
    // Rounds the previous end up to a multiple of 8: an end of 1037 gives 1044 / 8 * 8 = 1040,
    // with three zero bytes between.
    EXPECT_EQ(s.offset, (end + 7) / 8 * 8);
    for (uint64_t i = end; i < s.offset; ++i) EXPECT_EQ(bytes[i], '\0') << i;
    end = uint64_t{s.offset} + s.length;
  }
  EXPECT_EQ(end, bytes.size());  // no zeros after the last section
  EXPECT_EQ(h.compHeadwordOffset, kPdHeaderSize);
}

TEST_F(PersonalTest, DamagedContainersFailCleanly) {
  ASSERT_EQ(open("good.pd", 720), 0);
  ASSERT_EQ(change(1, 1120, "<grp>noun: a dwelling that serves as living quarters<syn>abode"), 0);
  ASSERT_EQ(pd(740), 0);
  ASSERT_EQ(pd(750), 0);
  const std::string good = file_bytes("good.pd");
  // Returns a copy of the sound file with the four bytes at one offset overwritten, high byte
  // first.
  auto patched = [&](size_t at, uint32_t value) {
    std::string bytes = good;
    unsigned char b[4];
    lingu::write_be32(b, value);
    bytes.replace(at, 4, reinterpret_cast<char*>(b), 4);
    return bytes;
  };
  // Broken sizes and positions answer -2003. The last case keeps the sound header and spoils just
  // the section contents, which gives -2004. The overlap is made by copying the offset stored at
  // 235 over the text offset at 251, so two sections start at the same place.
  struct Case {
    const char* name;
    std::string bytes;
    int16_t code;
  } cases[] = {
      {"empty", "", -2003},
      {"header cut", good.substr(0, 1000), -2003},
      {"section cut", good.substr(0, good.size() - 5), -2003},
      {"text section past the end", patched(247, 0x7FFFFFF0u), -2003},
      {"text offset into the header", patched(251, 8), -2003},
      {"overlapping sections", patched(251, lingu::read_be32(reinterpret_cast<const unsigned char*>(good.data()) + 235)), -2003},
      {"garbage section", good.substr(0, 1024) + std::string(good.size() - 1024, '\x01'), -2004},
  };
  for (const Case& c : cases) {
    dir.write("bad.pd", c.bytes);
    EXPECT_EQ(open("bad.pd", 700), 8) << c.name;
    EXPECT_EQ(block->err->callCode, c.code) << c.name;
    // A refused container must leave no handle behind, neither in the block nor in the global
    // count, and its file must stay as it was.
    EXPECT_EQ(block->pdHandle, 0) << c.name;
    EXPECT_EQ(pd_handle_count(), 0) << c.name;
    EXPECT_EQ(file_bytes("bad.pd"), c.bytes) << c.name;
  }
  // Counts 0 with lengths set: the sections are absent.
  std::string zero = good;
  // The four count fields lie 12 bytes apart, one for each section's group of three numbers.
  for (size_t at : {243u, 255u, 267u, 279u}) zero.replace(at, 4, std::string(4, '\0'));
  dir.write("zero.pd", zero);
  EXPECT_EQ(open("zero.pd", 700), 0);
  EXPECT_FALSE(has_synonym(look_up("house"), "abode"));
  EXPECT_EQ(pd(750), 0);
}

TEST_F(PersonalTest, OtherDatabaseOrBuild) {
  ASSERT_EQ(open("x.pd", 720), 0);
  ASSERT_EQ(change(1, 1120, "<grp>noun: a dwelling that serves as living quarters<syn>abode"), 0);
  ASSERT_EQ(pd(740), 0);
  ASSERT_EQ(pd(750), 0);
  std::string bytes = file_bytes("x.pd");
  std::string other = bytes;
  // Byte 225 is the high byte of the identifier. The container is refused, and the block reports
  // the identifier found in the file: 0x7F00 plus the old low byte.
  other[225] = 0x7F;
  dir.write("other.pd", other);
  EXPECT_EQ(open("other.pd", 700), 8);
  EXPECT_EQ(block->err->callCode, -2046);
  EXPECT_EQ(block->identifier, 0x7F00 | static_cast<unsigned char>(bytes[226]));
  std::string build = bytes;
  // The stamp takes bytes 227 to 230, and the XOR is sure to change its last one. A different
  // build is just a warning: the edits stay usable and the block takes the database's stamp.
  build[230] = static_cast<char>(build[230] ^ 0x55);
  dir.write("build.pd", build);
  EXPECT_EQ(open("build.pd", 700), 0);
  EXPECT_EQ(block->err->warningCode, -2047);
  EXPECT_EQ(block->stamp, database->db->stamp);
  EXPECT_TRUE(has_synonym(look_up("house"), "abode"));
  EXPECT_EQ(pd(750), 0);
}

TEST_F(PersonalTest, LockedContainerIsRefused) {
  ASSERT_EQ(open("l.pd", 720), 0);
  ASSERT_EQ(change(1, 1120, "<grp>noun: a dwelling that serves as living quarters<syn>abode"), 0);
  ASSERT_EQ(pd(740), 0);  // reopened for editing: write-locked while locking is on
  // The container is closed and opened again after this, so that the open which takes the lock
  // happens with locking switched on.
  setenv("VORN_ENABLE_FILE_LOCKING", "1", 1);
  ASSERT_EQ(pd(750), 0);
  ASSERT_EQ(open("l.pd", 710), 0);
  RE_pd_blk* second = nullptr;
  // Prepared before the fork, so the child can use its own copy of the block right away.
  ASSERT_EQ(REmemory(reinterpret_cast<void**>(&second), database->db, kRePdBlock, 470, 0), 0);
  std::strcpy(second->directory, dir.path().c_str());
  std::strcpy(second->fileName, "l.pd");
  // Locks are per process: another process is refused with -2037.
  pid_t child = fork();
  if (child == 0) {
    int32_t answer = REPDdb(second, 700, 100);
    // The child reports through its exit status. _exit keeps it from running the parent's cleanup
    // and the rest of the test program.
    _exit(answer == 8 && second->err->callCode == -2037 ? 0 : 1);
  }
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // WIFEXITED comes first because a child killed by a signal has no meaningful exit status.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  REmemory(reinterpret_cast<void**>(&second), nullptr, kRePdBlock, 480, 0);
  unsetenv("VORN_ENABLE_FILE_LOCKING");
}

}  // namespace
