// Query checks, rewrite, expression tree and its evaluations.
#include "reference/services/search/search_query.h"

#include <cstring>
#include <vector>

namespace lingu::reference::search {

namespace {

// Checks a query, rewrites it to a strict internal form and turns that into a tree of bytes with a
// table of distinct terms. The tree is in prefix order: a root byte, then an operator followed by
// its left and right operands. An operand byte does not say whether it is an operator or a term
// index; its parent's flags do, so the walkers pass that knowledge down and share one position
// that moves through the bytes. The same tree is evaluated for single entries, for groups of
// entries and to mark key terms.
enum class TokenKind { kOpen, kClose, kOperator, kWord };

struct Token {
  TokenKind kind;
  char symbol = 0;  // operators
  std::string text; // words
};

bool is_blank(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool is_symbol(unsigned char c) { return c == '|' || c == '&' || c == '!' || c == '~'; }

// Only capitals make an operator; "and" in a query is an ordinary word.
char word_operator(const std::string& w) {
  if (w == "OR") return '|';
  if (w == "AND") return '&';
  if (w == "NOT") return '!';
  if (w == "NEAR") return '~';
  return 0;
}

// A symbol counts as an operator when it starts a token and a blank follows, so "R&D" stays one
// word. Neighbouring words become separate tokens here and grow together into one phrase in parse.
std::vector<Token> tokens_of(const std::string& q) {
  std::vector<Token> out;
  std::size_t i = 0;
  while (i < q.size()) {
    unsigned char c = static_cast<unsigned char>(q[i]);
    if (is_blank(c)) {
      ++i;
    } else if (c == '(' || c == ')') {
      out.push_back({c == '(' ? TokenKind::kOpen : TokenKind::kClose, 0, {}});
      ++i;
    } else if (is_symbol(c) && i + 1 < q.size() && is_blank(static_cast<unsigned char>(q[i + 1]))) {
      out.push_back({TokenKind::kOperator, static_cast<char>(c), {}});
      ++i;
    } else {
      std::size_t j = i;
      while (j < q.size() && !is_blank(static_cast<unsigned char>(q[j])) && q[j] != '(' && q[j] != ')')
        ++j;
      std::string w = q.substr(i, j - i);
      char op = word_operator(w);
      if (op != 0)
        out.push_back({TokenKind::kOperator, op, {}});
      else
        out.push_back({TokenKind::kWord, 0, w});
      i = j;
    }
  }
  return out;
}

int32_t refuse(RE_err_rec* err, int16_t code) {
  REErrSet(err, kReError, code, kModSearchEval);
  return kReError;
}

// Depth-0 position of the first (or last) " X " in text[0..length).
long find_operator(const char* text, std::size_t length, char symbol, bool last) {
  // Operators inside parentheses are passed over. The match needs exactly one blank on both sides,
  // which the rewritten form of preparse provides.
  int depth = 0;
  long found = -1;
  for (std::size_t i = 0; i + 2 < length; ++i) {
    char c = text[i];
    if (c == '(') ++depth;
    if (c == ')') --depth;
    if (depth == 0 && c == ' ' && text[i + 1] == symbol && text[i + 2] == ' ') {
      found = static_cast<long>(i);
      if (!last) return found;
    }
  }
  return found;
}

// Whether the '(' at 0 closes at length - 1.
bool wraps_whole(const char* text, std::size_t length) {
  if (length < 2 || text[0] != '(' || text[length - 1] != ')') return false;
  // The outer characters alone do not decide: "(a) & (b)" begins and ends with parentheses, but
  // the first closes at index 2, so nothing may be stripped.
  int depth = 0;
  for (std::size_t i = 0; i < length; ++i) {
    if (text[i] == '(') ++depth;
    if (text[i] == ')' && --depth == 0) return i == length - 1;
  }
  return false;
}


// Walks the tree in prefix order and answers false at a NEAR with an operator below it. The
// evaluation relies on this, as it reads both NEAR operands as term indexes.
bool near_operands_are_terms(const Tree& tree, int16_t* position, bool isOperator) {
  if (*position >= tree.size) return false;
  uint8_t b = tree.bytes[static_cast<std::size_t>((*position)++)];
  if (!isOperator) return true;
  if ((b & kOpMask) == kOpRoot)
    return near_operands_are_terms(tree, position, (b & kLeftIsOperator) != 0);
  if ((b & kOpMask) == kOpNear && (b & (kLeftIsOperator | kRightIsOperator)) != 0) return false;
  return near_operands_are_terms(tree, position, (b & kLeftIsOperator) != 0) &&
         near_operands_are_terms(tree, position, (b & kRightIsOperator) != 0);
}

// Gives 1 when the entry described by the term table satisfies the subtree, else 0, and leaves the
// position behind that subtree. Reading past the end of the tree counts as 0.
int16_t eval_node(const Tree& tree, int16_t* position, bool isOperator, const TermTable& t) {
  if (*position < 0 || *position >= tree.size) return 0;
  uint8_t b = tree.bytes[static_cast<std::size_t>((*position)++)];
  if (!isOperator) return b < t.count && t.terms[b].found ? 1 : 0;
  const uint8_t op = b & kOpMask;
  if (op == kOpRoot) return eval_node(tree, position, (b & kLeftIsOperator) != 0, t);
  if (op == kOpNear) {
    // Both operands are terms (the checks refuse anything else).
    if (*position + 2 > tree.size || (b & (kLeftIsOperator | kRightIsOperator))) {
      *position = tree.size;
      return 0;
    }
    uint8_t left = tree.bytes[static_cast<std::size_t>((*position)++)];
    uint8_t right = tree.bytes[static_cast<std::size_t>((*position)++)];
    if (left >= t.count || right >= t.count || right >= 8) return 0;
    // The left term carries a bit for each term index near it: with near = 4 (binary 100) a right
    // operand of index 2 gives 1, index 1 gives 0. The bound of 8 above matches this use of one
    // bit per term.
    return (t.terms[left].near >> right) & 1;
  }
  // Both sides are evaluated even when the left one settles the result, because the right subtree
  // must be walked to bring the position to the next node.
  int16_t l = eval_node(tree, position, (b & kLeftIsOperator) != 0, t);
  int16_t r = eval_node(tree, position, (b & kRightIsOperator) != 0, t);
  switch (op) {
    case kOpOr: return l | r;
    case kOpAnd: return l & r;
    case kOpNot: return l & !r;
    default: return 0;
  }
}

// Evaluates over a group of entries, where a found term may sit in a different entry than its
// partner. The result is therefore wider than eval's: 1 means that an entry may match, and NEAR
// asks no more than AND does.
int16_t group_node(const Tree& tree, int16_t* position, bool isOperator, const uint16_t* found) {
  if (*position < 0 || *position >= tree.size) return 0;
  uint8_t b = tree.bytes[static_cast<std::size_t>((*position)++)];
  if (!isOperator) return b < kMaxTerms && found[b] ? 1 : 0;
  const uint8_t op = b & kOpMask;
  if (op == kOpRoot) return group_node(tree, position, (b & kLeftIsOperator) != 0, found);
  int16_t l = group_node(tree, position, (b & kLeftIsOperator) != 0, found);
  int16_t r = group_node(tree, position, (b & kRightIsOperator) != 0, found);
  switch (op) {
    case kOpOr: return l | r;
    case kOpAnd: case kOpNear: return l & r;
    case kOpNot: return l;  // a group is not excluded by a term some of its entries hold
    default: return 0;
  }
}

// Marks a set of terms of which a matching entry must hold at least one. OR needs both sides
// marked, the other operators only the left: "(a | b) & c" marks a and b, "a & b | c" marks a and
// c.
void key_node(const Tree& tree, int16_t* position, bool isOperator, int16_t inherited,
              TermTable* t) {
  if (*position < 0 || *position >= tree.size) return;
  uint8_t b = tree.bytes[static_cast<std::size_t>((*position)++)];
  if (!isOperator) {
    // A mark once set stays. In "b | a & b" the term b is marked by the OR and met again under the
    // AND with 0, which must not erase it.
    if (b < t->count && !t->terms[b].key) t->terms[b].key = static_cast<uint8_t>(inherited);
    return;
  }
  const uint8_t op = b & kOpMask;
  if (op == kOpRoot) {
    key_node(tree, position, (b & kLeftIsOperator) != 0, inherited, t);
    return;
  }
  key_node(tree, position, (b & kLeftIsOperator) != 0, inherited, t);
  key_node(tree, position, (b & kRightIsOperator) != 0, op == kOpOr ? inherited : 0, t);
}

constexpr const char* kCommonWords[51] = {
    "the", "of", "and", "be", "in", "a", "to", "he", "was", "by", "is", "it", "as",
    "for", "have", "his", "with", "are", "on", "from", "at", "they", "that", "an", "or",
    "much", "were", "which", "its", "has", "but", "see", "become", "their", "many", "had", "she",
    "there", "when", "who", "well", "we", "than", "where", "her", "do", "him", "what", "does",
    "why", "how"};

}  // namespace

// Answers with the first rule the query breaks, so the order of the checks decides which code is
// reported. The rewritten text is set only on success.
int32_t preparse(const unsigned char* query, std::size_t room, uint8_t caseMode,
                 std::string* rewritten, RE_err_rec* err) {
  if (query == nullptr || room == 0 || query[0] == 0) return refuse(err, kErrQueryEmpty);
  std::size_t length = strnlen(reinterpret_cast<const char*>(query), room);
  // A text that fills the area without an end mark is also refused here, since strnlen then
  // returns the full room.
  if (length >= kQueryArea) return refuse(err, kErrQueryTooLong);
  if (caseMode < 1 || caseMode > 3) return refuse(err, kErrCaseMode);
  const std::string q(reinterpret_cast<const char*>(query), length);
  if (q.find_first_of("*?") != std::string::npos) return refuse(err, kErrWildcard);
  int depth = 0;
  for (char c : q) {
    if (c == '(' && ++depth > kMaxDepth) return refuse(err, kErrTooDeep);
    if (c == ')' && --depth < 0) return refuse(err, kErrUnbalanced);
  }
  if (depth != 0) return refuse(err, kErrUnbalanced);
  const std::vector<Token> tokens = tokens_of(q);
  // NEAR joins single words and phrases, never a parenthesised group.
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    // Looks only at the neighbouring tokens, so "(a | b) ~ c" is refused but "(a ~ b)" passes.
    if (tokens[i].kind != TokenKind::kOperator || tokens[i].symbol != '~') continue;
    if ((i > 0 && tokens[i - 1].kind == TokenKind::kClose) ||
        (i + 1 < tokens.size() && tokens[i + 1].kind == TokenKind::kOpen))
      return refuse(err, kErrNearPlacement);
  }
  int operators = 0, operands = 0;
  // Tells whether an operator may stand here: it needs a word or a closed group on its left. An
  // opening parenthesis resets it, so "a (AND b)" is refused.
  bool operandBefore = false;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    switch (t.kind) {
      case TokenKind::kOpen:
        operandBefore = false;
        break;
      case TokenKind::kClose:
        if (i > 0 && tokens[i - 1].kind == TokenKind::kOperator) return refuse(err, kErrOperatorAlone);
        operandBefore = true;
        break;
      case TokenKind::kOperator:
        if (!operandBefore) return refuse(err, kErrOperatorAlone);
        operandBefore = false;
        ++operators;
        break;
      case TokenKind::kWord:
        operandBefore = true;
        // Words are counted singly, so a phrase of two words makes two operands.
        ++operands;
        break;
    }
  }
  if (!tokens.empty() && tokens.back().kind == TokenKind::kOperator)
    return refuse(err, kErrOperatorAlone);
  // More operands than operators + 1 means that the query holds a phrase or operands side by side,
  // and the limit drops from 7 to 6. Seven operators between eight single words pass (8 > 8 is
  // false); make one of the words a two-word phrase and they are refused.
  if (operators > (operands > operators + 1 ? 6 : 7)) return refuse(err, kErrTooManyOperators);
  if (operands == 0) return refuse(err, kErrNoOperand);
  // The internal form: one blank between tokens, none inside parentheses'
  // edges, operators as their symbols.
  std::string out;
  // "( a  AND b )" becomes "(a & b)". find_operator and wraps_whole depend on this spacing.
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    if (i > 0 && tokens[i - 1].kind != TokenKind::kOpen && t.kind != TokenKind::kClose)
      out.push_back(' ');
    switch (t.kind) {
      case TokenKind::kOpen: out.push_back('('); break;
      case TokenKind::kClose: out.push_back(')'); break;
      case TokenKind::kOperator: out.push_back(t.symbol); break;
      case TokenKind::kWord: out += t.text; break;
    }
  }
  // Checked again because added blanks can lengthen the text; the bound leaves a byte for the end
  // mark.
  if (out.size() >= kQueryArea) return refuse(err, kErrQueryTooLong);
  Tree tree;
  TermTable table;
  // A trial run: tree and table are thrown away, and just the code is used to refuse a query that
  // would not parse.
  int16_t code = parse_query(out, &tree, &table);
  if (code != 0) return refuse(err, code);
  *rewritten = out;
  return kReOk;
}

