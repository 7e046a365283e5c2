// Walks arbitrary bytes as a BIFF record stream in a memory stream of the
// built OrvanComponents: every logical record is read whole (its data is
// as long as its segment list says), and every LABEL and SST string is
// decoded through getString in BIFF5 and BIFF8, each strictly inside the
// record it belongs to (the sanitizers see to that).

#include <cstddef>
#include <cstdint>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "FuzzCheck.h"
#include "MSExcelRecords.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "ommMemory.h"
#include "osFileSpec.h"
#include "uerErrors.h"

namespace {

constexpr unsigned short kLabel = 0x0204;
constexpr unsigned short kSharedStrings = 0x00FC;
// Enough to walk a workbook's records without letting a loop of end
// records or a huge stream dominate a run.
constexpr int kMostRecords = 4096;

bool startFramework() {
  fuzzCheck(comInit() == 1);
  const osFileSpec module(BIFF_RECORDS_FUZZER_COMPONENTS_MODULE);
  fuzzCheck(comregRegisterModule(&module) == 1);
  uerSetMode(kuerModeSilent);
  return true;
}

u64 bytesIn(const CListOf<unsigned short>& segments) {
  u64 total = 0;
  for (u32 i = 0; i < segments.count; ++i) total += segments.elements[i];
  return total;
}

// The strings of a record: a LABEL holds one after its cell address and
// format, an SST its counts and then one after another.
void readStrings(unsigned short type, unsigned char* data, const CListOf<unsigned short>& segments) {
  const u64 skip = type == kLabel ? 6 : 8;
  for (tBIFFVersion version : {kBIFF5, kBIFF8}) {
    CListOf<unsigned short> left;
    fuzzCheck(copyCList(segments, &left) == 1);
    if (bytesIn(left) < skip) continue;
    ListMinusSimple(&left, int(skip));
    unsigned char* position = data + skip;
    CXString text;
    for (int i = 0; i < 256 && getString(0, version, &position, &left, &text); ++i) {
      fuzzCheck(u64(position - data) + bytesIn(left) == bytesIn(segments));
      if (type == kLabel) break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  (void)started;
  if (size > 1 << 20) return 0;
  CInterfacePtr<IDataStream> stream;
  fuzzCheck(createMemoryStreamInstance(&stream) == kcomSuccess);
  if (size) fuzzCheck(stream->write(data, size) == kcomSuccess);
  CMSExcelRecordIterator records;
  records.initialize(stream, 0);
  for (int i = 0; i < kMostRecords; ++i) {
    unsigned short type = 0;
    unsigned char* bytes = nullptr;
    unsigned long long position = 0;
    CListOf<unsigned short> segments;
    if (!records.getNextLogicalRecord(&type, &bytes, &position, &segments)) break;
    fuzzCheck(ommGetPtrSize(bytes) == bytesIn(segments));
    if (type == kLabel || type == kSharedStrings) readStrings(type, bytes, segments);
    ommDisposePtr(bytes);
    if (type == kBIFFEndOfFile) break;
  }
  uerResetError();
  return 0;
}
