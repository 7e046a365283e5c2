// The tool's -checkin on records of a served catalog, as a user types it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ServedInstance.h"

namespace {

// The served copy with one sample cataloged into its catalog by the tool.
struct tCheckinInstance {
  tCheckinInstance() {
    if (!instance.serving()) return;
    cataloged = instance.runTool({"-catalog", instance.writeSamples("samples", 1)});
    // "A <name> ... <record ID>" per added file.
    const size_t added = cataloged.out.find("A\t");
    if (added == std::string::npos) return;
    const size_t end = cataloged.out.find('\n', added);
    const std::string line = cataloged.out.substr(added, end - added);
    record = line.substr(line.rfind('\t') + 1);
  }

  const ServedInstance instance;
  tToolRun cataloged;  // the sample's cataloging, which a failing case shows
  std::string record;
};

}  // namespace

// A record nobody checked out has no working copy to check in: the record
// fails with the error of resolving its check-out location, which the
// served catalog's layout lacks, as its result line and on standard error,
// and the tool's status is 255. The record stays.
TEST(ServedTool, CheckinOfARecordThatIsNotCheckedOutFails) {
  const tCheckinInstance served;
  ASSERT_TRUE(served.instance.serving());
  ASSERT_FALSE(served.record.empty()) << served.cataloged.out << served.cataloged.err;
  const tToolRun checkedIn = served.instance.runTool({"-checkin", "-comment", "first", served.record});
  EXPECT_EQ(255, checkedIn.status);
  const std::string error = "The table has no field {af4b2e6f-5f6a-11d2-8f20-0000c0e166dc}.";
  EXPECT_EQ("E\t" + served.record + "\t" + error + "\n", checkedIn.out);
  EXPECT_EQ("Error: " + error + "\n", checkedIn.err);
  EXPECT_EQ(1, served.instance.countRecords());
}
