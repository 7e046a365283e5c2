// CMacBinaryAssetAccess::copyFrom (MacBinaryAssetAccess.h): a container
// rewritten from another asset as a first-version MacBinary file.

#include <cstring>

#include "IDataStream.h"
#include "MacBinaryAssetAccess.h"
#include "StreamDataHandles.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

constexpr u64 kMostForkLength = 0xFFFFFFFFu;
constexpr u32 kMostNameUnits = 31;
constexpr char kMacRoman[] = "MacRoman";

typedef CInterfacePtr<IDataStream> tStreamRef;

// The source's resource fork and its size, when it has one. Quietly: most
// assets have none.
bool openResourceFork(IAssetAccess* source, IDataStream** fork, u64* size) {
  CuerSilentScope silent;
  return source->getRsrcStream(0, fork) == kcomSuccess && *fork && (*fork)->getSize(size) == kcomSuccess;
}

// A fork of `length` bytes, then zeros up to the next block boundary.
bool writeFork(IDataStream* fork, u64 length, IDataStream* target) {
  static const u8 kZeros[kMacBinaryBlockSize] = {};
  const u64 padding = macBinaryPadded(length) - length;
  return copyStreamRange(fork, 0, length, target) && target->flush() == kcomSuccess &&
         (padding == 0 || target->write(kZeros, padding) == kcomSuccess);
}

// Type and creator go into the header only as exactly four characters.
void putCode(unsigned short* units, tMacBinaryHeader header, u32 offset) {
  const CXString code(units);
  uStringDispose(units);
  const char* const bytes = code.getCharBuf();
  if (code.length() == 4 && bytes && std::strlen(bytes) >= 4) std::memcpy(header + offset, bytes, 4);
}

// The name in Mac OS Roman, cut to the bytes the header takes; the cut is
// expected, so the conversion's complaint about it is not recorded.
void putName(const CXString& name, tMacBinaryHeader header) {
  char bytes[kMacBinaryMostWrittenNameBytes + 1] = {};
  {
    CuerSilentScope silent;
    name.getChars(bytes, sizeof bytes, kMacRoman);
  }
  const size_t length = std::strlen(bytes);
  header[kMacBinaryNameLength] = u8(length);
  std::memcpy(header + kMacBinaryName, bytes, length);
}

}  // namespace

tResultCode CMacBinaryAssetAccess::headerFrom(IAssetAccess* source, u64 dataSize, u64 rsrcSize, tMacBinaryHeader header,
                                              CXString* name) {
  unsigned created = 0, modified = 0;
  if (source->getAssetDates(&created, &modified) != kcomSuccess || !getAssetName(source, name)) return kcomFailure;
  macBinaryPut32(header, kMacBinaryDataLength, u32(dataSize));
  macBinaryPut32(header, kMacBinaryRsrcLength, u32(rsrcSize));
  macBinaryPut32(header, kMacBinaryCreated, u32(created + kMacBinaryEpochOffset));
  macBinaryPut32(header, kMacBinaryModified, u32(modified + kMacBinaryEpochOffset));
  putName(*name, header);
  unsigned short* type = nullptr;
  unsigned short* creator = nullptr;
  if (source->getMacFileInfo(&type, &creator) == kcomSuccess) {
    putCode(type, header, kMacBinaryType);
    putCode(creator, header, kMacBinaryCreator);
  } else {
    uStringDispose(type);
    uStringDispose(creator);
  }
  CInterfacePtr<IMacFileAssetAccess2> finder;
  unsigned short flags = 0;
  if (source->QueryInterface(IID_IMacFileAssetAccess2, reinterpret_cast<void**>(&finder)) == kcomSuccess &&
      finder->getFinderFlags(&flags) == kcomSuccess) {
    header[kMacBinaryFinderFlagsHigh] = u8(flags >> 8);
  }
  return kcomSuccess;
}

// The header is built before the host is emptied, so that a source whose
// name or dates cannot be read leaves the container as it was.
tResultCode CMacBinaryAssetAccess::copyFrom(IAssetAccess* source) {
  tStreamRef target, data, rsrc;
  u64 dataSize = 0, rsrcSize = 0;
  if (!source || m_host->getDataStream(1, &target) != kcomSuccess || !target ||
      source->getDataStream(0, &data) != kcomSuccess || !data || data->getSize(&dataSize) != kcomSuccess ||
      dataSize > kMostForkLength) {
    return kcomFailure;
  }
  if (!openResourceFork(source, &rsrc, &rsrcSize)) rsrcSize = 0;
  tMacBinaryHeader header = {};
  CXString name;
  if (rsrcSize > kMostForkLength || headerFrom(source, dataSize, rsrcSize, header, &name) != kcomSuccess) {
    return kcomFailure;
  }
  if (target->setSize(0) != kcomSuccess || target->setPos(0) != kcomSuccess ||
      target->write(header, sizeof header) != kcomSuccess || !writeFork(data, dataSize, target) ||
      (rsrcSize != 0 && !writeFork(rsrc, rsrcSize, target)) || target->flush() != kcomSuccess) {
    return kcomFailure;
  }
  std::memcpy(m_header, header, sizeof header);
  m_name = name.length() > kMostNameUnits ? name.substring(0, kMostNameUnits) : name;
  return kcomSuccess;
}
