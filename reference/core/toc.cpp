/*
 * Keeps the table of contents as a flat list in which a node's subtree follows it directly, and
 * turns the caller's codes into a bitmap of selected entries. REtocbuild checks the nodes and
 * stores them in the shared state, REtocini gives a handle its codes and bitmap window, REtocsel
 * combines the node sets, and REtoclix tests entries against the result until REtocstp drops it.
 * In a bitmap, entry n is bit n % 8 of byte n / 8. Stored bitmaps are raw or run-coded, and
 * move_decompress unpacks the latter.
 */
#include "reference/core/toc.h"

#include <algorithm>
#include <cstring>

#include "engine/support/byte_order.h"
#include "reference/core/handle_state.h"
#include "reference/core/toc_listing.h"

namespace lingu::reference {

namespace {

// REtocbuild refuses levels from 20 up, so the deepest possible parent, at level 18, opens frame
// 20 and the walk in REtocsel just fits.
constexpr int kMaxFrames = 20;

bool has_children(const std::vector<TocNode>& nodes, size_t count, size_t i) {
  return i + 1 < count && nodes[i + 1].level > nodes[i].level;
}

// End (exclusive) of node i's subtree.
size_t subtree_end(const std::vector<TocNode>& nodes, size_t count, size_t i) {
  // Levels 0, 1, 2, 2, 1 give node 1 the end 4, the first later node that is not deeper.
  size_t j = i + 1;
  while (j < count && nodes[j].level > nodes[i].level) ++j;
  return j;
}

// Both ends are included; numbers beyond the bitmap are dropped.
void set_bits(std::vector<uint8_t>& bitmap, uint32_t first, uint32_t last) {
  for (uint32_t n = first; n <= last && n / 8 < bitmap.size(); ++n)
    bitmap[n / 8] |= static_cast<uint8_t>(1u << (n % 8));
}

// The low three bits pick the operation: 0 adds the set, 2 keeps what both have, 6 takes the set
// away, and other values change nothing. `from` must be at least as long as `into`.
void combine(std::vector<uint8_t>& into, const std::vector<uint8_t>& from, uint8_t code) {
  switch (code & 7) {
    case 0:
      for (size_t i = 0; i < into.size(); ++i) into[i] |= from[i];
      break;
    case 2:
      for (size_t i = 0; i < into.size(); ++i) into[i] &= from[i];
      break;
    case 6:
      for (size_t i = 0; i < into.size(); ++i) into[i] &= static_cast<uint8_t>(~from[i]);
      break;
    default:
      break;
  }
}

// The stored bytes of a node's bitmap: in memory, or through the handle's
// window. False when they cannot be read.
bool node_bytes(const RE_rdb* rdb, RE_vdb* vdb, const TocNode& node, const uint8_t** bytes,
                uint32_t* length) {
  uint32_t offset = node.bitmapOffset - 1;
  if (rdb->bitmapWindow == 0) {
    *bytes = rdb->bitmaps.data() + offset;
    *length = node.storedLength;
    return true;
  }
  // The window buffer is reused when it already covers the wanted bytes. The returned pointer
  // therefore holds only until the next call that reloads it.
  uint32_t want = std::min(node.storedLength, rdb->bitmapWindow);
  if (!vdb->windowValid || offset < vdb->windowOffset ||
      offset + want > vdb->windowOffset + vdb->windowFill) {
    uint32_t got = 0;
    // Marked invalid before the read, so that a failed read which overwrote part of the buffer is
    // not taken for good data later.
    vdb->windowValid = false;
    if (SLSeek(vdb->file, rdb->bitmapsFileOffset + offset, 0) != 0 ||
        SLHRead(vdb->file, want, vdb->window.data(), &got) != 0 || got != want)
      return false;
    vdb->windowOffset = offset;
    vdb->windowFill = want;
    vdb->windowValid = true;
  }
  *bytes = vdb->window.data() + (offset - vdb->windowOffset);
  *length = want;
  return true;
}

// The entry set of a terminal node into `work` (cleared first).
bool entry_set(const RE_rdb* rdb, RE_vdb* vdb, const TocNode& node, std::vector<uint8_t>& work) {
  std::fill(work.begin(), work.end(), 0);
  if (node.bitmapOffset == 0) {
    set_bits(work, node.first, node.last);
    return true;
  }
  const uint8_t* bytes = nullptr;
  uint32_t length = 0;
  if (!node_bytes(rdb, vdb, node, &bytes, &length)) return false;
  // A stored bitmap starts at the byte holding the node's first entry, not at bit 0 of that entry.
  // For entries 20 to 35 begin is 2 and a raw bitmap has 35 / 8 - 2 + 1 = 3 bytes. REtocbuild's
  // range check keeps begin inside `work`.
  uint32_t begin = node.first / 8;
  if (node.bitmapOffset - 1 < rdb->tocThreshold) {
    uint32_t n = std::min<uint32_t>(node.last / 8 - begin + 1, length);
    n = std::min<uint32_t>(n, static_cast<uint32_t>(work.size() - begin));
    memcpy(work.data() + begin, bytes, n);
  } else {
    move_decompress(work.data() + begin, static_cast<uint32_t>(work.size() - begin), bytes, length);
  }
  return true;
}

// One open parent in REtocsel's walk: the index range of its subtree, the scan position, and the
// set gathered from its children so far.
struct Frame {
  size_t node;        // the node that opened it (unused for the first)
  uint8_t code;
  uint8_t level;      // level of its children
  int phase;
  size_t begin, end;
  size_t cursor;
  std::vector<uint8_t> accumulator;
};

// Orders the children of one frame: intersections first, then unions, then subtractions. Bit 0x08
// moves a subtraction among the unions, in node order. Sets A, B, C with codes 0, 6, 0 give (A or
// C) without B; with codes 0, 14, 0 they give (A without B) or C. Code 4 is not taken at all.
bool takes_in_phase(uint8_t code, int phase) {
  uint8_t low = code & 7;
  if (low == 4) return false;
  switch (phase) {
    case 0: return low == 2;
    case 1: return low != 2 && (low == 0 || (code & 0x08));
    default: return low == 6 && !(code & 0x08);
  }
}

}  // namespace

// Needs entryCount, bitmapsSize and tocThreshold to be set already, since the rows are checked
// against them. The nodes are built in a local list and swapped in at the end, so a refused table
// leaves the state's nodes as they were.
bool REtocbuild(RE_rdb* rdb, const std::vector<unsigned char>& rows, uint16_t count,
                uint32_t parameter) {
  size_t rowBytes = parameter == 18 ? 18 : 16;
  if (count == 0 || rows.size() < size_t{count} * rowBytes) return false;
  std::vector<TocNode> nodes;
  for (size_t i = 0; i < count; ++i) {
    const unsigned char* p = rows.data() + i * rowBytes;
    TocNode n{};
    n.id = read_be16(p);
    if (rowBytes == 18) {
      n.level = p[2];
      n.flags = p[3];
      n.first = read_be32(p + 4);
      n.last = read_be32(p + 8);
      n.next = read_be16(p + 12);
      n.bitmapOffset = read_be32(p + 14);
    } else {
      // The 16-byte row has no bitmap field; its nodes keep offset 0 and stand for their whole
      // entry range.
      n.level = p[3];
      n.flags = p[5];
      n.first = read_be32(p + 6);
      n.last = read_be32(p + 10);
      n.next = read_be16(p + 14);
    }
    nodes.push_back(n);
  }
  // A tree: node 0 the root at level 0, every other node deeper, no node more
  // than one level below its predecessor, no deeper than the walk's frames.
  uint32_t entries = static_cast<uint32_t>(rdb->entryCount);
  for (size_t i = 0; i < count; ++i) {
    TocNode& n = nodes[i];
    if ((i == 0) != (n.level == 0) || n.level >= kMaxFrames) return false;
    if (i > 0 && n.level > nodes[i - 1].level + 1) return false;
    if (n.next > count || n.first > n.last || n.last > entries) return false;
    if (n.bitmapOffset != 0 && n.bitmapOffset - 1 >= rdb->bitmapsSize) return false;
  }
  if (rdb->tocThreshold > rdb->bitmapsSize) return false;
  // Stored lengths: to the next node with a bitmap (raw nodes count only raw
  // ones), else to the threshold (raw) or the end of the bitmaps (coded).
  for (size_t i = 0; i < count; ++i) {
    TocNode& n = nodes[i];
    if (n.bitmapOffset == 0) continue;
    uint32_t offset = n.bitmapOffset - 1;
    bool raw = offset < rdb->tocThreshold;
    uint32_t end = raw ? rdb->tocThreshold : rdb->bitmapsSize;
    // With threshold 100 and 160 bitmap bytes, nodes at offsets 0, 40, 100 and 130 get the lengths
    // 40, 60, 30 and 30. A coded node followed by a raw one ends before it starts and is refused
    // below.
    for (size_t j = i + 1; j < count; ++j) {
      if (nodes[j].bitmapOffset == 0) continue;
      uint32_t other = nodes[j].bitmapOffset - 1;
      if (raw && other >= rdb->tocThreshold) continue;
      end = other;
      break;
    }
    if (end < offset) return false;
    n.storedLength = end - offset;
    // A raw bitmap must hold every byte of its range.
    if (raw && n.storedLength < n.last / 8 - n.first / 8 + 1) return false;
  }
  nodes.push_back(TocNode{});  // the zero node after the last
  rdb->tocNodes.swap(nodes);
  rdb->tocCount = count;
  return true;
}

// Resets the handle's and the block's selection first, so a database without a table of contents
// simply counts as fully selected.
int32_t REtocini(RE_rdb* rdb, RE_vdb* vdb, RE_db_blk* block) {
  block->selectableCount = 0;
  block->selectable = nullptr;
  block->codes = nullptr;
  block->codesStamp = 0;
  block->selection = nullptr;
  vdb->currentSelection = nullptr;
  vdb->allSelected = true;
  vdb->listing = nullptr;
  if (rdb->tocCount == 0) return kReOk;
  // The list of flagged nodes is built by the first handle and shared by later ones; the block
  // points straight into it, so it must not change while a handle is open.
  if (!rdb->selectableBuilt) {
    for (size_t i = 0; i < rdb->tocCount; ++i)
      if (rdb->tocNodes[i].flags != 0)
        rdb->selectable.push_back(RE_toc_item{rdb->tocNodes[i].id, rdb->tocNodes[i].level});
    rdb->selectableBuilt = true;
  }
  if (!rdb->selectable.empty()) {
    // One code per selectable node, all starting at 0, which means union. The stamp ties the codes
    // to this database, and REtocsel refuses any other.
    vdb->codes.assign(rdb->selectable.size(), 0);
    block->selectableCount = static_cast<uint16_t>(rdb->selectable.size());
    block->selectable = rdb->selectable.data();
    block->codes = vdb->codes.data();
    block->codesStamp = rdb->stamp;
  }
  // The window is filled from offset 0 in advance; if that fails, the codes and the selectable
  // list are withdrawn again.
  if (rdb->bitmapWindow != 0) {
    vdb->window.assign(rdb->bitmapWindow, 0);
    uint32_t got = 0;
    if (SLSeek(vdb->file, rdb->bitmapsFileOffset, 0) != 0 ||
        SLHRead(vdb->file, rdb->bitmapWindow, vdb->window.data(), &got) != 0 ||
        got != rdb->bitmapWindow) {
      vdb->window.clear();
      vdb->codes.clear();
      block->selectableCount = 0;
      block->selectable = nullptr;
      block->codes = nullptr;
      REErrAPI(block->err, kReError, kErrMemory, kModTocList);
      return kReError;
    }
    vdb->windowOffset = 0;
    vdb->windowFill = rdb->bitmapWindow;
    vdb->windowValid = true;
  }
  return kReOk;
}

// Rewrites the codes into a walkable form, walks the tree frame by frame and publishes the
// resulting bitmap. The error exits drop the previous selection, which leaves all entries
// selected.
int32_t REtocsel(RE_rdb* rdb, RE_vdb* vdb, RE_db_blk* block) {
  RE_err_rec* err = block->err;
  auto no_selection = [&]() {
    vdb->selectionBitmap.clear();
    vdb->currentSelection = nullptr;
    vdb->allSelected = true;
    block->selection = nullptr;
  };
  auto fail = [&](int16_t internal) {
    REErrSet(err, kReError, internal, kModSelection);
    REErrAPI(err, kReError, kErrSelection, kModSelection);
    no_selection();
    return kReError;
  };
  if (block->codesStamp != rdb->stamp ||
      (block->callerMap != nullptr && block->callerMap->stamp != rdb->stamp)) {
    REErrAPI(err, kReError, kErrStamp, kModSelection);
    no_selection();
    return kReError;
  }
  if (block->codes == nullptr) {
    REErrAPI(err, kReError, kErrNoBuffer, kModSelection);
    no_selection();
    return kReError;
  }
  if (rdb->tocCount == 0) {
    REErrAPI(err, kReWarning, kWarnNoToc, kModSelection);
    return kReWarning;
  }
  std::vector<TocNode>& nodes = rdb->tocNodes;
  const size_t count = rdb->tocCount;
  // Flags 0x20 take node 0's (whose own 0x20 becomes 0x30 first).
  if (nodes[0].flags == 0x20) nodes[0].flags = 0x30;
  for (size_t i = 1; i < count; ++i)
    if (nodes[i].flags == 0x20) nodes[i].flags = nodes[0].flags;
  // The caller's codes cover flagged nodes only, in node order; the others keep 0. With flags
  // 0x30, 0, 0x30 the codes 0, 2 spread to 0, 0, 2.
  std::vector<uint8_t> code(count, 0);
  for (size_t i = 0, s = 0; i < count; ++i)
    if (nodes[i].flags != 0 && s < block->selectableCount) code[i] = block->codes[s++];
  // Entries count from 1 and bit 0 belongs to none, hence the extra byte: 16 entries need 3 bytes,
  // as entry 16 is bit 0 of byte 2.
  const size_t bytes = static_cast<size_t>(rdb->entryCount) / 8 + 1;
  std::vector<uint8_t> work(bytes, 0);
  std::vector<uint8_t> visited(count, 0);
  vdb->selectionBitmap.assign(bytes, 0);

  for (size_t i = 0; i < count; ++i)
    if (code[i] & 0x01) code[i] = 4;
  // Code bit 0x10 without 0x08 overrides the codes below the node: its unflagged direct children
  // still count as unions, and everything else in the subtree is left out.
  for (size_t i = 0; i < count; ++i) {
    if ((code[i] & 0x10) && !(code[i] & 0x08)) {
      size_t end = subtree_end(nodes, count, i);
      for (size_t j = i + 1; j < end; ++j)
        code[j] = nodes[j].level == nodes[i].level + 1 && nodes[j].flags == 0 ? 0 : 4;
    }
  }
  for (size_t i = 0; i < count; ++i) {
    if ((code[i] & 7) != 4) continue;
    size_t end = subtree_end(nodes, count, i);
    for (size_t j = i + 1; j < end; ++j) visited[j] = 1;
  }
  // Checked after the overrides, so a code already replaced by 4 can no longer cause a refusal.
  // Mask 0x22 catches intersection and subtraction as well as bit 0x20.
  for (size_t i = 0; i < count; ++i) {
    uint8_t f = nodes[i].flags;
    if (((f & 0x01) && (code[i] & 0x22)) || ((f & 0x08) && (code[i] & 0x20)))
      return fail(kErrCodeRefused);
  }

  // The walk.
  std::vector<Frame> frames;
  frames.reserve(kMaxFrames);
  // The first frame has no node of its own; its only child is the root at level 0. It borrows the
  // selection bitmap as its accumulator, and the swap after the walk returns it.
  frames.push_back(Frame{0, 0, 0, 0, 0, count, 0, {}});
  frames.back().accumulator.swap(vdb->selectionBitmap);
  auto open_frame = [&](Frame& f) {
    // An intersection needs a full set to start from, since cutting down an empty one would always
    // stay empty. Without such a child the accumulator starts as it is, all zero.
    for (size_t j = f.begin; j < f.end; ++j)
      if (nodes[j].level == f.level && !visited[j] && (code[j] & 7) == 2) {
        std::fill(f.accumulator.begin(), f.accumulator.end(), 0xFF);
        break;
      }
    f.phase = 0;
    f.cursor = f.begin;
  };
  open_frame(frames.back());
  while (!frames.empty()) {
    Frame& f = frames.back();
    // The next child of this frame in the current phase.
    size_t child = count;
    // Each phase scans the children again from the beginning; `visited` keeps one from being taken
    // twice.
    while (f.phase < 3) {
      while (f.cursor < f.end) {
        size_t j = f.cursor++;
        if (nodes[j].level == f.level && !visited[j] && takes_in_phase(code[j], f.phase)) {
          child = j;
          break;
        }
      }
      if (child != count) break;
      ++f.phase;
      f.cursor = f.begin;
    }
    if (child == count) {
      if (frames.size() == 1) break;
      // All children are done: the frame is moved out before the pop destroys it, then its set
      // joins the parent's under the code of the node that opened it.
      Frame done = std::move(frames.back());
      frames.pop_back();
      combine(frames.back().accumulator, done.accumulator, done.code);
      continue;
    }
    visited[child] = 1;
    const TocNode& node = nodes[child];
    if (!has_children(nodes, count, child)) {
      if (node.flags == 0 && (f.code & 7) == 4) continue;
      if (!entry_set(rdb, vdb, node, work)) return fail(kErrWalk);
      combine(f.accumulator, work, code[child]);
      continue;
    }
    // Entries before the first child belong to the node itself. For a node from 10 whose first
    // child starts at 14, entries 10 to 13 go into the enclosing frame's set here.
    if (node.bitmapOffset == 0 && nodes[child + 1].first > node.first) {
      std::fill(work.begin(), work.end(), 0);
      set_bits(work, node.first, nodes[child + 1].first - 1);
      combine(f.accumulator, work, code[child]);
    }
    if (frames.size() >= kMaxFrames) return fail(kErrWalk);
    Frame next{child, code[child], static_cast<uint8_t>(node.level + 1), 0, child + 1,
               subtree_end(nodes, count, child), 0, std::vector<uint8_t>(bytes, 0)};
    frames.push_back(std::move(next));
    open_frame(frames.back());
  }
  vdb->selectionBitmap.swap(frames.front().accumulator);
  std::vector<uint8_t>& result = vdb->selectionBitmap;
  result[0] |= 1;
  // The caller's bitmap can only narrow the result; it is read for entryCount / 8 + 1 bytes.
  if (block->callerMap != nullptr && block->callerMap->bitmap != nullptr)
    for (size_t i = 0; i < bytes; ++i) result[i] &= block->callerMap->bitmap[i];
  // Only bits 1 to entryCount are tested, since a 0xFF start may leave bits set beyond them. A
  // full result, or a database with no entries, is kept as "no selection" without a bitmap.
  bool every = true;
  for (uint32_t n = 1; n <= static_cast<uint32_t>(rdb->entryCount) && every; ++n)
    every = (result[n / 8] >> (n % 8)) & 1;
  if (every) {
    no_selection();
    return kReOk;
  }
  result[0] &= static_cast<uint8_t>(~1u);
  // Both pointers lead into the handle's own vector and hold until the next REtocsel or REtocstp
  // for this handle.
  vdb->currentSelection = result.data();
  vdb->allSelected = false;
  block->selection = result.data();
  return kReOk;
}

// 0 when the entry is selected or no selection is active, 1 when it is left out or lies beyond the
// bitmap.
int32_t REtoclix(const RE_vdb* vdb, uint32_t entry) {
  if (vdb->allSelected || vdb->currentSelection == nullptr) return 0;
  if (entry / 8 >= vdb->selectionBitmap.size()) return 1;
  return (vdb->currentSelection[entry / 8] >> (entry % 8)) & 1 ? 0 : 1;
}

// Finds the deepest node holding the entry, climbs to the nearest flagged one and writes its
// position among the selectable nodes to `path`. Without a table of contents it returns 0 and
// leaves `path` untouched.
int32_t REtoctop(const RE_rdb* rdb, RE_vdb* vdb, uint32_t entry, uint16_t* path, RE_err_rec* err) {
  (void)vdb;
  const size_t count = rdb->tocCount;
  if (count == 0) return kReOk;
  if (path == nullptr) {
    REErrSet(err, kReError, kErrNoBuffer, kModTocPath);
    return kReError;
  }
  if (entry < 1 || entry > static_cast<uint32_t>(rdb->entryCount)) {
    REErrSet(err, kReError, kErrEntryNumber, kModTocPath);
    return kReError;
  }
  const std::vector<TocNode>& nodes = rdb->tocNodes;
  // The cheap range test comes first, so a bitmap is unpacked only for nodes that could hold the
  // entry.
  auto contains = [&](const TocNode& n) {
    if (entry < n.first || entry > n.last) return false;
    if (n.bitmapOffset == 0) return true;
    std::vector<uint8_t> work(static_cast<size_t>(rdb->entryCount) / 8 + 1, 0);
    if (!entry_set(rdb, vdb, n, work)) return false;
    return ((work[entry / 8] >> (entry % 8)) & 1) != 0;
  };
  size_t candidate = count;
  size_t i = 1;
  while (i < count) {
    const TocNode& n = nodes[i];
    // Once a node matches, only its subtree can refine the answer; the first node outside ends the
    // search.
    if (candidate != count && n.level <= nodes[candidate].level) break;
    bool terminal = !has_children(nodes, count, i);
    if (n.bitmapOffset == 0 || terminal) {
      if (contains(n)) {
        candidate = i;
        ++i;
        continue;
      }
      if (!terminal) {
        // A parent without a bitmap that misses the entry is passed over with its whole subtree.
        // The next line forces a step forward even if the stored `next` points back.
        size_t skip = n.next != 0 ? n.next : subtree_end(nodes, count, i);
        i = skip > i ? skip : i + 1;
        continue;
      }
    }
    ++i;
  }
  while (candidate != count && candidate > 0 && nodes[candidate].flags == 0) {
    // Walks back to the parent, the nearest earlier node with a lower level: with levels 0, 1, 2,
    // 2, node 3 leads to node 1.
    size_t j = candidate;
    while (j > 0 && nodes[j - 1].level >= nodes[candidate].level) --j;
    candidate = j > 0 ? j - 1 : count;
  }
  if (candidate == count || nodes[candidate].flags == 0) {
    REErrSet(err, kReWarning, kWarnTocPath, kModTocPath);
    return kReError;
  }
  if (rdb->selectable.size() == count) {
    *path = static_cast<uint16_t>(candidate);
    return kReOk;
  }
  // Counts the flagged nodes before the candidate: flags 1, 0, 1, 1 and candidate 3 give 2.
  uint16_t position = 0;
  for (size_t j = 0; j < candidate; ++j)
    if (nodes[j].flags != 0) ++position;
  *path = position;
  return kReOk;
}

// With `whole` 1 it empties the shared tables that blocks point into, so handles must be done with
// them; otherwise it clears one handle and its block together, leaving no pointer into the emptied
// vectors.
int32_t REtocstp(RE_rdb* rdb, RE_vdb* vdb, RE_db_blk* block, int whole) {
  if (whole == 1) {
    if (rdb != nullptr) {
      rdb->tocNodes.clear();
      rdb->tocCount = 0;
      rdb->selectable.clear();
      rdb->selectableBuilt = false;
      rdb->bitmaps.clear();
    }
    return kReOk;
  }
  if (vdb != nullptr) {
    REtoclstFree(vdb);
    vdb->codes.clear();
    vdb->selectionBitmap.clear();
    vdb->window.clear();
    vdb->currentSelection = nullptr;
    vdb->allSelected = true;
    vdb->windowValid = false;
  }
  if (block != nullptr) {
    block->selectableCount = 0;
    block->selectable = nullptr;
    block->codes = nullptr;
    block->codesStamp = 0;
    block->selection = nullptr;
  }
  return kReOk;
}

}  // namespace lingu::reference

