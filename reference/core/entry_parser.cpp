// REetpar. Entry text is read in chunks of 1024 through REentry and cut into
// lines (a line cut by a chunk's end waits as carry-over text for the next
// chunk); each line is tokenized and, in layout 1, a line that reaches a
// content macro makes one meaning; in layout 2 every listed entry is one
// meaning whose synonyms come from its content-macro lines.
#include "reference/core/entry_parser.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "reference/core/engine_lock.h"
#include "reference/core/entry_text.h"
#include "reference/core/markup.h"
#include "reference/core/personal_hooks.h"
#include "reference/core/string_table.h"

using namespace lingu::reference;

namespace {

constexpr uint16_t kChunkSize = 1024;
constexpr uint16_t kGerman = 6;

char* copy_text(const std::string& text) {
  char* copy = static_cast<char*>(malloc(text.size() + 1));
  // A failed allocation gives null and is not reported here, so a text field of the parse can be
  // null.
  if (copy != nullptr) memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

void free_synonym(RE_syn_elmt* s) {
  if (s == nullptr) return;
  free(s->word);
  free(s->label);
  free(s);
}

// Meanings come from calloc, so fields never filled are null and free accepts them. That lets a
// meaning abandoned halfway be released in the same way as a finished one.
void free_meaning(RE_mng_elmt* m) {
  if (m == nullptr) return;
  free(m->text);
  free(m->secondText);
  free(m->relationName);
  free(m->note);
  for (uint16_t i = 0; i < m->synonymCount; ++i) free_synonym(m->synonyms[i]);
  free(m->synonyms);
  free(m);
}

void free_parsed(RE_syn_hdr* h) {
  if (h == nullptr) return;
  free(h->databaseText);
  free(h->headword);
  for (int16_t i = 0; i < h->meaningCount; ++i) free_meaning(h->meanings[i]);
  free(h->meanings);
  free(h);
}

// Grows a pointer array by one. On failure the old array is untouched and the item still belongs
// to the caller, who has to free it; on success the caller must raise its own count, which is not
// done here.
template <typename T>
bool append(T*** array, uint16_t count, T* item) {
  auto* grown = static_cast<T**>(realloc(*array, (size_t{count} + 1) * sizeof(T*)));
  if (grown == nullptr) return false;
  grown[count] = item;
  *array = grown;
  return true;
}

// Decimal digits of a token, checked: false for no digits or a value above max.
bool parse_number(const std::string& text, long max, long* value) {
  size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  if (at >= text.size() || text[at] < '0' || text[at] > '9') return false;
  long v = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    v = v * 10 + (text[at] - '0');
    // Tested after each digit, so a long run of digits stops early: "300" against 255 goes 3, 30,
    // 300 and fails. The caller's value is written only on success, and text after the digits is
    // ignored.
    if (v > max) return false;
  }
  *value = v;
  return true;
}

// State of one parse call. The header it fills belongs to the block being parsed and outlives it,
// while the string-table block lasts only for the call. Once failed is set by an allocation that
// went wrong, entry() stops reading and reports the error.
struct Parse {
  RE_etpar_blk* block;
  RE_db_blk* db;
  RE_syn_hdr* hdr;
  RE_strtab_blk* strings = nullptr;
  bool layout1 = false;
  uint8_t partOfSpeech = 0;   // of the entry being parsed, from its <PS> line
  bool failed = false;

  // A string-table text, or null when the table has none.
  char* table_text(uint16_t kind, uint16_t code) {
    if (strings == nullptr) return nullptr;
    // The one string-table block serves all requests, so every field is set again for each; the
    // text is copied because the next request reuses the buffer.
    strtab_kind(strings) = kind;
    strtab_code(strings) = code;
    strtab_language(strings) = db->language;
    strtab_mask(strings) = db->requestedMask;
    strings->handleId = db->handleId;
    if (REstrtab(strings, kind == 1 ? 110 : 145, kCmdOpen) != kReOk) return nullptr;
    return copy_text(reinterpret_cast<const char*>(strings->buffer));
  }

