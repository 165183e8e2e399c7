// The dictionary compiler's driver: every input becomes a formatted text
// (a compressed input by listing it), two inputs are merged, and the result
// is written as a word list, a text dictionary or a compressed dictionary.
// The output is made only under a name that was free, and every work file
// and a half-written output are removed when a step fails.
#include "engine/userdict/compiler.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/support/charset.h"
#include "engine/support/files.h"
#include "engine/userdict/compiler_files.h"
#include "engine/userdict/compressed_format.h"
#include "engine/userdict/compression.h"
#include "engine/userdict/external_sort.h"
#include "engine/userdict/formatted_text.h"
#include "engine/userdict/listing.h"
#include "engine/userdict/table.h"
#include "engine/userdict/text_format.h"

namespace lingu::LINGU_INSTANCE_NS {
namespace {

// Form codes of the compiler.
enum : uint8_t { kFormNone = 0, kFormWordList = 1, kFormText = 2, kFormCompressed = 3, kFormOlder = 4 };

int32_t fail(PdCompRequest* request, uint16_t code) {
  pd_fail(request->status, code);
  return 8;
}

// Fails with `code` unless a step already set a status.
int32_t fail_unless_set(PdCompRequest* request, uint16_t code) {
  if (request->status.statusCode == 0) pd_fail(request->status, code);
  return 8;
}

// Types without a form, 6 among them, give kFormNone. For an input that is an error, but compile
// sends every output that is neither form 1 nor form 2 to the compression, so output types 0, 1,
// 2, 5 and 6 all end there.
void SetTypes(uint8_t type, uint8_t* formCode) {
  switch (type) {
    case 3: *formCode = kFormWordList; break;
    case 4: *formCode = kFormText; break;
    case 5: *formCode = kFormCompressed; break;
    case 7: *formCode = kFormOlder; break;
    default: *formCode = kFormNone; break;
  }
}

// One input on its way to a formatted text.
struct Input {
  uint8_t form = kFormNone;
  // PDcomp closes whatever handle is still 0 or above after the compile, so a step that closes the
  // file earlier has to reset this field.
  int32_t handle = kClosedFile;  // a text input's file, or the older-form text
  uint32_t headerLength = 0;     // bytes before the entry lines
  HeaderValues values{};
  // Belongs to this record until StopDb. format_input clears it after stopping the dictionary, so
  // that PDcomp does not stop it a second time.
  PdDbRequest* dictionary = nullptr;  // a compressed input opened as a dictionary
};

// Opens input `which` (forms 1, 2 and 3) and takes its header values.
int32_t PDOpenFile(PdCompRequest* request, uint8_t which, Input* in) {
  const PdCompInput& input = which == 1 ? request->firstInput : request->secondInput;
  if (in->form == kFormCompressed) {
    in->dictionary = StartDb(request, which);
    if (in->dictionary == nullptr) return 8;
    // The header values come from the slot of the opened dictionary, found by the did that StartDb
    // left in the request.
    const DictionarySlot* slot = open_slot(in->dictionary->did);
    if (slot == nullptr) return fail(request, kPdOpenFailed);
    HeaderValues& v = in->values;
    v.hyphenChar = slot->hyphenChar;
    v.language = slot->language;
    v.headerByte1 = slot->headerByte1;
    v.headerByte2 = slot->headerByte2;
    // The opener keeps the slot's headerWord as the caller gave it; the
    // compiler carries the one the file stores.
    v.headerWord = slot->compressed != nullptr ? slot->compressed->storedHeaderWord : slot->headerWord;
    v.headerSigned = slot->headerSigned;
    v.headerByte3 = slot->headerByte3;
    v.dataBytes = slot->dataBytes;
    v.negativeCount = slot->negativeCount;
    return 0;
  }
  int32_t handle = -1;
  if (SLOpen(input.dir, input.name, &handle, kSlOpenReadOnly) != 0 || handle < 0)
    return fail(request, kPdOpenFailed);
  // Stored before the first step that can fail, so PDcomp closes the file on every later error
  // path.
  in->handle = handle;
  if (SLSeek(handle, input.offset, 0) != 0) return fail(request, kPdOpenFailed);
  in->headerLength = input.offset;
  // A word list has no header line: its entries start right at the offset, and the values are the
  // defaults with '=' as the hyphen mark and the request's language.
  if (in->form == kFormWordList) {
    in->values = HeaderValues{};
    in->values.hyphenChar = '=';
    in->values.language = request->language;
    return 0;
  }
  std::vector<char> line(kCompilerLine + 3);
  // PDGets moves this position past the header line, so headerLength ends up counting from the
  // start of the file, the offset included.
  uint32_t position = input.offset;
  if (PDGets(line.data(), kCompilerLine, &position, handle) != 0) return fail(request, kPdReadFailed);
  in->headerLength = position;
  in->values = HeaderValues{};
  in->values.language = request->language;
  // 303 is the answer that stands for an accepted header line; every other answer fails the
  // compile with kPdBadHeader.
  if (PDreadHead(line.data(), &in->values) != 303) return fail(request, kPdBadHeader);
  return 0;
}

// The output's lines with the request's hyphen character in place of '='.
void mark_with(std::string* line, uint8_t hyphen) {
  if (hyphen == '=') return;
  // The search starts at 1 so that a leading '#' is not taken for the end of the word. Only the
  // word field changes: with '-', "#ta=ble#a=b" becomes "#ta-ble#a=b", and the '=' in the later
  // field stays. Without a second '#', the whole line is treated.
  const size_t end = line->find('#', 1);
  for (size_t k = 1; k < end && k < line->size(); ++k)
    if ((*line)[k] == '=') (*line)[k] = static_cast<char>(hyphen);
}

// Writes a text output (word list or text dictionary) from a formatted text.
int32_t PDSwitchToOut(WorkFiles& work, uint8_t outForm, int32_t text, PdCompRequest* request) {
  // The output is created under work's care and handed over by keep only at the very end, so each
  // earlier return leaves a file that PDcomp's clear removes.
  int32_t out = kClosedFile;
  const uint16_t made = work.make_named(request->outName, &out);
  if (made != 0) return fail(request, made);
  const uint8_t hyphen = request->hyphenChar != 0 ? request->hyphenChar : '=';
  LineReader reader(text, 0);
  std::vector<char> line(kCompilerLine + 1);
  int n = 0;
  // The first line of a formatted text is its header. A text dictionary gets it rebuilt below; a
  // word list drops it.
  LineReader::Result r = reader.next(line.data(), &n);
  if (r != LineReader::kLine) return fail(request, kPdReadFailed);
  std::string pending;
  if (outForm == kFormText) {
    HeaderValues values{};
    if (PDreadHead(line.data(), &values) != 303) return fail(request, kPdBadHeader);
    // The header has to name the same character that mark_with puts into the entries, or a reader
    // of the output would miss the hyphens.
    values.hyphenChar = hyphen;
    char header[96];
    pending.assign(header, static_cast<size_t>(header_line(values, header)));
  }
  std::string entry;
  for (;;) {
    r = reader.next(line.data(), &n);
    if (r == LineReader::kEnd) break;
    if (r == LineReader::kFailed) return fail(request, kPdReadFailed);
    if (r == LineReader::kTooLong) return fail(request, kPdLongLine);
    if (outForm == kFormText) {
      entry.assign(line.data(), static_cast<size_t>(n));
      mark_with(&entry, hyphen);
    } else {
      const char* word = line[0] == '#' ? line.data() + 1 : line.data();
      size_t k = 0;
      while (word[k] != 0 && word[k] != '#' && word[k] != '\r' && word[k] != '\n') ++k;
      // mark_with never changes the first character, so a '#' is put in front for the call and
      // taken off again: "a=b" goes through "#a=b" and "#a-b" to "a-b".
      entry.assign(1, '#');
      entry.append(word, k);
      mark_with(&entry, hyphen);
      entry.erase(0, 1);
    }
    pending.append(entry);
    pending.append("\r\n");
    // Lines are gathered and written in blocks of at least 65536 bytes, which spares a write for
    // each entry.
    if (pending.size() >= 65536) {
      if (!write_all(out, pending.data(), static_cast<uint32_t>(pending.size())))
        return fail(request, kPdWriteFailed);
      pending.clear();
    }
  }
  // Writes what is left over, which for a text without entries is the header alone.
  if (!write_all(out, pending.data(), static_cast<uint32_t>(pending.size())))
    return fail(request, kPdWriteFailed);
  // Closed before keep, because a close can still report a failed write, and then the file must
  // remain work's to remove.
  if (!work.close(&out)) return fail(request, kPdWriteFailed);
  work.keep(request->outName);
  return 0;
}

// Merges two formatted texts into `merge` (header line first).
int32_t MergeAndCompare(PdCompRequest* request, WorkFiles& work, int32_t text1, int32_t text2,
                        int32_t merge, HeaderValues* merged) {
  // The entries go to a temporary body first: the header stands before them in the merged text but
  // carries the count of negative entries, which is known only after the last line is read.
  std::string bodyName;
  int32_t body = kClosedFile;
  uint16_t code = work.make_temporary(&bodyName, &body);
  if (code != 0) return fail(request, code);
  int32_t duplicates = kClosedFile;
  if (!open_for_append(request->outDir, request->duplicatesName, &duplicates))
    return fail(request, kPdOpenFailed);
  OpenHandles closeDuplicates(&duplicates);

  LineReader first(text1, 0);
  LineReader second(text2, 0);
  std::vector<char> raw(kCompilerLine + 1);
  int n = 0;
  HeaderValues h1{};
  HeaderValues h2{};
  // Both header lines are taken off here, so that the first call of take on each side meets an
  // entry line.
  if (first.next(raw.data(), &n) != LineReader::kLine) return fail(request, kPdReadFailed);
  if (PDreadHead(raw.data(), &h1) != 303) return fail(request, kPdBadHeader);
  if (second.next(raw.data(), &n) != LineReader::kLine) return fail(request, kPdReadFailed);
  if (PDreadHead(raw.data(), &h2) != 303) return fail(request, kPdBadHeader);
  // The merged lines carry the longer data field; each text's lines are
  // read with their own, so no replacement text is taken for data.
  const uint8_t dataBytes = h1.dataBytes > h2.dataBytes ? h1.dataBytes : h2.dataBytes;
  const uint32_t* attributes = attributes_of(request->language);
  const unsigned char* toEngine = SLLngToC(1, request->language);

  // One input of the merge. has means that line holds an entry not yet written; ended means the
  // reader is at its end and is not asked again.
  struct Side {
    LineReader* reader;
    uint8_t dataBytes;
    bool ended = false;
    bool has = false;
    std::string line;  // with its line end
  } sides[2] = {{&first, h1.dataBytes, false, false, {}}, {&second, h2.dataBytes, false, false, {}}};
  std::vector<char> formatted(kCompilerLine + 4);
  uint32_t negatives = 0;
  std::string out;
  // Fills a side only when it is empty and not at its end, so the loop can call it for both sides
  // on every pass although only one line was used up.
  auto take = [&](Side& s) -> int32_t {
    if (s.has || s.ended) return 0;
    int length = 0;
    const LineReader::Result r = s.reader->next(raw.data(), &length);
    if (r == LineReader::kEnd) {
      s.ended = true;
      return 0;
    }
    if (r == LineReader::kFailed) return fail(request, kPdReadFailed);
    if (r == LineReader::kTooLong) return fail(request, kPdLongLine);
    uint16_t formattedLength = 0;
    uint8_t negative = 0;
    // With data fields of 2 and 4 bytes, the first side is read with 2 and both are written with
    // 4. Entries from the two texts then have the same layout and can be compared as whole lines.
    if (reform_line(raw.data(), s.dataBytes, dataBytes, formatted.data(), &formattedLength,
                    &negative) != 0)
      return fail(request, kPdBadEntryLine);
    // The formatted line carries its line end, and a wider data field may have lengthened it, so
    // the limit is tested again with two more bytes allowed.
    if (std::strlen(formatted.data()) > static_cast<size_t>(kCompilerLine) + 2)
      return fail(request, kPdLongLine);
    if (negative) ++negatives;
    s.line.assign(formatted.data());
    s.has = true;
    return 0;
  };
  // Clearing has makes the next take read on. Lines for the body are gathered up to 65536 bytes,
  // while lines for the duplicates file are written at once.
  auto emit = [&](int32_t handle, Side& s) -> bool {
    s.has = false;
    if (handle != body) return write_all(handle, s.line.data(), static_cast<uint32_t>(s.line.size()));
    out.append(s.line);
    if (out.size() < 65536) return true;
    const bool ok = write_all(body, out.data(), static_cast<uint32_t>(out.size()));
    out.clear();
    return ok;
  };
  // An ordinary two-way merge, which needs both texts in the order of compare_lines. From apple,
  // cat and bat, cat the body gets apple, bat and cat, and the second cat goes to the duplicates
  // file.
  for (;;) {
    if (take(sides[0]) != 0 || take(sides[1]) != 0) return 8;
    Side& a = sides[0];
    Side& b = sides[1];
    if (!a.has && !b.has) break;
    bool ok = true;
    if (!b.has) {
      ok = emit(body, a);
    } else if (!a.has) {
      ok = emit(body, b);
    } else if (a.line == b.line) {
      // Only lines equal in every byte are duplicates; the same word with other data is kept. The
      // second side's line is used up while the first side's stays for the next comparison.
      // Without a duplicates file both lines go into the body.
      ok = emit(duplicates >= 0 ? duplicates : body, b);
    } else if (compare_lines(a.line.c_str(), b.line.c_str(), attributes, toEngine, false) < 0) {
      ok = emit(body, a);
    } else {
      // Also reached when the order rates two different lines as equal; the second text's line
      // then comes first.
      ok = emit(body, b);
    }
    if (!ok) return fail(request, kPdWriteFailed);
  }
  // The rest of the gathered lines must be in the file before the body is read back below.
  if (!write_all(body, out.data(), static_cast<uint32_t>(out.size())))
    return fail(request, kPdWriteFailed);

  *merged = h1;
  // The first text's header wins except for three fields. The hyphen mark is '=' because formatted
  // lines use it whatever their source had.
  merged->hyphenChar = '=';
  merged->dataBytes = dataBytes;
  // The header field has 16 bits, so a larger count stops at its limit: 70000 is stored as 65535
  // and not as the 4464 a plain cast would give.
  merged->negativeCount = static_cast<uint16_t>(negatives > 0xFFFF ? 0xFFFF : negatives);
  char header[96];
  const int headerBytes = header_line(*merged, header);
  if (SLSeek(merge, 0, 0) != 0 || !write_all(merge, header, static_cast<uint32_t>(headerBytes)))
    return fail(request, kPdWriteFailed);
  if (SLSeek(body, 0, 0) != 0) return fail(request, kPdReadFailed);
  code = copy_rest(body, merge);
  if (code != 0) return fail(request, code);
  work.remove(bodyName);
  if (SLSeek(merge, 0, 0) != 0) return fail(request, kPdWriteFailed);
  return 0;
}

// A formatted text of the input into `text`.
int32_t format_input(PdCompRequest* request, const uint32_t* attributes, Input* in, int32_t text) {
  if (in->form == kFormCompressed) {
    // A code set inside the listing is more exact, so the general one is used only when the status
    // is still empty.
    if (PDDecompress(request, in->dictionary, text, attributes, &in->values) != 0)
      return fail_unless_set(request, kPdOpenFailed);
    // The dictionary is closed as soon as its text exists, well before the merge and the output.
    StopDb(request, in->dictionary);
    in->dictionary = nullptr;
    return 0;
  }
  if (CreateFormattedRD(request, &in->handle, text, in->headerLength, &in->values) != 0)
    return fail_unless_set(request, kPdStepFailed);
  return 0;
}

// Handles of the compile's own texts, closed once whatever happens.
struct Texts {
  // compile works on these members by reference, so the destructor sees a handle that PDCompress
  // has reset and does not close it again.
  int32_t merge = kClosedFile;
  int32_t text1 = kClosedFile;
  int32_t text2 = kClosedFile;
  ~Texts() {
    for (int32_t h : {merge, text1, text2})
      if (h >= 0) SLClose(h);
  }
};

int32_t compile(PdCompRequest* request, WorkFiles& work, Input inputs[2]) {
  const uint32_t* attributes = attributes_of(request->language);
  std::string mergeName, text1Name, text2Name;
  Texts texts;
  int32_t& merge = texts.merge;
  int32_t& text1 = texts.text1;
  int32_t& text2 = texts.text2;
  uint16_t code = work.make_temporary(&mergeName, &merge);
  // Takes the handle out of work's care, as Texts closes it; otherwise it would have two owners.
  // The same holds for the other two texts.
  work.detach(mergeName);
  if (code == 0) {
    code = work.make_temporary(&text1Name, &text1);
    work.detach(text1Name);
  }
  if (code == 0) {
    code = work.make_temporary(&text2Name, &text2);
    work.detach(text2Name);
  }
  if (code != 0) return fail(request, code);

  SetTypes(request->firstInput.type, &inputs[0].form);
  SetTypes(request->secondInput.type, &inputs[1].form);
  uint8_t outForm = kFormNone;
  SetTypes(request->outType, &outForm);
  if (inputs[0].form == kFormNone) return fail(request, kPdBadType);
  // Type 0 means there is no second input. A nonzero type without a form is refused in the next
  // line, so a mistyped second input is not silently left out.
  const bool two = inputs[1].form != kFormNone;
  if (request->secondInput.type != 0 && !two) return fail(request, kPdBadType);

  // Older-form inputs are listed as text first.
  for (int k = 0; k < (two ? 2 : 1); ++k) {
    if (inputs[k].form != kFormOlder) continue;
    std::string name;
    code = work.make_temporary(&name, &inputs[k].handle);
    if (code != 0) return fail(request, code);
    if (DecompOldSD(request, inputs[k].handle, static_cast<uint8_t>(k + 1), &inputs[k].headerLength,
                    &inputs[k].values) != 0)
      return fail_unless_set(request, kPdStepFailed);
    // The text's handle passes to the formatting, which closes it.
    work.detach(name);
  }
  for (int k = 0; k < (two ? 2 : 1); ++k) {
    // The loop above has already given older-form inputs their handle and header values, and
    // PDOpenFile handles only the other three forms.
    if (inputs[k].form == kFormOlder) continue;
    if (PDOpenFile(request, static_cast<uint8_t>(k + 1), &inputs[k]) != 0)
      return fail_unless_set(request, kPdOpenFailed);
  }
  // Formatting starts only after every input is open, so a missing second file fails before the
  // first one is worked through.
  if (format_input(request, attributes, &inputs[0], text1) != 0) return 8;
  if (two && format_input(request, attributes, &inputs[1], text2) != 0) return 8;

  int32_t result = text1;
  HeaderValues* values = &inputs[0].values;
  HeaderValues merged{};
  if (two) {
    if (MergeAndCompare(request, work, text1, text2, merge, &merged) != 0)
      return fail_unless_set(request, kPdStepFailed);
    // From here on the merged text and its header values stand in for the first input's, and the
    // output steps need not know how many inputs there were.
    result = merge;
    values = &merged;
  }
  if (outForm == kFormWordList || outForm == kFormText) {
    if (PDSwitchToOut(work, outForm, result, request) != 0)
      return fail_unless_set(request, kPdOutputExists);
    return 0;
  }
  // The text was just written, so its position is at the end; the compression has to start at the
  // header line.
  if (SLSeek(result, 0, 0) != 0) return fail(request, kPdReadFailed);
  // The compression closes the text it reads.
  int32_t* handle = result == merge ? &merge : &text1;
  const int32_t answer = PDCompress(request, attributes, handle, values);
  if (answer != 0) return fail_unless_set(request, kPdStepFailed);
  return 0;
}

}  // namespace
}  // namespace lingu::LINGU_INSTANCE_NS

