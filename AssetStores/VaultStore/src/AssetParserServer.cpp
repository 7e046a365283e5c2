// CAssetParserServer (AssetParserServer.h) over the vault's folder
// listings and version information files.

#include "AssetParserServer.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "CInterfacePtr.h"
#include "ModuleIdentity.h"
#include "VaultErrors.h"
#include "VaultPackItems.h"
#include "VaultProtocol.h"
#include "VaultServer.h"
#include "comsComponentsFactory.h"

namespace {

constexpr u64 kUnknownSize = 0x7FFFFFFF;
constexpr size_t kLargestShared = 255;

// The newest version's 'HsDS' of the asset folder: true when absent.
bool newestHasData(const osFileSpec& assetFolder, bool* hasData) {
  *hasData = true;
  unsigned max = 0;
  osFileSpec info;
  if (!vfGetMaxAssetVersion(assetFolder, &max) ||
      !vfGetAssetVersionFile(assetFolder, max, kAssetInfoFile, 0, &info))
    return false;
  CInterfacePtr<IDataStream> stream;
  if (createFileStreamInstance(&info, 0, 0, &stream) != kcomSuccess) return false;
  unsigned char** record = nullptr;
  if (!readInfoRecord(stream, &record)) return false;
  int value = 1;
  const bool read = vpOptionalBool(record, kvkHasDataStream, 1, &value);
  upkDispose(record);
  *hasData = value != 0;
  return read;
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CAssetParserServer, COrvanTarget)
ORVAN_INTERFACE_PART(CAssetParserServer, IID_IDataStream, IDataStream)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CAssetParserServer, IDataStream)

CAssetParserServer::CAssetParserServer() { increaseModuleUsage(__FILE__, __LINE__); }

CAssetParserServer::~CAssetParserServer() {
  if (m_open) vfCloseParser(&m_enumerator);
  decreaseModuleUsage(__FILE__, __LINE__);
}

int CAssetParserServer::createInstance(CVaultServer* server, const osFileSpec& folder, int flags, bool inAsset,
                                       IDataStream** out) {
  *out = nullptr;
  CAssetParserServer* stream = new (std::nothrow) CAssetParserServer;
  if (!stream) return vaultLibraryError(kvLibErrOutOfMemory);
  const bool ok = stream->initialize(server, folder, flags, inAsset) &&
                  stream->ExternalQueryInterface(IID_IDataStream, reinterpret_cast<void**>(out)) == kcomSuccess;
  stream->ExternalRelease();
  return ok ? 1 : 0;
}

int CAssetParserServer::initialize(CVaultServer* server, const osFileSpec& folder, int flags, bool inAsset) {
  m_server = server;
  m_folder = folder;
  m_flags = flags;
  m_inAsset = inAsset;
  m_position = 0;
  vfOpenParser(folder, &m_enumerator);
  m_open = true;
  return 1;
}

void CAssetParserServer::putNextString(const std::string& text) {
  size_t prefix = 0;
  const size_t prefixLimit = std::min({text.size(), m_previous.size(), kLargestShared});
  while (prefix < prefixLimit && text[prefix] == m_previous[prefix]) ++prefix;
  size_t suffix = 0;
  const size_t suffixLimit = std::min({text.size() - prefix, m_previous.size(), kLargestShared});
  while (suffix < suffixLimit && text[text.size() - 1 - suffix] == m_previous[m_previous.size() - 1 - suffix])
    ++suffix;
  const size_t middle = text.size() - prefix - suffix;
  m_pending.push_back(char(prefix));
  m_pending.push_back(char(suffix));
  m_pending.push_back(char(middle >> 8));
  m_pending.push_back(char(middle & 0xFF));
  m_pending.append(text, prefix, middle);
  m_previous = text;
}

bool CAssetParserServer::kindOf(const osFileSpec& entry, char* kind) {
  *kind = 0;
  if ((m_flags & kOnlyListedFolders) && !(m_server && m_server->isVault3Folder(entry))) return true;
  int isAsset = 0;
  if (vfFolderExists(entry)) vfIsAssetFolder(entry, &isAsset);
  if (m_inAsset && !isAsset) return true;
  if (isAsset && m_inAsset) {
    bool hasData = true;
    if (!newestHasData(entry, &hasData)) return false;
    isAsset = hasData;
  }
  *kind = isAsset ? 'A' : 'C';
  return true;
}

bool CAssetParserServer::refill() {
  for (;;) {
    CXString name;
    int gotName = 0;
    vfGetNextName(&m_enumerator, &name, &gotName);
    if (!gotName) {
      m_ended = true;
      return true;
    }
    osFileSpec entry;
    vfGetSubFolder(m_folder, name, &entry);
    char kind = 0;
    if (!kindOf(entry, &kind)) return false;
    if (kind == 0) continue;
    putNextString(std::string(1, kind) + name.getUTF8String());
    return true;
  }
}

tResultCode CAssetParserServer::getSize(u64* size) {
  *size = kUnknownSize;
  return kcomSuccess;
}

tResultCode CAssetParserServer::getPos(u64* position) {
  *position = m_position;
  return kcomSuccess;
}

tResultCode CAssetParserServer::setPos(u64 position) {
  return position == m_position ? kcomSuccess : kcomNotImplemented;
}

tResultCode CAssetParserServer::read(void* buffer, u64 count) {
  unsigned char* target = static_cast<unsigned char*>(buffer);
  u64 left = count;
  while (left > 0) {
    if (m_ended && m_pending.empty()) {
      std::memset(target, 0, size_t(left));
      break;
    }
    if (m_pending.empty()) {
      if (!refill()) return kcomFailure;
      continue;
    }
    const size_t piece = size_t(std::min<u64>(left, m_pending.size()));
    std::memcpy(target, m_pending.data(), piece);
    m_pending.erase(0, piece);
    target += piece;
    left -= piece;
  }
  m_position += count;
  return kcomSuccess;
}

// ---- The nested part: a read-only stream without a size.

int32 CAssetParserServer::XIDataStream::getSize(u64* size) {
  ORVAN_METHOD_PROLOGUE(CAssetParserServer, IDataStream);
  return pThis->getSize(size);
}
int32 CAssetParserServer::XIDataStream::setSize(u64) { return kcomNotImplemented; }
int32 CAssetParserServer::XIDataStream::getPos(u64* position) {
  ORVAN_METHOD_PROLOGUE(CAssetParserServer, IDataStream);
  return pThis->getPos(position);
}
int32 CAssetParserServer::XIDataStream::setPos(u64 position) {
  ORVAN_METHOD_PROLOGUE(CAssetParserServer, IDataStream);
  return pThis->setPos(position);
}
int32 CAssetParserServer::XIDataStream::movePos(int64) { return kcomNotImplemented; }
int32 CAssetParserServer::XIDataStream::read(void* buffer, u64 count) {
  ORVAN_METHOD_PROLOGUE(CAssetParserServer, IDataStream);
  return pThis->read(buffer, count);
}
int32 CAssetParserServer::XIDataStream::write(const void*, u64) { return kcomNotImplemented; }
int32 CAssetParserServer::XIDataStream::flush() { return kcomNotImplemented; }
