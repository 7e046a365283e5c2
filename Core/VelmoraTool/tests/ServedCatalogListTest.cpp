// The served installation's catalog list while its server runs: a catalog
// that VelmoraMakeCatalog makes then is made and published by the server
// itself, served at once and listed after a restart; what the server cannot
// take from the program it refuses; the server never writes a list that
// drops an entry it did not remove; and a second server of the same
// installation does not start beside the first.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FreeLoopbackPort.h"
#include "ServedInstance.h"
#include "ToolFolder.h"

namespace {

std::string listText(const ServedInstance& instance) { return fileText(instance.root() + "/conf/databases.xml"); }

}  // namespace

TEST(ServedCatalogList, ACatalogMadeWhileTheServerRunsIsServedAtOnceAndAfterARestart) {
  ServedInstance instance{sampleImagesOnly()};
  ASSERT_TRUE(instance.serving());
  const tToolRun made = instance.runProgram("VelmoraMakeCatalog", {"Second"});
  ASSERT_EQ(0, made.status) << made.err;
  EXPECT_EQ(instance.root() + "/catalogs/Second.vkf\n", made.out);
  const std::string samples = instance.writeSamples("samples", 6);
  const tToolRun cataloged = instance.runTool({"-catalog", samples}, {}, "Second");
  EXPECT_EQ(6, instance.countRecords("Second")) << cataloged.out << cataloged.err;
  instance.stopServer();
  EXPECT_EQ(1u, occurrencesIn(listText(instance), "catalogs/Second.vkf")) << listText(instance);
  instance.startServer();
  ASSERT_TRUE(instance.serving());
  EXPECT_EQ(6, instance.countRecords("Second"));
  EXPECT_EQ(0, instance.countRecords());
  // The name stays taken, by a catalog that opens.
  const tToolRun again = instance.runProgram("VelmoraMakeCatalog", {"Second"});
  EXPECT_EQ(1, again.status);
  EXPECT_NE(std::string::npos, again.err.find("exists already")) << again.err;
}

// Settings that the server reads only when it starts are refused while it
// runs, and so is a run that cannot log in as its administrator; neither
// leaves a catalog behind.
TEST(ServedCatalogList, WhileTheServerRunsWhatItCannotTakeIsRefusedAndMakesNothing) {
  ServedInstance instance{sampleImagesOnly()};
  ASSERT_TRUE(instance.serving());
  const std::string server = fileText(instance.root() + "/conf/server.xml");
  const struct {
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    const char* says;
  } cases[] = {
      {{"-port", "9311", "Third"}, {}, "stop the server first"},
      {{"-admin", "another", "Third"}, {}, "stop the server first"},
      {{"Third"}, {"VELMORA_PASSWORD="}, "VELMORA_PASSWORD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    // An empty password comes before the instance's own, which it hides.
    const tToolRun refused = instance.runProgram("VelmoraMakeCatalog", c.arguments, c.environment);
    EXPECT_EQ(1, refused.status);
    EXPECT_NE(std::string::npos, refused.err.find(c.says)) << refused.err;
    EXPECT_FALSE(std::filesystem::exists(instance.root() + "/catalogs/Third.vkf"));
  }
  EXPECT_EQ(server, fileText(instance.root() + "/conf/server.xml"));
  EXPECT_EQ(0u, occurrencesIn(listText(instance), "Third"));
}

// An entry that a person added to the list while the server ran stays in
// the list that the server writes, whatever it writes it for.
TEST(ServedCatalogList, TheServerNeverWritesAListWithoutAnEntryItDidNotRemove) {
  ServedInstance instance{sampleImagesOnly()};
  ASSERT_TRUE(instance.serving());
  const std::string path = instance.root() + "/conf/databases.xml";
  std::string text = fileText(path);
  const std::string foreign =
      "<ns:Database shared=\"true\"><ns:Clsid>{3AB9CAD0-430A-11D2-8CB2-0000C000CDD3}</ns:Clsid>"
      "<ns:ConnectString>catalogs/ByHand.vkf</ns:ConnectString></ns:Database>";
  const std::string::size_type end = text.rfind("</ns:Databases>");
  ASSERT_NE(std::string::npos, end) << text;
  text.insert(end, foreign);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  // The server saves its list when a catalog is published, and when it
  // stops.
  ASSERT_EQ(0, instance.runProgram("VelmoraMakeCatalog", {"Second"}).status);
  EXPECT_EQ(1u, occurrencesIn(listText(instance), "catalogs/ByHand.vkf")) << listText(instance);
  EXPECT_EQ(1u, occurrencesIn(listText(instance), "catalogs/Second.vkf"));
  instance.stopServer();
  EXPECT_EQ(1u, occurrencesIn(listText(instance), "catalogs/ByHand.vkf")) << listText(instance);
  EXPECT_EQ(1u, occurrencesIn(listText(instance), "catalogs/Sample.vkf"));
}

// The second one is given a port of its own, so that its catalog list is
// all it has to share with the first.
TEST(ServedCatalogList, ASecondServerOfTheInstallationDoesNotStartBesideTheFirst) {
  ServedInstance instance{sampleImagesOnly()};
  ASSERT_TRUE(instance.serving());
  const std::string before = listText(instance);
  const std::string configuration = instance.root() + "/conf/server.xml";
  std::string settings = fileText(configuration);
  const std::string port = instance.address().substr(instance.address().find(':') + 1);
  const std::string::size_type at = settings.find(">" + port + "<");
  ASSERT_NE(std::string::npos, at) << settings;
  settings.replace(at + 1, port.size(), std::to_string(freeLoopbackPort()));
  std::ofstream(configuration, std::ios::binary | std::ios::trunc) << settings;
  const tToolRun second = instance.runProgram("VelmoraServer", {});
  EXPECT_NE(0, second.status);
  EXPECT_NE(std::string::npos, (second.out + second.err).find("in use by another running server"))
      << second.out << second.err;
  EXPECT_EQ(before, listText(instance));
  EXPECT_EQ(0, instance.countRecords()) << "the first one still serves";
}
