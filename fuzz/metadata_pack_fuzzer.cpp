// Feeds arbitrary metadata packs (CMetadataPackUtils.h), as side-car files
// deliver them, to the record read for a catalog reference the pack may
// hold and for one it never holds, to the listing of its record
// references, to a write and to a remove. The input is a pack in stream
// byte order, or its XML form when it starts with "<". Whatever the bytes,
// every operation ends with a result, never a crash, and a listing that
// succeeds hands out its list.
//
// The information is the fuzzer's own (FuzzMetadataInformation.h). Packs
// are objects of OrvanComponents, which the fuzzer registers
// (METADATA_PACK_FUZZER_COMPONENTS_MODULE).

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "CFieldDefinition.h"
#include "CInterfacePtr.h"
#include "CMetadataPackUtils.h"
#include "COrvanCOM.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "FuzzCheck.h"
#include "FuzzMetadataInformation.h"
#include "FuzzPackBytes.h"
#include "IAssetInformation.h"
#include "IFieldSupport.h"
#include "IPack.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "ommMemory.h"
#include "osFileSpec.h"
#include "uStringUtils.h"
#include "uerErrors.h"
#include "upkPack.h"
#include "xmlPackXML.h"

namespace {

bool startFramework() {
  fuzzCheck(comInit() == 1);
  const osFileSpec components(METADATA_PACK_FUZZER_COMPONENTS_MODULE);
  fuzzCheck(comregRegisterModule(&components) == 1);
  uerSetMode(kuerModeSilent);
  return true;
}

// The input's pack: its XML form when it starts with "<", else its bytes.
CInterfacePtr<IPack> inputPack(const uint8_t* data, size_t size) {
  if (data[0] != '<') return fuzzPackOf(data, size);
  CInterfacePtr<IPack> pack;
  unsigned char** handle = nullptr;
  if (!xmlBufferToPack(reinterpret_cast<const char*>(data), int(size), &handle)) return pack;
  pack = fuzzPackOf(*handle, ommGetHdlSize(handle));
  upkDispose(handle);
  return pack;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  (void)started;
  if (size < 1 || size > 0x7FFFFFFF) return 0;
  CInterfacePtr<IPack> pack = inputPack(data, size);
  if (!pack) return 0;
  CMetadataPackUtils utils;
  const std::string known = knownReference(pack), unknown("\xFF\xFE", 2);
  for (const std::string* reference : {&known, &unknown}) {
    FuzzInformation information;
    utils.readVelmoraMetadata(pack, reference->data(), unsigned(reference->size()), 7, &information);
  }
  CInterfacePtr<IPack> references;
  if (utils.getRecordReferences(pack, nullptr, &references)) fuzzCheck(references != nullptr);
  // The values read from the pack written back into it.
  FuzzInformation information;
  utils.readVelmoraMetadata(pack, known.data(), unsigned(known.size()), 7, &information);
  utils.writeVelmoraMetadata(pack, known.data(), unsigned(known.size()), 7, &information);
  int removed = 0;
  utils.removeVelmoraMetadata(pack, known.data(), unsigned(known.size()), 7, &removed);
  uerResetError();
  return 0;
}
