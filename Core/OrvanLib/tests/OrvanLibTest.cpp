#include "OrvanLib.h"

#include <gtest/gtest.h>

#include <array>
#include <clocale>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "ChildProcess.h"
#include "ComponentTestSupport.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "dlgDialogs.h"
#include "jpegTransform.h"
#include "ofiFiles.h"
#include "platform/cryptLibrary.h"
#include "platform/expatLibrary.h"
#include "platform/imaging/ffmpegLibraries.h"
#include "platform/imaging/freetypeLibrary.h"
#include "platform/imaging/libjpegLibrary.h"
#include "platform/imaging/libpngLibrary.h"
#include "platform/imaging/littleCmsLibrary.h"
#include "platform/osPamAuthentication.h"
#include "platform/osProcessLocale.h"
#include "platform/uuidLibrary.h"
#include "runtime/OrvanLibServices.h"

namespace {

constexpr unsigned kStandInFailure = 1003;
constexpr unsigned kBadArgument = 2001;
constexpr size_t kPathBufferSize = 1024;
// With its terminator this takes 23 bytes, which leaves 1001 of the 1024 for the application's
// folder.
constexpr char kLibraryFromAppFolder[] = "/../lib/libOrvanLib.so";

const std::vector<std::string> kStartOrder = {"cthInit", "ommInit",     "ofiInit", "uiuInit", "umsInit",
                                              "oslInit", "xStringInit", "regInit", "comInit"};
// Not simply the start order reversed: oiuExit and CLocaleDescriptor::exitModule have no start
// entry, and ofiExit runs before uiuExit although ofiInit also runs before uiuInit.
const std::vector<std::string> kStopOrder = {"comExit",     "regExit", "oiuExit", "CLocaleDescriptor::exitModule",
                                             "xStringExit", "oslExit", "umsExit", "ofiExit",
                                             "uiuExit",     "ommExit", "cthExit"};

// ---- Stand-ins for the library's services: entry I of each list keeps the
// name of the library's own entry I and records its call in g_calls.

std::vector<std::string> g_calls;
// The application path each start entry was given, in call order. takeCalls leaves this list
// alone, so it grows over repeated starts.
std::vector<std::string> g_appPaths;
// The start entry that fails, raising error 1003; -1 for none.
int g_failingStart = -1;

// The service lists hold plain function pointers, which cannot carry an index. Making the index a
// template argument gives every entry a function of its own that knows its place.
template <size_t I>
int recordStart(const char* appPath) {
  g_calls.push_back(orvanLibServices().starts[I].name);
  g_appPaths.push_back(appPath);
  return int(I) == g_failingStart ? uerNoError(kStandInFailure) : 1;
}

template <size_t I>
void recordStop() {
  g_calls.push_back(orvanLibServices().stops[I].name);
}

// Upper limit on list entries, needed because the recorders are made at compile time, before the
// list sizes are known. The 9 starts and 11 stops expected above fit. Recorders beyond a list's
// end are made but never installed, as they would index past it.
constexpr size_t kMostServices = 16;

template <size_t... I>
constexpr std::pair<std::array<int (*)(const char*), sizeof...(I)>, std::array<void (*)(), sizeof...(I)>> recorders(
    std::index_sequence<I...>) {
  return {{recordStart<I>...}, {recordStop<I>...}};
}

// Makes the library's start and stop call the stand-ins for the length of
// a scope.
class StandInServices {
 public:
  StandInServices() {
    const auto [startRecorders, stopRecorders] = recorders(std::make_index_sequence<kMostServices>());
    const tOrvanLibServices& own = orvanLibServices();
    // A list that outgrows the recorders fails here, and the loops below still stay inside the
    // arrays.
    EXPECT_LE(own.starts.size(), kMostServices);
    EXPECT_LE(own.stops.size(), kMostServices);
    for (size_t i = 0; i < own.starts.size() && i < kMostServices; ++i) {
      starts_.push_back({own.starts[i].name, startRecorders[i]});
    }
    for (size_t i = 0; i < own.stops.size() && i < kMostServices; ++i) {
      stops_.push_back({own.stops[i].name, stopRecorders[i]});
    }
    // Filled in only after both vectors are complete, so that the services cover every entry.
    services_ = {starts_, stops_};
    orvanLibUseServices(&services_);
  }
  // Null puts the library's own services back.
  ~StandInServices() { orvanLibUseServices(nullptr); }
  StandInServices(const StandInServices&) = delete;
  StandInServices& operator=(const StandInServices&) = delete;

  // The calls recorded so far, which are then forgotten.
  static std::vector<std::string> takeCalls() { return std::exchange(g_calls, {}); }

