// CNativeFileAssetAccess (NativeFileAssetAccess.h): the forwarding to the
// POSIX file access and the folder trees of the structures 1 and 2, made
// through the base library's folder calls and the manager's native file
// accesses.

#include "NativeFileAssetAccess.h"

#include <atomic>
#include <cassert>
#include <cstdio>
#include <ctime>
#include <new>

#include "CGUIDUtils.h"
#include "IMacFileAssetAccess2.h"
#include "NativeFileClock.h"
#include "ModuleIdentity.h"
#include "ofiFiles.h"
#include "oiuTime.h"
#include "osFileSpec.h"
#include "uerErrors.h"

namespace {

constexpr int kOutOfMemory = 1000;
constexpr tFolderStructure kFlat = 0;
constexpr tFolderStructure kGUIDTree = 1;
constexpr tFolderStructure kDateTree = 2;
constexpr unsigned kGUIDLevels = 16;
constexpr unsigned kDateLevels = 3;
constexpr unsigned kGUIDBytes = 16;

std::atomic<unsigned (*)()> g_clock{oiuCurrentTime};

// The number of folder levels between an asset of the structure and the
// folder it was made below; false for an unknown structure.
bool treeDepth(tFolderStructure structure, unsigned* levels) {
  switch (structure) {
    case kFlat:
      *levels = 0;
      return true;
    case kGUIDTree:
      *levels = kGUIDLevels;
      return true;
    case kDateTree:
      *levels = kDateLevels;
      return true;
    default:
      uerNoError(kNativeFileError);
      return false;
  }
}

// The 16 bytes of `guid` in the order of its text form.
void guidTextBytes(const _GUID& guid, unsigned char* bytes) {
  for (unsigned index = 0; index < 4; ++index) bytes[index] = u8(guid.Data1 >> (24 - 8 * index));
  bytes[4] = u8(guid.Data2 >> 8);
  bytes[5] = u8(guid.Data2);
  bytes[6] = u8(guid.Data3 >> 8);
  bytes[7] = u8(guid.Data3);
  for (unsigned index = 0; index < 8; ++index) bytes[8 + index] = guid.Data4[index];
}

// A folder that exists, or is made; one that another thread made meanwhile
// counts as made.
bool ensureFolder(const std::string& path) {
  const CXString folder(path.c_str());
  return ofiExistsFolder(folder) || ofiCreateFolder(folder) || ofiExistsFolder(folder);
}

std::string formatted(const char* format, int value) {
  char text[16];
  std::snprintf(text, sizeof text, format, '/', value);
  return text;
}

tResultCode succeededOrFailure(tResultCode result) { return result == kcomSuccess ? kcomSuccess : kcomFailure; }

}  // namespace

void nfaSetClock(unsigned (*clock)()) { g_clock = clock ? clock : oiuCurrentTime; }

unsigned nfaCurrentTime() { return g_clock.load()(); }

std::vector<std::string> nfaGUIDLevels(const _GUID& guid) {
  unsigned char bytes[kGUIDBytes];
  guidTextBytes(guid, bytes);
  std::vector<std::string> levels;
  for (const unsigned char byte : bytes) levels.push_back(formatted("%c%.2x", byte));
  assert(levels.size() == kGUIDLevels);
  return levels;
}

std::vector<std::string> nfaDateLevels(const struct tm& day) {
  std::vector<std::string> levels = {formatted("%c%.4d", day.tm_year + 1900), formatted("%c%.2d", day.tm_mon + 1),
                                     formatted("%c%.2d", day.tm_mday)};
  assert(levels.size() == kDateLevels);
  return levels;
}

bool nfaPathOf(IAssetAccess* fileAccess, std::string* path) {
  CInterfacePtr<IUnixFileAssetAccess2> file;
  char buffer[kofiPathBufferSize];
  if (!fileAccess || fileAccess->QueryInterface(IID_IUnixFileAssetAccess2, reinterpret_cast<void**>(&file)) != kcomSuccess ||
      file->getPathname(buffer, sizeof buffer) != kcomSuccess) {
    return false;
  }
  path->assign(buffer);
  return true;
}

