// CCatalogerClient: the worker side of the worker-process protocol
// (CCatalogerChannel.h). A worker process makes one, connects it to its
// parent with initialize and runs mainLoop: each request frame logs the
// client in to the request's catalog server, opens the catalogs it names
// and runs its command, answered by an acknowledgement, progress frames and
// exactly one closing frame (kFinished or kError).
//
// The command-line tool calls the command operations directly, without
// initialize ("tool mode"): every reply that a worker sends as a frame is
// then written as a text line instead, results on stdout, errors on stderr.
//
// The login and the catalogs stay open between requests, so that a worker
// asked again for the same server, user, table and catalogs reuses them.
// The password serves to open the connection only: it is never kept,
// printed or logged.
//
// One thread runs the loop and the commands; cataloging events reach the
// listener from the cataloger's threads and go out through the channel's
// lock.

#ifndef C_CATALOGER_CLIENT_H
#define C_CATALOGER_CLIENT_H

#include <map>
#include <string>

#include "CCatalogerChannel.h"
#include "CCthSimpleLock.h"
#include "CInterfacePtr.h"
#include "CStdSet.h"
#include "CXString.h"
#include "CatalogingListener.h"
#include "ItemIdentifier.h"
#include "OrvanGUID.h"

class CAsset;
class CAssetCollection;
class CItem;
class CItemCollection;
class CMultiItemCollection;
class CServer;
class CVelmoraSession;
class IOrvanErrorList;
class IPack;

// The default table of the requests.
inline constexpr char kccDefaultTableName[] = "AssetRecords";

// The update flags handed to the cataloger: force the update, include the
// contained assets.
inline constexpr u32 kccUpdateForced = 0x08;
inline constexpr u32 kccUpdateIncludingContained = 0x10;

// Sets the process's product-information flag that says whether it has a
// user interface, and the calling thread's; the previous process flag, 0
// when no product information is recorded.
int setShowUI(int show);
// Writes "E\t<name>\t<message>" into `buffer` (at most `size` bytes): the
// message of the thread's current error, which stays current, with its line
// ends turned into blanks; empty without an error. The buffer stays as it
// was when the name cannot be made UTF-8.
int getErrorMessage(const CXString& name, char* buffer, unsigned size);

// How files of a cataloging or update run ended. `files` counts the
// outcomes of files themselves, not of the assets taken out of them.
struct tCatalogingCounts {
  unsigned added = 0;
  unsigned updated = 0;
  unsigned ignored = 0;
  unsigned failed = 0;
  unsigned files = 0;
};

// The counts of a run, and with `byNameWanted` the same counts per name of
// the events (a file's name), for a run of several files named apart.
struct tCatalogingOutcomes : tCatalogingCounts {
  bool byNameWanted = false;
  std::map<std::string, tCatalogingCounts> byName;
  // The names of the failed files, whose lines said why.
  CStdSet<CXString> failedFiles;
};

class CCatalogerClientCatalogingListener : public CCatalogingListener {
 public:
  // The events become progress frames on `channel`; without one they are
  // printed as the tool's lines. Each file's outcome is counted in
  // `outcomes` when one is given.
  explicit CCatalogerClientCatalogingListener(CCatalogerChannel* channel, tCatalogingOutcomes* outcomes = nullptr)
      : m_channel(channel), m_outcomes(outcomes) {}

  int catalogingStarted(const long long& source, const _GUID& run, tCatalogingPurpose purpose) override;
  int catalogingFinished(const long long& source, const _GUID& run, int32 canceled) override;
  int countingAssets(const long long& source, const _GUID& run, unsigned total) override;
  int assetAdded(const long long& source, const _GUID& run, unsigned processed, const CXString& name,
                 int32 recordID) override;
  int assetUpdated(const long long& source, const _GUID& run, unsigned processed, const CXString& name,
                   int32 recordID) override;
  int assetIgnored(const long long& source, const _GUID& run, unsigned processed, const CXString& name, const CXString& reason) override;
  int assetFailed(const long long& source, const _GUID& run, unsigned processed, const CXString& name,
                  const CXString& message) override;
  int assetWarned(const long long& source, const _GUID& run, unsigned processed, const CXString& name,
                  const CXString& problems) override;

  // One progress message of `method` (the event numbers of
  // tCatalogingProgress); each pointer may be null for a value not given.
  void fireCatalogingListenerMessage(int method, const CXString* name, const int* recordID, const unsigned* processed,
                                     const unsigned* total, const int* canceled, const CXString* message);

 private:
  // Counts a file's outcome of `method` in m_outcomes.
  void count(int method, const CXString* name);

  CCatalogerChannel* const m_channel;
  tCatalogingOutcomes* const m_outcomes;
  // The cataloging threads report the files they fail on at once, the
  // storing thread the records it stores: the counts are kept under this.
  CCthSimpleLock m_countLock;
};

