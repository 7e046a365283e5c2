// CItem: one record of one table of a catalog as the class library hands
// it out, always through its item collection (CItemCollection.h), which
// made it, supplies its layout and loads field values on demand. The item
// keeps the values read from the catalog (the loaded record) and the
// changes made since (the pending-modification record), which stay pending
// until the item is saved. CRecordItem is an asset record, CCategoryItem a
// category of the tree.
//
// Operations return 1 on success and 0 on failure, the error on the calling
// thread; out-parameters get one added reference. Each item has its own
// recursive lock over its members. After reset, what needs the session or
// the collection fails with error 54; the IDs and the records stay.

#ifndef C_ITEM_H
#define C_ITEM_H

#include <atomic>
#include <functional>
#include <memory>

#include "CCthRecursiveLock.h"
#include "CInterfacePtr.h"
#include "CObjectHeap.h"
#include "CStdArray.h"
#include "CStdMap.h"
#include "CStdSet.h"
#include "CStdVector.h"
#include "CXString.h"
#include "OrvanGUID.h"

template <typename P>
class CStdPtrVector;

class CAppEnv;
class CAsset;
class CAssetCollection;
class CAssetReference;
class CAssetXRefFieldValue;
class CCategoriesFieldValue;
class CDataSizeFieldValue;
class CDateOnlyFieldValue;
class CFieldDefinition;
class CItemCollection;
class CCatalog;
class CCategoryItemCollection;
class CLabelFieldValue;
class CLayout;
class CLengthInInchFieldValue;
class CPermissions;
class CPixmapFieldValue;
class CRecordItemCollection;
class CRatingFieldValue;
class CResolutionFieldValue;
class CStringEnumFieldValue;
class CTimeOnlyFieldValue;
class CUserUIDFieldValue;
class CVelmoraSession;
class CXString;
class IAssetAccess;
class IAssetInformation;
class IDataStream;
class IOrvanErrorList;
class IQuery;
class IRecord;

typedef int32 tAssetUsage;
constexpr tAssetUsage kAssetUsageMoved = 2;
constexpr tAssetUsage kAssetUsageCheckedOut = 8;
constexpr tAssetUsage kAssetUsageCheckedIn = 9;
constexpr tAssetUsage kAssetUsageUndoneCheckout = 10;
constexpr tAssetUsage kAssetUsageMetadataWritten = 13;
constexpr tAssetUsage kAssetUsageAssetReferenceUpdated = 21;

// Record entry keys besides the fields' short IDs.
constexpr unsigned kRecordEntryCategories = 0xFFFFFFFF;
constexpr unsigned kRecordEntryRecordID = 0xFFFFFFFE;
constexpr unsigned kRecordEntryTriggers = 0xFFFFFFFD;
// The item's permission pack, in stream byte order.
constexpr unsigned kRecordEntryPermissions = 0xFFFFFFFC;
constexpr unsigned kRecordEntryCatalogName = 0xFFFFFFFB;

class CItem : public virtual CObjectHeap {
 public:
  // An item of `collection` over `record`, whose values for `fields` are
  // given: for a record never stored (ID -1) those values are pending
  // changes. An item whose initialisation fails is not handed out.
  static int newObject(CVelmoraSession* session, CItemCollection* collection, const CStdSet<_GUID>& fields,
                       IRecord* record, CItem** item);
  ~CItem() override;

  // ---- Identity and members
  // The item ID is -1 for an item not stored yet; either out-parameter may
  // be null. Always 1, also after reset.
  int getID(int* catalogID, int* itemID);
  u32 hashCode();
  // Whether both are of the same collection object and have one item ID.
  int equals(CItem* other);
  // Either out-parameter may be null; a missing requested member gives
  // error 54 (the session first).
  int checkConsistency(CVelmoraSession** session, CItemCollection** collection);
  // The collection the item belongs to.
  int getParent(CItemCollection** collection);
  int getVelmoraSession(CVelmoraSession** session);
  // Hands the fields used through the item to its collection, which loads
  // them with the next items, and lets go of the session and the collection.
  void reset() override;

  // ---- Permissions: each records error 22 naming the permission when it
  // is denied.
  int hasCreatePermission();
  int hasModifyPermission();
  int hasModifyAssetReferencePermission();
  int hasDeletePermission();
  int hasModifyPermissionsPermission();
  int hasModifyTriggersPermission();
  int hasDeleteAssetPermission();
  // The permission set of the loaded record (not of pending changes).
  virtual int getPermissions(CPermissions* permissions);
  // Makes `permissions` a pending change; a stored item needs the right to
  // change permissions.
  int setPermissions(CPermissions* permissions);

  // ---- Validation
  // Runs the validators of `fields`, collecting field GUID to message for
  // each that failed; passes when no validator can be found.
  int validate(const CStdSet<_GUID>& fields, CStdMap<_GUID, CXString>* errors);
  // Whether metadata is written back into the item's asset, and by which
  // handler; 0 for every kind of item.
  virtual int supportsMetadataWriteback(_GUID* handler);

