// The OpenDocument package reader (getOpenDocumentProperties with all the
// text and no links, as the filter reads a text document) over 100
// generated .odt files of about 200 KB of text each, opened through the
// built ZIP store's package openers over the POSIX file store, in files
// per second. Beside it, in the same run over the same files and in turns
// with it, odt2txt, one process a file as it is used; the reader is to
// reach at least odt2txt's rate (the ratio is printed). The files are made
// once, before the first measure, by the OdfStore tests' package writer.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "AssetStoreMgrStub.h"
#include "BenchComponents.h"
#include "BenchFolder.h"
#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "IAssetStore.h"
#include "IODFAssetStore.h"
#include "IPlugInModule.h"
#include "OdfPackageWriter.h"
#include "OptionsDouble.h"
#include "OpenDocumentUtils.h"
#include "PosixFileAsset.h"
#include "ReaderBesideProgram.h"
#include "TestPaths.h"
#include "TestUnknown.h"
#include "comRegistry.h"
#include "uerErrors.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 100;
constexpr size_t kTextBytes = 200 * 1024;
constexpr int kRounds = 5;

// The asset-store manager the ZIP store is initialised with; it answers
// nothing else.
class CManager final : public CTestCounted<CAssetStoreMgrStub> {
 public:
  CManager() : CTestCounted(IID_IAssetStoreMgr) {}

 private:
  void released(u32) override {}
};

// A text document of about kTextBytes of words, paragraph by paragraph,
// with headings and spans.
odf_test::ODFPackage document(int k) {
  static const char* const words[] = {"asset",   "catalog", "preview", "quarter", "report", "finance", "figure",
                                      "summary", "review",  "market",  "growth",  "region", "budget",  "forecast"};
  std::string body;
  for (unsigned n = unsigned(k); body.size() < kTextBytes; ++n) {
    std::string line;
    for (unsigned w = 0; w < 12; ++w) line += std::string(words[(n * 7 + w * 3) % 14]) + " ";
    body += n % 20 == 0 ? "<text:h>" + line + "</text:h>"
                        : "<text:p>" + line + "<text:span>" + std::to_string(n) + "</text:span></text:p>";
  }
  return odf_test::ODFPackage::text().set("content.xml", odf_test::contentXml(body));
}

struct Files {
  fs::path folder = catalogBenchFolder() / "odf_filter_bench";
  std::vector<std::string> paths;
  bool made = true;
  Files() {
    fs::create_directories(folder);
    for (int k = 0; k < kFiles && made; ++k) {
      std::string path;
      made = odf_test::writePackage(folder.string(), "document" + std::to_string(k) + ".odt", document(k), &path);
      fs::remove_all(path + ".members");
      paths.push_back(path);
    }
  }
  ~Files() { fs::remove_all(folder); }
};

// The ZIP store of the built plug-in; null when it cannot be made.
CInterfacePtr<IODFAssetStore> odfStore(CManager* manager, COptionsDouble* options) {
  const osFileSpec module(ZIP_STORE_MODULE);
  CInterfacePtr<IPlugInModule> store;
  CInterfacePtr<IODFAssetStore> openers;
  if (comregRegisterModule(&module) != 1 ||
      comGetFramework()->CoCreateInstance(CLSID_ZipStore, IID_IPlugInModule, reinterpret_cast<void**>(&store)) !=
          kcomSuccess ||
      store->initialize(manager, options) != kcomSuccess ||
      store->QueryInterface(IID_IODFAssetStore, reinterpret_cast<void**>(&openers)) != kcomSuccess) {
    return CInterfacePtr<IODFAssetStore>();
  }
  return openers;
}

void BM_OpenDocumentText(benchmark::State& state) {
  if (!benchComponentsStarted(ODF_FILTER_BENCH_COMPONENTS_MODULE)) {
    return state.SkipWithError("the component framework did not start");
  }
  uerSetMode(kuerModeSilent);
  COptionsDouble options;
  CManager manager;
  const CInterfacePtr<IODFAssetStore> openers = odfStore(&manager, &options);
  const Files files;
  if (!openers || !files.made) return state.SkipWithError("no ZIP store or no files");
  const auto read = [&](const std::string& path) -> size_t {
    tsODFProperties props;
    const CInterfacePtr<IAssetAccess> asset = fileAsset(path);
    if (!asset || !getOpenDocumentProperties(asset, openers, &props, CXString(), 0x3FFFFFFF, 0)) return 0;
    return props.title.isEmpty() ? 0 : props.text.length();
  };
  tReaderBesideProgram result;
  for (auto _ : state) {
    result = readerBesideProgram(files.paths, read,
                                 "sh -c 'for f; do odt2txt --encoding=UTF-8 --width=-1 \"$f\"; done' sh",
                                 files.paths.size() * kTextBytes / 2, kRounds);
    if (!result.problem.empty()) return state.SkipWithError(result.problem.c_str());
  }
  state.counters["reader files/s"] = result.reader;
  state.counters["odt2txt files/s"] = result.program;
  state.counters["ratio"] = result.reader / result.program;
}

BENCHMARK(BM_OpenDocumentText)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
