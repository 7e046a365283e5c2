// Compound documents cataloged per second: the compound-document filter
// (its units compiled in) reading the fields of 1,000 files, beside libgsf
// reading the same files' summary and document-summary sets
// (gsf_infile_msole_new over gsf_input_memory_new, then
// gsf_doc_meta_data_read_from_msole for each set), in the same run. The
// files are 40 workbooks and documents of 50 KB to 2 MB, made once by the
// tests' compound-file and property-set writers (a summary set of twelve
// values, a document-summary set with heading pairs and a user-defined
// section, and the document's own stream, "WordDocument" or "Workbook",
// filling the rest), each read 25 times. The filter reads into a memory
// information that takes every field of its table but the thumbnail, so
// that both sides read the same property sets and nothing else.

#include <benchmark/benchmark.h>
#include <gsf/gsf.h>

#include <cstring>
#include <string>
#include <vector>

#include "BenchComponents.h"
#include "CInterfacePtr.h"
#include "CMemoryAssetInformation.h"
#include "CStdSet.h"
#include "CompoundDocFilterFields.h"
#include "CompoundDocFormats.h"
#include "CompoundDocImport.h"
#include "CompoundFileBuilder.h"
#include "FieldIdentifiers.h"
#include "FuzzBytesAsset.h"
#include "FuzzCompoundDocAsset.h"
#include "MemoryOptions.h"
#include "PropertySetBuilder.h"
#include "PropertySets.h"
#include "TestPaths.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

namespace ps = propertyset;
using namespace std::string_literals;

constexpr unsigned kDistinctFiles = 40;
constexpr unsigned kReadsPerFile = 25;
constexpr u64 kSmallest = 50 << 10;
constexpr u64 kLargest = 2 << 20;

