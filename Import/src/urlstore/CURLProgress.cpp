// The progress of a URL session (CURLProgress.h): when a display opens,
// how often it is polled and updated, and the login hook. The socket
// wrappers are in URLProgressSockets.cpp.

#include "CURLProgress.h"

#include "COrvanCOM.h"
#include "ISetProgress.h"
#include "ModuleIdentity.h"
#include "oiuTime.h"
#include "uerErrors.h"
#include "updProductInfo.h"

namespace {

// A request without a size runs this long before it shows a display.
constexpr double kSecondsBeforeDisplay = 2.0;
// A transfer polls for a cancel, and updates its value, at most this often.
constexpr double kSecondsBetweenUpdates = 1.0;

constexpr int kErrUserCancelled = 1;
constexpr int kErrNoLoginUI = 3006;

tResultCode makeProgressDialog(IProgress** out) {
  COrvanCOM* const framework = comGetFramework();
  if (!framework) return kcomFailure;
  return framework->CoCreateInstance(CLSID_CProgressDialog, IID_IProgress, reinterpret_cast<void**>(out));
}

}  // namespace

CURLProgress::CURLProgress(tClock clock, tProgressMaker maker)
    : m_clock(clock ? clock : oiuCurrentPreciseTime),
      m_maker(maker ? maker : makeProgressDialog),
      m_quiet(uerGetShow() == kuerShowNever ? 1 : 0),
      m_startTime(m_clock()),
      m_lastValueTime(m_startTime),
      m_lastCancelTime(m_startTime) {}

int CURLProgress::initProgress(unsigned message, const CXString& parameter) {
  m_startTime = m_clock();
  // A session's progress serves one request after another: a cancel of an
  // earlier one is no cancel of this one.
  m_cancelled = 0;
  m_parameter = parameter;
  m_message.loadRsrc(getModuleRsrcFile(), message, 0);
  return 1;
}

int CURLProgress::initProgressWithValue(unsigned message, const CXString& parameter, const u64& maximum) {
  initProgress(message, parameter);
  if (!openProgress(1)) return 0;
  return !m_display || m_display->setMaxValue(maximum) == kcomSuccess ? 1 : 0;
}

int CURLProgress::openProgress(int withValue) {
  if (m_quiet) return 1;
  m_display = nullptr;
  if (m_maker(&m_display) != kcomSuccess || !m_display) {
    m_display = nullptr;
    return 0;
  }
  return m_display->init(m_message, 1, withValue) == kcomSuccess && m_display->setString(m_parameter) == kcomSuccess
             ? 1
             : 0;
}

int CURLProgress::pollCancel() {
  int cancelled = 0;
  if (m_display->getCanceled(&cancelled) != kcomSuccess) return 0;
  m_cancelled = cancelled ? 1 : 0;
  return 1;
}

int CURLProgress::getProgressStatus(int* cancelled) {
  int result = 1;
  if (!m_quiet && m_clock() - m_startTime >= kSecondsBeforeDisplay) {
    result = m_display ? pollCancel() : openProgress(0);
  }
  *cancelled = m_cancelled;
  return result;
}

int CURLProgress::getProgressStatus(int* cancelled, const u64& value) {
  int result = 1;
  if (!m_quiet && m_display) {
    const double now = m_clock();
    int polled = 1;
    if (now - m_lastCancelTime > kSecondsBetweenUpdates) {
      m_lastCancelTime = now;
      polled = pollCancel();
      result = polled;
    }
    if (now - m_lastValueTime > kSecondsBetweenUpdates) {
      m_lastValueTime = now;
      if (polled && m_display->setValue(value) != kcomSuccess) result = 0;
    }
  }
  *cancelled = m_cancelled;
  return result;
}

int CURLProgress::closeProgress() {
  m_display = nullptr;
  return 1;
}

int CURLProgress::askLogin(PtrReference<CURL>&, const CXString&, tAuthType, CXString*, CXString*) {
  uerResetError();
  // Base-library errors: their texts are the base library's.
  const int number = updProductIsServer() ? kErrUserCancelled : kErrNoLoginUI;
  return uerNoModuleErr_func(number, nullptr, 0, 0, nullptr, nullptr, __FILE__, __LINE__);
}

int CURLProgress::isHiddenPassword(const CXString& text) {
  if (text.isEmpty()) return 0;
  for (u32 i = 0; i < text.length(); ++i) {
    if (text.charAt(i) != '*') return 0;
  }
  return 1;
}
