// CCatalogerChannel: the framed channel between the class library and one
// worker process, and the option packs of the requests that travel on it
// (commands and keys: CatalogerProtocol.h).
//
// A frame is an 8-byte header {command, payload length}, both 32-bit in
// host order (both ends run on one machine), followed by the payload: none,
// the memory image of a pack (IPack::getPtr, in host order, not the
// big-endian stream form), a UTF-8 text with its NUL, or a 64-bit number in
// host order. There is no magic, sequence number or checksum.
//
// One lock serialises sendCmd and readCmd: frames of two threads never
// interleave, and a thread waiting in readCmd holds off every sendCmd on
// the same channel until its read returns.
//
// No frame, request pack or password is ever written to a log, a file or
// the console by this class.

#ifndef C_CATALOGER_CHANNEL_H
#define C_CATALOGER_CHANNEL_H

#include <atomic>

#include "CCthSimpleLock.h"
#include "CMemoryChannel.h"
#include "CStdSet.h"
#include "CStdVector.h"
#include "CXString.h"
#include "CatalogerProtocol.h"
#include "ItemIdentifier.h"
#include "OrvanGUID.h"

class IPack;

// One cataloging event as its progress pack carries it. The worker's
// listener fills the members of its event; the parent reads absent counts
// as 0, an absent record ID as -1 and absent texts as empty.
struct tCatalogingProgress {
  // 0 started, 1 finished, 2 counting, 3 added, 4 updated, 5 ignored,
  // 6 failed, 7 warned (read problems of a file, before its 3 or 4).
  int event = 0;
  int recordID = -1;
  int processed = 0;
  int total = 0;
  CXString name;
  int canceled = 0;
  CXString message;
};

class CCatalogerChannel : public CMemoryChannel {
 public:
  CCatalogerChannel() = default;

  // ---- Frames

  // Writes one frame: the header within `timeoutMs` (0: kccWriteTimeoutMs),
  // then `length` payload bytes within kccWriteTimeoutMs. Whether every
  // write succeeded.
  int sendCmd(u32 command, u32 length, const void* payload, u32 timeoutMs);
  // Reads one frame: the command into *command and the payload into the
  // memory handle *payload (ommMemory.h), resized to the announced length.
  // `timeoutMs` (0: getReadTimeout()) limits the header and the payload
  // alike, counted from the last bytes received. A frame longer than
  // kccMaxFrameLength fails the read (error 2) before anything is
  // allocated; the stream is then out of step and the channel is no longer
  // of use. A frame of length 0 leaves an empty handle and succeeds.
  // REQUIRES: *payload is a handle.
  int readCmd(u32* command, unsigned char*** payload, u32 timeoutMs);

  // The process's read time-out in ms: once set, the set value; otherwise
  // the preference kprefVelmoraToolTimeoutKey (seconds, default 1800) times
  // 1000, read on the first call and kept.
  static u32 getReadTimeout();
  // Sets the read time-out: 1000 to 86400000 ms; otherwise error 28 and the
  // old value stays.
  static int setReadTimeout(u32 timeoutMs);

  // The constant's name of a command for diagnostics ("kCatalogAsset"),
  // "?????" for the numbers without a name.
  static const char* getCommandString(u32 command);

  // ---- Option packs
  //
  // Each builder makes a new record pack with the request's items in the
  // protocol's order and hands it out with one reference, or returns 0 and
  // *out null when a put fails. Each reader fills the outputs that are not
  // null and returns 0 when a required item cannot be read; the caller then
  // uses none of the outputs. A wanted optional pack output is null unless
  // its key is present; optional texts default to empty, optional catalog
  // and record IDs to -1, the version to 0. Strings, longs and GUIDs of
  // other types than the builders put are read as IPack reads them.

