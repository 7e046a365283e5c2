// The Macintosh forms of packed files (ZipEntryEncoder.h): MacBinary
// streams with their extra block, and AppleDouble companions.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "CAppleDoubleUtils.h"
#include "IAssetAccess.h"
#include "IAssetStoreMgr.h"
#include "IMacFileAssetAccess2.h"
#include "ZipEntryEncoder.h"
#include "comsComponentsFactory.h"
#include "uStringUtils.h"
#include "uerErrors.h"
#include "ummBytes.h"
#include "utlMacTypes.h"

namespace {

// Length of the MacBinary header, and also the multiple to which each fork after it is padded.
constexpr u32 kMacBinaryHeaderSize = 128;
constexpr u16 kMacBinaryExtraTag = 0x2605;
constexpr u32 kFinderInfoSize = 32;

bool failed(int32 result) { return comFailed(result); }

// The four characters of a code, or nothing when it is not four long.
std::string fourCharacters(const CXString& code) {
  const std::string text = code.getUTF8String();
  return text.size() == 4 ? text : std::string();
}

// Each code is either empty or four bytes long, and finderFlags stays 0 unless hasFinderFlags is
// set, so the header writers can use the fields without further checks.
struct tMacFileFacts {
  std::string type;
  std::string creator;
  u16 finderFlags = 0;
  bool hasFinderFlags = false;
};

// Type and creator from the asset's Macintosh information, else from its
// extension; the Finder flags where the asset offers them.
tMacFileFacts macFactsOf(IAssetAccess* asset, bool fromExtension) {
  CuerSilentScope silent;
  tMacFileFacts facts;
  unsigned short* type = nullptr;
  unsigned short* creator = nullptr;
  if (!failed(asset->getMacFileInfo(&type, &creator))) {
    facts.type = type ? fourCharacters(CXString(type)) : std::string();
    facts.creator = creator ? fourCharacters(CXString(creator)) : std::string();
  }
  uStringDispose(type);
  uStringDispose(creator);
  if (!facts.type.empty() || !facts.creator.empty()) {
    if (facts.type.empty()) facts.type = "????";
    if (facts.creator.empty()) facts.creator = "????";
  } else if (fromExtension) {
    unsigned short* extension = nullptr;
    CXString foundType;
    CXString foundCreator;
    if (!failed(asset->getFileNameExtension(&extension)) && extension &&
        utlGetMacTypeAndCreator(CXString(), CXString(extension), &foundType, &foundCreator)) {
      facts.type = fourCharacters(foundType);
      facts.creator = fourCharacters(foundCreator);
    }
    uStringDispose(extension);
  }
  CInterfacePtr<IMacFileAssetAccess2> mac;
  if (!failed(asset->QueryInterface(IID_IMacFileAssetAccess2, reinterpret_cast<void**>(&mac))) && mac) {
    unsigned short flags = 0;
    facts.hasFinderFlags = !failed(mac->getFinderFlags(&flags));
    if (facts.hasFinderFlags) facts.finderFlags = flags;
  }
  return facts;
}

void putCode(u8* at, const std::string& code) {
  if (code.size() == 4) std::memcpy(at, code.data(), 4);
}

// The resource fork, when the asset has one that is not empty.
int resourceFork(IAssetAccess* asset, CInterfacePtr<IDataStream>& out, u64* size) {
  CuerSilentScope silent;
  *size = 0;
  // An empty fork gives 0 although `out` already holds its stream, so callers must go by the
  // result and not by the pointer.
  return !failed(asset->getRsrcStream(0, &out)) && out && !failed(out->getSize(size)) && *size;
}

// Macintosh dates count seconds from 1904 and Unix dates from 1970, hence the added offset.
// Callers keep an unknown date of 0 away from here, as it would come out as 1970.
u32 macDate(u32 unixSeconds) { return unixSeconds + kMacToUnixEpochSeconds; }

// Copies `size` bytes of `stream` from its start into the sink in blocks,
// then zeros up to the next multiple of 128; `encoder` counts the blocks
// when given.
int putPadded(CEntrySink* sink, IDataStream* stream, u64 size, CZipEntryEncoder* encoder) {
  // At least 128 bytes, because the same buffer later supplies the zeros: 10 bytes of data need
  // 118 of padding, more than a buffer of 10 could give. `stream` may be null only when `size` is
  // 0.
  std::vector<u8> block(static_cast<size_t>(std::min<u64>(std::max<u64>(size, kMacBinaryHeaderSize), kzipBlockSize)));
  if (stream && failed(stream->setPos(0))) return 0;
  for (u64 done = 0; done < size;) {
    if (encoder && !encoder->advance()) return 1;
    const unsigned length = static_cast<unsigned>(std::min<u64>(size - done, block.size()));
    if (failed(stream->read(block.data(), length)) || !sink->put(block.data(), length)) return 0;
    done += length;
  }
  std::fill(block.begin(), block.end(), 0);
  // The outer remainder turns a full 128 into 0: 300 bytes leave 44 over and get 84 zeros, while
  // 256 leave nothing over and get none.
  return sink->put(block.data(), static_cast<unsigned>((kMacBinaryHeaderSize - size % kMacBinaryHeaderSize) %
                                                       kMacBinaryHeaderSize));
}

}  // namespace

