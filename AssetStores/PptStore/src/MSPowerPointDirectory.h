// CMSPowerPointDirectory: the persist directory of a binary PowerPoint
// document, which maps the persist identifiers of its objects (the
// document container, slides, masters, notes) to their offsets in the
// "PowerPoint Document" stream. Every save appends a user edit atom and a
// directory block of the objects it wrote; the edits form a chain from the
// newest, named by the current user atom, to the oldest.

#ifndef MS_POWERPOINT_DIRECTORY_H
#define MS_POWERPOINT_DIRECTORY_H

#include <vector>

#include "IDataStream.h"

struct tPPT_DirectoryEntry {
  unsigned persistId = 0;
  unsigned offset = 0;  // in "PowerPoint Document"
};

class CMSPowerPointDirectory {
 public:
  CMSPowerPointDirectory() = default;
  CMSPowerPointDirectory(const CMSPowerPointDirectory&) = delete;
  CMSPowerPointDirectory& operator=(const CMSPowerPointDirectory&) = delete;
  virtual ~CMSPowerPointDirectory() = default;

  // Walks the edit chain from the user edit atom at `currentEditOffset`,
  // taking the entries of the newest edit first; the document persist
  // identifier comes from the newest edit only. Fails on a failed read, an
  // edit chain that leads back to an edit already read, or directory blocks
  // that claim more entries than the stream could hold apart.
  // REQUIRES: called once.
  int initialize(IDataStream* document, unsigned currentEditOffset);
  // The offset of the newest entry of `persistId`; 0 when there is none.
  int getOffsetByRef(unsigned persistId, unsigned* offset) const;
  int getDocumentAtomOffset(unsigned* offset) const { return getOffsetByRef(m_documentPersistId, offset); }

  const std::vector<tPPT_DirectoryEntry>& entries() const { return m_entries; }

 private:
  int addBlock(const std::vector<unsigned char>& block, u64 entryLimit);

  std::vector<tPPT_DirectoryEntry> m_entries;
  unsigned m_documentPersistId = 0;
};

#endif  // MS_POWERPOINT_DIRECTORY_H
