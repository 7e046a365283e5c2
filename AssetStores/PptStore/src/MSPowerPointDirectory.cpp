// The persist directory (MSPowerPointDirectory.h). The edit chain carries
// no count of its own, so the walk remembers the edits and directory
// blocks it read: an edit met again ends it with failure, and a block met
// again is passed over, since its entries are already in the list ahead of
// anything it could add.

#include "MSPowerPointDirectory.h"

#include <new>
#include <set>

#include "CByteReader.h"
#include "PPTRecords.h"

int CMSPowerPointDirectory::initialize(IDataStream* document, unsigned currentEditOffset) {
  u64 size = 0;
  if (document->getSize(&size) != kcomSuccess) return 0;
  // Blocks that do not overlap hold at most one entry per 4 bytes of the
  // stream; more than that means blocks laid over one another.
  const u64 entryLimit = size / 4;
  std::set<unsigned> editsRead, blocksRead;
  bool newest = true;
  try {
    for (unsigned offset = currentEditOffset; offset != 0;) {
      if (!editsRead.insert(offset).second) return 0;
      tPPT_UserEditAtom edit;
      if (document->setPos(offset) != kcomSuccess || !readUserEditAtom(document, &edit)) return 0;
      if (newest) m_documentPersistId = edit.documentPersistIdRef;
      newest = false;
      if (blocksRead.insert(edit.persistDirectoryOffset).second) {
        std::vector<unsigned char> block;
        if (document->setPos(edit.persistDirectoryOffset) != kcomSuccess || !readDirectoryBlock(document, &block) ||
            !addBlock(block, entryLimit)) {
          return 0;
        }
      }
      offset = edit.previousEditOffset;
    }
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return 1;
}

int CMSPowerPointDirectory::addBlock(const std::vector<unsigned char>& block, u64 entryLimit) {
  CByteReader reader(block.data(), u64(block.size()));
  while (reader.left() >= 4) {
    const u32 word = reader.readLE32();
    const unsigned first = word & 0xFFFFF, count = word >> 20;
    for (unsigned i = 0; i < count && reader.left() >= 4; ++i) {
      if (m_entries.size() >= entryLimit) return 0;
      m_entries.push_back({first + i, reader.readLE32()});
    }
  }
  return 1;
}

int CMSPowerPointDirectory::getOffsetByRef(unsigned persistId, unsigned* offset) const {
  for (const tPPT_DirectoryEntry& entry : m_entries) {
    if (entry.persistId == persistId) {
      *offset = entry.offset;
      return 1;
    }
  }
  return 0;
}