ORVAN_BEGIN_INTERFACE_MAP(CNativeFileAssetAccess, COrvanTarget)
ORVAN_INTERFACE_PART(CNativeFileAssetAccess, IID_IAssetAccess, IAssetAccess)
ORVAN_INTERFACE_PART(CNativeFileAssetAccess, IID_IAssetAccess4, IAssetAccess4)
ORVAN_INTERFACE_PART(CNativeFileAssetAccess, IID_INativeFileAssetAccess, INativeFileAssetAccess)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CNativeFileAssetAccess, IAssetAccess, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CNativeFileAssetAccess, IAssetAccess4, queryInterface)
ORVAN_IMPLEMENT_IUNKNOWN_QUERY(CNativeFileAssetAccess, INativeFileAssetAccess, queryInterface)

CNativeFileAssetAccess::CNativeFileAssetAccess(IAssetAccess* fileAccess, tFolderStructure structure,
                                               IAssetStoreMgr* manager)
    : m_fileAccess(fileAccess), m_structure(structure), m_manager(manager) {
  increaseModuleUsage(__FILE__, __LINE__);
}

CNativeFileAssetAccess::~CNativeFileAssetAccess() { decreaseModuleUsage(__FILE__, __LINE__); }

void CNativeFileAssetAccess::OnFinalRelease() {
  m_fileAccess = nullptr;
  m_manager = nullptr;
  COrvanTarget::OnFinalRelease();
}

bool CNativeFileAssetAccess::newObject(IAssetAccess* fileAccess, tFolderStructure structure,
                                       IAssetStoreMgr* manager, IAssetAccess** out) {
  *out = nullptr;
  if (!fileAccess) return uerNoError(kNativeFileError);
  CNativeFileAssetAccess* const access = new (std::nothrow) CNativeFileAssetAccess(fileAccess, structure, manager);
  if (!access) return uerNoError(kOutOfMemory);
  const tResultCode result = access->ExternalQueryInterface(IID_IAssetAccess, reinterpret_cast<void**>(out));
  access->ExternalRelease();
  return result == kcomSuccess;
}

tResultCode CNativeFileAssetAccess::queryInterface(const _GUID& iid, void** out) {
  if (iid == IID_IAssetAccess2 || iid == IID_IMacFileAssetAccess2) return m_fileAccess->QueryInterface(iid, out);
  return ExternalQueryInterface(iid, out);
}

tResultCode CNativeFileAssetAccess::wrapped(IAssetAccess* found, tFolderStructure structure, IAssetAccess** out) {
  return newObject(found, structure, m_manager, out) ? kcomSuccess : kcomFailure;
}

CInterfacePtr<IAssetAccess4> CNativeFileAssetAccess::fileAccess4() {
  CInterfacePtr<IAssetAccess4> access;
  m_fileAccess->QueryInterface(IID_IAssetAccess4, reinterpret_cast<void**>(&access));
  return access;
}

tResultCode CNativeFileAssetAccess::madeTree(const std::vector<std::string>& levels, IAssetAccess** out) {
  std::string path;
  if (!nfaPathOf(m_fileAccess, &path)) return kcomFailure;
  for (const std::string& level : levels) {
    path += level;
    if (!ensureFolder(path)) return kcomFailure;
  }
  osFileSpec innermost(path.c_str());
  CInterfacePtr<IAssetAccess> folder;
  if (!m_manager || m_manager->createNativeFileAssetAccess(&innermost, &folder) != kcomSuccess || !folder) {
    return kcomFailure;
  }
  *out = folder.detach();
  return kcomSuccess;
}

tResultCode CNativeFileAssetAccess::treeFolder(IAssetAccess** out) {
  switch (m_structure) {
    case kFlat:
      *out = CInterfacePtr<IAssetAccess>(m_fileAccess).detach();
      return kcomSuccess;
    case kGUIDTree: {
      _GUID guid;
      if (!CGUIDUtils::createGUID(&guid)) return kcomFailure;
      return madeTree(nfaGUIDLevels(guid), out);
    }
    case kDateTree: {
      struct tm today {};
      if (!oiuTimeToTM(nfaCurrentTime(), &today)) return kcomFailure;
      return madeTree(nfaDateLevels(today), out);
    }
    default:
      uerNoError(kNativeFileError);
      return kcomFailure;
  }
}

