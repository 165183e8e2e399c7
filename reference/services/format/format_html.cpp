// The HTML 3.2 formatter: each token class mapped to its elements, the style
// bits to inline tags, the headword to the document's title and H1 heading,
// table tags to a TABLE. Entry text always goes through html_text.
#include <cstring>

#include "reference/services/format/format.h"
#include "reference/services/format/format_internal.h"
#include "reference/services/format/format_tags.h"

namespace lingu::reference::format {
namespace {

// The head is left open here: the TITLE start tag comes from the first title token or, when there
// is none, from the code that closes the head. kBodyOpen starts with the TITLE end tag, so it may
// be written only once TITLE is open.
const char* const kHead = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2//EN\">\n<HTML>\n<HEAD>\n";
const char* const kBodyOpen = "</TITLE>\n</HEAD>\n<BODY>\n";

bool title_class(uint8_t c) { return c == 3 || (c >= 10 && c <= 13); }
// A token of such a class still has its text written, without an element; format_page then answers
// 8 for the page.
bool undefined_class(uint8_t c) { return (c >= 25 && c <= 31) || c > 36; }

// Bit k of the style picks tag k, and the closings run backwards so that the tags nest: style 0x05
// opens B then U and closes U then B. Bits 6 and 7 have no tag.
void style_openings(std::string& out, uint8_t bits) {
  static const char* tags[] = {"<B>", "<I>", "<U>", "<STRIKE>", "<SUP>", "<SUB>"};
  for (int k = 0; k < 6; ++k)
    if (bits & (1 << k)) out += tags[k];
}
void style_closings(std::string& out, uint8_t bits) {
  static const char* tags[] = {"</B>", "</I>", "</U>", "</STRIKE>", "</SUP>", "</SUB>"};
  for (int k = 5; k >= 0; --k)
    if (bits & (1 << k)) out += tags[k];
}

// Whether the output so far (page, close and open texts together) ends with
// the tag and one more character.
struct Tail {
  const std::string& close;
  const std::string& open;
  bool ends_with(const char* tag) const {
    // The trailing character is the line feed that follows the tags in question. For P the last
    // four characters are taken and the first three compared.
    std::string t = close + open;
    size_t n = strlen(tag) + 1;
    return t.size() >= n && t.compare(t.size() - n, n - 1, tag) == 0;
  }
};

// The text of a special-character row without its tags (for the title).
std::string plain(const std::string& row) {
  std::string out;
  bool inTag = false;
  for (char c : row) {
    if (c == '<') inTag = true;
    else if (c == '>') inTag = false;
    else if (!inTag) out += c;
  }
  return out;
}

// The column counts from 0 and is not advanced here; the caller does that after opening the cell.
// With align {0, 1} and column 1 the cell is right-aligned.
std::string cell_open(const HtmlState& h) {
  std::string out = h.headerRows ? "<TH" : "<TD";
  uint8_t a = h.column < h.align.size() ? h.align[h.column] : 0;
  out += a == 1 ? " ALIGN=RIGHT>" : a == 2 ? " ALIGN=CENTER>" : ">";
  return out;
}

// A table tag: false when it fails.
bool table_tag(RE_format_blk* b, HtmlState& h, const TokenView& v, int i, std::string& close,
               std::string& open, int* consumed) {
  const RE_token& t = v.tokens[i];
  // A null argument means the tag is the last token of the batch. html_token holds back a tag that
  // needs its argument where it can, so a tag that still arrives without one writes nothing and
  // does not fail.
  const RE_token* arg = i + 1 < v.count ? &v.tokens[i + 1] : nullptr;
  TableTag tag = table_tag_of(t);
  switch (tag) {
    case TableTag::kColumns: {
      if (arg == nullptr) return true;
      *consumed = 2;
      int n = argument_number(*arg);
      if (n < 1 || n > kMaxColumns) return false;
      // Tables do not nest: a new column count ends the table still open.
      if (h.tableOpen) close += "</TABLE>\n";
      h.tableOpen = 1;
      // One entry per column, 0 for no alignment. The range check on the column in kAlign relies
      // on align and columns being set together.
      h.align.assign(static_cast<size_t>(n), 0);
      h.columns = static_cast<uint16_t>(n);
      h.column = 0;
      h.headerRows = 0;
      open += "\n<TABLE>";
      return true;
    }
    case TableTag::kAlign: {
      if (arg == nullptr) return true;
      *consumed = 2;
      int column = 0;
      uint8_t a = 0;
      if (!h.tableOpen || !parse_alignment(*arg, &column, &a) || column < 1 || column > h.columns) {
        h.align.clear();
        h.tableOpen = 0;
        return false;
      }
      // Columns count from 1 in the tag and from 0 in align, so column 3 of 3 is stored at index
      // 2.
      h.align[static_cast<size_t>(column - 1)] = a;
      return true;
    }
    case TableTag::kHeader: h.headerRows = 1; return true;
    case TableTag::kBody: h.headerRows = 0; return true;
    case TableTag::kEnd:
      if (h.tableOpen) close += "</TABLE>\n";
      h.tableOpen = 0;
      h.align.clear();
      return true;
    case TableTag::kSpan: {
      if (arg == nullptr) return true;
      *consumed = 2;
      int n = argument_number(*arg);
      if (!h.tableOpen) return true;
      // A span must end within the row: with 4 columns and 2 already used, a span of 2 fits and a
      // span of 3 fails.
      if (n < 1 || h.column + n > h.columns) return false;
      open += h.headerRows ? "<TH COLSPAN=" : "<TD COLSPAN=";
      open += std::to_string(n) + ">";
      h.column = static_cast<uint16_t>(h.column + n);
      return true;
    }
    case TableTag::kNotShown:
      b->flags |= 0x01;
      *consumed = arg ? 2 : 1;
      return true;
    case TableTag::kRow:
      if (!h.tableOpen) return true;
      open += "\n<TR>";
      h.column = 0;
      // The row opens its first cell itself, looking at the next token without consuming it. A
      // span writes its own cell tag with COLSPAN, so a cell opened here would stand empty before
      // it.
      if (arg && !(arg->length > 0 && arg->text[0] == '\n') && !argument_is_span(*arg)) {
        open += cell_open(h);
        ++h.column;
      }
      return true;
    case TableTag::kCell:
      // Cells beyond the declared column count are dropped, and a cell followed by a span is left
      // for the span to open.
      if (!h.tableOpen || h.column >= h.columns || (arg && argument_is_span(*arg))) return true;
      open += cell_open(h);
      ++h.column;
      return true;
    case TableTag::kOther: return true;
  }
  return true;
}

}  // namespace

std::string html_begin() { return kHead; }

// format_page passes a copy of the state, because an end that does not fit the page is made again
// for the next one. Each title state needs its own close: 1 still has to write the heading, 0 gets
// an empty title, and 2 has the body open and ends the current element.
std::string html_end(Saved& s) {
  HtmlState& h = s.html;
  std::string out;
  style_closings(out, h.previousStyle & 0x7F);
  if (h.titleState == 1) out += kBodyOpen + std::string("<H1>") + h.title + "</H1>\n";
  else if (h.titleState == 0) out += "<TITLE>" + std::string(kBodyOpen);
  else out += h.elementClose;
  h.elementClose.clear();
  if (h.tableOpen) out += "</TABLE>\n";
  h.tableOpen = 0;
  h.align.clear();
  h.titleState = 2;
  out += "</BODY></HTML>\n";
  return out;
}

// What ends earlier output is gathered in close and what this token adds in open; they are joined
// at the end in that order. titleState is 0 before a title, 1 while it is collected and 2 once the
// body is open. Changes to the state are provisional: format_page puts back its copy if the text
// does not fit the page.
Step html_token(RE_format_blk* b, Saved& s, const TokenView& v, int i, const Facts& f) {
  HtmlState& h = s.html;
  const RE_token& t = v.tokens[i];
  const uint8_t cls = t.tokenClass;
  const bool type5 = f.type == 5;
  const bool special = (t.flags & 0x40) != 0;
  Step step;
  std::string open, close, styleOpen, styleClose;
  const std::string text = html_text(t.text, t.length);
  const bool begins = h.atStart || cls != h.previousClass;

  // A group, with the caller's template, is written whole.
  const bool titleToken = (cls == 0 && !type5) || (title_class(cls) && h.titleState != 2);
  if ((t.flags & 0x20) && b->groupTemplate != nullptr && !(t.style & 0x80) && !titleToken) {
    // The template takes the place of the class element, so the head or the open element has to be
    // closed before it.
    if (h.titleState == 1) close += kBodyOpen + std::string("<H1>") + h.title + "</H1>\n";
    else if (h.titleState == 0) close += "<TITLE>" + std::string(kBodyOpen);
    else if (begins) close += h.elementClose;
    h.titleState = 2;
    h.elementClose.clear();
    std::string group;
    const GroupTokens g = walk_group(v, i, [&](const RE_token& token, int) {
      // The blank goes between tokens of the group, not before the first. previousNoBlank ends up
      // describing the group's last token, which the token after the group needs for its own
      // blank.
      if ((token.flags & 0x02) && !group.empty()) group += ' ';
      group += html_text(token.text, token.length);
      h.previousNoBlank = !(token.length > 0 && token.text[token.length - 1] == ' ');
    });
    h.previousClass = cls;
    h.previousStyle = 0;
    h.atStart = 0;
    step.text = close + fill_template(b->groupTemplate, g.number, group);
    step.consumed = g.consumed;
    h.afterBracket = 0;
    return step;
  }
  // Tokens not shown (anchors, hidden numbers) write nothing.
  if (t.style & 0x80) {
    // The saved state is untouched here, so the next shown token is compared with the last shown
    // one.
    step.kind = Step::kSkip;
    step.text.clear();
    return step;
  }
  // The head of the document closes before the first text that is no title.
  const bool opensTitle = (cls == 0 && !type5) || title_class(cls);
  if (h.titleState == 0 && !opensTitle && cls != 24) {
    close += "<TITLE>" + std::string(kBodyOpen);
    h.titleState = 2;
  }
  // While the title is collected, its text goes out without style tags, since TITLE holds plain
  // text, and a styled copy grows in h.title for the later H1.
  const bool titleTarget =
      h.titleState == 1 || (cls == 0 && !type5) || (h.titleState == 0 && title_class(cls));
  const bool continuesTitle = h.titleState == 1 && !begins;
  bool hitMark = false;
  if (t.flags != 0 && !(cls == 0 && type5) && !(cls == 15 && h.atStart)) {
    // No blank is doubled or put after an opening bracket: "(" followed by "a" gives "(a" even
    // when the token asks for a space.
    if ((t.flags & 0x02) && h.previousNoBlank && !h.afterBracket && !h.atStart && cls != 15 &&
        cls != 24) {
      open += ' ';
      if (continuesTitle) h.title += ' ';
    }
    // A table tag is the break itself: a line break after one writes nothing.
    if ((t.flags & 0x01) && h.titleState != 1 && h.previousClass != 15) open += "<BR>\n";
    if ((t.flags & 0x08) || cls != h.previousClass || h.atStart) {
      if (h.titleState == 1) style_closings(h.title, h.previousStyle);
      else style_closings(styleClose, h.previousStyle);
      // A token of another class ends the title, so its style belongs to the body and not to
      // h.title.
      if (titleTarget && (h.titleState != 1 || cls == h.previousClass)) style_openings(h.title, t.style);
      else style_openings(styleOpen, t.style);
    }
    hitMark = (t.flags & 0x80) != 0;
    if (special) {
      std::string row = html_special(t.length ? t.text[0] : 0, f.type);
      open += h.titleState == 1 ? plain(row) : row;
      if (titleTarget && i > 0) h.title += row;
      b->flags |= 0x02;
    }
  }
  // Style tags were opened inside the element, so they must close before it.
  close = styleClose + close;
  // A change of class ends the title. Setting state 2 before the switch below makes this token
  // count as body text.
  if (begins && !h.atStart) {
    if (h.titleState == 1) {
      close += kBodyOpen + std::string("<H1>") + h.title + "</H1>\n";
      h.titleState = 2;
    } else {
      close += h.elementClose;
    }
    h.elementClose.clear();
  }
  // Tail refers to both strings, so the checks below also see what is appended after this point.
  const Tail tail{close, open};
  const bool newline = t.length > 0 && t.text[0] == '\n';
  auto paragraph = [&]() {
    if (!tail.ends_with("<P>")) open += "<P>\n";
  };
  // The closing is kept in the saved state until the class changes, which may be on a later page.
  // There is room for one, so class elements do not nest.
  auto element = [&](const char* opening, const char* closing) {
    if (begins) {
      open += opening;
      h.elementClose = closing;
    }
  };
  auto close_table = [&]() {
    if (h.tableOpen) {
      close += "</TABLE>\n";
      h.tableOpen = 0;
      h.align.clear();
    }
  };
  bool writeText = true;
  if (undefined_class(cls)) {
    s.undefinedClass = true;
  } else {
    switch (cls) {
      case 0:
        if (h.titleState == 0 && !type5) h.titleState = 1;
        // A headword's text is written by the title branch further down; in state 2 a class 0
        // token writes no text.
        writeText = false;
        break;
      case 1:
        if (begins) {
          if (h.previousClass != 0 && !tail.ends_with("<P>")) open += "<P>\n";
          open += "<I>";
          h.elementClose = "</I><BR>\n";
        }
        if (begins_none(t)) writeText = false;
        break;
      case 3:
        if (h.titleState == 0) {
          h.titleState = 1;
        } else if (h.titleState == 2 && begins) {
          // The label flag is set by class 4 and cleared by class 6, so the extra break appears
          // only between those two.
          if (h.sectionLabel && !tail.ends_with("<BR>")) open += "<BR>\n";
          open += "<FONT SIZE=\"+1\"><B>";
          h.elementClose = "</B></FONT>";
        }
        break;
      case 4:
        if (begins) {
          paragraph();
          open += "<FONT SIZE=\"+1\"><B>";
          h.elementClose = "</B></FONT>\n";
          h.sectionLabel = static_cast<uint8_t>(REfmtSetSectLB(t.text, t.length));
        }
        break;
      case 5:
        if (begins) {
          if (!tail.ends_with("<BR>")) open += "<BR>\n";
          open += "<B>";
          h.elementClose = "</B>";
        }
        break;
      case 6:
        if (h.firstParagraph) {
          paragraph();
          h.firstParagraph = 0;
        }
        h.sectionLabel = 0;
        break;
      case 7:
        if (newline) open += tail.ends_with("<BR>") ? "<BR>\n" : "<P>\n";
        break;
      case 8: element("<I>", "</I>\n"); break;
      case 9: case 17: case 22: element("<I>", "</I>"); break;
      case 10: case 11: case 12: case 13: {
        static const char* opens[] = {"<H2>", "<H3>", "<H4>", "<H5>"};
        static const char* closes[] = {"</H2>\n", "</H3>\n", "</H4>\n", "</H5>\n"};
        if (h.titleState == 0) {
          h.titleState = 1;
        } else if (h.titleState == 2) {
          if (begins) element(opens[cls - 10], closes[cls - 10]);
          else if (newline) open += "<BR>\n";
        }
        break;
      }
      case 14:
        if (begins) close_table();
        element("<CITE>", "</CITE>");
        break;
      case 15: {
        writeText = false;
        // The argument may be in the next batch. Stopping makes format_page restore the state and
        // end the page before the tag, so that both arrive together. At index 0 or at the entry's
        // end waiting brings nothing, and the tag is passed over.
        if (i + 1 >= v.count && needs_argument(table_tag_of(t))) {
          if (!v.entryEnds && i > 0) {
            step.kind = Step::kStop;
            return step;
          }
          break;
        }
        if (!table_tag(b, h, v, i, close, open, &step.consumed)) {
          step.kind = Step::kFail;
          return step;
        }
        break;
      }
      case 16:
        if (begins) {
          close_table();
          paragraph();
        }
        element("<SMALL>", "</SMALL>");
        if (!begins && newline) open += "<BR>\n";
        break;
      case 18: element("<SMALL>", "</SMALL>"); break;
      case 19:
        if (begins) paragraph();
        element("<TT>", "</TT>");
        break;
      case 20: element("<P ALIGN=RIGHT><I>", "</I></P><P>\n"); break;
      case 21:
        if (begins) paragraph();
        element("<SMALL>", "</SMALL>");
        break;
      case 24: writeText = false; break;
      case 32: element("<B>", "</B>"); break;
      case 34:
        element("<BLOCKQUOTE>", "</BLOCKQUOTE>");
        if (!begins && newline) open += "<BR>\n";
        break;
      case 35:
        if (newline) open += "<BR>\n";
        break;
      case 36: element("<BLOCKQUOTE>", "</BLOCKQUOTE>"); break;
      default: break;   // 2, 23, 33: no element of their own
    }
  }
  if (writeText && h.titleState != 1 && !special) {
    // Style tags go inside the element just opened, and a hit's STRONG goes inside them.
    open += styleOpen;
    open += hitMark ? "<STRONG>" + text + "</STRONG>" : text;
  }
  if (cls != 15) h.previousNoBlank = !(t.length > 0 && t.text[t.length - 1] == ' ');
  if (h.titleState == 1) {
    // A class change during the title has already moved to state 2, so a beginning here is the
    // title's first token.
    if (begins) open += "<TITLE>";
    if (!special) {
      open += text;
      h.title += hitMark ? "<STRONG>" + text + "</STRONG>" : text;
    }
  }
  h.afterBracket = t.length == 1 && (t.text[0] == '[' || t.text[0] == '(');
  if (type5 && cls == 0) {
    h.previousStyle = 0;
    h.previousClass = 0;
  } else {
    h.previousStyle = t.style;
    h.previousClass = cls;
    // A table tag leaves atStart as it was, so the first real text still counts as the start and
    // closes nothing.
    if (cls != 15) h.atStart = 0;
  }
  step.text = close + open;
  return step;
}

}  // namespace lingu::reference::format
