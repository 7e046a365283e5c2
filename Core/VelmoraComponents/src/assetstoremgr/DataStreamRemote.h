// What both halves of a remote data stream share (DataStreamClient.h on
// the side that reads and writes, DataStreamServer.h on the side that
// holds the stream): the message codes, the pack keys, the offset items,
// the settings that tune the transfer and the largest block a request may
// ask for.

#ifndef ASSET_STORE_MGR_DATA_STREAM_REMOTE_H
#define ASSET_STORE_MGR_DATA_STREAM_REMOTE_H

#include "FourCharCode.h"

class ICodec;
class IPack;

// Client to server: the size, a new size, block reads answered later
// (plain or compressed), block reads answered in the reply (plain or
// compressed), block writes acknowledged later (plain or compressed). The
// server answers the later ones to the client's connector under the same
// codes; a 'zred' request may be answered with a plain 'read'.
inline constexpr u32 kdsGetSizeCode = "GSiz"_4cc;
inline constexpr u32 kdsSetSizeCode = "SSiz"_4cc;
inline constexpr u32 kdsReadCode = "read"_4cc;
inline constexpr u32 kdsCompressedReadCode = "zred"_4cc;
inline constexpr u32 kdsReadNowCode = "READ"_4cc;
inline constexpr u32 kdsCompressedReadNowCode = "ZRED"_4cc;
inline constexpr u32 kdsWriteCode = "writ"_4cc;
inline constexpr u32 kdsCompressedWriteCode = "zwrt"_4cc;

// Pack keys: the offset ('Long' or 'Lo64'), a byte count or stream size,
// the block bytes, the failure flag of a later answer and its error pack.
inline constexpr u32 kdsPositionKey = "Pos "_4cc;
inline constexpr u32 kdsSizeKey = "Size"_4cc;
inline constexpr u32 kdsDataKey = "Data"_4cc;
inline constexpr u32 kdsErrorKey = "Erro"_4cc;
inline constexpr u32 kdsErrorPackKey = "ErrP"_4cc;

// Local settings keyed by GUID text: the read and the write block size
// (each less the messages' overhead of kdsBlockOverhead) and whether block
// data travels compressed.
inline constexpr char kprefRemoteReadBlockSizeKey[] = "{3CB1953C-2ADD-4104-A4F3-D8CA1EFF5035}";
inline constexpr char kprefRemoteWriteBlockSizeKey[] = "{8C2200CE-69AF-4642-9ED1-4D0BDEB121CE}";
inline constexpr char kprefRemoteStreamCompressionKey[] = "{489C992A-D734-4915-B65B-EAC9DA56B42D}";
inline constexpr unsigned kdsDefaultBlockSetting = 262144;
inline constexpr unsigned kdsBlockOverhead = 384;
inline constexpr unsigned kdsDefaultBlockSize = kdsDefaultBlockSetting - kdsBlockOverhead;

// The most bytes one request may move. Far above any block a client is
// configured for, it keeps a request from making the server allocate
// whatever its 'Size' says.
inline constexpr unsigned kdsMaxRequestSize = 64u << 20;

// Stores `value` under `key` as a 'Long' when it fits 32 bits unsigned,
// else as a 'Lo64': the form both sides read. Success flag.
int dsPutOffset(IPack* pack, u32 key, u64 value);
// Reads an offset stored either way; error 6 for an item of another type
// or a missing one.
int dsGetOffset(IPack* pack, u32 key, u64* value);
// The 'Size' of a block request or answer (a 'Long'); error 6 when it is
// missing or above kdsMaxRequestSize.
int dsGetBlockLength(IPack* pack, unsigned* length);

// A new zlib codec at compression `level`; error 1000 when it cannot be
// made.
int dsNewCodec(int level, ICodec** codec);
// The block coding below drives one direction of `codec`: the caller keeps
// other threads from that direction meanwhile.
//
// The 'Data' (or `key`) of `pack`, of exactly `length` bytes, into
// `block`: expanded through `codec` when it is given, else copied. Error 6
// when the item is missing, of another length, or does not expand to
// `length` bytes.
int dsGetBlock(IPack* pack, ICodec* codec, unsigned char* block, unsigned length, u32 key = kdsDataKey);
// `length` bytes of `block` as 'Data' (or `key`) of `pack`, compressed
// through `codec` when it is given.
int dsPutBlock(IPack* pack, ICodec* codec, const unsigned char* block, unsigned length, u32 key = kdsDataKey);

#endif  // ASSET_STORE_MGR_DATA_STREAM_REMOTE_H
