// CMetadataPackUtils: the metadata pack, in which the metadata bridges keep
// the field values of one asset (or one category) as it is cataloged in
// any number of catalogs, and the moving of values between that pack and
// the asset information or category information of a catalog.
//
// The pack is a record pack; its layers, by key:
//
//   'CMet'  list    one catalog entry per catalog that wrote into the pack,
//                   the one written last at the end
//   catalog entry (record pack):
//     'CRef'  bytes   the catalog reference, compared byte for byte and
//                     never interpreted
//     'CRec'  record  record entries keyed by record ID; key 0 holds the
//                     entry of the record whose reference was removed last
//     'RCtg'  record  category entries keyed by category ID; key 0 as above
//   record entry: 'Flds' (list of field entries) and 'RCtg' (list of the
//     record's categories, each {'CID ' long ID, 'CNam' path}); a category
//     entry holds 'Flds' alone
//   field entry (record pack):
//     'FID '  GUID    the field's identifier
//     'FNam'  string  its name in the writer's default language (language
//                     0 when that has none)
//     'FTyp'  long    the field type code (CFieldDefinition.h)
//     'FVal'  by type string 'UChr'/'text' (0), 'Bool' (1), 'Long' (2, 4 as
//                     the unsigned date value, 7 the enumeration ID),
//                     'Dble' (3), 'Byte' (5, 6, 8), 'Lo64' (9); types 10 and
//                     above store 'FTyp' alone
//     'DVal'  string  the value's display text, for record fields of some
//                     types (data sizes, lengths, reals, dates, enumeration
//                     values)
//
// A category path joins the names from the top of the tree down with ":",
// each ':' inside a name doubled (escapeColons). The asset reference and
// the categories field are never stored as fields, and categories know
// types 0 to 8 only.
//
// The pack comes from side-car files that anyone may edit: every pack or
// interface call that fails ends the operation with failure, at the first
// bad entry; what was set into the information or put into the pack's
// parts up to there stays (the caller decides whether to save). Reading
// by type never reads past a value, whatever the entry claims.
//
// The fields an asset information offers come from its IFieldSupport,
// those of a category from its ICategoryFieldSupport; names are compared
// exactly, never folding case. Compiled into every deliverable that reads
// such packs, each its own hidden copy. No data members; every operation
// returns 1 for success and 0 for failure.

#ifndef C_METADATA_PACK_UTILS_H
#define C_METADATA_PACK_UTILS_H

#include "CXString.h"
#include "OrvanGUID.h"

class IAssetAccess;
class IAssetInformation;
class ICategoryInformation;
class IPack;

// A copy of `text` with every ':' doubled, so that a single ':' in a
// category path always separates two names.
CXString escapeColons(const CXString& text);

class CMetadataPackUtils {
 public:
  CMetadataPackUtils() = default;
  virtual ~CMetadataPackUtils() = default;
  CMetadataPackUtils(const CMetadataPackUtils&) = delete;
  CMetadataPackUtils& operator=(const CMetadataPackUtils&) = delete;

  // ---- The catalog level, which the bridges call. `reference` holds
  // `length` bytes; a catalog entry matches when its 'CRef' holds exactly
  // those.

  // Reads record `recordID` of the first matching catalog entry that holds
  // it: its field values, then its categories. When no entry holds it,
  // every record entry of the pack is read, catalog entries and keys in
  // order (key 0 included): the information keeps the first value written
  // into a field, so for each field the first record of the first entry
  // wins, while every record's categories are given to the information. A
  // pack without 'CMet' reads with success and sets nothing; a catalog
  // entry without 'CRec' that the read reaches fails it.
  int readVelmoraMetadata(IPack* pack, const void* reference, unsigned length, int recordID,
                          IAssetInformation* information);
  // Replaces the entry of record `recordID` in the matching catalog entry
  // (a new one when none matches) by the values now set in the
  // information, and moves the catalog entry to the end of 'CMet'.
  int writeVelmoraMetadata(IPack* pack, const void* reference, unsigned length, int recordID,
                           IAssetInformation* information);
  // Removes the reference of record `recordID` from the matching catalog
  // entry (removeCatalogMetadata); when something was removed (*removed 1)
  // the catalog entry moves to the end of 'CMet'. Without 'CMet', a
  // matching entry or the record, *removed is 0 and nothing changes.
  int removeVelmoraMetadata(IPack* pack, const void* reference, unsigned length, int recordID, int* removed);

  // The same for category `categoryID` and its entry in 'RCtg'. The read
  // fails without 'CMet' and falls back to the catalog entries from the
  // first to the last (inside each, the keys from the last to the first);
  // it reads field values only.
  int readVelmoraCategoryMetadata(IPack* pack, const void* reference, unsigned length, int categoryID,
                                  ICategoryInformation* information);
  int writeVelmoraCategoryMetadata(IPack* pack, const void* reference, unsigned length, int categoryID,
                                   ICategoryInformation* information);
  int removeVelmoraCategoryMetadata(IPack* pack, const void* reference, unsigned length, int categoryID, int* removed);

