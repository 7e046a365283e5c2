#include "configuration/CConfiguration.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "VelmoraNamespaces.h"
#include "XMLTestSupport.h"
#include "configuration/CJNIInitArgs.h"
#include "updProductInfo.h"

namespace {

// Configuration files of the test's own, read with fixed places.
class Configuration : public XMLTest {
 protected:
  void SetUp() override {
    XMLTest::SetUp();
    places.confDir = root.path("conf").c_str();
    places.applicationHome = "/apps/V";
    places.appDataHome = "/apps/V/var";
    places.logsHome = "/apps/V/var/logs";
    places.locale = "de_CH";
    std::filesystem::create_directories(root.path("conf"));
  }

  // Writes JVMConfig.xml with `children` inside a document element in the
  // configuration namespace.
  void writeConfig(const std::string& children) const {
    std::ofstream(root.path("conf/JVMConfig.xml"))
        << "<JVMConfig xmlns='" << kServerConfigNamespaceURI << "'>" << children << "</JVMConfig>";
  }
  // Reads the file into `configuration`: its result.
  int read(CConfiguration& configuration) const { return configuration.readConfigurationFrom(places); }

  static std::vector<std::string> args(CConfiguration& configuration) {
    std::vector<std::string> texts;
    CLinkedListIterator<CXString> it = configuration.getArgsIterator();
    for (CXString* arg = nullptr; it.getNext(&arg);) texts.push_back(utf8(*arg));
    return texts;
  }

