// REformat: the call, the paging over the entry's token stream, the page
// writer and the escaping of entry text.
#include "reference/services/format/format.h"

#include <cstring>
#include <new>

#include "engine/support/charset.h"
#include "reference/core/engine_lock.h"
#include "reference/core/entry_text.h"
#include "reference/core/registries.h"
#include "reference/core/token_stream.h"
#include "reference/services/format/format_internal.h"

namespace lingu::reference {

int REfmtSetSectLB(const unsigned char* text, uint32_t length) {
  auto begins = [&](const char* label) {
    size_t n = strlen(label);
    return length >= n && memcmp(text, label, n) == 0;
  };
  return begins("Phrasal") || begins("Synonym") || begins("Antonym") || begins("Idiom") ? 1 : 0;
}

}  // namespace lingu::reference

namespace lingu::reference::format {
namespace {

// The HTML page's code of an engine code of 128 or more: a character
// reference, a plain character, or 0 for a code the page cannot show.
int page_code(unsigned char b) {
  switch (b) {
    case 164: return 168;
    case 168: return 164;
    case 253: return 255;
    case 255: return 253;
    case 140: return 215;
    case 145: case 146: return '\'';
    case 147: case 148: return '"';
    case 150: case 151: return '-';
    case 156: return 247;
    case 159: return 221;
    default: return b >= 160 ? b : 0;
  }
}

void append_html_char(std::string& out, int c) {
  switch (c) {
    case '<': out += "&lt;"; return;
    case '>': out += "&gt;"; return;
    case '&': out += "&amp;"; return;
    case '"': out += "&quot;"; return;
    default: break;
  }
  if (c >= 128) {
    out += "&#" + std::to_string(c) + ";";
  } else {
    out += static_cast<char>(c);
  }
}

}  // namespace

std::string html_text(const unsigned char* text, size_t n) {
  std::string out;
  out.reserve(n + 8);
  for (size_t i = 0; i < n; ++i) {
    unsigned char b = text[i];
    if (b < 32 && b != '\n' && b != '\t') continue;   // control bytes are dropped
    if (b == 127) continue;
    if (b < 128) {
      append_html_char(out, b);
      continue;
    }
    int c = page_code(b);
    if (c == 0) out += '?';
    else append_html_char(out, c);
  }
  return out;
}

std::string rtf_text(const unsigned char* text, size_t n, uint16_t language) {
  const unsigned char* host = SLLngToC(0, static_cast<int16_t>(language));
  static const char* hex = "0123456789abcdef";
  std::string out;
  out.reserve(n + 8);
  for (size_t i = 0; i < n; ++i) {
    unsigned char b = text[i];
    if (b == '\\' || b == '{' || b == '}') {
      out += '\\';
      out += static_cast<char>(b);
    } else if (b == '\t') {
      out += "\\tab ";
    } else if (b < 32 || b == 127) {
      if (b == '\n') out += '\n';   // a line end in RTF text is no text
    } else if (b >= 128) {
      unsigned char h = host ? host[b - 128] : b;
      out += "\\'";
      out += hex[h >> 4];
      out += hex[h & 15];
    } else {
      out += static_cast<char>(b);
    }
  }
  return out;
}

std::string html_special(unsigned char symbol, uint16_t type) {
  struct Row {
    unsigned char code;
    const char* text;
  };
  static const Row first[] = {{32, " "},          {38, "&#246;"},        {41, "<I>u</I>"},
                              {53, "triple bond"}, {54, "not equal"},   {57, "square root"},
                              {61, "&#176;"},     {64, "Vadro"},         {109, "&#181;"},
                              {131, "a/b"},       {147, "<B>'</B>"},     {155, "<B>OO</B>"},
                              {158, "2/3"},       {160, "(P)"},          {180, "-&gt;"},
                              {198, "&#230;"},    {255, "+"}};
  static const Row second[] = {{33, "&#191;"}, {61, "H20"},    {64, " "},      {94, "&#252;"},
                               {128, "s/s"},   {142, "&#229;"}, {239, "&#239;"}};
  if (symbol < 32) return "";
  if (type == 6)
    for (const Row& r : second)
      if (r.code == symbol) return r.text;
  for (const Row& r : first)
    if (r.code == symbol) return r.text;
  // Rows without a rendering of their own show the code's character.
  return html_text(&symbol, 1);
}

bool begins_none(const RE_token& t) {
  return t.length >= 4 && (memcmp(t.text, "none", 4) == 0 || memcmp(t.text, "NONE", 4) == 0);
}

namespace {

void release_saved(void* p) { delete static_cast<Saved*>(p); }

// The handle's saved state (made on first use) and the database facts.
Saved* saved_of(RE_format_blk* b, Facts* facts, uint16_t module) {
  RE_rdb* rdb = nullptr;
  RE_vdb* vdb = nullptr;
  if (REWakeDatabase(b->tokens->handleId, kModeEntry, &rdb, &vdb, b->err) != 0) {
    REErrSet(b->err, kReError, kErrWake, module);
    return nullptr;
  }
  if (vdb->formatState == nullptr) {
    vdb->formatState = new (std::nothrow) Saved();
    vdb->releaseFormatState = release_saved;
  }
  facts->type = rdb->databaseType;
  facts->language = rdb->language;
  Saved* s = static_cast<Saved*>(vdb->formatState);
  RESleepDatabase(b->tokens->handleId, kHandleIdle, b->err);
  if (s == nullptr) REErrSet(b->err, kReError, kErrMemory, module);
  return s;
}

// The page being written into the block's output buffer.
struct Page {
  RE_format_blk* block;
  Saved* saved;
  uint32_t length = 0;
  uint32_t limit;           // bytes of text a page holds (one is kept for the NUL)
  bool progress = false;    // a text was written whole on this page
  explicit Page(RE_format_blk* b, Saved* s)
      : block(b), saved(s), limit(b->outputSize > 0 ? b->outputSize - 1u : 0u) {}
  // Appends a text: true when it went in whole. A text that does not fit a
  // page that holds nothing whole yet goes in as far as it fits, the rest
  // waiting for the next page; otherwise nothing is written.
  bool put(const std::string& text, bool* partial) {
    *partial = false;
    if (length + text.size() <= limit) {
      memcpy(block->output + length, text.data(), text.size());
      length += static_cast<uint32_t>(text.size());
      progress = true;
      return true;
    }
    if (progress) return false;
    size_t n = limit - length;
    memcpy(block->output + length, text.data(), n);
    length += static_cast<uint32_t>(n);
    saved->pending = text.substr(n);
    *partial = true;
    return false;
  }
  void close() {
    block->outputLength = static_cast<uint16_t>(length);
    if (block->outputSize > 0) block->output[length] = 0;
  }
};

// Formats the delivered tokens from `first` on: 0 page full or tokens used
// up, 4 the document ended, 8 failure.
int32_t format_page(RE_format_blk* b, Saved& s, uint16_t function, uint16_t command, int first,
                    const Facts& facts) {
  const uint16_t module = function == kFnFormatHtml ? kModFormatHtml : kModFormatRtf;
  RE_token_blk* t = b->tokens;
  TokenView view{t->tokens, t->delivered, t->err->warningCode == kWarnEntryEnded};
  Page page(b, &s);
  if (b->outputSize > 0) b->output[0] = 0;
  if (page.limit == 0) {
    REErrSet(b->err, kReError, kErrNoBuffer, module);
    return kReError;
  }
  // A page on which a token of an undefined class was met answers 8.
  auto end_page = [&](int32_t answer) {
    page.close();
    if (answer == kReOk && s.undefinedClass) {
      REErrSet(b->err, kReError, kErrUndefinedClass, module);
      return kReError;
    }
    return answer;
  };
  bool partial = false;
  if (command == kCmdOpen) {
    s.pending = function == kFnFormatHtml ? html_begin() : rtf_begin(b, s);
  }
  if (!s.pending.empty()) {
    std::string rest;
    rest.swap(s.pending);
    if (!page.put(rest, &partial)) return end_page(kReOk);
  }
  const uint16_t base = b->pagePosition;
  int i = first;
  if (!s.finished) {
    while (i < view.count) {
      Saved before = s;
      Step step = function == kFnFormatHtml ? html_token(b, s, view, i, facts)
                                            : rtf_token(b, s, view, i, facts);
      if (step.kind == Step::kFail) {
        REErrSet(b->err, kReError, kErrTableTag, module);
        return end_page(kReError);
      }
      if (step.kind == Step::kStop) {
        s = before;
        break;
      }
      if (step.consumed < 1) step.consumed = 1;
      if (!step.text.empty() && !page.put(step.text, &partial)) {
        if (partial) {
          i += step.consumed;
          b->pagePosition = static_cast<uint16_t>(base + (i - first));
          return end_page(kReOk);
        }
        // The page ends before this token; the saved state is the one before it.
        s = before;
        s.pending.clear();
        b->pagePosition = static_cast<uint16_t>(base + (i - first));
        return end_page(kReOk);
      }
      i += step.consumed;
    }
    b->pagePosition = static_cast<uint16_t>(base + (i - first));
    if (!view.entryEnds || i < view.count) {
      if (i == first && !page.progress) {
        REErrSet(b->err, kReError, kErrTokenStream, module);
        return end_page(kReError);
      }
      return end_page(kReOk);
    }
    // The end is made on a copy: a page that cannot take it makes it again.
    Saved after = s;
    std::string end = function == kFnFormatHtml ? html_end(after) : rtf_end(after);
    bool whole = page.put(end, &partial);
    if (whole || partial) {
      std::string pending = s.pending;
      s = after;
      s.pending = pending;
      s.finished = true;
    }
    if (!whole) return end_page(kReOk);
  }
  page.close();
  if (s.undefinedClass) {
    REErrSet(b->err, kReError, kErrUndefinedClass, module);
    return kReError;
  }
  REErrSet(b->err, kReWarning, kWarnEntryEnded, module);
  return kReWarning;
}

}  // namespace
}  // namespace lingu::reference::format

