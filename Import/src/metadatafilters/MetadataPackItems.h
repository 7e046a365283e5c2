// The keys of metadata packs (CMetadataPackUtils.h) and the small steps
// that its catalog, record and category levels share: new packs, field
// names, and finding the field entry of a field.

#ifndef METADATA_PACK_ITEMS_H
#define METADATA_PACK_ITEMS_H

#include "CInterfacePtr.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "IFieldSupport.h"
#include "IPack.h"
#include "OrvanGUID.h"

inline constexpr u32 kCatalogsKey = "CMet"_4cc;
inline constexpr u32 kReferenceKey = "CRef"_4cc;
inline constexpr u32 kRecordsKey = "CRec"_4cc;
// A catalog entry's category entries and a record entry's categories.
inline constexpr u32 kCategoriesKey = "RCtg"_4cc;
inline constexpr u32 kRecordIDKey = "RcID"_4cc;
inline constexpr u32 kFieldsKey = "Flds"_4cc;
inline constexpr u32 kCategoryIDKey = "CID "_4cc;
inline constexpr u32 kCategoryPathKey = "CNam"_4cc;
inline constexpr u32 kFieldIDKey = "FID "_4cc;
inline constexpr u32 kFieldNameKey = "FNam"_4cc;
inline constexpr u32 kFieldTypeKey = "FTyp"_4cc;
inline constexpr u32 kFieldValueKey = "FVal"_4cc;
inline constexpr u32 kDisplayValueKey = "DVal"_4cc;

// The key under which the entry of the last removed record or category
// is kept; never a reference.
inline constexpr u32 kRemovedKey = 0;

// A new empty record or list pack in *pack.
int newRecordPack(IPack** pack);
int newListPack(IPack** pack);
// The pack under `key` of `parent` in *pack, or a new one of the kind
// `list` gives when `parent` has no such key.
int packOrNew(IPack* parent, u32 key, bool list, IPack** pack);
// Whether `pack` has `key` (*has), through the pack.
int hasItem(IPack* pack, u32 key, int* has);

// The field support of the information's record fields, or of its
// category fields (ICategoryFieldSupport); null when it has none.
CInterfacePtr<IFieldSupport> recordFieldSupportOf(IUnknown* information);
CInterfacePtr<IFieldSupport> categoryFieldSupportOf(IUnknown* information);

// The text handed out as `units` (null for none), which it frees.
CXString takeText(unsigned short* units);

// The field's name in `language`; empty (and success) when it has none.
int fieldName(IFieldSupport* support, const _GUID& field, unsigned language, CXString* name);

// The index in the list `entries` of the first field entry whose 'FID ' is
// `field`, else (when `name` is not empty) of the first whose 'FNam'
// equals `name` exactly; -1 when none is. Every entry is compared by GUID
// before any is compared by name. An entry without the compared key is
// passed over when `passOver` is set, and fails the search otherwise.
int findFieldEntry(IPack* entries, const _GUID& field, const CXString& name, bool passOver, int* index);

#endif  // METADATA_PACK_ITEMS_H
