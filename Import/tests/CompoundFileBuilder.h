// A test-only writer of compound files that lays the container's records
// down byte by byte: any sector size with either header-area size, mini and
// main streams, extra allocation blocks, and a directory whose sibling
// trees are chains in the directory's own order. Tests damage what it
// writes through the positions it reports.

#ifndef IMPORT_TESTS_COMPOUND_FILE_BUILDER_H
#define IMPORT_TESTS_COMPOUND_FILE_BUILDER_H

#include <string>
#include <vector>

#include "OrvanGUID.h"
#include "OrvanTypes.h"

struct CompoundNode {
  std::u16string name;
  u8 type = 2;  // 1 storage, 2 stream
  std::string data;
  std::vector<CompoundNode> children;
  _GUID clsid{};
};

CompoundNode compoundStream(const std::u16string& name, std::string data);
CompoundNode compoundStorage(const std::u16string& name, std::vector<CompoundNode> children);

class CompoundFileBuilder {
 public:
  // `base` is the header area's size: 512, or the sector size.
  explicit CompoundFileBuilder(u32 sectorShift = 9, u32 base = 512) : m_shift(sectorShift), m_base(base) {}

  // The file of a root whose children are `children`.
  std::string build(const std::vector<CompoundNode>& children);

  u32 sectorSize() const { return 1u << m_shift; }
  // Where sector `n` starts in the file.
  u64 sectorOffset(u32 n) const { return m_base + u64(n) * sectorSize(); }
  // Where table entry `n` lies in the file.
  u64 tableEntryOffset(u32 n) const;
  // Where directory entry `n` lies (the directory is contiguous).
  u64 entryOffset(u32 n) const { return sectorOffset(m_firstDirectory) + u64(n) * 128; }
  u32 firstDirectorySector() const { return m_firstDirectory; }
  u32 tableSectorCount() const { return u32(m_tableSectors.size()); }
  // The first sector of the main-table stream named `name`.
  u32 startOf(const std::u16string& name) const;
  // The directory index of the entry named `name`.
  u32 indexOf(const std::u16string& name) const;

 private:
  struct Entry {
    const CompoundNode* node;
    u32 index, left = 0xFFFFFFFF, right = 0xFFFFFFFF, child = 0xFFFFFFFF, start = 0xFFFFFFFE, size = 0;
  };
  void flatten(const std::vector<CompoundNode>& children, u32 parent);
  u32 chain(u32 count, u32 marker);

  u32 m_shift, m_base;
  // The tree of the last build, which the entries point into.
  std::vector<CompoundNode> m_tree;
  std::vector<Entry> m_entries;
  std::vector<u32> m_table;
  std::vector<u32> m_tableSectors;
  u32 m_firstDirectory = 0;
};

#endif  // IMPORT_TESTS_COMPOUND_FILE_BUILDER_H
