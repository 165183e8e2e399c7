// Writing an in-memory dictionary in a text form.
//
// A save to a named file never touches the old file until the new one is
// complete: the text goes to a fresh file in the same directory, which is
// flushed to disk and then renamed over the target. On any failure the
// temporary file is removed and the old dictionary stays whole.
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/support/charset.h"
#include "engine/support/files.h"
#include "engine/support/stale_files.h"
#include "engine/userdict/hyphen_marks.h"
#include "engine/userdict/ram_store.h"
#include "engine/userdict/replacements.h"
#include "engine/userdict/table.h"
#include "engine/userdict/text_format.h"

namespace lingu::LINGU_INSTANCE_NS {
namespace {

// Capitals only, because hex_value in the reader turns letters into values by subtracting 55.
constexpr char kHexDigits[] = "0123456789ABCDEF";

// Where the text goes: the caller's file, or a temporary file beside the target.
class SaveTarget {
 public:
  // Cleans up on every way out of PDwriteas. After a successful commit the handle is -1 and
  // created_ is false, so nothing is left to do.
  ~SaveTarget() { abandon(); }

  // Positions the caller's file at `offset`; 0 or 1015.
  uint16_t open_callers(int32_t handle, uint32_t offset) {
    // With callers_ set, the text goes straight into the caller's file. Neither commit nor abandon
    // touches the handle again: no flush, no rename, no close.
    handle_ = handle;
    callers_ = true;
    return SLSeek(handle, offset, 0) == 0 ? 0 : kPdSeekFailed;
  }

  // Makes the temporary file beside dir + name; 0 or 1012.
  uint16_t open_named(const char* dir, const char* name) {
    char full[kSlMaxFullName + 1];
    if (SLfulfspec(dir, name, full) != 0) return kPdOpenFailed;
    // Save through a symbolic link into the file it names.
    struct stat info;
    char resolved[PATH_MAX];
    // Without this step the rename in commit would replace the link itself with a plain file. When
    // lstat fails, as for a new file, the name is used as given; a link to nothing makes realpath
    // fail, and with it the save.
    if (lstat(full, &info) == 0 && S_ISLNK(info.st_mode)) {
      if (realpath(full, resolved) == nullptr || std::strlen(resolved) > kSlMaxFullName)
        return kPdOpenFailed;
      std::strcpy(full, resolved);
    }
    std::strcpy(target_, full);
    // The directory part of the target, ending with its separator.
    const char* slash = std::strrchr(target_, '/');
    // For "/a/b.txt" the last slash is at index 2, so the length is 3 and the directory "/a/". A
    // name without a slash gives an empty directory, which sync_directory takes as ".".
    const size_t dirLength = slash == nullptr ? 0 : static_cast<size_t>(slash - target_ + 1);
    std::memcpy(dir_, target_, dirLength);
    dir_[dirLength] = 0;
    tempName_[0] = 0;
    remove_stale(dir_, is_engine_temp);
    // The temporary file must sit beside the target because rename cannot move a file from one
    // file system to another.
    if (make_engine_temp(dir_, tempName_) != 0) return kPdOpenFailed;
    // Set as soon as the file exists, so that abandon removes it even if the open below fails.
    created_ = true;
    if (SLOpen(dir_, tempName_, &handle_, kSlOpenReadWrite | kSlOpenTruncate) != 0) {
      handle_ = -1;
      return kPdOpenFailed;
    }
    hold_live(handle_);
    // The new file keeps the permissions of the one it replaces.
    if (stat(target_, &info) == 0) fchmod(handle_, info.st_mode & 07777);
    return 0;
  }

  int32_t handle() const { return handle_; }

