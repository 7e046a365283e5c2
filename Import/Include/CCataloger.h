// CCataloger: the cataloging engine of one run, which turns assets into
// catalog records inside this process (for local sessions and the
// command-line tool; clients of a catalog server hand their runs to the
// worker pool, CCatalogerManager.h). It keeps, per target catalog, a
// CCatalogEntry: the catalog, its records collection, the resolved
// asset-handling set, the collection folder, the metadata template's field
// list and the duplicate check. It counts the assets by outcome, reports
// every outcome to its cataloging listeners and to the host's progress
// hooks, and holds the abort and cancel state that ends a run early.
//
// The reading threads of a run (WorkManager.h) reach the cataloger through
// CCatalogingSteps; the entries map and the category set are filled before
// any thread starts and only read afterwards, by copy.
//
// Operations return 1 on success and 0 on failure with the thread's error
// set, unless said otherwise; out-parameters receive one reference.

#ifndef C_CATALOGER_H
#define C_CATALOGER_H

#include <atomic>
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "AXRManager.h"
#include "CCatalogFieldSupport.h"
#include "CCthRecursiveLock.h"
#include "CCthSimpleLock.h"
#include "CInterfacePtr.h"
#include "CStdMap.h"
#include "CStdPtrSet.h"
#include "CStdPtrVector.h"
#include "CStdSet.h"
#include "CStdVector.h"
#include "CUpdateSourceBase.h"
#include "CXString.h"
#include "CatalogingListener.h"
#include "EnteredFolders.h"
#include "IAssetAccess.h"
#include "ItemIdentifier.h"
#include "ItemQueue.h"
#include "OrvanGUID.h"
#include "OrvanTypes.h"
#include "PtrReference.h"
#include "ReferencedAssetEntry.h"
#include "ThreadErrorManager.h"
#include "WorkManager.h"

class CAppEnv;
class CAsset;
class CAssetCollection;
class CAssetReference;
class CCatalog;
class CItem;
class CItemCollection;
class CLayout;
class CMultiItemCollection;
class CPrefsFieldDef;
class CPrefsFieldList;
class CSaveBatch;
struct tTableAdd;
class CVelmoraSession;
class IAssetInformation;
class IFieldSupport;
class IOptions;
class IOrvanErrorList;

// Flags of a cataloging run.
// The filters are not asked; stores, bridges and the run's own fields still
// write.
constexpr u32 kCatalogingSkipFilters = 0x01;
// Contained assets are neither queued nor counted.
constexpr u32 kCatalogingNoSubAssets = 0x02;
// The assets are not counted before the run.
constexpr u32 kCatalogingNoCounting = 0x04;
constexpr u32 kCatalogingForce = 0x08;
// An update takes the contained assets along; with the update purpose it
// also forces the duplicate check on, with action update.
constexpr u32 kCatalogingIncludeContained = 0x10;
// The progress hooks are loaded only when the set's metadata editor is on.
constexpr u32 kCatalogingHooksWithEditor = 0x20;

// The purposes a run gives a meaning; others pass through.
constexpr tCatalogingPurpose kCatalogingNewAssets = 0;
constexpr tCatalogingPurpose kCatalogingUpdate = 1;
constexpr tCatalogingPurpose kCatalogingLookup = 4;

// The kind of a cataloging event, and the outcome of one asset.
enum assetProcessingMethod : int {
  kAssetProcessingStarted = 0,
  kAssetProcessingFinished = 1,
  kAssetProcessingCounting = 2,
  kAssetProcessingAdded = 3,
  kAssetProcessingUpdated = 4,
  kAssetProcessingIgnored = 5,
  kAssetProcessingFailed = 6
};

// What the host's processItem hook decides for a record about to be
// stored: 0 store it, 1 drop it as ignored, anything else drop it silently.
typedef int32 tItemProcessingResult;

// The counts of a run by outcome, each under one recursive lock.
class CAssetCountManager {
 public:
  CAssetCountManager() = default;
  CAssetCountManager(const CAssetCountManager&) = delete;
  CAssetCountManager& operator=(const CAssetCountManager&) = delete;

  // Each adds 1; 0 when the lock cannot be taken.
  int increaseTotalAssetCount();
  int increaseCurrentAssetCount();
  int increaseAssetAddedCount();
  int increaseAssetUpdatedCount();
  int increaseAssetIgnoredCount();
  int increaseAssetFailedCount();
  // One consistent snapshot; every out-parameter may be null.
  int getAssetCounts(unsigned* total, unsigned* current, unsigned* added, unsigned* updated, unsigned* ignored,
                     unsigned* failed);
  // Held across an increment and the read after it, so that an event
  // carries the counts right after its own increment.
  CCthRecursiveLock& getLock() { return m_lock; }

 private:
  int increase(unsigned* counter);

  CCthRecursiveLock m_lock;
  unsigned m_total = 0;
  unsigned m_current = 0;
  unsigned m_added = 0;
  unsigned m_updated = 0;
  unsigned m_ignored = 0;
  unsigned m_failed = 0;
};

// The aborted and user-canceled flags of a run; both only go from 0 to 1.
class CAbortManager {
 public:
  CAbortManager() = default;
  CAbortManager(const CAbortManager&) = delete;
  CAbortManager& operator=(const CAbortManager&) = delete;

  int setUserCanceled() { return raise(&m_userCanceled); }
  int setCatalogingAborted() { return raise(&m_aborted); }
  // 1 when the run was aborted or canceled.
  int hasAborted(int* aborted);
  // 1 only when the user canceled.
  int hasUserCanceled(int* canceled);

 private:
  int raise(int* flag);

