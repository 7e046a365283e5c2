// CMacBinaryAssetAccess (MacBinaryAssetAccess.h): the format test, the
// header and name taken from the host, and the contained file's names,
// forks, dates and Finder information. Rewriting a container is in
// MacBinaryAssetAccessCopy.cpp.

#include "MacBinaryAssetAccess.h"

#include <cstring>
#include <new>

#include "CAssetUtils.h"
#include "CByteReader.h"
#include "IDataStream.h"
#include "ModuleIdentity.h"
#include "comsComponentsFactory.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

constexpr int kOutOfMemory = 1000;
constexpr char kMacRoman[] = "MacRoman";

typedef CInterfacePtr<IDataStream> tStreamRef;

// The first bytes of the host's data as a header, and the host's size.
bool readHeader(IAssetAccess* host, tMacBinaryHeader header, u64* size) {
  tStreamRef stream;
  return host && host->getDataStream(0, &stream) == kcomSuccess && stream && stream->getSize(size) == kcomSuccess &&
         *size >= kMacBinaryHeaderSize && stream->setPos(0) == kcomSuccess &&
         stream->read(header, kMacBinaryHeaderSize) == kcomSuccess;
}

// Four header bytes as text, ending early at a zero byte.
tResultCode newCodeText(const tMacBinaryHeader header, u32 offset, unsigned short** out) {
  char code[5] = {};
  std::memcpy(code, header + offset, 4);
  return tResultCode(uStringNewFromCharString(code, out));
}

tResultCode handOut(const CXString& text, unsigned short** out) {
  return text.getNewUString(out) ? kcomSuccess : kcomFailure;
}

}  // namespace

// A new access made ready by `init`, handed out as IAssetAccess.
tResultCode CMacBinaryAssetAccess::createWith(tResultCode (CMacBinaryAssetAccess::*init)(IAssetAccess*),
                                              IAssetAccess* host, IAssetAccess** out) {
  *out = nullptr;
  CMacBinaryAssetAccess* const access = new (std::nothrow) CMacBinaryAssetAccess;
  if (!access) return macBinaryOutOfMemory();
  tResultCode result = (access->*init)(host);
  if (result == kcomSuccess) result = access->ExternalQueryInterface(IID_IAssetAccess, reinterpret_cast<void**>(out));
  access->ExternalRelease();
  return result;
}

ORVAN_BEGIN_INTERFACE_MAP(CMacBinaryAssetAccess, COrvanTarget)
ORVAN_INTERFACE_PART(CMacBinaryAssetAccess, IID_IMacFileAssetAccess2, IMacFileAssetAccess2)
ORVAN_INTERFACE_PART(CMacBinaryAssetAccess, IID_IMacBinaryAssetAccess, IMacBinaryAssetAccess)
ORVAN_INTERFACE_PART(CMacBinaryAssetAccess, IID_IAssetAccess, IAssetAccess)
ORVAN_INTERFACE_PART(CMacBinaryAssetAccess, IID_IAssetAccessInAsset, IAssetAccessInAsset)
ORVAN_END_INTERFACE_MAP()

CMacBinaryAssetAccess::CMacBinaryAssetAccess() { increaseModuleUsage(__FILE__, __LINE__); }

CMacBinaryAssetAccess::~CMacBinaryAssetAccess() { decreaseModuleUsage(__FILE__, __LINE__); }

tResultCode macBinaryOutOfMemory() {
  uerNoError(kOutOfMemory);
  return kcomFailure;
}

// ---- Making an access

int CMacBinaryAssetAccess::isMacBinaryFormat(IAssetAccess* host) {
  CuerSilentScope silent;
  tMacBinaryHeader header;
  u64 size = 0;
  return readHeader(host, header, &size) && macBinaryIsContainer(header, size);
}

tResultCode CMacBinaryAssetAccess::createMacBinaryAccess(IAssetAccess* host, IAssetAccess** out) {
  return createWith(&CMacBinaryAssetAccess::initialize, host, out);
}

