// Arbitrary bytes through the presentation builder's package handling:
// read as a relationships part by every walk, as a content-types part into
// the part list and written back, and as the compressed data of a ZIP
// entry. The first byte steers (the type mask, the declared size); the rest
// is the part. Besides running clean, the walks keep their promises: no
// list holds a text twice, an internal target is a part name (no leading
// "/", no "../" left), a replaced target is what the walk then finds, a
// list written back reads again, and an entry never yields more bytes than
// it declares and one read whole has its CRC-32. The DOM, the memory streams and the codec come from
// OrvanComponents (OOXML_WORKER_FUZZER_COMPONENTS_MODULE).

#include <cstddef>
#include <cstdint>
#include <string>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CXString.h"
#include "FuzzCheck.h"
#include "IDataStream.h"
#include "OpenXMLContent.h"
#include "OpenXMLRelationWalks.h"
#include "OpenXMLZipEntries.h"
#include "TestPaths.h"
#include "ZipCrypt.h"
#include "ZipUtils.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "uerErrors.h"

namespace {

bool startFramework() {
  fuzzCheck(comInit() == 1);
  const osFileSpec module(OOXML_WORKER_FUZZER_COMPONENTS_MODULE);
  fuzzCheck(comregRegisterModule(&module) == 1);
  uerSetMode(kuerModeSilent);
  return true;
}

CInterfacePtr<IDataStream> streamOf(const uint8_t* data, size_t size) {
  CInterfacePtr<IDataStream> stream;
  fuzzCheck(createMemoryStreamInstance(&stream) == kcomSuccess);
  if (size) fuzzCheck(stream->write(data, size) == kcomSuccess);
  return stream;
}

std::string streamText(IDataStream* stream) {
  u64 size = 0;
  fuzzCheck(stream->getSize(&size) == kcomSuccess && stream->setPos(0) == kcomSuccess);
  std::string bytes(size_t(size), '\0');
  if (size) fuzzCheck(stream->read(bytes.data(), size) == kcomSuccess);
  return bytes;
}

void checkOnce(const CListOf<CXString>& list) {
  for (u32 i = 0; i < list.count; ++i) {
    for (u32 j = 0; j < i; ++j) fuzzCheck(list.elements[i] != list.elements[j]);
  }
}

void checkPartNames(const CListOf<CXString>& list) {
  checkOnce(list);
  for (u32 i = 0; i < list.count; ++i) {
    fuzzCheck(!list.elements[i].startsWith(CXString("/"), kStringCompareExact));
    fuzzCheck(!list.elements[i].startsWith(CXString("../"), kStringCompareExact));
  }
}

void walkRelations(IDataStream* part, unsigned steer) {
  const CXString source("ppt/slides/slide1.xml");
  CListOf<CXString> all;
  relationsGetAllTargets(part, source, &all);
  checkPartNames(all);
  CListOf<CXString> typed;
  const unsigned mask = (steer & 0x3F) | ((steer & 0x80) ? kRelationInvert : 0);
  relationsGetTargetsByType(part, source, mask, &typed);
  checkPartNames(typed);
  CListOf<CXString> ids;
  for (const char* id : {"rId2", "rId1", "rId3"}) ids.append(CXString(id));
  CListOf<CXString> byId;
  CListOf<CXString> inOrder;
  relationsGetTargetsById(part, source, ids, &byId);
  relationsGetTargetsByIdInOrder(part, source, ids, &inOrder);
  checkOnce(byId);
  checkOnce(inOrder);
  CXString main;
  parseMainRelations(part, &main, nullptr, nullptr);
  int changed = 0;
  const CXString layout("ppt/slideLayouts/slideLayout9.xml");
  if (relationsReplaceTargetByType(part, source, officeRelationType("slideLayout"), layout, &changed) && changed) {
    CListOf<CXString> layouts;
    if (relationsGetTargetsByType(part, source, kRelationSlideLayout, &layouts)) {
      fuzzCheck(layouts.count <= 1 && (layouts.count == 0 || layouts.elements[0] == layout));
    }
  }
}

void readContentTypes(IDataStream* part) {
  COpenXMLContent content;
  if (!content.initPaths(part)) return;
  content.setFormat(2);
  CInterfacePtr<IDataStream> written = streamOf(nullptr, 0);
  fuzzCheck(content.exportContentStream(written) == 1);
  COpenXMLContent back;
  fuzzCheck(back.initPaths(written) == 1 && back.count <= content.count);
}

void inflateEntry(const uint8_t* data, size_t size, unsigned steer) {
  tZipEntry entry;
  entry.dataStream = streamOf(data, size);
  entry.setMethod(steer & 1 ? kzipStored : kzipDeflated);
  const u64 declared = u64(steer) * 97;
  entry.setSizes(size, declared);
  CInterfacePtr<IDataStream> out = streamOf(nullptr, 0);
  const int read = unzipStream(&entry, out);
  u64 produced = 0;
  fuzzCheck(out->getSize(&produced) == kcomSuccess && produced <= declared);
  if (read) fuzzCheck(produced == declared);
  if (!read) return;
  const std::string bytes = streamText(out);
  fuzzCheck(zipCrc32(0, bytes.data(), bytes.size()) == entry.crc32());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  (void)started;
  if (size == 0) return 0;
  const unsigned steer = data[0];
  walkRelations(streamOf(data + 1, size - 1), steer);
  readContentTypes(streamOf(data + 1, size - 1));
  inflateEntry(data + 1, size - 1, steer);
  return 0;
}
