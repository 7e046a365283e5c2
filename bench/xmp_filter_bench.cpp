// Metadata reads per second over 1,000 generated XMP side-cars: the XMP
// filter reading every field it supports (its units compiled in), beside
// exempi doing alike with the packets in memory (started once, each packet
// parsed, every property of the filter's field map asked for and the
// packet serialised, as the filter stores it whole), libexiv2 reading the
// same files' XMP in process and `exiftool -fast` reading the whole folder
// as one process, all in the same run. And writes: the filter writing a
// title, keywords, a position and a label into each packet in memory,
// beside libexiv2 parsing, setting and serialising the same properties of
// the same packets.

#include <benchmark/benchmark.h>

#include <exempi/xmp.h>
#include <exiv2/exiv2.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "BenchFolder.h"
#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "FilterFieldsInformation.h"
#include "FuzzBytesAsset.h"
#include "MyMetaXAP.h"
#include "TestPaths.h"
#include "TestStreams.h"
#include "XmpImport.h"
#include "XmpMaps.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

// Each benchmark multiplies its iterations by this count to report items per second, so the corpus
// has to hold exactly this many packets and files for the rates to be comparable.
constexpr int kSideCars = 1000;

// Side-car `i`: the schemas a camera and a catalogue write, with values
// that change from file to file.
std::string sideCar(int i) {
  // The index goes as text into the title, first creator, first keyword, headline, model and
  // document ID, so those differ in every side-car, while values such as the city, the make and
  // the longitude stay the same.
  const std::string n = std::to_string(i);
  // The remainders keep the numbers in range: latitude minutes stay below 60 and ratings run from
  // 0 to 5. Side-car 75, for instance, gets the f-number 39/10 (14 + 25), the exposure 1/135, the
  // latitude 52,15.25N and the rating 3.
  return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
         "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
         "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\""
         " xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\""
         " xmlns:exif=\"http://ns.adobe.com/exif/1.0/\" xmlns:photoshop=\"http://ns.adobe.com/photoshop/1.0/\""
         " xmlns:xmpMM=\"http://ns.adobe.com/xap/1.0/mm/\">\n"
         "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Title " +
         n +
         "</rdf:li></rdf:Alt></dc:title>\n"
         "<dc:creator><rdf:Seq><rdf:li>Ann " +
         n +
         "</rdf:li><rdf:li>Bo</rdf:li></rdf:Seq></dc:creator>\n"
         "<dc:subject><rdf:Bag><rdf:li>k" +
         n +
         "</rdf:li><rdf:li>common</rdf:li></rdf:Bag></dc:subject>\n"
         "<photoshop:Headline>Head " +
         n +
         "</photoshop:Headline><photoshop:City>City</photoshop:City>\n"
         "<tiff:Make>Velmora</tiff:Make><tiff:Model>Model " +
         n +
         "</tiff:Model>\n"
         "<exif:FNumber>" +
         std::to_string(14 + i % 50) + "/10</exif:FNumber><exif:ExposureTime>1/" + std::to_string(60 + i) +
         "</exif:ExposureTime>\n"
         "<exif:GPSLatitude>52," +
         std::to_string(i % 60) +
         ".25N</exif:GPSLatitude>"
         "<exif:GPSLongitude>13,24,30W</exif:GPSLongitude><exif:GPSAltitude>100/1</exif:GPSAltitude>\n"
         "<exif:DateTimeOriginal>2007-03-05T10:20:30</exif:DateTimeOriginal><xmp:Rating>" +
         std::to_string(i % 6) +
         "</xmp:Rating>\n"
         "<xmpMM:DocumentID>xmp.did:" +
         n +
         "</xmpMM:DocumentID>\n"
         "</rdf:Description></rdf:RDF></x:xmpmeta>\n<?xpacket end=\"w\"?>";
}

// The two lists run in parallel: the file at paths[i] holds the bytes of packets[i]. Benchmarks
// working in memory take the packets, the ones that need files take the paths or the folder.
struct Corpus {
  std::filesystem::path folder;
  std::vector<std::string> packets;
  std::vector<std::string> paths;
};

// Built on the first call and shared by reference afterwards. The benchmarks call it ahead of
// their timed loops, so generating and writing the files is not measured, and a benchmark function
// entered again for another iteration count finds the corpus ready.
const Corpus& corpus() {
  static const Corpus made = [] {
    Corpus c;
    c.folder = catalogBenchFolder() / "xmp-bench-side-cars";
    std::filesystem::create_directories(c.folder);
    for (int i = 0; i < kSideCars; ++i) {
      c.packets.push_back(sideCar(i));
      c.paths.push_back((c.folder / ("side-car" + std::to_string(i) + ".xmp")).string());
      // The stream is a temporary, closed at the end of this statement, so each file is complete
      // before the next is begun. Binary mode keeps its bytes equal to the packet in memory.
      std::ofstream(c.paths.back(), std::ios::binary) << c.packets.back();
    }
    return c;
  }();
  return made;
}

