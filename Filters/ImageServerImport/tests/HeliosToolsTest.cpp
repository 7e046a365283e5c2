// The OPI-server tool runner (HeliosTools.h): the layout tool's argument
// vector, the splitting of extra parameters, its time limit setting, and
// finding and running tools that the tests write into a private
// installation folder, which a HELIOSInstallPath file of theirs names
// through the base library's record of the machine's fixed places.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "HeliosTools.h"
#include "MemoryOptions.h"
#include "TestErrors.h"
#include "TestFolder.h"
#include "ThreadTestSupport.h"
#include "platform/osFileSharingPlatform.h"

namespace {

std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> arguments;
  parseParameters(text, &arguments);
  return arguments;
}

// The value behind the "-o" whose value starts with `key`, "" when none.
std::string option(const std::vector<std::string>& arguments, const std::string& key) {
  // Starts at 1, behind the tool's own path, and stops one early so that the value behind an `-o`
  // always exists. The first match wins.
  for (size_t i = 1; i + 1 < arguments.size(); ++i) {
    if (arguments[i] == "-o" && arguments[i + 1].compare(0, key.size(), key) == 0) return arguments[i + 1];
  }
  return "";
}

// The base record that the tests change in a few fields. The two resolutions differ, so an
// expected 300.5 shows that the horizontal one was used.
tImageInfo raster() {
  tImageInfo info;
  info.imageType = 14;
  info.colorSpace = kheliosRGB;
  info.xResolution = 300.5;
  info.yResolution = 72;
  info.quality = 75;
  info.pageNumber = 1;
  return info;
}

TEST(HeliosTools, SplittingParameters) {
  // Quotes group words and are dropped, but only where they open a parameter: the apostrophe
  // within `it's` stays an ordinary character.
  EXPECT_EQ((std::vector<std::string>{"-a", "b c", "it's", "d"}), split(" -a\t\"b c\"\r\nit's  'd"));
  // A quote that is never closed runs to the end of the text.
  EXPECT_EQ((std::vector<std::string>{"x", "rest of it"}), split("x \"rest of it"));
  // An empty pair of quotes is a parameter of its own, not nothing.
  EXPECT_EQ((std::vector<std::string>{"", "y"}), split("'' y"));
  EXPECT_TRUE(split(" \n\t").empty());
}

