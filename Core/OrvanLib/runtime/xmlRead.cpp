// Reading XML into documents, new empty documents and the XML test
// (xmlRead.h).

#include "xmlRead.h"

#include <algorithm>

#include "COrvanCOM.h"
#include "CXMLReader.h"
#include "CXString.h"
#include "IDOMDocument.h"
#include "IDOMDocumentType.h"
#include "ofiFiles.h"
#include "ommMemory.h"
#include "uerErrors.h"

namespace {

bool createImplementation(IDOMImplementation** out) {
  COrvanCOM* const framework = comGetFramework();
  return framework && !comFailed(framework->CoCreateInstance(CLSID_CDOMImplementation, IID_IDOMImplementation,
                                                             reinterpret_cast<void**>(out)));
}

int newDocument(IDOMImplementation* implementation, IDOMDocumentType* docType, IDOMDocument** out) {
  return !comFailed(implementation->createDocument(CXString(), CXString(), docType, out));
}

// Reads `size` bytes of the open file into `block`, in pieces that the
// file layer's int count takes.
int readWhole(int fd, void* block, u32 size) {
  constexpr u32 kMaxPiece = u32(1) << 30;
  unsigned char* bytes = static_cast<unsigned char*>(block);
  for (u32 done = 0; done < size;) {
    const u32 piece = std::min(size - done, kMaxPiece);
    if (!ofiRead(fd, int(piece), bytes + done)) return 0;
    done += piece;
  }
  return 1;
}

}  // namespace

int xmlBufferToDocument(const void* text, u32 length, IDOMDocument** out) {
  CXMLReaderPtr reader(text, length);
  return reader.parseToNewDocument(out);
}

int xmlStreamToDocument(IDataStream* stream, IDOMDocument** out) {
  CXMLReaderStream reader(stream);
  return reader.parseToNewDocument(out);
}

int xmlStreamToDocumentAsWritten(IDataStream* stream, IDOMDocument** out) {
  CXMLReaderStream reader(stream);
  reader.setNamesAsWritten();
  return reader.parseToNewDocument(out);
}

int xmlReadFile(const char* path, IDOMDocument** out) {
  *out = nullptr;
  int fd = -1;
  {
    CuerSilentScope silent;
    if (!ofiOpenFile(CXString(path), kofiRead, &fd)) return 0;
  }
  unsigned size = 0;
  void* block = nullptr;
  const int read = ofiGetEOF(fd, &size) && ommNewPtr(size, &block) && readWhole(fd, block, size) &&
                   xmlBufferToDocument(block, size, out);
  if (block) ommDisposePtr(block);
  ofiClose(fd);
  return read;
}

int xmlCreateNewDocument(IDOMDocument** out) {
  CInterfacePtr<IDOMImplementation> implementation;
  return createImplementation(&implementation) && newDocument(implementation, nullptr, out);
}

int xmlCreateNewDocumentOfType(const CXString& qualifiedName, const CXString& publicId, const CXString& systemId,
                               IDOMDocument** out) {
  CInterfacePtr<IDOMImplementation> implementation;
  CInterfacePtr<IDOMDocumentType> docType;
  return createImplementation(&implementation) &&
         !comFailed(implementation->createDocumentType(qualifiedName, publicId, systemId, &docType)) &&
         newDocument(implementation, docType, out);
}

int xmlIsXMLBuffer(const void* address, u32 length) {
  CXMLReaderPtr reader(address, length);
  return reader.isXMLContents();
}

int xmlIsXMLStream(IDataStream* stream) {
  CXMLReaderStream reader(stream);
  return reader.isXMLContents();
}
