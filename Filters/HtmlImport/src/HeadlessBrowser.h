// A headless Chromium kept while its owner lives and driven over its
// debugging pipe, which draws the pictures of web pages (the process's are
// HeadlessBrowsers.h): its lean headless build
// where that is installed, else the full browser run headless, both
// drawing the same pictures. The browser starts on the
// first page, with a private profile folder. A page opens in a browser
// context of its own with one tab; after its picture is taken, a page read
// from a file leaves its tab for a blank page, and the tab, its renderer
// process kept, draws the next page read from a file once the storage of
// files, the history and the window's name are cleared (a renderer started
// for every page cost the browser half its time), while any other page's
// context, or one whose page opened a window or a worker that outlives it,
// is closed. No page sees what one before it left. While pages draw, a
// thread of the object opens as many pages' contexts ahead as no tab
// comes back for (their renderer processes start meanwhile), which wait
// unused. Threads share the
// browser with at most `maxTabs` pages open at once; a page that does not
// load within its time limit fails, and a browser that stops answering or
// dies is killed with its helpers and started again on the next page. The
// browser's process group is killed when the object ends, and a browser
// whose owner ended otherwise quits on its own once the pipe closes; the
// profile folder such an owner leaves (its owner holds a lock in it while
// it lives) is removed by the next browser started in the same temporary
// folder.
// Pages read from files get no network: their contexts send every request
// to a proxy on a closed loopback port.

#ifndef HTML_HEADLESS_BROWSER_H
#define HTML_HEADLESS_BROWSER_H

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "DevToolsPipe.h"

struct tBrowserLimits {
  int pageSeconds = 10;     // from the start of a page to its picture
  int maxTabs = 4;          // pages open at once
  int heapMegabytes = 512;  // each page's script heap
};

// The command line of headless Chromium in a window of 1024 x 768 pixels
// with the profile folder `profile`, without its mode's own arguments and
// the page.
std::vector<std::string> headlessBrowserArguments(const std::string& profile);

class CHeadlessBrowser {
 public:
  explicit CHeadlessBrowser(const tBrowserLimits& limits);
  // Kills the browser and its helpers and removes the profile folder.
  ~CHeadlessBrowser();
  CHeadlessBrowser(const CHeadlessBrowser&) = delete;
  CHeadlessBrowser& operator=(const CHeadlessBrowser&) = delete;

  // The time limit of the pages captured from now on (the filter's
  // setting); a value below 1 leaves the limit as it is.
  void setPageSeconds(int seconds);

  // The page at `url` as it shows in a window of 1024 x 768 pixels, as a
  // JPEG of quality 85, in *jpeg; false when the browser cannot start, the
  // page does not load within the time limit or its renderer fails.
  // With `side` from 1 to 1023 the picture is `side` pixels across (its
  // height in proportion): the page is laid out in the same window and
  // drawn at that scale, which costs the browser less than drawing it
  // whole for its caller to scale down. Blocks while `maxTabs` other pages
  // are open.
  bool capture(const std::string& url, std::string* jpeg, unsigned side = 0);

  // The running browser's process (the leader of its process group), 0
  // while none runs; and how many browsers this object started.
  pid_t processId() const;
  unsigned starts() const;
  // The pages it has open now, each of a capture that has not ended.
  int pagesOpen() const;

  // Sends the kill to the browser's process group and returns without
  // waiting for it to end, so that the browsers of a set end together: the
  // destructor then waits and removes the profile. No browser starts and
  // no page is drawn after it.
  void beginEnd();

  // Around a fork, for an owner that lives on in the child: every lock
  // held, then released; in the child the parent's browser is forgotten
  // without being touched, and starts again on the next page.
  void holdForFork();
  void releaseAfterFork(bool inChild);

 private:
  using tClock = std::chrono::steady_clock;
  bool ensureRunning(unsigned* generation);
  bool start(unsigned* generation);
  // REQUIRES: m_lifecycle held. The browser's end: its process group
  // killed (once for a browser), then its leader and reader awaited and
  // the profile removed.
  void reap();
  void killGroup();
  void awaitGroup();
  // REQUIRES: m_lifecycle held. Removes the profile folder, then lets its
  // lock go.
  void removeProfile();
  void restart(unsigned generation);
  void readMessages(CDevToolsPipe* pipe, unsigned generation);
  void record(const nlohmann::json& message, unsigned generation);