  // ---- Saving
  // save(set) with the session's default asset-handling set.
  virtual int save();
  // save(set, true, none).
  virtual int save(const CXString& assetHandlingSet);
  // Writes the pending changes (a new item is added, with its record
  // modification date stamped unless set), lets the set write the changed
  // metadata back into the asset, and brings the reverse cross-reference
  // fields of the items added to or dropped from this item's container and
  // contained lists in line, reaching them through `linkCollection` (none:
  // a collection of the table made for the call). A stored item with
  // nothing pending writes nothing.
  int save(const CXString& assetHandlingSet, bool writeMetadata, CItemCollection* linkCollection);
  // save(set) of a new item whose add is guarded
  // (CItemCollection::createItemUnlessFound): when `guard` finds records
  // that `examined` lacks, nothing is written, the item stays new with its
  // values and `found` receives their IDs. An item that is stored already
  // saves as save(set) does, and `found` stays empty.
  int saveUnlessFound(const CXString& assetHandlingSet, IQuery* guard, const CStdSet<int>& examined,
                      CStdSet<int>* found);
  // save(set) of a new item in two steps around an add that the caller
  // sends together with others (ITableAddBatch). prepareAdd does what the
  // save does before the add and gives the record to store, with a
  // reference; for an item that is stored already the record stays null:
  // save that one instead. finishAdd takes the record the table stored and
  // does what the save does after the add; `listed` says that the caller
  // already added the stored record to the item's collection (with those
  // of other items, in one request), which the save does otherwise.
  // Between the steps the item is neither changed nor saved otherwise; an
  // add that did not happen needs no second step, the item stays new with
  // its values.
  struct tPreparedAdd;
  int prepareAdd(const CXString& assetHandlingSet, std::shared_ptr<tPreparedAdd>* prepared, IRecord** record);
  int finishAdd(tPreparedAdd* prepared, IRecord* stored, bool listed);
  // REQUIRES: m_lock is held. Writes what differs from the loaded values;
  // `modifiedFields` (may be null) receives the fields written. A refused
  // write keeps the pending changes for the next save.
  int save_locked(CStdSet<_GUID>* modifiedFields);
  // REQUIRES: m_lock is held. Rewrites the item's asset when the set
  // writes metadata and a changed field is linked for saving; what that
  // does is silent and its result is not reported.
  int saveMetadata_locked(const CStdSet<_GUID>& modifiedFields, const CXString& setName);
  // REQUIRES: m_lock is held. When the default set writes metadata, asks
  // its active metadata bridges to remove this record's reference from the
  // asset's metadata; what that does is silent and its result is not
  // reported. 0 only when the set or its environment cannot be had.
  int removeMetadata_locked();
  // REQUIRES: m_lock is held. Rewrites the item's asset from its values
  // (into the asset itself when `writeIntoAsset`), all fields when
  // `fields` is null.
  virtual int updateAsset_locked(const CXString& setName, int writeIntoAsset, const CStdSet<_GUID>* fields);

  // ---- Asset cross-references
  int getAssetXRefValue(const _GUID& field, CAssetXRefFieldValue** value);
  // An empty list clears the field.
  int setAssetXRefValue(const _GUID& field, CAssetXRefFieldValue* value);
  // REQUIRES: m_lock is held. The field's list as loaded and with the
  // pending changes; either may be null; a missing field or value gives an
  // empty list.
  int getAssetXRefValues_locked(const _GUID& field, CAssetXRefFieldValue** stored, CAssetXRefFieldValue** current);
  // Brings the `reverse` field of every item that `current` adds to or
  // drops from `old` in line with the item `itemID` named `name`, saving
  // each changed item through `collection`. Records gone meanwhile are
  // skipped; items saved before a failure stay saved.
  int updateAssetXRefs(const CXString& setName, CItemCollection* collection, int itemID, const CXString& name,
                       CAssetXRefFieldValue* old, CAssetXRefFieldValue* current, const _GUID& reverse);
  // One change to the reverse list of a linked item: the item `itemID`
  // named `name` joins it under `relation` (`add`) or leaves it.
  struct tReverseLinkChange {
    _GUID relation;
    int itemID;
    CXString name;
    bool add;
  };
  // Makes `changes`, in order, to the `reverse` field of item `other`,
  // reached through `collection`, and saves it with the set `setName`. A
  // record gone meanwhile is skipped. The caller guards the link's
  // recursion (the save must not send the reverse field back).
  // Visits each change that turning `old` into `current` makes to the
  // reverse lists of the items linked to item `itemID` named `name`: the
  // items dropped first, then those added.
  static int eachReverseLinkChange(int itemID, const CXString& name, CAssetXRefFieldValue* old,
                                   CAssetXRefFieldValue* current,
                                   const std::function<int(int other, const tReverseLinkChange&)>& visit);
  static int relinkReverse(const CXString& setName, CItemCollection* collection, int other, const _GUID& reverse,
                           const CStdVector<tReverseLinkChange>& changes);