TEST(HeliosTools, LayoutArguments) {
  const std::vector<std::string> plain =
      layoutArguments("/t/layout", "/in.tif", false, raster(), CXString(), 0, "/out");
  // The tool's path, 25 options of two arguments each at 1 to 50, then `-l`, the source and the
  // output: 1 + 50 + 3 = 54. Adding or removing an option shifts the positions checked below.
  ASSERT_EQ(54u, plain.size());
  EXPECT_EQ("/t/layout", plain[0]);
  EXPECT_EQ("ForceMatch=false", plain[2]);
  EXPECT_EQ("LayoutLabel=0", plain[6]);
  EXPECT_EQ("PrintResolution=300.500000", plain[8]);
  EXPECT_EQ("MinLayoutSize=0", plain[10]);
  EXPECT_EQ("SpotToProcess=false", plain[12]);
  EXPECT_EQ("ScreenResolution=0.0", plain[14]);
  EXPECT_EQ("Attributes=AntiAlias=true,PageNumber=1", plain[16]);
  EXPECT_EQ("RasterImageType=\"8BPS\"", plain[18]);
  EXPECT_EQ("RasterImageExt=\"3.0\"", plain[20]);
  EXPECT_EQ("PrintColor=RGB", plain[22]);
  EXPECT_EQ("CompressPrint=None", plain[24]);
  EXPECT_EQ("cropBottom=0.000000", plain[50]);
  EXPECT_EQ((std::vector<std::string>{"-l", "/in.tif", "{unix,native,8BIM,8BPS,3.0}/out"}),
            std::vector<std::string>(plain.end() - 3, plain.end()));

  tImageInfo pixels = raster();
  pixels.usePixelSize = 1;
  pixels.quality = 101;
  const std::vector<std::string> square = layoutArguments("l", "s", false, pixels, CXString(), 1, "o");
  // With pixel sizes in use, xPix and yPix stand at 8 and 10, where the plain vector has
  // PrintResolution and MinLayoutSize. raster() sets no rows, which gives 800; the 128 rows set
  // below give 128 for both.
  EXPECT_EQ("xPix=800", square[8]);
  EXPECT_EQ("yPix=800", square[10]);
  // A quality of 101 and, further down, one of 0 both come out as 75.
  EXPECT_EQ("CompressQuality=75", option(square, "CompressQuality"));
  // Follows from the 1 passed before the output name; the other calls pass 0.
  EXPECT_EQ("Fast=true", option(square, "Fast"));
  pixels.rows = 128;
  pixels.quality = 0;
  const std::vector<std::string> tall = layoutArguments("l", "s", false, pixels, CXString(), 0, "o");
  EXPECT_EQ("xPix=128", tall[8]);
  EXPECT_EQ("yPix=128", tall[10]);
  EXPECT_EQ("CompressQuality=75", option(tall, "CompressQuality"));

  // The `true` marks the source as a PDF: spot colours are converted, and the screen resolution is
  // the image's instead of 0.0.
  const std::vector<std::string> pdf = layoutArguments("l", "s.pdf", true, raster(), CXString(), 0, "o");
  EXPECT_EQ("SpotToProcess=true", option(pdf, "SpotToProcess"));
  EXPECT_EQ("ScreenResolution=300.500000", option(pdf, "ScreenResolution"));

  tImageInfo dcs = raster();
  // Type 4 is written as EPSF with the extension DCS2, and the option names start with Eps instead
  // of Raster.
  dcs.imageType = 4;
  dcs.includeProfile = 1;
  std::snprintf(dcs.profilePath, sizeof dcs.profilePath, "%s", "/p/rgb.icc");
  const std::vector<std::string> eps = layoutArguments("l", "s", false, dcs, CXString(), 0, "/o.eps");
  EXPECT_EQ("EpsImageType=\"EPSF\"", option(eps, "EpsImageType"));
  EXPECT_EQ("EpsImageExt=\"DCS2\"", option(eps, "EpsImageExt"));
  // The profile is listed under the colour space that raster() sets, and including it also turns
  // ForceMatch on.
  EXPECT_EQ("ProfilePaths=RGB=/p/rgb.icc", option(eps, "ProfilePaths"));
  EXPECT_EQ("ForceMatch=true", option(eps, "ForceMatch"));
  EXPECT_EQ("ScreenResolution=300.500000", option(eps, "ScreenResolution"));
  EXPECT_EQ("{unix,native,8BIM,EPSF,DCS2}/o.eps", eps.back());

  const std::vector<std::string> extra = layoutArguments("l", "s", false, raster(), CXString("-x 'a b' c"), 0, "o");
  // Three extra parameters on top of the 54. They go in behind the last option at 50, which moves
  // `-l` from 51 to 54.
  ASSERT_EQ(57u, extra.size());
  EXPECT_EQ("cropBottom=0.000000", extra[50]);
  EXPECT_EQ((std::vector<std::string>{"-x", "a b", "c", "-l"}),
            std::vector<std::string>(extra.begin() + 51, extra.begin() + 55));
  // Extra parameters that would make the vector too long are left out.
  std::string many;
  for (int i = 0; i < 460; ++i) many += "p ";
  // All 460 would make 514 arguments. They are dropped as a whole, not cut to what fits, so the
  // plain 54 remain.
  EXPECT_EQ(54u, layoutArguments("l", "s", false, raster(), CXString(many.c_str()), 0, "o").size());
}

TEST(HeliosTools, TheTimeLimitSetting) {
  const struct {
    const char* what;
    bool set;
    int seconds;
    std::chrono::milliseconds limit;
  } cases[] = {
      {"no value", false, 0, std::chrono::seconds(300)},
      {"two seconds", true, 2, std::chrono::seconds(2)},
      {"zero", true, 0, std::chrono::seconds(300)},
      {"negative", true, -5, std::chrono::seconds(300)},
  };
  // Only a positive setting counts; unset, zero and negative ones give the default of 300 seconds,
  // as does a null options pointer below.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CMemoryOptions options;
    if (c.set) options.setOptionIntegerValue(oidHeliosToolTimeLimit, c.seconds);
    EXPECT_EQ(c.limit, heliosToolTimeLimit(&options));
  }
  EXPECT_EQ(kHeliosToolTimeLimit, heliosToolTimeLimit(nullptr));
}

