// The free-space guard of a record table's writes on a catalog whose volume
// tells the test's figure: a write the volume cannot hold is refused, an
// answer with room serves for a second, and after that the volume is asked
// again.

#include <gtest/gtest.h>

#include "tables/RecordTableTestSupport.h"
#include "common/VlDBEngineErrors.h"
#include "comsComponentsFactory.h"

namespace {

constexpr unsigned kTitle = 1;

class VleTableDiskSpaceTest : public RecordTableTest {
 protected:
  void SetUp() override {
    RecordTableTest::SetUp();
    ASSERT_EQ(1, master->createField("Photos", kTitle, "Title", tFieldType{0, ""}));
    reloadTable();
    table->setSpaceCheckClock([this] { return clock; });
  }
  // Adds a record; whether the table took it.
  int add() {
    CInterfacePtr<IRecord> record;
    EXPECT_EQ(kcomSuccess, createRecordInstance(&record));
    record->putString(kTitle, "title");
    int id = -1;
    return table->addRecord(record, &id, nullptr);
  }

  double clock = 10;
};

TEST_F(VleTableDiskSpaceTest, AWriteTheVolumeCannotHoldIsRefusedAndAnAnswerWithRoomServesASecond) {
  faults->diskSpace = 0;
  EXPECT_EQ(0, add());
  EXPECT_EQ(unsigned(kdbeErrDiskFull), takeError());
  faults->diskSpace = 64 << 20;
  for (int i = 0; i < 5; ++i) EXPECT_EQ(1, add()) << takeError();
  clock += 0.5;
  EXPECT_EQ(1, add()) << takeError();
  clock += 0.5;
  faults->diskSpace = 0;
  EXPECT_EQ(0, add()) << "a second later the volume is asked again";
  EXPECT_EQ(unsigned(kdbeErrDiskFull), takeError());
  faults->diskSpace = 64 << 20;
  EXPECT_EQ(1, add()) << takeError();
}

}  // namespace
