/*
 * Cuts a line of marked-up entry text into tokens and turns runs of those tokens into plain
 * strings. line_tokens calls REtpatok at one offset after another, and run_text and SkipMacStr
 * then work on the resulting list. A token holds a position and not its text, so run_text must be
 * given the same line bytes the tokens were cut from. Both run functions move the caller's index
 * forward, and the predicates on the tag code decide where a run stops.
 */
#include "reference/core/markup.h"

#include <cstring>

namespace lingu::reference {

namespace {

struct Tag {
  const char* text;
  int8_t code;
};

constexpr Tag kTags[] = {
    {"<BB>", kTagBB},   {"</BB>", kTagBBEnd}, {"<HR>", kTagHR},   {"<HY>", kTagHY},
    {"</HY>", kTagHYEnd}, {"<ID>", kTagID},   {"</ID>", kTagIDEnd}, {"<IL>", kTagIL},
    {"<SE>", kTagSE},   {"<SY>", kTagSY},     {"</SY>", kTagSYEnd}, {"<AL>", kTagAL},
    {"<AN>", kTagAN},   {"<CR>", kTagCR},     {"<CT>", kTagCT},   {"<CX>", kTagCX},
    {"<D1>", kTagD1},   {"<D2>", kTagD2},     {"<DF>", kTagDF},   {"<DS>", kTagDS},
    {"<FT>", kTagFT},   {"<GL>", kTagGL},     {"<GM>", kTagGM},   {"<PS>", kTagPS},
    {"<RW>", kTagRW},   {"<UG>", kTagUG},     {"<UN>", kTagUN},   {"<UP>", kTagUP},
    {"<US>", kTagUS},   {"<WD>", kTagWD},     {"<E0>", kTagE0},   {"</E0>", kTagE0End},
    {"<TRADE>", kTagTrade}, {"<{sz}>", kTagSize},
};

// Narrower than IsEtChrMac: kTagBB, kTagBBEnd, kTagUN and kTagCT are left out, so SkipMacStr stops
// at them where run_text goes on.
bool is_text_or_plain_macro(int8_t code) {
  return code == kTagText || code == kTagD2 || code == kTagE0 || code == kTagE0End ||
         code == kTagTrade || code == kTagSize;
}

}  // namespace

void REtpatok(const unsigned char* text, size_t length, uint16_t* tokenLength, int8_t* code) {
  if (length > 0 && text[0] == '<') {
    for (const Tag& tag : kTags) {
      size_t n = strlen(tag.text);
      if (n <= length && memcmp(text, tag.text, n) == 0) {
        *tokenLength = static_cast<uint16_t>(n);
        *code = tag.code;
        return;
      }
    }
  }
  *code = kTagText;
  // Starting at 1 gives a text token at least one byte, which keeps line_tokens moving; empty
  // input is put back to 0 below.
  size_t end = 1;
  if (length > 0 && text[0] == '<') {
    // Up to and including the next '>', or without one up to the next '<'.
    const void* close = memchr(text + 1, '>', length - 1);
    const void* open = memchr(text + 1, '<', length - 1);
    // The nearer bracket wins. With '>' at index 3 and no second '<' the token is 4 bytes long;
    // with '<' at index 2 and '>' at index 5 it is 2, so a tag starting at index 2 can still be
    // recognized.
    if (close != nullptr && (open == nullptr || close < open))
      end = static_cast<size_t>(static_cast<const unsigned char*>(close) - text) + 1;
    else
      end = open ? static_cast<size_t>(static_cast<const unsigned char*>(open) - text) : length;
  } else {
    while (end < length && text[end] != '<') ++end;
  }
  if (length == 0) end = 0;
  *tokenLength = static_cast<uint16_t>(end > 0xFFFF ? 0xFFFF : end);
}

std::vector<EntryToken> line_tokens(const unsigned char* line, size_t length) {
  std::vector<EntryToken> tokens;
  // Offsets and lengths are 16-bit, so bytes past the first 65535 get no token.
  if (length > 0xFFFF) length = 0xFFFF;
  size_t at = 0;
  while (at < length) {
    uint16_t n = 0;
    int8_t code = kTagText;
    REtpatok(line + at, length - at, &n, &code);
    if (n == 0) n = 1;
    if (at + n > length) n = static_cast<uint16_t>(length - at);
    tokens.push_back(EntryToken{static_cast<uint16_t>(at), n, code});
    at += n;
  }
  return tokens;
}

int GetStrCode(int8_t code) {
  switch (code) {
    case kTagSY: return 1;
    case kTagHY: return 2;
    case kTagAN: return 3;
    case kTagHR: return 4;
    case kTagID: return 5;
    case kTagCR: return 6;
    case kTagRW: return 7;
    case kTagSE: return 8;
    default: return 0;
  }
}

bool IsContentMacro(int8_t code) { return GetStrCode(code) != 0; }

bool IsUsageLabel(int8_t code) {
  return code == kTagDF || code == kTagFT || code == kTagGM || code == kTagUG || code == kTagUS;
}

bool IsEtChrMac(int8_t code) {
  return code == kTagD2 || code == kTagE0 || code == kTagE0End || code == kTagBB ||
         code == kTagBBEnd || code == kTagUN || code == kTagCT || code == kTagTrade ||
         code == kTagSize;
}

std::string run_text(const unsigned char* line, const std::vector<EntryToken>& tokens,
                     size_t* current, uint16_t language, uint16_t mask) {
  std::string out;
  // Set by kTagUN and used up by the next kTagCT, whose quote then starts on a new line.
  bool newlineBeforeQuote = false;
  auto text_of = [&](const EntryToken& t) {
    return std::string(reinterpret_cast<const char*>(line) + t.offset, t.length);
  };
  size_t i = *current;
  if (i < tokens.size() && tokens[i].code == kTagText) out += text_of(tokens[i++]);
  while (i < tokens.size() && IsEtChrMac(tokens[i].code)) {
    switch (tokens[i].code) {
      case kTagD2: out += ','; break;
      case kTagE0: case kTagE0End: out += '\''; break;
      case kTagTrade: out += " TM"; break;
      case kTagBB:
        // The last character written, normally the space before the bracket, becomes the closing
        // quote. After kTagCT and the text "word " the string ends in a space; that space turns
        // into '"' and " (" follows.
        if (!out.empty()) out.back() = '"';
        out += " (";
        break;
      case kTagBBEnd:
        out += ')';
        // A kTagUN right after the bracket is consumed here as a line break, so it does not also
        // set newlineBeforeQuote.
        if (i + 1 < tokens.size() && tokens[i + 1].code == kTagUN) {
          out += '\n';
          ++i;
        }
        break;
      case kTagUN: newlineBeforeQuote = true; break;
      case kTagCT:
        if (newlineBeforeQuote) out += '\n';
        newlineBeforeQuote = false;
        out += '"';
        break;
      case kTagSize:
        // Bit 64 is tested first: for language 16 a mask of 96 gives "s", while 32 alone gives
        // "z". Languages other than 16 and 6 add nothing.
        if (language == 16)
          out += (mask & 64) ? "s" : (mask & (32 | 128)) ? "z" : "s";
        else if (language == 6)
          out += (mask & 128) ? "\xDF" : "ss";
        break;
      default: break;
    }
    ++i;
    if (i < tokens.size() && tokens[i].code == kTagText) out += text_of(tokens[i++]);
  }
  *current = i;
  return out;
}

void SkipMacStr(const std::vector<EntryToken>& tokens, size_t* current) {
  // The current token is passed whatever its code is; the test starts with the one after it.
  size_t i = *current + 1;
  while (i < tokens.size() && is_text_or_plain_macro(tokens[i].code)) ++i;
  *current = i;
}

}  // namespace lingu::reference