  // kCatalogAsset. 'CCTI' only when `categories` is not empty, 'RAST' only
  // when given. The reader empties *categories and refills it last.
  static int buildCatalogOptionPack(const CXString& server, const CXString& login, const CXString& password,
                                    const CXString& assetText, const CXString& table, int catalogID,
                                    const CXString& assetHandlingSet, const CXString& permissionTemplate, u32 flags,
                                    const CXString& userID, IPack* remoteStores, IPack** out, int showUI,
                                    const CStdSet<int>& categories);
  static int getFromCatalogOptionPack(IPack* pack, CXString* server, CXString* login, CXString* password,
                                      CXString* assetText, CXString* table, int* catalogID, CXString* assetHandlingSet,
                                      CXString* permissionTemplate, u32* flags, CXString* userID,
                                      IPack** remoteStores, int* showUI, CStdSet<int>* categories);

  // kUpdate. 'Fiel' only for a given, non-empty field set, 'RAST' only when
  // given, 'CPAT' only for a non-empty asset text. The reader empties
  // *recordIDs first; it adds the GUIDs of 'Fiel' to *fields and leaves the
  // set as it was without 'Fiel'.
  static int buildUpdateOptionPack(const CXString& server, const CXString& login, const CXString& password,
                                   const CXString& table, int catalogID, const CStdSet<int>& recordIDs,
                                   const CXString& assetText, int force, int includeContained,
                                   const CXString& assetHandlingSet, const CXString& permissionTemplate,
                                   const CXString& userID, IPack* remoteStores, IPack** out, int showUI,
                                   const CStdSet<_GUID>* fields);
  static int getFromUpdateOptionPack(IPack* pack, CXString* server, CXString* login, CXString* password,
                                     CXString* table, int* catalogID, CStdSet<int>* recordIDs, CXString* assetText,
                                     int* force, int* includeContained, CXString* assetHandlingSet,
                                     CXString* permissionTemplate, CXString* userID, IPack** remoteStores,
                                     int* showUI, CStdSet<_GUID>* fields);

  // kCheckIn (no builder: the parent's check-in goes as an update).
  static int getFromCheckInOptionPack(IPack* pack, CXString* server, CXString* login, CXString* password,
                                      CXString* table, int* catalogID, int* recordID, CXString* checkInUser,
                                      CXString* comment, CXString* assetHandlingSet, CXString* userID,
                                      IPack** remoteStores, int* showUI, int* keepCheckedOut,
                                      CStdSet<_GUID>* fields);

  // kConvert and kConvertAssetReference: 'TabN', 'CPAT' and 'CDST' only when
  // not empty, 'CCID' and 'CIID' only when not -1, 'AVER' only when not 0,
  // 'RAST' only when given.
  static int buildConvertAssetOptionPack(const CXString& server, const CXString& login, const CXString& password,
                                         const CXString& table, int catalogID, int recordID,
                                         const CXString& assetText, const CXString& destination,
                                         const CXString& converterParameters, const _GUID& converterClassID,
                                         const CXString& assetHandlingSet, const CXString& userID,
                                         IPack* remoteStores, IPack** out, int showUI, u32 version);
  static int getFromConvertOptionPack(IPack* pack, CXString* server, CXString* login, CXString* password,
                                      CXString* table, int* catalogID, int* recordID, CXString* assetText,
                                      CXString* destination, CXString* converterParameters, _GUID* converterClassID,
                                      CXString* assetHandlingSet, CXString* userID, IPack** remoteStores,
                                      int* showUI, u32* version);

  // kConvertFile: no login items; 'AVER' always, 'RAST' only when given.
  static int buildConvertAssetOptionPack(const CXString& assetText, const CXString& destination,
                                         const CXString& converterParameters, const _GUID& converterClassID,
                                         const CXString& assetHandlingSet, IPack* remoteStores, IPack** out,
                                         int showUI, u32 version);
  static int getFromConvertOptionPack(IPack* pack, CXString* assetText, CXString* destination,
                                      CXString* converterParameters, _GUID* converterClassID,
                                      CXString* assetHandlingSet, IPack** remoteStores, int* showUI, u32* version);

