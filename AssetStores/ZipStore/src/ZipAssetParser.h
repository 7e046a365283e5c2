// CZipAssetParser: the entries of one archive (ZipArchive.h) as the asset
// store manager walks them, each with the relation ID_AssetRelationContains.
// Entries whose name begins with "." (Macintosh companions, hidden files)
// are passed over; the walk ends at the first entry that cannot be handed
// out (an encrypted one where the archive ignores them).

#ifndef ZIP_ASSET_PARSER_H
#define ZIP_ASSET_PARSER_H

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "IArchive.h"
#include "IAssetAccess.h"

class CZipAssetParser : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CZipAssetParser();
  ~CZipAssetParser() override;
  CZipAssetParser(const CZipAssetParser&) = delete;
  CZipAssetParser& operator=(const CZipAssetParser&) = delete;

  // Keeps the archive and takes its entry count.
  virtual tResultCode initialize(IArchive* archive);
  // The next entry access (decrypted where the store has a key), 0; 1 when
  // there is none further, and from then on.
  virtual tResultCode getNextRelatedAsset(IAssetAccess** asset, _GUID* relation);

  ORVAN_BEGIN_INTERFACE_PART(IAssetParser, IAssetParser)
  tResultCode getNextRelatedAsset(IAssetAccess** asset, _GUID* relation) override;
  ORVAN_END_INTERFACE_PART(IAssetParser)

 private:
  CInterfacePtr<IArchive> m_archive;
  u64 m_count = 0;
  u64 m_next = 0;
};

#endif  // ZIP_ASSET_PARSER_H
