// The headless browser on pages the tests write: its pictures beside the
// browser's own one-shot screenshot, one browser for many pages and
// threads, a page that never ends, a browser that dies or hangs, pages that
// reach for the network, and no browser outliving its owner; and the
// process's browsers, which share out the pages.

#include "HeadlessBrowser.h"
#include "HeadlessBrowsers.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CInterfacePtr.h"
#include "IPixmap.h"
#include "TestFolder.h"
#include "TestPaths.h"
#include "comsComponentsFactory.h"

namespace headless_browser_test {

constexpr char kRed[] = "<html><body style=\"margin:0;background:#ff0000\"></body></html>";

CInterfacePtr<IPixmap> decoded(std::string bytes) {
  CInterfacePtr<IPixmap> pixmap;
  if (!bytes.empty()) createMemoryPixmapInstanceFromJPEG(bytes.data(), unsigned(bytes.size()), 0, 0, &pixmap);
  return pixmap;
}

std::vector<unsigned char> pixelsOf(IPixmap* pixmap, unsigned* width, unsigned* height) {
  unsigned bits = 0;
  if (!pixmap || pixmap->getInfo(&bits, width, height) != kcomSuccess || bits != 24) return {};
  std::vector<unsigned char> pixels(size_t(*width) * *height * 3);
  pixmap->getPixelsInRect(0, 0, *width, *height, unsigned(pixels.size()), pixels.data());
  return pixels;
}

// The pixel at the middle of a rendered picture, as 0xRRGGBB.
unsigned middleOf(const std::string& jpeg) {
  unsigned width = 0, height = 0;
  const std::vector<unsigned char> pixels = pixelsOf(decoded(jpeg), &width, &height);
  if (pixels.empty()) return 0xFFFFFFFF;
  const size_t at = (size_t(height / 2) * width + width / 2) * 3;
  return unsigned(pixels[at]) << 16 | unsigned(pixels[at + 1]) << 8 | pixels[at + 2];
}

bool near(unsigned color, unsigned expected) {
  for (int shift : {16, 8, 0}) {
    if (std::abs(int((color >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > 12) return false;
  }
  return true;
}

tBrowserLimits limits(int pageSeconds, int maxTabs = 4) {
  tBrowserLimits given;
  given.pageSeconds = pageSeconds;
  given.maxTabs = maxTabs;
  return given;
}

// Whether the process group `group` has members still, waiting for them to
// go at most `seconds`.
bool groupOutlives(pid_t group, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (kill(-group, 0) == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return kill(-group, 0) == 0;
}

// A private folder with a red page in it.
class HeadlessBrowserPages : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.ok());
    folder.writeFile("red.html", kRed);
  }
  std::string url(const std::string& file) const { return "file://" + folder.path(file); }
  // The browsers' profile folders in the private folder (the tests that
  // count them make it the temporary folder).
  size_t profiles() const {
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
      count += entry.path().filename().string().rfind("velmora-browser-", 0) == 0;
    }
    return count;
  }

  TestFolder folder;
};

// Pictures the same as the browser draws on its own: a page of blocks, text
// and a drawing, beside its one-shot screenshot at the same window size,
// made a JPEG of the same quality. The long paragraphs break into lines
// where their glyphs' widths say, so that text drawn wider or narrower
// moves every line after.
TEST_F(HeadlessBrowserPages, DrawsThePictureTheBrowserDrawsOnItsOwn) {
  std::string paragraphs;
  for (int p = 0; p < 3; ++p) {
    paragraphs += "<p>";
    for (int sentence = 0; sentence < 6; ++sentence) {
      paragraphs += "The <b>image</b> style draws each pixel of the grid as a rectangle or parallelogram. ";
    }
    paragraphs += "</p>";
  }
  folder.writeFile("page.html",
                   "<html><body style=\"margin:20px;background:#fff\"><h1>Title</h1><p>Some text in a paragraph.</p>" +
                       paragraphs +
                       "<div style=\"width:300px;height:200px;background:#0a0\"></div>"
                       "<svg width=\"200\" height=\"100\"><circle cx=\"50\" cy=\"50\" r=\"40\" fill=\"#00f\"/></svg>"
                       "</body></html>");
  CHeadlessBrowser browser(limits(30));
  std::string ours;
  ASSERT_TRUE(browser.capture(url("page.html"), &ours));

  const std::string command = std::string(CHROMIUM_PROGRAM) +
                              " --headless --disable-gpu --hide-scrollbars --no-first-run --no-sandbox"
                              " --window-size=1024,768 --user-data-dir='" +
                              folder.path("profile") + "' --screenshot='" + folder.path("own.png") + "' '" +
                              url("page.html") + "' >/dev/null 2>&1 && " + CONVERT_PROGRAM + " '" +
                              folder.path("own.png") + "' -quality 85 '" + folder.path("own.jpg") + "'";
  ASSERT_EQ(0, std::system(command.c_str()));
  unsigned width = 0, height = 0, ownWidth = 0, ownHeight = 0;
  const std::vector<unsigned char> drawn = pixelsOf(decoded(ours), &width, &height);
  const std::vector<unsigned char> own =
      pixelsOf(decoded(TestFolder::read(folder.path("own.jpg"))), &ownWidth, &ownHeight);
  ASSERT_EQ(1024u, width);
  ASSERT_EQ(768u, height);
  ASSERT_EQ(width, ownWidth);
  ASSERT_EQ(height, ownHeight);
  double difference = 0;
  for (size_t i = 0; i < drawn.size(); ++i) difference += std::abs(int(drawn[i]) - int(own[i]));
  EXPECT_LT(difference / double(drawn.size()), 2.0) << "mean difference of a colour value";
}

// One browser for every page, on several threads with fewer tabs than
// threads; pages and drawings at the window's size.
TEST_F(HeadlessBrowserPages, OneBrowserDrawsThePagesOfManyThreads) {
  folder.writeFile("blue.svg",
                   "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1024\" height=\"768\">"
                   "<rect width=\"1024\" height=\"768\" fill=\"#0000ff\"/></svg>");
  CHeadlessBrowser browser(limits(30, 2));
  EXPECT_EQ(0, browser.processId()) << "started on first use";
  constexpr int kThreads = 4, kPages = 2;
  std::vector<unsigned> middles(kThreads * kPages);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int p = 0; p < kPages; ++p) {
        std::string jpeg;
        const std::string file = (t + p) % 2 ? "blue.svg" : "red.html";
        if (browser.capture(url(file), &jpeg)) middles[t * kPages + p] = middleOf(jpeg);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    for (int p = 0; p < kPages; ++p) {
      const unsigned expected = (t + p) % 2 ? 0x0000FF : 0xFF0000;
      EXPECT_TRUE(near(middles[t * kPages + p], expected))
          << t << "/" << p << ": " << std::hex << middles[t * kPages + p];
    }
  }
  EXPECT_EQ(1u, browser.starts());
  EXPECT_NE(0, browser.processId());
}

