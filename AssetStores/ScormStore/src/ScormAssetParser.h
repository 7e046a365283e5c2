// CSCORMAssetParser: the items of a SCORM package as the asset-store
// manager walks it. Everything is read when the parser is made: each
// resource of the manifest (by identifier), each file a resource lists, and,
// for every listed file or page that is a page document, its pages and the
// files its pages show, each path once. The items are then handed out from
// the last found to the first, each under ID_AssetRelationContains; an item
// whose file the package does not hold is passed over. A second walk needs
// a new parser.

#ifndef SCORM_STORE_SCORM_ASSET_PARSER_H
#define SCORM_STORE_SCORM_ASSET_PARSER_H

#include <vector>

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "IArchiveAssetStore.h"
#include "IAssetAccess.h"
#include "ScormInfo.h"

// Whether `list` holds an entry of the same path as `info` (exact), or, for
// `info` without a path, of the same identifier.
int isInList(const std::vector<CSCORMInfo>& list, const CSCORMInfo& info);

class CSCORMAssetParser : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CSCORMAssetParser();
  ~CSCORMAssetParser() override;
  CSCORMAssetParser(const CSCORMAssetParser&) = delete;
  CSCORMAssetParser& operator=(const CSCORMAssetParser&) = delete;
  void OnFinalRelease() override;

  // A new parser of `package`, handed out as IAssetParser; 1, or 0 when the
  // package's manifest cannot be read (error 1000 when memory runs short).
  static int createInstance(IAssetAccess* package, IArchiveAssetStore* archive, IAssetParser** out);

  // Reads the package's manifest and every item; 0 without a package or an
  // archive store, or when the manifest is not read as one.
  int initialize(IAssetAccess* package, IArchiveAssetStore* archive);
  // 0 with the next item, 1 when none is left.
  tResultCode getNextRelatedAsset(IAssetAccess** asset, _GUID* relation);

  ORVAN_BEGIN_INTERFACE_PART(IAssetParser, IAssetParser)
  tResultCode getNextRelatedAsset(IAssetAccess** asset, _GUID* relation) override;
  ORVAN_END_INTERFACE_PART(IAssetParser)

 private:
  // The candidates of the list entry `index`: a resource's files, or the
  // contents of a file that is a page document.
  std::vector<CSCORMResource> candidatesOf(const CSCORMInfo& entry, IAssetAccess* package,
                                           IArchiveAssetStore* archive) const;

  CInterfacePtr<IArchiveAssetStore> m_archive;
  CInterfacePtr<IAssetAccess> m_package;
  CSCORMInfo m_packageInfo;
  u32 m_cursor = 0;
  std::vector<CSCORMInfo> m_items;
};

#endif  // SCORM_STORE_SCORM_ASSET_PARSER_H