  CCthRecursiveLock m_lock;
  int m_aborted = 0;
  int m_userCanceled = 0;
};

// The host application's optional hooks into a run. The run is named to the
// host by the cataloger's address (the run handle).
class CCatalogingProgress {
 public:
  typedef void (*tStarted)(long long run, CVelmoraSession* session, const CXString& text);
  typedef void (*tFinished)(long long run);
  typedef void (*tCounting)(long long run, u32 total, u32 added, u32 updated, u32 ignored, u32 failed);
  typedef int (*tIsCanceled)(long long run, int* canceled);
  typedef int (*tProcessItem)(long long run, CItem* item, tItemProcessingResult* result);

  CCatalogingProgress() = default;

  // Looks the hooks up in the Java bridge library by name, in a program that
  // has a user interface only; a name not found leaves its hook null.
  // Always 1.
  int initialize();

  // Each forwards to its hook and does nothing without one; always 1.
  int catalogingStarted(long long run, CVelmoraSession* session, const CXString& text);
  int catalogingFinished(long long run);
  int countingAssets(long long run, u32 total, u32 added, u32 updated, u32 ignored, u32 failed);
  // 0 in the out-value without a hook or when the hook fails; always 1.
  int isCanceled(long long run, int* canceled);
  int processItem(long long run, CItem* item, tItemProcessingResult* result);

 private:
  tStarted m_started = nullptr;
  tFinished m_finished = nullptr;
  tCounting m_counting = nullptr;
  tIsCanceled m_isCanceled = nullptr;
  tProcessItem m_processItem = nullptr;
};

// The identification data of one asset as its stores report it.
class CAssetBaseInfo {
 public:
  // Fills every member from `info`; an unset field leaves its member 0 or
  // empty. Fails when a read fails.
  int setFromAssetInformation(IAssetInformation* info);
  bool operator==(const CAssetBaseInfo&) const = default;

  int hasAlmostUniqueID = 0;
  int almostUniqueID = 0;
  int hasOldVersionID = 0;
  int oldVersionID = 0;
  int hasUnixFileID = 0;
  int unixFileID = 0;
  CXString modificationID;
  CXString assetName;
  CXString contentID;
};

// Which identification fields of a catalog entry's records take part in the
// search for records that already hold an asset. Only fields with a sort
// index do, so every criterion is an indexed lookup. Read-only once
// initialized.
class CDuplicateCheck {
 public:
  // Reads the content-matching preferences and the indexes of the
  // collection's layout; the set name resolves stored references.
  int initialize(CItemCollection* collection, const CXString& assetHandlingSetName);

  // Empties `found` and fills it with the records that hold `access`: the
  // content search first where content indexes exist and `info` carries a
  // content ID, then, when that found nothing, the search by identifiers.
  // `viaOriginal` (may be null) becomes 1 when a record matched through its
  // original-asset fields; `first` (may be null) gets one found record.
  // `examined` (may be null) receives the records that the search by
  // identifiers found and that hold other assets.
  int findAsset(CItemCollection* collection, IAssetAccess* access, CAssetBaseInfo& info, CStdSet<int>* found,
                int* viaOriginal, CItem** first, CStdSet<int>* examined = nullptr);
  // Every record whose content ID (and, where asked, name) matches counts;
  // succeeds finding nothing when no content index exists or `info` has no
  // content ID.
  int searchCatalogForAssetMD5(CItemCollection* collection, IAssetAccess* access, CAssetBaseInfo& info,
                               CStdSet<int>* found, int* viaOriginal, CItem** first);
  // Candidates found by identifiers and name count only when their stored
  // reference (or original reference) resolves to `access`.
  int searchCatalogForAsset(CItemCollection* collection, IAssetAccess* access, CAssetBaseInfo& info,
                            CStdSet<int>* found, int* viaOriginal, CItem** first, CStdSet<int>* examined = nullptr);
  // The query of both searches as one, for the guarded add of the asset's
  // new record (CItem::saveUnlessFound): what findAsset would look at for
  // `info` (with its content ID) and `access`; null when no criterion holds.
  // `kinKey`, when given, gets the query's criterion of the almost unique ID
  // (and the name, where it counts): records of other assets stored
  // without an original that share it are those the guard would find by
  // it, and a record found holds the asset only when its reference
  // resolves to `access`. Empty when the query looks at a content ID (a
  // record of the same content is the asset's, whatever it holds) or has
  // no such criterion.
  int guardQuery(CItemCollection* collection, IAssetAccess* access, const CAssetBaseInfo& info, IQuery** query,
                 CXString* kinKey = nullptr) const;
  // Whether no record answers the search by identifiers of any of the
  // assets (`accesses[i]` with `infos[i]`): their queries as one, a single
  // round trip to a served catalog. `*none` becomes 1 only when that query
  // found no record, or when no asset has a criterion; an asset whose
  // content ID a content index would search is beyond it and leaves 0.
  int findsNoneOf(CItemCollection* collection, const std::vector<IAssetAccess*>& accesses,
                  const std::vector<CAssetBaseInfo>& infos, int* none) const;

  // The query texts of the two searches; empty when no criterion holds.
  // `name` is the asset's name, `inAsset` whether the asset lies inside
  // another asset.
  CXString contentQueryText(const CXString& contentID, const CXString& name) const;
  // `ownIDsOnly` leaves out the criteria of an original asset and of the
  // Unix file ID: what remains is what every record of the asset stored
  // without an original matches.
  CXString assetQueryText(const CAssetBaseInfo& info, const CXString& name, int inAsset,
                          bool ownIDsOnly = false) const;
  // Whether a content search takes the name into account for this asset.
  int contentMatchUsesName(int inAsset) const;

