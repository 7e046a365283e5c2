// Opens arbitrary bytes as a PDF document and, when they open, reads what
// the PDF plug-in reads of a document: the trailer's information strings,
// the attributes every page inherits, every object's dictionary and
// stream (in the file or inside an object stream, with a saved position
// inside an object stream come back to), every image dictionary with its
// colour space and soft mask, and the embedded documents of a collection
// with their parameters; then the image reader's page walk for every page
// and for all pages with the images it lists (their dictionaries, samples,
// XMP packets and pixmaps), the document's XMP, each page's box with and
// without its rotation applied, its thumbnail, its 3D annotations and its
// Illustrator data.
// Sub-streams come from OrvanComponents, which the fuzzer loads. Whatever
// the bytes, the reader answers, within its nesting bound, without
// touching memory it does not own.

#include <cstddef>
#include <cstdint>

#include "COrvanCOM.h"
#include "FuzzBytesAsset.h"
#include "FuzzCheck.h"
#include "PDFReader.h"
#include "ommMemory.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "uerErrors.h"

namespace {

bool startFramework() {
  fuzzCheck(comInit() == 1);
  const osFileSpec module(PDF_READER_FUZZER_COMPONENTS_MODULE);
  fuzzCheck(comregRegisterModule(&module) == 1);
  uerSetMode(kuerModeSilent);
  return true;
}

void readPages(CPDFDoc* doc) {
  unsigned pages = 0;
  fuzzCheck(doc->getNumPages(&pages) == 1);
  for (unsigned i = 0; i < pages; ++i) {
    tPDFObjID page = 0;
    fuzzCheck(doc->getIndPageID(i, &page) == 1);
    CPDFInheritableInfo info;
    if (doc->getInheritableInfo(page, &info)) {
      fuzzCheck(info.m_mediaBoxGiven);
      fuzzCheck(info.m_rotate >= 0 && info.m_rotate <= 3);
    }
  }
}

// Each value of a dictionary, read as a text string where it is one.
int readValueProc(const CPDFText&, CPDFDoc* doc, void*, bool*) {
  CXString text;
  doc->readTextString(&text);
  return 1;
}

void readInfo(CPDFDoc* doc) {
  CPDFDocLock lock(doc->getLock());
  if (doc->m_trailer.m_info && doc->gotoObject(doc->m_trailer.m_info)) doc->parseDictionary(readValueProc, nullptr);
}

// The object's dictionary; inside an object stream its position, taken
// there, is come back to after a visit to `other`.
void readDictionary(CPDFDoc* doc, const tPDFObjID& id, const tPDFObjID& other) {
  CPDFDocLock lock(doc->getLock());
  if (!doc->gotoObject(id)) return;
  const CPDFPos start = doc->getPos();
  doc->parseDictionary(readValueProc, nullptr);
  if (start.getObjStreamObjID() == 0) return;
  doc->gotoObject(other);
  fuzzCheck(doc->setPos(start) == 1);
  fuzzCheck(doc->getPos() == start);
}

void readObjects(CPDFDoc* doc) {
  u32 count = 0;
  doc->m_xrefList.countEntries(&count);
  for (u32 number = 1; number < count; ++number) {
    const CXRefEntry& entry = doc->m_xrefList[number];
    if (entry.m_type != 'n' && entry.m_type != 'o') continue;
    const tPDFObjID id = pdfMakeObjID(number, entry.m_type == 'n' ? entry.m_generation : 0);
    readDictionary(doc, id, doc->m_trailer.m_root);
    CPDFStream stream;
    doc->readStream(id, &stream);
    CPDFImageRef image;
    if (doc->readImageDict(id, 0, image.get())) {
      fuzzCheck(image->m_decodeGiven >= 0 && image->m_decodeGiven <= 8);
      fuzzCheck(image->m_colorKind <= kPDFColorLab);
      const CPDFImage* mask = image->getSoftMask();
      if (mask) fuzzCheck(mask->m_width == image->m_width && mask->m_height == image->m_height);
    }
  }
}

void readDocuments(CPDFDoc* doc) {
  for (unsigned i = 0; i < doc->getNumPDFDocuments(); ++i) {
    CPDFDocEntry entry;
    fuzzCheck(doc->getIndPDFDocument(i, &entry) == 1);
    CEmbeddedFileParams params;
    doc->readEmbeddedFileParamsDict(entry.m_streamObjID, &params);
  }
  CPDFDocEntry beyond;
  fuzzCheck(doc->getIndPDFDocument(doc->getNumPDFDocuments(), &beyond) == 0);
}

// The images of one walk: each reads as the list gave it.
// A pixmap, when one is made: one of the five depths, and its first row
// (at most 64 pixels) read.
void readPixmap(IPixmap* pixmap) {
  if (!pixmap) return;
  unsigned depth = 0, width = 0, height = 0;
  fuzzCheck(pixmap->getInfo(&depth, &width, &height) == kcomSuccess);
  fuzzCheck(depth == 1 || depth == 8 || depth == 16 || depth == 24 || depth == 32);
  unsigned char row[64 * 4];
  fuzzCheck(pixmap->getPixelsInRect(0, 0, width < 64 ? width : 64, 1, sizeof row, row) == kcomSuccess);
  pixmap->Release();
}

void readImages(CPDFReader* reader, const CPDFImageList& images) {
  for (int i = 0; i < images.count; ++i) {
    unsigned long long id = 0;
    fuzzCheck(images.get(i, &id) == 1);
    CPDFImageRef image;
    CPDFStream packet;
    reader->getImageMetadataXMP(id, &packet);
    if (!reader->getImage(id, image.get())) continue;
    fuzzCheck(image->m_objectID == id);
    CPDFStream samples, maskSamples;
    reader->getImageDataStreams(*image.get(), &samples, &maskSamples);
    IPixmap* pixmap = nullptr;
    reader->getPixmap(id, &pixmap);
    readPixmap(pixmap);
  }
}

void readWalks(CPDFReader* reader) {
  unsigned pages = 0;
  fuzzCheck(reader->getNumPages(&pages) == 1);
  CTypeSpecificRec record;
  CPDFImageList images;
  if (reader->getInfo(0, &record, &images)) {
    fuzzCheck(record.m_pageCount == int32(pages));
    fuzzCheck(record.m_fontCount >= 0);
  }
  readImages(reader, images);
  for (unsigned i = 0; i < pages; ++i) {
    tPDFObjID page = 0;
    fuzzCheck(reader->getIndPageID(i, &page) == 1);
    reader->getInfo(page, &record, &images);
    readImages(reader, images);
  }
}

void readPageFacts(CPDFReader* reader) {
  unsigned pages = 0;
  fuzzCheck(reader->getNumPages(&pages) == 1);
  CPDFStream packet;
  tPDFObjID metadata = 0;
  reader->getMetadataXMP(&packet, &metadata);
  reader->isIllustrator();
  for (unsigned i = 0; i < pages; ++i) {
    CPDFRect box;
    int rotation = -1;
    if (reader->getMediaBox(i, &box, 0, &rotation)) fuzzCheck(rotation >= 0 && rotation <= 3);
    if (reader->getMediaBox(i, &box, 1, &rotation)) fuzzCheck(rotation == 0);
    int found = -1;
    if (reader->hasPage3DAnnotations(i, &found)) fuzzCheck(found == 0 || found == 1);
    IPixmap* thumbnail = nullptr;
    reader->getThumbnail(i, &thumbnail);
    readPixmap(thumbnail);
    CPDFStream aiMetadata;
    reader->getAIMetadata(i, &aiMetadata);
    unsigned char** data = nullptr;
    if (reader->getIllustratorData(i, &data)) {
      fuzzCheck(data != nullptr);
      ommDisposeHdl(data);
    } else {
      fuzzCheck(data == nullptr);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  (void)started;
  CBytesStream stream(data, size);
  CBytesAsset asset(&stream);
  CPDFReader* doc = new CPDFReader;
  if (doc->initialize(&asset, 0)) {
    readInfo(doc);
    readPages(doc);
    readObjects(doc);
    readDocuments(doc);
    readWalks(doc);
    readPageFacts(doc);
  }
  doc->ExternalRelease();
  uerResetError();
  return 0;
}