  // ---- Container links
  // Every item reached from this one through the Contains relation of
  // `field`, at any depth; this item only when a cycle leads back to it.
  // Items whose records are gone are listed but not followed.
  int getAllContainedItemIDs(const _GUID& field, CStdSet<int>* ids);
  // The walk below this item through `collection`, which reaches every item
  // of the table; adds to `ids`.
  int getAllContainedItemIDs(const _GUID& field, CItemCollection* collection, CStdSet<int>* ids);
  // REQUIRES: the caller holds `item`'s lock. After `item`'s asset reference
  // changed from `oldReference` to `newReference`, rewrites the host part
  // of the reference of every part at any depth, saving each part once,
  // and with `updateContainers` unlinks `item` from its containers when
  // its asset left them (`item` itself is not saved; both references are
  // needed then, else error 2). `collection` (may be null) reaches every
  // item of the table.
  int updateContainedChildsAndParents_locked(CItem* item, int updateContainers, CAssetReference* oldReference,
                                             CAssetReference* newReference, CItemCollection* collection);
  // REQUIRES: m_lock is held. The field's reference as loaded and with the
  // pending changes, resolved with the set `setName`; either may be null.
  // A field the layout lacks hands out nothing.
  int getAssetReferenceValues_locked(const _GUID& field, const CXString& setName, CAssetReference** stored,
                                     CAssetReference** current);

  // ---- Delete and clone
  // Deletes the item's record (with `deleteAsset` first its asset and
  // side-car files, else the record's reference in the asset's metadata)
  // and unlinks it from the items it contained and those containing it.
  // Error 45255 for an item never saved.
  int deleteItem(int deleteAsset);
  // deleteItem(0).
  virtual int deleteItem();
  // Deletes the items of this item's table in ascending ID order, ignoring
  // failed deletions; stops with 0 at the first ID without an item.
  int deleteItems(const CStdSet<int>& ids);
  // A new, unsaved item of the same collection with a copy of every value.
  int clone(CItem** copy);
  virtual int fillClone(CItem* clone);
  // Lets the catalog recompute the item's formula fields among `fields`
  // (all when empty); a new item has nothing to recompute.
  int updateFormulaFields(const CStdSet<_GUID>& fields, int updateModificationDate);

  // ---- Typed field access
  // Whether the item holds a value in the field.
  int hasValue(const _GUID& field, int* has);
  int clearValue(const _GUID& field);
  // Typed access to the field values; what is written stays pending until
  // save.
  virtual int getStringValue(const _GUID& field, CXString* value);
  int setStringValue(const _GUID& field, const CXString& value);
  int getBooleanValue(const _GUID& field, int* value);
  int setBooleanValue(const _GUID& field, int value);
  int getInt32Value(const _GUID& field, int* value);
  virtual int setInt32Value(const _GUID& field, int value);
  int getRealValue(const _GUID& field, double* value);
  int setRealValue(const _GUID& field, double value);
  // A date and time in seconds, as CXString(unsigned) shows it.
  int getDateValue(const _GUID& field, unsigned int* seconds);
  int setDateValue(const _GUID& field, unsigned int seconds);
  int getInt64Value(const _GUID& field, long long* value);
  int setInt64Value(const _GUID& field, long long value);
  int getBinaryValue(const _GUID& field, CStdArray<unsigned char>* bytes);
  int setBinaryValue(const _GUID& field, void* bytes, unsigned int size);
  int setBinaryValue(const _GUID& field, const CStdArray<unsigned char>& bytes);
  // Up to `size` bytes of the value into the caller's buffer.
  int getBinaryValue(const _GUID& field, void* buffer, unsigned int size);
  int getBinaryValueSize(const _GUID& field, unsigned int* size);
  int getStringEnumValue(const _GUID& field, CStringEnumFieldValue** value);
  int setStringEnumValue(const _GUID& field, CStringEnumFieldValue* value);
  int getLabelValue(const _GUID& field, CLabelFieldValue** value);
  int setLabelValue(const _GUID& field, CLabelFieldValue* value);
  // Value objects of the richer kinds: a field without a value gives an
  // empty object, and an empty object clears the field.
  int getRatingValue(const _GUID& field, CRatingFieldValue** value);
  int setRatingValue(const _GUID& field, CRatingFieldValue* value);
  int getTimeOnlyValue(const _GUID& field, CTimeOnlyFieldValue** value);
  int setTimeOnlyValue(const _GUID& field, CTimeOnlyFieldValue* value);
  int getDateOnlyValue(const _GUID& field, CDateOnlyFieldValue** value);
  int setDateOnlyValue(const _GUID& field, CDateOnlyFieldValue* value);
  int getResolutionValue(const _GUID& field, CResolutionFieldValue** value);
  int setResolutionValue(const _GUID& field, CResolutionFieldValue* value);
  int getLengthInInchValue(const _GUID& field, CLengthInInchFieldValue** value);
  int setLengthInInchValue(const _GUID& field, CLengthInInchFieldValue* value);
  // Of a 32-bit field (its value widened with its sign) or a 64-bit one;
  // other types give error 54.
  int getDataSizeValue(const _GUID& field, CDataSizeFieldValue** value);
  int setDataSizeValue(const _GUID& field, CDataSizeFieldValue* value);
  int getUserUIDValue(const _GUID& field, CUserUIDFieldValue** value);
  int getPixmapValue(const _GUID& field, CPixmapFieldValue** value);
  // Setting the thumbnail also sets its width and height where the layout
  // has them.
  int setPixmapValue(const _GUID& field, CPixmapFieldValue* value);
  // The rows of a table field.
  int getTableValue(const _GUID& field, CItemCollection** rows);
  // Whether the records hold an entry under the short ID; the record ID and
  // the catalog name always do.
  int isFieldValueSet(u32 shortID, int* set);
  // The next access fetches the field from the catalog again; a pending
  // value still wins over it.
  int updateValueFromCatalog(const _GUID& field);
  int getAssetReferenceValue(const _GUID& field, CAssetReference** reference);
  // The reference resolved through the set `setName`.
  int getAssetReferenceValue(const _GUID& field, const CXString& setName, CAssetReference** reference);
  // A reference without value clears the field.
  int setAssetReferenceValue(const _GUID& field, CAssetReference* reference);
  // Records an asset usage event of the kind in the item's usage history;
  // `comment` may be null.
  int logUsage(tAssetUsage usage, const CXString* comment);
  // ---- Synchronisation with the asset (ItemUpdate.cpp,
  // ItemAssetReferenceRefresh.cpp, ItemMetadata.cpp, ItemXMPExport.cpp)
  // Catalogs the item's asset again as the run `run` (in a worker for a
  // served catalog outside the command-line tool), with the permission
  // template `templateName`; `fields` (null: none given) are handed to the
  // run. With `gone` it reports the items the item contained before and no
  // longer contains afterwards. The item lock is not taken: the run works
  // on the item itself.
  int update(const _GUID& run, const CXString& setName, const CXString& templateName, int force, int includeContained,
             const CStdSet<_GUID>* fields, CStdSet<int>* gone, IOrvanErrorList** errors);
  // The same, then with `includeContained` and `deleteOrphans` deletes,
  // silently, the items that are no longer contained.
  int update(const _GUID& run, const CXString& setName, const CXString& templateName, int force, int includeContained,
             int deleteOrphans, const CStdSet<_GUID>* fields, IOrvanErrorList** errors);
  // After the asset reference changed: gives an unchanged record name the
  // asset's name, lets the asset's store write its base information into
  // the item, saves it and re-hosts the references of contained records.
  int updateAssetReference(const CXString& setName);
  // With the default set of the item's catalog.
  int updateAssetReference();
  // Writes the item's metadata into its asset when the set asks for it and
  // `fields` (null or empty: any change) holds a field linked for saving.
  // A failed write fails it.
  int updateAsset(const CXString& setName, const CStdSet<_GUID>* fields);
  // Writes the item's values as an XMP packet into `stream` from its
  // current position on, through the XMP filter.
  int exportToXMP(IDataStream* stream);