  int almostUniqueIDIndexed = 0;
  int originalUniqueIDIndexed = 0;
  int unixFileIDIndexed = 0;
  int assetNameIndexed = 0;
  int originalAssetNameIndexed = 0;
  int contentIDIndexed = 0;
  int originalContentIDIndexed = 0;
  int contentMatchUsesAssetName = 0;
  CXString assetHandlingSetName;
};

// The quoted form of a text for the query language: a backslash before
// every double quote, apostrophe and backslash, within double quotes.
CXString getEscapedQueryValue(const CXString& value);
// CAssetReference::getAsset with the thread's errors silenced; fails for a
// null reference.
int getAssetIgnoreErrors(CAssetReference* reference, CAsset** asset);
// Whether `field` of `layout` has a sort index; a field the layout lacks is
// not indexed. `shortID` (may be null) gets the short ID of an indexed
// field.
int checkIfFieldIsSortIndexed(CLayout* layout, const _GUID& field, int* indexed, unsigned* shortID);

// One target catalog of a run. Copies share the references.
class CCatalogEntry {
 public:
  CCatalogEntry();
  CCatalogEntry(const CCatalogEntry& other);
  CCatalogEntry& operator=(const CCatalogEntry& other);
  ~CCatalogEntry();

  // Resolves the asset-handling set for `catalog` (which the user must be
  // allowed to use), opens the collection of `tableName` (empty:
  // "AssetRecords") and, unless `purpose` is a lookup, the collection
  // folder and the metadata template's field list.
  int initialize(tCatalogingPurpose purpose, CCatalog* catalog, const CXString& tableName,
                 const CXString& assetHandlingSetName, const CXString& permissionTemplateName);
  // The folder of the set's central asset location when assets are copied
  // there; none otherwise. Error 2001 when copying is on and the location
  // has no reference.
  int initializeCollectionFolder();
  // The field list of the set's metadata template, which the user must be
  // allowed to use; none when the set uses no template.
  int initializeMetadataFieldList(CVelmoraSession* session);
  // Fails when the entry has no collection.
  int getItemCollection(CItemCollection** collection) const;

  bool operator==(const CCatalogEntry& other) const { return catalogID == other.catalogID; }

  int catalogID = -1;
  PtrReference<CCatalog> catalog;
  // Used by the run's owning thread only; reading threads work on clones.
  PtrReference<CItemCollection> collection;
  PtrReference<CAsset> collectionFolder;
  int deleteSources = 0;
  int copySubAssets = 0;
  CInterfacePtr<CAppEnv> appEnv;
  CXString assetHandlingSetName;
  CXString permissionTemplateName;
  PtrReference<CPrefsFieldList> metadataFieldList;
  CDuplicateCheck duplicateCheck;
};

// Whether the access stands for a file of a file system.
int isFileAsset(IAssetAccess* access);
// The access's name when given, else the item's asset name, else its
// record name.
int getAssetName(IAssetAccess* access, CItem* item, CXString* name);
// Whether the run counts its assets first: `flags` lacks
// kCatalogingNoCounting and the options' count-assets option is on.
int shouldCountAssets(u32 flags, IOptions* options);
// Ends the error collection a run began, handing the collected list to
// `errors` (may be null) without showing it.
int endCollectingErrors(IOrvanErrorList** errors);
// Appends a path-like text naming the asset: a file's POSIX path; for an
// asset inside another asset the host's text, "/", then the asset's names
// up through its containers.
int getAssetPathToLog(IAssetAccess* access, CXString* text);
// Whether a failed or finished add must end the run: errors 1, 2017 and
// 3003 after a failure, or `catalog` (may be null) reporting itself damaged
// or not accessible.
int getAbortCataloging(int success, CCatalog* catalog);

class CCataloger : public CUpdateSourceBase, public CCatalogingSteps {
 public:
  // A cataloger for a run into `catalog`, initialized, with one reference for
  // the caller. Error 1000 when memory runs out.
  static int newObject(const _GUID& runID, tCatalogingPurpose purpose, CCatalog* catalog, const CXString& tableName,
                       const CXString& assetHandlingSetName, const CXString& permissionTemplateName, u32 flags,
                       const CStdSet<int>& categoryIDs, const CStdSet<_GUID>* fieldsToUpdate, CCataloger** out);
  // The same over every catalog that occurs in `items`.
  static int newObject(const _GUID& runID, tCatalogingPurpose purpose, CMultiItemCollection* collection,
                       const CStdVector<tItemIdentifier>& items, const CXString& assetHandlingSetName,
                       const CXString& permissionTemplateName, u32 flags, const CStdSet<int>& categoryIDs,
                       CCataloger** out);

  // One complete cataloging run of `assets` into `catalog`'s `tableName`,
  // whose events reach `listener` (may be null) and whose collected errors
  // go to *errors (may be null). Succeeds also when assets failed, were
  // canceled or the run was aborted; error 28 without a catalog.
  static int catalogAssets(const _GUID& runID, CAssetCollection* assets, CCatalog* catalog, const CXString& tableName,
                           const CXString& assetHandlingSetName, const CXString& permissionTemplateName, u32 flags,
                           const CStdSet<int>& categoryIDs, CCatalogingListener* listener, IOrvanErrorList** errors);
  // An update run over `recordIDs` of `collection`: every record's asset is
  // read again on the cataloging threads and the refreshed records are
  // stored on the calling thread. A record whose asset cannot be had fails
  // alone; one that cannot be loaded ends the run, which then fails without
  // storing. `listener` and `errors` may be null.
  static int updateItems(const _GUID& runID, CItemCollection* collection, const CStdSet<int>& recordIDs,
                         const CXString& assetHandlingSet, const CXString& permissionTemplate, u32 flags,
                         const CStdSet<_GUID>* fields, CCatalogingListener* listener, IOrvanErrorList** errors);

