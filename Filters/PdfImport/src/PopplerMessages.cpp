// Poppler's messages on the calling thread (PopplerMessages.h).

#include "PopplerMessages.h"

#include <poppler/GlobalParams.h>

#include <string>

#include "CXString.h"
#include "LibraryMessageLog.h"

namespace {

thread_local CPopplerMessages* t_collection = nullptr;

}  // namespace

CPopplerMessages::CPopplerMessages() : m_outer(t_collection) { t_collection = this; }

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

void CPopplerMessages::hearPoppler() {
  // Made once and kept: poppler drops its parameters with the last holder,
  // and would make them anew for each document opened after.
  static const GlobalParamsIniter parameters(&CPopplerMessages::hear);
  // Set even where another holder made the parameters first, with a
  // callback of its own.
  static const bool heard = (setErrorCallback(&CPopplerMessages::hear), true);
  static_cast<void>(heard);
}

void CPopplerMessages::hear(ErrorCategory, Goffset position, const char* message) {
  CPopplerMessages* const collection = t_collection;
  if (!collection) return;
  ++collection->m_count;
  if (collection->m_messages.size() >= kKept) return;
  // Worded as poppler's C++ interface words them.
  std::string words = position >= 0 ? "error (" + std::to_string(position) + "): " : std::string("error: ");
  collection->m_messages.push_back(words + (message ? message : ""));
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
