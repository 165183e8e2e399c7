// The RTF formatter: the document header with the caller's font entries and
// style texts, each token class as a paragraph or character style, tables
// laid out with the cell boundaries the pre-scan measured. Entry text always
// goes through rtf_text.
#include <cstring>

#include "reference/core/entry_text.h"
#include "reference/core/token_stream.h"
#include "reference/services/format/format.h"
#include "reference/services/format/format_internal.h"
#include "reference/services/format/format_tags.h"

namespace lingu::reference::format {
namespace {

// Turns the tokens of an entry into RTF text, keeping what must outlast a call in Saved. rtf_scan
// has to run before the first table tag, since a table is accepted only if its column count
// matches the one measured there, and rtf_begin before the first token, since it fills
// characterStyle. rtf_token then takes one token or group at a time and collects closing and
// opening words apart, so that old formatting ends before new text begins. Inside a table the text
// gathers in a row buffer, which is written out when the row ends. rtf_end closes whatever is
// still open.
const char* const kStyleRows[48] = {
    "\\s10\\f1\\fs36\\sb360\\sbasedon0\\b Headword",
    "\\s11\\f0\\sb240\\sbasedon0\\i PartOfSpeech",
    "\\s12\\f0\\sb120\\sbasedon0 Pronunciation",
    "\\*\\cs13\\f1\\fs28\\sbasedon1\\b AlternateHead",
    "\\s14\\f1\\fs32\\sb240\\sbasedon0\\b Section",
    "\\*\\cs15\\f1\\fs24\\sbasedon1\\b DefinitionNo",
    "\\s16\\f0\\sb240\\sbasedon17 Etymology",
    "\\s17\\f0\\sb120\\sbasedon0\\snext17 BodyText",
    "\\*\\cs18\\sbasedon1\\i Illustration",
    "\\*\\cs19\\sbasedon1\\i UsageLabel",
    "\\s20\\f1\\sbasedon10 Title0",
    "\\s21\\f0\\fs32\\sb320\\sbasedon20 Title1",
    "\\s22\\f1\\fs28\\sb280\\sbasedon20 Title2",
    "\\s23\\f1\\fs24\\sb240\\sbasedon20 Title3",
    "\\s24\\f0\\fs20\\sb100\\sbasedon17\\i Source",
    "",
    "\\s26\\f0\\sbasedon24 Footnote",
    "\\*\\cs27\\f1\\fs24\\sbasedon1 AltPOS",
    "\\s28\\f0\\fs16\\sb80\\sbasedon17 SmallText",
    "\\*\\cs29\\f2\\fs20\\sbasedon1 CourierText",
    "\\s30\\f0\\sbasedon17\\qr\\scaps Author",
    "\\s31\\f0\\fs20\\sb100\\sbasedon17 Biblio",
    "\\*\\cs32\\f0\\sbasedon10\\i Dialect",
    "\\*\\cs33\\f0\\sbasedon10 Indicator",
    "", "", "", "", "", "", "", "",
    "\\*\\cs42\\f0\\sbasedon10\\b Special1",
    "\\*\\cs43\\f0\\sbasedon10 Special2",
    "\\s44\\f0\\li720\\ri720\\sbasedon17 Special3",
    "\\s45\\f0\\sbasedon17 Special4",
    "\\s46\\f0\\sb240\\sbasedon17\\sa120\\li720\\ri720 Special5",
    "", "", "", "", "",
    "\\f0\\fs24\\snext0 Normal",
    "",
    "\\s52\\f0\\sbasedon17\\cf15 SearchTerm",
    "\\*\\cs1\\additive Default Paragraph Font",
    "",
    "",
};

// The symbol fonts 3 and 4 serve special characters (4 in databases of type 6).
const char* const kFontRows[5] = {
    "{\\f0\\froman\\fcharset0\\fprq2 Serif;}",
    "{\\f1\\fswiss\\fcharset0\\fprq2 Sans;}",
    "{\\f2\\fmodern\\fcharset0\\fprq1 Monospace;}",
    "{\\f3\\ftech\\fcharset2\\fprq2 Symbol;}",
    "{\\f4\\ftech\\fcharset2\\fprq2 Symbol;}",
};

// The colour table opens with an empty entry, so element k here is colour k + 1: the \cf15 of the
// SearchTerm row means element 14, the grey.
const char* const kColours[16] = {
    "\\red0\\green0\\blue0;",     "\\red0\\green0\\blue255;",   "\\red0\\green255\\blue255;",
    "\\red0\\green255\\blue0;",   "\\red255\\green0\\blue255;", "\\red255\\green0\\blue0;",
    "\\red255\\green255\\blue0;", "\\red255\\green255\\blue255;", "\\red0\\green0\\blue128;",
    "\\red0\\green128\\blue128;", "\\red0\\green128\\blue0;",   "\\red128\\green0\\blue128;",
    "\\red128\\green0\\blue0;",   "\\red128\\green128\\blue0;", "\\red128\\green128\\blue128;",
    "\\red192\\green192\\blue192;"};

// \pard and \plain drop paragraph and character formatting, so style words must follow this text,
// not precede it. The final blank ends the last control word.
const char* const kPar = "\\par\\pard\\plain ";

// A caller's RTF text is taken only when its braces pair up and it holds no
// NUL-less run beyond a sane length.
bool balanced(const char* text) {
  // Depth may not go below zero on the way: "}{" has equal counts but fails at its first
  // character, as it would close a group of the document itself.
  int depth = 0;
  size_t n = 0;
  for (const char* p = text; *p; ++p, ++n) {
    if (n > 4096) return false;
    // An escaped brace or backslash is plain text, so both characters are stepped over and the
    // depth stays as it is.
    if (*p == '\\' && (p[1] == '{' || p[1] == '}' || p[1] == '\\')) {
      ++p;
      continue;
    }
    if (*p == '{') ++depth;
    if (*p == '}' && --depth < 0) return false;
  }
  return depth == 0;
}

// Row n styles token class n. A caller's text that is missing or unbalanced falls back to the
// built-in row without an error; row 47 can't be replaced.
const char* style_row(const RE_format_blk* b, int n) {
  if (n < 47 && b->styleTexts[n] != nullptr && balanced(b->styleTexts[n])) return b->styleTexts[n];
  return n < 48 ? kStyleRows[n] : "";
}

// Decides between the two ways a style is applied: a character style opens a brace group that must
// be closed later, a paragraph style only writes its words.
bool character_style(const char* text) {
  return strncmp(text, "\\*\\cs", 5) == 0 || strncmp(text, "\\cs", 3) == 0;
}

// Cuts a row at its first blank, which leaves out the style name: "\s20\f1\sbasedon10 Title0"
// gives "\s20\f1\sbasedon10". A row without a blank is returned whole.
std::string control_words(const char* text) {
  const char* blank = strchr(text, ' ');
  return blank ? std::string(text, static_cast<size_t>(blank - text)) : std::string(text);
}

bool undefined_class(uint8_t c) { return (c >= 25 && c <= 31) || c > 36; }

// Classes whose first token starts a new paragraph. The open end at 34 means 34 to 36, because
// rtf_token sorts out undefined classes first. Classes 14 and 16 are tested apart, as they also
// end a table.
bool paragraph_class(uint8_t c) {
  return c == 1 || c == 2 || c == 4 || c == 5 || (c >= 10 && c <= 13) || (c >= 18 && c <= 21) ||
         c == 23 || c == 32 || c >= 34;
}

// The close text is written before the open text. In a table tag, open goes into the row buffer
// while close goes to the page.
struct Texts {
  std::string open, close;
};

// Ends the open character style, then starts row n. Call it after any paragraph break has been
// added to t, and pass parWritten so that a character style knows it needs a paragraph style
// beneath it.
void apply_style(const RE_format_blk* b, RtfState& r, int n, bool parWritten, uint8_t cls, Texts& t) {
  if (r.styleOpen) {
    // After class 45 or 46 the brace goes behind what open already holds; otherwise it goes to
    // close, ahead of a paragraph break.
    if (r.previousClass == 45 || r.previousClass == 46) t.open += "}";
    else t.close += "}";
    r.styleOpen = 0;
  }
  const char* text = style_row(b, n);
  if (!character_style(text)) {
    // A table tag ends the open character style above but sets no paragraph style of its own.
    if (cls == 15) return;
    if (!r.atStart && n == r.paragraphStyle) {
      if (parWritten) t.open += ' ';
      return;
    }
    t.open += control_words(text) + "\n";
    r.paragraphStyle = static_cast<uint8_t>(n);
    return;
  }
  // The break has reset the paragraph, and a character style says nothing about paragraph layout,
  // so the body text row 7 is set first.
  if (parWritten) {
    t.open += control_words(style_row(b, 7)) + " ";
    r.paragraphStyle = 7;
  }
  // \* and \additive belong to the style sheet. Left at the head of a group, \* would let a reader
  // skip the group with its text. Row 3 thus opens as "{\cs13\f1\fs28\sbasedon1\b" and a line end,
  // which closes the last control word.
  std::string words = control_words(text);
  if (words.compare(0, 2, "\\*") == 0) words.erase(0, 2);
  size_t at = words.find("\\additive");
  if (at != std::string::npos) words.erase(at, 9);
  t.open += "{" + words + "\n";
  r.styleOpen = 1;
}

// Switches styles off in the reverse of the order style_openings uses: bits 0x03 open as "\b\i "
// and close as "\i0\b0 ". Bit 0x80 has no word, as it marks hidden tokens.
void style_closings(std::string& out, uint8_t bits) {
  static const char* words[] = {"\\b0", "\\i0", "\\ul0", "\\strike0", "\\nosupersub", "\\nosupersub", "\\scaps0"};
  bool any = false;
  for (int k = 6; k >= 0; --k)
    if (bits & (1 << k)) {
      out += words[k];
      any = true;
    }
  if (any) out += ' ';
}

void style_openings(std::string& out, uint8_t bits) {
  static const char* words[] = {"\\b", "\\i", "\\ul", "\\strike", "\\super", "\\sub", "\\scaps"};
  bool any = false;
  for (int k = 0; k < 7; ++k)
    if (bits & (1 << k)) {
      out += words[k];
      any = true;
    }
  // The blank ends the last control word, so entry text that follows can't be read as part of it.
  if (any) out += ' ';
}

// Header cells are bold, and centred unless aligned right: a left column gives "\qc\b ", a right
// one "\qr \b ". While bodyPending is set the row already belongs to the body, though headerRows
// is still on. A column beyond the list counts as left.
std::string alignment_words(const RtfState& r, uint16_t column) {
  std::string out;
  uint8_t a = column < r.align.size() ? r.align[column] : 0;
  if (a == 1) out += "\\qr ";
  else if (a == 2) out += "\\qc ";
  if (r.headerRows && !r.bodyPending) {
    if (a == 0) out += "\\qc";
    out += "\\b ";
  }
  return out;
}

// Reads the boundaries at the current table index, so it must run before end_table moves that
// index on.
void row_definition(const Saved& s, std::string& out) {
  out += "\\trowd\\trgaph108";
  if (s.rtf.table < s.tables.size())
    for (uint16_t b : s.tables[s.rtf.table].boundaries) out += "\\cellx" + std::to_string(b);
  out += "\\pard\\intbl ";
}

// Ends the open table: its row text to write, when any.
std::string end_table(Saved& s) {
  RtfState& r = s.rtf;
  std::string out;
  // Without an open table the index stays put, so an end tag followed by a new column tag counts
  // the table only once.
  if (!r.tableOpen) return out;
  // With firstRow still set no row was begun, and the buffer has nothing to close.
  if (!r.firstRow) out = r.row + "\\cell\\row\\pard\n";
  r.row.clear();
  r.tableOpen = 0;
  r.align.clear();
  // Keeps step with the tables rtf_scan stored in entry order.
  ++r.table;
  return out;
}

// A table tag into the row buffer: false when it fails.
bool table_tag(RE_format_blk* b, Saved& s, const TokenView& v, int i, Texts& t, int* consumed) {
  RtfState& r = s.rtf;
  const RE_token& tok = v.tokens[i];
  const RE_token* arg = i + 1 < v.count ? &v.tokens[i + 1] : nullptr;
  TableTag tag = table_tag_of(tok);
  switch (tag) {
    case TableTag::kColumns: {
      if (arg == nullptr) return true;
      *consumed = 2;
      // The previous table must end first: this moves the index that the check below uses.
      t.close += end_table(s);
      int n = argument_number(*arg);
      // The count must agree with the pre-scan, since the row definitions take their boundaries
      // from there. A count the scan refused was stored as 0 and fails here too.
      if (r.table >= s.tables.size() || n != s.tables[r.table].columns || n < 1) return false;
      r.tableOpen = 1;
      r.row.clear();
      r.align.assign(static_cast<size_t>(n), 0);
      r.firstRow = 1;
      r.column = r.merged = 0;
      r.headerRows = 0;
      r.bodyPending = 0;
      return true;
    }
    case TableTag::kAlign: {
      if (arg == nullptr) return true;
      *consumed = 2;
      int column = 0;
      uint8_t a = 0;
      if (!r.tableOpen || !parse_alignment(*arg, &column, &a) || column < 1 ||
          column > static_cast<int>(r.align.size())) {
        r.align.clear();
        return false;
      }
      // Columns are counted from 1 in the argument and from 0 in the list.
      r.align[static_cast<size_t>(column - 1)] = a;
      return true;
    }
    case TableTag::kHeader: r.headerRows = 1; return true;
    case TableTag::kBody: r.headerRows = 0; return true;
    case TableTag::kEnd: t.close += end_table(s); return true;
    case TableTag::kSpan: {
      if (arg == nullptr) return true;
      *consumed = 2;
      int n = argument_number(*arg);
      if (!r.tableOpen || r.firstRow) return true;
      // With four columns and the current cell at index 1, a span of 3 just fits (1 + 3 = 4) and a
      // span of 4 fails.
      if (n < 1 || r.column + n > static_cast<int>(r.align.size())) return false;
      // The row definition's boundary words of the spanned columns go, so the
      // cell ends at the last spanned column's boundary.
      size_t at = 0;
      for (int k = 0; k <= r.column - r.merged; ++k) {
        at = r.row.find("\\cellx", at);
        if (at == std::string::npos) return false;
        at += 6;
        while (at < r.row.size() && r.row[at] >= '0' && r.row[at] <= '9') ++at;
      }
      for (int k = 1; k < n; ++k) {
        size_t w = r.row.find("\\cellx", at);
        if (w == std::string::npos) return false;
        size_t e = w + 6;
        while (e < r.row.size() && r.row[e] >= '0' && r.row[e] <= '9') ++e;
        r.row.erase(w, e - w);
      }
      // Counts the boundary words taken out of this row, because a later span in the same row must
      // search among fewer of them.
      r.merged = static_cast<uint16_t>(r.merged + n - 1);
      // The position moves to the last spanned column, so the next cell tag steps to the column
      // after it.
      r.column = static_cast<uint16_t>(r.column + n - 1);
      return true;
    }
    case TableTag::kNotShown:
      b->flags |= 0x01;
      *consumed = arg ? 2 : 1;
      return true;
    case TableTag::kRow: {
      if (!r.tableOpen) return true;
      // In a run of row tags only the last one counts, so no empty rows arise. The next token is
      // only looked at here, not consumed.
      if (arg && arg->length > 0 && arg->text[0] == '\n') return true;
      // The row tag before "TB" has already started the first body row, so the row tag after it is
      // swallowed.
      if (r.bodyPending) {
        r.bodyPending = 0;
        return true;
      }
      // Must be set before alignment_words runs below, or the first body row would be formatted as
      // a header.
      if (arg && arg->length >= 2 && arg->text[0] == 'T' && arg->text[1] == 'B') r.bodyPending = 1;
      std::string out;
      if (!r.firstRow) out = r.row + "\\cell\\row\n";
      else out = kPar;
      r.row.clear();
      // The finished row goes to close because the new row is already the one being filled, and
      // open would land in it.
      t.close += out;
      r.firstRow = 0;
      r.column = r.merged = 0;
      row_definition(s, r.row);
      r.row += alignment_words(r, 0);
      return true;
    }
    case TableTag::kCell:
      // A cell tag past the last column is ignored: with three columns and the position at 2, 2 +
      // 1 reaches the size.
      if (!r.tableOpen || r.firstRow || size_t{r.column} + 1 >= r.align.size()) return true;
      ++r.column;
      if (r.headerRows) r.row += "\\b0";
      r.row += "\\cell\\intbl " + alignment_words(r, r.column);
      return true;
    case TableTag::kOther: return true;
  }
  return true;
}

}  // namespace

std::string rtf_begin(const RE_format_blk* b, Saved& s) {
  std::string out = "{\\rtf1\\ansi\\deff0\n{\\fonttbl";
  bool entries = b->fontEntries[0] != nullptr;
  for (int k = 0; k < 5; ++k) {
    out += kFontRows[k];
    if (k < 4 || entries) out += "\n";
  }
  // The list ends at the first null entry, while an unbalanced one is only left out.
  for (int k = 0; k < 10 && b->fontEntries[k] != nullptr; ++k)
    if (balanced(b->fontEntries[k])) out += "\n{" + std::string(b->fontEntries[k]) + ";}";
  out += "}\n{\\colortbl;";
  for (int k = 0; k < 16; ++k) {
    if (k) out += "\n";
    out += kColours[k];
  }
  out += "}\n{\\stylesheet{;}";
  for (int n = 0; n < 47; ++n) {
    const char* row = style_row(b, n);
    if (*row) out += "\n{" + std::string(row) + ";}";
  }
  out += "}\n\\margl1440\\margr1440\\widowctrl\n";
  RtfState& r = s.rtf;
  // Records which rows, the caller's included, are character styles; rtf_token relies on this for
  // class 7 and for groups.
  for (int n = 0; n < 48; ++n) r.characterStyle[n] = character_style(style_row(b, n));
  return out;
}

std::string rtf_end(Saved& s) {
  RtfState& r = s.rtf;
  std::string out;
  style_closings(out, r.previousStyle & 0x7F);
  if (r.styleOpen) out += "}";
  r.styleOpen = 0;
  if (r.tableOpen) out += end_table(s);
  // Matches the brace that rtf_begin opened for the whole document.
  out += "}";
  return out;
}

Step rtf_token(RE_format_blk* b, Saved& s, const TokenView& v, int i, const Facts& f) {
  RtfState& r = s.rtf;
  const RE_token& tok = v.tokens[i];
  const uint8_t cls = tok.tokenClass;
  const bool type5 = f.type == 5;
  const bool special = (tok.flags & 0x40) != 0;
  Step step;
  // A group, when the caller gives row 45 a style: its texts in that style,
  // then its number as hidden text.
  const char* groupStyle = b->styleTexts[45];
  if ((tok.flags & 0x20) && groupStyle != nullptr && balanced(groupStyle) && !(tok.style & 0x80) &&
      !(cls == 0 && type5) && !r.tableOpen) {
    Texts t;
    style_closings(t.close, r.previousStyle);
    apply_style(b, r, 45, false, 45, t);
    r.styleOpen = r.characterStyle[45];
    const GroupTokens g = walk_group(v, i, [&](const RE_token& token, int j) {
      // The first token of the group gets no blank before it.
      if ((token.flags & 0x02) && j > i) t.open += ' ';
      t.open += rtf_text(token.text, token.length, f.language);
      r.previousNoBlank = !(token.length > 0 && token.text[token.length - 1] == ' ');
    });
    // \v hides the number from view while it stays in the document: number 12 gives "\v 12\v0 ".
    t.open += "\\v " + g.number + "\\v0 ";
    // No shown class equals 45 in normal text, so the next token counts as a change of class and
    // closes the group's style.
    r.previousClass = 45;
    // The tokens' own style bits were not opened in the group, so the next token has none to
    // close.
    r.previousStyle = 0;
    r.atStart = 0;
    r.afterBracket = 0;
    step.text = t.close + t.open;
    step.consumed = g.consumed;
    return step;
  }
  // A hidden token leaves the state alone, so the next token still compares itself with the last
  // one shown.
  if (tok.style & 0x80) {
    step.kind = Step::kSkip;
    return step;
  }
  Texts t;
  std::string styleOpen, styleClose;
  bool hit = false;
  if (tok.flags != 0 && !(cls == 0 && type5) && !(cls == 15 && r.atStart)) {
    // No blank is added after a text that ended in one or after a lone opening bracket: "(" and
    // "pl." join as "(pl.".
    if ((tok.flags & 0x02) && r.previousNoBlank && !r.afterBracket && !r.atStart && cls != 15 &&
        cls != 24)
      t.open += ' ';
    if ((tok.flags & 0x01) && !(cls == 3 && r.sectionLabel) && !r.atStart && r.previousClass != 15)
      t.open += kPar;
    if ((tok.flags & 0x08) || cls != r.previousClass || r.atStart) {
      // Closings come from the previous token's bits and openings from this one's.
      style_closings(styleClose, r.previousStyle);
      style_openings(styleOpen, tok.style);
    }
    hit = (tok.flags & 0x80) != 0;
    // The byte is written as two hex digits in a symbol font: 0xB1 becomes "{\f3 \'b1}", or font 4
    // for type 6. The style parts below then leave out the escaped text, or the character would
    // appear twice.
    if (special) {
      static const char* hex = "0123456789abcdef";
      unsigned char c = tok.length ? tok.text[0] : 0;
      t.open += f.type == 6 ? "{\\f4 \\'" : "{\\f3 \\'";
      t.open += hex[c >> 4];
      t.open += hex[c & 15];
      t.open += "}";
      b->flags |= 0x02;
    }
  }
  // Inline styles close ahead of the brace apply_style may add, so they end inside the group they
  // were opened in.
  t.close = styleClose + t.close;
  const bool begins = r.atStart || cls != r.previousClass;
  bool parWritten = false;
  if (cls != 15 && tok.length == 1 && tok.text[0] == '\n') {
    t.open += kPar;
    parWritten = true;
  }
  std::string escaped = rtf_text(tok.text, tok.length, f.language);
  // The braces confine the bold to the hit; a closing \b0 would also switch off bold that the
  // surrounding style had set.
  if (hit) escaped = "{\\b " + escaped + "}";
  auto par = [&]() {
    t.open += kPar;
    parWritten = true;
  };
  auto style_part = [&]() {
    if (type5 && cls == 0) return;
    if (begins) {
      // The break has to come before apply_style, as its \pard\plain would wipe out a style set
      // earlier.
      if (cls == 3 && (r.previousClass == 1 || r.sectionLabel)) par();
      apply_style(b, r, cls, parWritten, cls, t);
    }
    t.open += styleOpen;
    if (!special) t.open += escaped;
  };
  if (undefined_class(cls)) {
    s.undefinedClass = true;
    t.open += escaped;
  } else if (cls == 15) {
    if (begins) apply_style(b, r, 15, parWritten, cls, t);
    // The tag's argument is not delivered yet, so the page ends here and the next one can start
    // with both. The test on i keeps a page from stopping before its first token.
    if (i + 1 >= v.count && needs_argument(table_tag_of(tok)) && !v.entryEnds && i > 0) {
      step.kind = Step::kStop;
      return step;
    }
    if (!table_tag(b, s, v, i, t, &step.consumed)) {
      step.kind = Step::kFail;
      return step;
    }
  } else if (cls == 24) {
    // hidden
  } else if (cls == 6) {
    r.sectionLabel = 0;
    // Only the first class 6 token forces a paragraph; later ones depend on their flags.
    if (r.firstParagraph) {
      par();
      r.firstParagraph = 0;
    }
    if (begins) apply_style(b, r, 6, parWritten, cls, t);
    t.open += styleOpen;
    if (!special) t.open += escaped;
  } else if (cls == 7) {
    if (begins) {
      // Body text following a character style continues its paragraph. previousClass may hold an
      // undefined value such as 200, so it is clamped to row 47, which is empty and counts as no
      // character style.
      if (!r.characterStyle[r.previousClass < 48 ? r.previousClass : 47] && !r.tableOpen && !r.atStart) par();
      apply_style(b, r, 7, parWritten, cls, t);
    }
    t.open += styleOpen;
    if (!special) t.open += escaped;
  } else if (paragraph_class(cls) || cls == 14 || cls == 16) {
    // Ending the table here also makes inRow false below, so this token's text goes to the page
    // and not into a row.
    if ((cls == 14 || cls == 16) && r.tableOpen) t.close += end_table(s);
    if (cls == 1 && begins_none(tok)) {
      if (r.styleOpen) {
        t.close += "}";
        r.styleOpen = 0;
      }
    } else {
      if (begins && !r.atStart) par();
      // While this is set, class 3 tokens start their own paragraph; a class 6 token clears it.
      if (cls == 4 && begins) r.sectionLabel = static_cast<uint8_t>(REfmtSetSectLB(tok.text, tok.length));
      style_part();
    }
  } else {
    style_part();   // 0, 3, 8, 9, 17, 22, 33
  }
  if (cls != 15) r.previousNoBlank = !(tok.length > 0 && tok.text[tok.length - 1] == ' ');
  r.afterBracket = tok.length == 1 && (tok.text[0] == '[' || tok.text[0] == '(');
  if (type5 && cls == 0) {
    r.previousStyle = 0;
    r.previousClass = 0;
  } else {
    r.previousStyle = tok.style;
    r.previousClass = cls;
    // Table tags don't count as a start, so the first text after them is still treated as the
    // document's beginning.
    if (cls != 15) r.atStart = 0;
  }
  // Inside a table the texts go into the row, which reaches the page at the
  // row's end; a table tag writes the rows it completed.
  const bool inRow = r.tableOpen && !r.firstRow;
  if (cls == 15) {
    step.text = t.close;
    if (inRow) r.row += t.open;
    else step.text += t.open;
  } else if (inRow) {
    // Rows are held back because a later span tag still edits the row definition at their front.
    r.row += t.close + t.open;
  } else {
    step.text = t.close + t.open;
  }
  if (r.row.size() > 65535) step.kind = Step::kFail;
  return step;
}

// Reads the whole entry from position 0 and appends one record per table to s.tables, without
// clearing it. The stream position is not restored.
int32_t rtf_scan(RE_format_blk* b, Saved& s) {
  RE_token_blk* t = b->tokens;
  struct Seen {
    uint8_t cls;
    std::string text;
  };
  std::vector<Seen> all;
  t->position = 0;
  for (int guard = 0; guard < 65536; ++guard) {
    int32_t answer = REtoken(t, kFnTokens, kCmdNext);
    if (answer == kReError) return kReError;
    for (int i = 0; i < t->delivered; ++i)
      all.push_back({t->tokens[i].tokenClass, text_of(t->tokens[i])});
    // Tested before the error check, as the last batch may arrive together with this warning. An
    // empty batch without it would bring no progress and is an error.
    if (t->err->warningCode == kWarnEntryEnded) break;
    if (t->delivered == 0 || answer == kReWarning) return kReError;
  }
  const uint32_t width = b->pageWidth ? b->pageWidth : 10800;
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i].cls != 15 || all[i].text.compare(0, 2, "CO") != 0) continue;
    RtfTable table;
    int n = 0;
    if (i + 1 < all.size()) {
      RE_token arg{reinterpret_cast<unsigned char*>(all[i + 1].text.data()),
                   static_cast<uint8_t>(all[i + 1].text.size()), 0, 0, 0, 0};
      n = argument_number(arg);
    }
    // A bad count still yields a record, with 0 columns, so later tables keep their index.
    if (n < 1 || n > kMaxColumns) n = 0;
    table.columns = static_cast<uint16_t>(n);
    std::vector<uint32_t> widths(static_cast<size_t>(n) + 1, 0), body(static_cast<size_t>(n) + 1, 0);
    // Skips the tag and its argument, then everything up to the first header or body tag, so
    // alignment arguments aren't measured as cell text.
    size_t j = i + 2;
    while (j < all.size() && !(all[j].cls == 15 && (all[j].text.compare(0, 2, "TH") == 0 ||
                                                    all[j].text.compare(0, 2, "TB") == 0)))
      ++j;
    bool bodyRows = false;
    uint32_t cell = 0;
    size_t column = 0;
    for (; j < all.size(); ++j) {
      const Seen& x = all[j];
      // Classes 14 and 16 end a table here just as in rtf_token.
      if (x.cls == 14 || x.cls == 16) break;
      if (x.cls == 15) {
        if (x.text.compare(0, 2, "TE") == 0 || x.text.compare(0, 2, "CO") == 0) break;
        if (x.text.compare(0, 2, "TB") == 0) bodyRows = true;
        bool tab = !x.text.empty() && x.text[0] == '\t';
        bool row = !x.text.empty() && x.text[0] == '\n';
        if (tab || row) {
          if (column < static_cast<size_t>(n)) {
            widths[column] = std::max(widths[column], cell);
            if (bodyRows) body[column] = std::max(body[column], cell);
          }
          cell = 0;
          column = row ? 0 : column + 1;
        }
        continue;
      }
      cell += static_cast<uint32_t>(x.text.size());
    }
    // The last cell may have no tab or row tag after it, so it is measured here.
    if (column < static_cast<size_t>(n)) widths[column] = std::max(widths[column], cell);
    uint64_t total = 0;
    for (int k = 0; k < n; ++k) total += std::max(widths[k], body[k]);
    // Each column gets a share of the page by its longest cell in bytes: 10, 20 and 30 on 10800
    // twips give edges 1800, 5400 and 10800. Division rounds down, so 1, 2 and 4 end at 10798.
    uint64_t edge = 0;
    for (int k = 0; k < n; ++k) {
      // A table whose cells hold no text gets equal columns.
      uint64_t w = total ? std::max(widths[k], body[k]) * uint64_t{width} / total
                         : uint64_t{width} / static_cast<uint64_t>(n);
      edge += w;
      // Seven empty columns of 1542 would end at 10794, so the last edge is set to the full width.
      if (k == n - 1 && total == 0) edge = width;
      table.boundaries.push_back(static_cast<uint16_t>(std::min<uint64_t>(edge, 0xFFFF)));
    }
    s.tables.push_back(table);
  }
  return kReOk;
}

}  // namespace lingu::reference::format