// Feeds the header, the data fork and the resource fork through one sink, so the CRC and length
// cover all three as one stream. Forks of 1000 and 300 bytes make 128 + 1024 + 384 = 1536 bytes.
// On a cancel it returns 1 with `size` and `crc` not set.
int compressMacBinaryStream(IAssetAccess* asset, int level, u64* size, u32* crc, CTempFileStream* out,
                            CZipEntryEncoder* encoder) {
  CEntrySink sink(out);
  CInterfacePtr<IDataStream> data;
  CInterfacePtr<IDataStream> resource;
  u64 dataSize = 0;
  u64 resourceSize = 0;
  // The header has 32-bit fields for the fork lengths, so a longer fork cannot be described and
  // fails the file.
  if (!sink.open(level) || failed(asset->getDataStream(0, &data)) || !data || failed(data->getSize(&dataSize)) ||
      dataSize > 0xFFFFFFFFu) {
    return 0;
  }
  if (!resourceFork(asset, resource, &resourceSize)) resource = nullptr;
  if (resourceSize > 0xFFFFFFFFu) return 0;
  unsigned created = 0;
  unsigned modified = 0;
  {
    CuerSilentScope silent;
    if (failed(asset->getAssetDates(&created, &modified))) created = modified = 0;
  }
  const tMacFileFacts facts = macFactsOf(asset, true);
  u8 header[kMacBinaryHeaderSize] = {};
  // Room for 30 MacRoman bytes and the ending zero that strlen needs; the length goes into header
  // byte 1, just before the name.
  char name[31] = {};
  getAssetName(asset).getChars(name, sizeof name, "MacRoman");
  header[1] = static_cast<u8>(std::strlen(name));
  std::memcpy(header + 2, name, header[1]);
  putCode(header + 65, facts.type);
  putCode(header + 69, facts.creator);
  header[73] = static_cast<u8>(facts.finderFlags >> 8);
  ummWriteBE32(header + 83, static_cast<u32>(dataSize));
  ummWriteBE32(header + 87, static_cast<u32>(resourceSize));
  ummWriteBE32(header + 91, created ? macDate(created) : 0);
  ummWriteBE32(header + 95, modified ? macDate(modified) : 0);
  if (!sink.put(header, sizeof header) || !putPadded(&sink, data, dataSize, encoder)) return 0;
  // putPadded returns 1 on a cancel too, so its result alone does not tell whether the data fork
  // is complete.
  if (encoder->cancelled()) return 1;
  // The resource fork is written without the encoder: the progress size is taken from the data
  // stream alone, and steps counted here would run past it.
  if (!putPadded(&sink, resource, resourceSize, nullptr) || !sink.finish()) return 0;
  *size = sink.size();
  *crc = sink.crc();
  return 1;
}