// Writes the subtree for the text at the position and returns 1 for an operator, 0 for a term, -1
// for failure. The caller needs the 1 or 0 for its flags. One call writes at most one byte of its
// own, so the bound check on entry covers it.
int parse(const char* text, std::size_t length, int16_t* position, Tree* tree, TermTable* table) {
  if (*position < 0 || *position >= kTreeBytes) return -1;
  struct Split {
    char symbol;
    uint8_t op;
    bool last;
  };
  // The loosest operator is split first, so "a | b & c" becomes a | (b & c). NOT is split at its
  // last place, which makes "a ! b ! c" mean (a ! b) ! c; split at the first it would be a ! (b !
  // c), with another result.
  constexpr Split kSplits[] = {{'|', kOpOr, false}, {'&', kOpAnd, false}, {'!', kOpNot, true}};
  long at = -1;
  uint8_t op = 0;
  for (const Split& s : kSplits) {
    at = find_operator(text, length, s.symbol, s.last);
    if (at >= 0) {
      op = s.op;
      break;
    }
  }
  if (at < 0) {
    at = find_operator(text, length, '~', false);
    if (at >= 0) {
      op = kOpNear;
      std::size_t from = static_cast<std::size_t>(at) + 3;
      // With a second NEAR the split moves there, so in "a ~ b ~ c" the left operand is itself an
      // operator and parse_query refuses the query.
      long second = find_operator(text + from, length - from, '~', false);
      if (second >= 0) at = static_cast<long>(from) + second;
    }
  }
  if (at >= 0) {
    // The operator's byte is reserved before its operands, to keep prefix order, and filled in
    // after them, when it is known which of them are operators.
    const int16_t node = (*position)++;
    int left = parse(text, static_cast<std::size_t>(at), position, tree, table);
    if (left < 0) return -1;
    std::size_t from = static_cast<std::size_t>(at) + 3;
    int right = parse(text + from, length - from, position, tree, table);
    if (right < 0) return -1;
    tree->bytes[static_cast<std::size_t>(node)] =
        static_cast<uint8_t>(op | (left ? kLeftIsOperator : 0) | (right ? kRightIsOperator : 0));
    if (*position > tree->size) tree->size = *position;
    return 1;
  }
  std::size_t b = 0, e = length;
  while (b < e && text[b] == ' ') ++b;
  while (e > b && text[e - 1] == ' ') --e;
  // Parentheses are stripped only when no operator was found outside them, so the inner text is
  // parsed as if it stood alone.
  if (wraps_whole(text + b, e - b)) return parse(text + b + 1, e - b - 2, position, tree, table);
  if (b == e) return -1;
  // What is left is a single term, blanks included, so "ice cream" is one leaf. Equal texts share
  // an index: "a & b | a" has three leaves but two terms.
  const std::string leaf(text + b, e - b);
  int16_t index = 0;
  while (index < table->count && table->terms[static_cast<std::size_t>(index)].text != leaf) ++index;
  if (index == table->count) {
    if (table->count >= kMaxTerms) return -1;
    table->terms[static_cast<std::size_t>(table->count++)] = Term{leaf};
  }
  tree->bytes[static_cast<std::size_t>((*position)++)] = static_cast<uint8_t>(index);
  if (*position > tree->size) tree->size = *position;
  return 0;
}

