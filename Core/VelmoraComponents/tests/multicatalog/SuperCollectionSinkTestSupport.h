// What the tests of the multi-catalog collection's server sink share: a
// server process of the test's own with the real root publishing three
// catalogs of named records, a catalog server and a collection server of
// every record for each catalog as the root hands them out, and the sink
// that the root makes for 'GSuC', called in process with request packs.
// The transport's target table is a table of the test (TargetTable.h),
// whose targets each lie on a numbered connection: the sink and the
// collection servers on connection 1.

#ifndef VELMORACOMPONENTS_TESTS_SUPER_COLLECTION_SINK_TEST_SUPPORT_H
#define VELMORACOMPONENTS_TESTS_SUPER_COLLECTION_SINK_TEST_SUPPORT_H

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "CInterfacePtr.h"
#include "IMessageSink.h"
#include "IPack.h"
#include "ISuperCollection.h"
#include "SessionFakes.h"
#include "multicatalog/SetKeepingStore.h"
#include "multicatalog/TargetTable.h"
#include "serverroot/DBManagerServer.h"
#include "serverroot/ServerProcessTestSupport.h"

// An item as (catalog ID, record ID).
using tSinkItem = std::pair<int, int>;

class SuperCollectionSinkTest : public ServerProcessTest {
 protected:
  // One published catalog: its ID and records, its catalog server and the
  // collection server of all its records with its target ID.
  struct tServed {
    int id = -1;
    std::vector<int> records;
    CInterfacePtr<IMessageSink> catalog;
    CInterfacePtr<IMessageSink> collection;
    int collectionTarget = 0;
    tSinkItem item(size_t index) const { return {id, records.at(index)}; }
  };
  // What a message answered.
  struct tAnswer {
    tResultCode result = kcomFailure;
    unsigned error = 0;
    CInterfacePtr<IPack> reply;
    CInterfacePtr<IMessageSink> object;
  };

  void SetUp() override;

  // In the server process, with the administrator's session: `body`, the
  // catalogs served and the sink made; then all of it closed and the root
  // shut down.
  void withSink(const std::function<void()>& body);

  // `code` with `request` to `to` (the sink when null) from `caller`;
  // without `withReply` the message has no reply slot.
  tAnswer ask(unsigned code, IPack* request = nullptr, IMessageSink* to = nullptr, bool withReply = true,
              ITarget* caller = nullptr);
  // 'SCad' of the served catalog `index`; its collection server by
  // default, or the target given.
  tAnswer addCatalog(size_t index, IMessageSink* to = nullptr, int targetID = 0);
  // All three catalogs, in order.
  void addCatalogs(IMessageSink* to = nullptr);
  // The items of `to` (the sink when null), through 'SCgr'.
  std::vector<tSinkItem> itemsOf(IMessageSink* to = nullptr);
  // The in-process collection behind `to` (the sink when null).
  static CInterfacePtr<ISuperCollection> engineOf(IMessageSink* to);
  // A new sink from the root for 'GSuC', registered on `connection`;
  // `targetID` (may be null) receives its ID.
  CInterfacePtr<IMessageSink> newSink(int connection = 1, int* targetID = nullptr);

  static CInterfacePtr<IPack> newPack();
  static CInterfacePtr<IPack> packOfLongs(std::initializer_list<std::pair<u32, int>> items);
  static int longOf(IPack* pack, u32 key);
  static bool boolOf(IPack* pack, u32 key);
  static std::string textOf(IPack* pack, u32 key);
  static bool hasKey(IPack* pack, u32 key);

  // The records of the three catalogs' files, by name, and their IDs.
  static const std::vector<std::vector<std::pair<const char*, int>>> kAssets;

  tTargetTable targets;
  SetKeepingStore store;
  FakeUserContext context{"U:velmora"};
  FakeUserInfo administrator;
  CDBManagerServer* root = nullptr;
  std::vector<tServed> served;
  CInterfacePtr<IMessageSink> sink;
  int sinkTarget = 0;

 private:
  void makeCatalog(const std::string& relative, const std::string& name,
                   const std::vector<std::pair<const char*, int>>& assets, std::vector<int>* records);
  void serveCatalogs();
  void closeAll();
  std::vector<std::vector<int>> m_records;
};

#endif  // VELMORACOMPONENTS_TESTS_SUPER_COLLECTION_SINK_TEST_SUPPORT_H