 private:
  std::vector<tOrvanLibStart> starts_;
  std::vector<tOrvanLibStop> stops_;
  tOrvanLibServices services_;
};

TEST(LibraryStart, StartsAndStopsTheServicesInTheirOrdersOnce) {
  inChildProcess([] {
    StandInServices services;
    OrvanLib_exit();
    EXPECT_TRUE(services.takeCalls().empty()) << "a stop without a start does nothing";

    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round == 0 ? "first start" : "start after a stop");
      EXPECT_EQ(1, OrvanLib_init("/opt/app/bin/tool"));
      EXPECT_EQ(kStartOrder, services.takeCalls());
      EXPECT_EQ(1, OrvanLib_init("/opt/app/bin/tool"));
      EXPECT_TRUE(services.takeCalls().empty()) << "a second start does no work";
      OrvanLib_exit();
      EXPECT_EQ(kStopOrder, services.takeCalls());
      OrvanLib_exit();
      EXPECT_TRUE(services.takeCalls().empty());
    }
    // Only the two starts that did work passed the path on: 2 x 9 = 18 entries. The repeated
    // starts add none.
    EXPECT_EQ(std::vector<std::string>(2 * kStartOrder.size(), "/opt/app/bin/tool"), g_appPaths);
  });
}

TEST(LibraryStart, AFailingServiceStopsTheStartWhichStillCountsAsAStart) {
  inChildProcess([] {
    StandInServices services;
    for (size_t failing = 0; failing < kStartOrder.size(); ++failing) {
      SCOPED_TRACE(kStartOrder[failing]);
      g_failingStart = int(failing);
      EXPECT_EQ(0, OrvanLib_init("/opt/app/bin/tool"));
      EXPECT_EQ(kStandInFailure, takeError()) << "the failing service's error stays pending";
      // The failing entry itself is still called, hence the + 1: with failing = 2 the log is
      // cthInit, ommInit, ofiInit.
      EXPECT_EQ(std::vector<std::string>(kStartOrder.begin(), kStartOrder.begin() + failing + 1), services.takeCalls());
      EXPECT_EQ(1, OrvanLib_init("/opt/app/bin/tool"));
      EXPECT_TRUE(services.takeCalls().empty()) << "a start after a failed one does no work";
      // The failed start still counts, so without this stop the next round's start would do no
      // work and return 1.
      OrvanLib_exit();
      EXPECT_EQ(kStopOrder, services.takeCalls()) << "every service stops, also those never started";
    }
  });
}

TEST(LibraryStart, AnApplicationPathTooLongForTheLibraryPathFailsBeforeAnyService) {
  inChildProcess([] {
    StandInServices services;
    // The folder part is 1025 characters long, more than the 1001 that fit.
    const std::string appPath = "/" + std::string(kPathBufferSize, 'a') + "/tool";
    EXPECT_EQ(0, OrvanLib_init(appPath.c_str()));
    EXPECT_EQ(kBadArgument, takeError());
    EXPECT_TRUE(services.takeCalls().empty());
    EXPECT_EQ(1, OrvanLib_init(appPath.c_str()));
    OrvanLib_exit();
    EXPECT_EQ(kStopOrder, services.takeCalls());
  });
}

// Lays out an application folder with the checkout's configuration in
// `root`; the path of a program in its bin folder.
std::string makeApplicationFolder(TestFolder& root) {
  // Only the folder is made. The program itself need not exist, since the tests use nothing but
  // its path.
  root.makeFolder("bin");
  std::filesystem::copy(std::string(VELMORA_SOURCE_DIR) + "/conf", root.path("conf"), std::filesystem::copy_options::recursive);
  return root.path("bin/tool");
}

TEST(LibraryStart, TheLibraryStartsItsOwnServicesInAnApplicationFolder) {
  TestFolder root;
  const std::string appPath = makeApplicationFolder(root);
  inChildProcess([&] {
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round == 0 ? "first start" : "start after a stop");
      ASSERT_EQ(1, OrvanLib_init(appPath.c_str()));
      EXPECT_EQ(root.resolvedRoot() + "/bin", ofiGetAppPath());
      // A null name only asks for the current locale. Its language depends on the environment, so
      // just the encoding is checked.
      const std::string locale = setlocale(LC_ALL, nullptr);
      EXPECT_NE(std::string::npos, locale.find("UTF-8")) << locale;
      OrvanLib_exit();
    }
  });
}

// Whether the process has one of the libraries `names` mapped.
bool mapsOneOf(const std::vector<std::string>& names) {
  // Each line for a mapped file ends in its path. The names are searched as substrings, so
  // "/libjpeg.so" also finds a file with a version suffix, while the slash ties the match to the
  // start of the file name.
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    for (const std::string& name : names) {
      if (line.find(name) != std::string::npos) return true;
    }
  }
  return false;
}

