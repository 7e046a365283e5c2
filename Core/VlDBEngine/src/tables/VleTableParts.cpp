// The interface map of the record table of a catalog file (VleTable.h) and
// the parts it adds to CCommonTable's. The map lists every part, the base's
// included, in the order in which QueryInterface tries them, so that the
// first, ITable, answers IUnknown. Each operation forwards to the table's
// method of its name and turns the success flag into a result code.

#include "tables/VleTable.h"

ORVAN_BEGIN_INTERFACE_MAP(CVleTable, CCommonTable)
ORVAN_INTERFACE_PART(CVleTable, IID_ITable, ITable)
ORVAN_INTERFACE_PART(CVleTable, IID_ITableServer, ITableServer)
ORVAN_INTERFACE_PART(CVleTable, IID_IFieldProperties, IFieldProperties)
ORVAN_INTERFACE_PART(CVleTable, IID_IFieldPropertiesPrivate, IFieldPropertiesPrivate)
ORVAN_INTERFACE_PART(CVleTable, IID_ITableBrowsing, ITableBrowsing)
ORVAN_INTERFACE_PART(CVleTable, IID_ITableBrowsingPrivate, ITableBrowsingPrivate)
ORVAN_INTERFACE_PART(CVleTable, IID_IIDList, IIDList)
ORVAN_INTERFACE_PART(CVleTable, IID_IIDListPrivate, IIDListPrivate)
ORVAN_INTERFACE_PART(CVleTable, IID_ITablePrivate, ITablePrivate)
ORVAN_INTERFACE_PART(CVleTable, IID_IUpdateSource, IUpdateSource)
ORVAN_INTERFACE_PART(CVleTable, IID_ITableMisc, ITableMisc)
ORVAN_INTERFACE_PART(CVleTable, IID_INotifyIdle, INotifyIdle)
ORVAN_INTERFACE_PART(CVleTable, IID_IFieldProperties2, IFieldProperties2)
ORVAN_INTERFACE_PART(CVleTable, IID_IFieldProperties3, IFieldProperties3)
ORVAN_INTERFACE_PART(CVleTable, IID_IFieldProperties4, IFieldProperties4)
ORVAN_INTERFACE_PART(CVleTable, IID_IRecordTriggers, IRecordTriggers)
ORVAN_INTERFACE_PART(CVleTable, IID_IFieldProperties5, IFieldProperties5)
ORVAN_INTERFACE_PART(CVleTable, IID_IObjectPermissions, IObjectPermissions)
ORVAN_INTERFACE_PART(CVleTable, IID_IDBMirroring, IDBMirroring)
ORVAN_END_INTERFACE_MAP()
TABLE_IMPLEMENT_IUNKNOWN(CVleTable, ITableServer)
TABLE_IMPLEMENT_IUNKNOWN(CVleTable, ITableBrowsing)
TABLE_IMPLEMENT_IUNKNOWN(CVleTable, ITableBrowsingPrivate)
TABLE_IMPLEMENT_IUNKNOWN(CVleTable, IIDList)
TABLE_IMPLEMENT_IUNKNOWN(CVleTable, IIDListPrivate)
TABLE_IMPLEMENT_IUNKNOWN(CVleTable, ITableMisc)
TABLE_IMPLEMENT_IUNKNOWN(CVleTable, INotifyIdle)
TABLE_IMPLEMENT_IUNKNOWN(CVleTable, IFieldProperties2)
TABLE_IMPLEMENT_IUNKNOWN(CVleTable, IFieldProperties4)
TABLE_IMPLEMENT_IUNKNOWN(CVleTable, IRecordTriggers)
TABLE_IMPLEMENT_IUNKNOWN(CVleTable, IFieldProperties5)
TABLE_IMPLEMENT_IUNKNOWN(CVleTable, IObjectPermissions)
TABLE_IMPLEMENT_IUNKNOWN(CVleTable, IDBMirroring)

