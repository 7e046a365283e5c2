// Appends a new XMP packet to arbitrary bytes opened as a PDF document in
// a memory stream, through the image reader's incremental update. Either
// the update is refused and the bytes are exactly as they were, or a
// second reader opens the result and gives the new packet as the
// document's XMP. Memory streams and sub-streams come from
// OrvanComponents, which the fuzzer loads.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "FuzzBytesAsset.h"
#include "FuzzCheck.h"
#include "PDFReader.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "uerErrors.h"

namespace {

bool startFramework() {
  fuzzCheck(comInit() == 1);
  const osFileSpec module(PDF_XMP_UPDATE_FUZZER_COMPONENTS_MODULE);
  fuzzCheck(comregRegisterModule(&module) == 1);
  uerSetMode(kuerModeSilent);
  return true;
}

std::string contents(IDataStream* stream) {
  u64 size = 0;
  fuzzCheck(stream->getSize(&size) == 0);
  std::string bytes(size, '\0');
  fuzzCheck(stream->setPos(0) == 0 && (size == 0 || stream->read(bytes.data(), size) == 0));
  return bytes;
}

CInterfacePtr<IDataStream> memoryStream(const void* bytes, size_t size) {
  CInterfacePtr<IDataStream> stream;
  fuzzCheck(createMemoryStreamInstance(&stream) == 0 && stream);
  if (size) fuzzCheck(stream->write(bytes, size) == 0);
  return stream;
}

const char kPacket[] =
    "<?xpacket begin=\"\"?><x:xmpmeta xmlns:x=\"adobe:ns:meta/\">fuzzed</x:xmpmeta><?xpacket end=\"w\"?>";

// Whether the document in `stream` opens and gives the new packet.
bool givesTheNewPacket(IDataStream* stream) {
  CBytesAsset asset(stream);
  CPDFReader* reader = new CPDFReader;
  CPDFStream packet;
  bool gives = reader->initialize(&asset, 0) && reader->getMetadataXMP(&packet, nullptr) &&
               packet.getSize() == sizeof kPacket - 1;
  if (gives) {
    gives = std::memcmp(packet.getDataPtr(), kPacket, sizeof kPacket - 1) == 0;
    packet.releaseDataPtr();
  }
  reader->ExternalRelease();
  return gives;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  (void)started;
  CInterfacePtr<IDataStream> stream = memoryStream(data, size);
  CBytesAsset asset(stream);
  CPDFReader* reader = new CPDFReader;
  int appended = 0;
  if (reader->initialize(&asset, 1)) {
    CPDFStream old;
    tPDFObjID current = 0;
    if (!reader->getMetadataXMP(&old, &current)) current = 0;
    CInterfacePtr<IDataStream> packet = memoryStream(kPacket, sizeof kPacket - 1);
    appended = reader->appendMetadataObject(current, packet);
  }
  reader->ExternalRelease();
  if (appended) {
    fuzzCheck(givesTheNewPacket(stream));
  } else {
    fuzzCheck(contents(stream) == std::string(reinterpret_cast<const char*>(data), size));
  }
  uerResetError();
  return 0;
}
