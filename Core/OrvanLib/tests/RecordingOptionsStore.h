// RecordingOptionsStore: an options store for tests, installed as the
// process's (`CVelmora::g_pIOptionsMgr`). Every user has the search settings
// 'KSPS' of `keepSorted`, 'AlSt' of `sortAfterOpen`, 'DSDr' of
// `sortDescending` and 'DSFG' of `sortField` (each none when negative or
// empty, and no pack at all when none is set, so that readers take their
// defaults) and no other; it writes down the preference listeners it is
// given and dropped, from any thread (a server's collections register them
// on the threads of their clients' requests).

#ifndef ORVANLIB_TESTS_RECORDING_OPTIONS_STORE_H
#define ORVANLIB_TESTS_RECORDING_OPTIONS_STORE_H

#include <mutex>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "INotifyOptionsMgr.h"
#include "IOptionsMgr.h"
#include "IPack.h"
#include "comsComponentsFactory.h"

class RecordingOptionsStore : public IOptionsMgr, public INotifyOptionsMgr {
 public:
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IOptionsMgr) *out = static_cast<IOptionsMgr*>(this);
    if (iid == IID_INotifyOptionsMgr) *out = static_cast<INotifyOptionsMgr*>(this);
    return *out ? kcomSuccess : kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  tResultCode loadOptionsPack(const CXString&, IPack** group) override {
    CInterfacePtr<IPack> made;
    if ((keepSorted < 0 && sortAfterOpen < 0 && sortDescending < 0 && sortField.empty()) ||
        comFailed(createRecPackInstance(&made)) ||
        (keepSorted >= 0 && comFailed(made->putLong("KSPS"_4cc, keepSorted))) ||
        (sortAfterOpen >= 0 && comFailed(made->putLong("AlSt"_4cc, sortAfterOpen))) ||
        (sortDescending >= 0 && comFailed(made->putLong("DSDr"_4cc, sortDescending))) ||
        (!sortField.empty() && comFailed(made->putString("DSFG"_4cc, CXString(sortField.c_str()))))) {
      return kcomFailure;
    }
    *group = made.detach();
    return kcomSuccess;
  }
  tResultCode saveOptionsPack(const CXString&, IPack*) override { return kcomFailure; }
  tResultCode loadUserOptions(IPack**) override { return kcomSuccess; }
  tResultCode saveUserLRUs(IPack*) override { return kcomFailure; }
  tResultCode copyUserSet(int, const CXString&, const CXString&, int) override { return kcomFailure; }
  tResultCode renameUserSet(int, const CXString&, const CXString&) override { return kcomFailure; }
  tResultCode deleteUserSet(int, const CXString&) override { return kcomFailure; }
  tResultCode newUserSetFromPack(int, const CXString&, int, IPack*) override { return kcomFailure; }
  tResultCode addPreferencesChangeListener(const CXString& path, INotifyPrefsChanged*) override {
    const std::string text = path.getCharBuf();
    const std::lock_guard<std::mutex> guard(m_eventsLock);
    events.push_back("listen " + text.substr(text.rfind('/') + 1));
    return kcomSuccess;
  }
  tResultCode removePreferencesChangeListener(const CXString&, INotifyPrefsChanged*) override { return kcomSuccess; }
  tResultCode removeAllPreferencesChangeListenerEntries(INotifyPrefsChanged*) override {
    const std::lock_guard<std::mutex> guard(m_eventsLock);
    events.push_back("stop");
    return kcomSuccess;
  }
  std::vector<std::string> events;
  int keepSorted = -1;
  int sortAfterOpen = -1;
  int sortDescending = -1;
  std::string sortField;

 private:
  std::mutex m_eventsLock;
};

#endif  // ORVANLIB_TESTS_RECORDING_OPTIONS_STORE_H
