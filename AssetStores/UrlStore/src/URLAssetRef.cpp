// CURLAssetRef (URLAssetRef.h): the reference pack and its resolving.

#include "URLAssetRef.h"

#include <new>
#include <vector>

#include "CFileInfo.h"
#include "ModuleIdentity.h"
#include "URLAssetAccess.h"
#include "UrlStackErrors.h"
#include "UrlStore.h"
#include "UrlStoreErrors.h"
#include "ommMemory.h"
#include "uStringUtils.h"
#include "uerErrors.h"
#include "upkPack.h"
#include "uscTextProtection.h"

namespace {

constexpr u32 kBytesType = 0x42797465;  // 'Byte'
constexpr unsigned kKindString = 103;
// The variant of the text protection for passwords kept in references.
constexpr int kPasswordVariant = 0x55524C52;
constexpr int kMaxPasswordBytes = 1023;

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CURLAssetRef, CBaseAssetRef)
ORVAN_INTERFACE_PART(CURLAssetRef, IID_IAssetRef, IAssetRef)
ORVAN_INTERFACE_PART(CURLAssetRef, IID_IURLAssetRef, IURLAssetRef)
ORVAN_END_INTERFACE_MAP()

CURLAssetRef::CURLAssetRef() = default;
CURLAssetRef::~CURLAssetRef() = default;

CURLAssetRef* CURLAssetRef::create(CUrlStore* store, IOptions* options, PtrReference<CURLConnector>& connector) {
  CURLAssetRef* const ref = new (std::nothrow) CURLAssetRef;
  if (!ref) {
    urlStoreError(kurlBaseErrOutOfMemory);
    return nullptr;
  }
  ref->m_store = store;
  if (store) store->ExternalAddRef();
  ref->m_options = options;
  ref->m_connector = connector;
  return ref;
}

void CURLAssetRef::OnFinalRelease() {
  if (m_store) m_store->ExternalRelease();
  m_store = nullptr;
  m_options = nullptr;
  CBaseAssetRef::OnFinalRelease();
}

tResultCode CURLAssetRef::setURL(CURL* url, int keepPassword) {
  if (!url) return kcomFailure;
  const CURL copy(*url);
  unsigned char** newPack = nullptr;
  bool made = upkNewRec(&newPack) && upkRecPutCXString(newPack, kURLKey, copy.getURL(1, 0, 1)) &&
              upkRecPutLong(newPack, kEncodingKey, int32(copy.getEncoding()));
  if (made && keepPassword && !copy.getPassword().isEmpty()) {
    const std::string password = copy.getPassword().getUTF8String();
    unsigned char** protectedText = nullptr;
    made = ommNewHdl(0, 0, &protectedText) &&
           uscProtectStoredText(kPasswordVariant, password.data(), int(password.size()), protectedText) &&
           upkRecPutPtr(newPack, kPasswordKey, kBytesType, *protectedText, ommGetHdlSize(protectedText));
    if (protectedText) ommDisposeHdl(protectedText);
  }
  if (!made) {
    upkDispose(newPack);
    return kcomFailure;
  }
  replacePack(newPack);
  return kcomSuccess;
}

PtrReference<CURL> CURLAssetRef::storedURL() const {
  unsigned char has = 0;
  CXString text;
  {
    CuerSilentScope silent;
    if (!pack() || !upkRecHasKey(pack(), kURLKey, &has) || !has || !upkRecGetCXString(pack(), kURLKey, &text)) {
      has = 0;
    }
  }
  if (!has) {
    if (pack()) uerNoError(kURLErrBadParameter);
    return PtrReference<CURL>();
  }
  int32 encoding = kURLDefaultEncoding;
  unsigned char hasEncoding = 0;
  u32 size = 0;
  if (upkRecHasKey(pack(), kEncodingKey, &hasEncoding) && hasEncoding) {
    if (!upkRecGetItemInfo(pack(), kEncodingKey, nullptr, &size) || size < 4 ||
        !upkRecGetLong(pack(), kEncodingKey, &encoding)) {
      uerNoError(kURLErrBadParameter);
      return PtrReference<CURL>();
    }
  }
  PtrReference<CURL> url(new (std::nothrow) CURL(m_options, text, tMultiByteEncoding(encoding)));
  if (!url) urlStoreError(kurlBaseErrOutOfMemory);
  return url;
}

