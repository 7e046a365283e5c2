// The IPTC envelope that wraps the documents of the two newest FreeHand
// versions: the file is an IPTC IIM stream whose datasets carry the
// service name (1:30), a preview image (2:202), the document itself (8:10)
// and the metadata. The datasets are found by walking the stream's
// headers; their data stay in the stream and are read only when wanted, so
// a large document is never loaded to tell the version or to reach the
// preview.

#ifndef FH_IMPORT_FREE_HAND_ENVELOPE_H
#define FH_IMPORT_FREE_HAND_ENVELOPE_H

#include <string>
#include <vector>

#include "OrvanTypes.h"
#include "StreamBytes.h"

class IDataStream;

// The four bytes that begin an envelope (dataset 1:0, short form).
inline constexpr u32 kFreeHandEnvelopeStart = 0x1C010000;

// One dataset: its numbers and where its data lie in the stream.
struct tEnvelopeDataset {
  u8 record = 0;
  u8 number = 0;
  u64 offset = 0;
  u64 length = 0;
  bool is(u8 wantedRecord, u8 wantedNumber) const { return record == wantedRecord && number == wantedNumber; }
};

// The datasets of the stream from its start, in file order, up to the
// first byte that does not start one or the first whose data would run
// past the end of the stream.
std::vector<tEnvelopeDataset> readEnvelopeDatasets(IDataStream* stream);

// The first `count` bytes of the dataset's data (all when it is shorter);
// empty when the stream cannot be read.
std::string readDatasetBytes(IDataStream* stream, const tEnvelopeDataset& dataset, u64 count);


// The datasets other than the preview (2:202) and the document (8:10),
// re-encoded in file order after the framework's IPTC header, as the IPTC
// sub-filter reads them; the long length form for data above 0x7FFF bytes.
std::string metadataRecord(IDataStream* stream, const std::vector<tEnvelopeDataset>& datasets);

#endif  // FH_IMPORT_FREE_HAND_ENVELOPE_H