constexpr _GUID kWordClass = {0x00020906, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr _GUID kExcelClass = {0x00020820, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

struct tDocument {
  std::string bytes;
  unsigned row;
};

std::string filler(u64 size, unsigned seed) {
  std::string bytes(size_t(size), '\0');
  u32 state = seed * 2654435761u + 7;
  for (char& c : bytes) {
    state = state * 1103515245u + 12345u;
    c = char(state >> 24);
  }
  return bytes;
}

tDocument document(unsigned i) {
  const bool word = i % 2 == 0;
  const std::string n = std::to_string(i);
  const u64 size = kSmallest + (kLargest - kSmallest) * i / (kDistinctFiles - 1);
  const std::string summary = ps::stream(
      {{SST_FMTID_SummaryInformation,
        {{1, ps::codePage(1252)},
         {2, ps::string8("Quarterly report " + n + '\0')},
         {3, ps::string8("Sales\0"s)},
         {4, ps::string8("J. Doe\0"s)},
         {5, ps::string8("figures, north, south\0"s)},
         {6, ps::string8("Draft " + n + '\0')},
         {8, ps::string8("A. Editor\0"s)},
         {9, ps::string8("4\0"s)},
         {10, ps::typed(64, ps::le64(36000000000ull))},
         {12, ps::typed(64, ps::le64(128790414900000000ull + i))},
         {13, ps::typed(64, ps::le64(128790414900000000ull + 2 * i))},
         {14, ps::typed(3, ps::le32(i + 1))},
         {18, ps::string8("Writer 8\0"s)}}}});
  const std::string documentSummary = ps::stream(
      {{SST_FMTID_DocSummaryInformation,
        {{1, ps::codePage(1252)},
         {2, ps::string8("Reports, Q1\0"s)},
         {15, ps::string8("Northwind\0"s)},
         {14, ps::string8("A. Boss\0"s)},
         {12, ps::variants({ps::string8("Worksheets\0"s), ps::typed(3, ps::le32(2))})},
         {13, ps::strings({"Sheet1\0"s, "Sheet2\0"s})}}},
       {SST_FMTID_UserDefinedProperties,
        {{0, ps::dictionary({{2, "Project\0"s}, {3, "Checked\0"s}})},
         {1, ps::codePage(1252)},
         {2, ps::string8("Apollo " + n + '\0')},
         {3, ps::typed(11, ps::le16(0xFFFF) + ps::le16(0))}}}});
  const u64 fill = size - std::min<u64>(size, summary.size() + documentSummary.size() + 4096);
  CompoundFileBuilder builder;
  tDocument made;
  made.bytes = builder.build({compoundStream(word ? u"WordDocument" : u"Workbook", filler(fill, i)),
                              compoundStream(u"\x0005SummaryInformation", summary),
                              compoundStream(u"\x0005"
                                             u"DocumentSummaryInformation",
                                             documentSummary)});
  const _GUID& clsid = word ? kWordClass : kExcelClass;
  std::memcpy(&made.bytes[builder.entryOffset(0) + 80], &clsid, sizeof clsid);
  made.row = word ? kCompDocRowWord : kCompDocRowExcel;
  return made;
}

const std::vector<tDocument>& documents() {
  static const std::vector<tDocument> made = [] {
    std::vector<tDocument> files;
    for (unsigned i = 0; i < kDistinctFiles; ++i) files.push_back(document(i));
    return files;
  }();
  return made;
}

// Whether the first file's title, keywords and user-defined properties
// come out as written (the yes of the boolean is a string resource, which
// this program does not load).
bool readsItsProperties(CCompoundDocImport* filter, const CStdSet<_GUID>& fields) {
  const tDocument& file = documents().front();
  CBytesStream stream(reinterpret_cast<const uint8_t*>(file.bytes.data()), file.bytes.size());
  CCompoundDocAsset asset(&stream, file.row);
  CInterfacePtr<IAssetInformation> info;
  CMemoryAssetInformation::newObject(fields, &info);
  const auto text = [&](const _GUID& field) {
    unsigned short* units = nullptr;
    if (info->getFieldStringValue(field, &units) != kcomSuccess || !units) return std::string();
    const std::string utf8 = CXString(units).getUTF8String();
    uStringDispose(units);
    return utf8;
  };
  return filter->readAssetInformation(&asset, file.row, info) == kcomSuccess &&
         text(g_fidTitle) == "Quarterly report 0" && text(g_fidKeywords) == "figures\rnorth\rsouth" &&
         text(g_fidCustomDocumentProperties).rfind("Project : Apollo 0\rChecked : ", 0) == 0;
}

void BM_CompoundDocumentFilter(benchmark::State& state) {
  if (!benchComponentsStarted(COMPOUND_DOCUMENT_FILTER_BENCH_COMPONENTS_MODULE)) {
    state.SkipWithError("the component framework did not start");
    return;
  }
  uerSetMode(kuerModeSilent);
  CKeptHost host;
  CMemoryOptions options;
  CCompoundDocImport* const filter = new CCompoundDocImport;
  filter->initialize(&host, &options);
  const CStdSet<_GUID> fields = fieldsWithoutThumbnail(filter);
  if (!readsItsProperties(filter, fields)) state.SkipWithError("the filter did not read the properties");
  for (auto _ : state) {
    unsigned read = 0;
    for (unsigned pass = 0; pass < kReadsPerFile; ++pass) {
      for (const tDocument& file : documents()) {
        CBytesStream stream(reinterpret_cast<const uint8_t*>(file.bytes.data()), file.bytes.size());
        CCompoundDocAsset asset(&stream, file.row);
        CInterfacePtr<IAssetInformation> info;
        CMemoryAssetInformation::newObject(fields, &info);
        if (filter->readAssetInformation(&asset, file.row, info) == kcomSuccess) ++read;
      }
    }
    if (read != kDistinctFiles * kReadsPerFile) state.SkipWithError("a file was not read");
  }
  filter->ExternalRelease();
  state.SetItemsProcessed(int64_t(state.iterations()) * kDistinctFiles * kReadsPerFile);
}
BENCHMARK(BM_CompoundDocumentFilter)->Unit(benchmark::kMillisecond);

// The number of values libgsf found in the file's two sets; 0 when a set
// could not be read.
size_t gsfValues(const std::string& bytes) {
  GsfInput* source =
      gsf_input_memory_new(reinterpret_cast<const guint8*>(bytes.data()), gsf_off_t(bytes.size()), FALSE);
  GError* error = nullptr;
  GsfInfile* root = source ? gsf_infile_msole_new(source, &error) : nullptr;
  size_t values = 0;
  if (root) {
    GsfDocMetaData* meta = gsf_doc_meta_data_new();
    bool read = true;
    for (const char* name : {"\005SummaryInformation", "\005DocumentSummaryInformation"}) {
      GsfInput* set = gsf_infile_child_by_name(root, name);
      GError* failed = set ? gsf_doc_meta_data_read_from_msole(meta, set) : nullptr;
      read = read && set && !failed;
      if (failed) g_error_free(failed);
      if (set) g_object_unref(set);
    }
    values = read ? gsf_doc_meta_data_size(meta) : 0;
    g_object_unref(meta);
    g_object_unref(root);
  }
  if (error) g_error_free(error);
  if (source) g_object_unref(source);
  return values;
}

void BM_LibgsfDocumentProperties(benchmark::State& state) {
  gsf_init();
  for (auto _ : state) {
    unsigned read = 0;
    for (unsigned pass = 0; pass < kReadsPerFile; ++pass) {
      for (const tDocument& file : documents()) read += gsfValues(file.bytes) > 0;
    }
    if (read != kDistinctFiles * kReadsPerFile) state.SkipWithError("a file was not read");
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kDistinctFiles * kReadsPerFile);
}
BENCHMARK(BM_LibgsfDocumentProperties)->Unit(benchmark::kMillisecond);

}  // namespace