class CCatalogerClient {
 public:
  CCatalogerClient();
  // Closes the channel, then disconnects.
  ~CCatalogerClient();
  CCatalogerClient(const CCatalogerClient&) = delete;
  CCatalogerClient& operator=(const CCatalogerClient&) = delete;

  // Worker mode: connects the channel to the parent's socket of the key
  // `xKey` (decimal) within `connectTimeoutMs`, by default the time the
  // parent gives a starting worker. `mKey` is not used.
  static constexpr u32 kParentConnectTimeoutMs = 600000;
  int initialize(const char* xKey, const char* mKey, u32 connectTimeoutMs = kParentConnectTimeoutMs);
  // Logs in, keeping a held connection of the same server and user unless
  // it lacks the write access asked for.
  int connect(const CXString& serverAddress, int writeAccess, const CXString& loginName, const CXString& password,
              const CXString& sessionId);
  // Drops the collection, the session and the server. Returns 1.
  int disconnect();
  // Serves request frames until kTerminate, a failed liveness check or the
  // end of the parent's channel; 1 when the last frame could be read as a
  // pack. Worker mode only.
  int mainLoop();
  // Whether the held connection, or the open collection, still works.
  int checkCurrentState();
  // The process's private memory in bytes.
  static u64 getMemorySize();

  // Starts the error collection of one request. Returns 1.
  int beginCollectError();
  // The closing reply of a request: kFinished with the collected errors
  // after a success, kError with the error after a failure (error 260 when
  // none was recorded); in tool mode their lines. Resets the thread's
  // error. Returns 1.
  int endCollectError(int succeeded, int, IOrvanErrorList* errors);

  // ---- Catalogs

  // Logs in and makes the collection hold the table (empty: the default
  // table) of every catalog of `catalogIDs`, reusing what is open. The
  // remote asset-store list, with a set, goes to each catalog's asset-store
  // manager. A failure to open disconnects.
  int openCatalogs(int writeAccess, const CXString& serverAddress, const CXString& loginName, const CXString& password,
                   const CXString& sessionId, const CXString& tableName, const CStdSet<int>& catalogIDs,
                   const CXString* assetHandlingSet, int forCataloging, IPack* remoteAssetStores);
  int openCatalog(int writeAccess, const CXString& serverAddress, const CXString& loginName, const CXString& password,
                  const CXString& sessionId, const CXString& tableName, int catalogID, const CXString* assetHandlingSet,
                  int forCataloging, IPack* remoteAssetStores);
  // Tool mode: the catalog of the server that `catalogName` names, opened
  // with the default table; its ID goes to *catalogID.
  int openCatalog(int writeAccess, const CXString& serverAddress, const CXString& loginName, const CXString& password,
                  const CXString& sessionId, const CXString& catalogName, int* catalogID);
  // Hands the list to the asset-store manager of the set's environment in
  // the catalog; 1 at once without a list or a set.
  int setRemoteAssetStoreList(int catalogID, const CXString* assetHandlingSet, int forCataloging,
                              IPack* remoteAssetStores);
  // Drops the collection. Returns 1.
  int closeCatalogs();
  // Removes every record from the collection, silently.
  void emptyCollection();

  // ---- Commands. Each leaves the collection empty but open.

  // Catalogs a path list or an XML list of asset references into the
  // catalog. `showUI` is not used.
  int catalogAsset(const CXString& assetHandlingSet, const CXString& tableName, int catalogID, const CXString& assets,
                   const CXString& permissionTemplate, u32 flags, int showUI, const CStdSet<int>& categories,
                   IOrvanErrorList** errors);
  // Checks in the record's checked-out asset. `checkInUser` and `showUI`
  // are not used.
  int checkIn(const CXString& assetHandlingSet, int catalogID, int recordID, const CXString& checkInUser,
              const CXString& comment, int showUI, int keepCheckedOut, const CStdSet<_GUID>* fields);
  // Updates the records from their assets, or the one record of
  // `recordIDs` from `asset` when it is given.
  int updateItems(const CXString& assetHandlingSet, const CXString& permissionTemplate, int catalogID,
                  const CStdSet<int>& recordIDs, CAsset* asset, int force, int includeContained,
                  const CStdSet<_GUID>* fields, IOrvanErrorList** errors);

  // ---- Commands that produce assets. Each reports what it made, the
  // text of a path or an XML asset reference, as one kProgressing frame
  // (UTF-8 with its NUL) or, in tool mode, as a "V" line; what cannot be
  // reported is deleted again unless this process is the desktop client.
  // A version of 0 or kccCurrentVersion is the asset's current one; any
  // other is used for the command's duration when the asset keeps
  // versions.

