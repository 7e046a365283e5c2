// Remote path requests: a client that names a file by its share path (a
// Windows UNC path, or an AFP server, volume and path) asks the store for a
// reference of the local file. The request and the reply are record packs
// in stream byte order; the reply {"Srvr", "User", "Unix", "Locl"} holds,
// but for "User", the items of a reference of this store
// (UnixFileAssetRef.h). Windows requests carry "User" and "WPth",
// Macintosh requests "User", "MSrv", "MVol" and "MPat".

#ifndef REMOTE_PATH_REQUESTS_H
#define REMOTE_PATH_REQUESTS_H

#include "OrvanTypes.h"
#include "IUnknown.h"

class CFileSharingInfo;
class CXString;
class IDataStream;

// Answers the request read from `in` into `out`, which is emptied first and
// stays empty on failure. A request with "WPth" is a Windows request, any
// other a Macintosh one. 0, or 0x80000008 for a missing item, a path that
// does not map to a local file, or a failing stream.
tResultCode handleRemotePathRequest(CFileSharingInfo* sharing, IDataStream* in, IDataStream* out);

// The reply packs of the two kinds of request (new packs in host order);
// 0 for a missing item or a path that does not map.
int handleWindowsMessage(CFileSharingInfo* sharing, unsigned char** request, unsigned char*** reply);
int handleMacintoshMessage(CFileSharingInfo* sharing, unsigned char** request, unsigned char*** reply);

// The text of the item `key`: only when the key is present and its value
// reads as text.
int getStringFromPack(unsigned char** pack, u32 key, CXString* text);

#endif  // REMOTE_PATH_REQUESTS_H