  // Re-reads `item` from `asset` (none: the item's asset reference), with
  // `newAsset` (may be null) as its new content, as the run `runID`, whose
  // events reach `listener` (may be null); error 28 without an item.
  static int updateItem(const _GUID& runID, CItem* item, CAsset* asset, CAsset* newAsset,
                        const CXString& assetHandlingSet, const CXString& permissionTemplate, u32 flags,
                        const CStdSet<_GUID>* fields, CCatalogingListener* listener, IOrvanErrorList** errors);

  // The records of `catalog`'s `tableName` that hold `access`, found as a
  // run's duplicate check finds them, in a lookup of its own.
  static int findAssetInCatalog(CCatalog* catalog, const CXString& tableName, const CXString& assetHandlingSetName,
                                IAssetAccess* access, CStdSet<int>* found);

  ~CCataloger() override;

  void AddRef() override { CObjectHeap::AddRef(); }
  void Release() override { CObjectHeap::Release(); }
  // Empties the entries and the category set.
  void reset() override;

  // ---- Initialization (by newObject)
  int initialize(const _GUID& runID, tCatalogingPurpose purpose, CCatalog* catalog, const CXString& tableName,
                 const CXString& assetHandlingSetName, const CXString& permissionTemplateName, u32 flags,
                 const CStdSet<int>& categoryIDs, const CStdSet<_GUID>* fieldsToUpdate);
  int initialize(const _GUID& runID, tCatalogingPurpose purpose, CMultiItemCollection* collection,
                 const CStdVector<tItemIdentifier>& items, const CXString& assetHandlingSetName,
                 const CXString& permissionTemplateName, u32 flags, const CStdSet<int>& categoryIDs);

  // ---- Entries
  // A copy of the entry of the collection's catalog.
  int getCatalogEntryFromCollection(CItemCollection* collection, CCatalogEntry* entry);
  int getCatalogEntryCollection(int catalogID, CItemCollection** collection) override;
  // The fields the cataloger fills itself, of the records (0) or the
  // categories layout.
  int getFieldSupport(tLayoutTable table, IFieldSupport** support);
  // The category IDs assigned to every new record.
  int getCategoryIDs(CStdSet<int>* ids);
  // Writes the template values of the entry's field list into `item` by
  // their fill modes; 1 without a list or an item.
  int applyMetadataFieldList(CCatalogEntry* entry, CItem* item);
  int applyMetadataFieldMultipleEnum(CItem* item, const _GUID& field, CPrefsFieldDef* definition, int mode);
  // Adds the run's category IDs to a record item's categories.
  int applyUserAssignedCategories(CItem* item);

  // ---- Duplicates
  // The identification data of the asset as the entry's stores see it,
  // without filters.
  int getAssetBaseInfo(CCatalogEntry* entry, IAssetAccess* access, CAssetBaseInfo* info);
  // Whether the run looks for duplicates (`check`) and what it does with
  // them (`action`: 0 keep, 1 update, 2 update only); either may be null.
  int needsDuplicateCheck(CCatalogEntry* entry, int* check, int* action);
  // The records of the entry that hold `access`, searched through
  // `collection`; `modificationID` and `viaOriginal` may be null.
  int findAssetInCatalog(CCatalogEntry* entry, CItemCollection* collection, IAssetAccess* access,
                         CXString* modificationID, CStdSet<int>* found, int* viaOriginal);
  // The same search, handing out the asset's identification data as its
  // stores reported it in `info`.
  int lookUpAssetInCatalog(CCatalogEntry* entry, CItemCollection* collection, IAssetAccess* access,
                           CAssetBaseInfo* info, CStdSet<int>* found, int* viaOriginal);
  // Whether the asset stored in `item`'s `referenceField` is `access`; every
  // failure answers 0 in `same`. Always 1.
  static int isSameAsset(CItem* item, const _GUID& referenceField, IAssetAccess* access,
                         const CXString& assetHandlingSetName, int* same);

  // ---- Progress, counters and events
  // Counts, notifies the listeners and calls the hooks for one event; the
  // access, item and text may be null (for an ignored asset, the text says
  // why). Always 1.
  int fireCatalogingEvent(assetProcessingMethod method, bool force, IAssetAccess* access, CItem* item,
                          const CXString* text);
  // Tells the listeners what went wrong reading a file whose record is
  // still made: `problems`, a line each. Always 1.
  int fireReadProblems(IAssetAccess* access, CItem* item, const CXString& problems);
  // Asks the host whether the user canceled; on a yes the run stops.
  int checkForBeingCanceled();
  // Asks every run of the process to end as a cancel by the user does,
  // the next time it looks (an interrupt from the terminal). Safe in a
  // signal handler.
  static void interruptRuns();
  // Whether interruptRuns was called.
  static bool runsInterrupted();
  // Ends the run early; a second call does nothing.
  int setAborted();
  int hasAborted(int* aborted) { return m_abortState.hasAborted(aborted); }
  int hasUserCanceled(int* canceled) { return m_abortState.hasUserCanceled(canceled); }
  int getAssetCounts(unsigned* total, unsigned* current, unsigned* added, unsigned* updated, unsigned* ignored,
                     unsigned* failed) {
    return m_assetCounts.getAssetCounts(total, current, added, updated, ignored, failed);
  }
  CAssetCountManager& assetCounts() { return m_assetCounts; }
  // The listeners of ICatalogingListener; other interfaces are ignored.
  int registerUpdateInterface(const _GUID& iid, IUnknown* listener) override;
  int unregisterUpdateInterface(const _GUID& iid, IUnknown* listener) override;

