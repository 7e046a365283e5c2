// Feeds arbitrary bytes as a prefill file of the XML prefiller
// (XmlPrefillFile.h) to its document read, which builds the record
// entry of its fields against the fuzzer's field support, and hands what it
// builds to the information. Whatever the bytes (entities, DTDs, deep
// nesting, numbers past every range, names and GUIDs of any length), the
// read ends with a result, never a crash, and every entry it builds names a
// field of the support by GUID.
//
// The information is the fuzzer's own (FuzzMetadataInformation.h). Packs
// and the DOM are objects of OrvanComponents, which the fuzzer registers
// (PREFILL_FUZZER_COMPONENTS_MODULE).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "FourCharCode.h"
#include "FuzzCheck.h"
#include "FuzzMetadataInformation.h"
#include "IPack.h"
#include "TestPaths.h"
#include "TestStreams.h"
#include "XmlPrefillFile.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "uerErrors.h"

namespace {

bool startFramework() {
  fuzzCheck(comInit() == 1);
  const osFileSpec components(PREFILL_FUZZER_COMPONENTS_MODULE);
  fuzzCheck(comregRegisterModule(&components) == 1);
  uerSetMode(kuerModeSilent);
  return true;
}

// Every field entry of `entry` names a field of the fuzzer's support.
void checkEntries(IPack* entry) {
  CInterfacePtr<IPack> fields;
  unsigned count = 0;
  fuzzCheck(entry->getPack("Flds"_4cc, &fields) == kcomSuccess && fields);
  fuzzCheck(fields->countItems(&count) == kcomSuccess);
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IPack> field;
    _GUID id = NULL_GUID;
    fuzzCheck(fields->getIndPack(i, &field) == kcomSuccess && field);
    fuzzCheck(field->getGUID("FID "_4cc, &id) == kcomSuccess && findField(id) != nullptr);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  (void)started;
  if (size > 0x7FFFFFFF) return 0;
  MemoryStream prefill;
  prefill.bytes.assign(reinterpret_cast<const char*>(data), size);
  FuzzInformation information;
  CInterfacePtr<IPack> entry;
  if (!CXmlPrefillFile::readMetadataStream(&prefill, &information, &entry)) {
    fuzzCheck(entry == nullptr);
    uerResetError();
    return 0;
  }
  fuzzCheck(entry != nullptr);
  checkEntries(entry);
  CXmlPrefillFile::readFieldEntries({entry}, &information);
  uerResetError();
  return 0;
}
