// CFilterAssetFile: an asset as a file of the file system, for the
// libraries and programs a filter runs that read files by their path: the
// file behind the asset, or, when copies are allowed, a temporary copy
// that the filter's services make (CFilterModule::getAssetAsFile) and this
// object deletes when it goes. One operation's object, on its stack.

#ifndef FILTER_ASSET_FILE_H
#define FILTER_ASSET_FILE_H

#include "CInterfacePtr.h"
#include "FilterModule.h"
#include "IAssetAccess.h"
#include "osFileSpec.h"
#include "uerErrors.h"

class CFilterAssetFile {
 public:
  CFilterAssetFile(CFilterModule& filter, IAssetAccess* asset, bool allowCopy)
      : m_ok(asset &&
             filter.getAssetAsFile(asset, allowCopy ? 1 : 0, &m_isTemporary, &m_path, &m_file) == kcomSuccess) {}
  ~CFilterAssetFile() {
    if (!m_isTemporary || !m_file) return;
    CuerSilentScope silent;
    m_file->deleteAsset();
  }
  CFilterAssetFile(const CFilterAssetFile&) = delete;
  CFilterAssetFile& operator=(const CFilterAssetFile&) = delete;

  // Whether there is a file.
  bool ok() const { return m_ok; }
  // REQUIRES: ok().
  const osFileSpec& path() const { return m_path; }

 private:
  int m_isTemporary = 0;
  osFileSpec m_path;
  CInterfacePtr<IAssetAccess> m_file;
  const bool m_ok;
};

#endif  // FILTER_ASSET_FILE_H
