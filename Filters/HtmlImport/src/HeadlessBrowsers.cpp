// The process's headless browsers (HeadlessBrowsers.h).

#include "HeadlessBrowsers.h"

#include <pthread.h>

#include <algorithm>
#include <system_error>
#include <thread>

#include "osuSystem.h"

namespace {

// Spreads page captures over a fixed set of browsers by counting the captures each one has been
// given. A capture raises the count of the browser it claims, draws there on the caller's thread
// and lowers the count on return. The set does not change between constructor and destructor, so
// captures walk it without a lock and share only the atomic counts.
constexpr unsigned kProcessorsABrowser = 4;
constexpr unsigned kMostBrowsers = 3;

unsigned browsersForProcessors() {
  const unsigned processors = unsigned(std::max(1, osuGetNumberOfProcessors()));
  // 2 processors give 0, raised to 1; 8 give 2; 16 give 4, cut to 3.
  return std::clamp(processors / kProcessorsABrowser, 1u, kMostBrowsers);
}

}  // namespace

CHeadlessBrowsers::CHeadlessBrowsers(unsigned count, const tBrowserLimits& limits) : m_maxTabs(limits.maxTabs) {
  for (unsigned i = 0; i < std::max(count, 1u); ++i) m_browsers.push_back(std::make_unique<tBrowser>(limits));
}

CHeadlessBrowsers::~CHeadlessBrowsers() {
  for (auto& entry : m_browsers) entry->browser.beginEnd();
  std::vector<std::thread> enders;
  for (auto& entry : m_browsers) {
    try {
      // `entry` names the vector's own element, which stays in place until the joins below, so the
      // thread may outlive this loop step.
      enders.emplace_back([&entry] { entry.reset(); });
    } catch (const std::system_error&) {
      entry.reset();
    }
  }
  for (std::thread& ender : enders) ender.join();
}

CHeadlessBrowsers& CHeadlessBrowsers::shared() {
  static CHeadlessBrowsers browsers([] {
    // Processes fork (servers, workers): a child must neither talk to
    // nor kill its parent's browsers, and starts its own when it needs
    // them.
    pthread_atfork(
        [] {
          for (auto& entry : shared().m_browsers) entry->browser.holdForFork();
        },
        [] {
          for (auto& entry : shared().m_browsers) entry->browser.releaseAfterFork(false);
        },
        [] {
          for (auto& entry : shared().m_browsers) {
            entry->browser.releaseAfterFork(true);
            // The parent's other threads do not exist in the child, so captures they had counted
            // would never be taken off again.
            entry->pages = 0;
          }
        });
    return browsersForProcessors();
  }(), tBrowserLimits());
  return browsers;
}

void CHeadlessBrowsers::setPageSeconds(int seconds) {
  for (auto& entry : m_browsers) entry->browser.setPageSeconds(seconds);
}

bool CHeadlessBrowsers::capture(const std::string& url, std::string* jpeg, unsigned side) {
  tBrowser& chosen = claim();
  const bool drawn = chosen.browser.capture(url, jpeg, side);
  --chosen.pages;
  return drawn;
}

unsigned CHeadlessBrowsers::count() const { return unsigned(m_browsers.size()); }

const CHeadlessBrowser& CHeadlessBrowsers::browser(unsigned index) const { return m_browsers.at(index)->browser; }

CHeadlessBrowsers::tBrowser& CHeadlessBrowsers::claim() {
  for (auto& entry : m_browsers) {
    int pages = entry->pages.load();
    while (pages < m_maxTabs) {
      // A failed exchange reloads `pages`, so the limit is tested again before the next try.
      if (entry->pages.compare_exchange_weak(pages, pages + 1)) return *entry;
    }
  }
  // Every browser looked full: the count now passes m_maxTabs and the page waits inside that
  // browser's capture. With counts 5, 4, 4 the second is taken.
  tBrowser& fewest = **std::min_element(m_browsers.begin(), m_browsers.end(),
                                        [](const auto& a, const auto& b) { return a->pages < b->pages; });
  ++fewest.pages;
  return fewest;
}
