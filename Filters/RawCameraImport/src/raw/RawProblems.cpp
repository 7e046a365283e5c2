// What LibRaw says about a file (RawProblems.h).

#include "raw/RawProblems.h"

CRawProblems::CRawProblems(std::string source) : m_source(std::move(source)), m_log("RawCameraImport.log") {}

CRawProblems::~CRawProblems() { m_log.flush(m_source); }

void CRawProblems::dataError(int offset) {
  noteDamage(offset < 0 ? std::string("the raw data end before the file says they do")
                        : "the raw data are damaged at byte " + std::to_string(offset));
}

void CRawProblems::memoryError(const char* where) {
  noteDamage(std::string("memory ran out reading ") + (where && *where ? where : "the raw data"));
}

void CRawProblems::warning(const std::string& text) { m_log.add(text); }

void CRawProblems::error(const std::string& text) { noteDamage(text); }

void CRawProblems::noteDamage(std::string text) {
  m_log.add(text);
  if (m_damage.empty()) m_damage = std::move(text);
}