std::vector<u8> macBinaryExtraBlock(const CXString& path) {
  // Holds at most 254 characters and an ending zero, so the length fits the single byte at offset
  // 8.
  char converted[255] = {};
  path.getChars(converted, sizeof converted, "MacRoman");
  const u8 length = static_cast<u8>(std::strlen(converted));
  std::vector<u8> block(4 + 4 + 1 + length + 8);
  ummWriteLE16(block.data(), kMacBinaryExtraTag);
  // The size field leaves out the tag and itself, so it is 4 + 1 + length + 8. The 7 bytes of
  // "a/b.txt" give 20, in a block of 24.
  ummWriteLE16(block.data() + 2, static_cast<u16>(length + 13));
  std::memcpy(block.data() + 4, "ZPIT", 4);
  block[8] = length;
  std::memcpy(block.data() + 9, converted, length);
  std::memcpy(block.data() + 9 + length, "BINASITx", 8);
  return block;
}

int createAppleDoubleAssetAccess(IAssetStoreMgr* manager, IAssetAccess* asset, const CXString& folderPath,
                                 IAssetAccess** out) {
  CuerSilentScope silent;
  CInterfacePtr<IDataStream> resource;
  u64 resourceSize = 0;
  if (!manager || !resourceFork(asset, resource, &resourceSize) || resourceSize > 0xFFFFFFFEu) return 0;
  const tMacFileFacts facts = macFactsOf(asset, false);
  // Without the extension lookup macFactsOf sets both codes or neither, so testing the type is
  // enough.
  const bool finderInfo = !facts.type.empty() || facts.hasFinderFlags;
  tAppleSingleHeader header = {};
  header.magic = kAppleDoubleMagic;
  header.version = kAppleSingleVersion2;
  header.numEntries = finderInfo ? 2 : 1;
  // Entry offsets count from the start of the companion. With the format's 26-byte header and
  // 12-byte entries, the data start at 38 for one entry and at 50 for two. This has to be worked
  // out before the header is swapped, as it reads numEntries.
  const u32 dataStart = sizeof header + header.numEntries * sizeof(tAppleEntry);
  tAppleEntry entries[2] = {{kAppleEntryResourceFork, dataStart, static_cast<u32>(resourceSize)},
                            {kAppleEntryFinderInfo, dataStart + static_cast<u32>(resourceSize), kFinderInfoSize}};
  u8 finder[kFinderInfoSize] = {};
  tFInfo info = {};
  putCode(reinterpret_cast<u8*>(info.fdType), facts.type);
  putCode(reinterpret_cast<u8*>(info.fdCreator), facts.creator);
  info.fdFlags = facts.finderFlags;
  info.fdLocationV = -1;
  info.fdLocationH = -1;
  swapFInfo(&info);
  std::memcpy(finder, &info, sizeof info);
  // AppleDouble files are big-endian. After the swaps the fields may no longer hold values this
  // code can calculate with, so the table length below comes from finderInfo and not from
  // numEntries.
  swapAppleSingleHeader(&header);
  for (tAppleEntry& entry : entries) swapAppleEntry(&entry);
  CInterfacePtr<IDataStream> companion;
  // The write order has to match the offsets in the entry table: header, table, resource fork,
  // then the Finder information if there is any.
  if (failed(createMemoryStreamInstance(&companion)) || !companion || failed(companion->setPos(0)) ||
      failed(companion->setSize(0)) || failed(companion->write(&header, sizeof header)) ||
      failed(companion->write(entries, (finderInfo ? 2 : 1) * sizeof(tAppleEntry))) || failed(resource->setPos(0)) ||
      !CZipEntryList::copyStream(resource, companion) ||
      (finderInfo && failed(companion->write(finder, sizeof finder))) || failed(companion->flush())) {
    return 0;
  }
  std::string path = folderPath.getUTF8String();
  if (!path.empty() && path.back() != '/') path += '/';
  // For "a.txt" in the folder "docs" this gives "__MACOSX/docs/._a.txt".
  const CXString name(("__MACOSX/" + path + "._" + getAssetName(asset).getUTF8String()).c_str());
  unsigned created = 0;
  unsigned modified = 0;
  const bool dated = !failed(asset->getAssetDates(&created, &modified));
  unsigned short* units = nullptr;
  if (!name.getNewUString(&units)) return 0;
  const tResultCode made =
      manager->createTempAssetAccessFromData(&units, companion, nullptr, nullptr, nullptr, nullptr,
                                             dated ? &created : nullptr, dated ? &modified : nullptr, out);
  uStringDispose(units);
  return !failed(made) && *out;
}
