// The signature of a file as a camera raw image (RawSignature.h): the lead
// bytes through the bounded reader, a TIFF file's directories through the
// TIFF reader core's structure.

#include "raw/RawSignature.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <vector>

#include "CByteReader.h"
#include "IDataStream.h"
#include "reader/TiffStructure.h"
#include "uerErrors.h"

namespace {

constexpr u64 kLeadBytes = 16;

constexpr u16 kTagSubIFDs = 330;
constexpr u16 kTagCompression = 259;
constexpr u16 kTagPhotometric = 262;
constexpr u16 kTagMake = 271;
constexpr u16 kTagDNGVersion = 50706;

constexpr u64 kPhotometricCFA = 32803;
constexpr u64 kPhotometricLinearRaw = 34892;

// The compressions a TIFF reader decodes into pictures; any other is a
// camera's own coding of its sensor data.
constexpr u64 kPictureCompressions[] = {1,     2,     3,     4,     5,     6,     7,     8,     9,
                                        10,    32766, 32771, 32773, 32809, 32908, 32909, 32946, 34661,
                                        34676, 34677, 34712, 34887, 34925, 50000, 50001};

// Directories looked at: this many of the chain, and as many SubIFDs of
// each. Raw formats put their sensor data within the first few.
constexpr unsigned kChainDirectories = 4;
constexpr unsigned kSubDirectories = 4;

constexpr u64 kLargestMake = 256;

tRawContainer containerOf(CByteReader lead) {
  const auto at = [&](u64 offset, const char* mark, u64 size) {
    CByteReader probe = lead;
    probe.skip(offset);
    return probe.startsWith(mark, size);
  };
  if (at(0, "II*\0", 4) || at(0, "MM\0*", 4)) return tRawContainer::kTiff;
  if (at(0, "IIRO", 4) || at(0, "IIRS", 4) || at(0, "MMOR", 4)) return tRawContainer::kOrf;
  if (at(0, "IIU\0", 4)) return tRawContainer::kRw2;
  if (at(0, "FUJIFILM", 8)) return tRawContainer::kRaf;
  if (at(4, "ftypcrx ", 8)) return tRawContainer::kCr3;
  if (at(0, "II", 2) && at(6, "HEAPCCDR", 8)) return tRawContainer::kCrw;
  if (at(0, "FOVb", 4)) return tRawContainer::kX3f;
  if (at(0, "\0MRM", 4)) return tRawContainer::kMrw;
  if (at(0, "IIII", 4) || at(0, "MMMM", 4)) return tRawContainer::kIiq;
  return tRawContainer::kOther;
}

// The first integer of the tag's value; `absent` when the directory has
// none.
u64 firstInteger(const CTiffStructure& structure, const CTiffDirectory& directory, u16 tag, u64 absent) {
  const tTiffEntry* entry = directory.find(tag);
  std::vector<u8> value;
  if (!entry || !structure.readValue(*entry, 64, &value)) return absent;
  const std::vector<u64> numbers = structure.integers(entry->type, value);
  return numbers.empty() ? absent : numbers[0];
}

// Whether the directory's image is sensor data rather than a picture.
bool holdsSensorData(const CTiffStructure& structure, const CTiffDirectory& directory) {
  const u64 photometric = firstInteger(structure, directory, kTagPhotometric, 0);
  if (photometric == kPhotometricCFA || photometric == kPhotometricLinearRaw) return true;
  const u64 compression = firstInteger(structure, directory, kTagCompression, 1);
  return std::find(std::begin(kPictureCompressions), std::end(kPictureCompressions), compression) ==
         std::end(kPictureCompressions);
}

bool anyDirectoryHoldsSensorData(const CTiffStructure& structure) {
  u64 offset = structure.header().firstDirectory;
  for (unsigned chained = 0; chained < kChainDirectories && offset; ++chained) {
    CTiffDirectory directory;
    if (!structure.readDirectory(offset, &directory)) return false;
    if (holdsSensorData(structure, directory)) return true;
    std::vector<u8> value;
    const tTiffEntry* subIFDs = directory.find(kTagSubIFDs);
    if (subIFDs && structure.readValue(*subIFDs, kSubDirectories * 8, &value)) {
      const std::vector<u64> subOffsets = structure.integers(subIFDs->type, value);
      for (size_t i = 0; i < subOffsets.size() && i < kSubDirectories; ++i) {
        CTiffDirectory sub;
        if (structure.readDirectory(subOffsets[i], &sub) && holdsSensorData(structure, sub)) return true;
      }
    }
    offset = directory.nextOffset();
  }
  return false;
}

std::string lowerCaseText(const std::vector<u8>& value) {
  std::string text(value.begin(), std::find(value.begin(), value.end(), u8(0)));
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

void readTiffSignature(IDataStream* stream, CByteReader lead, tRawSignature* signature) {
  CTiffStructure structure;
  CTiffDirectory first;
  if (!structure.open(stream) || !structure.readDirectory(structure.header().firstDirectory, &first)) return;
  std::vector<u8> make;
  if (structure.readTagValue(first, kTagMake, kLargestMake, &make)) signature->make = lowerCaseText(make);
  signature->dng = first.find(kTagDNGVersion) != nullptr;
  lead.skip(8);
  const bool canonMark = lead.startsWith("CR", 2);
  signature->sensorData = signature->dng || canonMark || anyDirectoryHoldsSensorData(structure);
}

}  // namespace

tRawSignature rawReadSignature(IDataStream* stream) {
  tRawSignature signature;
  // A stream shorter than the lead is no raw: the short read says so and
  // is no error of the caller.
  CuerSilentScope silent;
  u64 size = 0;
  u8 lead[kLeadBytes] = {};
  if (!stream || stream->getSize(&size) != kcomSuccess || size < kLeadBytes || stream->setPos(0) != kcomSuccess ||
      stream->read(lead, kLeadBytes) != kcomSuccess) {
    return signature;
  }
  const CByteReader reader(lead, kLeadBytes);
  signature.container = containerOf(reader);
  if (signature.container == tRawContainer::kTiff) readTiffSignature(stream, reader, &signature);
  return signature;
}
