// ICatalogTransaction and ITableTransaction: a server plug-in's part in the
// changes of a catalog's tables. A plug-in module that answers
// ICatalogTransaction opens a transaction object per table; before a
// field, record or category is added, changed or removed the server asks
// each such object to approve (0 or 0x80000001, not implemented, approve;
// anything else refuses), and after an approved change it tells them that
// it is done. Record views are ITableRecord and the table's layout
// ITableFields (ITableFields.h); field IDs are the table's short field IDs.
// The results of "done" calls and announcements are ignored. The server
// passes 1 wherever a call has an int of that meaning. The slot orders and
// identifiers are the contract with plug-in modules.

#ifndef I_CATALOG_TRANSACTION_H
#define I_CATALOG_TRANSACTION_H

#include "IUnknown.h"

class ICatalogInfo;
class IClientInfo;
class ITableFields;
class ITableRecord;
class ITableTransaction;

// {B108F610-3AFC-11D4-9FE3-0080AD783050}
inline constexpr _GUID IID_ICatalogTransaction = {
    0xB108F610, 0x3AFC, 0x11D4, {0x9F, 0xE3, 0x00, 0x80, 0xAD, 0x78, 0x30, 0x50}};

class ICatalogTransaction : public IUnknown {
 public:
  // The transaction object of the table `tableName` (UTF-16) of `catalog`,
  // with one reference; a failure leaves the module out of that table.
  virtual tResultCode openTable(ICatalogInfo* catalog, IClientInfo* client, const unsigned short* tableName,
                                ITableFields* fields, ITableTransaction** transaction) = 0;
  // A client's text message about `catalog`; a new reply text in *reply
  // (may stay null), freed by the server.
  virtual tResultCode handleMessage(ICatalogInfo* catalog, IClientInfo* client, const unsigned short* message,
                                    const unsigned short* parameter, unsigned short** reply) = 0;

 protected:
  ~ICatalogTransaction() = default;
};

class ITableTransaction : public IUnknown {
 public:
  virtual tResultCode addRecord(ITableRecord* record, int flag) = 0;
  virtual tResultCode updateRecord(int recordID, ITableRecord* record) = 0;
  virtual tResultCode deleteRecord(int recordID, int flag) = 0;
  virtual tResultCode recordAdded(int recordID, ITableRecord* record) = 0;
  virtual tResultCode recordUpdated(int recordID, ITableRecord* first, ITableRecord* second) = 0;
  virtual tResultCode recordDeleted(int recordID, ITableRecord* record) = 0;
  virtual tResultCode reIndexingStarted() = 0;
  virtual tResultCode reIndexingFinished() = 0;
  virtual tResultCode recordReIndexed(int recordID, ITableRecord* record) = 0;
  virtual tResultCode addField(const unsigned short* name, unsigned type) = 0;
  virtual tResultCode updateField(unsigned fieldID, int flag) = 0;
  virtual tResultCode deleteField(unsigned fieldID, int flag) = 0;
  virtual tResultCode fieldAdded(unsigned fieldID, int flag) = 0;
  virtual tResultCode fieldUpdated(unsigned fieldID, int flag) = 0;
  virtual tResultCode fieldDeleted(unsigned fieldID, int flag) = 0;

 protected:
  ~ITableTransaction() = default;
};

#endif  // I_CATALOG_TRANSACTION_H