// What a page can leave behind for the pages after it: the trace a page
// leaves on each channel, and how a later page would find it.
struct tChannel {
  const char* name;
  const char* leave;  // script of the page that leaves it
  const char* found;  // an expression, awaited, of the page that looks
};
const tChannel kChannels[] = {
    {"localStorage", "localStorage.setItem('seen', '1');", "localStorage.getItem('seen')"},
    {"sessionStorage", "sessionStorage.setItem('seen', '1');", "sessionStorage.getItem('seen')"},
    {"IndexedDB", "indexedDB.open('seen');", "(await indexedDB.databases()).some(d => d.name === 'seen')"},
    {"Cache Storage", "caches.open('seen');", "(await caches.keys()).includes('seen')"},
    {"a storage bucket", "navigator.storageBuckets.open('seen');",
     "(await navigator.storageBuckets.keys()).includes('seen')"},
    // A page read from a file gets no cookies, nor a shared worker that
    // runs (one made from a blob never starts, one from a file is
    // refused): their rows hold for a browser that gave them.
    {"cookies", "document.cookie = 'seen=1';", "document.cookie !== ''"},
    {"window.name", "window.name = 'seen';", "window.name !== ''"},
    // A page opened in a new tab counts the blank page it opened on and
    // itself.
    {"history.length", "history.pushState(null, '', '#1'); history.pushState(null, '', '#2');", "history.length > 2"},
    {"a handler of the leaving",
     "addEventListener('pagehide', () => { localStorage.setItem('left', '1'); window.name = 'left'; });",
     "localStorage.getItem('left') || window.name === 'left'"},
    {"a timer still running", "setInterval(() => localStorage.setItem('timer', '1'), 1);",
     "localStorage.getItem('timer')"},
    {"a worker still running",
     "new Worker(URL.createObjectURL(new Blob([\"setInterval(() => indexedDB.open('worker'), 1);\"])));",
     "(await indexedDB.databases()).some(d => d.name === 'worker')"},
    {"a shared worker still running",
     "new SharedWorker(URL.createObjectURL(new Blob([\"setInterval(() => indexedDB.open('shared'), 1);\"])));",
     "(await indexedDB.databases()).some(d => d.name === 'shared')"},
    {"a window it opened", "window.open('opened.html');", "localStorage.getItem('opened')"},
};
constexpr unsigned kBand = 768 / std::size(kChannels);