  // One call to the browser (a page's when `session` is given), its
  // result in *result; false when the browser answers an error, does not
  // answer by `deadline` or is not of `generation`.
  bool call(const char* method, const nlohmann::json& params, const std::string& session, tClock::time_point deadline,
            unsigned generation, nlohmann::json* result);
  struct tCall {
    const char* method;
    nlohmann::json params;
  };
  // The calls sent one after the other without waiting, then their
  // replies awaited; true when every one has a result.
  bool callAll(const std::vector<tCall>& calls, const std::string& session, tClock::time_point deadline,
               unsigned generation);
  // The call's message sent: its ID, whose reply is kept for awaitReply;
  // 0 when it cannot be sent.
  int send(const char* method, const nlohmann::json& params, const std::string& session, unsigned generation);
  bool awaitReply(int id, tClock::time_point deadline, unsigned generation, nlohmann::json* result);
  bool waitForLoad(const std::string& loader, const std::string& session, tClock::time_point deadline,
                   unsigned generation);
  // A page opened in a fresh browser context, attached and set up to be
  // drawn; `local` for pages read from files (no network).
  struct tOpenPage {
    std::string context;
    std::string target;
    std::string session;
    bool local = false;
    unsigned generation = 0;
  };
  // The page to draw the next document in: a spare opened ahead, else a
  // new one, the browser started or replaced as needed. False with
  // page->context set when the browser answered but the page failed.
  bool pageFor(bool local, tClock::time_point deadline, tOpenPage* page);
  bool openPage(bool local, tClock::time_point deadline, unsigned generation, tOpenPage* page);
  bool drawPage(const tOpenPage& page, const std::string& url, unsigned side, tClock::time_point deadline,
                std::string* jpeg);
  // Makes a drawn local page's tab as a new one for the next page: the
  // document left for a blank page, the storage of files cleared, the
  // history and the window's name reset. False when the browser did not
  // answer or something of the page may live on (a window or worker it
  // started): the context is closed instead.
  bool resetForNextPage(const tOpenPage& page);
  // Closes the page's context; false when the browser did not answer.
  bool closePage(const tOpenPage& page);
  // Hands out a spare of this browser and kind; spares of the other kind,
  // or whose page crashed while they waited, are closed.
  bool takeSpare(bool local, unsigned generation, tOpenPage* page);
  // Whether the browser answers a call within the close time.
  bool answers(unsigned generation);
  // Asks the preparer for a spare page for each page drawing now, the
  // page `drawing` among them (the preparer is started on first use).
  void askForSpare(const tOpenPage& drawing);
  // REQUIRES: m_state held. Whether fewer spares wait, or will once the
  // local pages drawing now come back, than asked for.
  bool sparesShort() const;
  // REQUIRES: m_state held. Starts the preparer's thread unless it runs.
  void startPreparer();
  // A drawn page back from its caller: a spare for the next page when
  // `cleared` and one is wanted, else handed to the preparer, which
  // closes its context.
  void giveBack(tOpenPage page, bool cleared);
  // The preparer's thread: opens a spare page for each page drawing, so
  // that the next pages' contexts and renderers are ready, and closes the
  // contexts of drawn pages, replacing a browser that does not close them.
  void prepareSpares();
  // REQUIRES: `state` holds m_state; it is let go while the page opens.
  // Opens one spare of the kind and browser last asked for.
  void openSpare(std::unique_lock<std::mutex>& state);
  // Follows the events of `session` while `watched`; forgets them after.
  void watch(const std::string& session, bool watched);
  // REQUIRES: m_state held. Forgets the loads of `session`.
  void forgetLoads(const std::string& session);
  void takeTab();
  void giveTab();

  const tBrowserLimits m_limits;
  std::atomic<int> m_pageSeconds;

  std::mutex m_lifecycle;  // start and reap; taken before m_state
  std::atomic<pid_t> m_pid{0};
  bool m_killed = false;  // the running browser's group was sent its kill
  std::string m_profile;
  int m_profileLock = -1;  // holds the profile's lock while the browser runs
  std::thread m_reader;
  std::atomic<unsigned> m_starts{0};

  std::mutex m_sending;  // the pipe's replacement and its sends
  std::unique_ptr<CDevToolsPipe> m_pipe;

  mutable std::mutex m_state;  // what the reader hands to the callers
  std::condition_variable m_changed;
  bool m_alive = false;
  unsigned m_generation = 0;
  int m_lastId = 0;
  std::set<int> m_awaited;
  std::map<int, nlohmann::json> m_replies;
  std::set<std::string> m_watched;              // sessions of pages being drawn
  std::map<std::string, std::string> m_loaded;  // loader IDs loaded, to their session
  std::set<std::string> m_lost;                 // sessions whose page crashed or closed
  int m_tabsOpen = 0;
  bool m_stopping = false;           // the object ends
  std::thread m_preparer;            // started by the first page
  std::vector<tOpenPage> m_spares;   // opened ahead or cleared for the next pages
  std::vector<tOpenPage> m_closing;  // drawn, their contexts to close
  unsigned m_sparesWanted = 0;       // the pages drawing when last asked
  int m_localDrawing = 0;            // local pages drawing, to come back as spares
  bool m_spareLocal = false;         // the kind and browser asked for
  unsigned m_spareGeneration = 0;
};

#endif  // HTML_HEADLESS_BROWSER_H
