// The shared operations of the vault's protocol layer: a request or an
// answer pack moved into and out of a data stream (the stream then holds
// exactly one pack in big-endian order), optional strings read from packs,
// and whether two vault addresses name the same asset.
//
// Plain functions returning 1 on success and 0 on failure, the failing step
// having recorded its error.

#ifndef VAULT_STORE_VAULT_UTILS_H
#define VAULT_STORE_VAULT_UTILS_H

#include "CXString.h"

class IAssetAccess;
class IDataStream;

// Reads the stream's whole content into `pack` (resized to the stream's
// size) and converts it to host order. A stream of size 0 is no pack.
int vuStreamToPack(IDataStream* stream, unsigned char** pack);
// As vuStreamToPack into a new handle, freed again on failure.
int vuStreamToNewPack(IDataStream* stream, unsigned char*** pack);
// Writes the pack from position 0 in big-endian order, cuts the stream to
// the pack's size and flushes it. After a successful write the pack is in
// host order again; after a failed one the caller only disposes it.
int vuPackToStream(unsigned char** pack, IDataStream* stream);
// A new memory stream holding the pack, with one reference for the caller.
int vuPackToNewStream(unsigned char** pack, IDataStream** stream);

// With lookFirst 0: the string under `key`, failing (error 1003 of the pack
// functions) when there is none. With lookFirst 1 a missing key gives the
// empty string and success when emptyIfMissing is 1, or fails without an
// error when it is 0.
int vuGetStringFromPack(unsigned char** pack, unsigned int key, int lookFirst, int emptyIfMissing, CXString* out);

// The text before the first ":", or the whole text.
CXString stripPortNumber(const CXString& server);

// The vault address of an access: *isVault tells whether it is a vault
// asset at all (nothing else is set when not). The alternate server starts
// as the server, the folders empty; each extension the access offers fills
// its part. Fails when a call of the access fails.
int vuGetVaultAssetInfo(IAssetAccess* access, int* isVault, CXString* server, CXString* alternateServer,
                        CXString* exclusiveSubDir, CXString* subDir, CXString* assetName);

// Whether two vault addresses name the same asset: a server or alternate
// server of one equals one of the other, ignoring letter case and ports;
// the folders match exactly, an exclusive sub-folder standing also for the
// sub-folder of the other side when that side has only one of the two; the
// names match exactly.
bool vuIsSameAsset(const CXString& server1, const CXString& alternate1, const CXString& exclusive1,
                   const CXString& subDir1, const CXString& name1, const CXString& server2,
                   const CXString& alternate2, const CXString& exclusive2, const CXString& subDir2,
                   const CXString& name2);

#endif  // VAULT_STORE_VAULT_UTILS_H
