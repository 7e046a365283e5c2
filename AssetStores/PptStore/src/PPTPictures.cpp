// The pictures of a binary PowerPoint document (PPTPictures.h): the BLIP
// store of the drawing group, the picture entries of slides and masters,
// and the picture data of the "Pictures" stream.
//
// Sizes in a BLIP come from the file: a picture is copied only after the
// stream is known to hold it, and a compressed metafile is inflated only
// into a buffer of a size that deflate can reach from its compressed size
// and that the picture then fills exactly.

#include "PPTPictures.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "CByteReader.h"
#include "COrvanCOM.h"
#include "ICodec.h"
#include "MSPowerPointReader.h"
#include "ValueHelpers.h"
#include "comsComponentsFactory.h"

namespace {

constexpr unsigned kUIDSize = 16;
constexpr unsigned kMetafileHeaderSize = 34;
constexpr unsigned kBMPFileHeaderSize = 14;
// A PICT file starts with a 512-byte header that the BLIP leaves out.
constexpr unsigned kPICTPrefix = 512;
// Deflate cannot expand more than about 1032 times; nor is any metafile of
// a slide larger than this.
constexpr u64 kInflateRatio = 1032;
constexpr u64 kLargestMetafile = u64(256) << 20;

// The picture property ids of a shape property table (low 12 bits of the
// property word).
enum : unsigned { kPropertyPicture = 0x104, kPropertyFileName = 0x105, kPropertyFillPicture = 0x186 };

CXString decimal(u64 value) { return CXString(static_cast<unsigned long long>(value)); }

// `name` after its last backslash, then its last slash, then its last colon.
CXString withoutFolders(CXString name) {
  for (const char separator : {'\\', '/', ':'}) {
    const int32 at = name.lastIndexOf(separator);
    if (at >= 0) name = name.substring(u32(at) + 1, name.length());
  }
  return name;
}

// A memory stream of `prefix` zero bytes and then `count` bytes of `data`,
// at position 0.
int memoryStreamOf(unsigned prefix, const unsigned char* data, u64 count, IDataStream** out) {
  CInterfacePtr<IDataStream> stream;
  const std::vector<unsigned char> zeros(prefix, 0);
  if (createMemoryStreamInstance(&stream) != kcomSuccess || !stream ||
      (prefix && stream->write(zeros.data(), prefix) != kcomSuccess) ||
      (count && stream->write(data, count) != kcomSuccess) || stream->setPos(0) != kcomSuccess) {
    return 0;
  }
  *out = stream.detach();
  return 1;
}

// The `declared` bytes that `compressed` (zlib format) inflates to; fails
// when it inflates to any other size.
int inflateMetafile(const unsigned char* compressed, unsigned compressedSize, unsigned declared,
                    std::vector<unsigned char>* picture) {
  COrvanCOM* const framework = comGetFramework();
  CInterfacePtr<ICodec> codec;
  const int zlibFormat = 0;
  if (!framework ||
      framework->CoCreateInstance(CLSID_ZLibCodec, IID_ICodec, reinterpret_cast<void**>(&codec)) != kcomSuccess ||
      !codec || codec->setOption(kcodecOptionRaw, &zlibFormat, sizeof zlibFormat) != kcomSuccess) {
    return 0;
  }
  // One byte of room more than declared tells a longer picture apart.
  picture->assign(size_t(declared) + 1, 0);
  unsigned sourceLength = compressedSize, produced = declared + 1;
  return codec->decode(compressed, &sourceLength, picture->data(), &produced) == kcomSuccess && produced == declared;
}

// A metafile BLIP's data (its 34-byte header, then the metafile) as the
// metafile, inflated when compressed; PICT with its 512-byte header.
int metafileStream(unsigned kind, const std::vector<unsigned char>& blip, IDataStream** out) {
  if (blip.size() < kMetafileHeaderSize) return 0;
  CByteReader header(blip.data(), u64(kMetafileHeaderSize));
  const unsigned declared = header.readLE32();
  header.seek(28);
  const unsigned compressedSize = header.readLE32();
  const u8 compression = header.readU8(), filter = header.readU8();
  const unsigned prefix = kind == kPPTBlipPICT ? kPICTPrefix : 0;
  const unsigned char* const data = blip.data() + kMetafileHeaderSize;
  const u64 dataSize = blip.size() - kMetafileHeaderSize;
  if (compression != 0 || filter != 0xFE) return memoryStreamOf(prefix, data, dataSize, out);
  if (compressedSize > dataSize || declared > kLargestMetafile || declared > kInflateRatio * compressedSize) return 0;
  std::vector<unsigned char> picture;
  try {
    if (!inflateMetafile(data, compressedSize, declared, &picture)) return 0;
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return memoryStreamOf(prefix, picture.data(), declared, out);
}

// Where the pixels of a device-independent bitmap start, counted from the
// start of a BMP file around it: after the file header, the info header,
// the colour table and the bit-field masks. 0 for a header the bitmap
// cannot hold.
u64 pixelOffsetOf(const std::vector<unsigned char>& dib) {
  CByteReader reader(dib.data(), u64(dib.size()));
  const u32 infoSize = reader.readLE32();
  if (reader.failed() || infoSize < 12 || infoSize > dib.size()) return 0;
  u32 bitCount = 0, compression = 0, used = 0;
  u64 entrySize = 4;
  if (infoSize == 12) {
    // The core header: 16-bit sizes, 3-byte colour entries.
    reader.seek(10);
    bitCount = reader.readLE16();
    entrySize = 3;
  } else {
    reader.seek(14);
    bitCount = reader.readLE16();
    if (infoSize >= 20) compression = reader.readLE32();
    reader.seek(32);
    if (infoSize >= 36) used = reader.readLE32();
  }
  const u64 colours = used ? used : bitCount <= 8 ? u64(1) << bitCount : 0;
  const u64 masks = compression == 3 && infoSize == 40 ? 12 : 0;
  const u64 offset = kBMPFileHeaderSize + u64(infoSize) + colours * entrySize + masks;
  return reader.failed() || offset > kBMPFileHeaderSize + dib.size() ? 0 : offset;
}

// A bitmap BLIP's data as a BMP file.
int bitmapStream(const std::vector<unsigned char>& dib, IDataStream** out) {
  const u64 pixelOffset = pixelOffsetOf(dib);
  if (pixelOffset == 0) return 0;
  unsigned char file[kBMPFileHeaderSize] = {'B', 'M'};
  ummWriteLE32(file + 2, u32(dib.size() + kBMPFileHeaderSize));
  ummWriteLE32(file + 10, u32(pixelOffset));
  CInterfacePtr<IDataStream> stream;
  if (!memoryStreamOf(0, file, sizeof file, &stream) || stream->setPos(sizeof file) != kcomSuccess ||
      stream->write(dib.data(), dib.size()) != kcomSuccess || stream->setPos(0) != kcomSuccess) {
    return 0;
  }
  *out = stream.detach();
  return 1;
}

}  // namespace

unsigned strToUInt(const CXString& text) {
  double value = 0;
  text.stringToFloat(&value);
  if (!(value > 0)) return 0;
  const double rounded = std::floor(value + 0.5);
  return rounded >= 4294967295.0 ? 0xFFFFFFFFu : unsigned(rounded);
}

unsigned getOffsetFromEntry(const CXString& entry) {
  const int32 colon = entry.indexOf(':');
  return strToUInt(colon > 0 ? entry.substring(0, u32(colon)) : entry);
}

// ---- The BLIP store

int CMSPowerPointReader::getBlibStoreEntries(CListOf<CXString>* out) {
  tPPT_RecordHeader document;
  unsigned group = 0, data = 0, store = 0;
  unsigned short count = 0;
  if (!getDocumentContainer(&document) || !findContainer(document.length, kPPTDrawingGroup, 0, &group) ||
      !findContainer(group, kPPTDrawingGroupData, 0, &data) ||
      !findContainerOfAnyInstance(data, kPPTBlipStore, &count, &store)) {
    return 0;
  }
  unsigned seen = 0;
  return walkRecords(store, false, [&](const tPPT_RecordHeader& header) {
    if (seen++ >= count) return kWalkStop;
    if (header.type != kPPTBlipStoreEntry) return kWalkOn;
    // The offset of the BLIP in "Pictures" is at 28 of the entry's 36 bytes.
    std::vector<unsigned char> entry;
    if (header.length < 32 || !readRecordBytes(m_document, 32, &entry)) return kWalkFailed;
    CByteReader reader(entry.data(), u64(entry.size()));
    reader.seek(28);
    return out->append(decimal(reader.readLE32())) ? kWalkOn : kWalkFailed;
  });
}

// ---- Pictures of slides

int CMSPowerPointReader::getEmbeddedImages(long slideId, CListOf<CXString>* out) {
  tPictureSearch search;
  search.out = out;
  try {
    getBlibStoreEntries(&search.store);
    for (u32 i = 0; i < search.store.count; ++i)
      search.storeOffsets.push_back(getOffsetFromEntry(search.store.elements[i]));
    for (u32 i = 0; i < out->count; ++i) search.listed.insert(getOffsetFromEntry(out->elements[i]));
    return listEmbeddedImages(slideId, &search);
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

int CMSPowerPointReader::listEmbeddedImages(long slideId, tPictureSearch* search) {
  unsigned masterId = 0;
  if (!walkSlidePersists(kPPTSlidesList, [&](const tPPT_SlidePersistAtom& atom) {
        const bool wanted = slideId == 0 || long(int32(atom.slideId)) == slideId;
        return !wanted || parseSlideContainerForEmbeddedImages(search, slideId ? &masterId : nullptr);
      })) {
    return 0;
  }
  // A slide that is not in the list has no master to add.
  if (slideId != 0 && masterId == 0) return 1;
  return walkSlidePersists(kPPTMastersList, [&](const tPPT_SlidePersistAtom& atom) {
    return (slideId != 0 && atom.slideId != masterId) || parseSlideContainerForEmbeddedImages(search, nullptr);
  });
}

int CMSPowerPointReader::parseSlideContainerForEmbeddedImages(tPictureSearch* search, unsigned* masterId) {
  return walkSlideOrMaster(masterId, [&](const tPPT_RecordHeader& header) {
    return addPictureEntry(search, header) ? kWalkOn : kWalkFailed;
  });
}

int CMSPowerPointReader::addPictureEntry(tPictureSearch* search, const tPPT_RecordHeader& header) {
  // The property entries (u16 property word, u32 value) open the table; the
  // data of complex properties, the file name among them, follows.
  const u64 tableSize = u64(header.instance()) * 6;
  const u64 entryCount = std::min<u64>(header.instance(), header.length / 6);
  std::vector<unsigned char> entries;
  if (!readRecordBytes(m_document, entryCount * 6, &entries)) return 0;
  CByteReader reader(entries.data(), u64(entries.size()));
  unsigned nameLength = 0, reference = 0;
  while (reader.left() >= 6) {
    const unsigned property = reader.readLE16() & 0xFFF;
    const unsigned value = reader.readLE32();
    if (property == kPropertyFileName) nameLength = value;
    if (property == kPropertyPicture || property == kPropertyFillPicture) reference = value;
  }
  if (reference == 0) return 1;
  nameLength = unsigned(std::min<u64>(nameLength, header.length > tableSize ? header.length - tableSize : 0));
  CXString name;
  if (nameLength >= 4 && !readUnicodeStringFromStream(m_document, nameLength, &name)) return 0;
  if (reference > search->store.count) return 0;
  if (!search->listed.insert(search->storeOffsets[reference - 1]).second) return 1;
  CXString entry = search->store.elements[reference - 1] + ":" + decimal(reference);
  if (!name.isEmpty()) entry = entry + ":" + withoutFolders(name);
  return search->out->append(entry);
}

// ---- Picture data

namespace {

// The header and UID of the BLIP at the stream's position.
int readBlipStart(IDataStream* pictures, tPPT_RecordHeader* header, _GUID* uid) {
  u8 bytes[kUIDSize];
  if (!readRecordHeader(pictures, header) || pictures->read(bytes, sizeof bytes) != kcomSuccess) return 0;
  CByteReader reader(bytes, u64(sizeof bytes));
  uid->Data1 = reader.readLE32();
  uid->Data2 = reader.readLE16();
  uid->Data3 = reader.readLE16();
  reader.copyBytes(uid->Data4, sizeof uid->Data4);
  return 1;
}

}  // namespace

int CMSPowerPointReader::getPictureStream(const _GUID& uid, unsigned* kind, IDataStream** out) {
  *out = nullptr;
  CInterfacePtr<IDataStream> pictures;
  if (!openPictures(&pictures)) return 0;
  tPPT_RecordHeader header;
  _GUID found{};
  for (u64 offset = 0;; offset += tPPT_RecordHeader::kSize + u64(header.length)) {
    if (pictures->setPos(offset) != kcomSuccess || !readBlipStart(pictures, &header, &found)) return 0;
    if (IsEqualGUID(found, uid)) break;
  }
  return servePicture(pictures, header.length, header.instance(), kind, out);
}

int CMSPowerPointReader::getPictureStream(unsigned offset, unsigned* kind, _GUID* uid, IDataStream** out) {
  *out = nullptr;
  CInterfacePtr<IDataStream> pictures;
  tPPT_RecordHeader header;
  return openPictures(&pictures) && pictures->setPos(offset) == kcomSuccess && readBlipStart(pictures, &header, uid) &&
         servePicture(pictures, header.length, header.instance(), kind, out);
}

int CMSPowerPointReader::servePicture(IDataStream* pictures, u32 length, unsigned short kind, unsigned* kindOut,
                                      IDataStream** out) {
  if (length < kUIDSize || kind == 0) return 0;
  length -= kUIDSize;
  if (kind == kPPTBlipJPEG || kind == kPPTBlipPNG || kind == kPPTBlipDIB) {
    // The tag byte.
    if (length == 0 || pictures->movePos(1) != kcomSuccess) return 0;
    --length;
  }
  if (!getUncompressedPictureStream(pictures, kind, length, out)) return 0;
  if (kindOut) *kindOut = kind;
  return 1;
}

int CMSPowerPointReader::getUncompressedPictureStream(IDataStream* pictures, unsigned kind, unsigned length,
                                                      IDataStream** out) {
  if (!pictures || !out || length == 0) return 0;
  *out = nullptr;
  if (kind == kPPTBlipEMF || kind == kPPTBlipWMF || kind == kPPTBlipPICT || kind == kPPTBlipDIB) {
    std::vector<unsigned char> blip;
    if (!readRecordBytes(pictures, length, &blip)) return 0;
    return kind == kPPTBlipDIB ? bitmapStream(blip, out) : metafileStream(kind, blip, out);
  }
  u64 position = 0;
  return pictures->getPos(&position) == kcomSuccess && length <= bytesLeftIn(pictures) &&
         createSubStreamInstance(pictures, position, length, out) == kcomSuccess;
}
