// Portuguese verb forms with enclitic pronouns after a hyphen: the pronoun
// and the verb form change each other (amar + o is amá-lo, fiz + o is fi-lo,
// amam + o is amam-no). The stem's entry gives its verb-form bits (0x100 a
// form in -mos, 0x200 one whose last letter drops before -lo: infinitives,
// forms in s and z, 0x400 a vowel ending, 0x800 a nasal ending; 0x080 none
// may follow); the pronoun's class gives its kind: 2 the pronouns that
// follow every form, 8 -o -a -os -as, 16 -no -na -nos -nas, 32 -lo -la -los
// -las. The rules accept the form or propose the right verb form with the
// right pronoun.
#include <cstring>

#include "engine/proof/clitic_split.h"
#include "engine/support/charset.h"
#include "engine/support/text.h"

using namespace lingu;

namespace lingu::LINGU_INSTANCE_NS {
namespace {

constexpr unsigned char kAAcute = 0xE1, kEAcute = 0xE9, kECircumflex = 0xEA,
                        kIAcute = 0xED, kOCircumflex = 0xF4, kUDiaeresis = 0xFC;

// Bits added to wordFlags to tell what a proposal changed: a dropped final letter, a rebuilt verb
// form, or an exchanged pronoun.
constexpr uint32_t kWfLetterChanged = 0x1000;
constexpr uint32_t kWfVerbRebuilt = 0x2000000;
constexpr uint32_t kWfPronounReplaced = 0x80000;

// A stem being rebuilt, with room for the letters the rules add.
struct Stem {
  unsigned char text[kIcWorkSize] = {};
  int16_t n = 0;