  // A new list pack in *references (one reference for the caller) of a
  // record pack {'CRef' the catalog reference, 'RcID' the record ID as
  // long} per record entry, catalog entries and keys in order, key 0
  // never; an empty list for a pack without 'CMet'. `asset` is not used.
  // On failure *references is null.
  int getRecordReferences(IPack* pack, IAssetAccess* asset, IPack** references);

  // The first field of the information's field support whose GUID is
  // *field or, when `name` is given and not empty, whose name equals it in
  // the module's default language, else in language 0, else in an
  // installed language (in ascending ID order). On a match *field becomes
  // the field's GUID and *type (when given) its type; a failing type query
  // fails. 0 when no field matches.
  int getRecordFieldInfo(IAssetInformation* information, _GUID* field, CXString* name, unsigned* type);

  // Puts `text` under `key` of `pack`.
  int addStringToPack(const CXString& text, unsigned key, IPack* pack);

  // ---- The entry level.

  // Stores a new record entry of the information's values under
  // `recordID` of the catalog entry's 'CRec' (made when missing),
  // replacing any previous entry whole.
  int writeCatalogMetadata(IPack* catalog, int recordID, IAssetInformation* information);
  // When 'CRec' holds `recordID`: copies its entry under key 0 (replacing
  // the previous one), deletes it and sets *removed; otherwise, and for
  // record ID 0, which names no reference, *removed is 0 and nothing
  // changes.
  int removeCatalogMetadata(IPack* catalog, int recordID, int* removed);
  // The same for categories, in the catalog entry's 'RCtg'.
  int writeCatalogCategoryMetadata(IPack* catalog, int categoryID, ICategoryInformation* information);
  int removeCatalogCategoryMetadata(IPack* catalog, int categoryID, int* removed);

  // Sets the values of the field entries of `record`'s 'Flds' into the
  // information: for each field of its field support that it can set (in
  // the support's order), the first entry whose 'FID ' is the field's
  // GUID, else the first whose 'FNam' is its name in the module's default
  // language, read by the type the field support gives (not 'FTyp').
  // Entries lacking 'FID ' or 'FNam' are passed over for that comparison.
  // Fails without a field support or 'Flds', on a failing call, and on an
  // entry whose 'FVal' is missing or of another item type.
  int readRecordFieldValues(IPack* record, IAssetInformation* information);
  // Appends to `record`'s 'Flds' (made when missing) an entry per field of
  // the field support whose value is set, in the support's order: the
  // entry found as the reader finds it (moved to the end and rewritten),
  // else a new one. A field whose multi-language kind is 1
  // (IFieldSupport5) is stored under the GUID that comes with it. The
  // search fails on an entry without 'FID ' (or 'FNam', when it compares
  // names).
  int writeRecordFieldValues(IPack* record, IAssetInformation* information);
  // Gives each 'CNam' of `record`'s 'RCtg', in order, to the categories
  // field, when the information wants that field.
  int readRecordCategories(IPack* record, IAssetInformation* information);
  // When the categories field is set: appends to `record`'s 'RCtg' (made
  // when missing) an entry per category assigned to the asset
  // (IAssetTagCategories), with its path from the top of the tree when
  // the information answers ICategoryList2, else its name alone.
  int writeRecordCategories(IPack* record, IAssetInformation* information);

  // Sets the 'FVal' of `entry` as a value of `type` into `field`; types 10
  // and above are passed over (1).
  int readFieldMetadata(IPack* entry, const _GUID& field, unsigned type, IAssetInformation* information);
  // Puts 'FTyp', the field's value as 'FVal' and, where the type gives
  // one, its display text as 'DVal' into `entry`.
  int writeFieldMetadata(IPack* entry, const _GUID& field, unsigned type, IAssetInformation* information);

  // The category forms of the field reads and writes, over the category
  // information's category field support. The read passes over the
  // category fields that describe the category's place in the tree (its
  // name, type, parent, original and folder fields), which the write still
  // stores, and fails on an entry without 'FID ' (or 'FNam', when it
  // compares names). Types 9 and above are passed over on reading and
  // stored as 'FTyp' alone; no 'DVal' is written.
  int readCategoryFieldValues(IPack* category, ICategoryInformation* information, int categoryID);
  int writeCategoryFieldValues(IPack* category, ICategoryInformation* information, int categoryID);
  int readCategoryFieldMetadata(IPack* entry, const _GUID& field, unsigned type, ICategoryInformation* information,
                                int categoryID);
  int writeCategoryFieldMetadata(IPack* entry, const _GUID& field, unsigned type, ICategoryInformation* information,
                                 int categoryID);
};

#endif  // C_METADATA_PACK_UTILS_H