  // ---- The asset's place and name (ItemAssetTransfer.cpp,
  // ItemAssetRename.cpp). Each holds the item lock throughout; the item's
  // check-out state is not consulted. A versioned asset needs the right to
  // transfer assets. `destination` is a container; `assets` is emptied
  // first and receives the new asset, then one asset per side-car copy.
  // Copies the asset and its side-car files into `destination`; the item
  // stays as it is. Copies made before a failure stay.
  int copyAsset(CAsset* destination, CStdPtrVector<CAsset*>* assets);
  // Moves the asset and its side-car files into `destination`, points the
  // item at the new place, refreshes and saves it. Refused with 46070 in a
  // catalog whose central asset location is its own; a failed move leaves
  // the source and its side-cars and removes the copies.
  int moveAsset(CAsset* destination, CStdPtrVector<CAsset*>* assets);
  // Renames the asset; with `makeUnique` the store may choose a free name
  // instead, which `resultingName` (may be null) receives. The item's
  // reference follows, refreshed and saved; a failure renames the asset
  // back. Renaming to the current name does nothing. 28 for an empty name.
  int renameAsset(const CXString& newName, int makeUnique, CXString* resultingName);

  // ---- Conversion and asset actions (ItemAssetConversion.cpp)
  // Converts the item's asset with the processor `converter` (the action
  // manager for CLSID_ACTION_MANAGER inside the command-line tool) into
  // the container `destination`: in this process for a local catalog or
  // in the tool, else in a worker. The item is neither changed nor saved.
  int convertAsset(CAsset* destination, const _GUID& converter, const CXString& parameters, CAsset** result);
  // Runs the asset action `action` on this item alone, through a new
  // multi-catalog collection holding it; `asset` and `result` are the
  // collection's (CMultiItemCollection::doAssetAction). No item lock.
  int doAssetAction(const CXString& action, CAsset* asset, CAssetCollection** result);

  // ---- Check-out (ItemCheckoutState.cpp, ItemCheckout.cpp). The state is
  // the check-out user, date and location fields of the record; a field
  // the layout lacks is left out. The item counts as checked out while any
  // of them holds a value.
  int isCheckedOut(int* checkedOut);
  // REQUIRES: m_lock is held. Fails with 50122 (naming the holder), 50123
  // (naming the date) or 50124 for the first field, in that order, that
  // holds a value.
  int assureBeingNotCheckedOut_locked();
  // REQUIRES: m_lock is held. Passes when the item is checked out by no
  // recorded user, by the current user (letter case counts) or the current
  // user is an administrator; else records `error` naming the holder, but
  // passes silently for `error` 0. 50125 when the item is not checked out.
  int isCheckedOutForUser_locked(u32 error);
  // REQUIRES: m_lock is held. Pending changes: the login name, now, and a
  // reference of `workingCopy` for the catalog's default set.
  int setCheckoutFields_locked(CAsset* workingCopy);
  // REQUIRES: m_lock is held. Clears the three fields as pending changes.
  int clearCheckoutFields_locked();
  // Checks the item's versioned asset out into a new asset inside
  // `destination` and saves the check-out fields; the working copy goes to
  // `workingCopy`, which stays untouched on failure. 142 for an asset whose
  // store keeps no versions, 146 for a layout without the location field.
  int checkout(CAsset* destination, CAsset** workingCopy);
  // Gives the check-out up without a new version, for the holder or an
  // administrator (else 50128); the working copy is deleted unless kept.
  int undoCheckout(int keepWorkingCopy);