// One filter serves both filter benchmarks and lives until the process ends; callers must not
// release it. The component runtime has to start before the module is registered, and both come
// before the filter is made. A failed start aborts, as there is no benchmark state here to report
// it through.
CXmpImport* filter() {
  static CXmpImport* const made = [] {
    if (comInit() != 1) std::abort();
    const osFileSpec module(XMP_FILTER_BENCH_COMPONENTS_MODULE);
    comregRegisterModule(&module);
    uerSetMode(kuerModeSilent);
    return new CXmpImport;
  }();
  return made;
}

void BM_XmpFilterReadsSideCars(benchmark::State& state) {
  const Corpus& c = corpus();
  CXmpImport* const xmp = filter();
  // The fields a host takes are its own and known before the run; each file
  // gets a fresh information holding them.
  const CStdSet<_GUID> fields = filterFieldSet(xmp);
  for (auto _ : state) {
    for (const std::string& packet : c.packets) {
      // The asset is given a pointer to the stream, so the stream is declared first and destroyed
      // after it.
      CBytesStream stream(reinterpret_cast<const uint8_t*>(packet.data()), packet.size());
      CBytesAsset asset(&stream);
      CInterfacePtr<IAssetInformation> info;
      // Making the information object is part of the timed work, once per packet. If either the
      // creation or the read fails, the whole benchmark is reported as an error, not as a rate
      // over fewer files.
      if (!CMemoryAssetInformation::newObject(fields, &info) ||
          xmp->readAssetInformation(&asset, 0, info) != kcomSuccess) {
        state.SkipWithError("a side-car was not read");
        return;
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kSideCars);
}

// The property paths of the filter's field map, as the filter asks them.
std::vector<std::pair<const char*, std::string>> fieldMapPaths() {
  std::vector<std::pair<const char*, std::string>> paths;
  for (const tXmpMapEntry& entry : g_xmpVelmoraMap) {
    for (unsigned r = 0; r < entry.rowCount; ++r) {
      const tXmpMapRow& row = entry.rows[r];
      // A row's name is either a plain property, used as it stands, or a structure and its field
      // parted by a slash. The split is at the first slash, so "Outer/Inner" is composed from
      // "Outer" and "Inner", both in the row's namespace. A row whose path cannot be composed is
      // left out.
      const std::string name = row.name;
      const size_t slash = name.find('/');
      std::string path = name;
      if (slash != std::string::npos &&
          !CMyMetaXAP::ComposeStructFieldPath(row.ns, name.substr(0, slash).c_str(), row.ns,
                                              name.substr(slash + 1).c_str(), &path)) {
        continue;
      }
      // Only the path is an owned string; the namespace pointer still refers to the map's row.
      paths.emplace_back(row.ns, path);
    }
  }
  return paths;
}

void BM_ExempiReadsFieldMap(benchmark::State& state) {
  const Corpus& c = corpus();
  // Started before the paths are composed: composing asks for the
  // namespaces' prefixes.
  if (!xmp_init()) {
    state.SkipWithError("exempi did not start");
    return;
  }
  const std::vector<std::pair<const char*, std::string>> paths = fieldMapPaths();
  // Both string holders are made once and reused for every packet, which keeps their creation out
  // of the timing.
  XmpStringPtr value = xmp_string_new();
  XmpStringPtr serialised = xmp_string_new();
  for (auto _ : state) {
    for (const std::string& packet : c.packets) {
      XmpPtr xmp = xmp_new_empty();
      if (!xmp || !xmp_parse(xmp, packet.data(), packet.size())) {
        state.SkipWithError("a packet was not parsed");
        return;
      }
      unsigned found = 0;
      for (const auto& [ns, path] : paths) {
        uint32_t bits = 0;
        // Properties absent from a packet are asked for too and simply not counted. The count is
        // handed to DoNotOptimize below so that the lookups have a used result.
        found += xmp_get_property(xmp, ns, path.c_str(), value, &bits) ? 1 : 0;
      }
      benchmark::DoNotOptimize(found);
      xmp_serialize(xmp, serialised, kXmpSerialReadOnlyPacket, 0);
      // The parsed packet is freed within the loop; otherwise memory would grow by a thousand
      // packets per iteration.
      xmp_free(xmp);
    }
  }
  // The strings belong to exempi and are freed before it is shut down. Each entry of this function
  // pairs its own start with its own end.
  xmp_string_free(serialised);
  xmp_string_free(value);
  xmp_terminate();
  state.SetItemsProcessed(state.iterations() * kSideCars);
}

void BM_Exiv2ReadsSideCars(benchmark::State& state) {
  const Corpus& c = corpus();
  for (auto _ : state) {
    for (const std::string& path : c.paths) {
      // Opening the file is timed here, unlike in the filter and exempi runs, which start from
      // packets in memory. The image is released at the end of each turn.
      auto image = Exiv2::ImageFactory::open(path);
      image->readMetadata();
      benchmark::DoNotOptimize(image->xmpData().count());
    }
  }
  state.SetItemsProcessed(state.iterations() * kSideCars);
}

void BM_ExiftoolFastReadsSideCars(benchmark::State& state) {
  const Corpus& c = corpus();
  // The command is composed once, outside the loop. The quotes keep a folder path with spaces in
  // one piece, and the extension option limits the run to the side-cars. The output is discarded,
  // but exiftool still has to produce it.
  const std::string command =
      std::string(XMP_FILTER_BENCH_EXIFTOOL) + " -fast -q -j -ext xmp '" + c.folder.string() + "' > /dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("exiftool failed");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * kSideCars);
}

// The values both writers put into every packet.
constexpr char kTitle[] = "Harbour at dawn";
// A carriage return parts the keywords, so this is three of them. The Exiv2 writer spells out the
// same three and must be changed along with this text.
constexpr char kKeywords[] = "sea\rboats\rmorning";
// Decimal degrees, negative for west. The Exiv2 writer holds the same position as text, so the two
// have to be changed together.
constexpr double kLatitude = 48.1375, kLongitude = -13.4083;
// As a 32-bit number -65536 is 0xFFFF0000, whose low three bytes are the red FF0000.
constexpr char kLabel[] = "-65536";  // the filter's text of the colour #FF0000

// The result is built once and passed to every write, so filling it in is not timed.
CInterfacePtr<IAssetInformation> writtenValues(CXmpImport* xmp) {
  CInterfacePtr<IAssetInformation> info = filterFieldsInformation(xmp);
  // The first element names its type so that the bare braces after it can be taken as the same
  // pair; it also turns text arrays of different lengths into plain pointers.
  for (const auto& [field, text] :
       {std::pair{&g_fidTitle, kTitle}, {&g_fidKeywords, kKeywords}, {&g_fidLabel, kLabel}}) {
    unsigned short* units = nullptr;
    // The call hands over a newly made UTF-16 buffer, which is disposed of below once the field
    // has been set.
    if (!CXString(text).getNewUString(&units)) std::abort();
    info->setFieldStringValue(*field, units);
    uStringDispose(units);
  }
  info->setFieldRealValue(g_fidGPSLatitude, kLatitude);
  info->setFieldRealValue(g_fidGPSLongitude, kLongitude);
  return info;
}

void BM_XmpFilterWritesSideCars(benchmark::State& state) {
  const Corpus& c = corpus();
  CXmpImport* const xmp = filter();
  const CInterfacePtr<IAssetInformation> info = writtenValues(xmp);
  for (auto _ : state) {
    for (const std::string& packet : c.packets) {
      MemoryStream stream;
      // Each write works on a copy, so the shared packet stays as generated and every iteration
      // starts from the same input. The copying is part of the measured time.
      stream.bytes = packet;
      CBytesAsset asset(&stream);
      if (xmp->writeAssetInformation(info, 0, &asset) != kcomSuccess) {
        state.SkipWithError("a side-car was not written");
        return;
      }
      benchmark::DoNotOptimize(stream.bytes.size());
    }
  }
  state.SetItemsProcessed(state.iterations() * kSideCars);
}

void BM_Exiv2WritesSideCars(benchmark::State& state) {
  const Corpus& c = corpus();
  for (auto _ : state) {
    for (const std::string& packet : c.packets) {
      Exiv2::XmpData data;
      if (Exiv2::XmpParser::decode(data, packet) != 0) {
        state.SkipWithError("a side-car was not parsed");
        return;
      }
      // The prefix tells Exiv2 which language alternative the text belongs to; here it is the
      // default one, which the side-cars already carry.
      data["Xmp.dc.title"] = std::string("lang=x-default ") + kTitle;
      Exiv2::Value::AutoPtr keywords = Exiv2::Value::create(Exiv2::xmpBag);
      // Each read appends one item to the bag, so three calls give three keywords.
      for (const char* keyword : {"sea", "boats", "morning"}) keywords->read(keyword);
      // Exiv2 stores a clone of the value, so the pointer remains owned here.
      data.add(Exiv2::XmpKey("Xmp.dc.subject"), keywords.get());
      // The fraction of a degree times 60 gives the minutes: 0.1375 × 60 = 8.25 for the latitude,
      // and 0.4083 × 60 = 24.498 for the longitude. The sign becomes the letter N or W.
      data["Xmp.exif.GPSLatitude"] = "48,08.2500N";
      data["Xmp.exif.GPSLongitude"] = "13,24.4980W";
      data["Xmp.xmp.Label"] = "#FF0000";
      std::string written;
      if (Exiv2::XmpParser::encode(written, data, Exiv2::XmpParser::useCompactFormat, 4096) != 0) {
        state.SkipWithError("a side-car was not written");
        return;
      }
      benchmark::DoNotOptimize(written.size());
    }
  }
  state.SetItemsProcessed(state.iterations() * kSideCars);
}

}  // namespace

BENCHMARK(BM_XmpFilterWritesSideCars)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Exiv2WritesSideCars)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmpFilterReadsSideCars)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExempiReadsFieldMap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Exiv2ReadsSideCars)->Unit(benchmark::kMillisecond);
// The work happens in a child process, whose processor time is not counted for this one, so the
// rate has to come from wall-clock time. The iterations are fixed at three whole-folder runs.
BENCHMARK(BM_ExiftoolFastReadsSideCars)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