// The page that leaves the channel's trace, drawn red.
std::string leavingPage(const tChannel& channel) {
  return std::string("<html><body style=\"margin:0;background:#ff0000\"><script>") + channel.leave +
         "</script></body></html>";
}

// The page that looks for the traces: a band for each channel, blue where
// it finds nothing, green where it finds the trace, yellow where it cannot
// look. Its lookups are awaited, so the page holds its load back by
// loading a script again and again until the bands are drawn; and it waits
// a little first, so that whatever of a page before still runs has run.
std::string lookingPage() {
  std::string lookups;
  for (const tChannel& channel : kChannels) lookups += std::string("async () => ") + channel.found + ",\n";
  return "<html><body style=\"margin:0\"><script>\n"
         "let drawn = false;\n"
         "function holdLoad() { if (drawn) return; const s = document.createElement('script');"
         " s.src = 'hold.js'; s.async = false; document.body.appendChild(s); }\n"
         "(async () => {\n"
         "  await new Promise(done => setTimeout(done, 100));\n"
         "  for (const found of [" +
         lookups +
         "]) {\n"
         "    let color = '#ffff00';\n"
         "    try { color = (await found()) ? '#00ff00' : '#0000ff'; } catch (e) {}\n"
         "    const band = document.createElement('div');\n"
         "    band.style.height = '" +
         std::to_string(kBand) +
         "px'; band.style.background = color; document.body.appendChild(band);\n"
         "  }\n"
         "  drawn = true;\n"
         "})();\n"
         "holdLoad();\n"
         "</script></body></html>";
}

// The channels whose band in the looking page's picture is not blue.
std::string channelsFound(const std::string& jpeg) {
  unsigned width = 0, height = 0;
  const std::vector<unsigned char> pixels = pixelsOf(decoded(jpeg), &width, &height);
  if (pixels.empty()) return "no picture";
  std::string found;
  for (size_t i = 0; i < std::size(kChannels); ++i) {
    const size_t at = (size_t(i * kBand + kBand / 2) * width + width / 2) * 3;
    const unsigned color = unsigned(pixels[at]) << 16 | unsigned(pixels[at + 1]) << 8 | pixels[at + 2];
    if (!near(color, 0x0000FF)) found += std::string(found.empty() ? "" : ", ") + kChannels[i].name;
  }
  return found;
}

// The renderer processes of the browser whose process group is `group`.
std::set<pid_t> renderersOf(pid_t group) {
  std::set<pid_t> renderers;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const pid_t pid = pid_t(std::atol(entry.path().filename().c_str()));
    if (pid <= 0 || getpgid(pid) != group) continue;
    if (TestFolder::read(entry.path() / "cmdline").find("--type=renderer") != std::string::npos) renderers.insert(pid);
  }
  return renderers;
}

