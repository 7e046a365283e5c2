// CCatalogerAssetTag: the asset information that plug-ins read and write
// while an asset and an item meet (cataloging, metadata write-back and
// removal, export), over an item or over a category's information. It
// comes with the cataloger; until then making one fails as not implemented
// (error 0x80000001).

#ifndef C_CATALOGER_ASSET_TAG_H
#define C_CATALOGER_ASSET_TAG_H

#include "CStdSet.h"
#include "OrvanGUID.h"

class CCatalog;
class CCataloger;
class CItem;
class CXString;

// What the plug-ins may do through the tag.
enum tCatalogerAssetTagPurpose : int {
  // A category's information: the plug-ins may set its values.
  kCatalogerAssetTagCategoryInformation = 1,
  // The item's values are offered; writes into the record are refused.
  kCatalogerAssetTagReadOnly = 3,
};

class CCatalogerAssetTag {
 public:
  // The tag over `item` (or, without one, over a category's information),
  // asked for `interfaceID`, with one reference for the caller. `index` -1
  // and no cataloger outside a cataloging run; `fields` null offers every
  // field.
  static int newObject(const CXString& setName, const CXString& permissionTemplate, CCatalog* catalog, CItem* item,
                       int index, tCatalogerAssetTagPurpose purpose, CCataloger* cataloger,
                       const CStdSet<_GUID>* fields, const _GUID& interfaceID, void** out);
};

#endif  // C_CATALOGER_ASSET_TAG_H
