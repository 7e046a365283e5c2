// The test-only compound-file writer (CompoundFileBuilder.h).

#include "CompoundFileBuilder.h"

#include <algorithm>
#include <cstring>

#include "ummBytes.h"

namespace {

// Markers in the sector table: an unused sector, the end of a chain, a sector of the table itself,
// and a sector that lists further table sectors. kFree also means "no entry" in the directory's
// sibling and child links.
constexpr u32 kFree = 0xFFFFFFFF, kEnd = 0xFFFFFFFE, kTable = 0xFFFFFFFD, kDifat = 0xFFFFFFFC;
// Streams shorter than kCutoff are packed into the mini stream in 64-byte units; one of exactly
// 4096 bytes already gets sectors of its own.
constexpr u32 kCutoff = 4096, kMiniSize = 64;

// Rounds up: 65 bytes in units of 64 take 2 blocks, and 0 bytes take none.
u32 blocks(u64 bytes, u32 size) { return u32((bytes + size - 1) / size); }

void put32(std::string& file, u64 at, u32 value) { ummWriteLE32(reinterpret_cast<u8*>(&file[at]), value); }
void put16(std::string& file, u64 at, u16 value) { ummWriteLE16(reinterpret_cast<u8*>(&file[at]), value); }

// The directory's order: shorter names first, then by UTF-16 units.
bool before(const CompoundNode* a, const CompoundNode* b) {
  // Length decides before content, so "b" comes before "aa".
  if (a->name.size() != b->name.size()) return a->name.size() < b->name.size();
  return a->name < b->name;
}

}  // namespace

CompoundNode compoundStream(const std::u16string& name, std::string data) {
  CompoundNode node;
  node.name = name;
  node.data = std::move(data);
  return node;
}

CompoundNode compoundStorage(const std::u16string& name, std::vector<CompoundNode> children) {
  CompoundNode node;
  node.name = name;
  node.type = 1;
  node.children = std::move(children);
  return node;
}

// Adds the children depth first and links siblings through `right` alone; the first in order
// becomes the parent's child. With storage "A" holding "x", and a stream "BB", the entries are A =
// 1, x = 2, BB = 3, and A.right is 3. The entries keep pointers to the nodes, so the tree must
// outlive them unchanged.
void CompoundFileBuilder::flatten(const std::vector<CompoundNode>& children, u32 parent) {
  std::vector<const CompoundNode*> sorted;
  for (const CompoundNode& child : children) sorted.push_back(&child);
  std::sort(sorted.begin(), sorted.end(), before);
  u32 previous = kFree;
  for (const CompoundNode* node : sorted) {
    // Links go through indexes, because adding entries, here or in the recursive call, can move
    // the whole vector.
    const u32 index = u32(m_entries.size());
    m_entries.push_back({node, index});
    if (previous == kFree)
      m_entries[parent].child = index;
    else
      m_entries[previous].right = index;
    previous = index;
    if (node->type == 1) flatten(node->children, index);
  }
}

// Takes the first free table entry and the ones right after it, so each chain is contiguous. For 3
// sectors from entry 5 it writes 6, 7 and the marker. An empty chain uses no entry and starts at
// kEnd. The table must already be large enough.
u32 CompoundFileBuilder::chain(u32 count, u32 marker) {
  if (count == 0) return kEnd;
  const u32 start = u32(std::find(m_table.begin(), m_table.end(), kFree) - m_table.begin());
  for (u32 i = 0; i < count; ++i) m_table[start + i] = i + 1 < count ? start + i + 1 : marker;
  return start;
}

