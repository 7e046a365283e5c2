// Arbitrary bytes as a binary presentation: the first 8 bytes give the
// sizes of the "Current User" and "PowerPoint Document" streams (u32 each,
// little-endian, cut to what follows), the rest is those two streams and
// then "Pictures", laid into a compound file built in memory and opened
// through the compound-file library. When the reader opens it, every
// operation runs with a budget of 100000 characters, which no text may
// pass, and each listed picture is read whole, by offset and by UID.
//
// Memory streams and the zlib codec come from the built module
// (POWERPOINT_READER_FUZZER_COMPONENTS_MODULE).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "CByteReader.h"
#include "COrvanCOM.h"
#include "FuzzCheck.h"
#include "FuzzCompoundRoot.h"
#include "MSPowerPointReader.h"
#include "PPTPictures.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "uerErrors.h"

namespace {

constexpr unsigned kBudget = 100000;

bool startFramework() {
  fuzzCheck(comInit() == 1);
  const osFileSpec module(POWERPOINT_READER_FUZZER_COMPONENTS_MODULE);
  fuzzCheck(comregRegisterModule(&module) == 1);
  uerSetMode(kuerModeSilent);
  return true;
}

void readWhole(IDataStream* stream) {
  u64 size = 0;
  fuzzCheck(stream->getSize(&size) == kcomSuccess && stream->setPos(0) == kcomSuccess);
  std::vector<unsigned char> bytes(static_cast<size_t>(size));
  fuzzCheck(size == 0 || stream->read(bytes.data(), size) == kcomSuccess);
}

void readPictures(CMSPowerPointReader& reader, const CListOf<CXString>& entries) {
  for (u32 i = 0; i < entries.count; ++i) {
    _GUID uid{};
    unsigned kind = 0;
    CInterfacePtr<IDataStream> picture;
    if (!reader.getPictureStream(getOffsetFromEntry(entries.elements[i]), &kind, &uid, &picture)) continue;
    if (picture) readWhole(picture);
    CInterfacePtr<IDataStream> again;
    if (reader.getPictureStream(uid, &kind, &again) && again) readWhole(again);
  }
}

void readAll(CMSPowerPointReader& reader) {
  CListOf<CSlide> slides;
  reader.getSlideList(&slides);
  long position = 0;
  if (slides.count) reader.getSlideIndex(long(slides.elements[0].slideID), &position);
  CXString text;
  if (reader.getSlideText(kBudget, &text)) fuzzCheck(text.length() <= kBudget);
  if (reader.getSlideNotes(kBudget, &text)) fuzzCheck(text.length() <= kBudget);
  reader.getFontNames(&text);
  CListOf<CXString> files, store, entries;
  reader.getLinkedFiles(&files);
  reader.getBlibStoreEntries(&store);
  reader.getEmbeddedImages(0, &entries);
  readPictures(reader, entries);
  if (slides.count) {
    CListOf<CXString> ofSlide;
    reader.getEmbeddedImages(long(slides.elements[0].slideID), &ofSlide);
  }
}

std::string take(CByteReader* reader, u64 count) {
  const u64 taken = count < reader->left() ? count : reader->left();
  return std::string(reinterpret_cast<const char*>(reader->readBytes(taken)), size_t(taken));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  (void)started;
  CByteReader input(data, u64(size));
  const u32 userSize = input.readLE32(), documentSize = input.readLE32();
  if (input.failed()) return 0;
  const std::string currentUser = take(&input, userSize), document = take(&input, documentSize);
  const std::string pictures = take(&input, input.left());
  const CInterfacePtr<IStructStorage> root =
      fuzzCompoundRoot({compoundStream(u"Current User", currentUser), compoundStream(u"PowerPoint Document", document),
                        compoundStream(u"Pictures", pictures)});
  CMSPowerPointReader reader;
  if (reader.initialize(root)) readAll(reader);
  uerResetError();
  return 0;
}
