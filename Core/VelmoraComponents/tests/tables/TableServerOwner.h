// The catalog server object that makes a table server, as the tests of the
// table server need it: the engine catalog and the plug-ins' forwarder of
// the test's choice (none unless set). It lives on the test's stack.

#ifndef VELMORACOMPONENTS_TESTS_TABLE_SERVER_OWNER_H
#define VELMORACOMPONENTS_TESTS_TABLE_SERVER_OWNER_H

#include "CInterfacePtr.h"
#include "IDatabase.h"
#include "common/ComponentCalls.h"
#include "tables/TableServer.h"

class tTableServerOwner final : public CTableServerOwner {
 public:
  u32 AddRef() override { return ++references; }
  u32 Release() override { return --references; }
  int getDatabaseID(int* catalogID) override { return succeeded(database->getID(catalogID)); }
  int getIDatabase(IDatabase** out) override {
    database->AddRef();
    *out = database;
    return 1;
  }
  int createTableTransactions(IDatabase*, const CXString&, ITable*, CTableTransactions** made) override {
    if (transactions) transactions->AddRef();
    *made = transactions;
    return 1;
  }

  // Whether any thread still holds the catalog's read or write lock (or
  // the catalog cannot say): after a request has been answered none may,
  // or the next writer waits for ever.
  bool catalogLocked() const {
    CInterfacePtr<IDatabasePrivate> engine;
    int locked = 1;
    return comFailed(database->QueryInterface(IID_IDatabasePrivate, reinterpret_cast<void**>(&engine))) || !engine ||
           comFailed(engine->isLocked(&locked)) || locked;
  }

  IDatabase* database = nullptr;
  CTableTransactions* transactions = nullptr;
  u32 references = 0;
};

#endif  // VELMORACOMPONENTS_TESTS_TABLE_SERVER_OWNER_H