// Tools written into the "bin" folder of a private installation folder
// that the machine's HELIOSInstallPath file, one of the test's, names.
class HeliosToolRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.ok());
    // The record is shared by the whole process, so it is saved before the change below and put
    // back by TearDown; later tests would otherwise go on looking in this folder.
    m_platform = osFileSharingPlatform();
    folder.makeFolder("helios");
    folder.makeFolder("helios/bin");
    // The file holds one line, the installation folder, and the tools are looked for in the `bin`
    // folder below it.
    osFileSharingPlatform().heliosInstallPathFile = folder.writeFile("HELIOSInstallPath", folder.path("helios") + "\n");
  }
  void TearDown() override { osFileSharingPlatform() = m_platform; }

  // Writes a shell script as the named tool and returns its path. Tests call it again with the
  // same name to replace the tool or its mode.
  std::string tool(const std::string& name, const std::string& script, mode_t mode = 0755) {
    return folder.writeFile("helios/bin/" + name, "#!/bin/sh\n" + script, mode);
  }
  std::string readAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

  TestFolder folder;
  const std::chrono::milliseconds kLimit = kHeliosToolTimeLimit;

 private:
  tFileSharingPlatform m_platform;
};

// PATH, PWD and the working folder of the test, for the time of one test.
class CPlantedSearchPlaces {
 public:
  explicit CPlantedSearchPlaces(const std::string& folder) {
    const char* path = std::getenv("PATH");
    const char* working = std::getenv("PWD");
    // Copied before the setenv calls, which may invalidate the pointers that getenv returned.
    m_path = path ? path : "";
    m_pwd = working ? working : "";
    // Remembers whether PWD existed, so that the destructor can remove it again instead of leaving
    // it empty.
    m_hadPwd = working != nullptr;
    char current[PATH_MAX];
    m_current = getcwd(current, sizeof current) ? current : "/";
    // The planted folders come first, so a search along PATH would meet them before anything else.
    // The old value stays behind them, as the scripts need commands such as touch.
    setenv("PATH", (folder + ":" + folder + "/bin:" + m_path).c_str(), 1);
    // chdir does not change PWD, so a lookup through the variable needs its own bait.
    setenv("PWD", folder.c_str(), 1);
    // A fatal assertion cannot be used in a constructor, so the outcome is kept for the test to
    // check through moved().
    m_moved = chdir(folder.c_str()) == 0;
  }
  ~CPlantedSearchPlaces() {
    setenv("PATH", m_path.c_str(), 1);
    if (m_hadPwd) {
      setenv("PWD", m_pwd.c_str(), 1);
    } else {
      unsetenv("PWD");
    }
    // Reported without a fatal assertion, which a destructor cannot use either.
    if (chdir(m_current.c_str()) != 0) ADD_FAILURE() << "the working folder could not be restored";
  }
  CPlantedSearchPlaces(const CPlantedSearchPlaces&) = delete;
  CPlantedSearchPlaces& operator=(const CPlantedSearchPlaces&) = delete;

  bool moved() const { return m_moved; }

 private:
  std::string m_path, m_pwd, m_current;
  bool m_hadPwd = false;
  bool m_moved = false;
};

