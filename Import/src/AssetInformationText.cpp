// Setting a text field of an asset's information (AssetInformationText.h).

#include "AssetInformationText.h"

#include "CXString.h"
#include "IAssetInformation.h"
#include "uStringUtils.h"

// An empty text and a field that cannot be set both count as success, so 0 means that a call or
// the conversion failed.
int setFieldStringValue(IAssetInformation* information, const _GUID& field, const CXString& text) {
  if (text.isEmpty()) return 1;
  int canSet = 0;
  if (information->canSetFieldValue(field, &canSet) != kcomSuccess) return 0;
  if (!canSet) return 1;
  unsigned short* units = nullptr;
  if (!text.getNewUString(&units)) return 0;
  // The outcome is held so that the units are disposed of either way.
  const bool set = information->setFieldStringValue(field, units) == kcomSuccess;
  uStringDispose(units);
  return set;
}