tResultCode CNativeFileAssetAccess::createRelatedAsset(const _GUID& relation, int interactive, IAssetAccess* model,
                                                       IAssetAccess** out) {
  *out = nullptr;
  CInterfacePtr<IAssetAccess> folder;
  CInterfacePtr<IAssetAccess> made;
  if (treeFolder(&folder) != kcomSuccess || folder->createRelatedAsset(relation, interactive, model, &made) != kcomSuccess ||
      !made) {
    return kcomFailure;
  }
  return wrapped(made, m_structure, out);
}

tResultCode CNativeFileAssetAccess::getContainer(IAssetAccess** out) {
  *out = nullptr;
  unsigned levels = 0;
  if (!treeDepth(m_structure, &levels)) return kcomFailure;
  CInterfacePtr<IAssetAccess> container;
  if (m_fileAccess->getContainer(&container) != kcomSuccess) return kcomFailure;
  for (unsigned level = 0; level < levels; ++level) {
    CInterfacePtr<IAssetAccess> above;
    if (container->getContainer(&above) != kcomSuccess) return kcomFailure;
    container = above;
  }
  return wrapped(container, m_structure, out);
}

tResultCode CNativeFileAssetAccess::findRelatedAssetByName(const _GUID& relation, unsigned short* name,
                                                           IAssetAccess* hint, IAssetAccess** out) {
  *out = nullptr;
  CInterfacePtr<IAssetAccess> found;
  const tResultCode result = m_fileAccess->findRelatedAssetByName(relation, name, hint, &found);
  if (result != kcomSuccess) return result;
  return wrapped(found, m_structure, out);
}

tResultCode CNativeFileAssetAccess::getExternalMetadataContainer(IAssetAccess** out) {
  *out = nullptr;
  CInterfacePtr<IAssetAccess> container;
  if (m_fileAccess->getContainer(&container) != kcomSuccess) return kcomFailure;
  return wrapped(container, kFlat, out);
}

tResultCode CNativeFileAssetAccess::copyFrom(IAssetAccess* source) {
  CInterfacePtr<INativeFileAssetAccess> native;
  CInterfacePtr<IAssetAccess> file;
  if (source && source->QueryInterface(IID_INativeFileAssetAccess, reinterpret_cast<void**>(&native)) == kcomSuccess &&
      native->getFileAssetAccess(&file) == kcomSuccess && file) {
    source = file;
  }
  return m_fileAccess->copyFrom(source);
}

// ---- The parts: the file access's answers, unchanged, except where the
// structure decides.

#define NATIVE_ACCESS_CALL(Part, call)                 \
  ORVAN_METHOD_PROLOGUE(CNativeFileAssetAccess, Part); \
  return pThis->call