// A local page's tab and its renderer draw the next local page; a page
// that opened a window leaves its context to be closed, and the next page
// gets a new one.
TEST_F(HeadlessBrowserPages, ALocalPagesTabDrawsTheNextLocalPage) {
  folder.writeFile("opener.html", "<html><body style=\"margin:0;background:#ff0000\"><script>"
                                  "window.open('red.html');</script></body></html>");
  CHeadlessBrowser browser(limits(20));
  std::string jpeg;
  std::set<pid_t> seen;
  for (int page = 0; page < 4; ++page) {
    ASSERT_TRUE(browser.capture(url("red.html"), &jpeg)) << page;
    EXPECT_TRUE(near(middleOf(jpeg), 0xFF0000)) << page;
    const std::set<pid_t> now = renderersOf(browser.processId());
    seen.insert(now.begin(), now.end());
  }
  // The browser's own blank window has one, the pages' tab the other.
  EXPECT_EQ(2u, seen.size());
  ASSERT_TRUE(browser.capture(url("opener.html"), &jpeg));
  ASSERT_TRUE(browser.capture(url("red.html"), &jpeg));
  EXPECT_TRUE(near(middleOf(jpeg), 0xFF0000));
  const std::set<pid_t> now = renderersOf(browser.processId());
  EXPECT_TRUE(std::any_of(now.begin(), now.end(), [&](pid_t pid) { return !seen.count(pid); }))
      << "a new renderer for the page after the one that opened a window";
}

// Nothing a page leaves on any channel is there for the next page, whether
// its tab was kept or its context closed for what it started that lives
// on. Each channel's trace is left by a page of its own, so that no trace
// hides another's (a pagehide handler's window name reaches the next page
// only when the name changes there). The looking page first draws in a tab
// of its own to show it finds nothing there.
TEST_F(HeadlessBrowserPages, APageSeesNothingThePagesBeforeLeft) {
  for (size_t i = 0; i < std::size(kChannels); ++i) {
    folder.writeFile("leave" + std::to_string(i) + ".html", leavingPage(kChannels[i]));
  }
  folder.writeFile("look.html", lookingPage());
  folder.writeFile("hold.js", "holdLoad();");
  folder.writeFile("opened.html", "<html><body><script>setInterval(() => localStorage.setItem('opened', '1'), 1);"
                                  "</script></body></html>");
  CHeadlessBrowser browser(limits(20));
  std::string jpeg;
  ASSERT_TRUE(browser.capture(url("look.html"), &jpeg));
  EXPECT_EQ("", channelsFound(jpeg)) << "in a tab of its own";
  for (int round = 0; round < 2; ++round) {
    for (size_t i = 0; i < std::size(kChannels); ++i) {
      const std::string leaving = "leave" + std::to_string(i) + ".html";
      ASSERT_TRUE(browser.capture(url(leaving), &jpeg)) << round << " " << kChannels[i].name;
      EXPECT_TRUE(near(middleOf(jpeg), 0xFF0000)) << round << " " << kChannels[i].name;
      ASSERT_TRUE(browser.capture(url("look.html"), &jpeg)) << round << " " << kChannels[i].name;
      EXPECT_EQ("", channelsFound(jpeg)) << round << " after " << kChannels[i].name;
    }
  }
}

// A page that never ends fails at its limit, a missing file at once, and
// the browser draws the next page.
TEST_F(HeadlessBrowserPages, PagesThatDoNotLoadFailAndTheNextPageIsDrawn) {
  folder.writeFile("loop.html", "<html><body><script>for (;;) {}</script></body></html>");
  CHeadlessBrowser browser(limits(3));
  std::string jpeg;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(browser.capture(url("loop.html"), &jpeg));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_TRUE(jpeg.empty());
  EXPECT_FALSE(browser.capture(url("missing.html"), &jpeg));
  ASSERT_TRUE(browser.capture(url("red.html"), &jpeg));
  EXPECT_TRUE(near(middleOf(jpeg), 0xFF0000));
}

