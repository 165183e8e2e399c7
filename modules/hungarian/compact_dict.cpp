/*
 * Keeps records sorted by their leading NUL-ended key and finds them by binary search. Record
 * bytes are appended to data pages, while separate index pages hold slots pointing at them in key
 * order, so adding or deleting moves slots and not records. A record's index is its rank across
 * the linked index pages and changes as records come and go. cdict_init must come first and
 * cdict_finish frees the pages. The user-list functions fill a dictionary from a text file through
 * a parser callback and write it back through a temporary file.
 */
#include "modules/hungarian/compact_dict.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "modules/hungarian/buffered_file.h"

namespace lingu::hungarian {
namespace {

// An append-only block, allocated with page_bytes bytes in place of the one declared. Bytes of
// replaced or deleted records stay until cdict_finish, so record pointers remain valid until then.
struct DataPage {
  dlk_node node;
  int32_t used;
  unsigned char bytes[1];
};
struct Slot {
  DataPage* page;
  int32_t offset;
};
// A circular array of slots_per_page slots: `start` is the physical place of the first record and
// `count` the number in use.
struct IndexPage {
  dlk_node node;
  int32_t start;
  int32_t count;
  Slot slots[1];
};

// The casts here and below rely on `node` being the first member of both page types.
DataPage* data_page_of(dlk_node* n) { return reinterpret_cast<DataPage*>(n); }
IndexPage* index_page_of(dlk_node* n) { return reinterpret_cast<IndexPage*>(n); }

IndexPage* new_index_page(cdict* d, dlk_node* before) {
  const size_t bytes = offsetof(IndexPage, slots) + sizeof(Slot) * static_cast<size_t>(d->slots_per_page);
  auto* p = static_cast<IndexPage*>(std::calloc(1, bytes));
  if (p != nullptr) dlk_link(&d->index_pages, &p->node, before);
  return p;
}

// Maps in-page index k to its physical slot: with 4 slots and start 3, k = 2 lands on 5 % 4 = 1.
Slot& ring(const cdict* d, IndexPage* p, int32_t k) {
  return p->slots[(p->start + k) % d->slots_per_page];
}

const unsigned char* slot_record(const Slot& s) { return s.page->bytes + s.offset; }

// Orders keys by unsigned bytes, lowered through the charset when folding is on. Stored order and
// searches both depend on it, so the folding flag and the charset must not change while records
// exist.
int compare(const cdict* d, const unsigned char* a, const unsigned char* b) {
  const bool fold = (d->flags & kCdictFold) != 0 && d->set != nullptr;
  for (;; ++a, ++b) {
    const unsigned char x = fold ? d->set->lower[*a] : *a;
    const unsigned char y = fold ? d->set->lower[*b] : *b;
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
}

int32_t common_prefix(const cdict* d, const unsigned char* a, const unsigned char* b) {
  const bool fold = (d->flags & kCdictFold) != 0 && d->set != nullptr;
  int32_t n = 0;
  while (a[n] != 0 && b[n] != 0 && (fold ? d->set->lower[a[n]] == d->set->lower[b[n]] : a[n] == b[n])) ++n;
  return n;
}

// Finds the index page holding record `index` and the index within it.
IndexPage* page_of(const cdict* d, int32_t index, int32_t* inPage) {
  // Pages may be partly filled, so counts are subtracted in turn: with pages of 3 and 4 records,
  // index 5 is in-page index 2 of the second.
  for (dlk_node* n = d->index_pages.first; n != nullptr; n = n->next) {
    IndexPage* p = index_page_of(n);
    if (index < p->count) {
      *inPage = index;
      return p;
    }
    index -= p->count;
  }
  return nullptr;
}

// Inserts `slot` at in-page index q, pushing a slot of a full page on to the
// next page (made at the end of the list when there is none).
bool insert_slot(cdict* d, IndexPage* p, int32_t q, Slot slot) {
  for (;;) {
    const int32_t spp = d->slots_per_page;
    const bool full = p->count == spp;
    Slot pushed{};
    if (q == 0 && p->count > 0) {
      // Inserting at the front steps `start` back instead of shifting. On a full page that place
      // holds the last record, so it is saved before being overwritten: with 4 slots and start 0,
      // start becomes 3, the old last slot. Slots pushed on to later pages arrive this way, at a
      // cost of one step per page.
      p->start = (p->start + spp - 1) % spp;
      if (full) pushed = p->slots[p->start];
      p->slots[p->start] = slot;
      if (!full) {
        ++p->count;
        return true;
      }
    } else if (full && q >= spp) {
      // Appending to a full last page leaves that page alone; the new slot itself moves on.
      pushed = slot;
    } else {
      // The last slot must be saved before the shift overwrites it.
      if (full) pushed = ring(d, p, spp - 1);
      const int32_t last = full ? spp - 1 : p->count;
      for (int32_t k = last; k > q; --k) ring(d, p, k) = ring(d, p, k - 1);
      ring(d, p, q) = slot;
      if (!full) {
        ++p->count;
        return true;
      }
    }
    IndexPage* next = p->node.next != nullptr ? index_page_of(p->node.next) : nullptr;
    if (next == nullptr) {
      next = new_index_page(d, nullptr);
      if (next == nullptr) return false;
    }
    p = next;
    q = 0;
    slot = pushed;
  }
}

}  // namespace

// Links `node` ahead of `before`, or at the list's end when `before` is null.
void dlk_link(dlk_list* list, dlk_node* node, dlk_node* before) {
  if (before == nullptr) {
    node->prev = list->last;
    node->next = nullptr;
    if (list->last != nullptr) list->last->next = node;
    else list->first = node;
    list->last = node;
    return;
  }
  node->next = before;
  node->prev = before->prev;
  if (before->prev != nullptr) before->prev->next = node;
  else list->first = node;
  before->prev = node;
}

// Takes the node out without freeing it; the caller still owns its memory.
void dlk_unlink(dlk_list* list, dlk_node* node) {
  if (node->prev != nullptr) node->prev->next = node->next;
  else list->first = node->next;
  if (node->next != nullptr) node->next->prev = node->prev;
  else list->last = node->prev;
  node->prev = node->next = nullptr;
}

dlk_node* dlk_next(dlk_node* node) { return node->next; }
dlk_node* dlk_prev(dlk_node* node) { return node->prev; }

// Clears the structure without freeing, so pages of a dictionary in use must first go through
// cdict_finish. The charset is kept by pointer and must outlive the dictionary.
void cdict_init(cdict* d, const charset* set, int32_t pageBytes, int32_t slotsPerPage, uint32_t flags) {
  std::memset(d, 0, sizeof *d);
  d->set = set;
  d->modified = -1;
  d->flags = flags;
  d->page_bytes = pageBytes;
  // At least one slot, because ring divides by this number.
  d->slots_per_page = slotsPerPage < 1 ? 1 : slotsPerPage;
}

void cdict_finish(cdict* d) {
  for (dlk_node* n = d->data_pages.first; n != nullptr;) {
    // The link is read before the node holding it is freed.
    dlk_node* next = n->next;
    std::free(n);
    n = next;
  }
  for (dlk_node* n = d->index_pages.first; n != nullptr;) {
    dlk_node* next = n->next;
    std::free(n);
    n = next;
  }
  d->data_pages = {};
  d->index_pages = {};
  d->count = 0;
}

int32_t cdict_size(const cdict* d) { return d->count; }

// Answers 0 and leaves `out` untouched for an index out of range. The index page and in-page
// values hold until the next add or delete, which may shift slots or free the page.
int cdict_access(const cdict* d, int32_t index, cdict_position* out) {
  if (index < 0 || index >= d->count) return 0;
  int32_t q = 0;
  IndexPage* p = page_of(d, index, &q);
  if (p == nullptr) return 0;
  const Slot& s = ring(d, p, q);
  out->data_page = s.page;
  out->offset = s.offset;
  out->index_page = p;
  out->in_page = q;
  out->record = slot_record(s);
  return 1;
}

const unsigned char* cdict_record(const cdict* d, int32_t index) {
  cdict_position pos{};
  return cdict_access(d, index, &pos) != 0 ? pos.record : nullptr;
}

// Answers 0 on success, -10 for a bad size or unended key, -11 when the count is at its limit and
// -1 when memory runs out. With kCdictUnique an equal key replaces the record; otherwise the new
// one goes after its equals, keeping insertion order.
int32_t cdict_add(cdict* d, const void* record, int32_t size) {
  if (d->count == INT32_MAX) return -11;
  if (size > d->page_bytes || size <= 0) return -10;
  const auto* key = static_cast<const unsigned char*>(record);
  // The record's key must end inside it.
  if (std::memchr(key, 0, static_cast<size_t>(size)) == nullptr) return -10;
  int32_t position = 0;
  bool replace = false;
  if (d->count > 0) {
    // Testing the last record first lets input that is already sorted append without a binary
    // search.
    const int c = compare(d, key, cdict_record(d, d->count - 1));
    if (c >= 0) {
      if (c == 0 && (d->flags & kCdictUnique) != 0) {
        replace = true;
        position = d->count - 1;
      } else {
        position = d->count;
      }
    } else {
      int32_t low = 0, high = d->count - 1;
      bool equal = false;
      while (low <= high) {
        const int32_t middle = (low + high) / 2;
        const int m = compare(d, key, cdict_record(d, middle));
        if (m < 0) high = middle - 1;
        else if (m > 0) low = middle + 1;
        else {
          equal = true;
          position = middle;
          break;
        }
      }
      if (equal && (d->flags & kCdictUnique) != 0) {
        replace = true;
      } else if (equal) {
        while (position < d->count && compare(d, key, cdict_record(d, position)) == 0) ++position;
      } else {
        // `low` ends at the first record above the key: for a, c, e and key d it ends at 2, in
        // front of e.
        position = low;
      }
    }
  }
  DataPage* page = nullptr;
  // Takes the first page with room. A record never spans pages, and the size check above ensures
  // it fits a new one.
  for (dlk_node* n = d->data_pages.first; n != nullptr; n = n->next)
    if (data_page_of(n)->used + size <= d->page_bytes) {
      page = data_page_of(n);
      break;
    }
  if (page == nullptr) {
    page = static_cast<DataPage*>(std::calloc(1, offsetof(DataPage, bytes) + static_cast<size_t>(d->page_bytes)));
    if (page == nullptr) return -1;
    dlk_link(&d->data_pages, &page->node, nullptr);
  }
  const Slot slot{page, page->used};
  std::memcpy(page->bytes + page->used, record, static_cast<size_t>(size));
  page->used += size;
  // Replacing only points the slot at the new bytes, so the count and other indexes stay the same.
  if (replace) {
    int32_t q = 0;
    IndexPage* p = page_of(d, position, &q);
    ring(d, p, q) = slot;
  } else {
    IndexPage* p = nullptr;
    int32_t q = 0;
    // page_of finds existing records only, so an append goes to the last index page directly.
    if (position == d->count) {
      p = d->index_pages.last != nullptr ? index_page_of(d->index_pages.last) : new_index_page(d, nullptr);
      if (p == nullptr) return -1;
      q = p->count;
    } else {
      p = page_of(d, position, &q);
    }
    if (!insert_slot(d, p, q, slot)) return -1;
    ++d->count;
  }
  d->modified = 1;
  return 0;
}

int cdict_delete(cdict* d, int32_t index) {
  int32_t q = 0;
  IndexPage* p = index >= 0 && index < d->count ? page_of(d, index, &q) : nullptr;
  if (p == nullptr) return 0;
  // Closes the gap within this page alone; later pages are not pulled forward. A page left empty
  // is freed.
  for (int32_t k = q; k + 1 < p->count; ++k) ring(d, p, k) = ring(d, p, k + 1);
  --p->count;
  if (p->count == 0) {
    dlk_unlink(&d->index_pages, &p->node);
    std::free(p);
  }
  --d->count;
  d->modified = 1;
  return 1;
}

namespace {

// The key as a NUL-ended copy (the caller's text is never written).
bool key_copy(const unsigned char* key, int32_t length, unsigned char* out, int32_t size) {
  // The length must leave room for the NUL, so the 1025-byte buffers of the callers take keys of
  // up to 1024 bytes.
  if (length < 0 || length >= size) return false;
  std::memcpy(out, key, static_cast<size_t>(length));
  out[length] = 0;
  return true;
}

// Binary search for the first record equal to `key`: its index, or -1 with
// `*high` the last record below the key (-1 when none is).
int32_t first_equal(const cdict* d, const unsigned char* key, int32_t* high) {
  int32_t low = 0;
  *high = d->count - 1;
  while (low <= *high) {
    const int32_t middle = (low + *high) / 2;
    const int c = compare(d, key, cdict_record(d, middle));
    if (c < 0) *high = middle - 1;
    else if (c > 0) low = middle + 1;
    else {
      // The search may hit any of several equal records, so it steps back to the first.
      int32_t at = middle;
      while (at > 0 && compare(d, key, cdict_record(d, at - 1)) == 0) --at;
      return at;
    }
  }
  return -1;
}

}  // namespace

int32_t cdict_find_first(const cdict* d, const unsigned char* keyText, int32_t length) {
  unsigned char key[1025];
  if (!key_copy(keyText, length, key, sizeof key)) return -1;
  int32_t high = 0;
  return first_equal(d, key, &high);
}

// Finds the key itself or else the longest record that is a prefix of it, answering the first
// among equal ones. For al, alma, almaba and key almafa, the scan starts at almaba, which shares 5
// of its 6 bytes, and stops at alma, index 1.
int32_t cdict_locate_first(const cdict* d, const unsigned char* keyText, int32_t length) {
  unsigned char key[1025];
  if (!key_copy(keyText, length, key, sizeof key)) return -1;
  int32_t high = 0;
  const int32_t equal = first_equal(d, key, &high);
  if (equal >= 0) return equal;
  for (int32_t at = high; at >= 0; --at) {
    const unsigned char* r = cdict_record(d, at);
    const int32_t n = static_cast<int32_t>(std::strlen(reinterpret_cast<const char*>(r)));
    const int32_t p = common_prefix(d, r, key);
    // In sorted order, once a record shares no first byte with the key, no earlier one can be a
    // non-empty prefix of it.
    if (p == 0) return -1;
    if (p == n) {
      while (at > 0 && common_prefix(d, cdict_record(d, at - 1), key) >= n) --at;
      return at;
    }
  }
  return -1;
}

// Counts by the charset's attributes up to the NUL; bytes marked neither small nor capital are not
// counted.
void letter_stat(const charset* set, const unsigned char* word, int32_t* initialCapital, int32_t* capitals,
                 int32_t* smallLetters) {
  *initialCapital = *capitals = *smallLetters = 0;
  for (int32_t i = 0; word[i] != 0; ++i) {
    const uint32_t a = set->attributes[word[i]];
    if ((a & kAtSmall) != 0) {
      ++*smallLetters;
    } else if ((a & kAtCapital) != 0) {
      ++*capitals;
      if (i == 0) *initialCapital = 1;
    }
  }
}

// Answers 0, or -2 when the file does not open, -7 for an overlong line, -4 for a read failure, or
// the parser's own negative code. Records parsed before an error stay in the dictionary.
int32_t user_list_load(cdict* d, const char* path, UserLineParser parse) {
  f_file* f = f_open(path, kFileText | kFileRead);
  if (f == nullptr) return -2;
  char line[130];
  int32_t rc = 0;
  while (f_gets(line, sizeof line, f) != nullptr) {
    size_t n = std::strlen(line);
    if (n > 0 && line[n - 1] == '\n') {
      line[--n] = 0;
    } else if (n >= 129) {
      rc = -7;
      break;
    }
    while (n > 0 && (line[n - 1] == ' ' || line[n - 1] == '\t')) line[--n] = 0;
    rc = parse(d, line);
    if (rc < 0) break;
    rc = 0;
  }
  // f_gets answers null at the end and on failure alike; `failed` tells them apart.
  if (rc == 0 && f->failed != 0) rc = -4;
  f_close(f);
  // A list that did not load whole is never written back over the file.
  d->modified = rc == 0 ? 0 : -1;
  return rc;
}

// Writes a whole new file beside the old one and then swaps names, so an error while writing
// leaves the old list in place. Both helper names change only the last character: user.lst gives
// user.ls} and user.ls{, in the same directory.
int32_t user_list_save(cdict* d, const char* path, UserLineWriter write) {
  const std::string name(path);
  if (name.empty()) return -3;
  std::string temporary = name, backup = name;
  temporary.back() = '}';
  backup.back() = '{';
  f_file* f = f_open(temporary.c_str(), kFileText | kFileCreate | kFileWrite);
  if (f == nullptr) return -3;
  char line[260];
  for (int32_t i = 0; write(d, i, line, sizeof line - 1) != 0; ++i) {
    if (f_puts(line, f) != 0 || f_putc_txt('\n', f) != 0) break;
  }
  // A failed put only ends the loop; the error shows here through `failed`. f_update must precede
  // fsync, which cannot see bytes still in the buffer.
  if (f->failed != 0 || f_update(f) != 0) {
    f_close(f);
    return -5;
  }
  if (fsync(f->fd) != 0 || f_close(f) != 0) return -5;
  struct stat st;
  if (stat(backup.c_str(), &st) == 0 && std::remove(backup.c_str()) != 0) return -12;
  if (stat(name.c_str(), &st) == 0) {
    if (std::rename(name.c_str(), backup.c_str()) != 0) return -13;
    if (std::rename(temporary.c_str(), name.c_str()) != 0) {
      // Puts the old list back under its name when the new one could not take it.
      std::rename(backup.c_str(), name.c_str());
      return -13;
    }
    std::remove(backup.c_str());
  } else {
    if (std::rename(temporary.c_str(), name.c_str()) != 0) return -13;
    std::remove(backup.c_str());
  }
  d->modified = 0;
  return 0;
}

}  // namespace lingu::hungarian
