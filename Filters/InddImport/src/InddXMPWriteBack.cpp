// CInddImport::writeAssetInformation (CInddImport.h): the record's
// metadata written into the document's own XMP packet. The XMP sub-filter
// rewrites a copy of the packet; the packet's contiguous object is then
// rebuilt around the new packet as the XMP specification lays out objects
// of InDesign files (header GUID, UID, class ID, stream length, checksum;
// the packet length in the document's byte order; the packet; the trailer
// GUID and the header's four fields again). The chain of objects ends the
// file, which stays a whole number of 4096-byte pages, zero-filled at its
// end (Import/doc/indesign_document.md).
//
// The document is a customer's layout file and is never rewritten in
// place. The new document is written whole into a file beside it, read
// back as the reader finds packets, and renamed over it
// (InddReplacementFile.h). Where the document is no file, or no file can
// be made beside it, the new document goes into a temporary file and,
// once read back, is copied over the old one from the replaced object on,
// with those old bytes saved first and put back when the copy fails.

#include <cstring>
#include <vector>

#include "CInDesignUtils.h"
#include "CInddImport.h"
#include "CInterfacePtr.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "IFileRef.h"
#include "InddReplacementFile.h"
#include "InterfaceQueries.h"
#include "RasterFilterOptions.h"
#include "StreamDataHandles.h"
#include "StreamRanges.h"
#include "SubFilterClassIDs.h"
#include "comsComponentsFactory.h"
#include "intf_IOptions.h"
#include "uStringUtils.h"
#include "uerErrors.h"
#include "ummBytes.h"

namespace {

constexpr u32 kObjectFrameSize = kInddXMPHeaderSize + kInddObjectTrailerSize;
constexpr u64 kLargestObject = 0xFFFFFFFEull;
constexpr u32 kUnknownChecksum = 0xFFFFFFFF;

// Header or trailer: the GUID and the object's four fields.
void writeFrame(u8* at, const u8 (&guid)[16], const CXMPObjectData& object, u32 streamLength) {
  std::memcpy(at, guid, 16);
  ummWriteLE32(at + 16, object.objectUID);
  ummWriteLE32(at + 20, object.objectClassID);
  ummWriteLE32(at + 24, streamLength);
  ummWriteLE32(at + 28, kUnknownChecksum);
}

// The object holding the whole of `packet` in place of `object`.
bool buildObject(IDataStream* packet, const CXMPObjectData& object, bool bigEndian, std::vector<u8>* out) {
  u64 length = 0;
  if (packet->getSize(&length) != kcomSuccess || length + kObjectFrameSize > kLargestObject) return false;
  out->assign(size_t(length) + kObjectFrameSize, 0);
  u8* const bytes = out->data();
  writeFrame(bytes, kInddObjectHeaderGUID, object, u32(length) + 4);
  if (bigEndian) {
    ummWriteBE32(bytes + kInddObjectHeaderSize, u32(length));
  } else {
    ummWriteLE32(bytes + kInddObjectHeaderSize, u32(length));
  }
  if (length && (packet->setPos(0) != kcomSuccess || packet->read(bytes + kInddXMPHeaderSize, length) != kcomSuccess))
    return false;
  writeFrame(bytes + kInddXMPHeaderSize + length, kInddObjectTrailerGUID, object, u32(length) + 4);
  return true;
}

// The edit of a document: its object at `start`, `oldLength` bytes long,
// becomes `object`; the chain of objects ends at `end`.
struct tObjectEdit {
  u64 start;
  u64 oldLength;
  u64 end;
  const std::vector<u8>& object;