  // Makes the written text the target; 0 or 1011.
  uint16_t commit() {
    if (callers_) return 0;
    // The order is flush, close, rename. The target's name may pass to the new file only once its
    // bytes are on disk, so a crash leaves either the old text or the whole new one under it.
    if (fsync(handle_) != 0) return kPdWriteFailed;
    const int32_t handle = handle_;
    // Cleared before the close, so that abandon does not close the handle a second time if SLClose
    // fails.
    handle_ = -1;
    if (SLClose(handle) != 0) return kPdWriteFailed;
    char temp[kSlMaxFullName + 1];
    if (SLfulfspec(dir_, tempName_, temp) != 0 || std::rename(temp, target_) != 0)
      return kPdWriteFailed;
    // After the rename the temporary name is gone and abandon must not try to remove it.
    created_ = false;
    sync_directory();
    return 0;
  }

 private:
  void abandon() {
    if (callers_) return;
    if (handle_ >= 0) SLClose(handle_);
    handle_ = -1;
    if (created_) SLremove(dir_, tempName_);
    created_ = false;
  }
  void sync_directory() {
    // The rename is an entry in the directory and lasts through a crash only once the directory is
    // flushed. A failure here is ignored, as the new text is already in place.
    int fd = ::open(dir_[0] != 0 ? dir_ : ".", O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
      fsync(fd);
      ::close(fd);
    }
  }

  int32_t handle_ = -1;
  bool callers_ = false;
  bool created_ = false;
  char target_[kSlMaxFullName + 1] = {};
  char dir_[kSlMaxFullName + 1] = {};
  char tempName_[kTempNameSize] = {};
};

// True for text that the reader would split or refuse. A '#' matters only in the header form,
// where it separates fields; a word list line is one word from end to end.
bool line_breaking(const unsigned char* text, int n, bool headerForm) {
  for (int i = 0; i < n; ++i) {
    if (text[i] == '\r' || text[i] == '\n' || text[i] == 0) return true;
    if (headerForm && text[i] == '#') return true;
  }
  return false;
}

// Appends the decimal digits of `value`.
int put_number(char* line, int n, uint16_t value) {
  // The separator goes first, so one call writes a whole field: 7 becomes "#7". The answer is the
  // new length of the line.
  line[n++] = '#';
  return n + PDitoa(value, line + n);
}

struct WriteBuffers {
  char line[kPdMaxLine + 3];
  unsigned char word[kPdWordBufferSize];
};

uint16_t write_line(int32_t handle, const char* line, int n) {
  uint32_t written = 0;
  // A short write counts as a failure, since the rest of the line would be missing.
  if (SLFWrite(handle, static_cast<uint32_t>(n), line, &written) != 0 ||
      written != static_cast<uint32_t>(n))
    return kPdWriteFailed;
  return 0;
}

// Writes the header, if the form has one, and then one line for each entry that PDgetrdwrd hands
// out. Any code but 0 ends the save at once; an entry is never left out to let the rest through.
uint16_t write_entries(DictionarySlot* slot, int form, int32_t handle, WriteBuffers* b) {
  RamStore* store = slot->ram;
  if (form == kPdSaveText) {
    int n = 0;
    // The version digit '2' makes PDashead expect nine fields, in just the order written below. A
    // change to one side needs the same change to the other.
    std::memcpy(b->line, "#HEADER START#2", 15);
    n = 15;
    n = put_number(b->line, n, slot->language);
    n = put_number(b->line, n, slot->headerByte1);
    n = put_number(b->line, n, slot->headerByte2);
    b->line[n++] = '#';
    b->line[n++] = static_cast<char>(slot->hyphenChar);
    n = put_number(b->line, n, slot->headerWord);
    // Sign-extended to 16 bits and written without a sign: -1 becomes 65535. PDashead keeps the
    // low byte, 255, which is -1 again.
    n = put_number(b->line, n, static_cast<uint16_t>(static_cast<int16_t>(slot->headerSigned)));
    n = put_number(b->line, n, slot->headerByte3);
    // PDashead checks the range of this field but stores nothing from it.
    n = put_number(b->line, n, slot->negativeCount);
    n = put_number(b->line, n, slot->dataBytes);
    std::memcpy(b->line + n, "#HEADER END#\r\n", 14);
    n += 14;
    if (uint16_t code = write_line(handle, b->line, n)) return code;
  }

  // Starts the walk at the first entry. These are the same two fields that begin_listing resets
  // for a listing.
  store->listCursor = 0;
  store->listCount = 0;
  for (;;) {
    uint8_t negative = 0;
    uint8_t hasReplacement = 0;
    uint32_t altOffset = 0;
    uint8_t length = 0;
    uint16_t altLength = 0;
    unsigned char data[kPdDataBytes];
    if (PDgetrdwrd(slot, b->word, &negative, &hasReplacement, &altOffset, &length, &altLength,
                   data) != 0)
      break;
    int n = 0;
    if (form == kPdSaveText) b->line[n++] = '#';
    unsigned char* word = reinterpret_cast<unsigned char*>(b->line + n);
    // Converts straight into the line, with 0 as the direction where the reader passes 1. The
    // check below must look at the converted bytes, because those are what a later read will see.
    if (length > 0 && SLchcnv(b->word, length, word, 0, slot->language) != 0) return kPdNoConversion;
    if (line_breaking(word, length, form == kPdSaveText)) return kPdBadWord;
    n += length;
    if (form == kPdSaveText) {
      // A whole line looks like "#ab-c#0#4A#text": the word, the negative mark, one data byte and
      // the replacement.
      b->line[n++] = '#';
      b->line[n++] = negative ? '1' : '0';
      // Written even when the bytes are all zero, because PDasparse expects this field before a
      // replacement whenever the header gives a data size.
      if (slot->dataBytes > 0) {
        b->line[n++] = '#';
        for (int i = 0; i < slot->dataBytes && i < kPdDataBytes; ++i) {
          b->line[n++] = kHexDigits[data[i] >> 4];
          b->line[n++] = kHexDigits[data[i] & 15];
        }
      }
      if (hasReplacement) {
        if (altLength > kPdReplacementLength) return kPdBadWord;
        // The separator alone tells PDasparse that a replacement exists, so an empty one is still
        // written as a bare '#'.
        b->line[n++] = '#';
        unsigned char* text = reinterpret_cast<unsigned char*>(b->line + n);
        if (altLength > 0 && PDgetalt(text, altLength, altOffset, slot->did) != 0)
          return kPdReadFailed;
        if (line_breaking(text, altLength, true)) return kPdBadWord;
        n += altLength;
      }
    }
    b->line[n++] = '\r';
    b->line[n++] = '\n';
    if (uint16_t code = write_line(handle, b->line, n)) return code;
  }
  return 0;
}

}  // namespace
}  // namespace lingu::LINGU_INSTANCE_NS