  std::string run(const unsigned char* line, const std::vector<EntryToken>& t, size_t* i) {
    return run_text(line, t, i, db->language, db->requestedMask);
  }

  bool list_word_equals(const std::string& word) const {
    return block->listWord != nullptr && word == reinterpret_cast<const char*>(block->listWord);
  }

  // Synonyms of meaning m from content macro at index `from` to the line's end.
  void synonyms(RE_mng_elmt* m, const unsigned char* line, const std::vector<EntryToken>& t,
                size_t from) {
    // The content macro whose synonyms are being read, or 0 between groups. Plain delimiters count
    // only inside a group, so those met after an end tag are skipped.
    int8_t group = 0;
    bool insideSY = false, oneWordSY = false;
    size_t i = from;
    while (i < t.size()) {
      int8_t code = t[i].code;
      // Either tag ends the synonyms of the line, and what follows becomes the note. An earlier
      // note is freed first.
      if (code == kTagCT || code == kTagUN) {
        size_t j = i;
        free(m->note);
        m->note = copy_text(run(line, t, &j));
        return;
      }
      if (code == kTagSYEnd || code == kTagHYEnd || code == kTagIDEnd) {
        if (code == kTagSYEnd) insideSY = false;
        group = 0;
        ++i;
        continue;
      }
      if (IsContentMacro(code)) {
        group = code;
        if (code == kTagSY) {
          insideSY = true;
          // An end tag two tokens on means the group holds a single word. Such a word is kept even
          // when it equals the list word, as the group would otherwise be empty.
          if (i + 2 < t.size() && t[i + 2].code == kTagSYEnd) oneWordSY = true;
        }
      } else if (group == 0 || code != kTagD1) {
        SkipMacStr(t, &i);
        continue;
      }
      size_t d = i;
      // When a second, more specific tag follows at once, it becomes the delimiter and the text
      // begins after it. The filter and the relation code below both depend on which tag is chosen
      // here.
      if ((t[d].code == kTagD1 || t[d].code == kTagSY) && d + 1 < t.size() && t[d + 1].code == kTagSE)
        ++d;
      else if (t[d].code == kTagD1 && d + 1 < t.size() && t[d + 1].code == kTagRW)
        ++d;
      int8_t delimiter = t[d].code;
      size_t j = d + 1;
      std::string word = run(line, t, &j);
      // Outside German, the list word is dropped from a group of several synonyms: for the list
      // word "bank", a group of "bank" and "shore" gives just "shore". Setting the block's flag
      // turns this off, and the four delimiters named keep their words in any case.
      bool filtered = db->language != kGerman && block->flag == 0 && insideSY && !oneWordSY &&
                      delimiter != kTagRW && delimiter != kTagHR && delimiter != kTagSE &&
                      delimiter != kTagCR;
      // Labels and a reference number that follow the synonym.
      std::string labels;
      int32_t reference = -1;
      // The labels are read even for a synonym that is then dropped, so they are not taken for
      // part of the next one. Several are joined as "a, b"; a reference that is no valid number
      // leaves -1.
      while (j < t.size() && (IsUsageLabel(t[j].code) || t[j].code == kTagIL)) {
        bool isReference = t[j].code == kTagIL;
        ++j;
        std::string text = run(line, t, &j);
        long value = 0;
        if (isReference) {
          if (parse_number(text, 0x7FFFFFFF, &value)) reference = static_cast<int32_t>(value);
        } else if (!text.empty()) {
          if (!labels.empty()) labels += ", ";
          labels += text;
        }
      }
      i = j;
      if (word.empty() || (filtered && list_word_equals(word))) continue;
      auto* s = static_cast<RE_syn_elmt*>(calloc(1, sizeof(RE_syn_elmt)));
      // The synonym is attached before its texts are filled and counted only once attached, so
      // free_meaning reaches every counted one and no other.
      if (s == nullptr || !append(&m->synonyms, m->synonymCount, s)) {
        free(s);
        REErrSet(block->err, kReError, kErrMemory, kModParse);
        failed = true;
        return;
      }
      ++m->synonymCount;
      s->word = copy_text(word);
      // A plain delimiter only continues the group, so it takes the group's code; any other
      // carries its own.
      s->relationCode = static_cast<int16_t>(
          delimiter == kTagD1 ? GetStrCode(group) : GetStrCode(delimiter));
      s->referenceNumber = -1;
      // These two kinds show "*" in place of their labels, and they alone pass on the reference
      // number; for the others it stays -1.
      if (delimiter == kTagRW || delimiter == kTagCR) {
        s->label = copy_text("*");
        s->referenceFlag = 1;
        s->referenceNumber = reference;
      } else if (!labels.empty()) {
        s->label = copy_text(labels);
      }
    }
  }