  explicit Stem(const unsigned char* s) {
    n = text_length(s, kIcMaxWord);
    std::memcpy(text, s, static_cast<size_t>(n));
    text[n] = 0;
  }
  // Answers 0 when the stem is too short, so the rules can test the second or third letter from
  // the end without checking the length.
  unsigned char last(int back = 0) const { return n > back ? text[n - 1 - back] : 0; }
  bool ends(const char* ending) const {
    const auto m = static_cast<int16_t>(std::strlen(ending));
    return n >= m && std::memcmp(text + n - m, ending, static_cast<size_t>(m)) == 0;
  }
  void drop() {
    if (n > 0) text[--n] = 0;
  }
  bool add(const char* letters) {
    const auto m = static_cast<int16_t>(std::strlen(letters));
    // A refused addition leaves the stem unchanged, so a look-up that would need it is simply
    // given up.
    if (n + m > kIcMaxWord) return false;
    std::memcpy(text + n, letters, static_cast<size_t>(m));
    n = static_cast<int16_t>(n + m);
    text[n] = 0;
    return true;
  }
  // Replaces the last `cut` letters with `ending`.
  bool replace_end(int16_t cut, const char* ending) {
    // A cut of 0 just appends. A cut of 4 with "f\xE1" turns fazê into fá.
    if (cut > n) return false;
    n = static_cast<int16_t>(n - cut);
    text[n] = 0;
    return add(ending);
  }
};

// The vowels after which a final i stands as a syllable of its own and takes an accent once the r
// is gone: cair gives caí-lo. The letter i itself is left out, unlike in plain_vowel.
bool after_vowel_for_i(unsigned char y) {
  return y == 'a' || y == 'e' || y == 'o' || y == 'u' || y == kUDiaeresis;
}

bool plain_vowel(unsigned char c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u'; }

bool same(const unsigned char* a, const char* b) {
  return std::strcmp(reinterpret_cast<const char*>(a), b) == 0;
}

// The pronoun begins with "-l" and an o or an a.
bool l_form(const unsigned char* t) { return t[0] == '-' && t[1] == 'l' && (t[2] == 'o' || t[2] == 'a'); }

// Maps the pronoun by a table of pairs; false when it is not in the table.
bool map_pronoun(const unsigned char* t, const char* const (*pairs)[2], int count, const char** out) {
  // A miss leaves *out as it was, so a caller can preset it with the pronoun to fall back on.
  for (int i = 0; i < count; ++i) {
    if (same(t, pairs[i][0])) {
      *out = pairs[i][1];
      return true;
    }
  }
  return false;
}

bool found(Stem stem, const char* letters, IcRequest* r) {
  // The stem is passed by value: the letters tried here do not reach the caller's copy, which can
  // go on to the next ending.
  if (!stem.add(letters)) return false;
  return VERIFY(stem.text, stem.n, r) == 10;
}

// The verb form and pronoun proposed: stem + pronoun (the pronoun is part of
// the proposal, so the enclitic found is cleared when the rule is done).
void icaltstem(const Stem& stem, const unsigned char* pronoun, IcRequest* r) {
  IcContext* c = r->context;
  const int16_t m = text_length(pronoun, 13);
  // A form that would be too long is dropped without a proposal, and wordState then stays
  // unmarked.
  if (stem.n + m > kIcMaxWord) return;
  unsigned char text[kIcWorkSize];
  std::memcpy(text, stem.text, static_cast<size_t>(stem.n));
  std::memcpy(text + stem.n, pronoun, static_cast<size_t>(m));
  text[stem.n + m] = 0;
  suggestion_add(r, text, static_cast<int16_t>(stem.n + m));
  c->wordState = static_cast<int16_t>(c->wordState | kWsReplaced);
}

void icmodpost(const char* pronoun, IcRequest* r) {
  CltState* clt = r->context->sfState->cliticSplit;
  // The pronoun and its class are saved before the text is overwritten; encliticMask itself is not
  // changed, so it still describes the pronoun as found.
  text_copy(clt->oldEnclitic, clt->encliticText, sizeof clt->oldEnclitic);
  clt->oldEncliticClass = clt->encliticMask;
  r->wordFlags |= kWfPronounReplaced;
  text_copy(clt->encliticText, reinterpret_cast<const unsigned char*>(pronoun),
            sizeof clt->encliticText);
}

// An answer of 2 leaves the whole form in the suggestion list.
int32_t proposed(IcRequest* r) {
  clear_preorpost(r, 0);
  return 2;
}

void icvowelchange(Stem& s, IcRequest* r) {
  if (s.n < 1) return;
  unsigned char& x = s.text[s.n - 1];
  // Works in both directions: an accented á, ô or ê loses its accent, a plain a, e or o gains one.
  // Only gaining one sets kWfCliticChanged. Other letters, i among them, stay, so parti from
  // partir is left alone.
  switch (x) {
    case kAAcute: x = 'a'; break;
    case kOCircumflex: x = 'o'; break;
    case kECircumflex: x = 'e'; break;
    case 'a': x = kAAcute; r->wordFlags |= kWfCliticChanged; break;
    case 'e': x = kECircumflex; r->wordFlags |= kWfCliticChanged; break;
    case 'o': x = kOCircumflex; r->wordFlags |= kWfCliticChanged; break;
    default: break;
  }
}

void icstem2(Stem& s, IcRequest* r) {
  if (s.last() == 's') {
    // A dropped s leaves the vowel plain: amas gives ama-lo, while amar below gives amá-lo.
    s.drop();
    return;
  }
  s.drop();
  // After qu the e takes an acute, not the circumflex that icvowelchange would give, so this test
  // must come first.
  if (s.ends("que")) {
    s.text[s.n - 1] = kEAcute;
    r->wordFlags |= kWfCliticChanged;
  } else if (s.last() == 'i' && after_vowel_for_i(s.last(1))) {
    s.text[s.n - 1] = kIAcute;
    r->wordFlags |= kWfCliticChanged;
  } else {
    icvowelchange(s, r);
  }
}

int32_t icpost2alt(const Stem& s, const unsigned char* t, uint16_t kind, unsigned k, IcRequest* r) {
  static const char* const kBare[][2] = {{"-la", "-a"}, {"-las", "-as"}, {"-lo", "-o"}, {"-los", "-os"}};
  static const char* const kNasal[][2] = {{"-la", "-na"}, {"-las", "-nas"}, {"-lo", "-no"}, {"-los", "-nos"}};
  const char* pronoun = nullptr;
  // The form cannot take an l pronoun, so the l goes: -lo becomes -o. A pronoun outside the table
  // has no counterpart and is answered with 3 and no proposal.
  if (!map_pronoun(t, kBare, 4, &pronoun)) {
    r->wordFlags |= kWfPostClitic;
    return 3;
  }
  // For a nasal ending the n form replaces the bare one just found. Both tables have the same
  // keys, so this second look-up cannot miss.
  if ((kind & 4) != 0 && (k & 0x800) != 0) map_pronoun(t, kNasal, 4, &pronoun);
  icmodpost(pronoun, r);
  icaltstem(s, reinterpret_cast<const unsigned char*>(pronoun), r);
  return proposed(r);
}

int32_t icpost3alt(const Stem& s, const unsigned char* t, IcRequest* r) {
  static const char* const kL[][2] = {{"-a", "-la"}, {"-as", "-las"}, {"-o", "-lo"}, {"-os", "-los"}};
  const char* pronoun = nullptr;
  // The reverse of icpost2alt, for stems that have just lost their last letter: amar + -o arrives
  // as amá and leaves as amá-lo.
  if (!map_pronoun(t, kL, 4, &pronoun)) {
    r->wordFlags |= kWfPostClitic;
    return 3;
  }
  icmodpost(pronoun, r);
  icaltstem(s, reinterpret_cast<const unsigned char*>(pronoun), r);
  return proposed(r);
}

// Rebuilds an infinitive from an accented stem: 10 it is one, 2 the stem was
// changed into the form to propose, 11 none.
int32_t vowelchange(Stem& s, uint16_t postClass, IcRequest* r) {
  if (s.n < 1) return 11;
  // Keeps the last letter as written, because the branches below take accents off the stem in
  // place.
  const unsigned char first = s.last();
  unsigned char& x = s.text[s.n - 1];
  // Each branch either answers or leaves the stem for the look-up with r.
  if (x == kECircumflex) {
    // The contracted verbs are tested before the accent is removed, since the endings compared
    // here contain it. With an l pronoun fazê becomes fá and trazê becomes trá; dizê becomes di
    // with any pronoun.
    if ((postClass & 32) != 0 && s.ends("faz\xEA")) {
      s.replace_end(4, "f\xE1");
      r->wordFlags |= kWfVerbRebuilt;
      return 2;
    }
    if ((postClass & 32) != 0 && s.ends("traz\xEA")) {
      s.replace_end(5, "tr\xE1");
      r->wordFlags |= kWfVerbRebuilt;
      return 2;
    }
    if (s.ends("diz\xEA")) {
      s.replace_end(4, "di");
      r->wordFlags |= kWfVerbRebuilt;
      return 2;
    }
    x = 'e';
  } else if (x == kOCircumflex || x == kAAcute) {
    x = x == kOCircumflex ? 'o' : 'a';
  } else if (x == kIAcute && plain_vowel(s.last(1))) {
    x = 'i';
  } else if (x == kEAcute && s.n >= 3 && s.text[s.n - 3] == 'q' && s.text[s.n - 2] == 'u') {
    x = 'e';
    // The stem qué stands for quer, whose infinitive before an l pronoun is querê, so "r\xEA" is
    // added to que.
    if ((postClass & 32) != 0) {
      s.add("r\xEA");
      r->wordFlags |= kWfVerbRebuilt;
      return 2;
    }
  } else {
    // An unaccented stem may have lost a z: fi is accepted through fiz, but fa, found through faz,
    // still needs its accent and is proposed as fá.
    if ((postClass & 4) != 0 && found(s, "z", r)) {
      unsigned char& v = s.text[s.n - 1];
      if (v == 'a' || v == 'e' || v == 'o') {
        v = v == 'a' ? kAAcute : v == 'e' ? kECircumflex : kOCircumflex;
        return 2;
      }
      return 10;
    }
  }
  // The accent is off by now, so amá is looked up as amar. On a miss the stem stays unaccented,
  // which the callers' later attempt with z relies on.
  if (!found(s, "r", r)) return 11;
  // Only a stem written with a plain e can still need a change here: when it ends in que, the
  // accented form is proposed.
  if (first != 'e') return 10;
  if (s.ends("que")) {
    s.text[s.n - 1] = kEAcute;
    return 2;
  }
  return 10;
}

}  // namespace

// Judges a stem by the verb-form bits of its entry (k) against the kind of pronoun. It answers 10
// to accept the form as written, 2 with proposals in the suggestion list, 3 with kWfPostClitic set
// for a pairing it rejects, and 11 when no rule decides. The kind must match one case exactly; a
// combination of kinds falls to the default.
int32_t ICcltrp(unsigned char* stem, unsigned char* pronoun, IcRequest* r) {
  CltState* clt = r->context->sfState->cliticSplit;
  SfState* s = r->context->sfState;
  Stem S(stem);
  const unsigned k = static_cast<uint16_t>(clt->encliticClasses);
  const uint16_t postClass = clt->encliticMask;
  const uint16_t kind = postClass & 127;
  const unsigned char* T = pronoun;
  const unsigned char x = S.last(), y = S.last(1), z = S.last(2);
  // Earlier suggestions are removed first, so the list ends up holding just what these rules
  // propose.
  suggestions_clear(r);
  auto bad = [&]() {
    r->wordFlags |= kWfPostClitic;
    return 3;
  };
  auto propose_now = [&](const Stem& form) {
    icaltstem(form, T, r);
    return proposed(r);
  };
  switch (kind) {
    case 2:
      // Only forms in -mos change before these pronouns, by losing their s: amamos becomes amamo,
      // with the pronoun kept.
      if ((k & 0x100) == 0) return 10;
      S.drop();
      r->wordFlags |= kWfLetterChanged;
      return propose_now(S);
    case 4:
      if ((k & 0x100) != 0) {
        // For this request code a form in -mos is left undecided instead of being proposed anew.
        if (s->requestCode == 100) return 11;
        S.drop();
        r->wordFlags |= kWfLetterChanged;
        return propose_now(S);
      }
      if ((k & 0x200) != 0) {
        icstem2(S, r);
        r->wordFlags |= kWfLetterChanged;
        return propose_now(S);
      }
      if ((k & 0x400) != 0) {
        // An accented í, or an i after another vowel, is accepted without a look-up.
        if (x == kIAcute || (x == 'i' && after_vowel_for_i(y))) return 10;
        if (x == kECircumflex || x == kOCircumflex || x == kAAcute) {
          S.text[S.n - 1] = x == kECircumflex ? 'e' : x == kOCircumflex ? 'o' : 'a';
          // The accent was taken off to find the full form: amá is accepted through amar, fá
          // through faz. If neither exists, the unaccented stem is proposed with a pronoun without
          // l.
          if (found(S, "r", r) || found(S, "z", r)) return 10;
          return icpost2alt(S, T, kind, k, r);
        }
        // The stem may be a form that lost its s: ama passes because amas exists.
        if (found(S, "s", r)) return 10;
        return icpost2alt(S, T, kind, k, r);
      }
      {
        static const char* const kNasal[][2] = {
            {"-la", "-na"}, {"-las", "-nas"}, {"-lo", "-no"}, {"-los", "-nos"}};
        // Stems with none of the three bits above take the n pronouns, as in amam-no. The preset
        // keeps a pronoun that is not in the table as written.
        const char* replacement = reinterpret_cast<const char*>(T);
        map_pronoun(T, kNasal, 4, &replacement);
        // The replacement may still be the caller's pronoun, so it is copied before icmodpost
        // overwrites encliticText.
        unsigned char kept[14];
        text_copy(kept, reinterpret_cast<const unsigned char*>(replacement), sizeof kept);
        icmodpost(reinterpret_cast<const char*>(kept), r);
        icaltstem(S, kept, r);
        return proposed(r);
      }
    case 8:
      // A vowel ending takes these pronouns directly. The other endings change: amamos gives
      // amamo-lo, fiz gives fi-lo and amam gives amam-no.
      if ((k & 0x400) != 0) return 10;
      if ((k & 0x100) != 0) {
        S.drop();
        r->wordFlags |= kWfLetterChanged;
        return icpost3alt(S, T, r);
      }
      if ((k & 0x200) != 0) {
        icstem2(S, r);
        r->wordFlags |= kWfLetterChanged;
        return icpost3alt(S, T, r);
      }
      if ((k & 0x800) != 0) {
        static const char* const kN[][2] = {{"-a", "-na"}, {"-as", "-nas"}, {"-o", "-no"}, {"-os", "-nos"}};
        const char* replacement = nullptr;
        if (!map_pronoun(T, kN, 4, &replacement)) return 11;
        icmodpost(replacement, r);
        icaltstem(S, reinterpret_cast<const unsigned char*>(replacement), r);
        return proposed(r);
      }
      return 11;
    case 16: {
      if ((k & 0x800) != 0) return 10;
      if ((k & 0x300) == 0) {
        if ((k & 0x400) == 0) return 10;
        static const char* const kBare[][2] = {{"-na", "-a"}, {"-nas", "-as"}, {"-no", "-o"}};
        const char* replacement = nullptr;
        if (!map_pronoun(T, kBare, 3, &replacement)) return bad();
        icmodpost(replacement, r);
        icaltstem(S, reinterpret_cast<const unsigned char*>(replacement), r);
        return proposed(r);
      }
      // The flag is cleared so that it shows whether icstem2 itself put on an accent; its earlier
      // value is merged back afterwards. With amar + -na, amá-na is proposed first and then
      // amá-la, while amas + -na yields just ama-la.
      const uint32_t before = r->wordFlags;
      r->wordFlags &= ~static_cast<uint32_t>(kWfCliticChanged);
      icstem2(S, r);
      if ((r->wordFlags & kWfCliticChanged) != 0) icaltstem(S, T, r);
      r->wordFlags |= before & kWfCliticChanged;
      r->wordFlags |= kWfLetterChanged;
      static const char* const kL[][2] = {{"-na", "-la"}, {"-nas", "-las"}, {"-no", "-lo"}};
      const char* replacement = nullptr;
      if (!map_pronoun(T, kL, 3, &replacement)) return proposed(r);
      icmodpost(replacement, r);
      icaltstem(S, reinterpret_cast<const unsigned char*>(replacement), r);
      return proposed(r);
    }
    case 32:
      if ((k & 0x200) == 0) {
        // A stem that should end in an accented vowel.
        const bool iAfterVowel = x == kIAcute && after_vowel_for_i(y);
        if (!(x == kAAcute || x == kOCircumflex || x == kECircumflex || iAfterVowel || x == 'i')) {
          // ama-lo is amas + o: a form that lost its s before the pronoun.
          if (l_form(T) && found(S, "s", r)) return 10;
          return bad();
        }
        // The pronoun must be exactly -lo, -la, -los or -las. The tests run from left to right, so
        // no character beyond the NUL is read.
        if (!l_form(T) || !(T[3] == 0 || (T[3] == 's' && T[4] == 0))) return bad();
        const bool yVowel = plain_vowel(y) || y == kUDiaeresis;
        // Marks an i that lacks its accent after a vowel. If the infinitive exists, as cair does
        // for cai-lo, the accented caí-lo is proposed instead of accepting the form.
        const bool f = yVowel && x == 'i';
        if (yVowel && x == kIAcute)
          S.text[S.n - 1] = 'i';
        else if (x == kAAcute || x == kOCircumflex || x == kECircumflex)
          S.text[S.n - 1] = x == kAAcute ? 'a' : x == kOCircumflex ? 'o' : 'e';
        if (found(S, "r", r)) {
          if (!f) {
            r->wordFlags &= ~static_cast<uint32_t>(kWfCliticChanged);
            return 10;
          }
          S.text[S.n - 1] = kIAcute;
          r->wordFlags |= kWfLetterChanged;
          return propose_now(S);
        }
        // fá-lo is faz + o also where fá is a word of its own (the note):
        // the form is tried with the z that dropped, as for a stem not found.
        if (!f && found(S, "z", r)) return 10;
        return f ? bad() : 11;
      }
      // An infinitive written before the pronoun.
      if (x != 'r') return bad();
      // Must precede the general rule, which would only drop the r. Nothing is cut: quer grows to
      // querê before an l pronoun and to querer before others.
      if (S.ends("quer")) {
        S.replace_end(0, l_form(T) ? "\xEA" : "er");
        r->wordFlags |= kWfVerbRebuilt;
        return propose_now(S);
      }
      // These three verbs contract, so they too must be caught before the general rule: fazer
      // gives fá-lo, or far before a pronoun without l.
      if (S.ends("fazer") || S.ends("trazer") || S.ends("dizer")) {
        const bool l = l_form(T);
        if (S.ends("fazer")) S.replace_end(5, l ? "f\xE1" : "far");
        else if (S.ends("trazer")) S.replace_end(6, l ? "tr\xE1" : "trar");
        else S.replace_end(5, l ? "di" : "dir");
        r->wordFlags |= kWfVerbRebuilt;
        return propose_now(S);
      }
      {
        // Both tests use letters read before the r is dropped. An i after a vowel gets its acute
        // here (cair, caí); other vowels go to icvowelchange, giving amá from amar and vendê from
        // vender.
        const bool m1 = y == 'i' && after_vowel_for_i(z);
        const bool m2 = y == 'a' || y == 'i' || y == 'e' || y == 'o';
        if (!l_form(T)) return 10;
        S.drop();
        if (m1) {
          S.text[S.n - 1] = kIAcute;
          r->wordFlags |= kWfCliticChanged;
        } else if (m2) {
          icvowelchange(S, r);
        }
        r->wordFlags |= kWfLetterChanged;
        return propose_now(S);
      }
    default:
      return 11;
  }
}

// Judges a stem by look-ups instead of by its own entry: the s, r or z that drops before a pronoun
// is put back until VERIFY accepts a word. The answers mean the same as those of ICcltrp.
int32_t portuguese_postnotstem(unsigned char* stem, IcRequest* r) {
  CltState* clt = r->context->sfState->cliticSplit;
  const uint16_t postClass = clt->encliticMask;
  const uint16_t kind = postClass & 127;
  if ((postClass & 0x100) != 0) return 11;
  Stem S(stem);
  // A copy, so that a proposal made after the look-ups carries the pronoun as it stood on entry.
  unsigned char post[sizeof clt->encliticText];
  text_copy(post, clt->encliticText, sizeof post);
  const unsigned char x = S.last();
  suggestions_clear(r);
  auto propose_now = [&](const Stem& form) {
    icaltstem(form, post, r);
    return proposed(r);
  };
  // Wider than l_form: any pronoun with an a in third place counts. The first two characters are
  // tested first so that a short text is not read past its end.
  const bool lForm = same(post, "-lo") || same(post, "-los") || (post[0] != 0 && post[1] != 0 && post[2] == 'a');
  switch (kind) {
    case 2:
      // Putting the s back must give a word whose class has the -mos bit, as amamo does through
      // amamos.
      return found(S, "s", r) && (static_cast<uint16_t>(clt->encliticClasses) & 0x100) != 0 ? 10 : 11;
    case 4: {
      if (found(S, "s", r)) return 10;
      const int32_t v = vowelchange(S, postClass, r);
      if (v == 10) return 10;
      if (v == 2) {
        r->wordFlags |= kWfCliticChanged;
        return propose_now(S);
      }
      // vowelchange has already taken the accent off S, so fá is tried here as faz.
      return found(S, "z", r) ? 10 : 11;
    }
    case 32:
      if (x != 'r') {
        const bool quE = x == kEAcute && S.n >= 3 && S.text[S.n - 3] == 'q' && S.text[S.n - 2] == 'u';
        if (!(x == kAAcute || x == kIAcute || x == kECircumflex || x == kOCircumflex || x == 'i' || quE))
          return 11;
        if (lForm) {
          const int32_t v = vowelchange(S, postClass, r);
          if (v == 10) return 10;
          if (v == 2) return propose_now(S);
          return found(S, "z", r) ? 10 : 11;
        }
        if (S.ends("qu\xE9")) {
          // Here the pronoun has no l form, so qué is restored to the full infinitive querer,
          // which must be verified before it is proposed.
          S.replace_end(1, "erer");
          if (VERIFY(S.text, S.n, r) != 10) return 11;
          r->wordFlags |= kWfVerbRebuilt;
          return propose_now(S);
        }
        // Must come before vowelchange, which would shorten these stems to fá, trá and di, the
        // forms that go with an l pronoun.
        if (S.ends("faz\xEA") || S.ends("traz\xEA") || S.ends("diz\xEA")) {
          if (S.ends("faz\xEA")) S.replace_end(4, "far");
          else if (S.ends("traz\xEA")) S.replace_end(5, "trar");
          else S.replace_end(4, "dir");
          r->wordFlags |= kWfVerbRebuilt;
          return propose_now(S);
        }
        if (vowelchange(S, postClass, r) == 10) {
          r->wordFlags |= kWfVerbRebuilt;
          return propose_now(S);
        }
        return 11;
      }
      if (lForm) {
        // A contracted infinitive before an l pronoun is checked through its z form: far is looked
        // up as faz, and the z is then dropped to leave fa.
        S.text[S.n - 1] = 'z';
        if (VERIFY(S.text, S.n, r) != 10) return 11;
        S.drop();
        // Other words in z are rejected even though the look-up succeeded; just these three stems
        // have such a contraction.
        if (!(S.ends("fa") || S.ends("di") || S.ends("tra"))) {
          r->wordFlags |= kWfPostClitic;
          return 3;
        }
        // fa and tra take an accent, giving fá-lo and trá-lo, while di stays as it is.
        if (S.last() == 'a') S.text[S.n - 1] = kAAcute;
        r->wordFlags |= kWfCliticChanged | kWfLetterChanged;
        return propose_now(S);
      }
      // Before the remaining pronouns the contracted infinitives are accepted by their ending,
      // without a look-up.
      return S.ends("far") || S.ends("dir") || S.ends("trar") ? 10 : 11;
    default:
      return 11;
  }
}

}  // namespace lingu::LINGU_INSTANCE_NS
