#include "ConfigFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "CCommonPreferences.h"
#include "CLocaleDescriptor.h"
#include "CPackOwner.h"
#include "PrefsTestSupport.h"
#include "TestErrors.h"
#include "VelmoraNamespaces.h"
#include "XMLTestSupport.h"
#include "configuration/ConfigFileInternal.h"
#include "runtime/locLocaleFiles.h"
#include "runtime/xmlConfigFilesInternal.h"
#include "umsMessages.h"
#include "upkPack.h"

namespace {

const std::string kClientNS = kClientConfigNamespaceURI;
const std::string kServerNS = kServerConfigNamespaceURI;

// A client (or server) process with its own configuration folders and
// registry file, whose configuration has not been loaded yet.
class ConfigFileLoading : public XMLTest {
 protected:
  void SetUp() override {
    XMLTest::SetUp();
    setProduct("ConfigTest");
    userFolder = folders.path("user");
    folder = folders.path("conf");
    std::filesystem::create_directories(userFolder);
    std::filesystem::create_directories(folder);
    configUseFolders(userFolder.c_str(), folder.c_str());
    configForgetLoaded();
    umsInstall(this, countMessage);
  }
  void TearDown() override {
    umsRemove(this, countMessage);
    configForgetLoaded();
    configUseFolders(nullptr, nullptr);
    XMLTest::TearDown();
  }
  static void countMessage(void* object, umsMessage message, void*) {
    if (message == kumsConfigurationLoaded) ++static_cast<ConfigFileLoading*>(object)->loadedMessages;
  }