std::string CompoundFileBuilder::build(const std::vector<CompoundNode>& children) {
  // The builder keeps its own copy, since the entries point into it and indexOf reads names
  // through them after the caller's vector may be gone.
  m_tree = children;
  m_entries = {{nullptr, 0}};
  flatten(m_tree, 0);
  const u32 size = sectorSize();
  // The mini stream and its table.
  std::string mini;
  std::vector<u32> miniTable;
  u32 mainSectors = 0;
  for (Entry& entry : m_entries) {
    if (!entry.node || entry.node->type != 2) continue;
    entry.size = u32(entry.node->data.size());
    if (entry.size == 0) continue;
    if (entry.size >= kCutoff) {
      mainSectors += blocks(entry.size, size);
      continue;
    }
    // Counted in mini sectors, not bytes. A 100-byte stream takes 2 of them and is padded to 128
    // bytes, so the next one starts 2 further on. Empty streams never get here and keep kEnd as
    // their start.
    entry.start = u32(mini.size() / kMiniSize);
    const u32 count = blocks(entry.size, kMiniSize);
    for (u32 i = 0; i < count; ++i) miniTable.push_back(i + 1 < count ? entry.start + i + 1 : kEnd);
    mini += entry.node->data;
    mini.resize(size_t(entry.start + count) * kMiniSize, '\0');
  }
  const u32 directorySectors = blocks(u64(m_entries.size()) * 128, size);
  const u32 miniTableSectors = blocks(u64(miniTable.size()) * 4, size);
  const u32 miniSectors = blocks(mini.size(), size);
  const u32 dataSectors = directorySectors + miniTableSectors + miniSectors + mainSectors;
  u32 tables = 0, difats = 0;
  // The table must also describe its own sectors and the listing sectors, so the counts are
  // repeated until they settle. With 512-byte sectors and 128 data sectors, 1 table sector is not
  // enough for 129 entries; 2 cover 130. The header lists the first 109 table sectors, and only
  // more than that need listing sectors.
  for (;;) {
    const u32 nextTables = blocks(u64(dataSectors + tables + difats), size / 4);
    const u32 nextDifats = nextTables > 109 ? blocks(nextTables - 109, size / 4 - 1) : 0;
    if (nextTables == tables && nextDifats == difats) break;
    tables = nextTables;
    difats = nextDifats;
  }
  m_table.assign(size_t(tables) * (size / 4), kFree);
  m_tableSectors.clear();
  for (u32 i = 0; i < tables; ++i) m_tableSectors.push_back(i), m_table[i] = kTable;
  for (u32 i = 0; i < difats; ++i) m_table[tables + i] = kDifat;
  // The order of these calls fixes the layout: table sectors, listing sectors, directory, mini
  // table, mini stream, then the large streams. Together they use up exactly dataSectors entries.
  m_firstDirectory = chain(directorySectors, kEnd);
  const u32 firstMiniTable = chain(miniTableSectors, kEnd);
  // The root entry's start and size describe the mini stream.
  m_entries[0].start = chain(miniSectors, kEnd);
  m_entries[0].size = u32(mini.size());
  // The root has no node and is passed over here, even when the mini stream it describes has
  // reached the cutoff size.
  for (Entry& entry : m_entries)
    if (entry.node && entry.size >= kCutoff) entry.start = chain(blocks(entry.size, size), kEnd);

  std::string file(size_t(sectorOffset(tables + difats + dataSectors)), 0);
  const u8 signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::memcpy(file.data(), signature, sizeof signature);
  put16(file, 24, 0x3E);
  put16(file, 26, m_shift == 9 ? 3 : 4);
  put16(file, 28, 0xFFFE);
  put16(file, 30, u16(m_shift));
  put16(file, 32, 6);
  put32(file, 44, tables);
  put32(file, 48, m_firstDirectory);
  put32(file, 56, kCutoff);
  put32(file, 60, firstMiniTable);
  put32(file, 64, miniTableSectors);
  put32(file, 68, difats ? tables : kEnd);
  put32(file, 72, difats);
  for (u32 i = 0; i < 109; ++i) put32(file, 76 + i * 4, i < tables ? i : kFree);
  // Each listing sector ends with the number of the next one, which leaves 127 places in 512
  // bytes. The first then covers table sectors 109 to 235 and the second starts at 236.
  for (u32 d = 0; d < difats; ++d) {
    const u64 at = sectorOffset(tables + d);
    const u32 per = size / 4 - 1;
    for (u32 i = 0; i < per; ++i) {
      const u32 table = 109 + d * per + i;
      put32(file, at + i * 4, table < tables ? table : kFree);
    }
    put32(file, at + per * 4, d + 1 < difats ? tables + d + 1 : kEnd);
  }
  for (u32 i = 0; i < m_table.size(); ++i) put32(file, tableEntryOffset(i), m_table[i]);
  // Runs over every slot of the directory's sectors, not just the used ones. Three entries in a
  // 512-byte sector leave a fourth slot, which gets empty links and keeps type 0.
  for (u32 i = 0; i < directorySectors * size / 128; ++i) {
    const u64 at = entryOffset(i);
    put32(file, at + 68, kFree), put32(file, at + 72, kFree), put32(file, at + 76, kFree);
    if (i >= m_entries.size()) continue;
    const Entry& entry = m_entries[i];
    const std::u16string name = entry.node ? entry.node->name : u"Root Entry";
    for (size_t c = 0; c < name.size() && c < 31; ++c) put16(file, at + c * 2, name[c]);
    // The length is in bytes and includes the closing zero: "Root Entry" gives 22.
    put16(file, at + 64, u16((name.size() + 1) * 2));
    file[at + 66] = char(entry.node ? entry.node->type : 5);
    put32(file, at + 68, entry.left), put32(file, at + 72, entry.right), put32(file, at + 76, entry.child);
    if (entry.node) std::memcpy(&file[at + 80], &entry.node->clsid, 16);
    // The low halves of the two time fields differ from entry to entry; index 1 gets 0x22222222
    // and 0x22222223.
    put32(file, at + 100, 0x11111111u * (i + 1)), put32(file, at + 108, 0x22222222u + i);
    put32(file, at + 116, entry.start), put32(file, at + 120, entry.size);
  }
  for (u32 i = 0; i < miniTable.size(); ++i) put32(file, sectorOffset(firstMiniTable) + i * 4, miniTable[i]);
  // With an empty mini stream the root's start is kEnd, which is no sector, so there must be no
  // copy.
  if (!mini.empty()) std::memcpy(&file[sectorOffset(m_entries[0].start)], mini.data(), mini.size());
  for (const Entry& entry : m_entries) {
    if (!entry.node || entry.size < kCutoff) continue;
    // One copy is enough only because chain() hands out neighbouring sectors.
    std::memcpy(&file[sectorOffset(entry.start)], entry.node->data.data(), entry.size);
  }
  return file;
}

// With 512-byte sectors a table sector holds 128 entries, so entry 130 is the third one, byte 8,
// of table sector 1.
u64 CompoundFileBuilder::tableEntryOffset(u32 n) const {
  const u32 per = sectorSize() / 4;
  return sectorOffset(m_tableSectors[n / per]) + u64(n % per) * 4;
}

// Only for streams of at least kCutoff bytes is this a sector number; for shorter ones it counts
// mini sectors. An unknown name gives the root's start.
u32 CompoundFileBuilder::startOf(const std::u16string& name) const { return m_entries[indexOf(name)].start; }

// Storages are not told apart: the first entry with the name wins, in the order flatten() added
// them. The 0 for "not found" is also the root's index.
u32 CompoundFileBuilder::indexOf(const std::u16string& name) const {
  for (const Entry& entry : m_entries)
    if (entry.node && entry.node->name == name) return entry.index;
  return 0;
}