  // ---- Building new records (on a cataloging thread)
  // Builds the new, unsaved record of `access` (copied first into the
  // entry's collection folder where that applies) through `collection`,
  // filled by the filters, stores and bridges and the run itself, with its
  // link to the container `containerVirtualItemID` (-1: none). `reference`
  // (may be null) is the asset's reference when the caller has it. The
  // copies made are appended to `copies` on success and deleted on failure.
  int addAssetToCatalog(CCatalogEntry* entry, CItemCollection* collection, IAssetAccess* access,
                        CAssetReference* reference, int virtualItemID, int containerVirtualItemID,
                        const _GUID& relation, int containerWasCopied, CItem** item,
                        CStdPtrVector<IAssetAccess*>* copies);
  // Writes the record name, user and dates through `tag`; with `item`
  // (updates) also refreshes an unedited record name and rebuilds the
  // version history.
  int readAssetInformation(CCatalogEntry* entry, IAssetAccess* access, IAssetInformation* tag, CItem* item);
  // Writes the original-asset fields of a copy from `original`; `contentID`
  // (may be null) gets the original's content MD5 text.
  int readOriginalCatalogingAssetInfo(CCatalogEntry* entry, IAssetAccess* original, IAssetInformation* tag,
                                      CXString* contentID);
  // The values computed from what the record holds: thumbnail statistics
  // and rotation, pixel sizes, the template (when `applyFieldList`), the
  // content ID (`contentID` when not empty) and the document name.
  int postProcessAssetInformation(CCatalogEntry* entry, CItemCollection* collection, IAssetInformation* tag,
                                  CItem* item, int applyFieldList, IAssetAccess* access, const CXString& contentID);
  // The read problems the readers reported through the tag: stored in the
  // item where its layout has the field, and told to the listeners.
  int takeReadProblems(IAssetInformation* tag, CItem* item, IAssetAccess* access);
  // The folder of an asset inside a container: the container's path.
  static int writeContainerFolder(CItem* item, IAssetAccess* access);
  int createAssetReferenceFromIAssetAccess(CCatalogEntry* entry, IAssetAccess* access, int flag,
                                           CAssetReference** reference);

  // ---- Storing records (on the run's owning thread)
  // Stores the records of the item queue until the run's threads are idle
  // and the queue is empty, then catalogs the referenced assets reported
  // meanwhile at `depth` + 1. 0 when an internal step failed.
  int startItemProcessing(unsigned depth);
  // Stores or drops the next record of the item queue; sources to delete at
  // the end go to `copied`. 0 when the queue was empty or the record failed.
  int processNextItem(CStdPtrSet<IAssetAccess*>* copied);
  // Adds one link to the record `containerID` (record or virtual ID; -1:
  // none) under `relation` to `item`, without saving it. Always 1; a
  // failure leaves the link out.
  int setXRefContainerAsset(CItemCollection* collection, CItem* item, int containerID, const _GUID& relation,
                            const CXString& name);
  // Remembers an asset that a filter reports `recordID` (virtual or real)
  // references, for cataloging after the main drain; a null access or
  // record -1 is ignored.
  int addReferencedAsset(IAssetAccess* access, int catalogID, int recordID);
  // The records of `collection`, a collection of this run's catalog
  // `catalogID`, that hold `access`, found by the run's own duplicate check
  // (as the static findAssetInCatalog finds them, without a lookup of its
  // own for each asset a document refers to); error 54 for a catalog the
  // run does not write.
  int findReferencedAsset(int catalogID, CItemCollection* collection, IAssetAccess* access, CStdSet<int>* found);
  // The run's queues and virtual item IDs, for the steps that fill them.
  CItemQueue& itemQueue() { return m_itemQueue; }
  CWorkManager& workManager() { return m_workManager; }
  CAXRManager& axrManager() { return m_axrManager; }

  // ---- Updating cataloged records and checking in working copies
  // One work-queue entry of an update run, on a cataloging thread: the
  // refreshed record is queued for storing as updated.
  int updateSingleQueueAsset(CItemCollection* collection, IAssetAccess* access, IAssetAccess* secondAccess,
                             CItem* record);
  // Refreshes `record` from `access` unless it is up to date, and links it to
  // its container `containerVirtualID` (-1: none); it is not saved.
  // `secondAccess`, `reference` and `upToDate` may be null.
  int updateAssetInCatalog(CCatalogEntry* entry, CItemCollection* collection, CItem* record, IAssetAccess* access,
                           IAssetAccess* secondAccess, CAssetReference* reference, bool subAssetsWanted,
                           const CXString& modificationID, int* upToDate, int containerVirtualID);
  // Whether `record` still describes `access`: the stored modification ID
  // equals `modificationID` and the asset's name is unchanged. A forced
  // run, or a layout or record without a modification ID, is never up to
  // date.
  int checkAssetIsUpToDate(CItem* record, IAssetAccess* access, const CXString& modificationID, int* upToDate);
  // Checks in the record whose checked-out working copy `access` is, found
  // through the indexed check-out user or date; `checkedIn` 0 leaves the
  // asset to be cataloged as new.
  int tryToCheckInAsset(CCatalogEntry* entry, CItemCollection* collection, IAssetAccess* access, int* checkedIn);