// Packs eight codes into two masks, the first code in the highest bit. Code 1 sets the bit in
// both, code 2 only in the second: 1, 2 and six zeros give 0x80 and 0xC0. Null gives two zero
// masks.
void RESetIndexFilter(uint8_t filter[2], const uint8_t* codes) {
  filter[0] = filter[1] = 0;
  if (codes == nullptr) return;
  for (int i = 0; i < 8; ++i) {
    uint8_t bit = static_cast<uint8_t>(1u << (7 - i));
    if (codes[i] == 1) {
      filter[0] |= bit;
      filter[1] |= bit;
    } else if (codes[i] == 2) {
      filter[1] |= bit;
    }
  }
}

// The position counts from 1, so that 0 can mean none: bytes 0, 0, 5 give 3.
uint32_t find_first_true_byte(const uint8_t* bytes, uint32_t length) {
  for (uint32_t i = 0; i < length; ++i)
    if (bytes[i] != 0) return i + 1;
  return 0;
}

// Also counted from 1, which makes the result the length without trailing zero bytes.
uint32_t find_last_true_byte(const uint8_t* bytes, uint32_t length) {
  for (uint32_t i = length; i > 0; --i)
    if (bytes[i - 1] != 0) return i;
  return 0;
}

// The top two bits of a control byte give the kind and the low six the count. C2 05 11 43 82
// unpacks to 05 11 00 00 00 FF FF and returns 7. A 0 means empty or damaged input, and bytes
// written before the damage stay in `out`.
uint32_t move_decompress(uint8_t* out, uint32_t capacity, const uint8_t* in, uint32_t length) {
  uint32_t produced = 0;
  uint32_t at = 0;
  while (at < length) {
    uint8_t control = in[at++];
    uint32_t n = control & 0x3F;
    if (produced + n > capacity) return 0;
    switch (control >> 6) {
      case 3:
        if (n > length - at) return 0;  // the literal bytes must be there
        memcpy(out + produced, in + at, n);
        at += n;
        break;
      case 2: memset(out + produced, 0xFF, n); break;
      case 1: memset(out + produced, 0x00, n); break;
      default: return 0;
    }
    produced += n;
  }
  return produced;
}