  TestFolder root;
  tConfigurationPlaces places;
};

TEST_F(Configuration, TheFileIsChosenByTheKindOfProcess) {
  struct Case {
    const char* productName;
    u8 isServer;
    const char* file;
  };
  const Case cases[] = {
      {"VelmoraServer", 1, "JVMServerConfig.xml"},
      {"VelmoraTool", 1, "JVMServerConfig.xml"},  // the server flag comes first
      {"VelmoraTool", 0, "JVMVelmoraToolConfig.xml"},
      {"VelmoraClient", 0, "JVMConfig.xml"},
  };
  for (const Case& c : cases) {
    tProductInfo info = {};
    strncpy(info.productName, c.productName, sizeof info.productName - 1);
    info.isServer = c.isServer;
    ASSERT_EQ(1, updSetInfo(&info));
    EXPECT_STREQ(c.file, CConfiguration::fileName()) << c.productName;
  }
  const tProductInfo none = {};
  updSetInfo(&none);
}

TEST_F(Configuration, ReadsEveryElementOfTheNamespace) {
  writeConfig(
      "<Classpath><Path>a.jar</Path><Path>${APPLICATION_HOME}/lib/b.jar</Path></Classpath>"
      "<Args><Arg>-Xmx64m</Arg><Arg>-Duser.language=${APPLICATION_LANGUAGE}</Arg></Args>"
      "<Args><Arg>-Duser.country=${APPLICATION_LANGUAGE_COUNTRY}</Arg></Args>"
      "<Version>1.3</Version>"
      "<JVMPath>/opt/jdk/lib/server/libjvm.so</JVMPath>"
      "<Class>com/orvan/velmora/Main</Class><StartMethod>start</StartMethod><StopMethod>stop</StopMethod>");
  CConfiguration configuration;
  ASSERT_EQ(1, read(configuration));
  EXPECT_EQ((std::vector<std::string>{"-Xmx64m", "-Duser.language=de", "-Duser.country=CH",
                                      "-Djava.class.path=a.jar:/apps/V/lib/b.jar"}),
            args(configuration));
  EXPECT_EQ(4, configuration.countArgs());
  EXPECT_EQ(kJNIVersion1_2, configuration.getJavaVersion());
  EXPECT_EQ("/opt/jdk/lib/server/libjvm.so", utf8(configuration.getJVMLibPath()));
  EXPECT_EQ("com/orvan/velmora/Main", utf8(configuration.getClass()));
  EXPECT_EQ("start", utf8(configuration.getStartMethod()));
  EXPECT_EQ("stop", utf8(configuration.getStopMethod()));
  EXPECT_EQ(1, configuration.ignoreUnrecognizedOptions());
  EXPECT_EQ(0, configuration.isStarted());
}

TEST_F(Configuration, TheVersionTextsMapToJNIVersions) {
  struct Case {
    const char* element;
    int version;
  };
  const Case cases[] = {
      {"", kJNIVersion1_4},
      {"<Version>1.1</Version>", kJNIVersion1_1},
      {"<Version>1.2</Version>", kJNIVersion1_2},
      {"<Version>1.3</Version>", kJNIVersion1_2},
      {"<Version>1.4</Version>", kJNIVersion1_4},
      {"<Version>1.5</Version>", kJNIVersion1_5},
      {"<Version>5.0</Version>", kJNIVersion1_5},
      {"<Version>1.6</Version>", kJNIVersion1_4},
      {"<Version> 1.2</Version>", kJNIVersion1_4},  // compared exactly
      {"<Version>1.1</Version><Version>1.6</Version>", kJNIVersion1_1},
      {"<Version>1.1</Version><Version>5.0</Version>", kJNIVersion1_5},
  };
  for (const Case& c : cases) {
    writeConfig(std::string("<Class>x</Class>") + c.element);
    CConfiguration configuration;
    ASSERT_EQ(1, read(configuration)) << c.element;
    EXPECT_EQ(c.version, configuration.getJavaVersion()) << c.element;
  }
}

TEST_F(Configuration, PlaceholdersAreReplacedInTheirOrderAtEveryOccurrence) {
  struct Case {
    const char* locale;
    const char* applicationHome;
    const char* arg;
    const char* expected;
  };
  const Case cases[] = {
      {"de_CH", "/apps/V", "${APPLICATION_HOME}:${APPLICATION_HOME}", "/apps/V:/apps/V"},
      {"de_CH", "/apps/V", "${APPDATA_HOME}|${LOGS_HOME}|${DEBUGGING_MODE}", "/apps/V/var|/apps/V/var/logs|Release"},
      {"de", "/apps/V", "${APPLICATION_LANGUAGE}_${APPLICATION_LANGUAGE_COUNTRY}.", "de_."},
      {"sr_Latn_RS", "/apps/V", "${APPLICATION_LANGUAGE}/${APPLICATION_LANGUAGE_COUNTRY}", "sr/Latn"},
      {"de_CH", "/apps/V", "${application_home} ${OTHER}", "${application_home} ${OTHER}"},
      // A value inserted by an earlier step is searched by the later ones.
      {"de_CH", "/apps/${APPLICATION_LANGUAGE}", "${APPLICATION_HOME}", "/apps/de"},
  };
  for (const Case& c : cases) {
    places.locale = c.locale;
    places.applicationHome = c.applicationHome;
    writeConfig(std::string("<Args><Arg>") + c.arg + "</Arg></Args>");
    CConfiguration configuration;
    ASSERT_EQ(1, read(configuration)) << c.arg;
    ASSERT_EQ(2, configuration.countArgs()) << c.arg;
    EXPECT_EQ(c.expected, args(configuration).front()) << c.arg;
  }
}

TEST_F(Configuration, ASelfContainingValueIsInsertedOnce) {
  CXString text("a${X}b${X}");
  substituePredefinedValue(&text, "${X}", "<${X}>");
  EXPECT_EQ("a<${X}>b<${X}>", utf8(text));
}

TEST_F(Configuration, TheClassPathIsAlwaysTheLastArgument) {
  writeConfig("<Class>x</Class>");
  CConfiguration withoutPath;
  ASSERT_EQ(1, read(withoutPath));
  EXPECT_EQ(std::vector<std::string>{"-Djava.class.path="}, args(withoutPath));

  // A class path given after the arguments still comes last.
  writeConfig(
      "<Args><Arg>-Xint</Arg></Args><Classpath><Path>a.jar</Path></Classpath>"
      "<Classpath><Path>b.jar</Path></Classpath>");
  CConfiguration withPath;
  ASSERT_EQ(1, read(withPath));
  EXPECT_EQ((std::vector<std::string>{"-Xint", "-Djava.class.path=a.jar:b.jar"}), args(withPath));
}

TEST_F(Configuration, ElementsOutsideTheNamespaceOrOfOtherNamesAreSkipped) {
  writeConfig(
      "<args><Arg>-Dlower=case</Arg></args>"
      "<Args><Arg xmlns='urn:other'>-Dother=namespace</Arg><Arg>-Dkept=1</Arg><Note>x</Note></Args>"
      "<o:Class xmlns:o='urn:other'>com/other/Main</o:Class>"
      "<Class>com/orvan/Main</Class><Unknown>1</Unknown>");
  CConfiguration configuration;
  ASSERT_EQ(1, read(configuration));
  EXPECT_EQ((std::vector<std::string>{"-Dkept=1", "-Djava.class.path="}), args(configuration));
  EXPECT_EQ("com/orvan/Main", utf8(configuration.getClass()));
}

TEST_F(Configuration, IgnoringUnrecognizedOptionsIsOnUnlessTurnedOff) {
  struct Case {
    const char* value;
    int ignore;
  };
  const Case cases[] = {{"true", 1}, {"false", 0}, {"no", 1}, {"", 1}};
  for (const Case& c : cases) {
    writeConfig(std::string("<IgnoreUnrecognizedArgs>") + c.value + "</IgnoreUnrecognizedArgs>");
    CConfiguration configuration;
    ASSERT_EQ(1, read(configuration)) << c.value;
    EXPECT_EQ(c.ignore, configuration.ignoreUnrecognizedOptions()) << c.value;
  }
}

TEST_F(Configuration, EmptyOrBrokenFilesAreRefused) {
  const char* const refused[] = {
      "<Args></Args>",                             // no Arg: the whole configuration is invalid
      "<Args>text only</Args>",                    //
      "<Classpath/>",                              //
      "<Class>x</Class><Classpath> </Classpath>",  // refused also after good elements
  };
  for (const char* children : refused) {
    writeConfig(children);
    CConfiguration configuration;
    EXPECT_EQ(0, read(configuration)) << children;
  }

  writeConfig("");  // a document element without children
  CConfiguration empty;
  EXPECT_EQ(0, read(empty));

  std::ofstream(root.path("conf/JVMConfig.xml")) << "<JVMConfig><Class>";
  CConfiguration broken;
  EXPECT_EQ(0, read(broken));

  std::filesystem::remove(root.path("conf/JVMConfig.xml"));
  CConfiguration missing;
  EXPECT_EQ(0, read(missing));
}

TEST_F(Configuration, AnEmptyElementHasTheEmptyText) {
  writeConfig("<Class>x</Class><Class/><StartMethod>run</StartMethod><Args><Arg/></Args>");
  CConfiguration configuration;
  ASSERT_EQ(1, read(configuration));
  EXPECT_TRUE(configuration.getClass().isEmpty());
  EXPECT_EQ("run", utf8(configuration.getStartMethod()));
  EXPECT_EQ((std::vector<std::string>{"", "-Djava.class.path="}), args(configuration));
}

TEST_F(Configuration, TheCreationArgumentsFollowTheConfiguration) {
  struct Case {
    const char* elements;
    jint version;
    jboolean ignore;
  };
  const Case cases[] = {
      {"<Version>5.0</Version>", JNI_VERSION_1_4, JNI_TRUE},
      {"<Version>1.2</Version><IgnoreUnrecognizedArgs>false</IgnoreUnrecognizedArgs>", JNI_VERSION_1_2, JNI_FALSE},
      {"<Class>x</Class>", JNI_VERSION_1_4, JNI_TRUE},
  };
  for (const Case& c : cases) {
    writeConfig(std::string("<Args><Arg>-Xmx32m</Arg><Arg>-Dhome=${APPLICATION_HOME}</Arg></Args>") + c.elements);
    CConfiguration configuration;
    ASSERT_EQ(1, read(configuration)) << c.elements;
    CJNIInitArgs args;
    ASSERT_EQ(1, args.build(configuration));
    const JavaVMInitArgs* built = args.get();
    EXPECT_EQ(c.version, built->version) << c.elements;
    EXPECT_EQ(c.ignore, built->ignoreUnrecognized) << c.elements;
    ASSERT_EQ(3, built->nOptions);
    EXPECT_STREQ("-Xmx32m", built->options[0].optionString);
    EXPECT_STREQ("-Dhome=/apps/V", built->options[1].optionString);
    EXPECT_STREQ("-Djava.class.path=", built->options[2].optionString);
    for (int i = 0; i < built->nOptions; ++i) EXPECT_EQ(nullptr, built->options[i].extraInfo);
  }
}

TEST(LanguageStrings, SplitALocaleIntoLanguageAndCountry) {
  struct Case {
    const char* locale;
    const char* language;
    const char* country;
  };
  const Case cases[] = {
      {"de_CH", "de", "CH"}, {"de", "de", ""}, {"", "", ""}, {"_CH", "", "CH"}, {"en_US_POSIX", "en", "US"},
  };
  for (const Case& c : cases) {
    CXString language("old"), country("old");
    EXPECT_EQ(1, parseLanguageStringForLang(c.locale, &language));
    EXPECT_EQ(1, parseLanguageStringForCountry(c.locale, &country));
    EXPECT_EQ(c.language, utf8(language)) << c.locale;
    EXPECT_EQ(c.country, utf8(country)) << c.locale;
  }
}

}  // namespace