  RE_mng_elmt* new_meaning() {
    auto* m = static_cast<RE_mng_elmt*>(calloc(1, sizeof(RE_mng_elmt)));
    // The header owns the meaning from here on, so a later failure in the entry needs no cleaning
    // up of its own: free_parsed releases it.
    if (m == nullptr || !append(&hdr->meanings, static_cast<uint16_t>(hdr->meaningCount), m)) {
      free(m);
      REErrSet(block->err, kReError, kErrMemory, kModParse);
      failed = true;
      return nullptr;
    }
    ++hdr->meaningCount;
    return m;
  }

  // One line of layout 1.
  void layout1_line(const unsigned char* line, const std::vector<EntryToken>& t) {
    size_t i = 0;
    while (i < t.size()) {
      int8_t code = t[i].code;
      if (code == kTagWD) {
        size_t j = i + 1;
        free(hdr->headword);
        hdr->headword = copy_text(run(line, t, &j));
        i = j;
        continue;
      }
      // The part of speech holds for the lines after this one too, until another such line or the
      // next entry. A value that is not a number up to 255 counts as none.
      if (code == kTagPS && db->language == kGerman) {
        size_t j = i + 1;
        long value = 0;
        partOfSpeech = parse_number(run(line, t, &j), 255, &value) ? static_cast<uint8_t>(value) : 0;
        i = j;
        continue;
      }
      if (IsContentMacro(code)) {
        RE_mng_elmt* m = new_meaning();
        if (m == nullptr) return;
        // The tokens before the macro supply the meaning's texts and those from the macro on its
        // synonyms, so both calls get the same index. The line is then finished, which keeps it to
        // one meaning.
        meaning_texts(m, line, t, i);
        synonyms(m, line, t, i);
        return;
      }
      SkipMacStr(t, &i);
    }
  }

  void meaning_texts(RE_mng_elmt* m, const unsigned char* line, const std::vector<EntryToken>& t,
                     size_t macro) {
    int8_t code = t[macro].code;
    size_t firstText = macro;
    for (size_t k = 0; k < macro; ++k)
      if (t[k].code == kTagText) {
        firstText = k;
        break;
      }
    // With no text before the macro, a synonym group lends its first word as the meaning's text,
    // and other macros use their name from the string table.
    if (firstText == macro) {
      if (code == kTagSY) {
        size_t j = macro + 1;
        if (j < t.size() && t[j].code == kTagSE) ++j;
        m->text = copy_text(run(line, t, &j));
        if (db->language == kGerman && partOfSpeech != 0) m->secondText = table_text(1, partOfSpeech);
      } else {
        m->text = table_text(2, static_cast<uint16_t>(GetStrCode(code)));
      }
    } else {
      size_t j = firstText;
      m->text = copy_text(run(line, t, &j));
      std::string second;
      // Further texts before the macro are gathered into one second text, separated by ", ".
      for (size_t k = j + 1; k < macro; ++k)
        if (t[k].code == kTagText) {
          if (!second.empty()) second += ", ";
          second.append(reinterpret_cast<const char*>(line) + t[k].offset, t[k].length);
        }
      if (!second.empty()) m->secondText = copy_text(second);
    }
    m->relationCode = static_cast<uint16_t>(GetStrCode(code));
    m->relationName = table_text(2, m->relationCode);
  }

