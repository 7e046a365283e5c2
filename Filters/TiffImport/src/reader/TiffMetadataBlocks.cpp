// The metadata blocks of a TIFF page (TiffMetadataBlocks.h).

#include "reader/TiffMetadataBlocks.h"

#include <algorithm>
#include <iterator>
#include <limits>

#include "PhotoshopResources.h"
#include "ommMemory.h"
#include "writeback/TiffDirectoryWriter.h"

namespace {

// The page's tags that the EXIF block carries in its first directory, in
// ascending order: ImageDescription, Make, Model, Orientation, Software,
// DateTime, Artist, Copyright.
constexpr u16 kPageTags[] = {270, 271, 272, 274, 305, 306, 315, 33432};
constexpr u16 kInteroperabilityIFD = 40965;
constexpr u16 kMakerNote = 37500;
// A value of the block, and the whole block's values, hold at most this.
constexpr u64 kLargestExifValue = u64(64) << 10;
constexpr u64 kLargestExifValues = u64(1) << 20;

bool isEightByteInteger(u16 type) { return type == kTiffLong8 || type == kTiffSLong8 || type == kTiffIFD8; }

// The entries of `directory` that `wanted` takes, as new values of a
// classic structure, while the values stay within `budget`.
template <class Wanted>
std::vector<tTiffNewEntry> copiedEntries(const CTiffStructure& structure, const CTiffDirectory& directory,
                                         Wanted wanted, u64* budget) {
  std::vector<tTiffNewEntry> copied;
  for (const tTiffEntry& entry : directory.entries()) {
    if (!wanted(entry.tag) || isEightByteInteger(entry.type) || entry.count > std::numeric_limits<u32>::max()) {
      continue;
    }
    tTiffNewEntry copy;
    if (!structure.readValue(entry, std::min(kLargestExifValue, *budget), &copy.value)) continue;
    *budget -= copy.value.size();
    copy.tag = entry.tag;
    copy.type = entry.type;
    copy.count = entry.count;
    copied.push_back(std::move(copy));
  }
  return copied;
}

// The directory that the pointer `tag` of `directory` leads to, appended
// to the block; its offset in the block, or 0 when there is none.
u64 appendPointedDirectory(const CTiffStructure& structure, const CTiffDirectory& directory, u16 tag,
                           CTiffDirectoryWriter* writer, u64* budget) {
  std::vector<u8> value;
  CTiffDirectory pointed;
  const tTiffEntry* entry = directory.find(tag);
  if (!entry || !structure.readValue(*entry, 8, &value)) return 0;
  const std::vector<u64> offsets = structure.integers(entry->type, value);
  if (offsets.empty() || !structure.readDirectory(offsets[0], &pointed)) return 0;
  const auto wanted = [](u16 pointedTag) { return pointedTag != kInteroperabilityIFD && pointedTag != kMakerNote; };
  u64 offset = 0;
  return writer->append(copiedEntries(structure, pointed, wanted, budget), 0, &offset) ? offset : 0;
}

tTiffNewEntry pointerEntry(const tTiffHeader& header, u16 tag, u64 offset) {
  tTiffNewEntry entry;
  entry.tag = tag;
  entry.type = kTiffLong;
  entry.count = 1;
  entry.value.resize(4);
  CTiffDirectoryWriter::putOffset(header, offset, entry.value.data());
  return entry;
}

}  // namespace

bool tiffReadBlock(const CTiffStructure& structure, const CTiffDirectory& directory, u16 tag, std::vector<u8>* out) {
  return structure.readTagValue(directory, tag, kTiffLargestBlock, out) && !out->empty();
}

bool tiffReadIPTC(const CTiffStructure& structure, const CTiffDirectory& directory, std::vector<u8>* out) {
  if (tiffReadBlock(structure, directory, kTiffTagIPTC, out)) return true;
  std::vector<u8> resources;
  unsigned char** record = nullptr;
  if (!tiffReadBlock(structure, directory, kTiffTagPhotoshop, &resources) ||
      !photoshopGetAnpaHdl(resources.data(), u32(resources.size()), &record) || !record) {
    return false;
  }
  out->assign(*record, *record + ommGetHdlSize(record));
  ommDisposeHdl(record);
  return !out->empty();
}

bool tiffBuildExifBlock(const CTiffStructure& structure, const CTiffDirectory& directory, std::vector<u8>* out) {
  tTiffHeader header;
  header.bigEndian = structure.header().bigEndian;
  out->assign(8, 0);
  CTiffDirectoryWriter writer(header, 0, out);
  u64 budget = kLargestExifValues;
  const u64 exif = appendPointedDirectory(structure, directory, kTiffTagExifIFD, &writer, &budget);
  const u64 gps = appendPointedDirectory(structure, directory, kTiffTagGPSIFD, &writer, &budget);
  const auto pageTag = [](u16 tag) { return std::find(std::begin(kPageTags), std::end(kPageTags), tag) != std::end(kPageTags); };
  std::vector<tTiffNewEntry> first = copiedEntries(structure, directory, pageTag, &budget);
  if (exif) first.push_back(pointerEntry(header, kTiffTagExifIFD, exif));
  if (gps) first.push_back(pointerEntry(header, kTiffTagGPSIFD, gps));
  std::sort(first.begin(), first.end(), [](const tTiffNewEntry& a, const tTiffNewEntry& b) { return a.tag < b.tag; });
  u64 firstOffset = 0;
  if (first.empty() || !writer.append(first, 0, &firstOffset)) return false;
  const u8 order = header.bigEndian ? 'M' : 'I';
  (*out)[0] = (*out)[1] = order;
  (*out)[2] = header.bigEndian ? 0 : 42;
  (*out)[3] = header.bigEndian ? 42 : 0;
  CTiffDirectoryWriter::putOffset(header, firstOffset, out->data() + 4);
  return true;
}