  // ---- The run itself
  // The counting pass: adds every asset that gets a record of its own to
  // the total, entering containers and folders unless the run's flags say
  // otherwise, and fires the final counting event. Nothing when the run does
  // not count.
  int countAssetsToBeCataloged(CAppEnv* appEnv, CAssetCollection* assets);
  // Counts `access` and what it contains; a folder already entered is not
  // entered again.
  int countAssetsToBeCataloged(CAppEnv* appEnv, IAssetAccess* access);
  // One step of a cataloging thread: the next work-queue entry, read into a
  // record for the item queue, or its contents queued. 0 when the queue was
  // empty or the step failed.
  int processNextAsset(CCatalogingThread* thread) override;
  // A new asset of the work queue through `collection`, the thread's own:
  // side-cars are ignored, checked-out working copies checked in, files and
  // packages cataloged (with their contents queued unless the flags say
  // otherwise), folders only entered.
  int catalogSingleQueueAsset(CItemCollection* collection, IAssetAccess* access, int containerVirtualItemID,
                              const _GUID& relation, int containerWasCopied);
  // The duplicate decision for `access` and the add or update it leads to;
  // hands out the record with `method` (added, updated or ignored) and
  // appends the copies made to `copies`. A failure is collected under the
  // asset's name and fired as failed (not after a user cancel).
  int catalogSingleAsset(CCatalogEntry* entry, CItemCollection* collection, IAssetAccess* access, int virtualItemID,
                         int containerVirtualItemID, const _GUID& relation, int containerWasCopied, CItem** item,
                         assetProcessingMethod* method, CStdPtrVector<IAssetAccess*>* copies);
  // Queues the assets that `container` contains (no others it relates to);
  // 1 when no parser opens for it or it is a folder already entered. With
  // `collection` (the thread's own) of a served catalog that checks for
  // duplicates, the listing looks ahead (lookAheadInCatalog).
  int addSubAssetsToWorkQueue(CAppEnv* appEnv, IAssetAccess* container, int containerVirtualItemID,
                              int containerWasCopied, int catalogID, CItemCollection* collection = nullptr);
  // The same with the parser of what the container contains already open
  // (openContainedAssets); 1 when `contents` is null.
  int addSubAssetsToWorkQueue(IAssetParser* contents, int containerVirtualItemID, int containerWasCopied, int catalogID,
                              CItemCollection* collection);

 private:
  CCataloger();

  // A new cataloger initialized with `args`, handed out with one reference.
  template <class... Args>
  static int create(CCataloger** out, Args&&... args);
  int initializeCommon(const _GUID& runID, tCatalogingPurpose purpose, u32 flags, const CStdSet<int>& categoryIDs);
  int addEntry(tCatalogingPurpose purpose, CCatalog* catalog, const CXString& tableName,
               const CXString& assetHandlingSetName, const CXString& permissionTemplateName, CCatalogEntry* entry);
  int loadProgressHooks(const CCatalogEntry& entry);
  int dropMissingCategories(CCatalog* catalog);
  int applyMetadataField(CCatalogEntry* entry, CItem* item, CPrefsFieldDef* definition);
  int applyMetadataCategories(CCatalogEntry* entry, CItem* item, CPrefsFieldDef* definition, int mode);
  int applyMetadataValue(CCatalogEntry* entry, CItem* item, const _GUID& field, CPrefsFieldDef* definition, int mode);
  // Events 0 to 2, and events 3 to 6 with their counts.
  int fireRunEvent(assetProcessingMethod method, bool force, const CXString* text);
  // `reason` says why an ignored asset was passed over; without one, the
  // record that holds it when the item has one.
  int fireAssetEvent(assetProcessingMethod method, IAssetAccess* access, CItem* item, const CXString* reason);
  // Whether no failure of the asset of `access` (named `name`) was told yet;
  // remembers it.
  bool firstFailureOf(IAssetAccess* access, const CXString& name);
  // Why an asset was passed over: the module's strings.
  static constexpr unsigned kIgnoredAsRecorded = 52030;
  static constexpr unsigned kIgnoredSideFile = 52031;
  static constexpr unsigned kIgnoredNothingToUpdate = 52032;
  static constexpr unsigned kIgnoredBySkip = 52033;
  static constexpr unsigned kIgnoredContainerMissing = 52034;
  // The module's string `id`, with `recordID` for its "%d" when above 0.
  static CXString ignoreReason(unsigned id, int recordID);
  static CXString ignoredAsRecorded(int recordID);
  // Shuts the item queue down and stops the work manager.
  int stopRun();
  // The frame of an update run (events, error collection, storing and the
  // unlinking of members that left their containers) around `queue`, which
  // starts the threads and queues the records of the collection's entry.
  template <class Queue>
  int runUpdate(CItemCollection* collection, CCatalogingListener* listener, IOrvanErrorList** errors, Queue queue);
  int queueRecordsForUpdate(CCatalogEntry* entry, const CStdSet<int>& recordIDs);
  int queueRecordForUpdate(CCatalogEntry* entry, CItem* record, CAsset* asset, CAsset* secondAsset);
  // Queues one asset of an update, counted with its contents under flag
  // 0x10.
  int queueAssetForUpdate(CCatalogEntry* entry, CAsset* asset, IAssetAccess* access, IAssetAccess* secondAccess,
                          CItem* record);
  // Counts one more record and tells the listeners, when the run counts.
  int countRecordForUpdate(CCatalogEntry* entry);
  // Collects the pending error under the name of `access` or `record` and
  // fires the failed event for the record.
  int reportUpdateFailure(IAssetAccess* access, CItem* record);
  // The linked fields of `record` emptied before it is read again.
  int clearLinkedFields(CItemCollection* collection, CItem* record);
  // Reads `record` again from `access` through a new updating tag.
  int rereadRecord(CCatalogEntry* entry, CItemCollection* collection, CItem* record, IAssetAccess* access,
                   IAssetAccess* secondAccess, CAssetReference* reference);
  // Whether a counting event is due now, moving the next allowed time on.
  bool countingEventDue(bool force);
  // The run handle of the hooks.
  long long runHandle() const { return reinterpret_cast<long long>(this); }
  // Step 7 of a run: every asset of the collection into the work queue,
  // until the run ends early.
  int queueAssets(CAssetCollection* assets, int catalogID);
  // The steps of one work-queue entry between taking it and handing its
  // errors to the run.
  int processQueueEntry(CCatalogingThread* thread, const CAssetQueueEntry& entry);
  // Whether the run ended early, read without fail.
  bool runEnded();
  bool userCanceled();
  // Whether the failure at hand (the thread's error) is reported for its
  // asset: not after the run ended, whose end caused it. When the server of
  // `entry`'s catalog no longer answers, the run is aborted, and only its
  // first failure is reported, its error then the lost connection's.
  bool reportsFailure(CCatalogEntry* entry);
  // The existing records in `found` handled by `action`, or a new record.
  int decideDuplicate(CCatalogEntry* entry, CItemCollection* collection, IAssetAccess* access,
                      const CStdSet<int>& found, int viaOriginal, const CXString& modificationID, int action,
                      int containerVirtualItemID, const _GUID& relation, CItem** item, assetProcessingMethod* method);
  int keepDuplicates(CItemCollection* collection, const CStdSet<int>& found, int containerVirtualItemID,
                     const _GUID& relation, const CCatalogEntry& entry, CItem** item);
  int refreshDuplicates(CCatalogEntry* entry, CItemCollection* collection, IAssetAccess* access,
                        const CStdSet<int>& found, int viaOriginal, const CXString& modificationID, int virtualItemID,
                        int containerVirtualItemID, CItem** item, assetProcessingMethod* method);
  // Queues a refreshed record that is not the step's own to be stored
  // without an event of its own.
  int storeRefreshedSilently(CItem* record, int virtualItemID, IAssetAccess* access);
  int refreshDuplicate(CCatalogEntry* entry, CItemCollection* collection, CItem* record, IAssetAccess* access,
                       int viaOriginal, const CXString& modificationID, int containerVirtualItemID, int* upToDate);

