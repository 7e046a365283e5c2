// CSCORMAssetAccess: one item of a SCORM package as an asset of its own: a
// resource of the manifest (no file of its own), a file a resource lists, a
// page of a pages group or a file a page shows. The item holds its record
// (ScormInfo.h), the package asset as its host and container, and, for an
// item with a path, the asset of its file inside the package (the entry),
// to which data, dates and file information go. Every item counts as a
// plain file; what it cannot do (delete, copy, move, parse, contain)
// answers 0x80000001. An item belongs to one caller at a time.

#ifndef SCORM_STORE_SCORM_ASSET_ACCESS_H
#define SCORM_STORE_SCORM_ASSET_ACCESS_H

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "CXString.h"
#include "IAssetAccess.h"
#include "ISCORMAssetAccess.h"
#include "ScormInfo.h"

class IArchiveAssetStore;

class CSCORMAssetAccess : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CSCORMAssetAccess();
  ~CSCORMAssetAccess() override;
  CSCORMAssetAccess(const CSCORMAssetAccess&) = delete;
  CSCORMAssetAccess& operator=(const CSCORMAssetAccess&) = delete;
  void OnFinalRelease() override;

  // A new item of the package `host` from `info`, handed out as
  // IAssetAccess; 1, or 0 when it cannot be made (error 1000 when memory
  // runs short). `archive` opens the paths of a ZIP package.
  static int createInstance(IAssetAccess* host, const CSCORMInfo& info, IArchiveAssetStore* archive,
                            IAssetAccess** out);
  // The same from a path and a kind, with an empty identifier.
  static int createInstance(IAssetAccess* host, const unsigned short* path, tSCORMType kind,
                            IArchiveAssetStore* archive, IAssetAccess** out);

  // Keeps the host, the record classified by its extension and, for a
  // record with a path, the file at that path in the package; 0 when the
  // host is missing or the file cannot be opened.
  int initialize(IAssetAccess* host, const CSCORMInfo& info, IArchiveAssetStore* archive);

  // ---- IAssetAccess, IAssetAccess2, IAssetAccessInAsset
  // The whole package-relative path; the original name without one.
  tResultCode getNameInContainer(unsigned short** name);
  // The path's last name, else the identifier, else the module's string 200.
  tResultCode getAssetOriginalName(unsigned short** name);
  // The entry's dates, else the package's.
  tResultCode getAssetDates(unsigned* created, unsigned* modified);
  // An item of the same path in the same package (the package decides).
  // 0x80000008, `same` untouched, for another path or any failure.
  tResultCode isSameAsset(IAssetAccess* other, int* same);
  // The package.
  tResultCode getHostAssetAccess(IAssetAccess** host);

  // ---- ISCORMAssetAccess
  tResultCode getIdentifier(CXString* identifier);
  tResultCode getLocalPath(unsigned short** path);
  tResultCode getType(tSCORMType* type);
  tResultCode getInfo(CSCORMInfo* info);

  ORVAN_BEGIN_INTERFACE_PART(IAssetAccess, IAssetAccess)
  tResultCode getNameInContainer(unsigned short** name) override;
  tResultCode getMacFileInfo(unsigned short** type, unsigned short** creator) override;
  tResultCode getFileNameExtension(unsigned short** extension) override;
  tResultCode deleteAsset() override;
  tResultCode getContainer(IAssetAccess** container) override;
  int hasDataStream() override;
  tResultCode getDataStream(int mode, IDataStream** stream) override;
  tResultCode openAssetParser(IAssetParser** parser) override;
  tResultCode createRelatedAsset(_GUID relation, int interactive, IAssetAccess* model, IAssetAccess** created) override;
  tResultCode isSameAsset(IAssetAccess* other, int* same) override;
  tResultCode copyFrom(IAssetAccess* source) override;
  tResultCode getRsrcStream(int mode, IDataStream** stream) override;
  tResultCode getAssetDates(unsigned int* created, unsigned int* modified) override;
  tResultCode showInContainer() override;
  tResultCode findRelatedAssetByName(_GUID relation, unsigned short* name, IAssetAccess* hint,
                                     IAssetAccess** related) override;
  ORVAN_END_INTERFACE_PART(IAssetAccess)

  ORVAN_BEGIN_INTERFACE_PART(IAssetAccess2, IAssetAccess2)
  tResultCode getAssetOriginalName(unsigned short** name) override;
  tResultCode moveFrom(IAssetAccess* source) override;
  ORVAN_END_INTERFACE_PART(IAssetAccess2)

  ORVAN_BEGIN_INTERFACE_PART(IAssetAccessInAsset, IAssetAccessInAsset)
  tResultCode getHostAssetAccess(IAssetAccess** host) override;
  ORVAN_END_INTERFACE_PART(IAssetAccessInAsset)

  ORVAN_BEGIN_INTERFACE_PART(ISCORMAssetAccess, ISCORMAssetAccess)
  tResultCode getIdentifier(CXString* identifier) override;
  tResultCode getLocalPath(unsigned short** path) override;
  tResultCode getType(tSCORMType* type) override;
  tResultCode getInfo(CSCORMInfo* info) override;
  ORVAN_END_INTERFACE_PART(ISCORMAssetAccess)

 private:
  CSCORMInfo m_info;
  CInterfacePtr<IAssetAccess> m_entry;
  CInterfacePtr<IAssetAccess> m_host;
  bool m_needsRefresh = true;
};

#endif  // SCORM_STORE_SCORM_ASSET_ACCESS_H
