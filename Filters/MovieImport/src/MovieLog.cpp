// FFmpeg's error messages of one read (MovieLog.h).

#include "MovieLog.h"

#include <cstdio>

extern "C" {
#include <libavutil/log.h>
}

namespace {

thread_local CMovieLog* t_capture = nullptr;

}  // namespace

CMovieLog::CMovieLog() : m_previous(t_capture) { t_capture = this; }

CMovieLog::~CMovieLog() { t_capture = m_previous; }

std::vector<std::string> CMovieLog::take() {
  std::vector<std::string> taken;
  taken.swap(m_messages);
  return taken;
}

void CMovieLog::callback(void*, int level, const char* format, va_list arguments) {
  if (level > AV_LOG_ERROR || !t_capture || !format) return;
  t_capture->keep(format, arguments);
}

void CMovieLog::keep(const char* format, va_list arguments) {
  if (m_messages.size() >= kMaxMessages) return;
  char text[kMaxLength + 1];
  va_list copy;
  va_copy(copy, arguments);
  const int length = std::vsnprintf(text, sizeof text, format, copy);
  va_end(copy);
  if (length <= 0) return;
  std::string message(text);
  // Without its line end and full stop, as the problem's text encloses it.
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ' || message.back() == '.')) {
    message.pop_back();
  }
  // FFmpeg logs some messages in pieces; the pieces that make no sentence
  // alone are passed over.
  if (message.size() > 1) m_messages.push_back(message);
}