// For "a & b" the bytes are the root with its left flag, the AND operator, 0 and 1, so size is 4.
// Both outputs are reset first, so nothing of an earlier query remains.
int16_t parse_query(const std::string& query, Tree* tree, TermTable* table) {
  *tree = Tree{};
  *table = TermTable{};
  tree->bytes[0] = kOpRoot;
  int16_t position = 1;
  tree->size = 1;
  int top = parse(query.data(), query.size(), &position, tree, table);
  // The cause is told from the table: if no term was read there was no operand, otherwise the
  // query did not fit the tree or the table.
  if (top < 0) return table->count == 0 ? kErrNoOperand : kErrTooManyOperators;
  if (top == 1) tree->bytes[0] |= kLeftIsOperator;
  int16_t walkAt = 0;
  if (!near_operands_are_terms(*tree, &walkAt, true)) return kErrNearPlacement;
  return 0;
}

// The walk must start with the position at 0, the root. Marks are only added, so the table should
// come fresh from parse_query, and inherited must not be 0 for any term to be marked.
void key(const Tree& tree, int16_t* position, int16_t inherited, TermTable* table) {
  key_node(tree, position, true, inherited, table);
}

int16_t eval(const Tree& tree, int16_t* position, const TermTable& table) {
  return eval_node(tree, position, true, table);
}

