// A listener of a catalog's properties and closing for the tests of the
// catalog proxy: it notes the events it hears, from any thread, as
// "name <new name>", "properties", "damaged", "accessibility" and "closed".
// The test keeps it alive for as long as a proxy may hold it.

#ifndef VELMORACOMPONENTS_TESTS_RECORDING_CATALOG_LISTENER_H
#define VELMORACOMPONENTS_TESTS_RECORDING_CATALOG_LISTENER_H

#include <mutex>
#include <string>
#include <vector>

#include "CXString.h"
#include "TestStrings.h"
#include "intf_ICatalogPropertiesListener.h"
#include "intf_IClosingListener.h"

class tRecordingCatalogListener final : public ICatalogPropertiesListener, public IClosingListener {
 public:
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid == IID_IClosingListener) {
      *out = static_cast<IClosingListener*>(this);
    } else if (iid == IID_IUnknown || iid == IID_ICatalogPropertiesListener) {
      *out = static_cast<ICatalogPropertiesListener*>(this);
    } else {
      return kcomFailure;
    }
    return kcomSuccess;
  }
  u32 AddRef() override { return 2; }
  u32 Release() override { return 1; }
  tResultCode catalogNameChanged(long long, int32, CXString name) override { return note("name " + utf8Of(name)); }
  tResultCode catalogPropertiesChanged(long long, int32) override { return note("properties"); }
  tResultCode catalogIsDamaged(long long, int32) override { return note("damaged"); }
  tResultCode catalogAccessibilityHasChanged(long long, int32, int32) override { return note("accessibility"); }
  tResultCode hasClosed(long long, int32) override { return note("closed"); }

  ICatalogPropertiesListener* properties() { return this; }
  IClosingListener* closing() { return this; }
  std::vector<std::string> heard() {
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_heard;
  }

 private:
  tResultCode note(const std::string& event) {
    const std::lock_guard<std::mutex> guard(m_lock);
    m_heard.push_back(event);
    return kcomSuccess;
  }
  std::mutex m_lock;
  std::vector<std::string> m_heard;
};

#endif  // VELMORACOMPONENTS_TESTS_RECORDING_CATALOG_LISTENER_H
