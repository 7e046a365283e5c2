#include "oslSystemLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdarg>
#include <string>
#include <vector>

#include "CXString.h"
#include "TestFolder.h"
#include "runtime/oslSystemLogCalls.h"

namespace {

// What reached the fake system log.
struct tLogged {
  int priority;
  std::string format;
  std::string line;
};
std::vector<tLogged> gLogged;
std::vector<std::string> gOpened;
int gClosed = 0;

void fakeOpen(const char* identity, int option, int facility) {
  gOpened.push_back(std::string(identity) + "/" + std::to_string(option) + "/" + std::to_string(facility));
}

void fakeLog(int priority, const char* format, ...) {
  char line[2048];
  va_list arguments;
  va_start(arguments, format);
  vsnprintf(line, sizeof line, format, arguments);
  va_end(arguments);
  gLogged.push_back({priority, format, line});
}

void fakeClose() { ++gClosed; }

// The clock of the folding of repeats: it moves when a test moves it.
double gNow = 1000.0;
double fakeNow() { return gNow; }

struct tNotified {
  unsigned long notificationClass;
  std::string text;
};
std::vector<tNotified> gNotified;

void notify(unsigned long notificationClass, const CXString* text) {
  gNotified.push_back({notificationClass, text->getCharBuf()});
}

class SystemLog : public testing::Test {
 protected:
  void SetUp() override {
    static const tOslSystemLogCalls fake = {fakeOpen, fakeLog, fakeClose, fakeNow};
    oslSetSystemLogCalls(&fake);
    gLogged.clear();
    gOpened.clear();
    gNotified.clear();
    gClosed = 0;
    ASSERT_TRUE(folder.ok());
  }
  void TearDown() override {
    oslSetRepeatLimit(0);
    oslSetLogPathBase(nullptr);
    oslLogToFileDes(0xFFFF);  // not a descriptor: back to the system log
    oslInit(nullptr);
    oslSetSystemLogCalls(nullptr);
  }