  // One line of layout 2: the synonyms of meaning m.
  void layout2_line(RE_mng_elmt* m, const unsigned char* line, const std::vector<EntryToken>& t) {
    for (size_t i = 0; i < t.size(); ++i)
      if (IsContentMacro(t[i].code)) {
        synonyms(m, line, t, i);
        return;
      }
  }

  void line(RE_mng_elmt* meaning, const std::string& text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    // Tokens hold offsets into this text, not copies, so it must stay alive until the line has
    // been handled.
    std::vector<EntryToken> tokens = line_tokens(bytes, text.size());
    if (layout1)
      layout1_line(bytes, tokens);
    else
      layout2_line(meaning, bytes, tokens);
  }

  // Parses the entry of item `index`: 0, or 8 with -350 recorded.
  int32_t entry(int16_t index) {
    if (index < 0 || index >= block->itemCount || block->listItems == nullptr) {
      REErrAPI(block->err, kReError, kWarnNoItem350, kModParse);
      return kReError;
    }
    const RE_entlst_item& item = block->listItems[index];
    if (item.entry >= 0x100000) return kReOk;  // personal dictionary: no text here
    partOfSpeech = 0;
    RE_mng_elmt* meaning = nullptr;
    if (!layout1) {
      // In layout 2 the meaning is made before any text is read, so an entry without synonyms
      // still has one, under the item's headword.
      meaning = new_meaning();
      if (meaning == nullptr) return kReError;
      meaning->text = copy_text(reinterpret_cast<const char*>(item.headword));
      meaning->relationCode = 1;
    }
    RE_ent_blk* ent = nullptr;
    if (REmemory(reinterpret_cast<void**>(&ent), db, kReEntBlock, kCmdOpen, kChunkSize) != 0) {
      REErrAPI(block->err, kReError, kErrMemory, kModParse);
      return kReError;
    }
    ent->entry = item.entry;
    ent->handleId = db->handleId;
    ent->savedPosition = 0;
    int32_t answer = REentry(ent, kFnEntryTextParse, kCmdOpen);
    bool last = false;
    std::string carry;
    while (answer != kReError && !failed) {
      // The end of the text is announced by a warning that comes with the last chunk, so that
      // chunk still has to be cut into lines before the loop is left.
      last = ent->err->warningCode == kWarnEntryEnded || ent->err->status == kReError;
      const char* text = reinterpret_cast<const char*>(ent->text);
      // The unfinished line goes in front of the new chunk: "ab\ncd" followed by "ef\n" gives the
      // lines "ab" and "cdef".
      std::string chunk = carry + std::string(text, ent->textLength);
      carry.clear();
      size_t at = 0;
      while (at < chunk.size()) {
        size_t end = chunk.find('\n', at);
        if (end == std::string::npos) {
          // Only while more text is due may a line without an end wait; in the last chunk it is
          // taken as complete, or its content would be lost.
          if (!last) {
            carry = chunk.substr(at);
            break;
          }
          end = chunk.size();
        }
        if (end > at) line(meaning, chunk.substr(at, end - at));
        at = end + 1;
      }
      if (last) break;
      answer = REentry(ent, kFnEntryTextParse, kCmdContinue);
    }
    // Reading that stopped before the end is closed explicitly, and this must come before the
    // block itself is released.
    if (!last) REentry(ent, kFnEntryTextParse, kCmdClose);
    REmemory(reinterpret_cast<void**>(&ent), nullptr, kReEntBlock, kCmdClose, 0);
    // Without the end seen, the reading broke off. Either way one error covers the entry, while
    // meanings already made stay in the header until it is freed.
    if (!last || failed) {
      REErrAPI(block->err, kReError, kWarnNoItem350, kModParse);
      return kReError;
    }
    return kReOk;
  }