// found must have a value for each term index in the tree; the position starts at 0 as for eval.
int16_t sblock_eval(const Tree& tree, int16_t* position, const uint16_t* found) {
  return group_node(tree, position, true, found);
}

// The list has rows of 32 bytes, and a row starting with 0x1A ends it early. A word of exactly 32
// characters fills its row with no zero after it. Rows that would reach past size are not read.
int32_t IsCommonWord(const unsigned char* list, std::size_t size, const unsigned char* word,
                     int16_t rows) {
  constexpr std::size_t kRow = 32;
  if (list == nullptr || word == nullptr || rows <= 0 || size < kRow || list[0] == 0x1A) return 0;
  const std::size_t length = strnlen(reinterpret_cast<const char*>(word), kRow + 1);
  if (length == 0 || length > kRow) return 0;
  for (int16_t r = 0; r < rows && (size_t(r) + 1) * kRow <= size; ++r) {
    const unsigned char* row = list + size_t(r) * kRow;
    if (row[0] == 0x1A) return 0;
    // A word is common only when it equals the whole row.
    if (std::memcmp(row, word, length) == 0 && (length == kRow || row[length] == 0)) return 1;
  }
  return 0;
}

// The comparison is exact and the built-in list is in lower case, so "The" is not found; lowering
// is up to the caller.
int32_t is_common(const unsigned char* word) {
  if (word == nullptr) return 0;
  for (const char* w : kCommonWords)
    if (std::strcmp(w, reinterpret_cast<const char*>(word)) == 0) return 1;
  return 0;
}

}  // namespace lingu::reference::search
