// CStructStorage: a storage of a compound file. The root owns the file's
// tables and directory; a sub-storage reaches them through its parent's
// internal storage, which it keeps alive, as every stream it opens keeps
// the root alive. The root's own directory and mini stream do not hold the
// root, so no reference cycle needs breaking: the last release of any of
// them frees everything.

#ifndef STRUCT_STORAGE_H
#define STRUCT_STORAGE_H

#include <memory>

#include "AllocationTable.h"
#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "IAssetAccess.h"
#include "IInternalStorage.h"
#include "IStructPropertySetStorage.h"
#include "IStructStorage.h"
#include "StructDirectory.h"

class CStructStorage final : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()

 public:
  // A root storage over `file` (the data stream of `host`, which may be
  // null), writing a new empty file first when `mode` has the create bit.
  // Hands out the storage with one reference; 0 or 0x80000008.
  static tResultCode openRoot(IDataStream* file, IAssetAccess* host, u32 mode, IStructStorage** storage);

  ~CStructStorage() override;

  tResultCode query(const _GUID& iid, void** out);

  tResultCode openStream(const unsigned short* name, u32 mode, IDataStream** stream);
  tResultCode openStorage(const unsigned short* name, IStructStorage** storage);
  tResultCode setClass(const _GUID& clsid);
  tResultCode stat(CStatStg* stat);
  // The property set `fmtid`, read-only: 0x80000001 for a set this library
  // does not know or one kept as a storage, 0x80000008 when its stream is
  // missing or holds no section of that set.
  tResultCode openPropertySet(const _GUID& fmtid, IUnknown** set);
  tResultCode getHostAsset(IAssetAccess** asset);

  tResultCode getBat(unsigned size, CBAT** table);
  tResultCode getMainBat(CBAT** table);
  tResultCode getSmallBat(CBAT** table);
  tResultCode getDirectory(CStructDirectory** directory);

  ORVAN_BEGIN_INTERFACE_PART(IStructStorage, IStructStorage)
  tResultCode createStream(const unsigned short*, unsigned, unsigned, unsigned, IDataStream**) override;
  tResultCode openStream(const unsigned short* name, void*, unsigned mode, unsigned, IDataStream** stream) override;
  tResultCode createStorage(const unsigned short*, unsigned, unsigned, unsigned, IStructStorage**) override;
  tResultCode openStorage(const unsigned short* name, IStructStorage*, unsigned, unsigned short**, unsigned,
                          IStructStorage** storage) override;
  tResultCode copyTo(unsigned, const _GUID*, unsigned short**, IStructStorage*) override;
  tResultCode moveElementTo(const unsigned short*, IStructStorage*, const unsigned short*, unsigned) override;
  tResultCode commit(unsigned) override;
  tResultCode revert() override;
  tResultCode enumElements(unsigned, void*, unsigned, IUnknown**) override;
  tResultCode destroyElement(const unsigned short*) override;
  tResultCode renameElement(const unsigned short*, const unsigned short*) override;
  tResultCode setElementTimes(const unsigned short*, const tSST_Filetime*, const tSST_Filetime*,
                              const tSST_Filetime*) override;
  tResultCode setClass(const _GUID& clsid) override;
  tResultCode setStateBits(unsigned, unsigned) override;
  tResultCode stat(CStatStg* stat, unsigned flags) override;
  tResultCode getHostAsset(IAssetAccess** asset) override;
  ORVAN_END_INTERFACE_PART(IStructStorage)

  ORVAN_BEGIN_INTERFACE_PART(IInternalStorage, IInternalStorage)
  tResultCode getBat(unsigned size, CBAT** table) override;
  tResultCode getMainBat(CBAT** table) override;
  tResultCode getSmallBat(CBAT** table) override;
  tResultCode getDirectory(CStructDirectory** directory) override;
  ORVAN_END_INTERFACE_PART(IInternalStorage)

  ORVAN_BEGIN_INTERFACE_PART(IStructPropertySetStorage, IStructPropertySetStorage)
  tResultCode create(const _GUID&, const _GUID*, unsigned, unsigned, IUnknown**) override;
  tResultCode open(const _GUID& fmtid, unsigned mode, IUnknown** storage) override;
  tResultCode del(const _GUID&) override;
  tResultCode enumerate(IUnknown**) override;
  ORVAN_END_INTERFACE_PART(IStructPropertySetStorage)

 private:
  CStructStorage();
  int initializeRoot(IDataStream* file, u32 mode);
  CStructDirectory* directory();
  IStructStorage* handOut();

  CInterfacePtr<IAssetAccess> m_host;
  CInterfacePtr<IInternalStorage> m_parent;
  u32 m_directoryIndex = 0;
  CBAT m_mainTable;
  // Declared after the table they read through, so that they go first.
  std::unique_ptr<CBAT> m_miniTable;
  CInterfacePtr<IDataStream> m_miniStream;
  std::unique_ptr<CStructDirectory> m_directory;
  u32 m_miniStreamCutoff = 0;
  u32 m_mode = 0;
};

#endif  // STRUCT_STORAGE_H
