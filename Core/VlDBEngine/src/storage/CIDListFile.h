// CIDListFile: what the two record-ID lists kept in a logical file share
// (FileIDList.h, UnsortedFileIDList.h): a component object that is a
// structure in a logical file (CAbstractFile.h), its header
// (CIDListFileHeader.h), the count and the reading of IDs by position, and
// the removal of its logical file at the last release when asked for.
//
// Results: 1 on success, 0 with the error raised. Until open or create
// succeeded the list has no header and its operations raise 8020.

#ifndef CID_LIST_FILE_H
#define CID_LIST_FILE_H

#include "storage/CAbstractFile.h"
#include "storage/CIDListFileHeader.h"
#include "COrvanTarget.h"

class CIDListFile : public COrvanTarget, public CAbstractFile {
 public:
  // Removes the logical file when asked to, then destroys the list.
  void OnFinalRelease() override;

  // A fresh header, written; the list is in host byte order afterwards.
  int initialWrite() override;
  // Reads and checks the header; a list that fails it stays unbound.
  int initialRead() override;
  // The logical file goes at the last release.
  int removeOnRelease();
  int isRemovedOnRelease() const { return m_removeOnRelease; }

  int countIDs(int* count);
  // A negative start raises 8010; a start at or past the end gives none.
  int getIDs(int start, int maxCount, int* ids, int* gotCount);

 protected:
  // `magic`: the list kind's; with `otherOrder`, a list stored in the other
  // byte order is read as well.
  CIDListFile(u32 magic, bool otherOrder);
  ~CIDListFile() override;

  int requireHeader() const;

  CIDListFileHeader m_header;

 private:
  const u32 m_magic;
  const bool m_otherOrder;
  int m_hasHeader = 0;
  int m_removeOnRelease = 0;
};

#endif  // CID_LIST_FILE_H
