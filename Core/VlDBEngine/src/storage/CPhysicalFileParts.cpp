// The physical file's interface parts and class factory (CPhysicalFile.h):
// each part operation forwards to the class operation of the same name.

#include "storage/CPhysicalFile.h"

// Exposes one physical file object through five COM-style interfaces and registers its class for
// creation. A call on a part reaches a forwarding method generated from an operation list or
// written out singly; it recovers the enclosing object as pThis, runs the class operation with the
// same arguments and turns its answer into a result code with comResultOf. The parts add no state
// or locking of their own, so behaviour is changed in the class operation. The transaction calls
// and isTempFile of IPhysicalFile are written by hand because they do not follow that pattern.
ORVAN_BEGIN_INTERFACE_MAP(CPhysicalFile, COrvanTarget)
ORVAN_INTERFACE_PART(CPhysicalFile, IID_IPhysicalFile, IPhysicalFile)
ORVAN_INTERFACE_PART(CPhysicalFile, IID_IFileCache, IFileCache)
ORVAN_INTERFACE_PART(CPhysicalFile, IID_IInterrupt, IInterrupt)
ORVAN_INTERFACE_PART(CPhysicalFile, IID_ILogicalFileMgr, ILogicalFileMgr)
ORVAN_INTERFACE_PART(CPhysicalFile, IID_IHeldBackWrites, IHeldBackWrites)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CPhysicalFile, IPhysicalFile)
ORVAN_IMPLEMENT_IUNKNOWN(CPhysicalFile, IFileCache)
ORVAN_IMPLEMENT_IUNKNOWN(CPhysicalFile, IInterrupt)
ORVAN_IMPLEMENT_IUNKNOWN(CPhysicalFile, ILogicalFileMgr)
ORVAN_IMPLEMENT_IUNKNOWN(CPhysicalFile, IHeldBackWrites)
ORVAN_IMPLEMENT_CREATABLE(CPhysicalFile, CLSID_CPhysicalFile, "Orvan.vle.PhysicalFile.1",
                          "Velmora database engine physical file")

#define CPHYSICAL_FILE_FORWARD(Part, name, parameters, arguments) \
  tResultCode CPhysicalFile::X##Part::name parameters {           \
    ORVAN_METHOD_PROLOGUE(CPhysicalFile, Part);                   \
    return comResultOf(pThis->name arguments);                    \
  }
#define CPHYSICAL_FILE_FORWARD_PHYSICAL(...) CPHYSICAL_FILE_FORWARD(IPhysicalFile, __VA_ARGS__)
#define CPHYSICAL_FILE_FORWARD_CACHE(...) CPHYSICAL_FILE_FORWARD(IFileCache, __VA_ARGS__)
#define CPHYSICAL_FILE_FORWARD_MANAGER(...) CPHYSICAL_FILE_FORWARD(ILogicalFileMgr, __VA_ARGS__)
CPHYSICAL_FILE_OPERATIONS(CPHYSICAL_FILE_FORWARD_PHYSICAL)
CFILE_CACHE_OPERATIONS(CPHYSICAL_FILE_FORWARD_CACHE)
CLOGICAL_FILE_MGR_OPERATIONS(CPHYSICAL_FILE_FORWARD_MANAGER)
CPHYSICAL_FILE_FORWARD(IInterrupt, checkNotInterrupted, (), ())
CPHYSICAL_FILE_FORWARD(IHeldBackWrites, holdUntilUnlock, (CHeldBackWrite * write), (write))
CPHYSICAL_FILE_FORWARD(IHeldBackWrites, forget, (CHeldBackWrite * write), (write))
CPHYSICAL_FILE_FORWARD(IHeldBackWrites, writeHeldBackOf, (int lf), (lf))
#undef CPHYSICAL_FILE_FORWARD_MANAGER
#undef CPHYSICAL_FILE_FORWARD_CACHE
#undef CPHYSICAL_FILE_FORWARD_PHYSICAL
#undef CPHYSICAL_FILE_FORWARD

tResultCode CPhysicalFile::XIPhysicalFile::beginTransaction() { return kcomSuccess; }

// Like beginTransaction, it answers success without recovering the object, so neither call changes
// any state.
tResultCode CPhysicalFile::XIPhysicalFile::endTransaction() { return kcomSuccess; }

// The answer itself, not a result code.
tResultCode CPhysicalFile::XIPhysicalFile::isTempFile() {
  ORVAN_METHOD_PROLOGUE(CPhysicalFile, IPhysicalFile);
  // Does not go through comResultOf, which would turn the flag into a success or failure code.
  return tResultCode(pThis->isTempFile());
}