tResultCode CNativeFileAssetAccess::XIAssetAccess::getNameInContainer(unsigned short** name) {
  NATIVE_ACCESS_CALL(IAssetAccess, m_fileAccess->getNameInContainer(name));
}
tResultCode CNativeFileAssetAccess::XIAssetAccess::getMacFileInfo(unsigned short** type, unsigned short** creator) {
  NATIVE_ACCESS_CALL(IAssetAccess, m_fileAccess->getMacFileInfo(type, creator));
}
tResultCode CNativeFileAssetAccess::XIAssetAccess::getFileNameExtension(unsigned short** extension) {
  NATIVE_ACCESS_CALL(IAssetAccess, m_fileAccess->getFileNameExtension(extension));
}
tResultCode CNativeFileAssetAccess::XIAssetAccess::deleteAsset() {
  NATIVE_ACCESS_CALL(IAssetAccess, m_fileAccess->deleteAsset());
}
tResultCode CNativeFileAssetAccess::XIAssetAccess::getContainer(IAssetAccess** container) {
  NATIVE_ACCESS_CALL(IAssetAccess, getContainer(container));
}
int CNativeFileAssetAccess::XIAssetAccess::hasDataStream() { NATIVE_ACCESS_CALL(IAssetAccess, m_fileAccess->hasDataStream()); }
tResultCode CNativeFileAssetAccess::XIAssetAccess::getDataStream(int mode, IDataStream** stream) {
  NATIVE_ACCESS_CALL(IAssetAccess, m_fileAccess->getDataStream(mode, stream));
}
tResultCode CNativeFileAssetAccess::XIAssetAccess::openAssetParser(IAssetParser** parser) {
  NATIVE_ACCESS_CALL(IAssetAccess, m_fileAccess->openAssetParser(parser));
}
tResultCode CNativeFileAssetAccess::XIAssetAccess::createRelatedAsset(_GUID relation, int interactive,
                                                                      IAssetAccess* model, IAssetAccess** created) {
  NATIVE_ACCESS_CALL(IAssetAccess, createRelatedAsset(relation, interactive, model, created));
}
tResultCode CNativeFileAssetAccess::XIAssetAccess::isSameAsset(IAssetAccess* other, int* same) {
  NATIVE_ACCESS_CALL(IAssetAccess, m_fileAccess->isSameAsset(other, same));
}
tResultCode CNativeFileAssetAccess::XIAssetAccess::copyFrom(IAssetAccess* source) {
  NATIVE_ACCESS_CALL(IAssetAccess, copyFrom(source));
}
tResultCode CNativeFileAssetAccess::XIAssetAccess::getRsrcStream(int mode, IDataStream** stream) {
  NATIVE_ACCESS_CALL(IAssetAccess, m_fileAccess->getRsrcStream(mode, stream));
}
tResultCode CNativeFileAssetAccess::XIAssetAccess::getAssetDates(unsigned int* created, unsigned int* modified) {
  NATIVE_ACCESS_CALL(IAssetAccess, m_fileAccess->getAssetDates(created, modified));
}
tResultCode CNativeFileAssetAccess::XIAssetAccess::showInContainer() {
  NATIVE_ACCESS_CALL(IAssetAccess, m_fileAccess->showInContainer());
}
tResultCode CNativeFileAssetAccess::XIAssetAccess::findRelatedAssetByName(_GUID relation, unsigned short* name,
                                                                          IAssetAccess* hint, IAssetAccess** related) {
  NATIVE_ACCESS_CALL(IAssetAccess, findRelatedAssetByName(relation, name, hint, related));
}

tResultCode CNativeFileAssetAccess::XIAssetAccess4::rename(unsigned short* name, int makeUnique) {
  ORVAN_METHOD_PROLOGUE(CNativeFileAssetAccess, IAssetAccess4);
  const CInterfacePtr<IAssetAccess4> file = pThis->fileAccess4();
  return file ? succeededOrFailure(file->rename(name, makeUnique)) : kcomFailure;
}
tResultCode CNativeFileAssetAccess::XIAssetAccess4::copyFrom(IAssetAccess* source, const u64& options) {
  ORVAN_METHOD_PROLOGUE(CNativeFileAssetAccess, IAssetAccess4);
  const CInterfacePtr<IAssetAccess4> file = pThis->fileAccess4();
  return file ? succeededOrFailure(file->copyFrom(source, options)) : kcomFailure;
}
tResultCode CNativeFileAssetAccess::XIAssetAccess4::setAssetDates(const u32& created, const u32& modified) {
  ORVAN_METHOD_PROLOGUE(CNativeFileAssetAccess, IAssetAccess4);
  const CInterfacePtr<IAssetAccess4> file = pThis->fileAccess4();
  return file ? succeededOrFailure(file->setAssetDates(created, modified)) : kcomFailure;
}
tResultCode CNativeFileAssetAccess::XIAssetAccess4::getExternalMetadataContainer(IAssetAccess** container) {
  NATIVE_ACCESS_CALL(IAssetAccess4, getExternalMetadataContainer(container));
}

tResultCode CNativeFileAssetAccess::XINativeFileAssetAccess::getFileAssetAccess(IAssetAccess** out) {
  ORVAN_METHOD_PROLOGUE(CNativeFileAssetAccess, INativeFileAssetAccess);
  *out = CInterfacePtr<IAssetAccess>(pThis->m_fileAccess).detach();
  return kcomSuccess;
}
tResultCode CNativeFileAssetAccess::XINativeFileAssetAccess::getFolderStructure(tFolderStructure* structure) {
  ORVAN_METHOD_PROLOGUE(CNativeFileAssetAccess, INativeFileAssetAccess);
  *structure = pThis->m_structure;
  return kcomSuccess;
}

#undef NATIVE_ACCESS_CALL
