// CCatalogerAssetTag: the information sink of one record. Every filter,
// asset store and metadata bridge delivers what it found about an asset
// through it, and reads field values back through it when it writes
// metadata into an asset. A tag is bound to one record (or category record)
// of one catalog, to an asset-handling set and to a purpose; it stores
// nothing itself: values go straight into the record or, under purpose 0,
// into a few members of the tag.
//
// A caller names a field of its own field table (a source field of the
// attached information source). The tag translates it through a field
// linking map into the catalog fields that link to it: a field definition
// lists the module field as an active linked module field, or has the same
// GUID and links all matching fields (an inactive entry for the module
// blocks that). Each target gets the value converted to its own type. The
// first value written into a target wins across all sources of one tag,
// except for append fields (texts joined by a carriage return) and
// categories.
//
// Interface operations answer 0 for success and 0x80000008 for failure; the
// methods behind them return 1 or 0 with the error in the thread's error
// state. Writes under purposes 1, 2 and 4 report success even when nothing
// is written, leaving the error for the cataloging pipeline to collect.
// A tag is used by one thread at a time and has no lock. Live tags count in
// the module's usage.
//
// Categories: the tag assigns categories to the record (IAssetTagCategories)
// and finds and makes categories of the catalog's tree (ICategoryList,
// ICategoryList2); none of these looks at the purpose.
//
// Categories are records too: the tag writes and reads their fields by
// category ID (ICategoryInformation), linking the source's category fields
// as it links record fields, and saves each category record at once.
//
// Its options answer whether the catalog keeps category names unique.
//
// Referenced assets and records (IReferencedAssets) go into the record's
// contained-assets field under the relation "references"; the interface is
// answered only for a remote catalog or in the cross-platform client.

#ifndef C_CATALOGER_ASSET_TAG_H
#define C_CATALOGER_ASSET_TAG_H

#include <vector>

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "CStdMap.h"
#include "CStdSet.h"
#include "CStdVector.h"
#include "CXString.h"
#include "IAssetInformation.h"
#include "ICategoryInformation.h"
#include "ICategoryList.h"
#include "IFieldSupport.h"
#include "IQuery.h"
#include "IReferencedAssets.h"
#include "IURICollection.h"
#include "OrvanGUID.h"
#include "intf_IOptions.h"

class CAllCategoriesItemCollection;
class CAppEnv;
class CAssetXRefFieldValue;
class CCatalog;
class CCataloger;
class CCategoryItem;
class CCategoryItemCollection;
class CFieldDefinition;
class CItem;
class CItemCollection;
class CLayout;
class CModuleField;
class CRecordItem;
class IUnsortedIDList;
struct tAssetTagPictures;
struct tAssetTagValue;

// What the creator uses the tag for.
enum tCatalogerAssetTagPurpose : int {
  // Collect the identifying values of an asset; nothing is written.
  kCatalogerAssetTagBaseInformation = 0,
  // Fill a new record, or a category's record from its metadata.
  kCatalogerAssetTagAdding = 1,
  // Refresh a cataloged record.
  kCatalogerAssetTagUpdating = 2,
  // The record's values are read to be saved as metadata; writes are
  // refused.
  kCatalogerAssetTagSavingMetadata = 3,
  // As updating, but the asset modification ID and the record creation
  // date are never written.
  kCatalogerAssetTagUpdatingAssetReference = 4,
  // Converters read the named fields themselves, without linking; writes
  // are refused.
  kCatalogerAssetTagReadOnly = 5,
};

// Source field to the target fields that link to it. Owns its sets.
class CFieldLinkingMap : public CStdMap<_GUID, CStdSet<_GUID>*> {
 public:
  CFieldLinkingMap() = default;
  CFieldLinkingMap(const CFieldLinkingMap&) = delete;
  CFieldLinkingMap& operator=(const CFieldLinkingMap&) = delete;
  ~CFieldLinkingMap() override;

  // Deletes every set, then empties the map.
  int clear() override;
  // Adds `target` to the set of `source`, making the set when `source` is
  // new (error 1000 when it cannot be made).
  int addField(const _GUID& source, const _GUID& target);
};

// A target field of one category record.
struct CCategoryFieldRec {
  int32 categoryID = 0;
  _GUID fieldID = {};

  bool operator==(const CCategoryFieldRec& other) const;
  // By category ID, then by the field ID as GUID sets order it.
  bool operator<(const CCategoryFieldRec& other) const;
};

