// CZipContainer: a folder inside a ZIP archive as an asset, so that the
// container chain of an entry (entry, its folder, the folder's folder) can
// be walked and named like folders of a file system. A folder is only a
// prefix of entry names: ZIP folder entries are never listed. The container
// holds the archive object (ZipArchive.h) and asks it for the entries
// inside. Immutable once made.

#ifndef ZIP_CONTAINER_H
#define ZIP_CONTAINER_H

#include <string>

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "CXString.h"
#include "IArchive.h"
#include "IAssetAccess.h"

class CZipContainer : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CZipContainer();
  ~CZipContainer() override;
  CZipContainer(const CZipContainer&) = delete;
  CZipContainer& operator=(const CZipContainer&) = delete;

  // The container of the folder `path` (stored bytes, no trailing "/";
  // empty for the top level), handed out as IAssetAccess. Success flag.
  static int createZipContainer(IArchive* archive, const char* path, tMultiByteEncoding encoding, IAssetAccess** out);

  // Success flag: 0 when the archive answers no IAssetAccess.
  virtual int initialize(IArchive* archive, const char* path, tMultiByteEncoding encoding);

  // The last component of the folder path.
  virtual tResultCode getNameInContainer(u16** name);
  // The folder above; 1 and none for the top level.
  virtual tResultCode getContainer(IAssetAccess** container);
  // Records error 507: a folder has no data.
  virtual tResultCode getDataStream(int mode, IDataStream** stream);
  // The entry `name` inside this folder, through the archive.
  virtual tResultCode findRelatedAssetByName(_GUID relation, unsigned short* name, IAssetAccess* hint,
                                             IAssetAccess** related);
  virtual tResultCode createRelatedAsset(_GUID relation, int interactive, IAssetAccess* model, IAssetAccess** created);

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

 private:
  CInterfacePtr<IAssetAccess> m_archive;
  std::string m_path;
  tMultiByteEncoding m_encoding = 10437;
};

#endif  // ZIP_CONTAINER_H