#define VLETABLE_FORWARD(Part, name, parameters, arguments) TABLE_FORWARD(CVleTable, Part, name, parameters, arguments)
#define VLETABLE_FORWARD_BROWSING(name, parameters, arguments) \
  VLETABLE_FORWARD(ITableBrowsing, name, parameters, arguments)
#define VLETABLE_FORWARD_SERVER(name, parameters, arguments) VLETABLE_FORWARD(ITableServer, name, parameters, arguments)
#define VLETABLE_FORWARD_BROWSING_PRIVATE(name, parameters, arguments) \
  VLETABLE_FORWARD(ITableBrowsingPrivate, name, parameters, arguments)
#define VLETABLE_FORWARD_IDLIST(name, parameters, arguments) VLETABLE_FORWARD(IIDList, name, parameters, arguments)
#define VLETABLE_FORWARD_IDLIST_PRIVATE(name, plain, parameters, arguments) \
  VLETABLE_FORWARD(IIDListPrivate, name, parameters, arguments)
#define VLETABLE_FORWARD_MISC(name, parameters, arguments) VLETABLE_FORWARD(ITableMisc, name, parameters, arguments)
#define VLETABLE_FORWARD_PROPERTIES2(name, parameters, arguments) \
  VLETABLE_FORWARD(IFieldProperties2, name, parameters, arguments)
#define VLETABLE_FORWARD_TRIGGERS(name, parameters, arguments) \
  VLETABLE_FORWARD(IRecordTriggers, name, parameters, arguments)
#define VLETABLE_FORWARD_PROPERTIES4(name, parameters, arguments) \
  VLETABLE_FORWARD(IFieldProperties4, name, parameters, arguments)
#define VLETABLE_FORWARD_PROPERTIES5(name, parameters, arguments) \
  VLETABLE_FORWARD(IFieldProperties5, name, parameters, arguments)
#define VLETABLE_FORWARD_PERMISSIONS(name, parameters, arguments) \
  VLETABLE_FORWARD(IObjectPermissions, name, parameters, arguments)
ITABLEBROWSING_OPERATIONS(VLETABLE_FORWARD_BROWSING)
ITABLESERVER_OPERATIONS(VLETABLE_FORWARD_SERVER)
ITABLEBROWSINGPRIVATE_OPERATIONS(VLETABLE_FORWARD_BROWSING_PRIVATE)
IIDLIST_OPERATIONS(VLETABLE_FORWARD_IDLIST)
IIDLISTPRIVATE_OPERATIONS(VLETABLE_FORWARD_IDLIST_PRIVATE)
ITABLEMISC_OPERATIONS(VLETABLE_FORWARD_MISC)
IFIELDPROPERTIES2_OPERATIONS(VLETABLE_FORWARD_PROPERTIES2)
IRECORDTRIGGERS_OPERATIONS(VLETABLE_FORWARD_TRIGGERS)
IFIELDPROPERTIES4_OPERATIONS(VLETABLE_FORWARD_PROPERTIES4)
IFIELDPROPERTIES5_OPERATIONS(VLETABLE_FORWARD_PROPERTIES5)
IOBJECTPERMISSIONS_OPERATIONS(VLETABLE_FORWARD_PERMISSIONS)
VLETABLE_FORWARD(INotifyIdle, doIdle, (int* flag), (flag))
VLETABLE_FORWARD(IDBMirroring, performInitialMirroring, (), ())
#undef VLETABLE_FORWARD_BROWSING
#undef VLETABLE_FORWARD_SERVER
#undef VLETABLE_FORWARD_BROWSING_PRIVATE
#undef VLETABLE_FORWARD_IDLIST
#undef VLETABLE_FORWARD_IDLIST_PRIVATE
#undef VLETABLE_FORWARD_MISC
#undef VLETABLE_FORWARD_PROPERTIES2
#undef VLETABLE_FORWARD_TRIGGERS
#undef VLETABLE_FORWARD_PROPERTIES4
#undef VLETABLE_FORWARD_PROPERTIES5
#undef VLETABLE_FORWARD_PERMISSIONS
#undef VLETABLE_FORWARD