tResultCode CMacBinaryAssetAccess::createMacBinaryAccessEmpty(IAssetAccess* host, IAssetAccess** out) {
  return createWith(&CMacBinaryAssetAccess::initializeEmpty, host, out);
}

// The format test and the header come from one read: the host raises
// nothing for a file that is no container.
tResultCode CMacBinaryAssetAccess::initialize(IAssetAccess* host) {
  u64 size = 0;
  {
    CuerSilentScope silent;
    if (!readHeader(host, m_header, &size) || !macBinaryIsContainer(m_header, size)) return kcomFailure;
  }
  u32 length = m_header[kMacBinaryNameLength];
  if (length > kMacBinaryMostNameBytes) length = kMacBinaryMostNameBytes;
  m_name.setChars(reinterpret_cast<const char*>(m_header + kMacBinaryName), length, kMacRoman);
  m_host = host;
  return kcomSuccess;
}

tResultCode CMacBinaryAssetAccess::initializeEmpty(IAssetAccess* host) {
  tStreamRef stream;
  std::memset(m_header, 0, sizeof m_header);
  m_name = CXString();
  if (!host || host->getDataStream(1, &stream) != kcomSuccess || !stream || stream->setPos(0) != kcomSuccess ||
      stream->write(m_header, sizeof m_header) != kcomSuccess) {
    return kcomFailure;
  }
  m_host = host;
  return kcomSuccess;
}

// ---- Names and Macintosh information

tResultCode CMacBinaryAssetAccess::getNameInContainer(unsigned short** name) { return handOut(m_name, name); }

tResultCode CMacBinaryAssetAccess::getMacFileInfo(unsigned short** type, unsigned short** creator) {
  *type = nullptr;
  *creator = nullptr;
  if (newCodeText(m_header, kMacBinaryType, type) != kcomSuccess) return kcomFailure;
  if (newCodeText(m_header, kMacBinaryCreator, creator) != kcomSuccess) {
    uStringDispose(*type);
    *type = nullptr;
    return kcomFailure;
  }
  return kcomSuccess;
}

tResultCode CMacBinaryAssetAccess::getFileNameExtension(unsigned short** extension) {
  const int32 dot = m_name.lastIndexOf('.');
  const u32 start = u32(dot + 1);
  return handOut(dot < 0 ? CXString() : m_name.substring(start, m_name.length() - start), extension);
}

tResultCode CMacBinaryAssetAccess::getFinderFlags(unsigned short* flags) {
  // The high byte of the flags lies apart from the low one.
  CByteReader header(m_header, kMacBinaryHeaderSize);
  header.seek(kMacBinaryFinderFlagsHigh);
  const u8 high = header.readU8();
  header.seek(kMacBinaryFinderFlagsLow);
  *flags = (unsigned short)(high << 8 | header.readU8());
  return kcomSuccess;
}

tResultCode CMacBinaryAssetAccess::getAssetDates(unsigned* created, unsigned* modified) {
  *created = macBinaryUnixDate(macBinaryGet32(m_header, kMacBinaryCreated));
  *modified = macBinaryUnixDate(macBinaryGet32(m_header, kMacBinaryModified));
  return kcomSuccess;
}

// ---- The forks

tResultCode CMacBinaryAssetAccess::hostWindow(int mode, u64 offset, u64 length, IDataStream** stream) {
  *stream = nullptr;
  tStreamRef base;
  u64 size = 0;
  if (mode != 0 || m_host->getDataStream(0, &base) != kcomSuccess || !base || base->getSize(&size) != kcomSuccess ||
      size < offset + length) {
    return kcomFailure;
  }
  return createSubStreamInstance(base, offset, length, stream) == kcomSuccess ? kcomSuccess : kcomFailure;
}

tResultCode CMacBinaryAssetAccess::getDataStream(int mode, IDataStream** stream) {
  return hostWindow(mode, kMacBinaryHeaderSize, macBinaryGet32(m_header, kMacBinaryDataLength), stream);
}