class CCatalogerAssetTag : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // A tag asked for `iid`, with the only reference in *out: 1, or 0 when it
  // cannot be allocated (error 1000), initialised or asked for `iid`. The
  // catalog may be null when an item is given; the item may be null
  // (purpose 0, or a tag over the records layout only); the cataloger and
  // the field restriction may be null. A non-empty restriction limits the
  // linked catalog fields to its own.
  static int newObject(const CXString& assetHandlingSetName, const CXString& permissionTemplateName, CCatalog* catalog,
                       CItem* item, int virtualItemID, tCatalogerAssetTagPurpose purpose, CCataloger* cataloger,
                       const CStdSet<_GUID>* fieldRestriction, const _GUID& iid, void** out);

  int initialize(const CXString& assetHandlingSetName, const CXString& permissionTemplateName, CCatalog* catalog,
                 CItem* item, int virtualItemID, tCatalogerAssetTagPurpose purpose, CCataloger* cataloger,
                 const CStdSet<_GUID>* fieldRestriction);

  // The interfaces of the tag, IReferencedAssets only for a remote catalog
  // or in the cross-platform client (kcomNoInterface otherwise).
  tResultCode queryInterface(const _GUID& iid, void** out);

  // ---- Referenced assets and records (CatalogerAssetTagReferences.cpp)

  int setReferencedAssets(IAssetAccessCollection* assets);
  int setReferencedRecords(IPack* records);
  int addReferencedAsset(IAssetAccess* asset);
  int addReferencedRecord(const CXString& name, int recordID);
  // Whether the contained-assets field may be set (`allowed`); when it may,
  // the record's references of that field, with those of another source
  // than the attached one removed, and (`catalogMissing`, may be null)
  // whether assets the catalog lacks are to be cataloged.
  int startSettingReferencedAssets(int* allowed, CAssetXRefFieldValue** references, int* catalogMissing);
  // Stores `references` into the record.
  int endSettingReferencedAssets(CAssetXRefFieldValue* references);
  // appendReferencedAssetToCatalog for each asset of `assets`, or for
  // `asset` alone without a collection.
  int appendReferencedAssetsToCatalog(CAssetXRefFieldValue* references, IAssetAccessCollection* assets,
                                      IAssetAccess* asset, int catalogMissing);
  // References every record of the catalog that holds `asset`; an asset the
  // catalog lacks goes to the run to be cataloged when `catalogMissing` is
  // set, and is dropped otherwise.
  int appendReferencedAssetToCatalog(CAssetXRefFieldValue* references, IAssetAccess* asset, int catalogMissing);
  // The records of the record's collection that hold `asset`: found by the
  // run's duplicate check while a run catalogs, else by a lookup of its own.
  int findReferencedRecords(IAssetAccess* asset, CStdSet<int>* found);

  // ---- Information source

  // Attaches a module (its class ID) and its field support, which may be
  // null or the tag's own; the record map is rebuilt for it on its first
  // use. 0 when the source's category field support cannot be read.
  int setInformationSource(const _GUID& sourceID, IFieldSupport* source);
  // The attached module and its field support with a reference (null for
  // none); always 1.
  int getInformationSource(_GUID* sourceID, IFieldSupport** source);

  // ---- Record fields, named by source field

  int canSetFieldValue(const _GUID& field, int* canSet);
  int canGetFieldValue(const _GUID& field, int* canGet);
  int isFieldValueSet(const _GUID& field, int* isSet);
  int clearField(const _GUID& field);

  int setFieldBooleanValue(const _GUID& field, int value);
  int setFieldIntegerValue(const _GUID& field, int value);
  int setFieldEnumValue(const _GUID& field, int value);
  int setFieldRealValue(const _GUID& field, double value);
  int setFieldDateValue(const _GUID& field, unsigned value);
  int setFieldStringValue(const _GUID& field, const unsigned short* text);
  // A negative size is refused with error 28.
  int setFieldBinaryValue(const _GUID& field, const void* data, int size);
  int setFieldPixmapValue(const _GUID& field, IPixmap* pixmap);
  int setFieldInt64Value(const _GUID& field, long long value);
  int setFieldIntArrayValue(const _GUID& field, const int* values, unsigned count);

  int getFieldBooleanValue(const _GUID& field, int* value);
  int getFieldIntegerValue(const _GUID& field, int* value);
  int getFieldEnumValue(const _GUID& field, int* value);
  int getFieldRealValue(const _GUID& field, double* value);
  int getFieldDateValue(const _GUID& field, unsigned* value);
  // A new UTF-16 text for the caller to free.
  int getFieldStringValue(const _GUID& field, unsigned short** text);
  int getFieldBinaryValueSize(const _GUID& field, int* size);
  // Copies at most `size` bytes and reports how many; a negative size is
  // refused with error 28.
  int getFieldBinaryValue(const _GUID& field, void* buffer, int size, int* copied);
  int getFieldPixmapValue(const _GUID& field, IPixmap** pixmap);
  int getFieldInt64Value(const _GUID& field, long long* value);
  // The enumeration IDs in ascending order: with a null buffer only their
  // number; otherwise at most *count of them, *count set to those copied.
  int getFieldIntArrayValue(const _GUID& field, int* values, unsigned* count);
  // The value of the item's own field `field` as the user sees it.
  int getFieldDisplayValue(const _GUID& field, CXString* text);

  // The type of `field` in the item's layout, or without an item in the
  // records layout.
  int getFieldType(const _GUID& field, unsigned* type);

  // ---- Categories assigned to the record (CatalogerAssetTagCategories.cpp).
  // Each change goes into the record's categories value and the list
  // together; all but getCount and getIndCategory need a record item (else
  // error 8000).

  int getCount(int* count);
  // An index out of range fails.
  int getIndCategory(int index, int* id);
  // Assigns `id` once.
  int add(int id);
  int removeByID(int id);
  int remove(int index);
  // Every category of the record's value goes, also those that others
  // assigned after the tag was made.
  int removeAll();

  // The root category of source field `field` of the current source: the
  // category of the destination master category of its linked module
  // field, or of its deepest existing leading part, or for the categories
  // field the source's default master category; 0 (the top) otherwise or
  // when the tag is its own source. Always 1.
  int getRootCategory(const _GUID& field, int* root);
  // Assigns the category of each non-empty line of `text` (a path below
  // the root of `field`, or with unique names its last name anywhere),
  // making the missing ones; a related category assigns its original. A
  // failing line ends the call, the earlier ones stay assigned.
  int createCategoriesFromString(const _GUID& field, const CXString& text);
  // The lowest category whose text of `field` equals `value` ignoring case;
  // *found 0 when none. `item` may be null.
  int findCategoryByStringFieldValue(const _GUID& field, const CXString& value, int* found, int* id,
                                     CCategoryItem** item);

  // ---- The category tree (CatalogerAssetTagCategoryTree.cpp). Each needs
  // the all-categories collection (else error 8000); a look-up that finds
  // nothing fails. Parent 0 stands for the root of the categories field.

  // A new text for the caller to free.
  int getCategoryName(int id, unsigned short** name);
  int getCategoryType(int id, unsigned* type);
  int getParentCategory(int id, int* parent);
  int countSubCategories(int id, unsigned* count);
  int getIndSubCategory(int id, unsigned index, int* sub);
  // Below the root of the categories field first, then from the top.
  int findCategory(const unsigned short* path, int* id);
  // Error 8008 when no category has the IDs.
  int findDirIDCategory(unsigned volume, unsigned directory, int* id);
  // By `url` when given and known, else by the IDs; a category found by
  // the IDs gets `url` as its folder URL when it has none (saved).
  int findDirectoryCategory(const unsigned short* url, unsigned volume, unsigned directory, int* id);
  // By the URI of the Windows folder `path`, else by the path itself, the
  // category found so then getting the URI when it has none (saved).
  int findDirPathCategory(const unsigned short* path, int* id);
  int findURLPathCategory(const unsigned short* url, int* id);
  // The missing categories of `path` below `parent`; the last one's ID.
  int addCategory(const unsigned short* path, int parent, int* id);
  int addDirIDCategory(unsigned volume, unsigned directory, const unsigned short* name, int parent, int* id);
  // As addDirIDCategory; a non-empty `url` becomes its folder URL (saved).
  int addDirectoryCategory(int parent, const unsigned short* url, unsigned volume, unsigned directory,
                           const unsigned short* name, int* id);
  int addDirPathCategory(const unsigned short* path, const unsigned short* name, int parent, int* id);
  int addURLPathCategory(const unsigned short* url, const unsigned short* name, int parent, int* id);
  // A category standing for `target`, which must exist.
  int addRelatedCategory(const unsigned short* name, int parent, int target, int* id);

  // ---- Field values of categories (CatalogerAssetTagCategoryValues.cpp),
  // named by category ID and a category field of the source linked to the
  // catalog's category fields as record fields are. Under purposes 1, 2
  // and 4 a write saves the category at once and reports success whatever
  // became of its targets; purposes 3 and 5 refuse writes, 0 and 5 reads
  // (error 8000).

  int canSetFieldValue(int category, const _GUID& field, int* canSet);
  int canGetFieldValue(int category, const _GUID& field, int* canGet);
  int isFieldValueSet(int category, const _GUID& field, int* isSet);
  int clearField(int category, const _GUID& field);
  int setFieldBooleanValue(int category, const _GUID& field, int value);
  // Into the categories field: assigns category `value` to the record.
  int setFieldIntegerValue(int category, const _GUID& field, int value);
  int setFieldEnumValue(int category, const _GUID& field, int value);
  int setFieldRealValue(int category, const _GUID& field, double value);
  int setFieldDateValue(int category, const _GUID& field, unsigned value);
  int setFieldStringValue(int category, const _GUID& field, const unsigned short* text);
  // Into binary, picture and audio fields only (error 8001).
  int setFieldBinaryValue(int category, const _GUID& field, const void* data, int size);
  int setFieldPixmapValue(int category, const _GUID& field, IPixmap* pixmap);
  int getFieldBooleanValue(int category, const _GUID& field, int* value);
  int getFieldIntegerValue(int category, const _GUID& field, int* value);
  int getFieldEnumValue(int category, const _GUID& field, int* value);
  int getFieldRealValue(int category, const _GUID& field, double* value);
  int getFieldDateValue(int category, const _GUID& field, unsigned* value);
  int getFieldStringValue(int category, const _GUID& field, unsigned short** text);
  int getFieldBinaryValueSize(int category, const _GUID& field, int* size);
  int getFieldBinaryValue(int category, const _GUID& field, void* buffer, int size, int* copied);
  int getFieldPixmapValue(int category, const _GUID& field, IPixmap** pixmap);

  // A list with the lowest category whose catalog field `field` holds the
  // value, empty when none does or the field has no sort index.
  int findByBooleanFieldValue(const _GUID& field, int value, IUnsortedIDList** list);
  int findByIntegerFieldValue(const _GUID& field, int value, IUnsortedIDList** list);
  int findByEnumFieldValue(const _GUID& field, int value, IUnsortedIDList** list);
  int findByRealFieldValue(const _GUID& field, double value, IUnsortedIDList** list);
  int findByDateFieldValue(const _GUID& field, unsigned value, IUnsortedIDList** list);
  int findByStringFieldValue(const _GUID& field, const unsigned short* value, IUnsortedIDList** list);

  // ---- Field support (CatalogerAssetTagFieldSupport.cpp)

  // The catalog's field support of its records table, which answers for
  // the tag's record fields (made on first use, with a reference); 8000
  // without a record layout.
  int getRecordFieldSupport(IFieldSupport** support);
  // The record layout's fields by index, with their per-language fields
  // while the tag is its own source; 8000 without a record layout.
  int countFields(unsigned* count);
  int getIndFieldID(unsigned index, _GUID* field);
  // The value interpretation of the record field's definition.
  int getValueInterpretation(const _GUID& field, unsigned* interpretation);
  // The field support of the catalog's categories table: made anew at each
  // call while no category source is attached, else the one made before
  // (made now when there is none); with a reference.
  int getCategoryFieldSupport(IFieldSupport** support);

  // ---- Options (CatalogerAssetTagOptions.cpp)

  // For oidKeepCategoriesUnique, 1 when the catalog keeps category names
  // unique, else 0; any other option, or no catalog, fails.
  int getOptionIntegerValue(const _GUID& option, int* value);

  // ---- Conversions into the field `target` of any item

  // The type of `field` in the layout of the item's collection; error 8000
  // for a null item.
  static int getFieldType(CItem* item, const _GUID& field, unsigned* type);
  // With `append`, a text target that holds a text gets it, a carriage
  // return and `text`.
  static int setItemInfoFromStringValue(CItem* item, const _GUID& target, const CXString& text, bool append);
  static int setItemInfoFromBooleanValue(CItem* item, const _GUID& target, int value);
  static int setItemInfoFromIntegerValue(CItem* item, const _GUID& target, const long long& value);
  // A value that is not a number or that a 32-bit or 64-bit target cannot
  // hold is refused with error 8001.
  static int setItemInfoFromRealValue(CItem* item, const _GUID& target, const double& value);
  static int setItemInfoFromDateValue(CItem* item, const _GUID& target, const unsigned& value);
  // The name of `enumID` comes from `source` (null: from the definition of
  // `sourceField` in the item's layout).
  static int setItemInfoFromEnumValue(CItem* item, const _GUID& target, int enumID, const _GUID& sourceField,
                                      IFieldSupport* source);
  static int setItemInfoFromIntArrayValue(CItem* item, const _GUID& target, const CStdSet<int>& values);

  // ---- The interface parts

  ORVAN_BEGIN_INTERFACE_PART(IAssetInformation, IAssetInformation)
  tResultCode canSetFieldValue(_GUID field, int* canSet) override;
  tResultCode isFieldValueSet(_GUID field, int* isSet) override;
  tResultCode clearField(_GUID field) override;
  tResultCode setFieldBooleanValue(_GUID field, int value) override;
  tResultCode setFieldIntegerValue(_GUID field, int value) override;
  tResultCode setFieldEnumValue(_GUID field, int value) override;
  tResultCode setFieldRealValue(_GUID field, double value) override;
  tResultCode setFieldDateValue(_GUID field, unsigned value) override;
  tResultCode setFieldStringValue(_GUID field, unsigned short* text) override;
  tResultCode setFieldBinaryValue(_GUID field, void* data, int size) override;
  tResultCode setFieldPixmapValue(_GUID field, IPixmap* pixmap) override;
  tResultCode getFieldBooleanValue(_GUID field, int* value) override;
  tResultCode getFieldIntegerValue(_GUID field, int* value) override;
  tResultCode getFieldEnumValue(_GUID field, int* value) override;
  tResultCode getFieldRealValue(_GUID field, double* value) override;
  tResultCode getFieldDateValue(_GUID field, unsigned* value) override;
  tResultCode getFieldStringValue(_GUID field, unsigned short** text) override;
  tResultCode getFieldBinaryValueSize(_GUID field, int* size) override;
  tResultCode getFieldBinaryValue(_GUID field, void* data, int size, int* written) override;
  tResultCode getFieldPixmapValue(_GUID field, IPixmap** pixmap) override;
  ORVAN_END_INTERFACE_PART(IAssetInformation)

  ORVAN_BEGIN_INTERFACE_PART(IAssetInformation2, IAssetInformation2)
  tResultCode canGetFieldValue(_GUID field, int* canGet) override;
  ORVAN_END_INTERFACE_PART(IAssetInformation2)

  ORVAN_BEGIN_INTERFACE_PART(IAssetInformation4, IAssetInformation4)
  tResultCode getFieldIntArrayValue(_GUID field, int* values, unsigned* count) override;
  tResultCode setFieldIntArrayValue(_GUID field, int* values, unsigned count) override;
  tResultCode getFieldInt64Value(_GUID field, long long* value) override;
  tResultCode setFieldInt64Value(_GUID field, long long value) override;
  tResultCode getFieldDisplayValue(_GUID field, CXString* text) override;
  ORVAN_END_INTERFACE_PART(IAssetInformation4)

  ORVAN_BEGIN_INTERFACE_PART(IAssetInformationSrc2, IAssetInformationSrc2)
  tResultCode setInformationSource(_GUID source, IFieldSupport* support) override;
  tResultCode getInformationSource(_GUID* source, IFieldSupport** support) override;
  ORVAN_END_INTERFACE_PART(IAssetInformationSrc2)

  ORVAN_BEGIN_INTERFACE_PART(ICategoryList, ICategoryList)
  tResultCode getCategoryName(int id, unsigned short** name) override;
  tResultCode getCategoryType(int id, unsigned* type) override;
  tResultCode countSubCategories(int id, unsigned* count) override;
  tResultCode getIndSubCategory(int id, unsigned index, int* sub) override;
  tResultCode findCategory(unsigned short* path, int* id) override;
  tResultCode findDirIDCategory(unsigned volume, unsigned directory, int* id) override;
  tResultCode findDirPathCategory(unsigned short* path, int* id) override;
  tResultCode addCategory(unsigned short* path, int parent, int* id) override;
  tResultCode addDirIDCategory(unsigned volume, unsigned directory, unsigned short* name, int parent, int* id) override;
  tResultCode addDirPathCategory(unsigned short* path, unsigned short* name, int parent, int* id) override;
  tResultCode findURLPathCategory(unsigned short* url, int* id) override;
  tResultCode addURLPathCategory(unsigned short* url, unsigned short* name, int parent, int* id) override;
  ORVAN_END_INTERFACE_PART(ICategoryList)

  ORVAN_BEGIN_INTERFACE_PART(ICategoryList2, ICategoryList2)
  tResultCode getCategoryName(int id, unsigned short** name) override;
  tResultCode getCategoryType(int id, unsigned* type) override;
  tResultCode countSubCategories(int id, unsigned* count) override;
  tResultCode getIndSubCategory(int id, unsigned index, int* sub) override;
  tResultCode findCategory(unsigned short* path, int* id) override;
  tResultCode findDirectoryCategory(unsigned short* url, unsigned volume, unsigned directory, int* id) override;
  tResultCode findDirPathCategory(unsigned short* path, int* id) override;
  tResultCode addCategory(unsigned short* path, int parent, int* id) override;
  tResultCode addDirectoryCategory(int parent, unsigned short* url, unsigned volume, unsigned directory,
                                   unsigned short* name, int* id) override;
  tResultCode addDirPathCategory(unsigned short* path, unsigned short* name, int parent, int* id) override;
  tResultCode findURLPathCategory(unsigned short* url, int* id) override;
  tResultCode addURLPathCategory(unsigned short* url, unsigned short* name, int parent, int* id) override;
  tResultCode addRelatedCategory(unsigned short* name, int parent, int target, int* id) override;
  tResultCode getParentCategory(int id, int* parent) override;
  ORVAN_END_INTERFACE_PART(ICategoryList2)

  ORVAN_BEGIN_INTERFACE_PART(ICategoryInformation, ICategoryInformation)
  tResultCode canSetFieldValue(int category, _GUID field, int* canSet) override;
  tResultCode isFieldValueSet(int category, _GUID field, int* isSet) override;
  tResultCode clearField(int category, _GUID field) override;
  tResultCode setFieldBooleanValue(int category, _GUID field, int value) override;
  tResultCode setFieldIntegerValue(int category, _GUID field, int value) override;
  tResultCode setFieldEnumValue(int category, _GUID field, int value) override;
  tResultCode setFieldRealValue(int category, _GUID field, double value) override;
  tResultCode setFieldDateValue(int category, _GUID field, unsigned value) override;
  tResultCode setFieldStringValue(int category, _GUID field, unsigned short* text) override;
  tResultCode setFieldBinaryValue(int category, _GUID field, void* data, int size) override;
  tResultCode setFieldPixmapValue(int category, _GUID field, IPixmap* pixmap) override;
  tResultCode getFieldBooleanValue(int category, _GUID field, int* value) override;
  tResultCode getFieldIntegerValue(int category, _GUID field, int* value) override;
  tResultCode getFieldEnumValue(int category, _GUID field, int* value) override;
  tResultCode getFieldRealValue(int category, _GUID field, double* value) override;
  tResultCode getFieldDateValue(int category, _GUID field, unsigned* value) override;
  tResultCode getFieldStringValue(int category, _GUID field, unsigned short** text) override;
  tResultCode getFieldBinaryValueSize(int category, _GUID field, int* size) override;
  tResultCode getFieldBinaryValue(int category, _GUID field, void* data, int size, int* copied) override;
  tResultCode getFieldPixmapValue(int category, _GUID field, IPixmap** pixmap) override;
  tResultCode findByBooleanFieldValue(_GUID field, int value, IUnsortedIDList** list) override;
  tResultCode findByIntegerFieldValue(_GUID field, int value, IUnsortedIDList** list) override;
  tResultCode findByEnumFieldValue(_GUID field, int value, IUnsortedIDList** list) override;
  tResultCode findByRealFieldValue(_GUID field, double value, IUnsortedIDList** list) override;
  tResultCode findByDateFieldValue(_GUID field, unsigned value, IUnsortedIDList** list) override;
  tResultCode findByStringFieldValue(_GUID field, unsigned short* value, IUnsortedIDList** list) override;
  ORVAN_END_INTERFACE_PART(ICategoryInformation)

  ORVAN_BEGIN_INTERFACE_PART(ICategoryInformation2, ICategoryInformation2)
  tResultCode canGetFieldValue(int category, _GUID field, int* canGet) override;
  ORVAN_END_INTERFACE_PART(ICategoryInformation2)

  // The record fields; the types as getFieldType gives them.
  ORVAN_BEGIN_INTERFACE_PART(IFieldSupport, IFieldSupport)
  tResultCode countFields(unsigned* count) override;
  tResultCode getIndFieldID(unsigned index, _GUID* field) override;
  tResultCode getFieldName(_GUID field, unsigned language, int* found, unsigned short** name) override;
  tResultCode getFieldType(_GUID field, unsigned* type) override;
  tResultCode countStringEnumValues(_GUID field, unsigned* count) override;
  tResultCode getIndStringEnumValue(_GUID field, unsigned language, unsigned index, unsigned* valueID,
                                    unsigned short** name, int* found) override;
  ORVAN_END_INTERFACE_PART(IFieldSupport)

  ORVAN_BEGIN_INTERFACE_PART(IFieldSupport4, IFieldSupport4)
  tResultCode getValueInterpretation(_GUID field, unsigned* interpretation) override;
  ORVAN_END_INTERFACE_PART(IFieldSupport4)

  ORVAN_BEGIN_INTERFACE_PART(IFieldSupport5, IFieldSupport5)
  tResultCode getTableFieldUIDs(const _GUID& field, _GUID* subFields, unsigned* count) override;
  tResultCode getMultipleLanguagesInformation(const _GUID& field, kMultipleLanguagesFieldType* kind,
                                              unsigned* language, _GUID* uid) override;
  ORVAN_END_INTERFACE_PART(IFieldSupport5)

  ORVAN_BEGIN_INTERFACE_PART(ICategoryFieldSupport, ICategoryFieldSupport)
  tResultCode getCategoryFieldSupport(IFieldSupport** support) override;
  ORVAN_END_INTERFACE_PART(ICategoryFieldSupport)

  ORVAN_BEGIN_INTERFACE_PART(IAssetTagCategories, IAssetTagCategories)
  tResultCode getCount(int* count) override;
  tResultCode getIndCategory(int index, int* id) override;
  tResultCode removeAll() override;
  tResultCode add(int id) override;
  tResultCode removeByID(int id) override;
  tResultCode remove(int index) override;
  ORVAN_END_INTERFACE_PART(IAssetTagCategories)

  // Only getOptionIntegerValue is answered; the rest are not provided
  // (0x80000001).
  ORVAN_BEGIN_INTERFACE_PART(IOptions, IOptions)
  tResultCode getOptionIntegerValue(_GUID option, int* value) override;
  tResultCode getOptionStringValue(_GUID option, unsigned short** value) override;
  tResultCode getOptionBinaryValueSize(_GUID option, unsigned int* size) override;
  tResultCode getOptionBinaryValue(_GUID option, void* buffer, unsigned int bufferSize, unsigned int* size) override;
  tResultCode setOptionIntegerValue(_GUID option, int value) override;
  tResultCode setOptionStringValue(_GUID option, unsigned short* value) override;
  tResultCode setOptionBinaryValue(_GUID option, void* data, unsigned int size) override;
  tResultCode optionHasValue(_GUID option, int* has) override;
  ORVAN_END_INTERFACE_PART(IOptions)

  ORVAN_BEGIN_INTERFACE_PART(IReferencedAssets, IReferencedAssets)
  tResultCode setReferencedAssets(IAssetAccessCollection* assets) override;
  tResultCode setReferencedRecords(IPack* records) override;
  tResultCode addReferencedAsset(IAssetAccess* asset) override;
  tResultCode addReferencedRecord(unsigned short* name, void* data, unsigned size, int recordID) override;
  ORVAN_END_INTERFACE_PART(IReferencedAssets)

 protected:
  void OnFinalRelease() override;

 private:
  CCatalogerAssetTag();
  ~CCatalogerAssetTag() override;

  int takeAssignedCategories();

  // ---- Field linking (FieldLinkingMap.cpp)
  // A module field that a layout field's definition links to it, in the
  // definition's order: the first of the source's module and field decides
  // by its active flag, which is asked only then.
  struct tModuleLink {
    _GUID module;
    _GUID field;
    CInterfacePtr<CModuleField> link;
  };
  // A layout field that takes linked values under the tag's purpose, with
  // its definition's links, read once for every source of the asset.
  struct tLinkTarget {
    _GUID field;
    CInterfacePtr<CFieldDefinition> definition;
    int appends;
    std::vector<tModuleLink> links;
    int allMatching;
  };
  // A side's fields that take linked values, as the first build of its map
  // found them: every later build for another source starts from them, so
  // that the fields are not asked of the layout, whose lock every thread
  // of a run shares, once more for each source of each asset. Like the
  // append fields they are the catalog's, not the source's; the record
  // side's differ with the per-language fields (kNotKnown: none found).
  struct tLinkTargets {
    static constexpr int kNotKnown = -1;
    int withLanguages = kNotKnown;
    std::vector<tLinkTarget> fields;
  };
  // What a field linking map is built from and into: the record side or
  // the category side.
  struct tLinkingSide {
    IFieldSupport* source;
    CFieldLinkingMap* map;
    CStdSet<_GUID>* appends;
    CLayout* layout;
    tLinkTargets* targets;
  };
  // The record source: the attached field support, or the tag's own.
  IFieldSupport* recordSource();
  int buildRecordFieldMap();
  int buildCategoryFieldMap();
  int buildFieldLinkingMap(bool forCategories);
  // Fills side.targets unless they are known for `withLanguages`.
  int findLinkTargets(const tLinkingSide& side, int withLanguages, bool restricted);
  // Fills target->links and target->allMatching from `definition`.
  static int readModuleLinks(CFieldDefinition* definition, tLinkTarget* target);
  // Whether the field of `definition` takes linked values under the
  // purpose, and whether they are appended.
  int takesLinkedValues(CFieldDefinition* definition, int* takes, int* appends);
  // Links each of `sourceFields` (the side's source's, in its order) that
  // `target` takes into the side's map.
  int linkSourceFields(const tLinkingSide& side, const tLinkTarget& target, const std::vector<_GUID>& sourceFields);
  // The target set of source field `field` in the record map, or null.
  CStdSet<_GUID>* targetsOf(const _GUID& field);
  static CStdSet<_GUID>* targetsIn(const CFieldLinkingMap& map, const _GUID& field);

  // ---- Writes (CatalogerAssetTagWrites.cpp)
  int writeRecordField(const _GUID& field, const tAssetTagValue& value);
  int collectBaseField(const _GUID& field, const tAssetTagValue& value);
  // Whether the write ends before linking under purposes 1, 2 and 4.
  bool skippedByPurpose(const _GUID& field, const tAssetTagValue& value) const;
  int writeTargets(const _GUID& field, const tAssetTagValue& value);
  bool mayRewrite(const _GUID& field, const _GUID& target, const tAssetTagValue& value) const;
  int writeCategoriesTarget(const _GUID& field, const tAssetTagValue& value);
  // Stores `value` of source field `field` of `source` into `target` of
  // `item`; `append` appends a text to the text there.
  static int storeValue(CItem* item, IFieldSupport* source, const _GUID& field, const _GUID& target,
                        const tAssetTagValue& value, bool append);
  // Bytes go into binary targets only.
  static int setItemInfoFromBinaryValue(CItem* item, const _GUID& target, const void* bytes, unsigned size);

  // ---- Pictures (CatalogerAssetTagPictures.cpp)
  // Stores the picture that `pictures` carries into the picture field
  // `target`, as a thumbnail or at full size; error 8001 for a target of
  // another type.
  int writePictureTarget(const _GUID& target, tAssetTagPictures* pictures);
  int makeThumbnail(tAssetTagPictures* pictures);
  int makeFullSizePicture(tAssetTagPictures* pictures);

  // ---- Reads (CatalogerAssetTagReads.cpp)
  // The first linked target of `field` that holds a value.
  int findFirstRecordFieldSet(const _GUID& field, int* found, _GUID* target);
  // The field to read for source field `field` under the purpose: the
  // found target, or the field itself under purpose 5 (the base fields of
  // purpose 0 are answered by their readers).
  int fieldToRead(const _GUID& field, _GUID* target);
  int categoryNamesText(const _GUID& field, CXString* text);
  int readBaseInteger(const _GUID& field, int* value);
  int readBaseString(const _GUID& field, CXString* text);

  // ---- Categories
  // One condition "field == value" of a query on the category table.
  struct tCategoryCondition {
    const _GUID& field;
    tQueryBoolOperation operation;
    u32 type;
    const unsigned char* bytes;
    unsigned size;
  };
  // The categories that meet every condition.
  int categoryIDsWhere(const tCategoryCondition* conditions, unsigned count, CStdSet<int>* ids);
  // The category a line of a category text names below `root`, the
  // original for a related one; *found 0 when there is none.
  int lookUpLine(int root, const CXString& line, int* found, CCategoryItem** category);
  int categoryByID(int id, CCategoryItem** category);
  // The category `parent`, the root of the categories field for 0.
  int parentCategory(int parent, CCategoryItem** category);
  int writeCategoryField(int category, const _GUID& field, const tAssetTagValue& value);
  int writeCategoryTarget(int category, const _GUID& field, const _GUID& target, const tAssetTagValue& value);
  // The first linked target of `field` that holds a value in `category`.
  int findFirstCategoryFieldSet(int category, const _GUID& field, int* found, _GUID* target);
  int categoryFieldToRead(int category, const _GUID& field, CCategoryItem** record, _GUID* target);
  int findCategoriesByValue(const _GUID& field, u32 type, const void* bytes, unsigned size, IUnsortedIDList** list);
  // The item as a record item; null for a category record or none.
  CRecordItem* recordItem() const;

  // ---- References (CatalogerAssetTagReferences.cpp)
  // Adds the record that item URI `uri` names, when it lies in the tag's
  // catalog and table on the catalog's server; `others` is the second
  // collection of the table, made on first need.
  int appendReferencedURI(CAssetXRefFieldValue* references, const CXString& uri, const CXString& table,
                          const CXString& catalogName, const CXString& serverAddress, CItemCollection** others);
  int appendReferencedURIs(CAssetXRefFieldValue* references, IURICollection* uris);

  bool isBaseField(const _GUID& field) const;
  bool isWritingPurpose() const;
  // Whether `field` is the read problems that readers report while the
  // tag adds or updates a record: taken from any source, whatever the
  // linking, and kept in the tag until the cataloger takes them.
  bool isReadProblemsField(const _GUID& field) const;
  int assureRecordFieldsForIndexedAccess();

  CInterfacePtr<CCatalog> m_catalog;
  CInterfacePtr<CAllCategoriesItemCollection> m_allCategories;
  CInterfacePtr<CLayout> m_recordLayout;
  CStdSet<_GUID> m_fieldRestriction;
  CInterfacePtr<CItem> m_item;
  int32 m_virtualItemID = -1;
  CStdVector<int> m_assignedCategories;
  int32 m_keepCategoryNamesUnique = 0;
  tCatalogerAssetTagPurpose m_purpose = kCatalogerAssetTagBaseInformation;
  CInterfacePtr<CAppEnv> m_appEnv;
  CXString m_assetHandlingSetName;
  CXString m_permissionTemplateName;
  int32 m_almostUniqueAssetID = 0;
  int32 m_almostUniqueAssetIDOldVersion = 0;
  int32 m_unixFileID = 0;
  CXString m_assetModificationID;
  CXString m_assetName;
  int32 m_colorMode = 0;
  _GUID m_recordSourceID = NULL_GUID;
  CInterfacePtr<IFieldSupport> m_recordSource;
  CInterfacePtr<IFieldSupport> m_recordMapBuiltFor;
  // While the tag is its own source it holds no reference to itself (the
  // tag would never go): the flags stand for it in the two members above.
  int32 m_sourceIsTag = 0;
  int32 m_recordMapBuiltForTag = 0;
  // The record fields by index, and whether they hold the per-language
  // fields.
  CStdVector<_GUID> m_recordFieldIDs;
  int32 m_recordFieldIDsWithLanguages = 0;
  CFieldLinkingMap m_recordFieldMap;
  CStdSet<_GUID> m_recordAppendFields;
  tLinkTargets m_recordLinkTargets;
  CStdSet<_GUID> m_recordFieldsWritten;
  _GUID m_referencedAssetsSourceID = NULL_GUID;
  // The run the tag writes for, which outlives it; null outside runs.
  CCataloger* m_cataloger = nullptr;
  CInterfacePtr<IFieldSupport> m_categorySource;
  CInterfacePtr<IFieldSupport> m_categoryMapBuiltFor;
  CFieldLinkingMap m_categoryFieldMap;
  CStdSet<_GUID> m_categoryAppendFields;
  tLinkTargets m_categoryLinkTargets;
  CStdSet<CCategoryFieldRec> m_categoryFieldsWritten;
  CInterfacePtr<IFieldSupport> m_catalogCategoryFieldSupport;
  CInterfacePtr<IFieldSupport> m_recordFieldSupport;
  // The problems readers reported, a line each (isReadProblemsField).
  CXString m_readProblems;
};

// The name of value `enumID` of `sourceField`: from `source` in the
// module's default language, or without a source from the field's
// definition in the item's layout. 1 when a name was found; nothing is
// recorded.
int getStringEnumName(CItem* item, const _GUID& sourceField, int enumID, IFieldSupport* source, CXString* name);

// The `g_fidCategoryName` text of category `id` of `categories`.
int getCategoryNameByID(CCategoryItemCollection* categories, int id, CXString* name);

// `pixmap` as a thumbnail whose longer side is at most `maxSide`, at the
// depth that suits colour kind `kind` (0 bitmap, 1 greyscale, 2 colour;
// other kinds as colour), optimised with `optimize`, with `highQuality` as
// its quality flag; a memory pixmap unless `pixmap` needs no change and
// answers IPixmapOperations itself. One reference in `*out`.
int processThumbnail(CAppEnv* appEnv, IPixmap* pixmap, int maxSide, int optimize, int highQuality, unsigned kind,
                     IPixmap** out);

#endif  // C_CATALOGER_ASSET_TAG_H
