// The key comparison and the candidate comparisons of the correction passes.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/spell/brute_compare.h"
#include "engine/spell/correction_common.h"
#include "engine/spell/key_compare.h"
#include "tests/engine/spell/correction_fixture.h"

namespace lingu::test {
namespace {

struct Budgets {
  int16_t e, v, c, r;
};

// Records with the English attribute table, a word and no fragment matches.
struct CompareRecords {
  SfContext ctx{};
  SfState st{};
  CompareRecords() {
    ctx.attributeTable = SLLngToA(16);
    set_matches(&st, {});
  }
  int32_t key(const char* key, int16_t kl, const char* word, Budgets b) {
    st.wordLength = len(word);
    return SFcorqbr(&ctx, &st, u(key), kl, u(word), len(word), b.e, b.v, b.c, b.r);
  }
  int32_t brute(const char* candidate, const char* word, Budgets b, int16_t d) {
    st.candidateLength = len(candidate);
    st.wordLength = len(word);
    return SFcorbru(&ctx, &st, u(candidate), len(candidate), u(word), len(word), b.e, b.v, b.c, b.r, d);
  }
  int32_t short_word(const char* candidate, const char* word) {
    st.candidateLength = len(candidate);
    st.wordLength = len(word);
    return SFcorbr8(&ctx, &st, u(candidate), len(candidate), u(word), len(word));
  }
};

struct KeyCase {
  const char* key;  // blank padded to four places
  int16_t kl;
  const char* word;
  Budgets budgets;
  int32_t answer;
};

class KeyComparison : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyComparison, AnswersAsTheBudgetsAllow) {
  const KeyCase& c = GetParam();
  CompareRecords r;
  EXPECT_EQ(r.key(c.key, c.kl, c.word, c.budgets), c.answer) << c.key << " / " << c.word;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeyComparison,
    testing::Values(
        KeyCase{"abcd", 4, "abcdef", {0, 0, 0, 0}, 10},  // the word begins with the key
        KeyCase{"ab  ", 2, "ab", {0, 0, 0, 0}, 10},      // a short key where the word ends
        KeyCase{"ab  ", 2, "abc", {0, 0, 0, 0}, 11},     // ... but not inside a longer word
        KeyCase{"ab  ", 2, "abc", {1, 0, 1, 0}, 10},     // unless c may go as a letter too many
        KeyCase{"abdc", 4, "abcd", {1, 0, 0, 0}, 10},    // a swap is free
        KeyCase{"abdc", 4, "abcd", {0, 0, 0, 0}, 11},    // ... but needs the general budget
        KeyCase{"aabc", 4, "abc", {1, 0, 0, 0}, 10},     // a doubled key letter dropped
        KeyCase{"acbd", 4, "abcd", {1, 0, 0, 0}, 10},    // swap in the middle
        KeyCase{"cbad", 4, "abcd", {1, 0, 0, 0}, 10},    // three letters reversed
        KeyCase{"ba  ", 2, "be", {1, 0, 1, 0}, 10},      // two vowels without a vowel budget:
        KeyCase{"ba  ", 2, "be", {1, 0, 0, 0}, 11},      // a consonant replacement, or nothing
        KeyCase{"ba  ", 2, "be", {1, 1, 0, 0}, 10},      // with one: a vowel replacement
        KeyCase{"bx  ", 2, "be", {1, 1, 0, 0}, 11},      // a vowel budget does not replace x
        KeyCase{"xabc", 4, "abc", {1, 0, 1, 0}, 10},     // a consonant too many in the key
        KeyCase{"abcd", 4, "xabcd", {1, 0, 1, 0}, 10},   // a consonant too many in the word
        KeyCase{"abcd", 4, "xyabcd", {1, 0, 1, 0}, 11},  // a consonant edit must be the last
        KeyCase{"abcd", 4, "eabcd", {1, 1, 0, 0}, 10},   // a vowel too many in the word
        KeyCase{"abcd", 4, "aabcd", {1, 0, 0, 0}, 10},   // a doubled word letter needs no budget
        KeyCase{"abcd", 4, "aabcd", {0, 0, 0, 0}, 11},   // ... but the general one to be reached
        // The step after the last edit: a short key's blank matches where
        // the word ends, and nowhere else; the rest of a key must follow.
        KeyCase{"xb  ", 2, "ab", {1, 0, 1, 0}, 10},
        KeyCase{"xb  ", 2, "abc", {1, 0, 1, 0}, 11},
        KeyCase{"xbcd", 4, "abce", {1, 0, 1, 0}, 11},
        KeyCase{"xbcd", 4, "abcde", {1, 0, 1, 0}, 10}));

TEST(KeyComparison, AFragmentAppliesWhereItsPlaceByteAllows) {
  CompareRecords r;
  FragmentRecords records{{"ph", "f"}};
  records.attach(&r.ctx, &r.st, 4);  // first letter only
  set_matches(&r.st, {{5, 1}});      // "ph" at position 0 of "phone"
  EXPECT_EQ(r.key("fone", 4, "phone", {1, 0, 0, 1}), 10);
  EXPECT_EQ(r.key("fone", 4, "phone", {1, 0, 0, 0}), 11);  // no fragment budget
  records.attach(&r.ctx, &r.st, 1 | 2);                     // not at the first letter
  set_matches(&r.st, {{5, 1}});
  // The reference instance's forms have no place test.
  EXPECT_EQ(r.key("fone", 4, "phone", {1, 0, 0, 1}), kReferenceInstance ? 10 : 11);
  r.st.listAll = 1;  // a request that lists everything takes every place
  EXPECT_EQ(r.key("fone", 4, "phone", {1, 0, 0, 1}), 10);
}

TEST(KeyComparison, TheLargestBudgetsStayBounded) {
  // 64 vowels and a consonant that no consonant edit may touch: every order
  // of vowel edits is a path, and the search must give up rather than try
  // them all.
  CompareRecords r;
  std::string word;
  for (int k = 0; k < 63; ++k) word += "aeiou"[k % 5];
  word += 'x';
  EXPECT_EQ(r.key("eioz", 4, word.c_str(), {255, 255, 0, 255}), 11);
  EXPECT_EQ(r.key("eiox", 4, "eiox", {255, 255, 0, 255}), 10);
}

struct BruteCase {
  const char* candidate;
  const char* word;
  Budgets budgets;
  int16_t d;
  int32_t answer;
};

class BruteComparison : public testing::TestWithParam<BruteCase> {};

TEST_P(BruteComparison, AnswersAsTheLimitsAllow) {
  const BruteCase& c = GetParam();
  CompareRecords r;
  r.st.method = 2;
  EXPECT_EQ(r.brute(c.candidate, c.word, c.budgets, c.d), c.answer) << c.candidate << " / " << c.word;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BruteComparison,
    testing::Values(
        BruteCase{"equal", "equal", {0, 0, 0, 0}, 0, 1},
        BruteCase{"form", "from", {0, 0, 0, 0}, 0, 1},     // one greedy swap
        BruteCase{"letter", "leter", {0, 0, 0, 0}, 1, 1},  // a doubled letter costs only d
        BruteCase{"letter", "leter", {0, 0, 0, 0}, 0, 0},
        BruteCase{"colour", "color", {0, 0, 0, 0}, 0, 0},
        BruteCase{"colour", "color", {1, 1, 0, 0}, 1, 1},
        BruteCase{"abab", "aabac", {1, 0, 1, 0}, 1, 1},    // the greedy swap fails; the retry succeeds
        BruteCase{"bad", "bed", {1, 1, 0, 0}, 0, 1},       // a vowel replaced
        BruteCase{"bad", "bid", {1, 0, 0, 0}, 0, 0},       // no budget for it
        BruteCase{"cat", "bat", {1, 0, 1, 0}, 0, 1},       // a consonant replaced
        BruteCase{"cat", "bat", {1, 1, 0, 0}, 0, 0},
        BruteCase{"abcdef", "abc", {3, 3, 3, 0}, 2, 0},    // the length difference decides first
        BruteCase{"recieve", "receive", {0, 0, 0, 0}, 0, 1},
        // A letter dropped spends the length limit: lengths still apart
        // after it end the path.
        BruteCase{"abxd", "abcde", {2, 0, 2, 0}, 1, 1},   // x replaced by c, e dropped
        BruteCase{"abxd", "abcde", {1, 0, 1, 0}, 1, 0},   // one edit is not enough
        BruteCase{"abxcd", "abcd", {1, 0, 1, 0}, 1, 1}));  // x dropped

TEST(BruteComparison, SwapsAreNotGreedyInTheAccentPass) {
  CompareRecords r;
  r.st.method = 4;
  EXPECT_EQ(r.brute("form", "from", {0, 0, 0, 0}, 0), 0);
}

TEST(BruteComparison, AFragmentReplacementCostsTheGeneralAndFragmentLimits) {
  CompareRecords r;
  r.st.method = 2;
  FragmentRecords records{{"ph", "f"}};
  records.attach(&r.ctx, &r.st);
  set_matches(&r.st, {{5, 1}});
  EXPECT_EQ(r.brute("fone", "phone", {1, 0, 0, 1}, 1), 1);
  EXPECT_EQ(r.brute("fone", "phone", {1, 0, 0, 0}, 1), 0);
  EXPECT_EQ(r.brute("fone", "phone", {0, 0, 0, 1}, 1), 0);
}

TEST(BruteComparison, TheLargestLimitsStayBounded) {
  CompareRecords r;
  r.st.method = 2;
  std::string word, candidate;
  for (int k = 0; k < 63; ++k) {
    word += "aeiou"[k % 5];
    candidate += "eioua"[k % 5];
  }
  word += 'x';
  candidate += 'y';
  EXPECT_EQ(r.brute(candidate.c_str(), word.c_str(), {255, 255, 0, 255}, 255), 0);
  EXPECT_EQ(r.brute(word.c_str(), word.c_str(), {255, 255, 0, 255}, 255), 1);
}

TEST(ShortWordComparison, AcceptsALetterTooManyDotsAndAFragment) {
  CompareRecords r;
  EXPECT_EQ(r.short_word("the", "thee"), 1);   // one letter too many in the word
  EXPECT_EQ(r.short_word("etc.", "etc"), 1);   // a full stop in the candidate
  EXPECT_EQ(r.short_word("etc", "e.t.c."), 1); // full stops in the word
  EXPECT_EQ(r.short_word("the", "thy"), 0);
  EXPECT_EQ(r.short_word("ax", "aks"), 0);
  FragmentRecords records{{"ks", "x"}};
  records.attach(&r.ctx, &r.st);
  set_matches(&r.st, {{2, 1}});  // "ks" at position 1 of "aks"
  EXPECT_EQ(r.short_word("ax", "aks"), 1);
}

// The read-once form of the match list reaches the same pairs as a walk
// over the list that keeps those with `low` to `high` letters to the end.
TEST(MatchIndex, ARangeHoldsThePairsAWalkWouldKeep) {
  using lingu::LINGU_INSTANCE_NS::FragmentTable;
  using lingu::LINGU_INSTANCE_NS::MatchIndex;
  CompareRecords r;
  FragmentRecords records{{"a", "e"}, {"ph", "f"}, {"s", "c"}};
  records.attach(&r.ctx, &r.st);
  const std::vector<std::pair<int, int>> pairs = {{9, 1}, {9, 3}, {7, 2}, {4, 1}, {4, 3}, {4, 2}, {1, 3}};
  set_matches(&r.st, pairs);
  MatchIndex index;
  index.build(&r.st, FragmentTable(&r.ctx, &r.st));
  ASSERT_TRUE(index.falling);
  ASSERT_EQ(index.count, 7);
  for (int low = -2; low <= 12; ++low)
    for (int high = -2; high <= 12; ++high) {
      std::vector<std::pair<int, int>> walked, ranged;
      for (const auto& p : pairs)
        if (p.first >= low && p.first <= high) walked.push_back(p);
      int from = 0, to = 0;
      index.range(low, high, &from, &to);
      for (int at = from; at < to; ++at) ranged.emplace_back(index.fromEnd[at], index.record[at]);
      EXPECT_EQ(ranged, walked) << low << " to " << high;
    }
}

// A list out of order (not as the driver builds it) is read in list order,
// as the comparisons walk it: the brute-force comparison stops at the first
// match past its place.
TEST(MatchIndex, AListOutOfOrderIsWalkedWhole) {
  using lingu::LINGU_INSTANCE_NS::FragmentTable;
  using lingu::LINGU_INSTANCE_NS::MatchIndex;
  using lingu::LINGU_INSTANCE_NS::MatchIndexScope;
  CompareRecords r;
  r.st.method = 2;
  FragmentRecords records{{"ph", "f"}, {"x", "y"}};
  records.attach(&r.ctx, &r.st);
  set_matches(&r.st, {{1, 2}, {5, 1}});  // "x" nowhere near the end of "phone": only the order matters
  MatchIndex index;
  index.build(&r.st, FragmentTable(&r.ctx, &r.st));
  EXPECT_FALSE(index.falling);
  int from = -1, to = -1;
  index.range(3, 4, &from, &to);
  EXPECT_EQ(from, 0);
  EXPECT_EQ(to, 2);
  EXPECT_EQ(r.brute("fone", "phone", {1, 0, 0, 1}, 1), 0);
  EXPECT_EQ(r.key("fone", 4, "phone", {1, 0, 0, 1}), 10);  // the key comparison walks past it
  set_matches(&r.st, {{5, 1}, {1, 2}});
  EXPECT_EQ(r.brute("fone", "phone", {1, 0, 0, 1}, 1), 1);
  {
    // With the list read once for the state, the answers stay.
    MatchIndexScope scope(&r.ctx, &r.st);
    EXPECT_EQ(r.brute("fone", "phone", {1, 0, 0, 1}, 1), 1);
    EXPECT_EQ(r.key("fone", 4, "phone", {1, 0, 0, 1}), 10);
    EXPECT_EQ(r.brute("fone", "phone", {1, 0, 0, 0}, 1), 0);
  }
}

// With the word's letters counted, a candidate whose letters differ from
// the word's by more than the limits can account for is refused unsearched;
// the answers are those of the search.
TEST(MatchIndex, TheLetterCountRefusesOnlyWhatTheSearchRefuses) {
  using lingu::LINGU_INSTANCE_NS::MatchIndexScope;
  CompareRecords r;
  r.st.method = 2;
  FragmentRecords records{{"ph", "f"}};
  records.attach(&r.ctx, &r.st);
  struct Case {
    const char* candidate;
    const char* word;
    Budgets budgets;
    int16_t d;
    int32_t answer;
  };
  const Case cases[] = {
      {"xbcd", "abcdd", {1, 0, 1, 0}, 1, 1},   // a replacement and a doubled letter: three letters differ
      {"xbcd", "abcdd", {1, 0, 1, 0}, 0, 0},
      {"fone", "phone", {1, 0, 0, 1}, 1, 1},   // the fragment: three letters differ
      {"fone", "phone", {1, 0, 0, 0}, 1, 0},
      {"badc", "abcd", {1, 0, 0, 0}, 0, 1},    // swaps keep the letters
      {"wxyz", "abcd", {2, 0, 2, 0}, 0, 0},
      {"abcd", "abcd", {0, 0, 0, 0}, 0, 1},
      // A letter that repeats the one before it is dropped without e, in
      // the candidate or the word; any other dropped letter needs e.
      {"abbc", "abc", {0, 0, 0, 0}, 1, 1},
      {"abc", "abbc", {0, 0, 0, 0}, 1, 1},
      {"aabbcc", "abc", {0, 0, 0, 0}, 3, 1},
      {"abc", "aabbcc", {0, 0, 0, 0}, 3, 1},
      {"abcx", "abc", {0, 0, 0, 0}, 1, 0},
      {"abcx", "abc", {1, 0, 1, 0}, 1, 1},
      {"abcxy", "abc", {1, 0, 1, 0}, 2, 0},
      {"abcxy", "abc", {2, 0, 2, 0}, 2, 1},
      {"abbcx", "abc", {1, 0, 1, 0}, 2, 1},
      {"abcxx", "abc", {1, 0, 1, 0}, 2, 1},
      {"xbbcd", "abcdd", {1, 0, 1, 0}, 2, 1},
  };
  for (const Case& c : cases) {
    set_matches(&r.st, std::string(c.word).rfind("ph", 0) == 0 ? std::vector<std::pair<int, int>>{{len(c.word), 1}}
                                                                : std::vector<std::pair<int, int>>{});
    const int32_t searched = r.brute(c.candidate, c.word, c.budgets, c.d);
    EXPECT_EQ(searched, c.answer) << c.candidate << " / " << c.word;
    MatchIndexScope scope(&r.ctx, &r.st, u(c.word), len(c.word));
    EXPECT_EQ(r.brute(c.candidate, c.word, c.budgets, c.d), searched) << c.candidate << " / " << c.word;
  }
}

// Under an open index the comparisons read the fragment table it was read
// with: every answer is the one a comparison gives with a table of its own,
// for fragments at the first letter, inside the word and at its end.
TEST(MatchIndex, ComparisonsUnderTheIndexReadItsFragmentTableAlike) {
  using lingu::LINGU_INSTANCE_NS::MatchIndexScope;
  CompareRecords r;
  r.st.method = 2;
  FragmentRecords records{{"ks", "x"}, {"ph", "f"}, {"sh", "ch"}};
  records.attach(&r.ctx, &r.st, 4 | 2);  // the first letter and inside, not the end
  struct Case {
    const char* candidate;  // the key is its first four letters, blank padded
    const char* word;
    std::vector<std::pair<int, int>> matches;
    Budgets budgets;
  };
  const Case cases[] = {
      {"fone", "phone", {{5, 2}}, {1, 0, 0, 1}},
      {"fone", "phone", {{5, 2}}, {1, 0, 0, 0}},
      {"alfa", "alpha", {{3, 2}}, {1, 0, 0, 1}},
      {"chip", "ship", {{4, 3}}, {1, 0, 0, 1}},
      {"tax", "taks", {{2, 1}}, {1, 0, 0, 1}},   // at the end: refused by the place byte
      {"tax", "taks", {{2, 1}}, {2, 0, 2, 1}},   // ... but two letter edits reach it
      {"elefant", "elephant", {{4, 2}}, {2, 1, 1, 2}},
  };
  for (const Case& c : cases) {
    set_matches(&r.st, c.matches);
    std::string key = std::string(c.candidate).substr(0, 4);
    const auto kl = static_cast<int16_t>(key.size());
    key.resize(4, ' ');
    const int16_t d = static_cast<int16_t>(std::abs(static_cast<int>(len(c.word) - len(c.candidate))) + 1);
    const int32_t brute = r.brute(c.candidate, c.word, c.budgets, d);
    const int32_t keyed = r.key(key.c_str(), kl, c.word, c.budgets);
    MatchIndexScope scope(&r.ctx, &r.st, u(c.word), len(c.word));
    EXPECT_EQ(r.brute(c.candidate, c.word, c.budgets, d), brute) << c.candidate << " / " << c.word;
    EXPECT_EQ(r.key(key.c_str(), kl, c.word, c.budgets), keyed) << c.candidate << " / " << c.word;
  }
  // The fragments reach the answers they should at all.
  set_matches(&r.st, {{5, 2}});
  EXPECT_EQ(r.brute("fone", "phone", {1, 0, 0, 1}, 1), 1);
  MatchIndexScope scope(&r.ctx, &r.st, u("phone"), 5);
  EXPECT_EQ(r.brute("fone", "phone", {1, 0, 0, 1}, 1), 1);
  EXPECT_EQ(r.key("fone", 4, "phone", {1, 0, 0, 1}), 10);
}

// With the word's letters counted, a key whose letters the word lacks more
// often than the budgets can make is refused unsearched; the answers are
// those of the search.
TEST(MatchIndex, TheKeysLetterCountRefusesOnlyWhatTheSearchRefuses) {
  using lingu::LINGU_INSTANCE_NS::MatchIndexScope;
  CompareRecords r;
  FragmentRecords records{{"f", "ph"}, {"ks", "x"}, {"ph", "f"}, {"sh", "ch"}};
  records.attach(&r.ctx, &r.st);
  struct Case {
    const char* key;  // blank padded to four places
    int16_t kl;
    const char* word;
    std::vector<std::pair<int, int>> matches;
    Budgets budgets;
    int32_t answer;
  };
  const Case cases[] = {
      {"abxy", 4, "abcdef", {}, {1, 0, 1, 0}, 11},      // two letters the word lacks, one edit
      {"abxy", 4, "abcdef", {}, {2, 0, 2, 0}, 11},      // a consonant edit is the last one
      {"abxd", 4, "abcdef", {}, {1, 0, 1, 0}, 10},      // one it lacks, one edit
      {"abbc", 4, "abcdef", {}, {0, 0, 0, 0}, 11},
      {"abbc", 4, "abcdef", {}, {1, 0, 1, 0}, 10},      // a doubled key letter costs nothing
      {"aabc", 4, "abc", {}, {1, 0, 0, 0}, 10},
      {"abad", 4, "abcd", {}, {1, 0, 1, 0}, 10},        // the word holds one a: the second needs an edit
      {"abab", 4, "abcd", {}, {1, 0, 1, 0}, 11},        // ... as does the second b
      {"abbb", 4, "ab", {}, {1, 0, 0, 0}, 10},
      {"fone", 4, "phone", {{5, 3}}, {1, 0, 0, 1}, 10},   // a fragment makes the f
      {"fone", 4, "phone", {{5, 3}}, {1, 0, 0, 0}, 11},
      {"chip", 4, "ship", {{4, 4}}, {1, 0, 0, 1}, 10},    // ... and the ch, one letter the word lacks
      {"phon", 4, "fone", {{4, 1}}, {1, 0, 0, 1}, 10},    // ... and ph, two letters it lacks
      {"xyzw", 4, "phone", {{5, 3}}, {2, 2, 2, 2}, 11},   // no replacement begins with a key letter
      {"ab  ", 2, "ab", {}, {0, 0, 0, 0}, 10},
      {"a b ", 3, "ab", {}, {0, 0, 0, 0}, 11},           // a blank in the key is compared
      {"a   ", 1, "a", {}, {0, 0, 0, 0}, 10},
      {"eiab", 4, "ab", {}, {1, 2, 0, 0}, 11},
      {"eiab", 4, "ab", {}, {-1, 2, 0, 0}, 10},          // a budget below 0 never runs out
  };
  for (const Case& c : cases) {
    set_matches(&r.st, c.matches);
    const int32_t searched = r.key(c.key, c.kl, c.word, c.budgets);
    EXPECT_EQ(searched, c.answer) << c.key << " / " << c.word;
    MatchIndexScope scope(&r.ctx, &r.st, u(c.word), len(c.word));
    EXPECT_EQ(r.key(c.key, c.kl, c.word, c.budgets), searched) << c.key << " / " << c.word;
  }
}

// A decoding inside an open scope reads that scope's index only when it is
// the one a scope opened there would build: for the same state, fragment
// table and word; any other gets an index of its own.
TEST(MatchIndex, AnOpenIndexServesOnlyItsOwnStateTableAndWord) {
  using lingu::LINGU_INSTANCE_NS::active_match_index;
  using lingu::LINGU_INSTANCE_NS::MatchIndexScope;
  CompareRecords r;
  CompareRecords other;
  FragmentRecords records{{"ph", "f"}, {"x", "y"}};
  records.attach(&r.ctx, &r.st);
  records.attach(&other.ctx, &other.st);
  set_matches(&r.st, {{5, 1}});
  const unsigned char* word = u("phone");
  const unsigned char copy[] = "phone";
  {
    MatchIndexScope scope(&r.ctx, &r.st, word, 5);
    const auto* open = active_match_index(&r.st);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(active_match_index(&other.st), nullptr);
    struct Case {
      const char* what;
      const SfContext* ctx;
      const SfState* st;
      const unsigned char* word;
      int length;
      bool serves;
    };
    const Case cases[] = {
        {"its own", &r.ctx, &r.st, word, 5, true},
        {"a shorter length", &r.ctx, &r.st, word, 4, false},
        {"the same letters elsewhere", &r.ctx, &r.st, copy, 5, false},
        {"another state", &r.ctx, &other.st, word, 5, false},
        {"another table", &other.ctx, &r.st, word, 5, false},
    };
    for (const Case& c : cases) EXPECT_EQ(open->serves(c.ctx, c.st, c.word, c.length), c.serves) << c.what;
    r.st.fragmentCount = static_cast<int16_t>(r.st.fragmentCount - 1);
    EXPECT_FALSE(open->serves(&r.ctx, &r.st, word, 5)) << "fewer fragments";
    r.st.fragmentCount = static_cast<int16_t>(r.st.fragmentCount + 1);
  }
  EXPECT_EQ(active_match_index(&r.st), nullptr);
  // A scope opened without a word serves no decoding of a word.
  MatchIndexScope scope(&r.ctx, &r.st);
  EXPECT_FALSE(active_match_index(&r.st)->serves(&r.ctx, &r.st, word, 5));
}

}  // namespace
}  // namespace lingu::test
