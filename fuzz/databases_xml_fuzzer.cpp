// Feeds arbitrary bytes as "databases.xml" to the server root's reopening
// at start-up, with the real DOM of OrvanComponents and a stand-in database
// selector that opens nothing (TestSelectors, installed in the selector
// category). Whatever the bytes, the reopening never crashes and publishes
// nothing; it succeeds exactly when the file reads as a document with a
// root element. A save then writes back each element it could not reopen,
// and reopening that file and saving again writes the same file.
//
// The fuzzer's installation folder is its own (conf, etc), set before any
// folder is asked for; the system-log events go to /dev/null.

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "COrvanCOM.h"
#include "ComponentCategories.h"
#include "FuzzFolder.h"
#include "IDOMDocument.h"
#include "IDOMElement.h"
#include "TestPaths.h"
#include "TestSelectors.h"
#include "comRegistry.h"
#include "ofiFiles.h"
#include "osFileSpec.h"
#include "oslSystemLog.h"
#include "serverroot/DBManagerServer.h"
#include "uerErrors.h"
#include "xmlConfigFiles.h"

namespace {

std::filesystem::path g_conf;

bool startServerProcess() {
  const std::filesystem::path root = newFuzzFolder(fuzzTempFolder(), "databases-xml");
  for (const char* folder : {"bin", "conf", "etc"}) std::filesystem::create_directories(root / folder);
  std::ofstream(root / "bin" / "server").close();
  fuzzCheck(chdir(root.c_str()) == 0);
  fuzzCheck(ofiInit((root / "bin" / "server").c_str()) == 1);
  g_conf = root / "conf";
  fuzzCheck(comInit() == 1);
  const osFileSpec components(DATABASES_XML_FUZZER_COMPONENTS_MODULE);
  fuzzCheck(comregRegisterModule(&components) == 1);
  const osFileSpec selectors(DATABASES_XML_FUZZER_SELECTORS_MODULE);
  const _GUID standIn = testSelectorClassID(0);
  fuzzCheck(comregRegister(&selectors, &standIn, "Velmora.TestSelector.1", "", 1, &CATID_DBSelector) == 1);
  oslLogToFileDes(unsigned(open("/dev/null", O_WRONLY)));
  uerSetMode(kuerModeSilent);
  return true;
}

std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A new root's reopening of the file; whether it succeeded. The root
// publishes nothing, since no catalog can be opened.
int reopenAndSave(bool* saved) {
  CDBManagerServer* const root = new CDBManagerServer;
  const int reopened = root->reopenDatabases();
  CStdMap<int, CXString> open;
  fuzzCheck(root->getDatabases(&open) == 1 && open.size() == 0);
  *saved = reopened && root->savePersistenceData();
  root->ExternalRelease();
  return reopened;
}

bool readsAsDocument() {
  CInterfacePtr<IDOMDocument> document;
  CInterfacePtr<IDOMElement> root;
  return xmlReadConfigFile("databases.xml", 0, &document) && !comFailed(document->getDocumentElement(&root)) && root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startServerProcess();
  (void)started;
  const std::filesystem::path file = g_conf / "databases.xml";
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
  const bool document = readsAsDocument();
  bool saved = false;
  fuzzCheck(reopenAndSave(&saved) == (document ? 1 : 0));
  if (saved) {
    const std::string first = fileText(file);
    bool savedAgain = false;
    fuzzCheck(reopenAndSave(&savedAgain) == 1 && savedAgain);
    fuzzCheck(fileText(file) == first);
  }
  uerResetError();
  return 0;
}
