// Poppler's messages on the calling thread (PopplerMessages.h).

#include "PopplerMessages.h"

#include <poppler-global.h>

#include <mutex>

#include "CXString.h"
#include "LibraryMessageLog.h"

namespace {

thread_local CPopplerMessages* t_collection = nullptr;
std::once_flag g_callbackSet;

}  // namespace

CPopplerMessages::CPopplerMessages() : m_outer(t_collection) {
  std::call_once(g_callbackSet, [] { poppler::set_debug_error_function(&CPopplerMessages::collect, nullptr); });
  t_collection = this;
}

CPopplerMessages::~CPopplerMessages() { t_collection = m_outer; }

void CPopplerMessages::logAndClear(const CXString& subject) {
  for (const std::string& message : m_messages) logLibraryMessage(kPdfImportLog, subject, "poppler: " + message);
  if (m_count > m_messages.size()) {
    logLibraryMessage(kPdfImportLog, subject,
                      "poppler: " + std::to_string(m_count - m_messages.size()) + " more messages");
  }
  m_messages.clear();
  m_count = 0;
}

void CPopplerMessages::collect(const std::string& message, void*) {
  CPopplerMessages* const collection = t_collection;
  if (!collection) return;
  ++collection->m_count;
  if (collection->m_messages.size() < kKept) collection->m_messages.push_back(message);
}

std::string CPopplerMessages::described(const std::string& message) {
  // Poppler's own forms: "error: <text>" and "error (<offset>): <text>".
  static constexpr char kLead[] = "error";
  if (message.rfind(kLead, 0) != 0) return message;
  std::string rest = message.substr(sizeof kLead - 1);
  std::string position;
  if (rest.rfind(" (", 0) == 0) {
    const size_t close = rest.find("):");
    if (close == std::string::npos) return message;
    position = rest.substr(2, close - 2);
    rest = rest.substr(close + 1);
  }
  if (rest.rfind(": ", 0) != 0) return message;
  rest = rest.substr(2);
  while (!rest.empty() && (rest.back() == '\n' || rest.back() == ' ')) rest.pop_back();
  return position.empty() || position == "-1" ? rest : rest + " (position " + position + ")";
}