  TestFolder folder;
};

TEST_F(SystemLog, EventsGoToTheSystemLogAsData) {
  ASSERT_EQ(1, oslInit(nullptr));
  ASSERT_EQ(1u, gOpened.size());
  EXPECT_EQ("velmora/" + std::to_string(LOG_CONS) + "/" + std::to_string(LOG_USER), gOpened[0]);

  CXString photos("Photos");
  EXPECT_EQ(1, oslReportEvent(koslError, 265, &photos, nullptr));
  CXString formatLike("100%s %n %x");
  EXPECT_EQ(1, oslReportEvent(koslInfo, 288, &formatLike, nullptr));
  ASSERT_EQ(2u, gLogged.size());
  EXPECT_EQ(LOG_ERR, gLogged[0].priority);
  EXPECT_EQ("%s", gLogged[0].format);
  EXPECT_EQ("Velmora Error: Could not open database Photos", gLogged[0].line);
  EXPECT_EQ("%s", gLogged[1].format);
  EXPECT_EQ("Velmora Info: 100%s %n %x", gLogged[1].line);
}

TEST_F(SystemLog, SeveritiesChooseTextLevelAndNotificationClass) {
  ASSERT_EQ(1, oslInit(notify));
  const struct {
    unsigned severity;
    const char* text;
    int level;
    unsigned long notificationClass;
  } cases[] = {
      {1, "Emergency", LOG_EMERG, 2}, {2, "Alert", LOG_ALERT, 2},      {3, "Critical", LOG_CRIT, 2},
      {4, "Error", LOG_ERR, 2},       {5, "Warning", LOG_WARNING, 1},  {6, "Notice", LOG_NOTICE, 0},
      {7, "Info", LOG_INFO, 0},       {8, "Debug Info", LOG_DEBUG, 0}, {9, "Start Info", LOG_NOTICE, 0},
      {0x304, "Error", LOG_ERR, 2},  // only the low byte counts
  };
  for (const auto& c : cases) {
    gLogged.clear();
    gNotified.clear();
    EXPECT_EQ(1, oslReportEvent(c.severity, 256, nullptr, nullptr));
    ASSERT_EQ(1u, gLogged.size());
    EXPECT_EQ(c.level, gLogged[0].priority) << c.severity;
    EXPECT_EQ(std::string("Velmora ") + c.text + ": Velmora server started", gLogged[0].line);
    ASSERT_EQ(1u, gNotified.size());
    EXPECT_EQ(c.notificationClass, gNotified[0].notificationClass) << c.severity;
    EXPECT_EQ("Velmora server started", gNotified[0].text);
  }
}

TEST_F(SystemLog, EventNumbersAndParameters) {
  ASSERT_EQ(1, oslInit(notify));
  CXString first("Photos"), second("disk full");
  oslReportEvent(koslError, 290, &first, &second);
  oslReportEvent(koslError, 999, &first, nullptr);
  oslReportEvent(koslError, 256 + 0x10000, nullptr, nullptr);  // compared as a 16-bit number
  oslReportEvent(koslError, 264, nullptr, nullptr);            // a missing parameter is empty
  CXString longParam(std::string(300, 'p').c_str());
  oslReportEvent(koslError, 286, &longParam, nullptr);  // whole, however long
  ASSERT_EQ(5u, gNotified.size());
  EXPECT_EQ("Backup of Photos failed: disk full", gNotified[0].text);
  EXPECT_EQ("Unknown Event", gNotified[1].text);
  EXPECT_EQ("Velmora server started", gNotified[2].text);
  EXPECT_EQ("Database  opened", gNotified[3].text);
  EXPECT_EQ(std::string(300, 'p'), gNotified[4].text);
  // What a caller tells its user is the line the log has.
  const struct {
    int event;
    CXString* first;
    CXString* second;
    size_t notified;
  } formatted[] = {{290, &first, &second, 0}, {999, &first, nullptr, 1}, {264, nullptr, nullptr, 3}};
  for (const auto& c : formatted) {
    CXString text;
    EXPECT_EQ(1, oslFormatEvent(c.event, c.first, c.second, &text));
    EXPECT_EQ(gNotified[c.notified].text, text.getUTF8String()) << c.event;
  }
  EXPECT_EQ(0, oslFormatEvent(290, &first, &second, nullptr));
  EXPECT_EQ(5u, gNotified.size());
}

TEST_F(SystemLog, ALogFileTakesTheLinesInstead) {
  ASSERT_EQ(1, oslInit(nullptr));
  const std::string file = folder.path("events.log");
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(1, oslLogToFileDes(unsigned(fd)));
  EXPECT_EQ(1, gClosed);  // the system log is closed
  CXString photos("Photos");
  oslReportEvent(koslError, 265, &photos, nullptr);
  oslReportEvent(koslWarning, 284, &photos, nullptr);
  EXPECT_TRUE(gLogged.empty());
  EXPECT_EQ("Error: Could not open database Photos\nWarning: Photos\n", TestFolder::read(file));

  EXPECT_EQ(0, oslLogToFileDes(0xFFFF));
  ASSERT_EQ(2u, gOpened.size());  // reopened
  oslReportEvent(koslNotice, 256, nullptr, nullptr);
  EXPECT_EQ(1u, gLogged.size());
}

// A log file set by its descriptor, as the server sets its own.
class SystemLogFile : public SystemLog {
 protected:
  void SetUp() override {
    SystemLog::SetUp();
    file = folder.path("events.log");
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(1, oslLogToFileDes(unsigned(fd)));
  }
  static void report(unsigned severity, const std::string& text) {
    CXString param(text.c_str());
    oslReportEvent(severity, 286, &param, nullptr);
  }
  std::vector<std::string> lines() const {
    std::vector<std::string> found;
    const std::string text = TestFolder::read(file);
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      found.push_back(text.substr(start, end - start));
    }
    return found;
  }

  std::string file;
};

// The parameters are written whole: a source path of a deep tree or a long
// catalog path is never cut in the middle.
TEST_F(SystemLogFile, ALongLineIsWrittenWhole) {
  const std::string path = "Core/VlDBEngine/src/storage/" + std::string(6000, 'd') + "/CPhysicalFile.cpp";
  report(koslError, "Error at " + path + " (28)");
  EXPECT_EQ(std::vector<std::string>{"Error: Error at " + path + " (28)"}, lines());
}

