// The text watermark's font (TextFont.h).

#include "TextFont.h"

#include <memory>
#include <string>

#include "CFreeTypeUtilities.h"
#include "CInterfacePtr.h"
#include "FontFaceLookup.h"
#include "IDataStream.h"
#include "TrueTypeFaces.h"
#include "comsComponentsFactory.h"

void CTextFont::reset() {
  m_data.clear();
  m_name = CXString("Times New Roman");
  m_size = 9;
  m_style = 0;
  m_color = 0;
}

int CTextFont::getFontFile(CXString*) const { return 0; }

int CTextFont::getFreeTypeFont(CFreeTypeUtilities* engine) const {
  if (m_data.empty()) return 0;
  CInterfacePtr<IDataStream> stream;
  return createMemoryStreamInstance(&stream) == kcomSuccess && stream->write(m_data.data(), m_data.size()) == 0 &&
         engine->initialize(stream);
}

int CTextFont::getSystemFont(CFreeTypeUtilities* engine) const {
  // An empty name asks for the system's serif face, as "Times New Roman"
  // does through fontconfig's aliases.
  const std::string family = m_name.isEmpty() ? std::string("serif") : m_name.getUTF8String();
  const bool bold = (m_style & (kBold | kBoldItalic)) != 0;
  const bool italic = (m_style & (kItalic | kBoldItalic)) != 0;
  const std::string file = fontFileForFace(family, bold, italic);
  if (file.empty()) return 0;
  // A collection holds several faces, of which FreeType would open the
  // first: the one of the family and style is taken out.
  CInterfacePtr<IDataStream> face;
  if (getFontStreamFromPath(CXString(file.c_str()), m_name, bold, italic, std::addressof(face)) &&
      engine->initialize(face))
    return 1;
  return engine->initialize(CXString(file.c_str()));
}
