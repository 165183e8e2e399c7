/* The test add-in family: one source built into several add-in libraries
 * (see CMakeLists.txt), each with its own set of the twelve functions.
 *
 * Every call appends a line "VARIANT Function [argument]" to the file that
 * LINGU_TEST_ADDIN_LOG names, so tests see which calls the system made.
 * The variant "full" answers as the file that LINGU_TEST_ADDIN_SCRIPT names
 * says, read again at every call; one setting a line:
 *   version N | available N | setlanguage N
 *   correct LIST          (SpellQuick answers 1 for these words; "*" all)
 *   proposals LIST|null   (SpellWord's list)
 *   lookup N LIST|null    (LookUp's answer and list)
 *   synonyms N LIST|null  (Synonyme's answer and list)
 *   lasthyph N TEXT|null  (LastHyph's count and text)
 *   allhyph N TEXT|null   (AllHyph's answer and text)
 * A LIST is texts separated by '|' (an empty one ends the list early); the
 * item %N stands for the N texts t1 .. tN and %%N for one text of N bytes
 * 'x'. A TEXT may be %%N as well. */
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#ifndef ADDIN_VARIANT
#define ADDIN_VARIANT "full"
#endif

#define EXPORT __attribute__((visibility("default")))
/* Not every variant uses every helper. */
#define HELPER static __attribute__((unused))

static char* answer; /* the one buffer of every answer, freed by FreeAlloc */

static void log_call(const char* function, const char* argument) {
  const char* path = getenv("LINGU_TEST_ADDIN_LOG");
  if (path == NULL || path[0] == 0) return;
  char line[512];
  int n = snprintf(line, sizeof line, "%s %s%s%.300s\n", ADDIN_VARIANT, function,
                   argument != NULL ? " " : "", argument != NULL ? argument : "");
  if (n < 0) return;
  if ((size_t)n >= sizeof line) n = sizeof line - 1;
  int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;
  if (write(fd, line, (size_t)n) < 0) { /* a lost log line fails the test that reads it */ }
  close(fd);
}

HELPER void log_number(const char* function, long number) {
  char text[32];
  snprintf(text, sizeof text, "%ld", number);
  log_call(function, text);
}

/* Replaces the answer buffer by one of size bytes, zeroed. */
HELPER char* new_answer(size_t size) {
  free(answer);
  answer = calloc(size, 1);
  return answer;
}

/* The N of %N (texts) and %%N (bytes), kept within what a test needs. */
HELPER size_t count_of(const char* digits, long most) {
  long n = atol(digits);
  return n < 0 ? 0 : (size_t)(n > most ? most : n);
}
#define MOST_TEXTS 100000L
#define MOST_BYTES (16L << 20)

/* Builds a list answer from '|'-separated items, ended by an empty text. */
HELPER char* make_list(const char* items) {
  size_t size = 2;
  const char* p = items;
  while (1) { /* first pass: measure */
    const char* end = strchr(p, '|');
    size_t len = end != NULL ? (size_t)(end - p) : strlen(p);
    if (len > 2 && p[0] == '%' && p[1] == '%') {
      size += count_of(p + 2, MOST_BYTES) + 1;
    } else if (len > 1 && p[0] == '%') {
      size += count_of(p + 1, MOST_TEXTS) * 12;
    } else {
      size += len + 1;
    }
    if (end == NULL) break;
    p = end + 1;
  }
  char* out = new_answer(size);
  if (out == NULL) return NULL;
  char* w = out;
  p = items;
  while (1) {
    const char* end = strchr(p, '|');
    size_t len = end != NULL ? (size_t)(end - p) : strlen(p);
    if (len > 2 && p[0] == '%' && p[1] == '%') {
      size_t n = count_of(p + 2, MOST_BYTES);
      memset(w, 'x', n);
      w += n + 1;
    } else if (len > 1 && p[0] == '%') {
      size_t n = count_of(p + 1, MOST_TEXTS);
      for (size_t i = 1; i <= n; ++i) w += sprintf(w, "t%zu", i) + 1;
    } else {
      memcpy(w, p, len);
      w += len + 1;
    }
    if (end == NULL) break;
    p = end + 1;
  }
  return out;
}

HELPER char* make_text(const char* text) {
  if (text[0] == '%' && text[1] == '%') {
    size_t n = count_of(text + 2, MOST_BYTES);
    char* out = new_answer(n + 1);
    if (out != NULL) memset(out, 'x', n);
    return out;
  }
  char* out = new_answer(strlen(text) + 1);
  if (out != NULL) strcpy(out, text);
  return out;
}

#ifdef ADDIN_SCRIPTED
/* The script's value of a key (the rest of its line) in a static buffer;
 * NULL when the key is absent. */
static const char* script(const char* key) {
  static char value[1 << 16];
  const char* path = getenv("LINGU_TEST_ADDIN_SCRIPT");
  if (path == NULL || path[0] == 0) return NULL;
  FILE* f = fopen(path, "r");
  if (f == NULL) return NULL;
  const char* found = NULL;
  size_t keyLength = strlen(key);
  char* line = NULL;
  size_t capacity = 0;
  ssize_t n;
  while (found == NULL && (n = getline(&line, &capacity, f)) > 0) {
    if (line[n - 1] == '\n') line[--n] = 0;
    if ((size_t)n > keyLength && strncmp(line, key, keyLength) == 0 && line[keyLength] == ' ') {
      snprintf(value, sizeof value, "%s", line + keyLength + 1);
      found = value;
    }
  }
  free(line);
  fclose(f);
  return found;
}