tResultCode CMacBinaryAssetAccess::getRsrcStream(int mode, IDataStream** stream) {
  return hostWindow(mode, macBinaryRsrcOffset(m_header), macBinaryGet32(m_header, kMacBinaryRsrcLength), stream);
}

tResultCode CMacBinaryAssetAccess::getAssetSizes(unsigned* dataSize, unsigned* rsrcSize) {
  *dataSize = macBinaryGet32(m_header, kMacBinaryDataLength);
  *rsrcSize = macBinaryGet32(m_header, kMacBinaryRsrcLength);
  return kcomSuccess;
}

// ---- The container

tResultCode CMacBinaryAssetAccess::getHostAsset(IAssetAccess** host) {
  m_host->AddRef();
  *host = m_host;
  return kcomSuccess;
}

tResultCode CMacBinaryAssetAccess::deleteAsset() {
  tStreamRef stream;
  std::memset(m_header, 0, sizeof m_header);
  if (m_host->getDataStream(1, &stream) != kcomSuccess || !stream ||
      stream->setSize(kMacBinaryHeaderSize) != kcomSuccess || stream->setPos(0) != kcomSuccess ||
      stream->write(m_header, sizeof m_header) != kcomSuccess || stream->flush() != kcomSuccess) {
    return kcomFailure;
  }
  return kcomSuccess;
}

tResultCode CMacBinaryAssetAccess::isSameAsset(IAssetAccess* other, int* same) {
  *same = 0;
  CInterfacePtr<IMacBinaryAssetAccess> contained;
  if (!other || other->QueryInterface(IID_IMacBinaryAssetAccess, reinterpret_cast<void**>(&contained)) != kcomSuccess) {
    return kcomSuccess;
  }
  CInterfacePtr<IAssetAccess> otherHost;
  int sameHost = 0;
  if (contained->getHostAsset(&otherHost) != kcomSuccess || m_host->isSameAsset(otherHost, &sameHost) != kcomSuccess) {
    return kcomFailure;
  }
  if (!sameHost) return kcomSuccess;
  unsigned short* name = nullptr;
  if (other->getNameInContainer(&name) != kcomSuccess) {
    uStringDispose(name);
    return kcomFailure;
  }
  *same = CXString(name).equals(m_name, kStringCompareExact) ? 1 : 0;
  uStringDispose(name);
  return kcomSuccess;
}

tResultCode CMacBinaryAssetAccess::showInContainer() { return m_host->showInContainer(); }

int getAssetName(IAssetAccess* access, CXString* name) {
  unsigned short* const units = CAssetUtils::getPreferredName(access);
  if (!units) return 0;
  *name = CXString(units);
  uStringDispose(units);
  return 1;
}

// ---- The interface parts hand every call to the class.

#define MAC_BINARY_ACCESS_CALL(Part, call)            \
  ORVAN_METHOD_PROLOGUE(CMacBinaryAssetAccess, Part); \
  return pThis->call

ORVAN_IMPLEMENT_IUNKNOWN(CMacBinaryAssetAccess, IMacFileAssetAccess2)
ORVAN_IMPLEMENT_IUNKNOWN(CMacBinaryAssetAccess, IMacBinaryAssetAccess)
ORVAN_IMPLEMENT_IUNKNOWN(CMacBinaryAssetAccess, IAssetAccess)
ORVAN_IMPLEMENT_IUNKNOWN(CMacBinaryAssetAccess, IAssetAccessInAsset)

