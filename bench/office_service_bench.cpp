// The office service's thumbnails: the first slide of 20 binary
// presentations and the first page of 20 RTF documents, as the PowerPoint
// plug-in and the RTF filter ask for them (render-slide, render-page), in
// files per second. Cold: a fresh service for each of three files, its
// start (worker and suite with a new profile) counted. Warm: the service
// started once, before the measure. Beside them, in the same run over the
// same files, soffice --headless --convert-to png, one process a file with
// a profile made once; warm is to take at most half the command's time per
// file (the ratio is printed). The files are made once, before the first
// measure: the presentations by the suite itself from flat OpenDocument
// presentations of two slides each, the RTF documents written here.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "BenchFolder.h"
#include "COfficeService.h"
#include "OfficeSuiteSupport.h"
#include "TestPaths.h"

namespace fs = std::filesystem;
using namespace office_test;

namespace {

constexpr int kFiles = 20;
constexpr int kColdFiles = 3;

std::string presentationSource(int k) {
  std::string pages;
  for (int slide = 0; slide < 2; ++slide) {
    char page[600];
    std::snprintf(page, sizeof page,
                  "<draw:page draw:name=\"p%d\"><draw:rect svg:x=\"1cm\" svg:y=\"%dcm\" svg:width=\"20cm\" "
                  "svg:height=\"6cm\"/><draw:frame svg:x=\"2cm\" svg:y=\"9cm\" svg:width=\"20cm\" "
                  "svg:height=\"3cm\"><draw:text-box><text:p>Deck %d, slide %d: quarterly figures</text:p>"
                  "</draw:text-box></draw:frame></draw:page>",
                  slide, 1 + (k + slide) % 5, k, slide + 1);
    pages += page;
  }
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document "
         "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
         "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
         "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
         "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" office:version=\"1.3\" "
         "office:mimetype=\"application/vnd.oasis.opendocument.presentation\"><office:body><office:presentation>" +
         pages + "</office:presentation></office:body></office:document>";
}

std::string rtfDocument(int k) {
  std::string body = "{\\rtf1\\ansi{\\fonttbl{\\f0 DejaVu Serif;}}{\\colortbl;\\red200\\green0\\blue0;}\\f0\\fs48\\cf1 "
                     "Report " +
                     std::to_string(k) + "\\par\\fs24\\cf0 ";
  for (int line = 0; line < 40; ++line) body += "Figures of the quarter, region by region, line " +
                                                 std::to_string(line) + ".\\par ";
  return body + "}";
}

struct tCorpus {
  std::string folder;
  std::vector<std::string> presentations, documents;
};

const tCorpus& corpus() {
  static const tCorpus made = [] {
    tCorpus corpus;
    corpus.folder = (catalogBenchFolder() / ("office-service-bench-" + std::to_string(getpid()))).string();
    fs::create_directories(corpus.folder + "/sources");
    std::vector<std::string> command = {"soffice", "-env:UserInstallation=file://" + corpus.folder + "/profile",
                                        "--headless", "--convert-to", "ppt", "--outdir", corpus.folder};
    for (int k = 0; k < kFiles; ++k) {
      const std::string source = corpus.folder + "/sources/deck" + std::to_string(k) + ".fodp";
      std::ofstream(source) << presentationSource(k);
      command.push_back(source);
      corpus.presentations.push_back(corpus.folder + "/deck" + std::to_string(k) + ".ppt");
      corpus.documents.push_back(corpus.folder + "/report" + std::to_string(k) + ".rtf");
      std::ofstream(corpus.documents.back()) << rtfDocument(k);
    }
    if (!run(command)) std::fprintf(stderr, "office_service_bench: the suite did not write the presentations\n");
    return corpus;
  }();
  return made;
}

tOfficeServiceSettings settings() {
  tOfficeServiceSettings settings;
  settings.worker = OFFICE_WORKER;
  settings.profileRoot = corpus().folder + "/profiles";
  return settings;
}

// The service's thumbnail of file `k` of the kind.
bool thumbnail(COfficeService& service, bool presentations, int k) {
  const std::string picture = corpus().folder + "/picture.png";
  std::vector<std::string> reply;
  return presentations ? service.call({"render-slide", corpus().presentations[size_t(k)], "0", picture}, &reply)
                       : service.call({"render-page", corpus().documents[size_t(k)], picture}, &reply);
}

// Seconds per file by measure and kind, for the ratios printed at the end.
std::map<std::string, double>& secondsPerFile() {
  static std::map<std::string, double> figures;
  return figures;
}

using tClock = std::chrono::steady_clock;

void finish(benchmark::State& state, const char* measure, int files, tClock::time_point start) {
  state.SetItemsProcessed(int64_t(state.iterations()) * files);
  const double seconds = std::chrono::duration<double>(tClock::now() - start).count();
  secondsPerFile()[std::string(measure) + (state.range(0) == 1 ? " presentations" : " RTF")] =
      seconds / double(state.iterations() * files);
}

void BM_ServiceCold(benchmark::State& state) {
  const bool presentations = state.range(0) == 1;
  const tClock::time_point start = tClock::now();
  for (auto _ : state) {
    for (int k = 0; k < kColdFiles; ++k) {
      COfficeService service(settings());
      if (!thumbnail(service, presentations, k)) state.SkipWithError(COfficeService::lastError().c_str());
    }
  }
  finish(state, "cold", kColdFiles, start);
}

void BM_ServiceWarm(benchmark::State& state) {
  const bool presentations = state.range(0) == 1;
  COfficeService service(settings());
  thumbnail(service, presentations, 0);
  const tClock::time_point start = tClock::now();
  for (auto _ : state) {
    for (int k = 0; k < kFiles; ++k) {
      if (!thumbnail(service, presentations, k)) state.SkipWithError(COfficeService::lastError().c_str());
    }
  }
  finish(state, "warm", kFiles, start);
}

void BM_ConvertCommand(benchmark::State& state) {
  const bool presentations = state.range(0) == 1;
  const std::string out = corpus().folder + "/command";
  convertWithSuite(corpus().documents[0], "png", out);  // the command's profile, made once
  const tClock::time_point start = tClock::now();
  for (auto _ : state) {
    for (int k = 0; k < kFiles; ++k) {
      const std::string& file = presentations ? corpus().presentations[size_t(k)] : corpus().documents[size_t(k)];
      if (convertWithSuite(file, "png", out).empty()) state.SkipWithError("soffice --convert-to png failed");
    }
  }
  finish(state, "command", kFiles, start);
}

}  // namespace

// Argument 1: presentations, 0: RTF documents.
BENCHMARK(BM_ServiceCold)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ServiceWarm)->Arg(1)->Arg(0)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ConvertCommand)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!suiteMissing().empty()) {
    std::fprintf(stderr, "office_service_bench: %s\n", suiteMissing().c_str());
    return 1;
  }
  corpus();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const char* kind : {" presentations", " RTF"}) {
    const double warm = secondsPerFile()[std::string("warm") + kind];
    const double command = secondsPerFile()[std::string("command") + kind];
    const double cold = secondsPerFile()[std::string("cold") + kind];
    if (warm > 0 && command > 0) {
      std::printf("%s: per file cold %.3f s, warm %.3f s, soffice --convert-to png %.3f s; warm/command %.2f "
                  "(target at most 0.50)\n",
                  kind + 1, cold, warm, command, warm / command);
    }
  }
  fs::remove_all(corpus().folder);
  return 0;
}
