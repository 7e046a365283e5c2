// The interface map and the interface parts of the engine's collections
// (CommonCollection.h, CommonCollectionParts.h). The first part,
// ICollection, answers IUnknown.

#include "database/CommonCollection.h"

// Turns the lists of CommonCollectionParts.h into the interface map, the IUnknown methods and the
// forwarding bodies of the nested parts. A call on a part finds its collection as pThis, runs the
// method named in the list and passes the flag through comResultOf. COLLECTION_PART names the part
// being filled and has to be set anew before each list, or the bodies would go to the wrong nested
// class.
ORVAN_BEGIN_INTERFACE_MAP(CCommonCollection, COrvanTarget)
#define COLLECTION_MAP_PART(Part, LIST) ORVAN_INTERFACE_PART(CCommonCollection, IID_##Part, Part)
COMMON_COLLECTION_PARTS(COLLECTION_MAP_PART)
#undef COLLECTION_MAP_PART
ORVAN_END_INTERFACE_MAP()

#define COLLECTION_IMPLEMENT_IUNKNOWN(Part, LIST) ORVAN_IMPLEMENT_IUNKNOWN(CCommonCollection, Part)
COMMON_COLLECTION_PARTS(COLLECTION_IMPLEMENT_IUNKNOWN)
#undef COLLECTION_IMPLEMENT_IUNKNOWN

#define COLLECTION_FORWARD_IN(Part, name, parameters, arguments) \
  tResultCode CCommonCollection::X##Part::name parameters {      \
    ORVAN_METHOD_PROLOGUE(CCommonCollection, Part);              \
    return comResultOf(pThis->name arguments);                   \
  }
// One more level, so that COLLECTION_PART is replaced before it is pasted.
#define COLLECTION_FORWARD_OF(Part, name, parameters, arguments) \
  COLLECTION_FORWARD_IN(Part, name, parameters, arguments)
#define COLLECTION_FORWARD(name, parameters, arguments) \
  COLLECTION_FORWARD_OF(COLLECTION_PART, name, parameters, arguments)

#define COLLECTION_PART ICollection
COLLECTION_ICOLLECTION_OPERATIONS(COLLECTION_FORWARD)
#undef COLLECTION_PART
#define COLLECTION_PART ICollectionPrivate
COLLECTION_ICOLLECTIONPRIVATE_OPERATIONS(COLLECTION_FORWARD)
#undef COLLECTION_PART
#define COLLECTION_PART INotifyTableRecordsInternal
COLLECTION_INOTIFYTABLERECORDSINTERNAL_OPERATIONS(COLLECTION_FORWARD)
#undef COLLECTION_PART
#define COLLECTION_PART ICategoriesListener
COLLECTION_ICATEGORIESLISTENER_OPERATIONS(COLLECTION_FORWARD)
#undef COLLECTION_PART
#define COLLECTION_PART IUpdateSource
COLLECTION_IUPDATESOURCE_OPERATIONS(COLLECTION_FORWARD)
#undef COLLECTION_PART
#define COLLECTION_PART ITableLayoutListener
COLLECTION_ITABLELAYOUTLISTENER_OPERATIONS(COLLECTION_FORWARD)
#undef COLLECTION_PART
#define COLLECTION_PART IDBCategories
COLLECTION_IDBCATEGORIES_OPERATIONS(COLLECTION_FORWARD)
#undef COLLECTION_PART

// The table's closing reaches the collection as tableHasClosed.
tResultCode CCommonCollection::XIClosingListener::hasClosed(long long, int32 catalog) {
  // The prologue has to come first, since it supplies pThis. This body is written out because the
  // collection's method has another name than the interface's, which the forwarding macro cannot
  // express. The leading source argument is ignored.
  ORVAN_METHOD_PROLOGUE(CCommonCollection, IClosingListener);
  return comResultOf(pThis->tableHasClosed(catalog));
}