  // kGetAssetPixmap: no login items; 'AVER' always.
  static int buildGetAssetPixmapOptionPack(const CXString& assetText, const CXString& destinationFolder,
                                           const _GUID& pixmapInterfaceID, IPack** out, int showUI, u32 version);
  static int getFromGetAssetPixmapOptionPack(IPack* pack, CXString* assetText, CXString* destinationFolder,
                                             _GUID* pixmapInterfaceID, int* showUI, u32* version);

  // kDoAssetAction: 'Itms' holds catalog ID and record ID of every item,
  // pair after pair; 'RAST' only when given. The reader empties *items
  // first.
  static int buildDoAssetActionOptionPack(const CXString& server, const CXString& login, const CXString& password,
                                          const CXString& table, const CStdVector<tItemIdentifier>& items,
                                          const CXString& assetText, const CXString& actionName,
                                          const CXString& userID, IPack* remoteStores, IPack** out, int showUI,
                                          int wantResult);
  static int getFromDoAssetActionOptionPack(IPack* pack, CXString* server, CXString* login, CXString* password,
                                            CXString* table, CStdVector<tItemIdentifier>* items,
                                            CXString* assetText, CXString* actionName, CXString* userID,
                                            IPack** remoteStores, int* showUI, int* wantResult);

  // kPerformTriggerAction: 'CSER' is always kccTriggerServer; the trigger
  // packs only when given. The trigger items pass through unread.
  static int buildPerformVJCTriggerActionPack(const CXString& login, const CXString& password,
                                              const CXString& userID, IPack* input, int value, IPack* catalogData,
                                              const _GUID& triggerID, IPack* actionData, IPack* recordData,
                                              IPack** out);
  static int getFromPerformVJCTriggerActionPack(CXString* server, CXString* login, CXString* password,
                                                CXString* userID, IPack* pack, IPack** input, int* value,
                                                IPack** catalogData, _GUID* triggerID, IPack** actionData,
                                                IPack** recordData);

  // ---- Progress packs (kProgressing of catalog and update requests)

  // A new record pack (upkPack.h) of the event's items only: 'PMsg', then 2
  // 'TCnt'; 3 and 4 'RcID', 'CCnt' and 'ANam'; 5 'CCnt' and 'ANam'; 6
  // 'CCnt', 'ANam' and 'EMsg'; 1 'Ccld'; texts only when not empty. The
  // caller frees it with upkDispose.
  static int buildProgressPack(const tCatalogingProgress& progress, unsigned char*** out);
  // Reads a progress pack; 0 when it has no readable 'PMsg'.
  static int getFromProgressPack(unsigned char** pack, tCatalogingProgress* progress);

  // ---- Enumeration callbacks (IPack::enumerateRec and enumerateList)

  // refCon: a CStdSet<int>. At 'Itms' (any type) ends the walk; of type
  // 'Long' it first replaces the set by the item's 4-byte values.
  static unsigned char getItemIDsProc(u32 key, u32 type, u32 size, const unsigned char* data, void* refCon,
                                      unsigned char* continueFlag);
  // The same for 'CCTI'.
  static unsigned char getCategoriesProc(u32 key, u32 type, u32 size, const unsigned char* data, void* refCon,
                                         unsigned char* continueFlag);
  // refCon: a CStdVector<tItemIdentifier>. At 'Itms' ends the walk; of type
  // 'Long' it first replaces the vector by one identifier per 8 bytes
  // (catalog ID, then record ID).
  static unsigned char getItemsProc(u32 key, u32 type, u32 size, const unsigned char* data, void* refCon,
                                    unsigned char* continueFlag);
  // refCon: a CStdSet<_GUID>. Adds every 16-byte 'gUid' item; walks on.
  static unsigned char getFieldUIDs(u32 key, u32 type, u32 size, const unsigned char* data, void* refCon,
                                    unsigned char* continueFlag);

  // The process-wide read time-out (ms) and whether it holds a value.
  static std::atomic<u32> g_ulReadTimeout;
  static std::atomic<bool> g_bReadTimeoutValid;

 private:
  CCthSimpleLock m_lock;
};

#endif  // C_CATALOGER_CHANNEL_H