using namespace lingu;
using namespace lingu::LINGU_INSTANCE_NS;

int32_t PDwriteas(PdDbRequest* request) {
  const int form = request->saveForm;
  if (form != kPdSaveWordList && form != kPdSaveText) return 8;
  DictionarySlot* slot = open_slot(request->did);
  if (slot == nullptr || slot->ram == nullptr) return 8;

  auto* buffers = static_cast<WriteBuffers*>(std::malloc(sizeof(WriteBuffers)));
  if (buffers == nullptr) {
    pd_fail(request->status, kPdNoMemory);
    return 8;
  }
  uint16_t code = 0;
  {
    // The target lives only in this block, so a failed save has its temporary file closed and
    // removed before the failure is reported.
    SaveTarget target;
    code = request->useHandle != 0 ? target.open_callers(request->handle, request->offset)
                                   : target.open_named(request->outDir, request->outName);
    if (code == 0) code = write_entries(slot, form, target.handle(), buffers);
    if (code == 0) code = target.commit();
  }
  std::free(buffers);
  if (code != 0) {
    pd_fail(request->status, code);
    return 8;
  }
  // Reached only after a successful commit; a failed save leaves the mark as it was, so the
  // changes still count as unsaved.
  slot->ram->changed = 0;
  return 0;
}
