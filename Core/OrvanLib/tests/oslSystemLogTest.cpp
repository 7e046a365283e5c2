#include "oslSystemLog.h"

#include <fcntl.h>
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
    static const tOslSystemLogCalls fake = {fakeOpen, fakeLog, fakeClose};
    oslSetSystemLogCalls(&fake);
    gLogged.clear();
    gOpened.clear();
    gNotified.clear();
    gClosed = 0;
    ASSERT_TRUE(folder.ok());
  }
  void TearDown() override {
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
  oslReportEvent(koslError, 286, &longParam, nullptr);
  ASSERT_EQ(5u, gNotified.size());
  EXPECT_EQ("Backup of Photos failed: disk full", gNotified[0].text);
  EXPECT_EQ("Unknown Event", gNotified[1].text);
  EXPECT_EQ("Velmora server started", gNotified[2].text);
  EXPECT_EQ("Database  opened", gNotified[3].text);
  EXPECT_EQ(std::string(255, 'p'), gNotified[4].text);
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

}  // namespace
