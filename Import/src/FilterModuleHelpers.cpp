// The services that the filter base class (FilterModule.h) gives derived
// filters: sub-filter calls, assets as files and temporary assets, the
// file-format fields, IPTC in resource forks, XMP packets and file icons.
// Not provided yet: each answers kcomNotImplemented, so that a filter that
// relies on one fails rather than taking a success that did nothing.

#include "FilterModule.h"

tResultCode CFilterModule::getAssetAsFile(IAssetAccess*, int, int*, osFileSpec*, IAssetAccess**) {
  return kcomNotImplemented;
}

tResultCode CFilterModule::callSubFilter(_GUID, IAssetAccess*, int, IAssetInformation*) { return kcomNotImplemented; }

tResultCode CFilterModule::callSubFilterIPTC(IAssetAccess*, int, IAssetInformation*) { return kcomNotImplemented; }

tResultCode CFilterModule::createAssetAccessFromHdl(unsigned char**, IDataStream*, IAssetAccess**) {
  return kcomNotImplemented;
}

tResultCode CFilterModule::createAssetAccessFromPtr(void*, const u64&, IDataStream*, IAssetAccess**) {
  return kcomNotImplemented;
}

tResultCode CFilterModule::createAssetAccessFromStream(IDataStream*, IDataStream*, IAssetAccess**) {
  return kcomNotImplemented;
}

tResultCode CFilterModule::getAnpaHdlFromFileRsrc(IAssetAccess*, int, unsigned char***) { return kcomNotImplemented; }

tResultCode CFilterModule::writeAnpaToRsrc(IAssetInformation*, IAssetAccess*) { return kcomNotImplemented; }

tResultCode CFilterModule::setFieldString(IAssetInformation*, _GUID, CXString) { return kcomNotImplemented; }

tResultCode CFilterModule::getRsrcStream(IAssetAccess*, int, int, IDataStream**) { return kcomNotImplemented; }

tResultCode CFilterModule::setFileFormat(IAssetInformation*, unsigned) { return kcomNotImplemented; }

tResultCode CFilterModule::createEmptyXMPAsset(IAssetAccess**) { return kcomNotImplemented; }

tResultCode CFilterModule::getSystemIcon(IAssetAccess*, const char*, const char*, const char*, IPixmap**) {
  return kcomNotImplemented;
}

tResultCode CFilterModule::getFileAssetFromInfo(IAssetAccess*, const char*, const char*, const char*, int*, osFileSpec*,
                                                IAssetAccess**) {
  return kcomNotImplemented;
}