  static constexpr int16_t kWarnNoItem350 = -350;
};

// The personal dictionaries' changes of the entry just parsed. A refused
// revision keeps what was parsed and says so by a warning.
void revise_with_personal(RE_etpar_blk* block) {
  const RE_pd_hooks* hooks = personal_hooks();
  if (hooks == nullptr || hooks->revise == nullptr) return;
  if (hooks->revise(block) == 0) REErrAPI(block->err, kReWarning, -2050, kModParse);
}

int32_t parse(RE_etpar_blk* block, uint16_t function, uint16_t command) {
  auto* old = static_cast<RE_syn_hdr*>(block->parsed);
  if (command == kCmdClose) {
    free_parsed(old);
    block->parsed = nullptr;
    return kReOk;
  }
  // Command 460 parses afresh too; without an earlier parse it says so by a
  // warning when the new parse succeeds.
  bool noEarlier = command == kCmdReset && old == nullptr;
  // Pointers into an earlier result are invalid after this. The field is cleared at once, so that
  // a failed allocation below does not leave it pointing at freed memory.
  free_parsed(old);
  block->parsed = nullptr;
  Parse p{block, block->database, nullptr};
  // The flag is set when the database is opened, so the database block must have been through REdb
  // before it is parsed with.
  p.layout1 = (block->database->factFlags & 0x01) != 0;
  p.hdr = static_cast<RE_syn_hdr*>(calloc(1, sizeof(RE_syn_hdr)));
  if (p.hdr == nullptr) {
    REErrAPI(block->err, kReError, kErrMemory, kModParse);
    return kReError;
  }
  // The result is attached before parsing starts: the personal revision reaches it through the
  // block, and after a failure the next call can free what was built.
  block->parsed = p.hdr;
  // A missing string table is no error; table_text then answers null and the names it would give
  // stay empty.
  if (REmemory(reinterpret_cast<void**>(&p.strings), p.db, kReStrTabBlock, kCmdOpen, 0) != 0)
    p.strings = nullptr;
  p.hdr->databaseText = p.table_text(0, 0);
  int32_t answer = kReOk;
  // Only layout 2 can gather all items into one result; in layout 1 both functions parse just the
  // item at entryIndex. The index is updated on each round so that the revision knows which entry
  // was parsed, and the first failure ends the loop.
  if (!p.layout1 && function == kFnParseAll) {
    for (int16_t i = 0; i < static_cast<int16_t>(block->itemCount) && answer == kReOk; ++i) {
      block->entryIndex = i;
      answer = p.entry(i);
      if (answer == kReOk) revise_with_personal(block);
    }
  } else {
    answer = p.entry(block->entryIndex);
    if (answer == kReOk) revise_with_personal(block);
  }
  if (!p.layout1 && function == kFnParseOne && answer == kReOk)
    p.hdr->defaultMeaning = 0;
  if (p.strings) REmemory(reinterpret_cast<void**>(&p.strings), nullptr, kReStrTabBlock, kCmdClose, 0);
  if (answer == kReOk && noEarlier) REErrAPI(block->err, kReWarning, kErrCommand, kModParser);
  // The record's status is answered, so a warning shows in the return value here, unlike in REapp
  // and REdb.
  return block->err->status;
}

}  // namespace

int32_t REetpar(RE_etpar_blk* block, uint16_t function, uint16_t command) {
  EngineGuard guard(engine_mutex());
  // The database is required for closing too, although closing does not use it.
  if (block == nullptr || block->database == nullptr || block->err == nullptr) return kReError;
  REErrClear(block->err);
  if (function != kFnParseAll && function != kFnParseOne) {
    REErrAPI(block->err, kReError, kErrFunction, kModParser);
    return block->err->status;
  }
  if (command != kCmdReset && command != kCmdOpen && command != kCmdClose) {
    REErrAPI(block->err, kReError, kErrCommand, kModParser);
    return kReError;
  }
  return parse(block, function, command);
}
