// The process's headless browsers (HeadlessBrowser.h), which draw the
// pictures of web pages. However many pages one browser has open, its own
// main thread bounds how fast it draws them (a new browser context and
// renderer for each page): a process with processors to spare draws with
// several, one for every four processors and at most three. A page goes
// to the first browser with a tab free, else to the one with the fewest
// pages, so that a browser starts only once those before it draw as many
// pages as they take at once, and a few pages at a time need one browser.

#ifndef HTML_HEADLESS_BROWSERS_H
#define HTML_HEADLESS_BROWSERS_H

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "HeadlessBrowser.h"

class CHeadlessBrowsers {
 public:
  // `count` browsers (at least one) of the limits, none started yet.
  CHeadlessBrowsers(unsigned count, const tBrowserLimits& limits);
  // Ends the browsers together: every process group is sent its kill
  // before any is waited for, then each is awaited and its profile removed
  // on a thread of its own, so that their ends overlap.
  ~CHeadlessBrowsers();
  CHeadlessBrowsers(const CHeadlessBrowsers&) = delete;
  CHeadlessBrowsers& operator=(const CHeadlessBrowsers&) = delete;

  // The browsers of this process, ended at its exit, with the default
  // limits, as many as its processors give work to. A child that the
  // process forks leaves the parent's browsers alone and starts its own.
  static CHeadlessBrowsers& shared();

  // The time limit of the pages captured from now on, for every browser;
  // a value below 1 leaves the limit as it is.
  void setPageSeconds(int seconds);

  // The page at `url` drawn by one of the browsers (CHeadlessBrowser::
  // capture, `side` pixels across when below the window's width); blocks
  // while every browser has its most pages open.
  bool capture(const std::string& url, std::string* jpeg, unsigned side = 0);

  unsigned count() const;
  const CHeadlessBrowser& browser(unsigned index) const;

 private:
  struct tBrowser {
    explicit tBrowser(const tBrowserLimits& limits) : browser(limits) {}
    CHeadlessBrowser browser;
    std::atomic<int> pages{0};  // captures given to it and not yet ended
  };

  // The browser the next page goes to, its pages counted one more.
  tBrowser& claim();

  const int m_maxTabs;
  std::vector<std::unique_ptr<tBrowser>> m_browsers;
};

#endif  // HTML_HEADLESS_BROWSERS_H