  // ---- Version history (ItemVersionHistory.cpp): the history field holds
  // one line per version, newest first: number, date, user, comment and,
  // for lines added while checked out, the time held, joined by tabs, each
  // line ended by a carriage return.
  // REQUIRES: m_lock is held. Builds the text from the store's versions
  // once, while the field is empty; the version in use stays selected.
  int initializeVersionHistoryFieldContent_locked(IAssetAccess* asset);
  // The same, taking the item's lock.
  int initializeVersionHistoryFieldContent(IAssetAccess* asset);
  // REQUIRES: m_lock is held. Puts the line of a new version in front.
  int updateVersionHistoryFieldContent_locked(u32 version, u32 date, const CXString& user, const CXString& comment);
  // Makes the store restore `version` of the item's own asset.
  int rollback(u32 version);
  // Makes the store restore `version` of `asset` as a new version, adds its
  // history line (with the time held while checked out), saves the item
  // and re-catalogs it from the asset; the check-out stays as it is. 142
  // for a store without versions.
  int rollback(u32 version, CAsset* asset);

  // ---- Check-in (ItemCheckin.cpp)
  // Makes `newVersion` the newest version of the item's asset, adds its
  // history line, ends the check-out unless kept, saves and re-catalogs
  // the item through the set `setName` ("" the default). An item that is
  // not checked out is checked in by anyone who may check out; another
  // user's check-out needs an administrator (else 50128). Without
  // `keepLocalCopy` the new version and its side-cars are deleted once the
  // store has them. `fields` (null: all) limits the update;
  // `removedContained` (may be null) receives the items the item contained
  // before and no longer contains afterwards.
  int checkin(const CXString& setName, CAsset* newVersion, const CXString& comment, int keepCheckedOut,
              int keepLocalCopy, const CStdSet<_GUID>* fields, CStdSet<int>* removedContained);
  // Checks the working copy in; with `deleteRemovedContained` the items the
  // new version no longer contains are deleted.
  int checkin(const CXString& setName, const CXString& comment, int keepCheckedOut, int keepLocalCopy,
              int deleteRemovedContained, const CStdSet<_GUID>* fields);

 protected:
  CItem();
  // For the derived items, which name their own heap type.
  explicit CItem(const char* heapType);

  int initialize(CVelmoraSession* session, CItemCollection* collection, const CStdSet<_GUID>& fields,
                 IRecord* record);
  // Hands out `made` (null when memory ran out) once it is initialised;
  // one that fails is released.
  template <class Item>
  static int handOutInitialized(Item* made, CVelmoraSession* session, CItemCollection* collection,
                                const CStdSet<_GUID>& fields, IRecord* record, Item** out) {
    if (!initialized(made, session, collection, fields, record)) return 0;
    *out = made;
    return 1;
  }

  // REQUIRES: m_lock is held. The category IDs of the categories entry,
  // host order: the pending record's when it holds or clears the entry,
  // else the loaded record's (fetched first); none without an entry.
  int getCategoryIDs_locked(CStdArray<int>* ids);
  // REQUIRES: m_lock is held. Makes `ids` the pending categories; no IDs
  // mark the entry undefined.
  int setCategoryIDs_locked(const CStdArray<int>& ids);

  CCthRecursiveLock m_lock;

  // For the saves of derived items, which turn some pending fields into
  // operations of their own. REQUIRES: m_lock is held.
  IRecord* loadedRecord_locked() const { return m_loaded; }
  // Null while nothing is pending.
  IRecord* pendingRecord_locked() const { return m_pending; }
  CStdMap<unsigned, _GUID>& modifiedFields_locked() { return m_modifiedFields; }
  // The item becomes the stored record `id`.
  void setItemID_locked(int32 id) { m_itemID = id; }

