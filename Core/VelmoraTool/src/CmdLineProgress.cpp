// The tool's progress line (CmdLineProgress.h).

#include "CmdLineProgress.h"

#include <algorithm>
#include <string>

ORVAN_BEGIN_INTERFACE_MAP(CCmdLineProgress, COrvanTarget)
ORVAN_INTERFACE_PART(CCmdLineProgress, IID_IProgress, IProgress)
ORVAN_END_INTERFACE_MAP()

void CCmdLineProgress::writeString(const char* text) {
  std::fputs(text, m_out);
  std::fflush(m_out);
}

int CCmdLineProgress::init(const CXString& title, int, int) {
  m_title = title;
  return 1;
}

int CCmdLineProgress::setMaxValue(unsigned long long maximum) {
  m_maximum = maximum;
  m_value = 0;
  m_printedPercent = 0;
  return 1;
}

int CCmdLineProgress::setString(const CXString& text) {
  if (m_hasText && m_text == text) return 1;
  m_text = text;
  m_hasText = true;
  writeString(("\n" + text.getUTF8String() + "\n").c_str());
  return 1;
}

int CCmdLineProgress::setValue(unsigned long long value) {
  if (m_maximum == 0) return 1;
  m_value = std::min(value, m_maximum);
  // 128-bit: value x 100 does not wrap for any 64-bit value.
  const int target = int((unsigned __int128)m_value * 100 / m_maximum);
  std::string marks;
  while (m_printedPercent < target) {
    ++m_printedPercent;
    if (m_printedPercent % 10 != 0)
      marks += '.';
    else
      marks += std::to_string(m_printedPercent) + (m_printedPercent == 100 ? "\n" : "");
  }
  writeString(marks.c_str());
  return 1;
}

int CCmdLineProgress::addValue(unsigned long long amount) { return setValue(m_value + amount); }

int CCmdLineProgress::getCanceled(int* canceled) {
  *canceled = 0;
  return 1;
}

ORVAN_IMPLEMENT_IUNKNOWN(CCmdLineProgress, IProgress)

tResultCode CCmdLineProgress::XIProgress::init(const CXString& text, int canCancel, int option) {
  ORVAN_METHOD_PROLOGUE(CCmdLineProgress, IProgress);
  return comResultOf(pThis->init(text, canCancel, option));
}

tResultCode CCmdLineProgress::XIProgress::setMaxValue(unsigned long long maximum) {
  ORVAN_METHOD_PROLOGUE(CCmdLineProgress, IProgress);
  return comResultOf(pThis->setMaxValue(maximum));
}

tResultCode CCmdLineProgress::XIProgress::setString(const CXString& text) {
  ORVAN_METHOD_PROLOGUE(CCmdLineProgress, IProgress);
  return comResultOf(pThis->setString(text));
}

tResultCode CCmdLineProgress::XIProgress::setValue(unsigned long long value) {
  ORVAN_METHOD_PROLOGUE(CCmdLineProgress, IProgress);
  return comResultOf(pThis->setValue(value));
}

tResultCode CCmdLineProgress::XIProgress::addValue(unsigned long long amount) {
  ORVAN_METHOD_PROLOGUE(CCmdLineProgress, IProgress);
  return comResultOf(pThis->addValue(amount));
}

tResultCode CCmdLineProgress::XIProgress::getCanceled(int* canceled) {
  ORVAN_METHOD_PROLOGUE(CCmdLineProgress, IProgress);
  return comResultOf(pThis->getCanceled(canceled));
}
