// Moving a conversion between the ImageServer processor's two halves: the
// client, whose asset may live on another machine, asks the processor on
// each server in turn to convert it there; the server rebuilds the asset
// from its reference, converts it locally (LocalConversion.h) and streams
// the result back.
//
// Request: a record pack in the external form with 'Mess' = 'CvLo'
// ('Long'), 'ARef' (the bytes of the source record's asset reference) and
// 'Parm' (the parameter string as UTF-16). Reply: the converted file byte
// for byte; or "CONVERSION_ERROR" (16 bytes, no terminator) and the tool's
// error output; or nothing, when the asset is not local on that server
// either. The module ID of both halves is CLSID_ImageServerProcessor.

#ifndef IMAGE_SERVER_CONVERSION_TRANSFER_H
#define IMAGE_SERVER_CONVERSION_TRANSFER_H

#include <chrono>

#include "CXString.h"
#include "OrvanTypes.h"

class IAssetAccess;
class IAssetInformation;
class IAssetStoreMgr;
class IDataStream;
class IRemoteModule;
class IRemoteModule4;

// Whether `asset` can be converted on this machine: a local file, an asset
// inside one, a vault asset whose server (or alternate server) is this
// machine as `manager` tells, or, in a server process, a message sink.
int isLocalAsset(IAssetAccess* asset, IAssetStoreMgr* manager);

// The request of a conversion of the asset `info` describes, in a new
// memory stream; false without a record or its asset reference.
bool makeConversionRequest(IAssetInformation* info, const CXString& parameters, IDataStream** request);
// Offers the request to each server of the module in turn, with error
// reporting silenced; 1 and the first non-empty reply (one reference), or 0.
int callRemoteModule(IRemoteModule* servers, IRemoteModule4* streams, IAssetInformation* info,
                     const CXString& parameters, IDataStream** reply);
// With `markerOnly` 1: a stream that does not begin with the error marker
// is a result (1). Otherwise the text behind the marker, or with
// `markerOnly` 0 the whole stream, becomes error 14 (each LF made CR, one
// CR in front) and the answer is 0.
int setErrorFromStream(IDataStream* stream, int markerOnly);

// The server half of a 'CvLo' request whose pack is `request`: 1 with the
// reply in *reply (null when the asset is not local here either) or 0. An
// error output of the tool is written into `scratch` behind the marker and
// handed out as the reply. The tool runs for at most `timeLimit`.
int handleConvertLocal(unsigned char** request, IAssetStoreMgr* manager, std::chrono::milliseconds timeLimit,
                       IDataStream* scratch, IDataStream** reply);

// Copies what `from` holds from its position on to `to` at its position,
// 32768 bytes at a time; 0 when a read, write or allocation fails.
int copyStream(IDataStream* from, IDataStream* to);

#endif  // IMAGE_SERVER_CONVERSION_TRANSFER_H
