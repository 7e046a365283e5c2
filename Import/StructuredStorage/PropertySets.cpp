// The table of property sets (PropertySets.h).

#include "PropertySets.h"

#include "ValueHelpers.h"

// Maps format identifiers to stream names and back by a linear search of one table. Two sets share
// a stream name, so their order decides which one a name gives. The split literals keep the D of
// the name out of the hex escape, which would otherwise take it as a digit.
const tSST_PropertySet g_supportedPropertySets[5] = {
    {&SST_FMTID_SummaryInformation, u"\x0005SummaryInformation"},
    {&SST_FMTID_DocSummaryInformation,
     u"\x0005"
     u"DocumentSummaryInformation"},
    {&SST_FMTID_UserDefinedProperties,
     u"\x0005"
     u"DocumentSummaryInformation"},
    {&SST_FMTID_ImageContentsProperties, u"\x0005Image Contents"},
    {&SST_FMTID_GlobalInfoProperties, u"\x0005Global Info"},
};

namespace {

CXString nameOf(const tSST_PropertySet& set) {
  return CXString(reinterpret_cast<const unsigned short*>(set.streamName));
}

}  // namespace

int fmtidToPropertySetName(const _GUID& fmtid, CXString* name) {
  for (const tSST_PropertySet& set : g_supportedPropertySets) {
    // Compares the identifiers themselves, not their addresses.
    if (IsEqualGUID(*set.fmtid, fmtid)) {
      *name = nameOf(set);
      return 1;
    }
  }
  return 0;
}

int propertySetNameToFmtid(const CXString& name, _GUID* fmtid) {
  for (const tSST_PropertySet& set : g_supportedPropertySets) {
    if (nameOf(set).equals(name, kStringCompareExact)) {
      *fmtid = *set.fmtid;
      return 1;
    }
  }
  return 0;
}
