/*
 * Cuts commands out of a stored text and carries them out field by field. PDMgetCmdBuff delivers
 * the content of one command; REPDWalkSyntax then alternates between get_tag and the value up to
 * the next '<', checks each field against the command's rules and acts on it according to the
 * mode. Fields take effect as they are reached, so when a later field is refused in mode 1 or 2,
 * the earlier ones have already been applied. A walk in mode 3 changes nothing.
 */
#include "reference/services/personal_syntax.h"

#include <cstring>

#include "reference/services/personal_edits.h"
#include "reference/services/personal_hooks.h"

namespace lingu::reference {

namespace {

constexpr size_t kFieldLimit = 2048;

struct CommandTag {
  uint16_t code;
  const char* tag;
};
// Each tag is exactly seven bytes long, counting the space at its end. PDMgetCmdBuff compares and
// skips that fixed length, so a new tag must have it too.
constexpr CommandTag kCommands[] = {{kCmdAddGroup, "<H/AG> "},
                                    {kCmdDeleteGroup, "<H/DG> "},
                                    {kCmdAddSynonyms, "<H/AS> "},
                                    {kCmdDeleteSynonyms, "<H/DS> "},
                                    {kCmdModifyGroup, "<H/MG> "}};

struct FieldTag {
  const char* text;
  uint16_t number;
};
// The texts must be in small letters, without blanks and at most five characters long, because
// get_tag brings its input to that form before comparing. The numbers matter as well: the walker's
// order rules compare them.
constexpr FieldTag kFields[] = {{"<grp>", kTagGroup},    {"<rep>", kTagRename},
                                {"<g2>", kTagSecond},    {"<gt>", kTagRelation},
                                {"<gtn>", kTagRelationCode}, {"<gi>", kTagNote},
                                {"<syn>", kTagSynonym},  {"<s2>", kTagLabel},
                                {"<stn>", kTagSynonymCode}, {"<cr>", kTagReference}};

// First position of `pattern` in text[from..length), or npos.
size_t find(const unsigned char* text, size_t length, size_t from, const char* pattern) {
  size_t n = strlen(pattern);
  if (n == 0 || length < n) return std::string::npos;
  for (size_t i = from; i + n <= length; ++i)
    if (memcmp(text + i, pattern, n) == 0) return i;
  return std::string::npos;
}

bool blank(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Records the code and returns the error value, so that a check can fail in a single return
// statement.
int32_t refuse(RE_err_rec* err, int16_t code) {
  REErrAPI(err, kReError, code, kModPdSyntax);
  return kReError;
}

// The cut comes first, so blanks that end up at the limit are stripped too. Blanks at the front
// stay.
std::string cleaned(const std::string& text, size_t limit) {
  std::string out = text.substr(0, limit);
  PDMStripWhite(&out);
  return out;
}

}  // namespace

const char* command_tag(uint16_t code) {
  for (const CommandTag& c : kCommands)
    if (c.code == code) return c.tag;
  return nullptr;
}

void PDMStripWhite(std::string* text) {
  while (!text->empty() && blank(static_cast<unsigned char>(text->back()))) text->pop_back();
}

// Keeps the low 16 bits of the value: "70000" gives 4464.
int16_t Cfatoi(const char* text) { return static_cast<int16_t>(Cfatol(text)); }

int32_t Cfatol(const char* text) {
  if (text == nullptr || strnlen(text, 21) > 20) return 0;
  size_t at = 0;
  while (text[at] == ' ') ++at;
  // The sign must follow the leading spaces directly. Reading stops at the first character that is
  // no digit, so "12a" gives 12 and "+5" gives 0.
  bool negative = text[at] == '-';
  if (negative) ++at;
  int64_t v = 0;
  for (; text[at] >= '0' && text[at] <= '9'; ++at) v = v * 10 + (text[at] - '0');
  if (negative) v = -v;
  return static_cast<int32_t>(static_cast<uint32_t>(v));
}

bool PDMgetCmdBuff(const unsigned char* text, size_t length, size_t* start, uint16_t* contentLength,
                   uint16_t* code) {
  if (text == nullptr || length == 0) return false;
  const void* lt = memchr(text, '<', length);
  if (lt == nullptr) return false;
  size_t from = static_cast<size_t>(static_cast<const unsigned char*>(lt) - text);
  // These tags are closed by a second copy of themselves: "<HWD>cat<HWD>" gives start 5, length 3
  // and kCmdHeadword. Without the second copy, the tag itself is returned as kCmdLoneTag. They are
  // searched through the whole text before any "<H/" command, so they win even when a command
  // stands earlier.
  for (const auto& [tag, content] : {std::pair{"<HWD>", kCmdHeadword}, std::pair{"<HPOS>", kCmdLabel}}) {
    size_t open = find(text, length, from, tag);
    if (open == std::string::npos) continue;
    size_t n = strlen(tag);
    size_t close = find(text, length, open + n, tag);
    if (close == std::string::npos) {
      *start = open;
      *contentLength = static_cast<uint16_t>(n);
      *code = kCmdLoneTag;
    } else {
      *start = open + n;
      *contentLength = static_cast<uint16_t>(close - open - n);
      *code = content;
    }
    return true;
  }
  size_t command = find(text, length, from, "<H/");
  // The comparison below reads seven bytes, so fewer than that must be turned away here.
  if (command == std::string::npos || length - command < 7) return false;
  for (const CommandTag& c : kCommands) {
    if (memcmp(text + command, c.tag, 7) != 0) continue;
    size_t begin = command + 7;
    // A command's content reaches to the next "<H/" or the end of the text: "<H/AG> <grp>cat"
    // gives start 7 and length 8.
    size_t next = find(text, length, begin, "<H/");
    size_t end = next == std::string::npos ? length : next;
    *start = begin;
    *contentLength = static_cast<uint16_t>(end - begin > 0xFFFF ? 0xFFFF : end - begin);
    *code = c.code;
    return true;
  }
  return false;
}

int32_t get_tag(const unsigned char* text, size_t length, size_t* at, uint16_t* tag,
                RE_err_rec* err) {
  std::string collected;
  size_t i = *at;
  bool closed = false;
  // Blanks are dropped while collecting, so "< G2 >" reads as "<G2>". The limit stops a text
  // without '>' from being collected to its end.
  for (; i < length && collected.size() <= kFieldLimit; ++i) {
    if (text[i] == '>') {
      collected += '>';
      closed = true;
      ++i;
      break;
    }
    if (!blank(text[i])) collected += static_cast<char>(text[i]);
  }
  if (!closed) return refuse(err, -2107);
  size_t lt = collected.find('<');
  if (lt == std::string::npos) return refuse(err, -2108);
  // Anything in front of the '<' is discarded. *tag and *at are written only when a field tag
  // matches, so a refused tag leaves the cursor where it was.
  collected.erase(0, lt);
  if (collected.size() > 5) return refuse(err, -2108);
  for (char& c : collected)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  for (const FieldTag& f : kFields)
    if (collected == f.text) {
      *tag = f.number;
      *at = i;
      return kReOk;
    }
  return refuse(err, -2109);
}

int32_t REPDWalkSyntax(const WalkTarget& target, const std::string& fields, uint16_t mode,
                       bool ring, uint16_t command, RE_err_rec* err) {
  if (command_tag(command) == nullptr) {
    REErrAPI(err, kReError, kErrCommand, kModPdSyntax);
    return kReError;
  }
  const auto* text = reinterpret_cast<const unsigned char*>(fields.data());
  const size_t length = fields.size();
  if (length == 0) return refuse(err, -2102);
  size_t at = 0;
  uint16_t tag = 0;
  if (get_tag(text, length, &at, &tag, err) != kReOk) return kReError;
  // A ring command names no group, so it must open with one of these four fields; any other
  // command must open with its group.
  if (ring) {
    if (tag != kTagSynonym && tag != kTagRelation && tag != kTagRelationCode && tag != kTagNote)
      return refuse(err, -2101);
  } else if (tag != kTagGroup) {
    return refuse(err, -2100);
  }
  // The latest group and synonym are remembered because later fields, such as a label, refer to
  // them.
  std::string group, synonym;
  bool synonymInGroup = false;
  uint16_t previous = 0;
  bool first = true;
  auto action_failed = [&]() { return refuse(err, -2106); };
  for (;;) {
    // A tag with nothing at all behind it is refused. A tag followed directly by another tag
    // passes, with an empty value.
    if (at >= length) return refuse(err, -2103);
    size_t end = at;
    while (end < length && text[end] != '<') ++end;
    const bool last = end >= length;
    std::string content = fields.substr(at, std::min(end - at, kFieldLimit));
    std::string value = cleaned(content, kPdHeadwordLimit);

    // The order rules of the command.
    if (!first) {
      switch (command) {
        case kCmdAddGroup:
        case kCmdAddSynonyms:
          if (tag == kTagGroup) return refuse(err, -2104);
          // Field numbers must rise, except that synonyms may repeat: group, synonym, label,
          // synonym (1, 8, 9, 8) passes, while a note (7) after a synonym is refused.
          if (tag != kTagSynonym && tag <= previous) return refuse(err, -2104);
          break;
        case kCmdModifyGroup:
          // Strictly rising numbers also mean that each field can occur only once.
          if (tag <= previous) return refuse(err, -2104);
          break;
        case kCmdDeleteSynonyms:
          if (tag != kTagSynonym) return refuse(err, tag == kTagGroup ? -2104 : -2106);
          break;
        case kCmdDeleteGroup:
          return kReError;  // one field only, no code of its own
        default:
          break;
      }
    }
    if ((tag == kTagLabel || tag == kTagSynonymCode || tag == kTagReference) && !synonymInGroup)
      return refuse(err, -2105);

    bool allowed = false;
    switch (command) {
      case kCmdDeleteGroup: allowed = tag == kTagGroup; break;
      case kCmdAddGroup: allowed = tag != kTagRename; break;
      case kCmdAddSynonyms:
        allowed = tag == kTagGroup || tag == kTagSynonym || tag == kTagLabel ||
                  tag == kTagSynonymCode || tag == kTagReference;
        break;
      case kCmdDeleteSynonyms: allowed = tag == kTagGroup || tag == kTagSynonym; break;
      case kCmdModifyGroup:
        allowed = tag == kTagGroup || tag == kTagRename || tag == kTagSecond ||
                  tag == kTagRelation || tag == kTagRelationCode || tag == kTagNote;
        break;
      default: break;
    }
    if (!allowed) return refuse(err, -2106);
    // With group and rename both refused, `group` stays empty throughout a ring walk.
    if (ring && (tag == kTagGroup || tag == kTagRename || (command == kCmdModifyGroup && tag == kTagSecond)))
      return refuse(err, -2101);

    // The field's action.
    if (tag == kTagGroup) group = value;
    if (tag == kTagSynonym) {
      synonym = value;
      synonymInGroup = true;
    }
    // Only group, rename and synonym fields touch the headwords; the others pass through with
    // kReOk.
    if (mode == 1) {
      int32_t a = kReOk;
      if (command == kCmdDeleteGroup && tag == kTagGroup)
        a = PDMdelGrp(err, target.state, target.record, value, target.store, target.label, ring);
      else if (command == kCmdAddGroup && tag == kTagGroup)
        a = PDMaddGrp(err, target.state, target.record, value, target.store, target.label, ring);
      else if ((command == kCmdAddGroup || command == kCmdAddSynonyms) && tag == kTagSynonym)
        a = PDMaddSyn(err, target.state, target.record, value, target.store, target.label);
      else if (command == kCmdDeleteSynonyms && tag == kTagSynonym)
        a = PDMdelSyn(err, target.state, target.record, value, target.store, target.label);
      else if (command == kCmdModifyGroup && tag == kTagRename) {
        // The new headword is added before the old one is deleted, so a failed addition leaves the
        // old one in place. `group` must still hold the old name here.
        a = PDMaddGrp(err, target.state, target.record, value, target.store, target.label, ring);
        if (a == kReOk)
          a = PDMdelGrp(err, target.state, target.record, group, target.store, target.label, ring);
      }
      if (a != kReOk) return action_failed();
    } else if (mode == 2) {
      RE_etpar_blk* p = target.parser;
      // The revise calls report failure as 0, the reverse of mode 1. Starting at 1 lets a group
      // field that only names the group, as in add-synonyms, count as success.
      int32_t a = 1;
      switch (tag) {
        case kTagGroup:
          if (command == kCmdDeleteGroup) a = PDMReviseMng(err, p, value, "", 2);
          else if (command == kCmdAddGroup) a = PDMReviseMng(err, p, value, "", 1);
          break;
        case kTagRename:
          a = PDMReviseMng(err, p, group, value, 7);
          // Later fields of the command must address the group by its new name.
          group = value;
          break;
        case kTagSecond: a = PDMReviseMng(err, p, group, value, 3); break;
        case kTagRelation: a = PDMReviseMng(err, p, group, value, 4); break;
        case kTagRelationCode: a = PDMReviseMng(err, p, group, value, 5); break;
        case kTagNote: a = PDMReviseMng(err, p, group, value, 6); break;
        case kTagSynonym:
          a = PDMReviseSyn(err, p, ring, group, value, "",
                           command == kCmdDeleteSynonyms ? kCmdDeleteSynonyms : kCmdAddSynonyms);
          break;
        case kTagLabel: a = PDMReviseSyn(err, p, ring, group, synonym, value, 8); break;
        case kTagSynonymCode: a = PDMReviseSyn(err, p, ring, group, synonym, value, 9); break;
        case kTagReference: a = PDMReviseSyn(err, p, ring, group, synonym, value, 10); break;
        default: break;
      }
      if (a == 0) return action_failed();
    }
    // Mode 2 has already done this in its own case. Mode 1 needed the old name until its deletion
    // was over.
    if (mode != 2 && tag == kTagRename) group = value;
    if (last) return kReOk;
    at = end;
    previous = tag;
    first = false;
    if (get_tag(text, length, &at, &tag, err) != kReOk) return kReError;
  }
}

}  // namespace lingu::reference
