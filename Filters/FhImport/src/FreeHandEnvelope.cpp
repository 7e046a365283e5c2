// The IPTC envelope of FreeHand documents (FreeHandEnvelope.h).

#include "FreeHandEnvelope.h"

#include <algorithm>

#include "CByteReader.h"
#include "FilterModule.h"
#include "IDataStream.h"

namespace {

// Walks an IPTC stream from header to header and writes chosen datasets back in the same encoding.
// The walk yields numbers, offsets and lengths, which are then used to fetch data, so they are
// valid just for the stream they came from. metadataRecord joins both halves: it fetches each
// dataset it keeps and encodes its length anew instead of copying the header.
constexpr u8 kTagMarker = 0x1C;
constexpr u16 kExtendedLength = 0x8004;
constexpr u64 kShortHeader = 5;
constexpr u64 kLongHeader = 9;
constexpr u64 kLongestShortLength = 0x7FFF;

// The dataset whose header starts at `at`; false at the end of the record.
bool readDataset(IDataStream* stream, u64 at, u64 size, tEnvelopeDataset* dataset) {
  std::string header;
  // Near the end fewer than nine bytes may be left, so the read is cut short; a long header that
  // needed more makes the reader fail.
  if (!readStreamRange(stream, at, std::min<u64>(kLongHeader, size - at), &header)) return false;
  CByteReader reader(header.data(), header.size());
  if (reader.readU8() != kTagMarker) return false;
  dataset->record = reader.readU8();
  dataset->number = reader.readU8();
  const u16 word = reader.readBE16();
  dataset->length = word == kExtendedLength ? reader.readBE32() : word;
  if (reader.failed()) return false;
  dataset->offset = at + reader.offset();
  // The header was read from inside the stream, so offset is at most size and the subtraction
  // cannot wrap.
  return dataset->length <= size - dataset->offset;
}

void appendDataset(const tEnvelopeDataset& dataset, const std::string& data, std::string* record) {
  record->push_back(char(kTagMarker));
  record->push_back(char(dataset.record));
  record->push_back(char(dataset.number));
  const u64 length = data.size();
  // 40000 bytes (0x9C40) need the long form: 80 04, then 00 00 9C 40.
  if (length > kLongestShortLength) {
    record->push_back(char(kExtendedLength >> 8));
    record->push_back(char(kExtendedLength & 0xFF));
    for (int shift = 24; shift >= 0; shift -= 8) record->push_back(char(length >> shift));
  } else {
    record->push_back(char(length >> 8));
    record->push_back(char(length));
  }
  record->append(data);
}

}  // namespace

std::vector<tEnvelopeDataset> readEnvelopeDatasets(IDataStream* stream) {
  std::vector<tEnvelopeDataset> datasets;
  const u64 size = streamSizeOf(stream);
  tEnvelopeDataset dataset;
  // An accepted dataset ends within the stream, so size - at cannot wrap, and each step moves on
  // by at least five bytes, so the walk ends.
  for (u64 at = 0; size - at >= kShortHeader && readDataset(stream, at, size, &dataset);
       at = dataset.offset + dataset.length)
    datasets.push_back(dataset);
  return datasets;
}

std::string readDatasetBytes(IDataStream* stream, const tEnvelopeDataset& dataset, u64 count) {
  std::string data;
  readStreamRange(stream, dataset.offset, std::min(count, dataset.length), &data);
  return data;
}

std::string metadataRecord(IDataStream* stream, const std::vector<tEnvelopeDataset>& datasets) {
  std::string record(reinterpret_cast<const char*>(g_kuiaAnpaHeader), sizeof g_kuiaAnpaHeader);
  for (const tEnvelopeDataset& dataset : datasets) {
    if (dataset.is(2, 202) || dataset.is(8, 10)) continue;
    appendDataset(dataset, readDatasetBytes(stream, dataset, dataset.length), &record);
  }
  return record;
}
