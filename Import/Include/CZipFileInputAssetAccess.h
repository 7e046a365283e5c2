// CZipFileInputAssetAccess: a local file presented as an asset that is
// named by its path relative to a base folder, so that a packer building a
// ZIP archive (the backup of the configuration folder) names the entry
// "sub/name.xml" rather than "name.xml".
//
// The wrapper answers IAssetAccess and IAssetAccess2 itself: both name
// operations give the relative name, showInContainer does nothing, moveFrom
// goes to the file's own IAssetAccess2. Every other operation is the file
// access's, its result reported as 0 when the file answered a value that is
// not negative and as 0x80000008 otherwise; hasDataStream, an answer rather
// than a result, is passed on as the file gives it. Any other interface is
// asked of the file access, so its file interfaces (IUnixFileAssetAccess
// with the full path) stay reachable. Live wrappers keep the class library
// loaded.

#ifndef C_ZIP_FILE_INPUT_ASSET_ACCESS_H
#define C_ZIP_FILE_INPUT_ASSET_ACCESS_H

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "CXString.h"
#include "IAssetAccess.h"

class CZipFileInputAssetAccess : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // The wrapper of the file at `path`, made by the asset-store manager of
  // the local session's default environment, named relative to `basePath`
  // (the folder, with or without a closing '/'). A path outside the base,
  // and a relative name that would be empty, absolute or climb with "..",
  // give the file's own name instead. 1 with the wrapper's IAssetAccess
  // (one reference), or 0: error 1000 when memory runs out, the manager's
  // error when the file access cannot be made.
  static int newObject(CXString& path, const CXString& basePath, IAssetAccess** out);
  // The name under which the wrapper of `path` presents the file.
  static CXString relativeName(const CXString& path, const CXString& basePath);

  ORVAN_BEGIN_INTERFACE_PART(IAssetAccess, IAssetAccess)
  tResultCode getNameInContainer(unsigned short** name) override;
  tResultCode getMacFileInfo(unsigned short** type, unsigned short** creator) override;
  tResultCode getFileNameExtension(unsigned short** extension) override;
  tResultCode deleteAsset() override;
  tResultCode getContainer(IAssetAccess** container) override;
  int hasDataStream() override;
  tResultCode getDataStream(int mode, IDataStream** stream) override;
  tResultCode openAssetParser(IAssetParser** parser) override;
  tResultCode createRelatedAsset(_GUID relation, int interactive, IAssetAccess* model, IAssetAccess** out) override;
  tResultCode isSameAsset(IAssetAccess* other, int* same) override;
  tResultCode copyFrom(IAssetAccess* source) override;
  tResultCode getRsrcStream(int mode, IDataStream** stream) override;
  tResultCode getAssetDates(unsigned int* created, unsigned int* modified) override;
  tResultCode showInContainer() override;
  tResultCode findRelatedAssetByName(_GUID relation, unsigned short* name, IAssetAccess* hint,
                                     IAssetAccess** out) override;
  ORVAN_END_INTERFACE_PART(IAssetAccess)
  ORVAN_BEGIN_INTERFACE_PART(IAssetAccess2, IAssetAccess2)
  tResultCode getAssetOriginalName(unsigned short** name) override;
  tResultCode moveFrom(IAssetAccess* source) override;
  ORVAN_END_INTERFACE_PART(IAssetAccess2)

 private:
  CZipFileInputAssetAccess(IAssetAccess* file, const CXString& name);
  ~CZipFileInputAssetAccess() override;
  void OnFinalRelease() override;

  tResultCode queryInterface(const _GUID& iid, void** out);
  tResultCode copyName(unsigned short** name) const;

  CInterfacePtr<IAssetAccess> m_file;
  const CXString m_name;
};

#endif  // C_ZIP_FILE_INPUT_ASSET_ACCESS_H
