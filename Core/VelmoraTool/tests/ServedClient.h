// The libraries as a client program starts them, for the tests that reach
// a served instance (ServedInstance.h) as a client does: in a child process
// of the test, since the class library starts once per process.

#ifndef VELMORA_TOOL_TESTS_SERVED_CLIENT_H
#define VELMORA_TOOL_TESTS_SERVED_CLIENT_H

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "CCatalog.h"
#include "CInterfacePtr.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "COrvanCOM.h"
#include "CServer.h"
#include "CStdSet.h"
#include "CVelmora.h"
#include "CVelmoraSession.h"
#include "CatalogingListener.h"
#include "ChildProcess.h"
#include "ClientLibraries.h"
#include "OrvanLib.h"
#include "ServedInstance.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "updProductInfo.h"

// Runs `body` in a child process while the libraries are up
// (startClientLibraries).
template <class Body>
void asClient(Body body, const std::string& appFolder) {
  inChildProcess([&] {
    ASSERT_TRUE(startClientLibraries(appFolder)) << takeError();
    body();
    stopClientLibraries();
  });
}

// The connection of the instance's administrator, from inside `asClient`;
// none, and a failure of the test, when the log-in fails.
inline CInterfacePtr<CServer> administratorConnection(const ServedInstance& instance) {
  CInterfacePtr<CServer> server;
  EXPECT_EQ(1, CServer::openConnection(CXString(instance.address().c_str()), CXString(ServedInstance::kAdministrator),
                                       CXString(ServedInstance::kPassword), nullptr, &server))
      << takeError();
  return server;
}

// Runs `body` with the record `id` as a new log-in of the administrator
// reads it from the served catalog; from inside `asClient`.
inline void withRecord(const ServedInstance& instance, int id,
                       const std::function<void(CVelmoraSession*, CItem*)>& body) {
  const CInterfacePtr<CServer> server = administratorConnection(instance);
  ASSERT_TRUE(server);
  {
    CInterfacePtr<CVelmoraSession> session;
    CInterfacePtr<CCatalog> catalog;
    CInterfacePtr<CItemCollection> records;
    CInterfacePtr<CItem> item;
    int catalogID = -1;
    ASSERT_EQ(1, server->getVelmoraSession(&session)) << takeError();
    ASSERT_EQ(1, server->findCatalogID(CXString(ServedInstance::kCatalog), &catalogID)) << takeError();
    ASSERT_EQ(1, server->openCatalog(catalogID, &catalog)) << takeError();
    ASSERT_EQ(1, catalog->newItemCollection(CXString("AssetRecords"), 1, &records)) << takeError();
    ASSERT_EQ(1, records->getItemByID(id, &item)) << takeError();
    body(session, item);
  }
  server->reset();
}

// The events of a cataloging run, as its progress frames number them.
enum tCatalogingEvent { kStarted, kFinishedEvent, kCounting, kAdded, kUpdated, kIgnored, kFailed };

// The run ID of the served tests' runs.
inline constexpr _GUID kServedRun = {0x5EED0177, 0x0198, 0x0001, {0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09}};

// Counts each kind of event of the runs it hears, and the records added.
class tCountingListener final : public CCatalogingListener {
 public:
  int catalogingStarted(const long long&, const _GUID&, tCatalogingPurpose) override { return count(kStarted); }
  int catalogingFinished(const long long&, const _GUID&, int32) override { return count(kFinishedEvent); }
  int assetAdded(const long long&, const _GUID&, unsigned, const CXString&, int32 recordID) override {
    records.add(recordID);
    return count(kAdded);
  }
  int assetUpdated(const long long&, const _GUID&, unsigned, const CXString&, int32) override {
    return count(kUpdated);
  }
  int assetIgnored(const long long&, const _GUID&, unsigned, const CXString&, const CXString&) override { return count(kIgnored); }
  int assetFailed(const long long&, const _GUID&, unsigned, const CXString&, const CXString&) override {
    return count(kFailed);
  }

  std::map<int, int> events;
  CStdSet<int> records;

 private:
  int count(int event) {
    ++events[event];
    return 1;
  }
};

#endif  // VELMORA_TOOL_TESTS_SERVED_CLIENT_H
