// Opening, saving and closing the container of a personal dictionary.
//
// A save never touches the user's file: the new container is written to a
// file made exclusively beside the target, synced and renamed over it. The
// old file stays open and readable until then, so its sections are copied
// from it; on any failure the new file is removed and the open dictionary
// stays as it was.
#include "reference/services/personal_container.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/support/byte_order.h"
#include "engine/support/files.h"
#include "engine/userdict/compiler.h"
#include "engine/userdict/dictionaries.h"
#include "reference/core/registries.h"
#include "reference/services/personal_store.h"

namespace lingu::reference {

namespace {

constexpr char kSignature[9] = "LINGUPDC";
constexpr uint16_t kBlockSize = 128;
constexpr uint8_t kDataBytes = 12;

// Codes of the container.
constexpr int16_t kErrPdMemory = -2000;
constexpr int16_t kErrPdOpen = -2002;
constexpr int16_t kErrPdHeader = -2003;
constexpr int16_t kErrPdPart = -2004;
constexpr int16_t kErrPdFill = -2005;
constexpr int16_t kErrPdWriteEditable = -2008;
constexpr int16_t kErrPdUnsaved = -2009;
constexpr int16_t kErrPdNoContent = -2011;
constexpr int16_t kErrPdPrepare = -2012;
constexpr int16_t kErrPdCompile = -2013;
constexpr int16_t kErrPdWake = -2014;
constexpr int16_t kErrPdSleep = -2015;
constexpr int16_t kErrPdLocked = -2037;
constexpr int16_t kErrPdOtherDatabase = -2046;
constexpr int16_t kWarnPdOtherBuild = -2047;

// Operations count from 1, so 0 here means that none fails.
int g_faultAt = 0;
int g_operations = 0;

// Counts one file operation of a save; true when it is to fail.
bool faulted() {
  ++g_operations;
  return g_faultAt != 0 && g_operations == g_faultAt;
}

// Copies at most size - 1 bytes and writes no NUL; the field must have been zeroed before, as the
// header encoder does. A text of 12 characters in a field of 12 is cut to 11.
void put_text(unsigned char* at, const char* text, size_t size) {
  size_t n = strnlen(text, size);
  if (n >= size) n = size - 1;
  memcpy(at, text, n);
}

// Forces a NUL into the last byte, so a field filled to its end in the file still gives a
// terminated text. The target must hold at least size bytes.
void get_text(const unsigned char* at, char* text, size_t size) {
  memcpy(text, at, size);
  text[size - 1] = 0;
}

// Rounds up to a multiple of 8: 13 becomes 16, and 16 stays 16.
uint32_t round8(uint64_t n) { return static_cast<uint32_t>((n + 7) & ~uint64_t{7}); }

void fail(RE_err_rec* err, int16_t code) { REErrAPI(err, kReError, code, kModPdContainer); }

// The name must fit with its NUL, so N - 1 characters is the longest taken. A longer one leaves
// the target untouched.
template <size_t N>
bool copy_name(char (&out)[N], const std::string& text) {
  if (text.size() >= N) return false;
  memcpy(out, text.c_str(), text.size() + 1);
  return true;
}

// A request of the user-dictionary engine for one sub-dictionary.
PdDbRequest dictionary_request(const PdState* state, int16_t pdHandle, uint16_t part,
                               uint16_t ordinal) {
  PdDbRequest r{};
  copy_name(r.name, state->fileName);
  copy_name(r.dir, state->directory);
  copy_name(r.tempDir, state->workDirectory);
  r.application = state->userDictApp;
  r.headerByte3 = static_cast<uint8_t>(part);
  r.headerWord = static_cast<uint16_t>(state->dbHandle);
  // Only the low seven bits of the handle fit the signed byte: handle 130 is passed as 2.
  r.headerSigned = static_cast<int8_t>(pdHandle & 0x7F);
  r.dictionaryTag = ordinal;
  r.language = static_cast<uint8_t>(state->language);
  r.hyphenChar = '=';
  r.dataBytes = kDataBytes;
  r.ramKilobytes = 10;
  return r;
}

void close_dictionary(uint16_t app, uint16_t did) {
  // Number 0 stands for a sub-dictionary that was not opened, so callers may pass sections without
  // testing them.
  if (did == 0) return;
  PdDbRequest r{};
  r.application = app;
  r.did = did;
  PDdb(&r, kPdDbCloseDrop);
}

// Opens one part (1 headwords, 2 texts): its compressed and its editable
// sub-dictionary. False with the code recorded.
bool open_part(RE_pd_blk* block, PdState* state, PdRecord* record, int16_t pdHandle, uint16_t part,
               const PdHeader& h, bool withFile, bool writable, uint16_t* ordinal) {
  PdSection& comp = part == 1 ? record->compHeadwords : record->compTexts;
  PdSection& edit = part == 1 ? record->editHeadwords : record->editTexts;
  const uint32_t compCount = part == 1 ? h.compHeadwordCount : h.compTextCount;
  const uint32_t compOffset = part == 1 ? h.compHeadwordOffset : h.compTextOffset;
  const uint32_t compLength = part == 1 ? h.compHeadwordLength : h.compTextLength;
  const uint32_t editCount = part == 1 ? h.headwordChanges : h.textAdditions;
  const uint32_t editOffset = part == 1 ? h.editHeadwordOffset : h.editTextOffset;
  const uint32_t editLength = part == 1 ? h.editHeadwordLength : h.editTextLength;
  if (withFile && compCount != 0) {
    PdDbRequest r = dictionary_request(state, pdHandle, part, *ordinal);
    // The sub-dictionary is read in place: the engine gets the container's open file and the
    // section's offset and length instead of a file of its own.
    r.useHandle = 1;
    r.handle = state->file;
    r.offset = compOffset;
    r.length = compLength;
    r.type = kPdTypeDetect;
    if (PDdb(&r, kPdDbOpenReadOnly) != 0) {
      REErrSet(block->err, kReError, kErrPdOpen, kModPdContainer);
      return false;
    }
    comp = PdSection{compOffset, compLength, *ordinal, r.did};
  }
  // The ordinal moves on even when there is no compressed section. Thus each part takes two, the
  // compressed one always first, and the first can be worked out from the editable one alone.
  ++*ordinal;
  if (withFile && editCount != 0) {
    PdDbRequest r = dictionary_request(state, pdHandle, part, *ordinal);
    r.useHandle = 1;
    r.handle = state->file;
    r.offset = editOffset;
    r.length = editLength;
    r.type = kPdTypeDetect;
    r.saveForm = kPdSaveText;
    if (PDdb(&r, kPdDbOpenEdit) != 0) {
      // The compressed half is closed again, so a failed part leaves nothing open and the caller
      // has only the other part to undo.
      close_dictionary(state->userDictApp, comp.did);
      comp = PdSection{};
      REErrSet(block->err, kReError, kErrPdOpen, kModPdContainer);
      return false;
    }
    // An editable dictionary without stored changes is made empty when editing is allowed or there
    // is no file. Opened read-only without changes, the part has no editable half and its number
    // stays 0.
    edit = PdSection{editOffset, editLength, *ordinal, r.did};
  } else if (writable || !withFile) {
    PdDbRequest r = dictionary_request(state, pdHandle, part, *ordinal);
    r.type = kPdTypeNew;
    r.saveForm = kPdSaveNever;  // saved only into the container
    if (PDdb(&r, kPdDbOpenEdit) != 0) {
      close_dictionary(state->userDictApp, comp.did);
      comp = PdSection{};
      REErrSet(block->err, kReError, kErrPdOpen, kModPdContainer);
      return false;
    }
    edit = PdSection{0, 0, *ordinal, r.did};
  }
  ++*ordinal;
  return true;
}

// Each section is reset after its close, so a second call does nothing. The ordinals are lost with
// it and must be read earlier if they are still needed.
void close_parts(PdState* state, PdRecord* record) {
  for (PdSection* s : {&record->compHeadwords, &record->editHeadwords, &record->compTexts,
                       &record->editTexts}) {
    close_dictionary(state->userDictApp, s->did);
    *s = PdSection{};
  }
}

// The first two counts are the entries in the editable parts, the last two those in the compressed
// parts.
void fill_block(RE_pd_blk* block, const PdState* state, const PdRecord* record) {
  block->pdHandle = record->handleId;
  block->language = state->language;
  block->identifier = state->identifier;
  block->stamp = state->stamp;
  block->openMode = state->openMode;
  block->headerValue = state->headerValue;
  block->counts[0] = record->headwordChanges;
  block->counts[1] = record->textAdditions;
  block->counts[2] = state->compressedHeadwords;
  block->counts[3] = state->compressedTexts;
  block->longestHeadword = record->longestHeadword;
  block->carried1 = record->carried1;
  block->carried2 = record->carried2;
  block->carried3 = record->carried3;
}

// ---- saving ----

// Where one section of the new container comes from.
struct Source {
  std::string file;      // a work file, or empty
  bool fromOld = false;  // the old container, at oldOffset
  uint32_t oldOffset = 0;
  uint32_t length = 0;
  uint32_t count = 0;
  // A section needs both entries and bytes; otherwise it is left out of the container and its
  // header fields are written as zeros.
  bool present() const { return count != 0 && length != 0; }
};

// A private directory for the save's work files; removed with all it holds.
struct WorkDirectory {
  std::string path;  // ending with '/'
  // The names are gathered and the directory closed before anything is removed, so the listing is
  // not disturbed by the removals. rmdir only takes an empty directory, so the files go first. The
  // path stays empty until the directory was made, and then there is nothing to do.
  ~WorkDirectory() {
    if (path.empty()) return;
    if (DIR* d = opendir(path.c_str())) {
      std::vector<std::string> names;
      while (dirent* e = readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
          names.emplace_back(e->d_name);
      closedir(d);
      for (const std::string& name : names) unlink((path + name).c_str());
    }
    rmdir(path.c_str());
  }
  bool make(const std::string& parent) {
    // The parent is joined without a separator, so it must end with a slash; "/tmp/" gives a
    // directory inside it. mkdtemp writes the chosen name into its argument, hence the writable
    // buffer with its own NUL.
    std::string pattern = (parent.empty() ? std::string("./") : parent) + ".lingu-pd-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    if (mkdtemp(buffer.data()) == nullptr) return false;
    path = std::string(buffer.data()) + "/";
    return true;
  }
};

// Takes only regular files of at most 0x7FFFFFFF bytes, the same limit the whole container has to
// keep.
bool file_size(const std::string& name, uint32_t* size) {
  struct stat st {};
  if (stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > 0x7FFFFFFF) return false;
  *size = static_cast<uint32_t>(st.st_size);
  return true;
}

// Writes until all bytes are out, since write may take only part of them and may be interrupted by
// a signal. Each call counts as one operation, however many writes it needs.
bool write_all(int fd, const unsigned char* bytes, size_t n) {
  if (faulted()) return false;
  while (n > 0) {
    ssize_t w = write(fd, bytes, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    bytes += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// Appends a section from a work file or from the old container.
bool append_section(int target, const Source& s, int oldFile) {
  if (faulted()) return false;
  // pread takes its own position, so reading the old container does not move the file position of
  // the descriptor the open dictionary is using.
  int source = oldFile;
  off_t at = s.fromOld ? static_cast<off_t>(s.oldOffset) : 0;
  if (!s.fromOld) {
    source = open(s.file.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0) return false;
  }
  unsigned char buffer[4096];
  uint32_t left = s.length;
  bool ok = true;
  while (left > 0 && ok) {
    size_t want = left < sizeof buffer ? left : sizeof buffer;
    ssize_t got = pread(source, buffer, want, at);
    if (got < 0 && errno == EINTR) continue;
    // An end of file before the full length is a failure: the header already promises that length,
    // and a short section would shift all that follow.
    if (got <= 0) {
      ok = false;
      break;
    }
    ok = write_all(target, buffer, static_cast<size_t>(got));
    at += got;
    left -= static_cast<uint32_t>(got);
  }
  // Only a work file was opened here; the old container belongs to the open dictionary and has to
  // stay open.
  if (!s.fromOld) close(source);
  return ok;
}

// A plain join, so the directory must be empty or end with a slash.
std::string full_name(const std::string& dir, const std::string& name) { return dir + name; }

// Writes the container under a fresh name beside `target` and renames it
// over the target; false (nothing changed) on any failure.
bool write_container(const std::string& targetDir, const std::string& targetName,
                     const PdHeader& header, const Source (&sections)[4], int oldFile) {
  std::string target = full_name(targetDir, targetName);
  std::string temporary;
  int fd = -1;
  // Only a name that is already taken leads to another try; any other error ends the save at once.
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    char suffix[40];
    std::snprintf(suffix, sizeof suffix, ".%d.%d.tmp", static_cast<int>(getpid()),
                  static_cast<int>(random() % 1000000));
    temporary = full_name(targetDir, "." + targetName + suffix);
    if (faulted()) return false;
    // O_EXCL makes the open fail rather than reuse a file that exists, and the narrow mode holds
    // until the contents are written.
    fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  // For failures while the file is still open: closes it, removes it and gives the answer to
  // return.
  auto abandon = [&]() {
    close(fd);
    unlink(temporary.c_str());
    return false;
  };
  unsigned char bytes[kPdHeaderSize];
  encode_header(header, bytes);
  if (!write_all(fd, bytes, sizeof bytes)) return abandon();
  uint64_t end = kPdHeaderSize;
  static const unsigned char zeros[8] = {};
  for (const Source& s : sections) {
    if (!s.present()) continue;
    // This repeats the arithmetic by which the save worked out the header's offsets, over the same
    // sections in the same order, and the two must stay in step. After an end at 1005, 3 zero
    // bytes are written and the next section starts at 1008.
    uint32_t padding = static_cast<uint32_t>(round8(end) - end);
    if (padding != 0 && !write_all(fd, zeros, padding)) return abandon();
    if (!append_section(fd, s, oldFile)) return abandon();
    end = round8(end) + s.length;
  }
  // The new file keeps the old one's permissions, or gets the usual ones.
  struct stat old {};
  mode_t mode = 0644;
  if (stat(target.c_str(), &old) == 0) {
    mode = old.st_mode & 07777;
  } else {
    // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives
    // 0644.
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  fchmod(fd, mode);
  // The data must be on disk before the rename; otherwise a crash could leave the target's name on
  // an incomplete file.
  if (faulted() || fsync(fd) != 0) return abandon();
  // The descriptor is gone even after a failed close, so the temporary file is removed here
  // without closing it a second time.
  if (close(fd) != 0) {
    unlink(temporary.c_str());
    return false;
  }
  if (faulted() || rename(temporary.c_str(), target.c_str()) != 0) {
    unlink(temporary.c_str());
    return false;
  }
  // Syncing the directory makes the rename itself last through a crash. A failure is not reported,
  // as the new file is already in place.
  int dir = open(targetDir.empty() ? "." : targetDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}

// Writes the editable sub-dictionary `did` in text form to `file`.
bool write_editable(const PdState* state, uint16_t did, const std::string& dir,
                    const std::string& name, bool sorted) {
  PdDbRequest r{};
  r.application = state->userDictApp;
  r.did = did;
  if (!copy_name(r.outName, name) || !copy_name(r.outDir, dir)) return false;
  r.saveForm = kPdSaveText;
  r.language = static_cast<uint8_t>(state->language);
  r.hyphenChar = '=';
  // A compilation gets its input sorted; a plain save keeps the stored order.
  return PDdb(&r, sorted ? kPdDbSaveSorted : kPdDbSaveStored) == 0;
}

// The negative mark is left out on purpose: a marker and the entry it hides then compare as the
// same, and the callers look at the mark themselves.
bool same_entry(const PdFound& a, const PdFound& b) {
  return a.word == b.word && a.caseClass == b.caseClass && a.capitalMap[0] == b.capitalMap[0] &&
         a.capitalMap[1] == b.capitalMap[1] && a.store == b.store && a.label == b.label;
}

// What a compilation keeps of the old compressed part and the editable one:
// for texts, the editable entries of a key replace the compressed ones (a
// changed text holds the old one, a marker ends the entry); for headwords, a
// marker and the entry it hides both go, as do duplicates. The survivors go
// into a fresh editable dictionary, written in text form to `file`.
bool merge_part(const PdState* state, uint16_t part, uint16_t compDid, uint16_t editDid,
                const std::string& dir, const std::string& file) {
  std::vector<PdFound> comp, edit;
  std::vector<std::string> compTexts, editTexts;
  if (compDid != 0 && !pd_list(state->userDictApp, compDid, &comp, &compTexts)) return false;
  if (!pd_list(state->userDictApp, editDid, &edit, &editTexts)) return false;
  std::vector<bool> keepComp(comp.size(), true), keepEdit(edit.size(), true);
  // The inner loop ends as soon as the compressed entry is dropped. For headwords an editable
  // entry already dropped is passed over, so one marker takes away only one compressed entry.
  for (size_t i = 0; i < comp.size(); ++i)
    for (size_t j = 0; j < edit.size() && keepComp[i]; ++j) {
      if (part == 2) {
        // The editable texts of the key all stay, and every compressed text of that key goes.
        if (comp[i].word == edit[j].word) keepComp[i] = false;
      } else if (same_entry(comp[i], edit[j]) && keepEdit[j]) {
        // Both plain or both markers: a duplicate, of which the compressed one stays. With a
        // compressed "cat" and an editable marker for it, the next branch drops both. With a
        // compressed marker and a plain editable entry, only the marker goes.
        if (comp[i].negative == edit[j].negative) {
          keepEdit[j] = false;
        } else if (edit[j].negative) {
          keepComp[i] = false;
          keepEdit[j] = false;
        } else {
          keepComp[i] = false;
        }
      }
    }
  PdDbRequest r{};
  r.application = state->userDictApp;
  r.type = kPdTypeNew;
  r.saveForm = kPdSaveNever;
  r.language = static_cast<uint8_t>(state->language);
  r.hyphenChar = '=';
  r.dataBytes = kDataBytes;
  // Room for everything both parts hold: the editable part alone may have
  // filled a dictionary of the usual size.
  const size_t bytes = (comp.size() + edit.size()) * (kPdWordLength + 2 * kDataBytes + 16) + 65536;
  // In kilobytes, rounded up and held to what 16 bits can carry. Without entries the 65536 bytes
  // give 65.
  r.ramKilobytes = static_cast<uint16_t>(std::min<size_t>(bytes / 1024 + 1, 65535));
  copy_name(r.tempDir, dir);
  if (PDdb(&r, kPdDbOpenEdit) != 0) return false;
  const uint16_t merged = r.did;
  bool ok = true;
  auto add = [&](const PdFound& f, const std::string& text) {
    PdEdit e;
    e.word = f.word;
    e.negative = f.negative != 0;
    e.caseClass = f.caseClass;
    e.capitalMap[0] = f.capitalMap[0];
    e.capitalMap[1] = f.capitalMap[1];
    e.text = &text;
    e.label = f.label;
    e.store = f.store;
    uint8_t fill = 0;
    // A failed edit stops both loops below and nothing is written, so no partly merged part is
    // ever compiled.
    if (pd_edit(state->userDictApp, merged, e, 2, &fill) != 0) ok = false;
  };
  for (size_t i = 0; i < comp.size() && ok; ++i)
    if (keepComp[i]) add(comp[i], compTexts[i]);
  for (size_t j = 0; j < edit.size() && ok; ++j)
    if (keepEdit[j]) add(edit[j], editTexts[j]);
  if (ok) ok = write_editable(state, merged, dir, file, true);
  // The merged dictionary exists only to be written out and is closed whether or not that worked.
  close_dictionary(state->userDictApp, merged);
  return ok;
}

// Whether compiling the editable part needs the merge: some editable entry
// meets an entry of the compressed part that it hides or replaces.
bool needs_merge(const PdState* state, uint16_t part, uint16_t compDid, uint16_t editDid,
                 bool* failed) {
  // With no compressed part there is nothing to hide or replace.
  if (compDid == 0) return false;
  std::vector<PdFound> edit;
  std::vector<std::string> texts;
  if (!pd_list(state->userDictApp, editDid, &edit, &texts)) {
    *failed = true;
    return false;
  }
  // Looks each editable entry up in the compressed part instead of listing both, and stops at the
  // first meeting. The false answer after a failed look-up means nothing, so the caller must test
  // the failure flag first.
  for (const PdFound& e : edit) {
    std::vector<PdFound> comp;
    if (!pd_lookup(state->userDictApp, compDid, e.word, kPdAll, &comp)) {
      *failed = true;
      return false;
    }
    // For texts a shared key is enough. For headwords the marks must differ, so plain duplicates
    // alone do not ask for a merge.
    for (const PdFound& c : comp)
      if (part == 2 || (same_entry(c, e) && c.negative != e.negative)) return true;
  }
  return false;
}

// Compiles the text-form `input` and, when given, the old compressed
// section into `output`.
bool compile_part(const PdState* state, const std::string& dir, const std::string& input,
                  const Source* old, const std::string& output) {
  PdCompRequest r{};
  if (!copy_name(r.firstInput.name, input) || !copy_name(r.firstInput.dir, dir)) return false;
  r.firstInput.type = kPdTypeText;
  // The second input is the section inside the user's own container, named by its place there. It
  // is left out after a merge, because the merged text already holds the surviving compressed
  // entries.
  if (old != nullptr && old->present()) {
    if (!copy_name(r.secondInput.name, state->fileName) ||
        !copy_name(r.secondInput.dir, state->directory))
      return false;
    r.secondInput.offset = old->oldOffset;
    r.secondInput.length = old->length;
    r.secondInput.type = kPdTypeCompressed;
  }
  if (!copy_name(r.outName, output) || !copy_name(r.outDir, dir)) return false;
  r.outType = kPdTypeCompressed;
  r.language = static_cast<uint8_t>(state->language);
  r.hyphenChar = '=';
  r.blockSize = kBlockSize;
  r.application = state->userDictApp;
  return PDcomp(&r) == 0;
}

}  // namespace

// The setting stays in force over later saves until it is set to 0, since a save resets only the
// count of operations.
void pd_inject_save_fault(int n) { g_faultAt = n; }
// The count starts anew when a save gets to its work directory, so this tells of the latest save
// that came so far.
int pd_save_operations() { return g_operations; }

void encode_header(const PdHeader& h, unsigned char out[kPdHeaderSize]) {
  // The zeros end the texts, which are copied without their NUL, and fill the gaps between the
  // fields.
  memset(out, 0, kPdHeaderSize);
  memcpy(out, kSignature, 9);
  // The field is 68 bytes wide, up to the next one at 77, but at most 64 characters are written;
  // the reading side takes all 68 bytes.
  put_text(out + 9, h.description1, 65);
  put_text(out + 77, h.description2, 12);
  put_text(out + 89, h.description3, 65);
  put_text(out + 157, h.description4, 65);
  write_be16(out + 225, h.identifier);
  write_be32(out + 227, h.stamp);
  write_be16(out + 231, h.language);
  write_be16(out + 233, h.headerValue);
  write_be32(out + 235, h.editHeadwordOffset);
  write_be32(out + 239, h.editHeadwordLength);
  write_be32(out + 243, h.headwordChanges);
  // For the editable texts the length comes before the offset, the other way round than in the
  // other three sections. The decoder reads them in the same order, and both must change together.
  write_be32(out + 247, h.editTextLength);
  write_be32(out + 251, h.editTextOffset);
  write_be32(out + 255, h.textAdditions);
  write_be32(out + 259, h.compHeadwordOffset);
  write_be32(out + 263, h.compHeadwordLength);
  write_be32(out + 267, h.compHeadwordCount);
  write_be32(out + 271, h.compTextOffset);
  write_be32(out + 275, h.compTextLength);
  write_be32(out + 279, h.compTextCount);
  write_be16(out + 283, h.longestHeadword);
  write_be16(out + 285, h.carried1);
  write_be16(out + 287, h.carried2);
  write_be32(out + 289, h.carried3);
  put_text(out + 293, h.shortText, 12);
  write_be16(out + 305, h.shortValue);
}

// The mirror of the encoder: every offset here must match the one written there. The numbers are
// stored with the high byte first, whatever the machine.
void decode_header(const unsigned char in[kPdHeaderSize], PdHeader* h) {
  *h = PdHeader{};
  get_text(in, h->signature, 9);
  get_text(in + 9, h->description1, 68);
  get_text(in + 77, h->description2, 12);
  get_text(in + 89, h->description3, 68);
  get_text(in + 157, h->description4, 68);
  h->identifier = read_be16(in + 225);
  h->stamp = read_be32(in + 227);
  h->language = read_be16(in + 231);
  h->headerValue = read_be16(in + 233);
  h->editHeadwordOffset = read_be32(in + 235);
  h->editHeadwordLength = read_be32(in + 239);
  h->headwordChanges = read_be32(in + 243);
  h->editTextLength = read_be32(in + 247);
  h->editTextOffset = read_be32(in + 251);
  h->textAdditions = read_be32(in + 255);
  h->compHeadwordOffset = read_be32(in + 259);
  h->compHeadwordLength = read_be32(in + 263);
  h->compHeadwordCount = read_be32(in + 267);
  h->compTextOffset = read_be32(in + 271);
  h->compTextLength = read_be32(in + 275);
  h->compTextCount = read_be32(in + 279);
  h->longestHeadword = read_be16(in + 283);
  h->carried1 = read_be16(in + 285);
  h->carried2 = read_be16(in + 287);
  h->carried3 = read_be32(in + 289);
  get_text(in + 293, h->shortText, 12);
  h->shortValue = read_be16(in + 305);
}

bool sections_sound(const PdHeader& h, uint64_t fileSize) {
  struct Span {
    uint32_t count, offset, length;
  } spans[4] = {{h.compHeadwordCount, h.compHeadwordOffset, h.compHeadwordLength},
                {h.compTextCount, h.compTextOffset, h.compTextLength},
                {h.headwordChanges, h.editHeadwordOffset, h.editHeadwordLength},
                {h.textAdditions, h.editTextOffset, h.editTextLength}};
  for (int i = 0; i < 4; ++i) {
    const Span& a = spans[i];
    // A section without entries is not looked at, whatever its offset and length say, since
    // opening skips it as well.
    if (a.count == 0) continue;
    // The sum is taken in 64 bits, because in 32 it could wrap: 0xFFFFFFF0 plus 0x20 would become
    // 0x10 and seem to lie within the file.
    if (a.length == 0 || a.offset < kPdHeaderSize || uint64_t{a.offset} + a.length > fileSize)
      return false;
    for (int j = 0; j < i; ++j) {
      const Span& b = spans[j];
      if (b.count == 0) continue;
      // The ranges are half open, so sections may touch: 400 to 500 and 500 to 600 pass, while 400
      // to 501 and 500 to 600 do not. Each pair is tested once, against the sections before it.
      if (uint64_t{a.offset} < uint64_t{b.offset} + b.length &&
          uint64_t{b.offset} < uint64_t{a.offset} + a.length)
        return false;
    }
  }
  return true;
}

int32_t REPDMOpen(RE_pd_blk* block, PdState* state, PdRecord* record, int16_t pdHandle,
                  bool withFile, bool writable, bool counterGiven, uint16_t* counter) {
  RE_err_rec* err = block->err;
  RE_rdb* rdb = nullptr;
  RE_vdb* vdb = nullptr;
  if (REWakeDatabase(block->handleId, kModeIdle, &rdb, &vdb, err) != 0) {
    fail(err, kErrPdWake);
    return kReError;
  }
  // Puts the database back to sleep and records the code. The failures below close the file
  // themselves before they come here.
  auto finish = [&](int16_t code) {
    RESleepDatabase(block->handleId, kHandleIdle, err);
    if (code != 0) fail(err, code);
    return code != 0 ? kReError : kReOk;
  };
  if (vdb->personalOrdinal >= 32765) return finish(kErrPdMemory);
  state->dbHandle = block->handleId;
  state->fileName.assign(block->fileName, strnlen(block->fileName, sizeof block->fileName));
  state->directory.assign(block->directory, strnlen(block->directory, sizeof block->directory));
  state->workDirectory.assign(block->workDirectory,
                              strnlen(block->workDirectory, sizeof block->workDirectory));
  // Without a work directory, the save's temporary files go beside the container.
  if (state->workDirectory.empty()) state->workDirectory = state->directory;
  if (state->fileName.size() >= 256 || state->directory.size() >= 261 ||
      state->workDirectory.size() >= 261)
    return finish(kErrPdOpen);

  PdHeader h;
  // A negative number means no open file; closing and saving test for 0 or more. It is set back
  // after each close, so that no descriptor is closed twice.
  state->file = -2;
  if (withFile) {
    // Editing asks for a different lock than reading. An answer of 4 from the open is reported as
    // locked, any other failure as not opened.
    uint32_t flags = writable ? (kSlOpenReadWrite | (2u << kSlLockShift))
                              : (kSlOpenReadOnly | (1u << kSlLockShift));
    int32_t fd = -1;
    int32_t opened = SLOpen(state->directory.c_str(), state->fileName.c_str(), &fd, flags);
    if (opened != 0) return finish(opened == 4 ? kErrPdLocked : kErrPdOpen);
    state->file = fd;
    unsigned char bytes[kPdHeaderSize];
    struct stat st {};
    ssize_t got = pread(fd, bytes, sizeof bytes, 0);
    if (got != static_cast<ssize_t>(sizeof bytes) || fstat(fd, &st) != 0) {
      SLClose(fd);
      state->file = -2;
      return finish(kErrPdHeader);
    }
    decode_header(bytes, &h);
    if (!sections_sound(h, static_cast<uint64_t>(st.st_size))) {
      SLClose(fd);
      state->file = -2;
      return finish(kErrPdHeader);
    }
    // A container made for another database is refused, and the caller gets the identifier it does
    // belong to. A different stamp further down only brings a warning.
    if (h.identifier != rdb->identifier) {
      SLClose(fd);
      state->file = -2;
      block->identifier = h.identifier;
      return finish(kErrPdOtherDatabase);
    }
    if (h.stamp != rdb->stamp) {
      REErrAPI(err, kReWarning, kWarnPdOtherBuild, kModPdContainer);
      block->stamp = rdb->stamp;
    }
  }
  state->userDictApp = rdb->userDictApp;
  state->identifier = rdb->identifier;
  // Taken from the database and not from the file, so the next container written carries the
  // current stamp.
  state->stamp = rdb->stamp;
  state->language = rdb->language;
  // A reopening hands in the ordinal it had before; otherwise the parts go after the last one used
  // in this database.
  uint16_t ordinal = counterGiven && counter != nullptr && *counter != 0
                         ? *counter
                         : static_cast<uint16_t>(vdb->personalOrdinal + 1);
  if (!open_part(block, state, record, pdHandle, 1, h, withFile, writable, &ordinal)) {
    if (state->file >= 0) SLClose(state->file);
    state->file = -2;
    return finish(kErrPdPart);
  }
  if (!open_part(block, state, record, pdHandle, 2, h, withFile, writable, &ordinal)) {
    // The first part is open by now and has to be closed along with the file.
    close_parts(state, record);
    if (state->file >= 0) SLClose(state->file);
    state->file = -2;
    return finish(kErrPdPart);
  }
  // Two ordinals for each of the two parts: a last one of 40 gives 41 to 44 and becomes 44. With a
  // given start the last one only ever grows, so reusing 41 to 44 leaves a higher value alone.
  if (!counterGiven) vdb->personalOrdinal = static_cast<int16_t>(vdb->personalOrdinal + 4);
  else if (vdb->personalOrdinal < ordinal - 1) vdb->personalOrdinal = static_cast<int16_t>(ordinal - 1);
  memcpy(state->description1, block->description1, sizeof state->description1);
  memcpy(state->description2, block->description2, sizeof state->description2);
  memcpy(state->description3, block->description3, sizeof state->description3);
  memcpy(state->description4, block->description4, sizeof state->description4);
  memcpy(state->shortText, block->shortText, sizeof state->shortText);
  state->shortText[sizeof state->shortText - 1] = 0;
  state->shortValue = block->shortValue;
  state->headerValue = h.headerValue;
  state->compressedHeadwords = h.compHeadwordCount;
  state->compressedTexts = h.compTextCount;
  record->headwordChanges = h.headwordChanges;
  record->textAdditions = h.textAdditions;
  record->longestHeadword = h.longestHeadword;
  record->carried1 = h.carried1;
  record->carried2 = h.carried2;
  record->carried3 = h.carried3;
  state->pdHandle = pdHandle;
  state->openMode = writable ? 710 : 700;
  // One past all the headwords in both parts, held to 0xFFFFF: 10 compressed and 3 editable ones
  // give 14. The sum is made in 64 bits so that it can't wrap.
  uint64_t next = uint64_t{h.compHeadwordCount} + h.headwordChanges + 1;
  record->nextIndex = static_cast<int32_t>(next < 0xFFFFF ? next : 0xFFFFF);
  // Only the text dictionaries get a slot in the database, with kind 1 for the compressed and 2
  // for the editable one. The slot's index is the dictionary number, so it must lie within the
  // table.
  for (const PdSection* s : {&record->compTexts, &record->editTexts}) {
    if (s->did == 0) continue;
    if (s->did >= kPdSlots) {
      close_parts(state, record);
      if (state->file >= 0) SLClose(state->file);
      state->file = -2;
      return finish(kErrPdFill);
    }
    write_slot(vdb, s->did,
               PdSlot{static_cast<uint16_t>(s == &record->compTexts ? 1 : 2),
                      static_cast<uint16_t>(pdHandle), s->did, s->ordinal});
  }
  fill_block(block, state, record);
  if (RESleepDatabase(block->handleId, kHandleIdle, err) != 0) {
    fail(err, kErrPdSleep);
    return kReError;
  }
  return kReOk;
}

int32_t REPDMClose(RE_pd_blk* block, PdState* state, PdRecord* record, bool keepChanges) {
  RE_err_rec* err = block->err;
  // Tested before anything is closed, so a refused close leaves the dictionary fully usable.
  if (keepChanges && (record->headwordsChanged || record->textsChanged)) {
    fail(err, kErrPdUnsaved);
    return kReError;
  }
  RE_rdb* rdb = nullptr;
  RE_vdb* vdb = nullptr;
  // A database that does not wake only keeps the slots from being cleared. The parts and the file
  // are closed all the same, and the failure is reported afterwards.
  bool awake = REWakeDatabase(record->dbHandle, kModeIdle, &rdb, &vdb, err) == 0;
  // This must come before the parts are closed, as closing resets the numbers that name the slots.
  if (awake)
    for (const PdSection* s : {&record->compTexts, &record->editTexts})
      if (s->did != 0 && s->did < kPdSlots) write_slot(vdb, s->did, PdSlot{});
  close_parts(state, record);
  if (state->file >= 0) SLClose(state->file);
  state->file = -2;
  if (!awake) {
    fail(err, kErrPdWake);
    return kReError;
  }
  if (RESleepDatabase(record->dbHandle, kHandleIdle, err) != 0) {
    fail(err, kErrPdSleep);
    return kReError;
  }
  return kReOk;
}

int32_t REPDMSave(RE_pd_blk* block, PdState* state, PdRecord* record, bool compile) {
  RE_err_rec* err = block->err;
  // Content means entries in the editable part, whether new or loaded from the file; a dictionary
  // with none in either part is refused.
  const bool headwordContent = record->editHeadwords.did != 0 && record->headwordChanges > 0;
  const bool textContent = record->editTexts.did != 0 && record->textAdditions > 0;
  if (!headwordContent && !textContent) {
    fail(err, kErrPdNoContent);
    return kReError;
  }
  // A plain save without changes has nothing to write. A compilation goes on, since it moves the
  // stored editable entries into the compressed part.
  if (!compile && !record->headwordsChanged && !record->textsChanged) return kReOk;
  std::string newName(block->newFileName, strnlen(block->newFileName, sizeof block->newFileName));
  std::string targetName = newName.empty() ? state->fileName : newName;
  std::string targetDir =
      newName.empty() ? state->directory
                      : std::string(block->newDirectory,
                                    strnlen(block->newDirectory, sizeof block->newDirectory));
  // The name must be a bare file name, because the temporary name is made by putting a dot before
  // it in the target's directory.
  if (targetName.empty() || targetName.find('/') != std::string::npos) {
    fail(err, kErrPdOpen);
    return kReError;
  }
  g_operations = 0;
  // Removed with its files on every return below, after failures as well as after success.
  WorkDirectory work;
  if (!work.make(state->workDirectory)) {
    fail(err, kErrPdPrepare);
    return kReError;
  }
  // The old sections, readable from the still open container.
  const bool haveOld = state->file >= 0;
  Source oldCompHeadwords, oldCompTexts;
  if (haveOld && record->compHeadwords.did != 0)
    oldCompHeadwords = Source{"", true, record->compHeadwords.offset, record->compHeadwords.length,
                              state->compressedHeadwords};
  if (haveOld && record->compTexts.did != 0)
    oldCompTexts = Source{"", true, record->compTexts.offset, record->compTexts.length,
                          state->compressedTexts};
  // Sections in file order: compressed headwords, compressed texts,
  // editable headwords, editable texts.
  Source sections[4];
  uint32_t newCompHeadwords = state->compressedHeadwords, newCompTexts = state->compressedTexts;
  uint32_t newHeadwordChanges = record->headwordChanges, newTextAdditions = record->textAdditions;
  for (int part = 1; part <= 2; ++part) {
    const bool content = part == 1 ? headwordContent : textContent;
    const PdSection& edit = part == 1 ? record->editHeadwords : record->editTexts;
    const Source& old = part == 1 ? oldCompHeadwords : oldCompTexts;
    uint32_t& compCount = part == 1 ? newCompHeadwords : newCompTexts;
    uint32_t& editCount = part == 1 ? newHeadwordChanges : newTextAdditions;
    // Part 1 fills sections 0 and 2, part 2 fills 1 and 3.
    Source& compressed = sections[part - 1];
    Source& editable = sections[part + 1];
    // The old compressed section is copied over unless a compilation replaces it below.
    compressed = old;
    if (!content) {
      editCount = 0;
      continue;
    }
    std::string editName = part == 1 ? "edit-1" : "edit-2";
    const PdSection& oldComp = part == 1 ? record->compHeadwords : record->compTexts;
    // Markers and changed texts that meet the compressed part are merged
    // first; otherwise the compiler merges the two parts itself.
    bool failed = false;
    // A plain save never merges: the markers and changed texts stay in the editable section and go
    // on hiding the compressed entries.
    const bool merge = compile && needs_merge(state, static_cast<uint16_t>(part),
                                              old.present() ? oldComp.did : 0, edit.did, &failed);
    if (failed || (merge ? !merge_part(state, static_cast<uint16_t>(part), oldComp.did, edit.did,
                                       work.path, editName)
                         : !write_editable(state, edit.did, work.path, editName, compile))) {
      fail(err, kErrPdWriteEditable);
      return kReError;
    }
    if (compile) {
      std::string compName = part == 1 ? "comp-1.sd" : "comp-2.sd";
      if (!compile_part(state, work.path, editName, merge ? nullptr : &old, compName)) {
        fail(err, kErrPdCompile);
        return kReError;
      }
      // The length is still 0 here and is filled in from the finished file by the next step.
      compressed = Source{work.path + compName, false, 0, 0, compCount + editCount};
      if (!file_size(compressed.file, &compressed.length)) {
        fail(err, kErrPdPrepare);
        return kReError;
      }
      compCount = compressed.count;
      // A compiled part has no editable section left, so 10 compressed and 3 editable headwords
      // without a merge end as 13 and 0.
      editCount = 0;
    } else {
      editable = Source{work.path + editName, false, 0, 0, editCount};
      // An empty work file counts as a failure; otherwise the section would be taken as absent and
      // its entries silently left out.
      if (!file_size(editable.file, &editable.length) || editable.length == 0) {
        fail(err, kErrPdPrepare);
        return kReError;
      }
    }
  }
  // The header with the sections' places.
  PdHeader h;
  memcpy(h.description1, state->description1, sizeof h.description1);
  memcpy(h.description2, state->description2, sizeof h.description2);
  memcpy(h.description3, state->description3, sizeof h.description3);
  memcpy(h.description4, state->description4, sizeof h.description4);
  memcpy(h.shortText, state->shortText, sizeof h.shortText);
  h.shortValue = state->shortValue;
  h.identifier = state->identifier;
  h.stamp = state->stamp;
  h.language = state->language;
  h.headerValue = state->headerValue;
  h.longestHeadword = record->longestHeadword;
  h.carried1 = record->carried1;
  h.carried2 = record->carried2;
  h.carried3 = record->carried3;
  uint64_t end = kPdHeaderSize;
  uint32_t offsets[4] = {};
  for (int i = 0; i < 4; ++i) {
    if (!sections[i].present()) continue;
    // Only sections that will be written get a place, each at the next multiple of 8 after the one
    // before.
    offsets[i] = round8(end);
    end = uint64_t{offsets[i]} + sections[i].length;
    if (end > 0x7FFFFFFF) {
      fail(err, kErrPdPrepare);
      return kReError;
    }
  }
  // An absent section gets zeros in all three fields, so that the check on opening passes over it.
  auto place = [&](int i, uint32_t* offset, uint32_t* length, uint32_t* count) {
    if (!sections[i].present()) {
      *offset = *length = *count = 0;
      return;
    }
    *offset = offsets[i];
    *length = sections[i].length;
    *count = sections[i].count;
  };
  place(0, &h.compHeadwordOffset, &h.compHeadwordLength, &h.compHeadwordCount);
  place(1, &h.compTextOffset, &h.compTextLength, &h.compTextCount);
  place(2, &h.editHeadwordOffset, &h.editHeadwordLength, &h.headwordChanges);
  place(3, &h.editTextOffset, &h.editTextLength, &h.textAdditions);
  // All the work files are ready by now, and this is the first step that touches the target's
  // directory.
  if (!write_container(targetDir, targetName, h, sections, state->file)) {
    fail(err, kErrPdOpen);
    return kReError;
  }
  // Updated only once the new file is in place, so a failed save leaves the counts and change
  // flags as they were. The open file and the sections' offsets still belong to the old container,
  // so the caller has to close and open again before relying on places in the new one.
  state->compressedHeadwords = h.compHeadwordCount;
  state->compressedTexts = h.compTextCount;
  record->headwordChanges = h.headwordChanges;
  record->textAdditions = h.textAdditions;
  record->headwordsChanged = 0;
  record->textsChanged = 0;
  return kReOk;
}

}  // namespace lingu::reference
