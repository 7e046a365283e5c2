// The file wrapper named relative to a base folder
// (CZipFileInputAssetAccess.h). The file access comes from the local
// session's default environment, so a process without the class library's
// sessions started cannot make one.

#include "CZipFileInputAssetAccess.h"

#include <new>

#include "AssetAccessForwarding.h"
#include "CAppEnv.h"
#include "CVelmoraSession.h"
#include "IAssetStoreMgr.h"
#include "ModuleIdentity.h"
#include "osFileSpec.h"
#include "session/ClassLibraryErrors.h"
#include "uerErrors.h"

namespace {

constexpr unsigned short kSeparator = '/';

// `path` without the separators that close it.
CXString withoutClosingSeparators(const CXString& path) {
  u32 length = path.length();
  while (length > 0 && path.charAt(length - 1) == kSeparator) --length;
  return path.substring(0, length);
}

// The last component of `path`.
CXString ownName(const CXString& path) {
  const CXString trimmed = withoutClosingSeparators(path);
  const int32 separator = trimmed.lastIndexOf(char(kSeparator));
  return separator < 0 ? trimmed : trimmed.substring(u32(separator) + 1, trimmed.length() - u32(separator) - 1);
}

// A name that a ZIP consumer would write inside its target folder: not
// empty, not absolute, and without a ".." component.
bool staysInside(const CXString& name) {
  if (name.isEmpty() || name.charAt(0) == kSeparator) return false;
  const CXString climb("..");
  const CXString separator("/");
  for (u32 start = 0; start <= name.length();) {
    const int32 found = name.indexOf(separator, start);
    const u32 end = found < 0 ? name.length() : u32(found);
    if (name.substring(start, end - start) == climb) return false;
    start = end + 1;
  }
  return true;
}

// The file's result as the wrapper reports it.
tResultCode reported(tResultCode result) { return comFailed(result) ? kcomFailure : kcomSuccess; }

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CZipFileInputAssetAccess, COrvanTarget)
ORVAN_INTERFACE_PART(CZipFileInputAssetAccess, IID_IAssetAccess, IAssetAccess)
ORVAN_INTERFACE_PART(CZipFileInputAssetAccess, IID_IAssetAccess2, IAssetAccess2)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CZipFileInputAssetAccess, IAssetAccess, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CZipFileInputAssetAccess, IAssetAccess2, queryInterface)

CXString CZipFileInputAssetAccess::relativeName(const CXString& path, const CXString& basePath) {
  const CXString base = withoutClosingSeparators(basePath);
  const u32 cut = base.length() + 1;
  if (path.length() > base.length() && path.startsWith(base, kStringCompareExact) && path.charAt(base.length()) == kSeparator) {
    const CXString relative = path.substring(cut, path.length() - cut);
    if (staysInside(relative)) return relative;
  }
  return ownName(path);
}

int CZipFileInputAssetAccess::newObject(CXString& path, const CXString& basePath, IAssetAccess** out) {
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CAppEnv> env;
  if (!CVelmoraSession::getLocalVelmoraSession(&session) || !session->getDefaultDefaultAppEnv(&env) ||
      !env->assetStoreMgr)
    return 0;
  osFileSpec file(path);
  CInterfacePtr<IAssetAccess> access;
  if (comFailed(env->assetStoreMgr->createNativeFileAssetAccess(&file, &access)) || !access) return 0;
  CZipFileInputAssetAccess* const made = new (std::nothrow) CZipFileInputAssetAccess(access, relativeName(path, basePath));
  if (!made) return uerNoError(kOutOfMemory);
  const int handed = !comFailed(made->ExternalQueryInterface(IID_IAssetAccess, reinterpret_cast<void**>(out)));
  made->ExternalRelease();
  return handed;
}

CZipFileInputAssetAccess::CZipFileInputAssetAccess(IAssetAccess* file, const CXString& name)
    : m_file(file), m_name(name) {
  increaseModuleUsage(__FILE__, __LINE__);
}

CZipFileInputAssetAccess::~CZipFileInputAssetAccess() { decreaseModuleUsage(__FILE__, __LINE__); }

void CZipFileInputAssetAccess::OnFinalRelease() {
  m_file = nullptr;
  COrvanTarget::OnFinalRelease();
}

tResultCode CZipFileInputAssetAccess::queryInterface(const _GUID& iid, void** out) {
  if (iid == IID_IUnknown || iid == IID_IAssetAccess || iid == IID_IAssetAccess2)
    return ExternalQueryInterface(iid, out);
  return m_file->QueryInterface(iid, out);
}

tResultCode CZipFileInputAssetAccess::copyName(unsigned short** name) const {
  return m_name.getNewUString(name) ? kcomSuccess : kcomFailure;
}

tResultCode CZipFileInputAssetAccess::XIAssetAccess::getNameInContainer(unsigned short** name) {
  ORVAN_METHOD_PROLOGUE(CZipFileInputAssetAccess, IAssetAccess);
  return pThis->copyName(name);
}

tResultCode CZipFileInputAssetAccess::XIAssetAccess::showInContainer() { return kcomSuccess; }

int CZipFileInputAssetAccess::XIAssetAccess::hasDataStream() {
  ORVAN_METHOD_PROLOGUE(CZipFileInputAssetAccess, IAssetAccess);
  return pThis->m_file->hasDataStream();
}

#define ZIP_FILE_INPUT_PASS(name, parameters, arguments)                 \
  tResultCode CZipFileInputAssetAccess::XIAssetAccess::name parameters { \
    ORVAN_METHOD_PROLOGUE(CZipFileInputAssetAccess, IAssetAccess);       \
    return reported(pThis->m_file->name arguments);                      \
  }
ASSET_ACCESS_FORWARDED(ZIP_FILE_INPUT_PASS)
#undef ZIP_FILE_INPUT_PASS

tResultCode CZipFileInputAssetAccess::XIAssetAccess2::getAssetOriginalName(unsigned short** name) {
  ORVAN_METHOD_PROLOGUE(CZipFileInputAssetAccess, IAssetAccess2);
  return pThis->copyName(name);
}

tResultCode CZipFileInputAssetAccess::XIAssetAccess2::moveFrom(IAssetAccess* source) {
  ORVAN_METHOD_PROLOGUE(CZipFileInputAssetAccess, IAssetAccess2);
  CInterfacePtr<IAssetAccess2> file;
  if (comFailed(pThis->m_file->QueryInterface(IID_IAssetAccess2, reinterpret_cast<void**>(&file))) || !file)
    return kcomFailure;
  return reported(file->moveFrom(source));
}