// The reverse of move_decompress: 05 00 00 11 00 00 00 becomes C4 05 00 00 11 43. Returns 0 for
// input that is empty, longer than 65535 or does not fit the capacity.
uint32_t move_compress(uint8_t* out, uint32_t capacity, const uint8_t* in, uint32_t length) {
  if (length > 65535) return 0;
  uint32_t written = 0;
  uint32_t i = 0;
  auto put = [&](uint8_t byte) {
    if (written >= capacity) return false;
    out[written++] = byte;
    return true;
  };
  // Length of the run of 0x00 or 0xFF at `at`, up to 63 (0 for other bytes).
  auto run_at = [&](uint32_t at) -> uint32_t {
    if (in[at] != 0x00 && in[at] != 0xFF) return 0;
    uint32_t n = 1;
    while (n < 63 && at + n < length && in[at + n] == in[at]) ++n;
    return n;
  };
  while (i < length) {
    uint32_t run = run_at(i);
    // A run of two stays in the literals, because coding it and starting a new literal block would
    // cost two control bytes. Longer runs split at 63: 100 zeros become 7F 65.
    if (run >= 3) {
      uint32_t n = run;
      if (!put(static_cast<uint8_t>((in[i] == 0xFF ? 0x80 : 0x40) | n))) return 0;
      i += n;
      continue;
    }
    uint32_t start = i, n = 0;
    // The first byte here never starts a run of three, so the literal block takes at least one
    // byte and the outer loop always advances.
    while (i < length && n < 63 && run_at(i) < 3) {
      ++i;
      ++n;
    }
    if (!put(static_cast<uint8_t>(0xC0 | n))) return 0;
    for (uint32_t k = 0; k < n; ++k)
      if (!put(in[start + k])) return 0;
  }
  return written;
}