  _GUID m_runID = {};
  tCatalogingPurpose m_purpose = 0;
  PtrReference<CVelmoraSession> m_session;
  CStdMap<int, CCatalogEntry> m_entries;
  CCthSimpleLock m_readBaseInfosLock;
  CStdMap<int, CAssetBaseInfo> m_readBaseInfos;

  // ---- Looking ahead (CatalogerLookAhead.cpp)
  // A served catalog's duplicate search waits behind the commits of the
  // server: the listing of a folder asks it about the next files in one
  // request, ahead of the cataloging threads that read them, which then
  // need not ask. An answer that is a little old loses nothing: the add of
  // each new record is guarded where it is stored (checkForDuplicates).
  struct CLookedAhead {
    // Held, so that no other asset takes the address meanwhile.
    CInterfacePtr<IAssetAccess> access;
    CAssetBaseInfo info;
    // The run's duplicate action as the listing read it.
    int action = 0;
  };
  // Whether the listing through `collection` looks ahead: a served catalog
  // whose run checks for duplicates, with `*action` its duplicate action.
  bool looksAhead(CItemCollection* collection, int* action);
  // Asks the catalog whether any of `assets` has a record; when none has,
  // keeps each asset's identification data for takeLookedAhead. 0 when
  // the look found records or failed (its error dropped): the listing then
  // leaves the question to the threads.
  int lookAheadInCatalog(CItemCollection* collection, const std::vector<CInterfacePtr<IAssetAccess>>& assets,
                         int action);
  // The identification data and duplicate action kept for `access`, which
  // the catalog held no record of when the listing looked; taken out of
  // the keeping.
  bool takeLookedAhead(IAssetAccess* access, CAssetBaseInfo* info, int* action);
  void dropLookedAhead();
  CCthSimpleLock m_lookedAheadLock;
  std::unordered_map<IAssetAccess*, CLookedAhead> m_lookedAhead;
  u32 m_flags = 0;
  CStdSet<int> m_categoryIDs;
  double m_nextCountingEventTime = 0;
  CCatalogingProgress m_progress;
  CStdSet<_GUID> m_fieldsToUpdate;
  int m_logCatalogingAsset = 0;
  // Moves when a record is queued and when a cataloging thread turns idle:
  // what the owning thread waits for while the run's threads read.
  CWakeUpCount m_runActivity;
  CItemQueue m_itemQueue;
  // The batch the owning thread is saving; null outside one.
  CSaveBatch* m_saveBatch = nullptr;
  // Whether a batch of the run went to a served catalog: those after it
  // wait for more records (storeQueuedBatch).
  bool m_servedBatchSent = false;
  // The owning thread's batches, kept for the run: adds sent ahead wait in
  // it for their finish (storeQueuedBatch).
  std::unique_ptr<CSaveBatch> m_storingBatch;
  CWorkManager m_workManager;
  CAXRManager m_axrManager;
  CThreadErrorManager m_threadErrors;
  CAssetCountManager m_assetCounts;
  CAbortManager m_abortState;
  CCthSimpleLock m_abortLock;
  CUpdateSourceCataloging<CCataloger> m_eventSource;
  // Whether a failure has reported the loss of the server.
  std::atomic<int> m_serverLossReported{0};
  // The assets whose failure the listeners heard, so that a second failure
  // of one (a thread's and the storing's) is told once.
  CCthSimpleLock m_failuresLock;
  std::set<std::string> m_reportedFailures;

