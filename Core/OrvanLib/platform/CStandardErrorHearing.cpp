// Hearings of std::cerr (CStandardErrorHearing.h). std::cerr's own buffer
// is replaced once by a route without a put area, so that every insertion
// reaches it whole (xsputn) and every lone character on its own
// (overflow); the route hands either to the writing thread's hearing, or
// on to the buffer std::cerr had.

#include "CStandardErrorHearing.h"

#include <iostream>
#include <mutex>
#include <streambuf>

namespace {

thread_local CStandardErrorHearing* t_hearing = nullptr;

class CStandardErrorRoute : public std::streambuf {
 public:
  explicit CStandardErrorRoute(std::streambuf* shown) : m_shown(shown) {}

 protected:
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    if (!t_hearing) return m_shown->sputn(text, count);
    t_hearing->hearInsertion(std::string_view(text, size_t(count)));
    return count;
  }

  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    if (!t_hearing) return m_shown->sputc(traits_type::to_char_type(c));
    t_hearing->hearCharacter(traits_type::to_char_type(c));
    return c;
  }

  int sync() override { return t_hearing ? 0 : m_shown->pubsync(); }

 private:
  std::streambuf* const m_shown;
};

// The route is never freed: std::cerr may be written to by destructors
// of static objects after this library's own have run.
void routeStandardError() {
  static std::once_flag routed;
  std::call_once(routed, [] { std::cerr.rdbuf(new CStandardErrorRoute(std::cerr.rdbuf())); });
}

bool isBlank(const std::string& text) { return text.find_first_not_of(" \t\r") == std::string::npos; }

}  // namespace

CStandardErrorHearing::CStandardErrorHearing() : m_outer(t_hearing) {
  routeStandardError();
  t_hearing = this;
}

CStandardErrorHearing::~CStandardErrorHearing() { t_hearing = m_outer; }

std::vector<std::string> CStandardErrorHearing::texts() const {
  std::vector<std::string> texts = m_texts;
  if (!isBlank(m_open)) texts.push_back(m_open);
  return texts;
}

void CStandardErrorHearing::hearInsertion(std::string_view written) {
  endText();
  for (const char c : written) hearCharacter(c);
}

void CStandardErrorHearing::hearCharacter(char written) {
  if (written == '\n') {
    endText();
  } else {
    m_open += written;
  }
}

void CStandardErrorHearing::endText() {
  if (!isBlank(m_open)) m_texts.push_back(std::move(m_open));
  m_open.clear();
}
