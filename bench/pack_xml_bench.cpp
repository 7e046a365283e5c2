// The XML form of a pack of about 1 MB (3,550 nested records of texts,
// numbers, flags, dates, byte arrays and lists): writing it as pack XML into
// a memory stream, and reading that text back into a pack. Beside them,
// expat parsing the same text with namespace processing and no handlers,
// building nothing: the floor under any reader over it.
//
// Streams come from the built OrvanComponents
// (PACK_XML_BENCH_COMPONENTS_MODULE).

#include <benchmark/benchmark.h>
#include <expat.h>

#include <cstdlib>
#include <string>

#include "BenchComponents.h"
#include "CInterfacePtr.h"
#include "CXString.h"
#include "IDataStream.h"
#include "TestPaths.h"
#include "comsComponentsFactory.h"
#include "ommMemory.h"
#include "upkPack.h"
#include "xmlPackXML.h"

namespace {

constexpr u32 kRecords = 3550;

// One asset-like record.
bool putRecord(unsigned char** pack, u32 k) {
  unsigned char** record = nullptr;
  unsigned char** tags = nullptr;
  const std::string name = "Asset " + std::to_string(k) + " <shot> & \"take\" \xC3\xA9t\xC3\xA9";
  unsigned char bytes[48];
  for (u32 i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<unsigned char>(k * 7 + i);
  bool ok = upkNewRec(&record) && upkNewList(&tags) && upkRecPutCXString(record, "name"_4cc, CXString(name.c_str())) &&
            upkRecPutLong(record, "size"_4cc, int32(k * 4099)) && upkRecPutDouble(record, "date"_4cc, 7.5e8 + k) &&
            upkRecPutBool(record, "flag"_4cc, int(k & 1)) && upkRecPutInt64(record, "byts"_4cc, int64(k) << 33) &&
            upkRecPutPtr(record, "data"_4cc, "Byte"_4cc, bytes, sizeof bytes);
  for (const char* tag : {"holiday", "beach", "raw"}) ok = ok && upkListAppendString(tags, CXString(tag));
  ok = ok && upkRecPutPack(record, "tags"_4cc, tags) && upkRecPutPack(pack, "R\0\0\0"_4cc | k, record);
  if (tags) upkDispose(tags);
  if (record) upkDispose(record);
  return ok;
}

// The pack and its XML text, made once.
struct Document {
  unsigned char** pack = nullptr;
  std::string text;

  Document() {
    if (!benchComponentsStarted(PACK_XML_BENCH_COMPONENTS_MODULE) || !upkNewRec(&pack)) std::abort();
    for (u32 k = 0; k < kRecords; ++k) {
      if (!putRecord(pack, k)) std::abort();
    }
    CInterfacePtr<IDataStream> stream;
    u64 size = 0;
    if (comFailed(createMemoryStreamInstance(&stream)) || !xmlPackToXMLDataStream(pack, 0, 0, stream) ||
        comFailed(stream->getSize(&size)) || comFailed(stream->setPos(0))) {
      std::abort();
    }
    text.resize(size);
    if (comFailed(stream->read(text.data(), size))) std::abort();
  }
  ~Document() { upkDispose(pack); }
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;
};

const Document& document() {
  static const Document made;
  return made;
}

void report(benchmark::State& state) {
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(document().text.size()));
  state.counters["pack_bytes"] = double(ommGetHdlSize(document().pack));
  state.counters["xml_bytes"] = double(document().text.size());
}

void BM_PackXMLWrite(benchmark::State& state) {
  const Document& made = document();
  CInterfacePtr<IDataStream> stream;
  if (comFailed(createMemoryStreamInstance(&stream))) return state.SkipWithError("no stream");
  for (auto _ : state) {
    if (!xmlPackToXMLDataStream(made.pack, 0, 0, stream)) return state.SkipWithError("the pack was not written");
  }
  report(state);
}
BENCHMARK(BM_PackXMLWrite)->Unit(benchmark::kMillisecond);

void BM_PackXMLRead(benchmark::State& state) {
  const Document& made = document();
  for (auto _ : state) {
    unsigned char** pack = nullptr;
    if (!xmlBufferToPack(made.text.data(), int(made.text.size()), &pack)) {
      return state.SkipWithError("the text was not read");
    }
    upkDispose(pack);
  }
  report(state);
}
BENCHMARK(BM_PackXMLRead)->Unit(benchmark::kMillisecond);

void BM_ExpatParseOnly(benchmark::State& state) {
  const Document& made = document();
  for (auto _ : state) {
    XML_Parser parser = XML_ParserCreateNS(nullptr, ' ');
    const XML_Status status = XML_Parse(parser, made.text.data(), int(made.text.size()), 1);
    XML_ParserFree(parser);
    if (status != XML_STATUS_OK) return state.SkipWithError("expat refused the text");
  }
  report(state);
}
BENCHMARK(BM_ExpatParseOnly)->Unit(benchmark::kMillisecond);

}  // namespace