// A browser that dies or stops answering between pages is replaced: the
// next page is drawn by a new browser, and the old one is gone.
TEST_F(HeadlessBrowserPages, ABrowserThatDiesOrHangsIsReplaced) {
  for (const int signal : {SIGKILL, SIGSTOP}) {
    CHeadlessBrowser browser(limits(15));
    std::string jpeg;
    ASSERT_TRUE(browser.capture(url("red.html"), &jpeg)) << signal;
    const pid_t first = browser.processId();
    ASSERT_GT(first, 0) << signal;
    ASSERT_EQ(0, kill(-first, signal));
    ASSERT_TRUE(browser.capture(url("red.html"), &jpeg)) << signal;
    EXPECT_TRUE(near(middleOf(jpeg), 0xFF0000)) << signal;
    EXPECT_EQ(2u, browser.starts()) << signal;
    EXPECT_FALSE(groupOutlives(first, 10)) << signal;
  }
}

// The lean headless build draws the pages where it is installed, and the
// full browser where it is not: a search path of links to every program
// of /usr/bin but the lean build's starts the full browser.
TEST_F(HeadlessBrowserPages, TheFullBrowserDrawsWhereTheLeanBuildIsMissing) {
  constexpr char kLean[] = "chromium-headless-shell";
  const std::filesystem::path withoutLean = folder.path("bin");
  ASSERT_TRUE(std::filesystem::create_directory(withoutLean));
  for (const auto& program : std::filesystem::directory_iterator("/usr/bin")) {
    if (program.path().filename() != kLean) {
      std::filesystem::create_symlink(program.path(), withoutLean / program.path().filename());
    }
  }
  const char* given = std::getenv("PATH");
  const std::string path = given ? given : "/usr/bin:/bin";
  const struct {
    std::string searched;
    bool lean;
  } cases[] = {{path, true}, {withoutLean.string(), false}};
  for (const auto& c : cases) {
    setenv("PATH", c.searched.c_str(), 1);
    std::filesystem::path socket;
    {
      CHeadlessBrowser browser(limits(20));
      std::string jpeg;
      EXPECT_TRUE(browser.capture(url("red.html"), &jpeg)) << c.searched;
      EXPECT_TRUE(near(middleOf(jpeg), 0xFF0000)) << c.searched;
      const std::string commandLine = TestFolder::read("/proc/" + std::to_string(browser.processId()) + "/cmdline");
      EXPECT_EQ(c.lean, commandLine.find(kLean) != std::string::npos) << c.searched;
      // The full browser's single-instance socket, in a folder of its own
      // outside the profile.
      const std::string flag = "--user-data-dir=";
      const size_t at = commandLine.find(flag);
      ASSERT_NE(std::string::npos, at) << c.searched;
      const std::string profile = commandLine.substr(at + flag.size(), commandLine.find('\0', at) - at - flag.size());
      std::error_code none;
      socket = std::filesystem::read_symlink(profile + "/SingletonSocket", none);
      EXPECT_EQ(c.lean, socket.empty()) << c.searched;
    }
    if (!socket.empty()) {
      EXPECT_FALSE(std::filesystem::exists(socket.parent_path())) << "the killed browser left " << socket;
    }
  }
  setenv("PATH", path.c_str(), 1);
}

// A local page gets no network: a picture it links on a documentation
// address (which no route would answer before the time limit) fails at
// once at the closed proxy, and the page renders.
TEST_F(HeadlessBrowserPages, ALocalPageFetchesNothingFromElsewhere) {
  folder.writeFile("remote.html",
                   "<html><body style=\"margin:0;background:#ff0000\"><img src=\"http://192.0.2.1/x.png\">"
                   "<img src=\"http://example.invalid/y.png\"></body></html>");
  CHeadlessBrowser browser(limits(20));
  std::string jpeg;
  ASSERT_TRUE(browser.capture(url("remote.html"), &jpeg));
  EXPECT_TRUE(near(middleOf(jpeg), 0xFF0000));
}

// A child the process forks leaves its parent's browser alone: it draws
// with a browser of its own, and the parent's goes on as it was.
TEST_F(HeadlessBrowserPages, AForkedChildLeavesItsParentsBrowserAlone) {
  CHeadlessBrowsers& browsers = CHeadlessBrowsers::shared();
  const CHeadlessBrowser& browser = browsers.browser(0);
  std::string jpeg;
  ASSERT_TRUE(browsers.capture(url("red.html"), &jpeg));
  const pid_t before = browser.processId();
  const unsigned starts = browser.starts();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::string drawn;
    const bool ok = browsers.capture(url("red.html"), &drawn) && browser.processId() != before;
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child drew with its own browser";
  ASSERT_TRUE(browsers.capture(url("red.html"), &jpeg));
  EXPECT_TRUE(near(middleOf(jpeg), 0xFF0000));
  EXPECT_EQ(before, browser.processId());
  EXPECT_EQ(starts, browser.starts());
}

