// What crosses the local socket between the class library and a worker
// process (the command-line tool in worker mode): the command numbers of
// the frames, the keys of the option packs that carry requests and of the
// progress packs that carry cataloging events back, and the time limits
// both ends use. The frames themselves are written and read by
// CCatalogerChannel (CCatalogerChannel.h).
//
// Every request is one conversation: one request frame from the parent,
// one acknowledgement from the worker, any number of progress frames, and
// one closing frame (kFinished or kError).

#ifndef CATALOGER_PROTOCOL_H
#define CATALOGER_PROTOCOL_H

#include "FourCharCode.h"
#include "OrvanTypes.h"

// The command number of a frame. The numbers are fixed: both ends and every
// version of them agree on them.
enum tCatalogerCommand : u32 {
  kCatalogAsset = 1,         // parent: catalog pack
  kCataloging = 2,           // worker: acknowledges kCatalogAsset
  kCheckIn = 3,              // parent: check-in pack
  kCheckingIn = 4,           // worker: acknowledges kCheckIn
  kConvert = 5,              // parent: record convert pack
  kConverting = 6,           // worker: acknowledges kConvert
  kConvertFile = 7,          // parent: file convert pack
  kConvertingFile = 8,       // worker: acknowledges kConvertFile and kConvertAssetReference
  kUpdate = 9,               // parent: update pack
  kUpdating = 10,            // worker: acknowledges kUpdate
  kFinished = 11,            // worker: closes; nothing, or the list pack of the collected errors
  kTerminate = 12,           // parent: the worker ends; no answer
  kTerminated = 13,          // named only, never sent
  kIsAlive = 14,             // parent: liveness and memory probe
  kAlive = 15,               // worker: the 8-byte memory size in bytes
  kProgressing = 16,         // worker: progress pack, or a result text (UTF-8 and a NUL)
  kError = 17,               // worker: closes; the pack of one error, or nothing
  kDoAssetAction = 18,       // parent: action pack
  kDoingAssetAction = 19,    // worker: acknowledges kDoAssetAction
  kConvertAssetReference = 20,  // parent: record convert pack without a record
  kPerformTriggerAction = 21,   // parent: trigger pack
  kPerformingTriggerAction = 22,  // worker: acknowledges kPerformTriggerAction
  kGetAssetPixmap = 23,      // parent: pixmap pack
  kGettingAssetPixmap = 24,  // worker: acknowledges kGetAssetPixmap
};

// Time limits in milliseconds: of a header write that names none and of
// every payload write, and of the liveness probe's send and read and the
// terminate's send.
inline constexpr u32 kccWriteTimeoutMs = 600000;
inline constexpr u32 kccIsAliveTimeoutMs = 10000;
inline constexpr u32 kccTerminateTimeoutMs = 100;

// The longest payload a reader accepts. A longer announced length can only
// come from a damaged or out-of-step stream; the read fails without
// allocating. The largest real payloads, collection texts of many asset
// references, stay far below it.
inline constexpr u32 kccMaxFrameLength = 256u << 20;

// Keys of the option packs (record packs; item types in the comments).
inline constexpr u32 kccKeyServer = "CSER"_4cc;           // string: catalog server's address
inline constexpr u32 kccKeyLogin = "CUSE"_4cc;            // string: login name
inline constexpr u32 kccKeyPassword = "CPAS"_4cc;         // string: password; never logged
inline constexpr u32 kccKeyUserID = "CUID"_4cc;           // string: the user's identifier text
inline constexpr u32 kccKeyTable = "TabN"_4cc;            // string: table name
inline constexpr u32 kccKeyCatalogID = "CCID"_4cc;        // long
inline constexpr u32 kccKeyRecordID = "CIID"_4cc;         // long
inline constexpr u32 kccKeyCategories = "CCTI"_4cc;       // long array: category IDs
inline constexpr u32 kccKeyItems = "Itms"_4cc;            // long array: record IDs, or catalog and record ID pairs
inline constexpr u32 kccKeyAssetText = "CPAT"_4cc;        // string: paths or XML asset references
inline constexpr u32 kccKeyDestination = "CDST"_4cc;      // string: target asset or folder
inline constexpr u32 kccKeyConverterParameters = "CONV"_4cc;  // string
inline constexpr u32 kccKeyClassID = "CGUI"_4cc;          // GUID: converter class, or pixmap interface
inline constexpr u32 kccKeyAssetHandlingSet = "AHST"_4cc;  // string
inline constexpr u32 kccKeyPermissionTemplate = "PERT"_4cc;  // string
inline constexpr u32 kccKeyFlags = "FLAG"_4cc;            // long: cataloging flags
inline constexpr u32 kccKeyForce = "CFRC"_4cc;            // bool
inline constexpr u32 kccKeyIncludeContained = "CREC"_4cc;  // bool
inline constexpr u32 kccKeyFields = "Fiel"_4cc;           // list pack of 'gUid' items
inline constexpr u32 kccKeyCheckInUser = "CIUS"_4cc;      // string
inline constexpr u32 kccKeyComment = "CCOM"_4cc;          // string
inline constexpr u32 kccKeyKeepCheckedOut = "CKCO"_4cc;   // bool
inline constexpr u32 kccKeyVersion = "AVER"_4cc;          // long: asset version, 0 none
inline constexpr u32 kccKeyActionName = "AAct"_4cc;       // string
inline constexpr u32 kccKeyWantResult = "TRes"_4cc;       // bool
inline constexpr u32 kccKeyRemoteStores = "RAST"_4cc;     // pack: remote asset-store list
inline constexpr u32 kccKeyShowUI = "CSUI"_4cc;           // bool
inline constexpr u32 kccKeyTriggerInput = "TrIn"_4cc;     // pack, passed through
inline constexpr u32 kccKeyTriggerValue = "TrCT"_4cc;     // long, passed through
inline constexpr u32 kccKeyTriggerCatalogData = "TrCD"_4cc;  // pack, passed through
inline constexpr u32 kccKeyTriggerID = "TrAI"_4cc;        // GUID, passed through
inline constexpr u32 kccKeyTriggerActionData = "TrAD"_4cc;  // pack, passed through
inline constexpr u32 kccKeyTriggerRecordData = "TrRD"_4cc;  // pack, passed through

// Keys of the progress pack of a cataloging event.
inline constexpr u32 kccKeyEvent = "PMsg"_4cc;            // long: the event, 0 to 6
inline constexpr u32 kccKeyProgressRecordID = "RcID"_4cc;  // long: events 3 and 4
inline constexpr u32 kccKeyProcessed = "CCnt"_4cc;        // long: events 3 to 6
inline constexpr u32 kccKeyTotal = "TCnt"_4cc;            // long: event 2
inline constexpr u32 kccKeyAssetName = "ANam"_4cc;        // string: events 3 to 6, when not empty
inline constexpr u32 kccKeyCanceled = "Ccld"_4cc;         // bool: event 1
inline constexpr u32 kccKeyErrorMessage = "EMsg"_4cc;     // string: event 6, when not empty

// The server a trigger pack names: the worker logs in on the same machine.
inline constexpr char kccTriggerServer[] = "localhost";

#endif  // CATALOGER_PROTOCOL_H
