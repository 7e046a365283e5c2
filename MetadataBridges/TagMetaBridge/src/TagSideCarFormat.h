// The ".tag" side-car of the native pack bridge (TagMetaBridge.h): the
// whole file is one metadata pack (CMetadataPackUtils.h) in the byte order
// packs have in streams (big-endian), with no header, trailer or padding,
// so the file length is the pack length. A file of length 0 reads as an
// empty record pack.
//
// The bytes are checked whole, as the pack checks every block from outside
// (upkDetect), before they are turned to host order: content that is no
// record pack in stream order fails the read and is never handed on.
//
// Every function returns 1 on success and 0 on failure.

#ifndef TAG_SIDE_CAR_FORMAT_H
#define TAG_SIDE_CAR_FORMAT_H

class IAssetAccess;
class IDataStream;
class IPack;

// A new record pack (one reference for the caller) of the side-car in
// `stream`, read from position 0, in host order; *pack is null on failure.
// A stream longer than 32 bits fails.
int tagReadPack(IDataStream* stream, IPack** pack);
// The side-car's pack as tagReadPack reads it from the asset's data stream
// (mode 0).
int tagReadSideCar(IAssetAccess* sideCar, IPack** pack);

// Replaces the content of `stream` with the pack in stream order. The pack
// is converted to stream order for the write and back to host order
// afterwards, whatever the write gave.
int tagWriteStream(IPack* pack, IDataStream* stream);
// The same for the side-car's content, replaced whole
// (replaceSideCarContent, SideCarAssets.h), so a crash leaves the old or
// the new pack.
int tagWriteSideCar(IPack* pack, IAssetAccess* sideCar);

#endif  // TAG_SIDE_CAR_FORMAT_H