 private:
  static int initialized(CItem* made, CVelmoraSession* session, CItemCollection* collection,
                         const CStdSet<_GUID>& fields, IRecord* record);
  // Makes the given values of a new item its pending changes.
  int takeGivenValuesAsPending_locked(CItemCollection* collection, const CStdSet<_GUID>& fields, IRecord* record);
  int checkPermission(const char* name, int line);
  // REQUIRES: m_lock is held. The metadata write into the asset file, by
  // its store and the filters, and the file's new content digest stored.
  int writeIntoAssetFile(CItemCollection* collection, CAppEnv* env, IAssetInformation* tag, IAssetAccess* access);
  // What check-out, check-in and rollback need: the right to change the
  // item and to check assets out.
  int hasCheckoutPermissions();
  // REQUIRES: m_lock is held. Keeps the item's thumbnail with the store's
  // current version before a new one is made; silent, and never fails.
  void keepThumbnailWithCurrentVersion_locked(IAssetAccess* asset);
  // Re-catalogs the item as a run of `purpose` from `asset` with
  // `newVersion` (may be null) as its new content, in this process or in a
  // worker, its purpose registered with the collection meanwhile.
  int recatalogVersion(int purpose, CAsset* asset, CAsset* newVersion, const CXString& setName,
                       const CStdSet<_GUID>* fields);
  // REQUIRES: m_lock is held. The check-in up to the save: the store takes
  // `newVersion` as the newest version of the item's asset (`asset`); the
  // local copies that the store took are added to `localCopies` unless
  // kept.
  int storeNewVersion_locked(const CXString& setName, CAsset* newVersion, const CXString& comment, u32 date,
                             int keepCheckedOut, int keepLocalCopy, CStdPtrVector<IAssetAccess*>* localCopies,
                             CAsset** asset);
  // Field access under the item's lock (ItemFieldAccess.cpp).
  int getFieldShortID_locked(const _GUID& field, u32* id);
  // Fetches the field into the loaded record once.
  int prepareFieldValue_locked(const _GUID& field);
  // Checks that the field is editable and readies the pending record.
  int prepareModification_locked(const _GUID& field, u32* id);
  int getFieldDefinition_locked(const _GUID& field, CFieldDefinition** definition);
  // The record that holds the field's value: the pending one when it has
  // an entry, else the loaded one.
  int recordHolding_locked(u32 id, IRecord** record);
  // Reads the field with `read(record, shortID)` from the record holding it.
  template <class Read>
  int readValue(const _GUID& field, Read read);
  // Under the lock: the field's definition, whether it has a value and,
  // when it has, the value read with `read`.
  template <class T>
  int readPresentValue(const _GUID& field, int (CItem::*read)(const _GUID&, T*), CFieldDefinition** definition,
                       int* has, T* value);
  // Writes the field with `write(pending record, shortID)`.
  template <class Write>
  int writeValue(const _GUID& field, Write write);
  // Whether a record has the entry (1), marks it undefined (0) or neither
  // (-1).
  static int entryState(IRecord* record, u32 id, int* state);
  int readIntegerArray_locked(IRecord* record, u32 id, CStdArray<int>* ids);
  // The whole big-endian IDs of a categories entry (bytes past the last
  // whole one are ignored); none when the record has no entry.
  static int readCategoryEntry(IRecord* record, CStdArray<int>* ids);
  // Sets *modified when the pending selection, respectively bytes, differ
  // from the loaded ones, else drops the pending entry.
  int checkForModificationStringEnumFieldValues_locked(CFieldDefinition* definition, u32 id, int* modified);
  int checkForModificationBinaryFieldValues_locked(u32 id, int* modified);
  // Save helpers (ItemSave.cpp). REQUIRES: m_lock is held.
  int stampModificationDate_locked(CLayout* layout);
  // Whether the pending value of the field differs from the loaded one;
  // drops the pending entry of an equal value and, for `*keep` 0, the
  // field from the modified-fields map.
  int compareEntry_locked(u32 id, const _GUID& field, int* changed, int* keep);
  int compareCategories_locked(int* changed);
  // What a guarded add of a new item takes and answers (saveUnlessFound).
  struct tAddGuard {
    IQuery* query;
    const CStdSet<int>* examined;
    CStdSet<int>* found;
  };
  int saveItem(const CXString& assetHandlingSet, bool writeMetadata, CItemCollection* linkCollection,
               const tAddGuard* guard);
  // The steps of a save: its places and set, the checks and stamps before
  // the write (the cross-reference values as they were), the metadata and
  // links after it.
  int openSave(const CXString& assetHandlingSet, tPreparedAdd* steps);
  int beginSave_locked(tPreparedAdd* steps);
  int endSave_locked(tPreparedAdd* steps, bool writeMetadata, CItemCollection* linkCollection);
  // save_locked, a new item's add guarded when `guard` is given.
  int save_locked(CStdSet<_GUID>* modifiedFields, const tAddGuard* guard);
  // Drops the pending entries equal to the loaded ones; *changed set when
  // one differs.
  int compareEntries_locked(int* changed);
  int writePending_locked(CItemCollection* collection, const tAddGuard* guard);
  // A new item's record as the table stored it: its ID, the item in its
  // collection (unless `listed`: it is there already), the values merged.
  int takeAdded_locked(CItemCollection* collection, IRecord* stored, bool listed);
  int mergeWritten_locked(IRecord* returned);
  // The written fields into `modifiedFields` (may be null); nothing pending
  // afterwards.
  void takeWritten_locked(CStdSet<_GUID>* modifiedFields);
  int linkName(CXString* name);
  // Keeps the reverse field of one cross-reference field in line.
  int updateLinks(const CXString& setName, CCatalog* catalog, CInterfacePtr<CItemCollection>& links, const _GUID& field,
                  const _GUID& reverse, CAssetXRefFieldValue* stored, CAssetXRefFieldValue* current,
                  const CXString& name);
  int writePermissionsPack_locked(CPermissions* permissions);
  // Container links (ItemContainers.cpp): rewrites the parts below `item`
  // that `visited` does not hold yet, each once.
  int rewriteContainedParts(CItem* item, CAssetReference* oldReference, CAssetReference* newReference,
                            CItemCollection* collection, CStdSet<int>* visited);
  // Drops `item` from the contained lists of its containers and empties
  // its own container list.
  int unlinkFromContainers(CItem* item, CItemCollection* collection);
  // A new collection of the table of `collection`, holding all its items
  // or, for `all` 0, none (ItemContainers.cpp).
  static int newTableCollection(CItemCollection* collection, int all, CItemCollection** out);
  // Delete helpers (ItemDelete.cpp). REQUIRES: m_lock is held.
  int deleteAsset_locked(CAppEnv* appEnv);
  // Drops the deleted item `itemID` from the reverse lists of the items its
  // stored lists name.
  int unlinkDeletedItem(const CXString& setName, CItemCollection* collection, int itemID,
                        CAssetXRefFieldValue* containers, CAssetXRefFieldValue* contained);