  static constexpr u32 kccCurrentVersion = 0xFFFFFFFF;
  // Converts the asset of the record of an open catalog with `converter`
  // into the container `destination`.
  int convertAsset(const CXString& assetHandlingSet, int catalogID, int recordID, const CXString& destination,
                   const CXString& parameters, const _GUID& converter);
  // Converts the asset that `source` (a path or an XML asset reference)
  // names.
  int convertAsset(const CXString& assetHandlingSet, const CXString& source, const CXString& destination,
                   const CXString& parameters, const _GUID& converter, u32 version);
  // Writes the preview that `source` gives through `filter` into a new file
  // of the container `destination`, through the process's local session:
  // four host-order 32-bit values (bits per pixel, width, height, the
  // colour space or 0 for a pixmap without a profile), the unpadded rows
  // top first, then the ICC profile of a pixmap that has one. Error 28 for
  // a preview that is no pixmap.
  int getAssetPixmap(const CXString& source, const CXString& destination, const _GUID& filter, u32 version);
  // Runs the asset action `action` on the records; with `returnResults`
  // the produced assets are reported (an empty text otherwise).
  int doAssetAction(const CXString& action, CStdVector<tItemIdentifier>& items, const CXString& destination,
                    int returnResults);
  // The class ID of the asset-store manager's module that `name` names by
  // its class ID text or exactly by its user-interface name; error 265 for
  // none.
  int findConverterModule(const CXString& assetHandlingSet, int catalogID, const char* name, _GUID* classID);
  // Runs the Java trigger action with the packs (each may be null) for the
  // held server connection.
  int performVJCTriggerAction(IPack* info, int conditionType, IPack* condition, const _GUID& actionID,
                              IPack* actionData, IPack* recordData);

  // The outcomes of the files of the last catalogAsset or updateItems.
  const tCatalogingOutcomes& lastOutcomes() const { return m_outcomes; }
  // Whether the later runs count their outcomes by name too.
  void countOutcomesByName(bool wanted) { m_outcomesByName = wanted; }

  int isWorkerMode() const { return m_workerMode; }
  int isConnected() const { return m_connected; }
  // Whether the server of the connection answers a liveness probe; 0
  // without a connection. Records no error.
  int serverAnswers();

 private:
  // Runs one request frame of `command` whose pack is `pack` (null when it
  // could not be read).
  void serveRequest(u32 command, IPack* pack);
  // Opens what the request needs and runs its command.
  int runRequest(u32 command, IPack* pack, int* previousShowUI, IOrvanErrorList** errors);
  int runCatalogRequest(IPack* pack, int* previousShowUI, IOrvanErrorList** errors);
  int runCheckInRequest(IPack* pack, int* previousShowUI);
  int runUpdateRequest(IPack* pack, int* previousShowUI, IOrvanErrorList** errors);
  int runConvertRequest(IPack* pack, int* previousShowUI);
  int runConvertFileRequest(IPack* pack, int* previousShowUI);
  int runConvertReferenceRequest(IPack* pack, int* previousShowUI);
  int runPixmapRequest(IPack* pack, int* previousShowUI);
  int runAssetActionRequest(IPack* pack, int* previousShowUI);
  int runTriggerRequest(IPack* pack);
  // Answers kIsAlive; 0 when the loop must end.
  int answerLiveness();
  // Sends an acknowledgement in worker mode.
  int acknowledge(u32 command);
  // The open collection's item collection of the catalog; error 54 while
  // no catalogs are open.
  int openItemCollection(int catalogID, CItemCollection** items);
  // Puts the record into the open collection, through its catalog's item
  // collection, and hands it out; error 54 while no catalogs are open.
  // The item collection is used, not the multi-catalog collection, since
  // the latter takes records one by one only locally.
  int addRecord(int catalogID, int recordID, CItem** item);
  // Tool mode: "<tag>\t<recordID>" after a success, else the
  // getErrorMessage line of the record ID.
  void printResult(int succeeded, char tag, int recordID);
  // Reports a produced asset's text (see above) for `name`, the record ID
  // or the source text; 0 when it could not be reported.
  int reportResult(const CXString& name, const CXString& text);
  // Reports `produced`, deleting it when that fails; the tool prints the
  // error line of `name` for a failure.
  int reportProduced(int succeeded, const CXString& name, CAsset* produced);
  // The tool's error line of `name`.
  void printFailure(const CXString& name);

  int m_connected = 0;
  CInterfacePtr<CVelmoraSession> m_session;
  CInterfacePtr<CServer> m_server;
  CXString m_loginName;
  CXString m_serverAddress;
  int m_writeAccess = 0;
  int m_catalogsOpen = 0;
  CInterfacePtr<CMultiItemCollection> m_collection;
  int m_workerMode = 0;
  CCatalogerChannel m_channel;
  tCatalogingOutcomes m_outcomes;
  bool m_outcomesByName = false;
};

#endif  // C_CATALOGER_CLIENT_H