// Libraries loaded on first use, and a first use of each.
struct tLoadedOnFirstUse {
  const char* what;
  std::vector<std::string> names;
  std::function<void()> firstUse;
};

// The image, XML and UUID libraries come first: the font library pulls in
// libpng. The movie libraries come last: they pull in the font library.
const tLoadedOnFirstUse kLoadedOnFirstUse[] = {
    {"JPEG", {"/libjpeg.so"}, [] { ASSERT_NE(nullptr, jpegCalls(nullptr)); }},
    {"PNG", {"/libpng16.so"}, [] { ASSERT_NE(nullptr, pngCalls(nullptr)); }},
    {"XML", {"/libexpat.so"}, [] { ASSERT_NE(nullptr, expatCalls(nullptr)); }},
    {"UUID", {"/libuuid.so"}, [] { ASSERT_NE(nullptr, uuidCalls(nullptr)); }},
    {"font", {"/libfreetype.so"}, [] { ASSERT_NE(nullptr, freetypeCalls(nullptr)); }},
    {"PAM",
     {"/libpam.so"},
     [] { EXPECT_EQ(0, osPamAuthenticate("velmora-no-such-service", "/nonexistent-pam-folder", "nobody", "")); }},
    {"JPEG transform",
     {"/libturbojpeg.so"},
     [] {
       // Data that are no JPEG are enough: the call fails with 0, but the library has to be loaded
       // by then.
       const char notJpeg[] = "not a JPEG";
       unsigned char** out = nullptr;
       EXPECT_EQ(0, jpegTransformBuffer(notJpeg, sizeof notJpeg, kjpegTransformRotate90, 0, 0, nullptr, &out));
     }},
    {"password", {"/libcrypt.so"}, [] { ASSERT_NE(nullptr, cryptCalls(nullptr)); }},
    {"colour management", {"/liblcms2.so"}, [] { ASSERT_NE(nullptr, littleCmsCalls(nullptr)); }},
    {"movie",
     {"/libavutil.so", "/libavcodec.so", "/libavformat.so", "/libswscale.so"},
     [] { ASSERT_NE(nullptr, ffmpegCalls(nullptr)); }},
};

TEST(LibraryStart, AProcessMapsNoLibraryLoadedOnFirstUseBeforeItsUse) {
  TestFolder root;
  const std::string appPath = makeApplicationFolder(root);
  inChildProcess([&] {
    ASSERT_EQ(1, OrvanLib_init(appPath.c_str()));
    OrvanLib_exit();
    // Every row is checked before any first use, because one library can bring in another. The row
    // order serves the second loop: were the font row first, it would map libpng before the PNG
    // row's own use.
    for (const tLoadedOnFirstUse& library : kLoadedOnFirstUse) EXPECT_FALSE(mapsOneOf(library.names)) << library.what;
    for (const tLoadedOnFirstUse& library : kLoadedOnFirstUse) {
      SCOPED_TRACE(library.what);
      library.firstUse();
      EXPECT_TRUE(mapsOneOf(library.names));
    }
  });
}

TEST(LibraryStart, TheLibraryPathIsTheLibFolderBesideTheApplicationPathsFolder) {
  TestFolder root;
  root.makeFolder("bin");
  root.makeFolder("lib");
  // An empty file will do, as it only has to exist for the path to be resolved.
  root.writeFile("lib/libOrvanLib.so", "");
  const std::string resolved = root.resolvedRoot() + "/lib/libOrvanLib.so";
  const std::pair<std::string, std::string> cases[] = {
      {"/opt/app/bin/tool", "/opt/app/bin/../lib/libOrvanLib.so"},  // nothing to resolve
      {"tool", "tool/../lib/libOrvanLib.so"},                       // no folder: all of it
      {root.path("bin/tool"), resolved},
      {root.path("bin/") + std::string(900, 'x'), resolved},  // the file name does not count
  };
  for (const auto& [appPath, expected] : cases) {
    SCOPED_TRACE(appPath);
    char path[kPathBufferSize];
    EXPECT_EQ(1, orvanLibComposeLibraryPath(appPath.c_str(), path, sizeof path));
    EXPECT_EQ(expected, path);
  }
  // Old text in the buffer shows that a refused call empties it and does not merely leave it
  // alone.
  char path[kPathBufferSize] = "old";
  EXPECT_EQ(0, orvanLibComposeLibraryPath(nullptr, path, sizeof path));
  EXPECT_STREQ("", path);
}