// Pages one at a time are all the first browser's; a page that comes
// while the first browser has its most pages open goes to the second, which
// starts for it, and is drawn there.
TEST_F(HeadlessBrowserPages, TheNextBrowserStartsOnlyWhenTheOnesBeforeAreFull) {
  folder.writeFile("loop.html", "<html><body><script>for (;;) {}</script></body></html>");
  CHeadlessBrowsers browsers(2, limits(4, 1));
  std::string jpeg;
  for (int page = 0; page < 3; ++page) {
    ASSERT_TRUE(browsers.capture(url("red.html"), &jpeg)) << page;
    EXPECT_TRUE(near(middleOf(jpeg), 0xFF0000)) << page;
  }
  EXPECT_EQ(1u, browsers.browser(0).starts());
  EXPECT_EQ(0u, browsers.browser(1).starts()) << "pages one at a time need one browser";

  // The first browser's one tab is held by a page that never loads.
  std::thread held([&] {
    std::string never;
    EXPECT_FALSE(browsers.capture(url("loop.html"), &never));
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (browsers.browser(0).pagesOpen() == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(1, browsers.browser(0).pagesOpen()) << "the endless page holds the first browser's tab";
  ASSERT_TRUE(browsers.capture(url("red.html"), &jpeg));
  EXPECT_TRUE(near(middleOf(jpeg), 0xFF0000));
  EXPECT_EQ(1u, browsers.browser(1).starts()) << "the second browser drew it";
  held.join();
  EXPECT_EQ(1u, browsers.browser(0).starts());
}

// The browsers of a set end together (every group killed before any is
// awaited): however many of them started, and with one killed from outside
// before the end, no process of theirs outlives the set and no profile
// folder stays.
TEST_F(HeadlessBrowserPages, BrowsersEndedTogetherLeaveNoProcessAndNoProfile) {
  folder.writeFile("loop.html", "<html><body><script>for (;;) {}</script></body></html>");
  setenv("TMPDIR", folder.path().c_str(), 1);
  const struct {
    const char* name;
    unsigned started;
    bool oneKilledBefore;
  } cases[] = {
      {"every browser started", 3, false},
      {"the first browser alone started", 1, false},
      {"every browser started, one killed from outside", 3, true},
  };
  for (const auto& each : cases) {
    std::vector<pid_t> groups;
    {
      CHeadlessBrowsers browsers(3, limits(2, 1));
      // Endless pages at once, each holding a browser's one tab, so that
      // every page starts a browser of its own.
      std::vector<std::thread> pages;
      for (unsigned i = 0; i < each.started; ++i) {
        pages.emplace_back([&] {
          std::string never;
          browsers.capture(url("loop.html"), &never);
        });
      }
      for (std::thread& page : pages) page.join();
      for (unsigned i = 0; i < browsers.count(); ++i) {
        if (browsers.browser(i).processId() > 0) groups.push_back(browsers.browser(i).processId());
      }
      ASSERT_EQ(each.started, groups.size()) << each.name;
      EXPECT_EQ(each.started, profiles()) << each.name;
      if (each.oneKilledBefore) {
        ASSERT_EQ(0, kill(-groups.front(), SIGKILL)) << each.name;
      }
    }
    EXPECT_EQ(0u, profiles()) << each.name << ": the set ended with a profile left";
    for (const pid_t group : groups) {
      EXPECT_FALSE(groupOutlives(group, 20)) << each.name << ": a browser process outlived the set";
    }
  }
  unsetenv("TMPDIR");
}

// A browser whose end has begun (its kill sent, the destructor to come)
// draws no page and starts no other browser for one.
TEST_F(HeadlessBrowserPages, ABrowserWhoseEndBeganDrawsNothingAndStartsNoOther) {
  CHeadlessBrowser browser(limits(5));
  std::string jpeg;
  ASSERT_TRUE(browser.capture(url("red.html"), &jpeg));
  browser.beginEnd();
  EXPECT_FALSE(browser.capture(url("red.html"), &jpeg));
  EXPECT_TRUE(jpeg.empty());
  EXPECT_EQ(1u, browser.starts());
}

// No browser process outlives its owner, whether the owner ends by itself
// (the browser is killed with its helpers, the profile removed) or is
// killed (the browser quits at the closed pipe).
TEST_F(HeadlessBrowserPages, NoBrowserOutlivesItsOwner) {
  setenv("TMPDIR", folder.path().c_str(), 1);
  for (const char* ending : {"exit", "kill"}) {
    const std::string command = std::string(BROWSER_OWNER_PROGRAM) + " '" + url("red.html") + "' " + ending;
    FILE* owner = popen(command.c_str(), "r");
    ASSERT_TRUE(owner) << ending;
    int browser = 0;
    EXPECT_EQ(1, std::fscanf(owner, "%d", &browser)) << ending;
    const int status = pclose(owner);
    EXPECT_EQ(std::string(ending) == "exit", WIFEXITED(status) && WEXITSTATUS(status) == 0) << ending;
    ASSERT_GT(browser, 0) << ending;
    EXPECT_FALSE(groupOutlives(browser, 20)) << ending << ": a browser process outlived its owner";
  }
  EXPECT_EQ(1u, profiles()) << "the owner that ended by itself removed its profile, the killed one could not";
  {
    // The next browser removes the profile of an owner that has ended.
    CHeadlessBrowser browser(limits(20));
    std::string jpeg;
    ASSERT_TRUE(browser.capture(url("red.html"), &jpeg));
    EXPECT_EQ(1u, profiles()) << "its own";
  }
  EXPECT_EQ(0u, profiles());
  unsetenv("TMPDIR");
}

// The profile folders a starting browser finds: those whose owner holds
// their lock stay whatever process they are named for (an owner in another
// process namespace), those whose lock is free go even when a process of
// their name lives (the ID given again); a folder without its lock yet is
// its named process's while that one lives.
TEST_F(HeadlessBrowserPages, AStartingBrowserRemovesTheProfilesOfEndedOwnersByTheirLocks) {
  const pid_t ended = fork();
  ASSERT_GE(ended, 0);
  if (ended == 0) _exit(0);
  ASSERT_EQ(ended, waitpid(ended, nullptr, 0));
  enum tLock { kNone, kFree, kHeld };
  const struct {
    const char* name;
    pid_t owner;
    tLock lock;
    bool kept;
  } cases[] = {
      {"a living process, its lock held", getpid(), kHeld, true},
      {"an ended process, its lock held", ended, kHeld, true},
      {"a living process, its lock free", getpid(), kFree, false},
      {"an ended process, its lock free", ended, kFree, false},
      {"a living process, not locked yet", getpid(), kNone, true},
      {"an ended process, not locked yet", ended, kNone, false},
  };
  std::vector<int> held;
  std::vector<std::string> folders;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string profile =
        folder.path("velmora-browser-" + std::to_string(cases[i].owner) + "-case" + std::to_string(i));
    ASSERT_TRUE(std::filesystem::create_directory(profile)) << cases[i].name;
    folders.push_back(profile);
    if (cases[i].lock == kNone) continue;
    const int lock = open((profile + "/owner.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(lock, 0) << cases[i].name;
    if (cases[i].lock == kFree) {
      close(lock);
      continue;
    }
    ASSERT_EQ(0, flock(lock, LOCK_EX | LOCK_NB)) << cases[i].name;
    held.push_back(lock);
  }
  setenv("TMPDIR", folder.path().c_str(), 1);
  {
    CHeadlessBrowser browser(limits(20));
    std::string jpeg;
    EXPECT_TRUE(browser.capture(url("red.html"), &jpeg));
  }
  unsetenv("TMPDIR");
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(cases[i].kept, std::filesystem::exists(folders[i])) << cases[i].name;
  }
  for (const int lock : held) close(lock);
}

}  // namespace headless_browser_test
