// CMXFReader: the video store's reader of Material Exchange Format files
// (SMPTE 377M), a sequence of KLV packets: a 16-byte key (a universal
// label), a BER length and the value. It recognises the format for the
// store's quick test, finds the first DV or MPEG video essence element (for
// the demultiplexing streams of TransportDataStream.h), reads the
// descriptive metadata (identification, network locators, the sound
// descriptor), and extracts the essence of one element kind into a cached
// temporary ".dv" or ".mpg" file (TmpFileHandling.h) that the platform
// movie layer can open.
//
// BER lengths: a first byte below 0x80 is the length itself (the short
// form some encoders write for small items); 0x81 to 0x88 give the number
// of length bytes that follow, most significant first; 0x80 (indefinite)
// and 0x89 and above are malformed. Every packet must lie inside the file.
// Metadata sets are lists of local items (tag and length as big-endian
// u16, then the value), read through the bounded reader.
//
// All operations are static and answer 1 or 0 (the extraction 0 or
// 0x80000008); outputs written before a failure stay written. Nothing
// throws and nothing is reported to the error channel but a failed
// allocation (error 1000).

#ifndef VIDEO_STORE_MXF_READER_H
#define VIDEO_STORE_MXF_READER_H

#include <functional>

#include "CXString.h"
#include "IAssetAccess.h"
#include "IAssetStoreMgr.h"
#include "IDataStream.h"
#include "MetadataStrings.h"
#include "OrvanTypes.h"
#include "TempFileInfo.h"

extern const u8 g_pucMXFEssenceElementKey[16];
extern const u8 g_pucMXFMetadataSoundEssenceDecsriptorKey[16];
extern const u8 g_pucMXFMetadataPictureEssenceDecsriptorKey[16];
extern const u8 g_pucMXFMetadataTextLocatorKey[16];
extern const u8 g_pucMXFMetadataNetworkLocatorKey[16];
extern const u8 g_pucMXFMetadataIdentificationKey[16];

// The header of one KLV packet.
struct tMXFPacket {
  u8 key[16];
  u64 valueStart;   // file offset of the value
  u64 valueLength;  // checked to end inside the file
};

class CMXFReader {
 public:
  // Essence keys are compared in their first kEssencePrefix bytes only: the
  // rest names the element's kind and number.
  static constexpr u32 kEssencePrefix = 7;
  // The bytes a packet header can take: the key and a BER length of at
  // most 8 bytes behind its first byte.
  static constexpr u32 kMaxHeader = 16 + 9;
  // Rows of the metadata text table (getMetadata): 0 company name, 1
  // product name, 2 version string, 3 platform, 4 the network locators'
  // URLs separated by carriage returns.
  static constexpr u32 kURLRow = 4;
  static constexpr u32 kURLRowCapacity = 0xFFFF;
  // The largest metadata set read into memory; real sets are a few hundred
  // bytes.
  static constexpr u64 kMaxSetLength = 1 << 20;

  // 1 when the stream (the asset's data) is longer than 4 bytes and begins
  // 06 0E 2B 34.
  static int isMXF(IDataStream* stream);
  static int isMXF(IAssetAccess* access);
  // `n` (1 to 8) bytes at the stream position, most significant first.
  static int readIntegerWithVariableSize(IDataStream* stream, u64 n, u64* out);
  // The packet header in `bytes` (the `count` bytes at `offset` of a file
  // of `size` bytes); fails when it is malformed or the value leaves the
  // file.
  static int parsePacket(const u8* bytes, u64 count, u64 offset, u64 size, tMXFPacket* out);
  // The packet header at `offset` of the stream of `size` bytes.
  static int readPacket(IDataStream* stream, u64 offset, u64 size, tMXFPacket* out);

  // The essence walk: from the start, the first essence element (its key
  // in `key`, its position in `essenceOffset`) whose value begins with a DV
  // DIF header or an MPEG sequence header (its first four bytes in
  // `firstWord`; `isMPEG2` from the MPEG reader's test). Without
  // `firstWord` the first essence element of any kind ends the walk. When
  // the file ends first, `essenceOffset` is size - 16 and `isMPEG2` 0.
  // Uses `stream`, else the asset's data stream. Fails when the file is not
  // above 16 bytes or a packet is malformed.
  static int getVideoStreamInfo(IAssetAccess* access, IDataStream* stream, u64* size, u64* essenceOffset,
                                int* isMPEG2, u32* firstWord, u8 key[16]);
  // The same walk, reading on the way the first identification set (rows 0
  // to 3 of `strings`, which needs at least five rows of 16-bit
  // characters, the toolkit version appended to `toolkitVersion`, the
  // modification date), every network locator (row 4) and the first sound
  // descriptor (`sound`: audio sampling rate, sample rate, electro-spatial
  // formulation, channel count). Fails as the essence walk does and when a
  // set is malformed.
  static int getMetadata(IAssetAccess* access, IDataStream* stream, CMetadataStrings* strings,
                         CXString* toolkitVersion, u64* modificationDate, u32 sound[4], u64* size, u64* essenceOffset,
                         u32* firstWord, u8 key[16]);

  // The set readers, given the packet; each checks the set's items.
  static int readIdentification(IDataStream* stream, const tMXFPacket& packet, CMetadataStrings* strings,
                                CXString* toolkitVersion, u64* modificationDate);
  static int readNetworkLocator(IDataStream* stream, const tMXFPacket& packet, CMetadataStrings* strings);
  static int readSoundEssenceDecsriptor(IDataStream* stream, const tMXFPacket& packet, u32 sound[4]);

  // Extracts into a cached temporary file ("dv" when `isDV` is not 0, else
  // "mpg") the values of the packets from `startOffset` whose key equals
  // `essenceKey` in all 16 bytes; an earlier extraction is found again
  // (through `settings` or the source's reference file). 0, or 0x80000008
  // when the source is not named ".mxf" (in any case), a packet is
  // malformed or the file cannot be written (the new file is then
  // deleted).
  static tResultCode extractFile(IAssetAccess* source, IAssetStoreMgr* mgr, int isDV, u64 startOffset,
                                 const u8 essenceKey[16], CTempFileInfo* info, tTmpFileSettings* settings);
  // The copy itself: the matching values of `container` (of `size` bytes)
  // appended to `out`, folded into `*hash` and counted in `*length`.
  static int copyEssence(IDataStream* container, u64 startOffset, const u8 essenceKey[16], IDataStream* out,
                         u32* hash, u64* length);
  // A demultiplexing stream over the MPEG video essence of `stream` (`size`
  // bytes), with one reference for the caller in `out`.
  static int getTransportStream(IDataStream* stream, u64 size, IDataStream** out);

 private:
  typedef std::function<int(IDataStream* stream, const tMXFPacket& packet)> tSetVisitor;
  // The walk both operations share; `visitor` (when given) sees every
  // packet that is no essence element and answers 1 to go on.
  static int walk(IAssetAccess* access, IDataStream* stream, u64* size, u64* essenceOffset, int* isMPEG2,
                  u32* firstWord, u8 key[16], const tSetVisitor& visitor);
};

#endif  // VIDEO_STORE_MXF_READER_H
