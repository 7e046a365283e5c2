// XML documents as UTF-16 texts (DocumentText.h).

#include "session/DocumentText.h"

#include "CXMLOutput.h"
#include "CXString.h"
#include "IDOMDocument.h"
#include "ommMemory.h"
#include "xmlWrite.h"

int documentText(IDOMDocument* document, CXString* text) {
  unsigned char** handle = nullptr;
  if (!xmlNodeToNewHdl(document, kxmlEncodingUTF16, &handle)) return 0;
  ommSetHdlLock(handle, 1);
  text->setUChars(reinterpret_cast<const unsigned short*>(*handle), ommGetHdlSize(handle) / sizeof(unsigned short), 0);
  ommDisposeHdl(handle);
  return 1;
}
