// The two index files of one relation table. Every pair (l, r) is kept
// twice, in sorted-array integer indexes (IntegerIndex.h): the left-keys
// index holds (key l, value r), the right-keys index (key r, value l). The
// master table records their logical files under the table's name with the
// kinds 'LefF' and 'RigF'. Both files flush immediately: they are set so
// each time they are opened or created.
//
// The indexes are opened on first use and kept. Asked with an `exists`
// flag, a getter creates nothing and reports whether the index is there;
// without it, a missing index is created and recorded. One process-wide
// lock serialises the opening and creating of every relation table's
// files, so two threads never create the same file twice; the set's own
// lock guards its two kept references. Operations return 1 on success and
// 0 with the error raised.

#ifndef ID_PAIR_TABLE_FILES_H
#define ID_PAIR_TABLE_FILES_H

#include "CInterfacePtr.h"
#include "CXString.h"
#include "storage/CommonLocks.h"
#include "FourCharCode.h"
#include "IIntegerIndex.h"
#include "IMasterTable.h"
#include "IPhysicalFile.h"

class IProgress;

class CIDPairTableFiles {
 public:
  static constexpr unsigned kLeftKeys = "LefF"_4cc;
  static constexpr unsigned kRightKeys = "RigF"_4cc;

  // Takes references; nothing is opened.
  CIDPairTableFiles(IMasterTable* master, const CXString& table, ILogicalFileMgr* files);
  virtual ~CIDPairTableFiles();
  CIDPairTableFiles(const CIDPairTableFiles&) = delete;
  CIDPairTableFiles& operator=(const CIDPairTableFiles&) = delete;

  // The index with one reference for the caller. With `exists` nothing is
  // created: *exists tells whether the index is there, and *index is null
  // when it is not.
  int getLeftKeysIndex(IIntegerIndex** index, int* exists);
  int getRightKeysIndex(IIntegerIndex** index, int* exists);
  // Removes both indexes that the master table records, with their entries.
  int deleteAllFiles();
  // When both indexes exist: repairs the order of each, then adds every
  // mirror entry that one of them lacks, the right-keys index walked first.
  // Each of the two walks reports half of `budget` and stops once *canceled
  // is set (read from the progress object); it stops with 8068 when the
  // catalog file is closing.
  int repair(unsigned budget, IProgress* progress, int* canceled);

 private:
  int getCachedIndex(unsigned kind, CInterfacePtr<IIntegerIndex>& held, IIntegerIndex** index, int* exists);
  // Opens the index of `kind`, or creates and records it (unless `exists`
  // is given), and sets its file to flush immediately.
  int getIndexFile(unsigned kind, IIntegerIndex** index, int* exists);
  int bindIndexFile(unsigned kind, IIntegerIndex* index, int* exists);
  int deleteKind(unsigned kind, CInterfacePtr<IIntegerIndex>& held);
  // Adds to `target` the mirror of every entry of `source`, from the last.
  int completeMirror(IIntegerIndex* source, IIntegerIndex* target, IInterrupt* interrupt, double share,
                     IProgress* progress, int* canceled);

  CInterfacePtr<IMasterTable> m_master;
  CXString m_table;
  CInterfacePtr<IIntegerIndex> m_left;
  CInterfacePtr<IIntegerIndex> m_right;
  CCommonSimpleLock m_lock;
  CInterfacePtr<ILogicalFileMgr> m_files;
};

#endif  // ID_PAIR_TABLE_FILES_H