CXString CURLAssetRef::storedPassword() const {
  CuerSilentScope silent;
  unsigned char has = 0;
  u32 size = 0;
  if (!pack() || !upkRecHasKey(pack(), kPasswordKey, &has) || !has ||
      !upkRecGetItemInfo(pack(), kPasswordKey, nullptr, &size) || size == 0) {
    return CXString();
  }
  unsigned char** handle = nullptr;
  if (!ommNewHdl(size, 0, &handle)) return CXString();
  u32 type = 0;
  std::vector<char> plain(kMaxPasswordBytes + 1, '\0');
  int length = kMaxPasswordBytes;
  const bool read = upkRecGetPtr(pack(), kPasswordKey, &type, *handle, &size) &&
                    uscDecryptText(kPasswordVariant, handle, plain.data(), &length);
  ommDisposeHdl(handle);
  if (!read || length < 0) return CXString();
  return CXString(std::string(plain.data(), size_t(length)).c_str());
}

tResultCode CURLAssetRef::getURL(CURL* out) {
  const PtrReference<CURL> url = storedURL();
  if (!url || !out) return kcomFailure;
  *out = *url;
  return kcomSuccess;
}

tResultCode CURLAssetRef::isSameAsset(IAssetRef* other, tAssetResolvingMode, int* same) {
  *same = 0;
  CInterfacePtr<IURLAssetRef> url;
  CURL theirs;
  const PtrReference<CURL> ours = storedURL();
  if (!other || other->QueryInterface(IID_IURLAssetRef, reinterpret_cast<void**>(&url)) != kcomSuccess ||
      url->getURL(&theirs) != kcomSuccess || !ours) {
    return kcomFailure;
  }
  *same = *ours == theirs ? 1 : 0;
  return kcomSuccess;
}

tResultCode CURLAssetRef::getAssetStoreCLSID(_GUID* classID) {
  *classID = CLSID_UrlStore;
  return kcomSuccess;
}

tResultCode CURLAssetRef::saveToStream(IDataStream* stream) {
  if (!pack() || !stream || !packToStream(pack(), stream)) return urlStoreError(kurlErrReferenceStream);
  return kcomSuccess;
}

tResultCode CURLAssetRef::loadFromStream(IDataStream* stream) {
  unsigned char** loaded = nullptr;
  if (!stream || !streamToPack(stream, &loaded)) return urlStoreError(kurlErrReferenceStream);
  replacePack(loaded);
  return kcomSuccess;
}

tResultCode CURLAssetRef::getDisplayString(unsigned short** kind, unsigned short** text) {
  *kind = nullptr;
  *text = nullptr;
  if (!pack()) return urlStoreError(kURLErrBadParameter);
  const PtrReference<CURL> url = storedURL();
  if (!url || !url->getURL(1, 1, 1).getNewUString(text)) return kcomFailure;
  CXString label;
  label.loadRsrc(getModuleRsrcFile(), kKindString, 0);
  if (label.getNewUString(kind)) return kcomSuccess;
  uStringDispose(*text);
  *text = nullptr;
  return kcomFailure;
}

tResultCode CURLAssetRef::getAccess(int, IAssetAccess*, IAssetAccess** out) {
  *out = nullptr;
  const PtrReference<CURL> url = storedURL();
  if (!url || !m_connector) return kcomFailure;
  url->setFileType(kFileTypeUnknown);
  const CXString password = storedPassword();
  if (!password.isEmpty()) url->setPassword(password);
  PtrReference<CFileInfo> info(new (std::nothrow) CFileInfo(url));
  if (!info) return urlStoreError(kurlBaseErrOutOfMemory);
  PtrReference<CAuthInfo> auth = info->getAuthInfo();
  if (!m_connector->authenticateURLAssetRef(info, auth) || !m_connector->existsURL(info) ||
      CURLAssetAccess::openURL(m_store, m_options, m_connector, info, out) != kcomSuccess) {
    return kcomFailure;
  }
  if (m_connector->cacheAuthentication(info)) return kcomSuccess;
  (*out)->Release();
  *out = nullptr;
  return kcomFailure;
}

ORVAN_IMPLEMENT_IUNKNOWN(CURLAssetRef, IURLAssetRef)
tResultCode CURLAssetRef::XIURLAssetRef::setURL(CURL* url) {
  ORVAN_METHOD_PROLOGUE(CURLAssetRef, IURLAssetRef);
  return pThis->setURL(url, 0);
}
tResultCode CURLAssetRef::XIURLAssetRef::getURL(CURL* out) {
  ORVAN_METHOD_PROLOGUE(CURLAssetRef, IURLAssetRef);
  return pThis->getURL(out);
}
