// Setting and reading the text fields of an asset's information
// (AssetInformationText.h).

#include "AssetInformationText.h"

#include "CXString.h"
#include "FieldIdentifiers.h"
#include "IAssetInformation.h"
#include "uStringUtils.h"

int setFieldStringValue(IAssetInformation* information, const _GUID& field, const CXString& text) {
  if (text.isEmpty()) return 1;
  int canSet = 0;
  if (information->canSetFieldValue(field, &canSet) != kcomSuccess) return 0;
  if (!canSet) return 1;
  unsigned short* units = nullptr;
  if (!text.getNewUString(&units)) return 0;
  const bool set = information->setFieldStringValue(field, units) == kcomSuccess;
  uStringDispose(units);
  return set;
}

int getFieldStringValue(IAssetInformation* information, const _GUID& field, CXString* text) {
  unsigned short* units = nullptr;
  if (information->getFieldStringValue(field, &units) != kcomSuccess) return 0;
  *text = CXString(units);
  uStringDispose(units);
  return 1;
}

int reportReadProblem(IAssetInformation* information, const CXString& problem) {
  // The cataloger takes the problems of any reader, linked or not, so the
  // question canSetFieldValue answers for other fields is not asked.
  unsigned short* units = nullptr;
  if (problem.isEmpty() || !problem.getNewUString(&units)) return 0;
  const bool taken = information->setFieldStringValue(g_fidReadProblems, units) == kcomSuccess;
  uStringDispose(units);
  return taken;
}

std::vector<CXString> listItemsOfText(const CXString& text) {
  std::vector<CXString> pieces;
  u32 start = 0;
  for (u32 index = 0; index <= text.length(); ++index) {
    const unsigned short unit = index < text.length() ? text.charAt(index) : '\r';
    if (unit != '\r' && unit != '\n') continue;
    if (index > start) pieces.push_back(text.substring(start, index - start));
    start = index + 1;
  }
  return pieces;
}