  CVelmoraSession* m_session = nullptr;
  CItemCollection* m_parent = nullptr;
  CInterfacePtr<IRecord> m_loaded;
  CInterfacePtr<IRecord> m_pending;
  CStdMap<unsigned, _GUID> m_modifiedFields;
  CStdSet<_GUID> m_loadedFields;
  CStdSet<_GUID> m_usedFields;
  // Whether a value written since the item was made asked the session for
  // its user (prepareModification_locked).
  bool m_userAsked = false;
  int32 m_catalogID = -1;
  int32 m_itemID = -1;
};

// 1 when the layout of `collection` has the check-out location field; else
// error 146 naming the field.
int checkVersioningFields(CItemCollection* collection);

// An asset record of a catalog's records table, made by its record
// collection (CRecordItemCollection), which it keeps. Its categories field
// (the record entry kRecordEntryCategories) holds the assigned category
// IDs as consecutive big-endian 32-bit integers; an absent or undefined
// entry means none.
class CRecordItem : public CItem {
 public:
  // `collection` must be a record collection (else error 54).
  static int newObject(CVelmoraSession* session, CItemCollection* collection, const CStdSet<_GUID>& fields,
                       IRecord* record, CRecordItem** item);
  ~CRecordItem() override;
  void reset() override;

  using CItem::checkConsistency;
  using CItem::clone;
  using CItem::getParent;
  // Either out-parameter may be null; a missing requested member gives
  // error 54.
  int checkConsistency(CVelmoraSession** session, CRecordItemCollection** collection);
  int getParent(CRecordItemCollection** collection);
  // A new, unsaved record item of the same collection with a copy of every
  // value; saving it adds a record.
  int clone(CRecordItem** copy);

  // The record's category assignments over the catalog's all-categories
  // collection, pending changes included.
  int getCategoriesValue(CCategoriesFieldValue** value);
  // Makes the value's IDs the pending categories (none clear the field).
  int setCategoriesValue(CCategoriesFieldValue* value);
  // The categories field as the names of its categories ("B, A"); any
  // other field as CItem shows it.
  int getStringValue(const _GUID& field, CXString* value) override;

 protected:
  CRecordItem();
  int initialize(CVelmoraSession* session, CRecordItemCollection* collection, const CStdSet<_GUID>& fields,
                 IRecord* record);

 private:
  CInterfacePtr<CRecordItemCollection> m_recordCollection;
};

// The kind of a category (the kind bits of its tree entry).
typedef u32 tCategoryType;
constexpr tCategoryType kCategoryNormal = 0;
constexpr tCategoryType kCategoryRelated = 0x4;
constexpr tCategoryType kCategoryDirectory = 0x8;
constexpr tCategoryType kCategoryPathDirectory = 0x18;
constexpr tCategoryType kCategoryURLDirectory = 0x28;
constexpr tCategoryType kCategoryMaster = 0x40;
// The catalog root (category ID 0), which no tree stores.
constexpr tCategoryType kCategoryRoot = 0x08000000;

// A category of a catalog's tree, made by its category collection
// (CCategoryItemCollection.h), which answers its tree questions and carries
// out its changes. The parent, kind, disabled flag and level are those the
// collection knew when it made the item, brought up to date by
// setInt32Value and by saving a new category.
//
// Saving turns the pending tree fields (name, parent, kind and the kind's
// data) into tree operations of the collection before the generic save
// writes the other fields, and then writes the category's information back
// into asset metadata. The exchange with the metadata bridges goes through
// the cataloger's category tag; it runs silenced, so a bridge's failure
// leaves no error, but a failed write-back fails the save although the
// catalog has the changes. Errors: 54 without session or collection, 52020
// and 52021 for a kind change without the pending data field(s), the
// collection's and the catalog's own.
class CCategoryItem : public CItem {
 public:
  // The category `id` (-1 for one not stored yet) under `parentID` (0 at
  // the top level, -1 for the root); `originalID` is kept for a related
  // category only; `level` is 0 for the root.
  static int newObject(CVelmoraSession* session, CCategoryItemCollection* collection, int id, int parentID,
                       const CXString& name, tCategoryType type, int originalID, int disabled, unsigned level,
                       CCategoryItem** item);
  ~CCategoryItem() override;

