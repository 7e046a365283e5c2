// What the asset and the asset helper share when they talk to asset
// stores: asking an access for another of its interfaces, and moving texts
// between CXString and the UTF-16 buffers that stores take and hand out.

#ifndef ASSET_ACCESS_SUPPORT_H
#define ASSET_ACCESS_SUPPORT_H

#include "CInterfacePtr.h"
#include "CXString.h"
#include "IUnknown.h"
#include "uStringUtils.h"

// `object`'s interface `iid` into `out`; false when it has none.
template <class Interface>
bool queryAccess(IUnknown* object, const _GUID& iid, CInterfacePtr<Interface>& out) {
  return object && object->QueryInterface(iid, reinterpret_cast<void**>(&out)) == kcomSuccess && out;
}

inline bool answers(IUnknown* object, const _GUID& iid) {
  CInterfacePtr<IUnknown> unused;
  return queryAccess(object, iid, unused);
}

// A UTF-16 copy of a text for the length of a store call; null for a text
// that cannot be copied, which the store then receives.
class CUTF16Text {
 public:
  explicit CUTF16Text(const CXString& text) {
    if (!text.getNewUString(&m_units)) m_units = nullptr;
  }
  ~CUTF16Text() {
    if (m_units) uStringDispose(m_units);
  }
  CUTF16Text(const CUTF16Text&) = delete;
  CUTF16Text& operator=(const CUTF16Text&) = delete;

  unsigned short* get() const { return m_units; }

 private:
  unsigned short* m_units = nullptr;
};

// Takes the text that a store's call handed out in *units into `out` (may
// be null) and frees it: 1 when the call succeeded. The text is read here,
// after the call that is the first argument has run.
inline int takeStoreText(tResultCode result, unsigned short** units, CXString* out) {
  unsigned short* const text = *units;
  *units = nullptr;
  if (!comFailed(result) && out) *out = text ? CXString(text) : CXString();
  if (text) uStringDispose(text);
  return comFailed(result) ? 0 : 1;
}

#endif  // ASSET_ACCESS_SUPPORT_H