TEST(LibraryStart, TheLibraryPathFitsItsBufferOrIsRefusedWhateverTheApplicationPath) {
  const size_t longestFolder = kPathBufferSize - sizeof kLibraryFromAppFolder;
  std::mt19937 random(19);
  // The edge on both sides: a folder of 1001 characters fills the buffer exactly (1001 + 22 +
  // terminator = 1024), and one of 1002 is refused.
  std::vector<std::string> appPaths = {"/" + std::string(longestFolder - 1, 'a') + "/tool",
                                       "/" + std::string(longestFolder, 'a') + "/tool", "", "/", "//"};
  for (int i = 0; i < 2000; ++i) {
    std::string appPath(random() % 3000, 'a');
    // Draws from 'a', '/' and '.', which gives doubled slashes, dot folders and names without a
    // slash. The fixed seed repeats the same paths on every run.
    for (char& c : appPath) c = "a/."[random() % 3];
    appPaths.push_back(appPath);
  }
  for (const std::string& appPath : appPaths) {
    SCOPED_TRACE(appPath.size());
    // Exactly as large as the buffer, so that a write past it is caught.
    std::vector<char> buffer(kPathBufferSize, 'z');
    const size_t slash = appPath.rfind('/');
    // The folder is all that precedes the last slash, or the whole path if there is none: "//"
    // gives 1, "/" gives 0.
    const size_t folder = slash == std::string::npos ? appPath.size() : slash;
    const int fits = orvanLibComposeLibraryPath(appPath.c_str(), buffer.data(), buffer.size());
    EXPECT_EQ(folder <= longestFolder, fits == 1);
    // The buffer was filled with 'z', so a missing terminator gives a length of 1024 and fails the
    // next check, without reading past the end.
    const std::string path(buffer.data(), strnlen(buffer.data(), buffer.size()));
    ASSERT_LT(path.size(), buffer.size()) << "the path is terminated inside the buffer";
    if (fits) {
      EXPECT_TRUE(path.ends_with("libOrvanLib.so")) << path;
    } else {
      EXPECT_TRUE(path.empty());
    }
  }
}

// The first non-empty value of LC_ALL, LC_CTYPE and LANG wins, and en_US stands in when there is
// none. Its encoding is replaced and a modifier kept: de_DE.ISO-8859-15@euro becomes
// de_DE.UTF-8@euro.
TEST(LibraryStart, TheCLocaleIsTheEnvironmentsLanguageInUTF8) {
  struct tCase {
    const char* lcAll;
    const char* lcCtype;
    const char* lang;
    const char* expected;
  };
  const tCase cases[] = {
      {nullptr, nullptr, nullptr, "en_US.UTF-8"},
      {"", "", "", "en_US.UTF-8"},
      {nullptr, nullptr, "de_DE.ISO-8859-1", "de_DE.UTF-8"},
      {nullptr, "fr_FR", "de_DE", "fr_FR.UTF-8"},
      {"ja_JP.eucJP", "fr_FR", "de_DE", "ja_JP.UTF-8"},
      {nullptr, nullptr, "sr_RS@latin", "sr_RS.UTF-8@latin"},
      {nullptr, nullptr, "de_DE.ISO-8859-15@euro", "de_DE.UTF-8@euro"},
      {nullptr, nullptr, "C", "C.UTF-8"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(c.expected, osUTF8LocaleName(c.lcAll, c.lcCtype, c.lang));
  }
}

TEST(LibraryStart, ALocaleTheSystemLacksFallsBackToCInUTF8) {
  inChildProcess([] {
    setenv("LC_ALL", "xx_NOWHERE", 1);
    // False reports that the wanted locale was not available, yet the process still ends up with a
    // UTF-8 one.
    EXPECT_FALSE(osSetUTF8Locale());
    EXPECT_STREQ("C.UTF-8", setlocale(LC_ALL, nullptr));
  });
}

TEST(Dialogs, ShowNothingAndAnswerTheOfferedDefault) {
  // -1 is among the answers to show that the default comes back as given, even when it is no
  // button-like number.
  for (int answer : {0, 1, 2, -1}) {
    EXPECT_EQ(answer, dlgShowDialog(0, nullptr, answer, nullptr));
    EXPECT_EQ(answer, dlgShowDialog2(0, nullptr, answer, nullptr, nullptr));
    EXPECT_EQ(answer, dlgShowDialog3(0, nullptr, answer, nullptr, nullptr, nullptr));
    EXPECT_EQ(answer, dlgShowDialog_hlp(0, nullptr, answer, nullptr, nullptr));
  }
  dlgShowWarning(nullptr, 1);
  dlgMessageBox(nullptr, nullptr);
  dlgMessageBox2(nullptr, nullptr, 0);
  EXPECT_EQ(0, dlgIsVisible());
}

}  // namespace
