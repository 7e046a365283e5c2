// CTempFile: the engine's temporary file (ITempFile.h). It owns a physical
// file of the temporary kind (CPhysicalFile.h: no journal, never flushed for
// durability, removed when closed) and creates the scratch structures in it:
// stored record-ID lists, the B-tree integer and 64-bit indexes, the string
// index, the sorted-array real index and 32-bit arrays. Each structure gets a
// logical file of its own and removes it at its last release, also after
// the temporary file itself is gone.
//
// The temporary file of a login (createSessionTempFile) holds at most the
// number of structures that the setting "MaxTemporaryFilesPerLogin" allows,
// so that one client cannot fill it up to the physical file's own limit of
// logical files, whose error tells nothing of what to do; past its bound a
// new structure is refused with error 8072, which names it.
//
// Class operations return 1 on success and 0 with the error raised; a file
// that was never initialised fails every operation without an error. The
// lock operations are those of the physical file. The free-space cache of
// checkTempSpace is not locked: concurrent checks may both ask the system.

#ifndef CTEMP_FILE_H
#define CTEMP_FILE_H

#include <functional>

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "IPhysicalFile.h"
#include "ITempFile.h"

class CPhysicalFile;
class IFileRef;

// What the temporary file takes from outside: the clock and the free space
// of a volume. Tests put in their own.
struct tTempFileEnvironment {
  // Seconds of the precise clock.
  std::function<double()> now;
  // The free bytes of the volume of `file` (IFileRef::getDiskSpace). 1, or
  // 0 with the error raised.
  std::function<int(IFileRef* file, unsigned* bytes)> diskSpace;
};

// The process's own: the precise clock and the file reference's answer.
tTempFileEnvironment defaultTempFileEnvironment();

class CTempFile : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // A request that the cached free space answers must leave at least this
  // much known free, and the answer must be at most this old (seconds).
  static constexpr unsigned kSpareBytes = 0x400000;
  static constexpr double kSpaceCheckInterval = 1.0;
  // The least worst-case growth, and what a smaller figure is raised to.
  static constexpr unsigned kLeastGrowth = 0x100000;
  static constexpr unsigned kDefaultGrowth = 0x200000;

  // With one reference for the caller; not usable before initialize.
  explicit CTempFile(const tTempFileEnvironment& environment = defaultTempFileEnvironment());
  // Closes the temporary physical file.
  ~CTempFile() override;

  // Makes the temporary physical file: a new unique file of the temporary
  // kind. 1000 without memory, 8016 when it does not answer its interfaces.
  int initialize();
  // Bounds the structures held at once (those made and not yet released;
  // lists kept for reuse do not count). 0: no bound (the default).
  void setStructureLimit(unsigned most) { m_structureLimit = most; }

  int createIDListFile(IIDList** list);
  int createUnsortedIDListFile(IUnsortedIDList** list);
  int createIntegerIndexFile(IIntegerIndex** index);
  int createLongIntegerIndexFile(ILongIntegerIndex** index);
  int createStringIndexFile(IStringIndex** index);
  int createRealIndexFile(IRealIndex** index);
  int createInt32ArrayFile(CFileInt32Array** array);
  // The free space is asked of the system unless the last answer is at most
  // one second old, left at least 4 MiB and covers `bytes`; a negative
  // count stands for the worst-case growth. 2017 when the room is missing.
  int checkTempSpace(int bytes);
  int readLock();
  int readUnlock();
  int writeLock();
  int writeUnlock(int success, const char* sourceFile, int line);

  // The manager of the temporary physical file, without a reference added
  // (null before initialize).
  ILogicalFileMgr* peekLogicalFileMgr() { return m_manager; }

#define CTEMPFILE_DECLARE_PART_OPERATION(name, parameters, arguments) tResultCode name parameters override;
  ORVAN_BEGIN_INTERFACE_PART(ITempFile, ITempFile)
  ITEMPFILE_OPERATIONS(CTEMPFILE_DECLARE_PART_OPERATION)
  ORVAN_END_INTERFACE_PART(ITempFile)
#undef CTEMPFILE_DECLARE_PART_OPERATION

 private:
  // Both interfaces of the physical file are there (silently 0 otherwise).
  int isReady() const { return m_physical && m_manager; }
  // Ready, and room under the bound for one more structure (error 8072
  // otherwise).
  int mayAddStructure();
  // The growth the file may still need: its logical files × the page size,
  // at least 2 MiB when that is below 1 MiB. 0 when the count is not known.
  int getWorstCaseGrowth(unsigned* bytes);
  // A structure of class Object in a new logical file, marked
  // remove-on-release, handed out as its interface `iid`.
  template <class Object, class Interface>
  int createStructure(const _GUID& iid, Interface** out);

  const tTempFileEnvironment m_environment;
  CInterfacePtr<IPhysicalFile> m_physical;
  CInterfacePtr<ILogicalFileMgr> m_manager;
  // The object behind m_physical, for the count of its pooled lists.
  CPhysicalFile* m_file = nullptr;
  unsigned m_structureLimit = 0;
  int m_ownLogicalFiles = 0;  // those of the empty file
  unsigned m_freeDiskSpace = 0;
  double m_lastSpaceCheck = 0;
};

// Makes and initialises a temporary file and hands out its ITempFile (as
// the session context's creator of temporary files expects). 1, or 0 with
// the error raised and nothing handed out.
int createTempFile(IUnknown** tempFile);
// The same for the temporary file of a login, bounded by the setting
// "MaxTemporaryFilesPerLogin".
int createSessionTempFile(IUnknown** tempFile);

#endif  // CTEMP_FILE_H