  // Always 1.
  int getType(tCategoryType* type);
  // A read-only category: in the tree only as an ancestor of the
  // collection's categories.
  int isDisabled(int* disabled);
  // 0 for the catalog's root category.
  int getLevel(unsigned int* level);
  // The collection that made the item; error 54 after reset.
  int getCategoryCollection(CCategoryItemCollection** collection);

  // ---- The tree around the category, from the collection
  int hasSubCategories(int* has);
  // The direct sub-categories in sibling order.
  int getSubCategories(CStdVector<int>* ids);
  // The descendants whose flags share a bit with `flagMask` (0: all).
  int getAllSubCategories(unsigned flagMask, CStdSet<int>* ids);
  // The original of a related category.
  int getOriginalCategory(CCategoryItem** original);
  int getRelatedCategories(CStdSet<int>* ids);
  // Null for the root, with success.
  int getParentCategoryItem(CCategoryItem** parent);
  // Null for the root, with success; null after the last sibling.
  int getNextSiblingCategoryItem(CCategoryItem** sibling);
  // Null for a category without sub-categories.
  int getFirstChildCategoryItem(CCategoryItem** child);
  // Whether this category may move below `parent`.
  int canBeChildOf(CCategoryItem* parent, int* allowed);
  // The names from the top of the tree down, joined by ':', a ':' inside a
  // name written as "::".
  int getCategoryTreePath(CXString* path);
  // The IDs from the top level down to this one.
  int getCategoryTreePathIDs(CStdVector<int>* ids);

  // ---- New sub-categories, each made, given its initial values, filled
  // from asset metadata and saved by the collection with the catalog's
  // default asset-handling set; each needs "$CreateItem" on this category.
  int createCategoryItem(const CXString& name, CCategoryItem** created);
  // Creates the categories of `path` that are missing below this one; the
  // deepest with a reference.
  int createCategoryItems(const CXString& path, CCategoryItem** deepest);
  int createRelatedCategoryItem(CCategoryItem* original, const CXString& name, CCategoryItem** created);
  int createDirectoryCategoryItem(int volumeID, int directoryID, const CXString& name, CCategoryItem** created);
  int createPathDirectoryCategoryItem(const CXString& folderPath, const CXString& name, CCategoryItem** created);
  int createURLDirectoryCategoryItem(const CXString& urlPath, const CXString& name, CCategoryItem** created);

  // ---- Overridden item operations
  // Setting the parent also sets the level (a failing lookup of the new
  // parent fails the call, the parent already changed); setting the kind
  // sets the kind. Both stay pending for the save as well.
  int setInt32Value(const _GUID& field, int value) override;
  // The root's is the caller's set, left as it was; another category's is
  // fetched from the catalog the first time.
  int getPermissions(CPermissions* permissions) override;
  // Needs "$DeleteItem"; has the metadata bridges forget the category,
  // then the collection deletes its related categories and sub-categories,
  // each through its own item, and the category.
  int deleteItem() override;
  // save(set) with the catalog's default asset-handling set.
  int save() override;
  // A new category is created below its pending (else loaded) parent with
  // its name; then the pending tree fields become tree operations, the
  // other fields are saved as any item's, and the written fields go back
  // into asset metadata. The first failure ends the save: tree operations
  // done stay done, the field whose operation failed has lost its pending
  // entries, the fields after it stay pending.
  int save(const CXString& assetHandlingSet) override;
  // The item's reset under its lock.
  void reset() override;

  // ---- Metadata exchange
  // Lets the metadata bridges of the set `assetHandlingSet` ("" the
  // catalog's default) supply the category's values; what the bridges do
  // is silent and always 1 once the item's members are there.
  int readMetadata(const CXString& assetHandlingSet);
  // REQUIRES: m_lock is held. When the set `setName` writes metadata and a
  // field of `writtenFields` links for saving, has the bridges write the
  // category's information back; the result of that counts.
  int saveMetadata_locked(const CStdSet<_GUID>& writtenFields, const CXString& setName);
  // REQUIRES: m_lock is held. Has the bridges of the default set forget
  // the category, whatever its write-metadata mode; silent, and 1 once
  // the item's members are there.
  int removeMetadata_locked();

 protected:
  CCategoryItem();
  int initialize(CVelmoraSession* session, CCategoryItemCollection* collection, int id, int parentID,
                 const CXString& name, tCategoryType type, int originalID, int disabled, unsigned level);

 private:
  // Save steps (CategoryItemSave.cpp). REQUIRES: m_lock is held.
  int createNewCategory_locked(CCategoryItemCollection* collection);
  int applyPendingTreeFields_locked(CCategoryItemCollection* collection, CStdSet<_GUID>* written);
  int applyPendingType_locked(CCategoryItemCollection* collection, CStdSet<_GUID>* written);
  int applyTypeData_locked(CCategoryItemCollection* collection, tCategoryType type, CStdSet<_GUID>* written);

  // The tree place, read without the item's lock.
  std::atomic<int32> m_parentID{-1};
  std::atomic<tCategoryType> m_type{kCategoryNormal};
  std::atomic<int32> m_disabled{0};
  std::atomic<u32> m_level{0};
};

#endif  // C_ITEM_H
