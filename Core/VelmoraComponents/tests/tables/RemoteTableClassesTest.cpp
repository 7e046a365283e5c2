// The classes of the served tables' proxies and server sinks that the
// module registers: each is made by its class ID and answers the
// interface its maker binds it through.

#include <gtest/gtest.h>

#include "COrvanCOM.h"
#include "IMessageSink.h"
#include "IRecordBrowser.h"
#include "ISetBaseObject.h"
#include "IStringListTable.h"
#include "tables/LocalCatalogTestSupport.h"
#include "tables/RecordBrowserClient.h"
#include "tables/RecordBrowserServer.h"
#include "tables/StringListTableClient.h"
#include "tables/StringListTableServer.h"
#include "TestErrors.h"

namespace {

// Asks the framework for an object by each table row's class ID, through that row's interface, and
// expects both success and a pointer. The rows are plain data; the parameterized fixture turns
// each into a test of its own, so one failing class doesn't hide the others.
struct tRegisteredClass {
  const char* name;
  _GUID classID;
  _GUID iid;
};

// The string-list client stands here twice, since it must answer both interfaces from its one
// class ID.
const tRegisteredClass kRegisteredClasses[] = {
    {"StringListTableClient", CStringListTableClient::guid, IID_IMessageClient},
    {"StringListTableClientTable", CStringListTableClient::guid, IID_IStringListTable},
    {"StringListTableServer", CStringListTableServer::guid, IID_ISetBaseObject},
    {"RecordBrowserClient", CRecordBrowserClient::guid, IID_IRecordBrowser},
    {"RecordBrowserServer", CRecordBrowserServer::guid, IID_IMessageSink},
};

class RemoteTableClassesTest : public LocalCatalogTest, public ::testing::WithParamInterface<tRegisteredClass> {};

TEST_P(RemoteTableClassesTest, TheModuleMakesTheClassByItsID) {
  CInterfacePtr<IUnknown> made;
  EXPECT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(GetParam().classID, GetParam().iid,
                                                             reinterpret_cast<void**>(&made)))
      << takeError();
  EXPECT_TRUE(made);
}

// The row's name becomes the end of the test's name, so it must be unique and of letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(Classes, RemoteTableClassesTest, ::testing::ValuesIn(kRegisteredClasses),
                         [](const ::testing::TestParamInfo<tRegisteredClass>& info) { return info.param.name; });

}  // namespace