  // Writes the configuration file with `settings` inside a document element
  // whose default namespace is `ns`.
  void writeConfig(const std::string& settings, const std::string& ns = kClientNS, const char* name = "client.xml") {
    std::ofstream(folder + "/" + name) << "<Config xmlns=\"" << ns << "\" xmlns:o=\"urn:other\">" << settings
                                       << "</Config>";
  }
  std::string fileText(const char* name = "client.xml", bool user = false) const {
    std::ifstream in((user ? userFolder : folder) + "/" + name);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  u32 integer(const char* name) {
    const tPredefinedPref* row = CPrefs::findPredefined(name);
    return row ? prefs.getPrefInteger(row->key, 0xDEAD) : 0xDEAD;
  }
  std::string text(const char* name) {
    const tPredefinedPref* row = CPrefs::findPredefined(name);
    return row ? utf8Of(prefs.getPrefString(row->key, CXString("<absent>"))) : "<no row>";
  }
  // The entries of a stored list pack: each a record's 'VNam' or 'SNam'
  // (or the string itself), joined by ",".
  std::string list(const char* key) {
    unsigned char** stored = nullptr;
    if (!prefs.getPrefHdl(key, &stored)) return "<unreadable>";
    CPackOwner pack(stored);
    u32 count = 0;
    if (!ommGetHdlSize(pack.pack)) return "<empty value>";
    upkCountItems(pack.pack, &count);
    std::string names;
    for (u32 i = 0; i < count; ++i) {
      CPackOwner record;
      CXString name;
      if (upkListGetIndPack(pack.pack, i, &record.pack) &&
          (upkRecGetCXString(record.pack, "VNam"_4cc, &name) || upkRecGetCXString(record.pack, "SNam"_4cc, &name))) {
        names += utf8Of(name) + ",";
      } else {
        u32 type = 0, size = 0;
        std::u16string units(64, u'\0');
        size = 128;
        if (upkListGetIndPtr(pack.pack, i, &type, units.data(), &size)) {
          names += utf8Of(CXString(reinterpret_cast<const unsigned short*>(units.c_str()))) + ",";
        }
      }
    }
    return names;
  }

  PrefsRegistry store;
  TestFolder folders;
  std::string userFolder, folder;
  CPrefs prefs;
  int loadedMessages = 0;
};

TEST_F(ConfigFileLoading, OnlyTheProcesssOwnNamespaceCounts) {
  writeConfig("<Threads>7</Threads><o:Threads>8</o:Threads><Threads xmlns=\"" + kServerNS + "\">9</Threads>");
  ASSERT_EQ(1, loadConfigFile());
  EXPECT_EQ(7u, integer("Threads"));

  // A server reads server.xml and takes only the server's namespace.
  setProduct("ConfigTest", true);
  configForgetLoaded();
  writeConfig("<Threads>7</Threads><Threads xmlns=\"" + kServerNS + "\">9</Threads>", kClientNS, "server.xml");
  ASSERT_EQ(1, loadConfigFile());
  EXPECT_EQ(9u, integer("Threads"));
}

TEST_F(ConfigFileLoading, IntegersOutsideTheirBoundsKeepTheirDefaults) {
  struct {
    const char* settings;
    u32 port, portSet, threads, cacheSize;
  } const cases[] = {
      {"<PortNumber>70000</PortNumber><Threads>0</Threads>", 9287, 0, 4, 0},
      {"<PortNumber>8000</PortNumber><Threads>abc</Threads>", 8000, 1, 4, 0},
      {"<PortNumber> +80x</PortNumber><Threads>50</Threads><CacheSize>64</CacheSize>", 80, 1, 50, 64},
      {"<PortNumber></PortNumber><CacheSize>65536</CacheSize>", 9287, 0, 4, 0},
  };
  for (const auto& c : cases) {
    writeConfig(c.settings);
    configForgetLoaded();
    ASSERT_EQ(1, loadConfigFile()) << c.settings;
    EXPECT_EQ(c.port, integer("PortNumber")) << c.settings;
    EXPECT_EQ(c.port, CCommonPreferences::getServerPort()) << c.settings;
    EXPECT_EQ(c.portSet, prefs.getPrefInteger(kprefPortSetKey, 99)) << c.settings;
    EXPECT_EQ(c.threads, integer("Threads")) << c.settings;
    EXPECT_EQ(c.cacheSize, CCommonPreferences::getMaxCacheSize()) << c.settings;
  }
}

TEST_F(ConfigFileLoading, StringAndIntegerElementsSetAnyPreference) {
  writeConfig(
      "<Integer key=\"custom.number\">-5</Integer><String key=\"custom.text\">a &amp; b</String>"
      "<Language>de</Language><Unknown>1</Unknown><o:String key=\"custom.other\">x</o:String>");
  ASSERT_EQ(1, loadConfigFile());
  EXPECT_EQ(4294967291u, prefs.getPrefInteger("custom.number", 0));
  EXPECT_EQ("a & b", utf8Of(prefs.getPrefString("custom.text", CXString())));
  EXPECT_EQ("de", text("Language"));
  EXPECT_EQ(0, prefs.prefValueExists("custom.other"));
}

TEST_F(ConfigFileLoading, ListsAreReadWholeOrNotAtAll) {
  writeConfig(
      "<Favorites></Favorites><RestrictedAssetFolders></RestrictedAssetFolders>"
      "<BaseWebURLs><BaseWebURL name=\"web\">http://host/</BaseWebURL><o:BaseWebURL name=\"skipped\"/></BaseWebURLs>"
      "<Servers><Server name=\"one\" ip=\"10.0.0.1\" port=\"9287\"/><Server name=\"two\" ip=\"10.0.0.2\" "
      "port=\"80.9\"/></Servers>");
  ASSERT_EQ(1, loadConfigFile());
  EXPECT_EQ("Catalogs,Logs,", list(kprefFavoritesKey));  // the defaults stay
  EXPECT_EQ("", list(kprefRestrictedAssetFoldersKey));   // emptied
  EXPECT_EQ("web,", list(kprefBaseWebURLsKey));
  EXPECT_EQ("one,two,", list(kprefServersKey));

  // A server whose port is no number leaves the stored servers as they were.
  writeConfig(
      "<Servers><Server name=\"new\" ip=\"1.1.1.1\" port=\"1\"/><Server name=\"bad\" ip=\"x\" port=\"abc\"/>"
      "</Servers><RestrictedAssetFolders><RestrictedAssetFolder>/a</RestrictedAssetFolder>"
      "<RestrictedAssetFolder></RestrictedAssetFolder><o:X>/c</o:X><RestrictedAssetFolder>/d"
      "</RestrictedAssetFolder></RestrictedAssetFolders>");
  configForgetLoaded();
  ASSERT_EQ(1, loadConfigFile());
  EXPECT_EQ("one,two,", list(kprefServersKey));
  EXPECT_EQ("/a,", list(kprefRestrictedAssetFoldersKey));  // up to the entry in another namespace
}

// What a program set before the first load keeps its value, against the
// defaults and against the file; the rest is loaded as ever, and after the
// load the file's values are stored again when it is read anew.
TEST_F(ConfigFileLoading, PreferencesSetBeforeTheFirstLoadKeepTheirValues) {
  writeConfig("<Threads>9</Threads><PortNumber>8000</PortNumber>");
  ASSERT_EQ(1, prefs.setPrefInteger(CPrefs::findPredefined("JournalGranularity")->key, 0));
  ASSERT_EQ(1, prefs.setPrefInteger(CPrefs::findPredefined("Threads")->key, 7));
  ASSERT_EQ(1, loadConfigFile());
  EXPECT_EQ(0u, integer("JournalGranularity"));
  EXPECT_EQ(7u, integer("Threads"));
  EXPECT_EQ(8000u, integer("PortNumber"));
  EXPECT_EQ("velmora", utf8Of(CCommonPreferences::getAdministrator()));

  configForgetLoaded();
  ASSERT_EQ(1, loadConfigFile());
  EXPECT_EQ(10u, integer("JournalGranularity"));
  EXPECT_EQ(9u, integer("Threads"));
}

TEST_F(ConfigFileLoading, LoadingRunsOnceAndAlwaysAnnouncesItself) {
  EXPECT_EQ(0, loadConfigFile());  // no file
  EXPECT_EQ(1, loadedMessages);
  EXPECT_EQ(4u, integer("Threads"));  // the defaults were written all the same
  EXPECT_EQ("velmora", utf8Of(CCommonPreferences::getAdministrator()));
  EXPECT_EQ(0u, CCommonPreferences::getMaxCacheSize());
  writeConfig("<Threads>9</Threads>");
  EXPECT_EQ(0, CCommonPreferences::load());  // the first load's result
  EXPECT_EQ(1, loadedMessages);
  EXPECT_EQ(4u, integer("Threads"));
}

TEST_F(ConfigFileLoading, ASecondThreadWaitsForTheFirstLoad) {
  writeConfig("<Threads>9</Threads>");
  std::atomic<int> results{0};
  std::thread first([&] { results += loadConfigFile(); });
  std::thread second([&] { results += loadConfigFile(); });
  first.join();
  second.join();
  EXPECT_EQ(2, results.load());
  EXPECT_EQ(1, loadedMessages);
  EXPECT_EQ(9u, integer("Threads"));
}

TEST_F(ConfigFileLoading, SavingUpdatesOnlyTheSettingsItOwns) {
  EXPECT_EQ(0, saveConfigFile());  // no file to update
  writeConfig(
      "<CacheSize>32</CacheSize><Threads>7</Threads><Guest>guest</Guest><String key=\"k\">kept</String>"
      "<o:Foreign>kept too</o:Foreign><ViewCache>4</ViewCache>"
      "<Servers><Server name=\"one\" ip=\"10.0.0.1\" port=\"9287\"/></Servers>");
  ASSERT_EQ(1, loadConfigFile());
  ASSERT_EQ(1, prefs.setPrefInteger(CPrefs::findPredefined("Threads")->key, 4));  // back to the default
  ASSERT_EQ(1, prefs.setPrefBinary(kprefServersKey, nullptr, 0));
  ASSERT_EQ(1, prefs.setPrefString(CPrefs::findPredefined("Language")->key, CXString("fr")));
  ASSERT_EQ(1, saveConfigFile());

  const std::string saved = fileText("client.xml", true);  // a client writes its user file
  EXPECT_NE(std::string::npos, saved.find("<ns:CacheSize>32</ns:CacheSize>")) << saved;
  EXPECT_NE(std::string::npos, saved.find("<ns:PortNumber>9287</ns:PortNumber>")) << saved;
  EXPECT_NE(std::string::npos, saved.find("<ns:StewardPortNumber>8954</ns:StewardPortNumber>")) << saved;
  EXPECT_NE(std::string::npos, saved.find("<ns:Guest>guest</ns:Guest>")) << saved;
  EXPECT_NE(std::string::npos, saved.find("<ns:Language>fr</ns:Language>")) << saved;
  EXPECT_NE(std::string::npos, saved.find("kept too")) << saved;
  EXPECT_NE(std::string::npos, saved.find(">kept<")) << saved;
  EXPECT_NE(std::string::npos, saved.find("Favorite")) << saved;
  EXPECT_EQ(std::string::npos, saved.find("Threads")) << saved;
  EXPECT_EQ(std::string::npos, saved.find("ViewCache")) << saved;
  EXPECT_EQ(std::string::npos, saved.find("Servers")) << saved;

  // An element that cannot be built writes nothing.
  const std::string before = fileText("client.xml", true);
  ASSERT_EQ(1, prefs.setPrefString(CPrefs::findPredefined("Language")->key, CXString("it")));
  probe->refuseElementName("Guest");
  EXPECT_EQ(0, saveConfigFile());
  probe->refuseElementName(nullptr);
  EXPECT_EQ(before, fileText("client.xml", true));
  ASSERT_EQ(1, prefs.setPrefString(CPrefs::findPredefined("Language")->key, CXString("fr")));

  // What was written reads back the same.
  configForgetLoaded();
  ASSERT_EQ(1, loadConfigFile());
  EXPECT_EQ("fr", text("Language"));
  EXPECT_EQ(32u, CCommonPreferences::getMaxCacheSize());
}

// A locale file as the registration reads it (the sort map is not looked at).
void writeLocaleFile(const std::string& path, const char* locale, int languageID) {
  std::ofstream(path) << "<ns:record xmlns:ns=\"" << kVelmoraPackageNamespace << "\"><ns:string ns:key=\"Locl\">"
                      << locale << "</ns:string><ns:int32 ns:key=\"LnID\">" << languageID
                      << "</ns:int32><ns:binary ns:key=\"SMap\">00</ns:binary></ns:record>";
}

TEST_F(ConfigFileLoading, TheLowLevelLanguageNeedsTheWritersPrefix) {
  const std::string locales = folders.path("locales");
  std::filesystem::create_directories(locales);
  writeLocaleFile(locales + "/de.xml", "de", 2);
  locUseFolder(locales.c_str());
  ASSERT_EQ(1, CLocaleDescriptor::initializeFromDisk());

  EXPECT_EQ(1u, loadLanguageIDLowLevel());  // no file
  takeError();
  std::ofstream(folder + "/client.xml") << "<ns:C xmlns:ns=\"" << kClientNS
                                        << "\"><ns:Language>de</ns:Language></ns:C>";
  EXPECT_EQ(2u, loadLanguageIDLowLevel());
  std::ofstream(userFolder + "/client.xml") << "<C xmlns=\"" << kClientNS << "\"><Language>de</Language></C>";
  EXPECT_EQ(1u, loadLanguageIDLowLevel());  // the user's file comes first
  std::ofstream(userFolder + "/client.xml") << "<ns:Language>xx_unknown</ns:Language>";
  EXPECT_EQ(1u, loadLanguageIDLowLevel());
  std::ofstream(userFolder + "/client.xml") << "</ns:Language><ns:Language>de";
  EXPECT_EQ(1u, loadLanguageIDLowLevel());

  CLocaleDescriptor::exitModule();
  locUseFolder(nullptr);
}

}  // namespace
