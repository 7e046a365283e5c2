// The transport's replaceable clock (TransportClock.h).

#include "transport/TransportClock.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "oiuTime.h"

namespace {

std::atomic<double (*)()> g_clock{oiuCurrentPreciseTime};
std::atomic<void (*)(double)> g_waitHandler{nullptr};

struct tWakers {
  std::mutex lock;
  std::vector<const std::function<void()>*> list;
};

tWakers& wakers() {
  static tWakers registered;
  return registered;
}

}  // namespace

double transportClockNow() { return g_clock.load()(); }

void transportClockSet(double (*clock)()) {
  g_clock = clock ? clock : oiuCurrentPreciseTime;
  transportClockMoved();
}

void transportClockMoved() {
  std::lock_guard<std::mutex> guard(wakers().lock);
  for (const std::function<void()>* wake : wakers().list) (*wake)();
}

CTransportClockWaker::CTransportClockWaker(std::function<void()> wake) : m_wake(std::move(wake)) {
  std::lock_guard<std::mutex> guard(wakers().lock);
  wakers().list.push_back(&m_wake);
}

CTransportClockWaker::~CTransportClockWaker() {
  std::lock_guard<std::mutex> guard(wakers().lock);
  std::erase(wakers().list, &m_wake);
}

void transportClockSetWaitHandler(void (*handler)(double due)) { g_waitHandler = handler; }

void transportClockWaitingFor(double due) {
  if (void (*const handler)(double) = g_waitHandler.load()) handler(due);
}