int32_t REformat(RE_format_blk* block, uint16_t function, uint16_t command) {
  using namespace lingu::reference;
  using namespace lingu::reference::format;
  if (block == nullptr || block->err == nullptr) return kReError;
  EngineGuard guard(engine_mutex());
  RE_err_rec* err = block->err;
  REErrClear(err);
  if (function != kFnFormatHtml && function != kFnFormatRtf) {
    REErrAPI(err, kReError, kErrFunction, kModFormat);
    return kReError;
  }
  if (command != kCmdContinue && command != kCmdOpen && command != kCmdClose) {
    REErrAPI(err, kReError, kErrCommand, kModFormat);
    return kReError;
  }
  RE_token_blk* t = block->tokens;
  if (t == nullptr || t->err == nullptr || block->output == nullptr) {
    REErrAPI(err, kReError, kErrTokenStream, kModFormat);
    return kReError;
  }
  if (command == kCmdClose) {
    REtoken(t, kFnTokens, kCmdClose);
    return kReOk;
  }
  Facts facts;
  Saved* s = saved_of(block, &facts, kModFormat);
  if (s == nullptr) {
    REErrAPI(err, kReError, kErrWake, kModFormat);
    return kReError;
  }
  if (command == kCmdOpen) {
    *s = Saved();
    block->pagePosition = 0;
    if (function == kFnFormatRtf && rtf_scan(block, *s) != 0) {
      REErrAPI(err, kReError, kErrTokenStream, kModFormatRtf);
      return kReError;
    }
  }
  int first = 0;
  if (s->finished) {
    // The document's end is written: only what is left of it follows.
    t->delivered = 0;
    t->err->warningCode = kWarnEntryEnded;
  } else {
    first = block->pagePosition > 0 ? 1 : 0;
    t->position = static_cast<uint16_t>(block->pagePosition - first);
    int32_t answer = REtoken(t, kFnTokens, kCmdNext);
    if (answer == kReError || t->err->warningCode == kWarnUnexpectedCode) {
      REErrAPI(err, kReError, kErrTokenStream, kModFormat);
      return kReError;
    }
    if (t->delivered == 0 && command == kCmdOpen) {
      REErrAPI(err, kReError, kErrNoToken, kModFormat);
      return kReError;
    }
    if (t->delivered < first) first = t->delivered;
  }
  return format_page(block, *s, function, command, first, facts);
}