// Whether the process `pid` has ended: gone, or a zombie nobody reaped yet.
bool ended(const std::string& pid) {
  std::ifstream stat("/proc/" + pid + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  // The line reads `pid (name) state ...`, and the name may itself hold brackets and blanks, so
  // the last bracket is searched: in `12 (a) b) Z 1` the state is the Z behind the second one.
  const size_t name = line.rfind(')');
  return name == std::string::npos || line.compare(name + 1, 3, " Z ") == 0;
}

TEST_F(HeliosToolRuns, ToolsAlongPATHOrInTheWorkingFolderAreNeverRun) {
  folder.makeFolder("planted");
  folder.makeFolder("planted/bin");
  const std::string marker = folder.path("planted-ran");
  // One script lies directly in the planted folder and one in its `bin`; either would leave the
  // marker file if it ran.
  for (const char* place : {"planted/oiinfo", "planted/bin/oiinfo"}) {
    folder.writeFile(place, "#!/bin/sh\ntouch '" + marker + "'\necho planted\n", 0755);
  }
  const osFileSpec output(CXString(folder.path("out.txt").c_str()));
  {
    // Lives only in this block, so the environment and the working folder are restored before the
    // marker is checked.
    CPlantedSearchPlaces planted(folder.path("planted"));
    ASSERT_TRUE(planted.moved());
    osFileSpec found;
    EXPECT_FALSE(getHeliosCmdPath("oiinfo", &found)) << found.getUTF8String();
    EXPECT_FALSE(callHeliosInfo(output, kLimit)) << "the installation has no such tool";
    // From here on the installation has the tool too, and it must be the one that runs although
    // the planted ones are still in place.
    tool("oiinfo", "echo installed\n");
    EXPECT_TRUE(callHeliosInfo(output, kLimit));
    EXPECT_EQ("installed\n", readAll(folder.path("out.txt")));
  }
  EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(HeliosToolRuns, AToolPastItsTimeLimitIsStoppedWithTheProcessesItStarted) {
  const std::string sleeper = folder.path("sleeper.pid"), shell = folder.path("tool.pid");
  // The script starts a sleep in the background, notes both process numbers and waits. Stopping
  // only the shell would leave the sleep running, which the loop below would notice.
  const std::string path = tool("oiinfo", "sleep 60 &\necho $! > '" + sleeper + "'\necho $$ > '" + shell + "'\nwait\n");
  const osFileSpec output(CXString(folder.path("out.txt").c_str()));
  uerResetError();
  // One second against a sleep of sixty: the call can only come back early by stopping the tool.
  EXPECT_FALSE(callHeliosInfo(output, std::chrono::seconds(1)));
  const std::string param = pendingErrorParam();
  // Running out of time is error 15, and its parameter names the tool's path and the limit.
  EXPECT_EQ(15u, takeError());
  EXPECT_NE(std::string::npos, param.find(path)) << param;
  EXPECT_NE(std::string::npos, param.find("1 s")) << param;
  for (const std::string& file : {sleeper, shell}) {
    std::string pid = readAll(file);
    // Drops the newline that echo adds. For a file without any number find_last_not_of gives npos,
    // npos + 1 is 0 and everything is erased, so the next line reports it.
    pid.erase(pid.find_last_not_of('\n') + 1);
    ASSERT_FALSE(pid.empty()) << file;
    // Polled, as a stopped process need not be gone at once; one that is still a zombie counts as
    // ended.
    EXPECT_TRUE(eventually([&] { return ended(pid); })) << "process " << pid << " is still running";
  }
}

TEST_F(HeliosToolRuns, AToolHoldsNoneOfTheProcesssFiles) {
  const std::string held = folder.writeFile("held.txt", "kept open");
  // Beyond the first 256 descriptors as well, and without close-on-exec.
  const int low = open(held.c_str(), O_RDONLY);
  ASSERT_GE(low, 0);
  const int high = dup2(low, 300);
  ASSERT_EQ(300, high);
  // `$$` is the shell that runs the script, so ls lists the descriptors the tool itself was
  // started with, each with the file it points to.
  tool("oiinfo", "ls -l /proc/$$/fd/\n");
  const osFileSpec output(CXString(folder.path("out.txt").c_str()));
  // Kept in a variable so that both descriptors are closed before ASSERT_TRUE can leave the test.
  const bool ran = callHeliosInfo(output, kLimit);
  close(high);
  close(low);
  ASSERT_TRUE(ran);
  const std::string listing = readAll(folder.path("out.txt"));
  // Without this check an empty listing would pass the next one.
  EXPECT_NE(std::string::npos, listing.find("/dev/null")) << listing;  // the listing was made
  EXPECT_EQ(std::string::npos, listing.find(held)) << listing;
}

TEST_F(HeliosToolRuns, FindingAndRunningTheInformationTools) {
  const osFileSpec output(CXString(folder.path("out.txt").c_str()));
  EXPECT_FALSE(callHeliosInfo(output, kLimit));
  // Executable by its owner only: not a tool.
  tool("oiinfo", "echo no\n", 0700);
  // Mode 0700 has no execute bit for group and others.
  EXPECT_FALSE(isExecutableFile(folder.path("helios/bin/oiinfo").c_str()));
  EXPECT_FALSE(callHeliosInfo(output, kLimit));
  tool("oiinfo", "echo \"Manager type : Image\"; echo errors >&2\n");
  osFileSpec found;
  ASSERT_TRUE(getHeliosCmdPath("oiinfo", &found));
  EXPECT_EQ(folder.path("helios/bin/oiinfo"), found.getUTF8String());
  ASSERT_TRUE(callHeliosInfo(output, kLimit));
  // Only the standard output is in the file; the line the script sent to the error output is not.
  EXPECT_EQ("Manager type : Image\n", readAll(folder.path("out.txt")));

  // Prints the number of arguments and the first one. A count of 1 shows that the blank in the
  // path did not split it.
  tool("oiimginfo", "echo \"$#:$1\"\n");
  const osFileSpec image(CXString(folder.path("with space.tif").c_str()));
  ASSERT_TRUE(callHeliosImageInfo(image, output, kLimit));
  EXPECT_EQ("1:" + folder.path("with space.tif") + "\n", readAll(folder.path("out.txt")));
}

TEST_F(HeliosToolRuns, TheLayoutToolGetsItsArgumentsAndAWrittenSource) {
  // Writes each argument on a line of its own, so that the searches below can also check which
  // ones are neighbours.
  tool("layout", "for a in \"$@\"; do echo \"$a\"; done > \"" + folder.path("args.txt") + "\"; echo oops >&2\n");
  const osFileSpec output(CXString(folder.path("out.psd").c_str()));
  const CXString log(folder.path("log.txt").c_str());
  const CXString errors(folder.path("errors.txt").c_str());
  tImageInfo parameters = raster();
  const osFileSpec shortSource(CXString(folder.writeFile("short.tif", "II*\0").c_str()));
  EXPECT_FALSE(callHeliosLayout(shortSource, &parameters, CXString(), 0, output, &log, &errors, kLimit));
  const osFileSpec source(CXString(folder.writeFile("in.pdf", "%PDF-1.4\n").c_str()));
  // One past the last row of the image-type table, so there is no type to write; the tool must not
  // be started.
  parameters.imageType = kheliosImageTypeCount;
  EXPECT_FALSE(callHeliosLayout(source, &parameters, CXString(), 0, output, &log, &errors, kLimit));
  parameters.imageType = 14;
  ASSERT_TRUE(callHeliosLayout(source, &parameters, CXString("-v"), 0, output, &log, &errors, kLimit));
  const std::string arguments = readAll(folder.path("args.txt"));
  // The call is not told that the source is a PDF; this option shows that it found out by itself.
  EXPECT_NE(std::string::npos, arguments.find("SpotToProcess=true\n"));
  // The extra parameter stands between the last option and `-l`, as in the vector test.
  EXPECT_NE(std::string::npos, arguments.find("cropBottom=0.000000\n-v\n-l\n" + folder.path("in.pdf") + "\n"));
  EXPECT_EQ("oops\n", readAll(folder.path("errors.txt")));
  const std::string logged = readAll(folder.path("log.txt"));
  // Position 0: the log starts with the date.
  EXPECT_EQ(0u, logged.find("Date: "));
  EXPECT_NE(std::string::npos, logged.find("File: " + folder.path("in.pdf") + "\n\nStart parameter dump...\n"));
  EXPECT_NE(std::string::npos, logged.find("\n-v\n-l\n"));
  EXPECT_NE(std::string::npos, logged.find("End parameter dump...\n" + std::string(79, '=') + "\n"));
}

TEST_F(HeliosToolRuns, TheLayoutLogIsNeverReachedThroughALinkPlantedInItsPlace) {
  tool("layout", "exit 0\n");
  const osFileSpec output(CXString(folder.path("out.psd").c_str()));
  const osFileSpec source(CXString(folder.writeFile("in.pdf", "%PDF-1.4\n").c_str()));
  const std::string victim = folder.writeFile("victim.txt", "kept", 0600);
  // The log's name is now a link to the victim file, so opening it in the ordinary way would write
  // there.
  ASSERT_EQ(0, symlink(victim.c_str(), folder.path("linked.log").c_str()));
  const CXString linked(folder.path("linked.log").c_str());
  tImageInfo parameters = raster();
  // The conversion runs; only its log line is not written.
  EXPECT_TRUE(callHeliosLayout(source, &parameters, CXString(), 0, output, &linked, nullptr, kLimit));
  // The unchanged text shows that the file was neither added to nor emptied.
  EXPECT_EQ("kept", readAll(victim));
}

}  // namespace