// A flood of one message, its numbers changing, writes the limit's lines
// and then one line with the count of the rest once it pauses; a message
// of another text or severity is written as ever meanwhile.
TEST_F(SystemLogFile, RepeatsBeyondTheLimitAreWrittenAsOneCountedLine) {
  ASSERT_EQ(1, oslSetRepeatLimit(3));
  for (int repeat = 0; repeat < 179459; ++repeat) {
    report(koslError, "too many files (" + std::to_string(4090 + repeat % 7) + ")");
    if (repeat == 100) report(koslWarning, "too many files (4090)");
    gNow += 0.0003;  // about 54 s in all, never pausing
  }
  report(koslNotice, "other");
  gNow += 1.0;
  report(koslNotice, "later");
  const std::vector<std::string> expected = {
      "Error: too many files (4090)",
      "Error: too many files (4091)",
      "Error: too many files (4092)",
      "Warning: too many files (4090)",
      "Notice: other",
      "Error: too many files (4092) (repeated 179,456 times in the last 54 s)",
      "Notice: later",
  };
  EXPECT_EQ(expected, lines());
}

// A flood that goes on writes its count every minute; one that ends with
// the process, or with the destination, has its count written then. Each
// new second after a pause allows the limit's lines again.
TEST_F(SystemLogFile, CountsAreWrittenEveryMinuteAndWhenTheDestinationChanges) {
  ASSERT_EQ(1, oslSetRepeatLimit(1));
  for (int repeat = 0; repeat < 1300; ++repeat) {
    report(koslError, "flood");
    gNow += 0.125;
  }
  ASSERT_EQ(3u, lines().size()) << TestFolder::read(file);
  EXPECT_EQ("Error: flood", lines()[0]);
  EXPECT_EQ("Error: flood (repeated 481 times in the last 60 s)", lines()[1]);
  EXPECT_EQ("Error: flood (repeated 481 times in the last 60 s)", lines()[2]);
  oslLogToFileDes(0xFFFF);
  ASSERT_EQ(4u, lines().size());
  EXPECT_EQ("Error: flood (repeated 337 times in the last 42 s)", lines()[3]);

  gNow += 2.0;
  oslReportEvent(koslNotice, 256, nullptr, nullptr);
  oslReportEvent(koslNotice, 256, nullptr, nullptr);
  ASSERT_EQ(1u, gLogged.size());
  EXPECT_EQ("Velmora Notice: Velmora server started", gLogged[0].line);
  ASSERT_EQ(1, oslExit());
  ASSERT_EQ(2u, gLogged.size());
  EXPECT_EQ("Velmora Notice: Velmora server started (repeated 1 time in the last 1 s)", gLogged[1].line);
}

// At its size the file becomes ".1", the earlier ones move along and the
// oldest past the kept count goes: the lines on disk stay within the bound
// and the newest are kept, whole.
TEST_F(SystemLogFile, TheFileRotatesAtItsSizeKeepingTheLastFiles) {
  ASSERT_EQ(1, oslSetLogFileRotation(file.c_str(), 1000, 2));
  for (int line = 0; line < 500; ++line) report(koslInfo, "line " + std::to_string(line) + " " + std::string(80, 'x'));
  struct stat status = {};
  for (const std::string& name : {file, file + ".1", file + ".2"}) {
    ASSERT_EQ(0, stat(name.c_str(), &status)) << name;
    EXPECT_LT(status.st_size, 1000 + 100) << name;
    EXPECT_EQ(0600u, status.st_mode & 0777) << name;
  }
  EXPECT_NE(0, stat((file + ".3").c_str(), &status));
  const std::string rotated = TestFolder::read(file + ".1");
  ASSERT_FALSE(rotated.empty());
  EXPECT_EQ('\n', rotated.back());
  EXPECT_EQ("Info: line 499 " + std::string(80, 'x'), lines().back());
  EXPECT_EQ(0u, TestFolder::read(file + ".2").find("Info: line "));
}

// Paths in the application folder are written relative to it.
TEST_F(SystemLogFile, PathsInsideThePathBaseAreWrittenRelativeToIt) {
  ASSERT_EQ(1, oslSetLogPathBase("/srv/velmora"));
  report(koslError, "/srv/velmora/catalogs/A.vkf and /srv/velmora/catalogs/B.vkf, not /srv/velmoraX/C.vkf");
  EXPECT_EQ(std::vector<std::string>{"Error: catalogs/A.vkf and catalogs/B.vkf, not /srv/velmoraX/C.vkf"}, lines());
}

}  // namespace
