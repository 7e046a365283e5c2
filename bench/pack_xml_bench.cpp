// The XML form of a pack of about 1 MB (3,550 nested records of texts,
// numbers, flags, dates, byte arrays and lists): writing it as pack XML into
// a memory stream, and reading that text back into a pack. Beside them,
// expat parsing the same text with namespace processing and no handlers,
// building nothing: the floor under any reader over it.
//
// Then the XML form of flat packs of 10,000 and 100,000 'Long' items, a
// record pack and a list pack, read back, beside expat parsing the same
// text alone: a reader that costs the same multiple of the parse at both
// sizes grows linearly with its input.
//
// Streams come from the built OrvanComponents
// (PACK_XML_BENCH_COMPONENTS_MODULE).

#include <benchmark/benchmark.h>
#include <expat.h>

#include <cstdlib>
#include <map>
#include <string>
#include <utility>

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

// The pack XML form of `pack`; empty when it could not be written.
std::string xmlTextOf(unsigned char** pack) {
  CInterfacePtr<IDataStream> stream;
  u64 size = 0;
  if (comFailed(createMemoryStreamInstance(&stream)) || !xmlPackToXMLDataStream(pack, 0, 0, stream) ||
      comFailed(stream->getSize(&size)) || comFailed(stream->setPos(0))) {
    return {};
  }
  std::string text(size, '\0');
  if (comFailed(stream->read(text.data(), size))) return {};
  return text;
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
    text = xmlTextOf(pack);
    if (text.empty()) std::abort();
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

// Reads `text` into a pack and disposes of it.
bool readIntoPack(const std::string& text) {
  unsigned char** pack = nullptr;
  if (!xmlBufferToPack(text.data(), int(text.size()), &pack)) return false;
  upkDispose(pack);
  return true;
}

// Parses `text` with namespace processing and no handlers.
bool parseOnly(const std::string& text) {
  XML_Parser parser = XML_ParserCreateNS(nullptr, ' ');
  const XML_Status status = XML_Parse(parser, text.data(), int(text.size()), 1);
  XML_ParserFree(parser);
  return status == XML_STATUS_OK;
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
    if (!readIntoPack(made.text)) return state.SkipWithError("the text was not read");
  }
  report(state);
}
BENCHMARK(BM_PackXMLRead)->Unit(benchmark::kMillisecond);

void BM_ExpatParseOnly(benchmark::State& state) {
  const Document& made = document();
  for (auto _ : state) {
    if (!parseOnly(made.text)) return state.SkipWithError("expat refused the text");
  }
  report(state);
}
BENCHMARK(BM_ExpatParseOnly)->Unit(benchmark::kMillisecond);

// ---- Flat packs by size

// The XML text of a flat record (`record`) or list pack of `count` 'Long'
// items, made once for each.
const std::string& flatText(bool record, u32 count) {
  static std::map<std::pair<bool, u32>, std::string> made;
  std::string& text = made[{record, count}];
  if (!text.empty()) return text;
  unsigned char** pack = nullptr;
  bool ok = record ? upkNewRec(&pack) : upkNewList(&pack);
  for (u32 k = 0; ok && k < count; ++k) {
    const int32 value = int32(k);
    ok = record ? upkRecPutLong(pack, "K\0\0\0"_4cc | k, value)
                : upkListAppendPtr(pack, "Long"_4cc, &value, sizeof value);
  }
  if (ok) text = xmlTextOf(pack);
  if (pack) upkDispose(pack);
  if (text.empty()) std::abort();
  return text;
}

// `read` over the text of a flat pack of state.range(0) items.
void BM_XMLBySize(benchmark::State& state, bool record, bool (*read)(const std::string& text)) {
  if (!benchComponentsStarted(PACK_XML_BENCH_COMPONENTS_MODULE)) return state.SkipWithError("no components");
  const std::string& text = flatText(record, u32(state.range(0)));
  for (auto _ : state) {
    if (!read(text)) return state.SkipWithError("the text was not read");
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK_CAPTURE(BM_XMLBySize, PackRecord, true, readIntoPack)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_XMLBySize, ExpatRecord, true, parseOnly)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_XMLBySize, PackList, false, readIntoPack)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_XMLBySize, ExpatList, false, parseOnly)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