tResultCode CMacBinaryAssetAccess::XIMacFileAssetAccess2::getFinderFlags(unsigned short* flags) {
  MAC_BINARY_ACCESS_CALL(IMacFileAssetAccess2, getFinderFlags(flags));
}
tResultCode CMacBinaryAssetAccess::XIMacBinaryAssetAccess::getHostAsset(IAssetAccess** host) {
  MAC_BINARY_ACCESS_CALL(IMacBinaryAssetAccess, getHostAsset(host));
}
tResultCode CMacBinaryAssetAccess::XIMacBinaryAssetAccess::getAssetSizes(unsigned int* dataSize,
                                                                         unsigned int* rsrcSize) {
  MAC_BINARY_ACCESS_CALL(IMacBinaryAssetAccess, getAssetSizes(dataSize, rsrcSize));
}
tResultCode CMacBinaryAssetAccess::XIAssetAccessInAsset::getHostAssetAccess(IAssetAccess** host) {
  MAC_BINARY_ACCESS_CALL(IAssetAccessInAsset, getHostAsset(host));
}

tResultCode CMacBinaryAssetAccess::XIAssetAccess::getNameInContainer(unsigned short** name) {
  MAC_BINARY_ACCESS_CALL(IAssetAccess, getNameInContainer(name));
}
tResultCode CMacBinaryAssetAccess::XIAssetAccess::getMacFileInfo(unsigned short** type, unsigned short** creator) {
  MAC_BINARY_ACCESS_CALL(IAssetAccess, getMacFileInfo(type, creator));
}
tResultCode CMacBinaryAssetAccess::XIAssetAccess::getFileNameExtension(unsigned short** extension) {
  MAC_BINARY_ACCESS_CALL(IAssetAccess, getFileNameExtension(extension));
}
tResultCode CMacBinaryAssetAccess::XIAssetAccess::deleteAsset() { MAC_BINARY_ACCESS_CALL(IAssetAccess, deleteAsset()); }
// A contained asset has a data stream, but neither a container of its
// own among the stores nor assets inside or beside it.
int CMacBinaryAssetAccess::XIAssetAccess::hasDataStream() { return kcomSuccess; }
tResultCode CMacBinaryAssetAccess::XIAssetAccess::getContainer(IAssetAccess**) { return kcomNotImplemented; }
tResultCode CMacBinaryAssetAccess::XIAssetAccess::openAssetParser(IAssetParser**) { return kcomNotImplemented; }
tResultCode CMacBinaryAssetAccess::XIAssetAccess::createRelatedAsset(_GUID, int, IAssetAccess*, IAssetAccess**) {
  return kcomNotImplemented;
}
tResultCode CMacBinaryAssetAccess::XIAssetAccess::findRelatedAssetByName(_GUID, unsigned short*, IAssetAccess*,
                                                                         IAssetAccess**) {
  return kcomNotImplemented;
}
tResultCode CMacBinaryAssetAccess::XIAssetAccess::getDataStream(int mode, IDataStream** stream) {
  MAC_BINARY_ACCESS_CALL(IAssetAccess, getDataStream(mode, stream));
}
tResultCode CMacBinaryAssetAccess::XIAssetAccess::isSameAsset(IAssetAccess* other, int* same) {
  MAC_BINARY_ACCESS_CALL(IAssetAccess, isSameAsset(other, same));
}
tResultCode CMacBinaryAssetAccess::XIAssetAccess::copyFrom(IAssetAccess* source) {
  MAC_BINARY_ACCESS_CALL(IAssetAccess, copyFrom(source));
}
tResultCode CMacBinaryAssetAccess::XIAssetAccess::getRsrcStream(int mode, IDataStream** stream) {
  MAC_BINARY_ACCESS_CALL(IAssetAccess, getRsrcStream(mode, stream));
}
tResultCode CMacBinaryAssetAccess::XIAssetAccess::getAssetDates(unsigned int* created, unsigned int* modified) {
  MAC_BINARY_ACCESS_CALL(IAssetAccess, getAssetDates(created, modified));
}
tResultCode CMacBinaryAssetAccess::XIAssetAccess::showInContainer() {
  MAC_BINARY_ACCESS_CALL(IAssetAccess, showInContainer());
}

#undef MAC_BINARY_ACCESS_CALL