  u64 newEnd() const { return end - oldLength + object.size(); }
  // The new document's size: whole pages.
  u64 newSize() const { return (newEnd() + kInddPageSize - 1) / kInddPageSize * kInddPageSize; }
};

// Writes the new document into the empty `next`: the old one's bytes
// before the object, the new object, the rest of the chain and zeros up to
// whole pages.
bool writeDocument(IDataStream* old, const tObjectEdit& edit, IDataStream* next) {
  const u64 rest = edit.start + edit.oldLength;
  const std::vector<u8> zeros(size_t(edit.newSize() - edit.newEnd()), 0);
  return edit.end >= rest && next->setPos(0) == kcomSuccess && copyStreamRange(old, 0, edit.start, next) &&
         next->write(edit.object.data(), edit.object.size()) == kcomSuccess &&
         copyStreamRange(old, rest, edit.end - rest, next) &&
         (zeros.empty() || next->write(zeros.data(), zeros.size()) == kcomSuccess) && next->flush() == kcomSuccess;
}

// Whether `next` is the new document as the reader finds it: its size,
// the chain's end and the new packet where `packet` (the old packet's
// place) says.
bool holdsEdit(IDataStream* next, const tObjectEdit& edit, const CXMPObjectData& packet) {
  CXMPObjectData found;
  unsigned long long end = 0;
  bool bigEndian = false;
  u64 size = 0;
  const u64 length = edit.object.size() - kObjectFrameSize;
  std::vector<u8> bytes(static_cast<size_t>(length));
  return next->getSize(&size) == kcomSuccess && size == edit.newSize() &&
         CInDesignUtils::parseStreamForXMP(next, &found, &end, &bigEndian) && end == edit.newEnd() &&
         found.xmpOffset == packet.xmpOffset && found.xmpLength == length &&
         next->setPos(found.xmpOffset) == kcomSuccess &&
         (length == 0 || next->read(bytes.data(), length) == kcomSuccess) &&
         std::memcmp(bytes.data(), edit.object.data() + kInddXMPHeaderSize, size_t(length)) == 0;
}

// Copies `next` over `stream` from the edit's start on (the bytes before
// are the same in both) and gives it the new size; a copy that fails part
// way puts the old bytes back.
bool copyBack(IDataStream* stream, IDataStream* next, const tObjectEdit& edit) {
  CStreamTailBackup old;
  if (!old.save(stream, edit.start)) return false;
  const bool copied = stream->setPos(edit.start) == kcomSuccess &&
                      copyStreamRange(next, edit.start, edit.newSize() - edit.start, stream) &&
                      stream->setSize(edit.newSize()) == kcomSuccess && stream->flush() == kcomSuccess;
  if (!copied) old.restore();
  return copied;
}

// The POSIX path of the file behind `asset`, through its native file
// access when it has one; false when it is no file.
bool filePathOf(IAssetAccess* asset, std::string* path) {
  CInterfacePtr<IAssetAccess> file;
  const CInterfacePtr<INativeFileAssetAccess> native =
      partOf<INativeFileAssetAccess>(asset, IID_INativeFileAssetAccess);
  if (native && native->getFileAssetAccess(&file) == kcomSuccess && file) asset = file;
  const CInterfacePtr<IUnixFileAssetAccess> posix = partOf<IUnixFileAssetAccess>(asset, IID_IUnixFileAssetAccess);
  unsigned short* units = nullptr;
  if (!posix || posix->getPathname(&units) != kcomSuccess || !units) return false;
  *path = CXString(units).getUTF8String();
  uStringDispose(units);
  return !path->empty();
}

// Puts the asset's former modification date back unless the options ask
// for the date of the write.
void keepModificationDate(IAssetAccess* asset, IOptions* options, u32 modified) {
  CuerSilentScope silent;
  const CInterfacePtr<IAssetAccess4> dated = partOf<IAssetAccess4>(asset, IID_IAssetAccess4);
  int has = 0, update = 1;
  if (dated && options && options->optionHasValue(oidUpdateDate, &has) == kcomSuccess && has &&
      options->getOptionIntegerValue(oidUpdateDate, &update) == kcomSuccess && update == 0) {
    dated->setAssetDates(0, modified);
  }
}

}  // namespace

tResultCode CInddImport::writeAssetInformation(IAssetInformation* info, unsigned formatIndex, IAssetAccess* asset) {
  if (!info || formatIndex != kinddFormatDocument || !quickTest(asset, kinddFormatDocument, 1)) return kcomFailure;
  unsigned created = 0, modified = 0;
  {
    CuerSilentScope silent;
    if (asset->getAssetDates(&created, &modified) != kcomSuccess) created = modified = 0;
  }
  std::string path;
  CInddReplacementFile beside;
  const bool replacing = filePathOf(asset, &path) && beside.create(path);
  CInterfacePtr<IDataStream> stream;
  CXMPObjectData object;
  unsigned long long end = 0;
  bool bigEndian = false;
  if (asset->getDataStream(replacing ? 0 : 1, &stream) != kcomSuccess || !stream ||
      !CInDesignUtils::parseStreamForXMP(stream, &object, &end, &bigEndian) || object.xmpOffset == 0 ||
      object.xmpLength == 0) {
    return kcomFailure;
  }
  CInterfacePtr<IDataStream> copy;
  CInterfacePtr<IAssetAccess> packetAsset;
  CInterfacePtr<IDataStream> packet;
  std::vector<u8> replacement;
  if (createMemoryStreamInstance(&copy) != kcomSuccess || !copy ||
      !copyStreamRange(stream, object.xmpOffset, object.xmpLength, copy) || copy->setPos(0) != kcomSuccess ||
      createAssetAccessFromStream(copy, nullptr, &packetAsset) != kcomSuccess || !packetAsset ||
      callSubFilter(CLSID_XMPFilter, packetAsset, 1, info) != kcomSuccess ||
      packetAsset->getDataStream(0, &packet) != kcomSuccess || !packet ||
      !buildObject(packet, object, bigEndian, &replacement)) {
    return kcomFailure;
  }
  const tObjectEdit edit{object.xmpOffset - kInddXMPHeaderSize, u64(object.xmpLength) + kObjectFrameSize, end,
                         replacement};
  CInterfacePtr<IDataStream> next;
  if (replacing) {
    next = beside.stream();
  } else if (createTempFileStreamInstance(&next) != kcomSuccess || !next) {
    return kcomFailure;
  }
  if (!writeDocument(stream, edit, next) || !holdsEdit(next, edit, object)) return kcomFailure;
  if (replacing) {
    next = nullptr;
    stream = nullptr;
    if (!beside.commit()) return kcomFailure;
  } else if (!copyBack(stream, next, edit)) {
    return kcomFailure;
  }
  stream = nullptr;
  if (modified != 0) keepModificationDate(asset, options(), modified);
  return kcomSuccess;
}
