// The catalog server object that makes a table server, as the tests of the
// table server need it: the engine catalog and the plug-ins' forwarder of
// the test's choice (none unless set). It lives on the test's stack.

#ifndef VELMORACOMPONENTS_TESTS_TABLE_SERVER_OWNER_H
#define VELMORACOMPONENTS_TESTS_TABLE_SERVER_OWNER_H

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

  IDatabase* database = nullptr;
  CTableTransactions* transactions = nullptr;
  u32 references = 0;
};

#endif  // VELMORACOMPONENTS_TESTS_TABLE_SERVER_OWNER_H
