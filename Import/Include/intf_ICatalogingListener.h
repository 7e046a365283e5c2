// ICatalogingListener: the progress of cataloging runs. The first argument of
// each event is the source identifier (by reference), the address of the firing
// object (UpdateSource.h). Listeners return 0, or a failure that keeps the
// listeners after them from that event. The slot order is the interface's
// contract.

#ifndef INTF_I_CATALOGING_LISTENER_H
#define INTF_I_CATALOGING_LISTENER_H

#include "CXString.h"
#include "IUnknown.h"

// What a cataloging run is for: 0 cataloging new assets, 1 updating items from
// their assets, 2 check-in, 3 rollback, 4 the cataloger's own asset lookup.
typedef int32 tCatalogingPurpose;

// {728069A8-3A6E-4CEE-A401-20E3814431F8}
inline constexpr _GUID IID_ICatalogingListener = {
    0x728069A8, 0x3A6E, 0x4CEE, {0xA4, 0x01, 0x20, 0xE3, 0x81, 0x44, 0x31, 0xF8}};

class ICatalogingListener : public IUnknown {
 public:
  virtual tResultCode catalogingStarted(const long long& source, const _GUID& run, tCatalogingPurpose purpose) = 0;
  virtual tResultCode catalogingFinished(const long long& source, const _GUID& run, int32 cancelled) = 0;
  virtual tResultCode countingAssets(const long long& source, const _GUID& run, unsigned total) = 0;
  virtual tResultCode assetAdded(const long long& source, const _GUID& run, unsigned count, const CXString& name,
                                 int32 recordID) = 0;
  virtual tResultCode assetUpdated(const long long& source, const _GUID& run, unsigned count, const CXString& name,
                                   int32 recordID) = 0;
  virtual tResultCode assetIgnored(const long long& source, const _GUID& run, unsigned count, const CXString& name, const CXString& reason) = 0;
  virtual tResultCode assetFailed(const long long& source, const _GUID& run, unsigned count, const CXString& name,
                                  const CXString& error) = 0;
  // A file of a kind its reader knows whose content could not be read
  // whole; its record is still made, and `problems` says what was wrong,
  // a line a problem. Comes before the file's added or updated event.
  virtual tResultCode assetWarned(const long long& source, const _GUID& run, unsigned count, const CXString& name,
                                  const CXString& problems) = 0;

 protected:
  ~ICatalogingListener() = default;
};

#endif  // INTF_I_CATALOGING_LISTENER_H