using namespace lingu;
using namespace lingu::LINGU_INSTANCE_NS;

// Existence is judged by opening for reading, so a file that cannot be opened counts as absent.
uint32_t PDFileExists(const char* dir, const char* name) {
  int32_t handle = -1;
  if (SLOpen(dir, name, &handle, kSlOpenReadOnly) != 0 || handle < 0) return 0;
  SLClose(handle);
  return 1;
}

// The checks of type, names and hyphen character come before anything is created or emptied, so a
// refused request leaves the output directory as it was.
int32_t PDcomp(PdCompRequest* request) {
  if (request == nullptr) return 8;
  pd_clear(request->status);
  if (request->outType > 6) return fail(request, kPdBadOutType);
  const bool textOutput = request->outType == 3 || request->outType == 4;
  char output[264];
  char base[264];
  if (textOutput) {
    // Reads at most 255 bytes, so an unterminated name still gets its NUL within the buffer.
    const size_t n = strnlen(request->outName, 255);
    std::memcpy(output, request->outName, n);
    output[n] = 0;
  } else {
    compressed_names(request->outName, output, base);
  }
  if (output[0] == 0) return fail(request, kPdOpenFailed);
  if (PDFileExists(request->outDir, output)) return fail(request, kPdOutputExists);
  // A hyphen character that would end the fields of a text line.
  const uint8_t hyphen = request->hyphenChar;
  if (hyphen == '#' || hyphen == '\r' || hyphen == '\n') return fail(request, kPdBadHeader);

  // The duplicates file is emptied once; formatting and merging append to it.
  if (request->duplicatesName[0] != 0) {
    int32_t handle = -1;
    if (SLOpen(request->outDir, request->duplicatesName, &handle,
               kSlOpenReadWrite | kSlOpenCreate | kSlOpenTruncate) != 0)
      return fail(request, kPdOpenFailed);
    SLClose(handle);
  }
  WorkFiles work(request->outDir);
  Input inputs[2];
  const int32_t answer = compile(request, work, inputs);
  // compile has returned, so its own texts are closed already. The inputs' leftovers are closed
  // before work.clear, because some systems refuse to remove a file that is still open.
  for (Input& in : inputs) {
    if (in.handle >= 0) SLClose(in.handle);
    in.handle = kClosedFile;
    StopDb(request, in.dictionary);
    in.dictionary = nullptr;
  }
  work.clear();
  // Makes sure that an answer of 8 for a non-null request comes with a status code, even if the
  // failing step set none.
  if (answer != 0 && request->status.statusCode == 0) pd_fail(request->status, kPdStepFailed);
  return answer == 0 ? 0 : 8;
}
