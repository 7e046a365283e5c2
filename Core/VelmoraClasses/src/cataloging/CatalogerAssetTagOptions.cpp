// The options of the cataloger asset tag (CCatalogerAssetTag.h): the one
// option that modules ask of an information sink, whether the catalog
// keeps category names unique, read from the catalog each time. The tag
// keeps no options of its own: every other operation is not provided.

#include "CCatalog.h"
#include "CCatalogerAssetTag.h"
#include "IUnknown.h"

int CCatalogerAssetTag::getOptionIntegerValue(const _GUID& option, int* value) {
  int unique = 0;
  if (option != oidKeepCategoriesUnique || !m_catalog || !m_catalog->getKeepCategoryNamesUnique(&unique)) return 0;
  *value = unique ? 1 : 0;
  return 1;
}

ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CCatalogerAssetTag, IOptions, queryInterface)

tResultCode CCatalogerAssetTag::XIOptions::getOptionIntegerValue(_GUID option, int* value) {
  ORVAN_METHOD_PROLOGUE(CCatalogerAssetTag, IOptions);
  return comResultOf(pThis->getOptionIntegerValue(option, value));
}

tResultCode CCatalogerAssetTag::XIOptions::getOptionStringValue(_GUID, unsigned short**) { return kcomNotImplemented; }

tResultCode CCatalogerAssetTag::XIOptions::getOptionBinaryValueSize(_GUID, unsigned int*) { return kcomNotImplemented; }

tResultCode CCatalogerAssetTag::XIOptions::getOptionBinaryValue(_GUID, void*, unsigned int, unsigned int*) {
  return kcomNotImplemented;
}

tResultCode CCatalogerAssetTag::XIOptions::setOptionIntegerValue(_GUID, int) { return kcomNotImplemented; }

tResultCode CCatalogerAssetTag::XIOptions::setOptionStringValue(_GUID, unsigned short*) { return kcomNotImplemented; }

tResultCode CCatalogerAssetTag::XIOptions::setOptionBinaryValue(_GUID, void*, unsigned int) {
  return kcomNotImplemented;
}

tResultCode CCatalogerAssetTag::XIOptions::optionHasValue(_GUID, int*) { return kcomNotImplemented; }