  // ---- Building new records (CatalogerNewRecords.cpp)
  struct CNewRecord;
  int placeAsset(CNewRecord* record, CAssetReference* reference, int virtualItemID, int containerVirtualItemID,
                 int containerWasCopied);
  int copyIntoFolder(IAssetAccess* folder, IAssetAccess* access, int contained, IAssetAccess** copy);
  int fillNewRecord(CNewRecord* record);
  int readOriginalCategories(CNewRecord* record);
  int readMetadataSideFiles(CNewRecord* record);

  // ---- Storing records (CatalogerItemStoring.cpp, CatalogerContainerLinks.cpp)
  struct CQueuedItem;
  int processItems(unsigned depth, CStdPtrSet<IAssetAccess*>* copied);
  // Stores what the item queue holds, up to a bound, as one batch of saves
  // (SaveBatch.h). As processNextItem for the last record taken.
  int storeQueuedBatch(CStdPtrSet<IAssetAccess*>* copied);
  // Whether a record waits in the item queue; with `gather`, waits for one
  // until `until` while the cataloging threads still read, and with
  // `whileStoring` only while the batch sent ahead awaits its answer.
  bool waitForQueuedRecord(bool gather, bool whileStoring, std::chrono::steady_clock::time_point until);
  void deleteMovedSources(const CStdPtrSet<IAssetAccess*>& copied);
  int storeQueuedItem(CItemContainer* container, CStdPtrSet<IAssetAccess*>* copied);
  // Sets `queued->batchTable` for a new, link-free record of a served
  // catalog while a batch of saves runs.
  void findAddBatch(CQueuedItem* queued);
  int checkForDuplicates(CQueuedItem* queued);
  // The asset's identification data for the record's duplicate check.
  int getDuplicateInfo(CQueuedItem* queued, CAssetBaseInfo* info);
  // The identification data a reading thread got for the asset of a new
  // record, kept by the record's virtual item ID until the owning thread
  // takes the record from the queue: its duplicate checks then need not ask
  // the stores again (on the owning thread, which stores every record of
  // the run, that question cost as much as the rest of the save).
  void keepReadBaseInfo(int virtualItemID, const CAssetBaseInfo& info);
  bool takeReadBaseInfo(int virtualItemID, CAssetBaseInfo* info);
  int findDuplicates(CQueuedItem* queued);
  // The check's guard alone, for an add whose table runs it (see
  // checkForDuplicates).
  int guardDuplicates(CQueuedItem* queued);
  // Saves the record, or keeps a new record's add in the batch of saves
  // when its table takes adds together (a served catalog's); the batch
  // shares the record until its end finishes it.
  int saveQueuedItem(const std::shared_ptr<CQueuedItem>& kept, CStdPtrSet<IAssetAccess*>* copied);
  // *inBatch set when the record's add now waits in the batch; 0 when
  // preparing it failed.
  int keepBatchedAdd(const std::shared_ptr<CQueuedItem>& kept, CStdPtrSet<IAssetAccess*>* copied, int* inBatch);
  // The rest of the save of a record whose add went with the batch;
  // `listed` as for CItem::finishAdd.
  int finishBatchedAdd(CQueuedItem* queued, const tTableAdd& outcome, bool listed,
                       CStdPtrSet<IAssetAccess*>* copied);
  // A save that failed: its line and, for a full catalog, the run's end.
  // Always 0.
  int failSavedItem(CQueuedItem* queued);
  // A save done, or settled by a duplicate found meanwhile: its event, the
  // record's copies and its mapping.
  int finishSavedItem(CQueuedItem* queued, CStdPtrSet<IAssetAccess*>* copied);
  // Saves the item; a new record under a duplicate check is added only as
  // one step with the check (CItem::saveUnlessFound), whichever process or
  // thread stores another record of the asset at the same time. When one
  // came first, `queued->duplicates` holds it afterwards and nothing was
  // saved. 1 when that is settled, 0 when the save or a check failed.
  int saveCheckedItem(CQueuedItem* queued);
  int finishUnsavedItem(CQueuedItem* queued, int failed);
  int fireQueuedItemEvent(const CQueuedItem* queued, assetProcessingMethod method, IAssetAccess* access, CItem* item,
                          const CXString* reason = nullptr);
  // The event of a record saved: at the end of the batch it was saved in.
  int reportSavedItem(const CQueuedItem* queued);
  // Whether a container the record links to has its record waiting in the
  // save batch, not stored yet; true also when the links cannot be read.
  bool linksAwaitBatch(const CQueuedItem& queued);
  int resolveContainerLinks(CQueuedItem* queued);
  int rehostAssetReference(CQueuedItem* queued, CAssetReference* host);
  int giveDuplicateTheLinks(CQueuedItem* queued);
  int catalogReferencedAssets(unsigned depth, CStdPtrSet<IAssetAccess*>* copied);
  int linkReferencedAsset(const CReferencedAssetEntry& referenced);

  // Assets that filters reported as referenced, taken in batches by the
  // owning thread.
  CCthSimpleLock m_referencedAssetsLock;
  CStdVector<CReferencedAssetEntry> m_referencedAssets;

  // The folders the counting pass and the queuing have entered, so that
  // links between folders never make either endless.
  CEnteredFolders m_countedFolders;
  CEnteredFolders m_queuedFolders;
};

#endif  // C_CATALOGER_H