static long script_number(const char* key, long otherwise) {
  const char* v = script(key);
  return v != NULL ? atol(v) : otherwise;
}

/* "N REST": the number, and REST in *rest. */
static long number_and_rest(const char* value, const char** rest) {
  char* end = NULL;
  long n = strtol(value, &end, 10);
  *rest = *end == ' ' ? end + 1 : end;
  return n;
}

/* A scripted answer "N REST": N is returned, REST (unless "null") is made
 * into the answer with `make`; no line for KEY answers 0. */
static long scripted_answer(const char* key, char* (*make)(const char*), char** out) {
  const char* v = script(key);
  if (v == NULL) return 0;
  const char* rest;
  long n = number_and_rest(v, &rest);
  if (strcmp(rest, "null") != 0) *out = make(rest);
  return n;
}
#endif

#ifndef ADDIN_NO_VERSION
EXPORT int16_t Get_Version(void) {
  log_call("Get_Version", NULL);
#ifdef ADDIN_SCRIPTED
  return (int16_t)script_number("version", ADDIN_VERSION);
#else
  return ADDIN_VERSION;
#endif
}
#endif

#ifdef ADDIN_AVAILABLE
EXPORT uint8_t Available(void) {
  log_call("Available", NULL);
#ifdef ADDIN_SCRIPTED
  return (uint8_t)script_number("available", ADDIN_AVAILABLE);
#else
  return ADDIN_AVAILABLE;
#endif
}

EXPORT void FreeAlloc(void) {
  log_call("FreeAlloc", NULL);
  free(answer);
  answer = NULL;
}

EXPORT int8_t SetLanguage(int16_t language) {
  log_number("SetLanguage", language);
#ifdef ADDIN_SCRIPTED
  return (int8_t)script_number("setlanguage", 1);
#else
  return 1;
#endif
}
#endif

#if defined(ADDIN_SCRIPTED) || defined(ADDIN_SPELL30)
EXPORT int8_t SpellQuick(const char* word) {
  log_call("SpellQuick", word);
#ifdef ADDIN_SCRIPTED
  const char* v = script("correct");
  if (v == NULL || strcmp(v, "*") == 0) return 1;
  size_t len = strlen(word);
  for (const char* p = v; *p != 0;) {
    const char* end = strchr(p, '|');
    size_t itemLength = end != NULL ? (size_t)(end - p) : strlen(p);
    if (itemLength == len && strncmp(p, word, len) == 0) return 1;
    if (end == NULL) break;
    p = end + 1;
  }
#endif
  return 0;
}

EXPORT void SpellWord(const char* word, char** list) {
  log_call("SpellWord", word);
#ifdef ADDIN_SCRIPTED
  const char* v = script("proposals");
  if (v == NULL || strcmp(v, "null") == 0) return;
  *list = make_list(v);
#else
  *list = make_list("%30");
#endif
}
#endif

#ifdef ADDIN_SCRIPTED
EXPORT void AddWord(int32_t zero, const char* word) {
  (void)zero;
  log_call("AddWord", word);
}

EXPORT void OptionDlg(int32_t zero) {
  log_number("OptionDlg", zero);
}
#endif

#if defined(ADDIN_SCRIPTED) || defined(ADDIN_THES)
EXPORT int8_t LookUp(const char* word, char** list) {
  log_call("LookUp", word);
#ifdef ADDIN_SCRIPTED
  return (int8_t)scripted_answer("lookup", make_list, list);
#else
  *list = make_list("house|home");
  return 1;
#endif
}

EXPORT int8_t Synonyme(int16_t meaning, char** list) {
  log_number("Synonyme", meaning);
#ifdef ADDIN_SCRIPTED
  return (int8_t)scripted_answer("synonyms", make_list, list);
#else
  *list = make_list(meaning == 0 ? "building|dwelling" : "residence");
  return 1;
#endif
}
#endif

#if defined(ADDIN_SCRIPTED) || defined(ADDIN_HYPH)
static void log_hyphenation_call(const char* name, const char* word, int16_t minLeading,
                                 int16_t minTrailing) {
  char argument[400];
  snprintf(argument, sizeof argument, "%.300s %d %d", word, minLeading, minTrailing);
  log_call(name, argument);
}

/* ADDIN_HYPH: the break after the third letter, the letter before it
 * doubled as a 'k' (Zucker: Zuk-ker). */
EXPORT uint16_t LastHyph(const char* word, int16_t minLeading, int16_t minTrailing, char** text) {
  log_hyphenation_call("LastHyph", word, minLeading, minTrailing);
#ifdef ADDIN_SCRIPTED
  return (uint16_t)scripted_answer("lasthyph", make_text, text);
#else
  size_t len = strlen(word);
  if (len < 4) return 0;
  char* out = new_answer(len + 3);
  if (out == NULL) return 0;
  memcpy(out, word, 2);
  memcpy(out + 2, "k-", 2);
  memcpy(out + 4, word + 3, len - 3);
  *text = out;
  return 4;
#endif
}

EXPORT int8_t AllHyph(const char* word, int16_t minLeading, int16_t minTrailing, char** text) {
  log_hyphenation_call("AllHyph", word, minLeading, minTrailing);
#ifdef ADDIN_SCRIPTED
  return (int8_t)scripted_answer("allhyph", make_text, text);
#else
  size_t len = strlen(word);
  if (len < 4) return 0;
  char* out = new_answer(len + 2);
  if (out == NULL) return 0;
  memcpy(out, word, 2);
  out[2] = '=';
  memcpy(out + 3, word + 2, len - 2);
  *text = out;
  return 1;
#endif
}
#endif
