// Plain text files per second over 1,000 generated files of 4 KB, a third
// each UTF-8, Latin-1 and UTF-16 with its mark: the plain-text filter
// reading each (its units compiled in) with the text and the thumbnail,
// and with the text alone (an information that does not take the
// thumbnail), beside glibc's iconv(3) converting the same bytes to UTF-8,
// the anchor of the text alone, all in the same run. Run the three
// interleaved (--benchmark_enable_random_interleaving=true with
// repetitions) and compare medians.

#include <benchmark/benchmark.h>
#include <iconv.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "CMemoryAssetInformation.h"
#include "COrvanCOM.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "FilterFieldsInformation.h"
#include "FuzzBytesAsset.h"
#include "TestPaths.h"
#include "TextImport.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "uerErrors.h"

namespace {

constexpr int kFiles = 1000;
constexpr size_t kFileBytes = 4096;

// The encodings of the files, by file number modulo 3, as iconv names
// them.
const char* const kEncodings[] = {"UTF-8", "ISO-8859-1", "UTF-16"};

// Western text with a number of its own per file, in lines of prose.
std::string prose(int i) {
  std::string text;
  for (int line = 0; text.size() < kFileBytes; ++line)
    text += "Line " + std::to_string(line) + " of file " + std::to_string(i) +
            ": caf\xC3\xA9 cr\xC3\xA8me, Stra\xC3\x9F" "e, na\xC3\xAFve \xC3\xA9t\xC3\xA9.\n";
  return text;
}

std::string converted(const std::string& utf8, const char* encoding) {
  iconv_t convert = iconv_open(encoding, "UTF-8");
  std::string out(utf8.size() * 2 + 2, '\0');
  char* in = const_cast<char*>(utf8.data());
  char* to = out.data();
  size_t left = utf8.size(), room = out.size();
  iconv(convert, &in, &left, &to, &room);
  iconv_close(convert);
  out.resize(out.size() - room);
  return out;
}

// The whole lines of prose(i) within `bytes` bytes.
std::string lines(int i, size_t bytes) {
  const std::string text = prose(i);
  return text.substr(0, text.rfind('\n', bytes - 1) + 1);
}

// File i, of 4 KB at most.
std::string textFile(int i) {
  switch (i % 3) {
    case 0:
      return lines(i, kFileBytes);
    case 1:
      return converted(lines(i, kFileBytes), kEncodings[1]);
    default:
      return "\xFF\xFE" + converted(lines(i, kFileBytes / 2 - 2), "UTF-16LE");
  }
}

const std::vector<std::string>& files() {
  static const std::vector<std::string> made = [] {
    std::vector<std::string> all;
    for (int i = 0; i < kFiles; ++i) all.push_back(textFile(i));
    return all;
  }();
  return made;
}

CTextImport* filter() {
  static CTextImport* const made = [] {
    if (comInit() != 1) std::abort();
    const osFileSpec module(PLAIN_TEXT_BENCH_COMPONENTS_MODULE);
    comregRegisterModule(&module);
    uerSetMode(kuerModeSilent);
    return static_cast<CTextImport*>(CTextImport::CreateObject());
  }();
  return made;
}

void readFiles(benchmark::State& state, bool withThumbnail) {
  CTextImport* const text = filter();
  CStdSet<_GUID> fields = filterFieldSet(text);
  if (!withThumbnail) fields.remove(g_fidThumbnail);
  for (auto _ : state) {
    for (const std::string& file : files()) {
      CBytesStream stream(reinterpret_cast<const uint8_t*>(file.data()), file.size());
      CNamedBytesAsset asset(&stream, "txt");
      CInterfacePtr<IAssetInformation> info;
      int hasText = 0;
      if (!CMemoryAssetInformation::newObject(fields, &info) ||
          text->readAssetInformation(&asset, 0, info) != kcomSuccess ||
          info->isFieldValueSet(g_fidDocumentText, &hasText) != kcomSuccess || !hasText) {
        state.SkipWithError("a text was not read");
        return;
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kFiles);
}

void BM_FilterTextAndThumbnail(benchmark::State& state) { readFiles(state, true); }
void BM_FilterTextAlone(benchmark::State& state) { readFiles(state, false); }

void BM_IconvToUTF8(benchmark::State& state) {
  std::vector<iconv_t> converters;
  for (const char* from : kEncodings) converters.push_back(iconv_open("UTF-8", from));
  std::string out(kFileBytes * 3, '\0');
  for (auto _ : state) {
    for (int i = 0; i < kFiles; ++i) {
      const std::string& file = files()[size_t(i)];
      iconv_t convert = converters[size_t(i % 3)];
      iconv(convert, nullptr, nullptr, nullptr, nullptr);
      char* in = const_cast<char*>(file.data());
      char* to = out.data();
      size_t left = file.size(), room = out.size();
      if (iconv(convert, &in, &left, &to, &room) == size_t(-1)) {
        state.SkipWithError("iconv refused a file");
        return;
      }
      benchmark::DoNotOptimize(out.data());
    }
  }
  for (iconv_t convert : converters) iconv_close(convert);
  state.SetItemsProcessed(state.iterations() * kFiles);
}

}  // namespace

BENCHMARK(BM_FilterTextAndThumbnail)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterTextAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IconvToUTF8)->Unit(benchmark::kMillisecond);
