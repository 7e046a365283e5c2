// Remote conversion: a client has the pixel converter of a server convert
// an asset that lies on the server's machine, named by its asset
// reference, and receives the converted file's bytes. These are the
// request's two ends and the locality test; the converter component's
// server half (PixelRecast.h) runs the conversion under its lock.
//
// The request is one record pack, sent in the pack wire byte order:
//   'Mess' long         'Conv'
//   'ARef' byte array   the item's asset reference
//   'Parm' string       the parameter string (Parameters.h)
//   'ResH', 'ResV'      doubles, the item's resolutions where it has them
//   'IPTC', 'XMP '      byte arrays, the item's blocks (MetadataBlocks.h)
//                       where StoreIPTC and StoreXMP ask for them
// The reply is the bytes of the converted file.
//
// Functions answer 1 for success and 0 for failure.

#ifndef PIXELRECAST_REMOTE_CONVERSION_H
#define PIXELRECAST_REMOTE_CONVERSION_H

#include "CInterfacePtr.h"
#include "CXString.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "Parameters.h"

class IAssetInformation;
class IAssetStoreMgr;
class IFilterMgr;
class IRemoteModule;
class IRemoteModule3;
class IRemoteModule4;

// What a server reads of a conversion request.
struct tConversionRequest {
  CInterfacePtr<IAssetAccess> asset;
  CParameters parameters;
  // The item's blocks, null where the request has none.
  CInterfacePtr<IDataStream> iptc, xmp;
};

// The request pack of `request` (read from position 0 to its end) with its
// asset resolved through `storeMgr`. A message other than 'Conv' is error
// 51012; a request that is no record pack, whose 'Parm' does not parse or
// whose 'ARef' does not resolve fails. A Resolution below 1 becomes the
// larger of 'ResH' and 'ResV', each 150 dots per inch when missing, not a
// number or beyond the parameter string's largest number.
int readConversionRequest(IDataStream* request, IAssetStoreMgr* storeMgr, tConversionRequest* out);

// 1 when the asset's data lies on this machine: a file with a path, a
// native file, an asset inside a local asset, or a vault asset whose
// server (or, failing that, its second name) `remote` says is this
// machine (never without `remote`).
int isLocalAsset(IAssetAccess* asset, IRemoteModule3* remote);

// What the client half works through: the managers that make the item's
// blocks, and the remote modules that name and reach the servers.
struct tRemoteConversionHosts {
  IAssetStoreMgr* storeMgr;
  IFilterMgr* filterMgr;
  IRemoteModule* servers;
  IRemoteModule4* opener;
};

// The client half: the request for the item `information` describes (its
// asset reference is required) converted as `parameters` say, sent to
// each server that offers the converter in turn; the first non-empty
// reply becomes the whole of `output`. The servers' failures are silenced
// and the thread's error mode is as it was afterwards.
int callRemoteModule(const tRemoteConversionHosts& hosts, IAssetInformation* information,
                     const CXString& parameters, IDataStream* output);

#endif  // PIXELRECAST_REMOTE_CONVERSION_H
