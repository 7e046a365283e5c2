// The information record, the resource walk's state and the image list of
// the PDF image reader.

#include "TypeSpecificRec.h"

void CTypeSpecificRec::reset() {
  m_pdfVersion = -1.0;
  m_pageCount = m_fontCount = m_encrypted = m_jobTicketVersionGiven = 0;
  m_jobTicketVersion = m_javaScript = -1.0;
  for (CXString* text : {&m_creator, &m_author, &m_producer, &m_keywords, &m_title, &m_subject, &m_jobTicketAuditTime,
                         &m_jobTicketAuditCreator, &m_jobTicketName, &m_uriBase, &m_fontNames})
    text->setChars(nullptr);
}

void CParseData::init(CPDFReader* reader, CStateRec* state) {
  m_reader = reader;
  m_state = state;
  m_fontNames.clear();
}

int CParseData::addFontName(const CPDFText& name) { return m_fontNames.add(name); }

int CParseData::getFontNames(CXString* names, unsigned int* count) {
  names->setChars(nullptr);
  CStdSet<CPDFText>::CIterator it;
  m_fontNames.iterator(&it);
  CPDFText name;
  bool first = true;
  while (it.next(&name)) {
    // Font names are bytes; those beyond ASCII are taken as Latin-1.
    CXString text;
    text.setChars(reinterpret_cast<const char*>(name.getDataPtr()), name.getLength(), "ISO-8859-1");
    if (!first) names->append(CXString("\r"));
    names->append(text);
    first = false;
  }
  *count = m_fontNames.size();
  return 1;
}
