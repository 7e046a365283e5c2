// The web service's JSON API beside VelmoraSearch on the same served
// catalog, in one run: the server of a private copy of the application
// folder (as the served tests make it) serves 1,000 sample JPEGs that the
// tool catalogs, 200 of them in a folder of their own. Measured, each in
// rounds and given as the median:
//   - a search of every record with 5 fields: one GET of
//     /api/v1/catalogs/Sample/records (limit 1000) by curl, beside
//     `VelmoraSearch -fields` with the same fields and query;
//   - the 200 records' thumbnails: GETs of .../records/{id}/thumbnail by
//     one curl over 8 parallel kept-alive connections, beside
//     `VelmoraSearch -thumbnails` writing the same records' thumbnails;
// each as a whole program run (curl's start and TLS hand-shakes, the
// tool's start and login: the API's session is made once, before). Then
// the server's resident memory over 10,000 more requests of the API (pages,
// records and thumbnails, 8 connections), after a first 2,000 and at the
// end. The exit status is 1 when the API takes longer than the tool, or
// the memory grows by 10 MB or more over the last 8,000 requests; only a
// build without the sanitizers gives figures to hold to those bounds.
//
//   build/release/bench/web_api_bench [records]
//
// `records` (1000 unless given, at least 400) is the size of the catalog.

#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ProgramRuns.h"
#include "ServedInstallation.h"
#include "TestPaths.h"

namespace {

constexpr unsigned kThumbnails = 200;
constexpr unsigned kRounds = 5;
constexpr unsigned kParallel = 8;
constexpr unsigned kWarmRequests = 2000;
constexpr unsigned kMemoryRequests = 10000;
constexpr double kMemoryGrowthBound = 10;  // MB
constexpr char kFields[] = "Asset name,File format,Asset data size,Asset modification date,Folder name";
constexpr char kEveryRecord[] = "\"Asset data size\" >= 0";
constexpr char kThumbnailFolder[] = "\"Folder name\" ? thumbs";

long rssKilobytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

std::string escaped(const std::string& text) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char c : text) {
    if (std::isalnum(c)) {
      out += char(c);
    } else {
      out += '%';
      out += kDigits[c >> 4];
      out += kDigits[c & 15];
    }
  }
  return out;
}

double secondsOf(const std::function<bool()>& work, bool* failed) {
  const auto start = std::chrono::steady_clock::now();
  if (!work()) *failed = true;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

class CBench {
 public:
  explicit CBench(CServedInstallation& installation) : m_installation(installation) {}

  bool login() {
    const std::string body = std::string("{\"user\":\"") + CServedInstallation::kAdministrator + "\",\"password\":\"" +
                             CServedInstallation::kPassword + "\"}";
    const tToolRun run = curl({"-X", "POST", "-H", "Content-Type: application/json", "--data-binary", body,
                               base() + "/api/v1/login"});
    const size_t at = run.out.find("\"token\":\"");
    if (run.status != 0 || at == std::string::npos) return false;
    m_token = run.out.substr(at + 9, run.out.find('"', at + 9) - at - 9);
    return true;
  }

  // The IDs of the records `query` finds, through the API.
  std::vector<int> idsOf(const std::string& query) {
    const tToolRun run = curl({recordsURL(query, "Asset name")});
    std::vector<int> ids;
    for (size_t at = run.out.find("\"id\":"); at != std::string::npos; at = run.out.find("\"id\":", at + 5)) {
      ids.push_back(std::atoi(run.out.c_str() + at + 5));
    }
    return ids;
  }

  bool apiSearch(unsigned expected) {
    const tToolRun run = curl({recordsURL(kEveryRecord, kFields)});
    return run.status == 0 && run.out.find("\"total\":" + std::to_string(expected)) != std::string::npos;
  }

  bool toolSearch(unsigned expected) {
    const tToolRun run = search({"-fields", kFields, kEveryRecord});
    return run.status == 0 && unsigned(std::count(run.out.begin(), run.out.end(), '\n')) == expected + 1;
  }

  // The thumbnails of `ids`, `parallel` connections at a time.
  bool apiThumbnails(const std::vector<int>& ids, unsigned parallel, const std::string& folder) {
    std::vector<std::string> lines;
    for (size_t i = 0; i < ids.size(); ++i) {
      lines.push_back("url = \"" + base() + "/api/v1/catalogs/Sample/records/" + std::to_string(ids[i]) +
                      "/thumbnail\"\noutput = \"" + folder + "/" + std::to_string(i) + ".jpg\"");
    }
    return curlMany(lines, parallel);
  }

  bool toolThumbnails(const std::string& folder) {
    return search({"-thumbnails", folder, kThumbnailFolder}).status == 0;
  }

  // `count` requests of the API, a page, a record and a thumbnail in turn.
  bool mixedRequests(const std::vector<int>& ids, unsigned count) {
    std::vector<std::string> lines;
    for (unsigned i = 0; i < count; ++i) {
      const std::string record = base() + "/api/v1/catalogs/Sample/records/" + std::to_string(ids[i % ids.size()]);
      const std::string url = i % 3 == 0   ? recordsURL(kEveryRecord, kFields) + "&limit=20&offset=" +
                                                 std::to_string(i % ids.size())
                              : i % 3 == 1 ? record
                                           : record + "/thumbnail";
      lines.push_back("url = \"" + url + "\"\noutput = \"/dev/null\"");
    }
    return curlMany(lines, kParallel);
  }

 private:
  std::string base() const { return "https://" + m_installation.address(); }
  std::string recordsURL(const std::string& query, const std::string& fields) const {
    return base() + "/api/v1/catalogs/Sample/records?limit=1000&q=" + escaped(query) + "&fields=" + escaped(fields);
  }
  tToolRun curl(std::vector<std::string> arguments) const {
    // A server that stops answering fails the run rather than holding it.
    arguments.insert(arguments.begin(),
                     {"-s", "-k", "--fail", "--max-time", "120", "-H", "Authorization: Bearer " + m_token});
    return runProgram("/usr/bin/curl", arguments);
  }
  bool curlMany(const std::vector<std::string>& lines, unsigned parallel) const {
    const std::string config = m_installation.root() + "/curl-urls.txt";
    std::ofstream out(config);
    for (const std::string& line : lines) out << line << "\n";
    out.close();
    return curl({"--parallel", "--parallel-max", std::to_string(parallel), "-K", config}).status == 0;
  }
  tToolRun search(std::vector<std::string> arguments) const {
    arguments.insert(arguments.begin(), {"-server", m_installation.address(), "-user",
                                         CServedInstallation::kAdministrator, "-catname", CServedInstallation::kCatalog});
    return m_installation.runProgram("VelmoraSearch", arguments);
  }

  CServedInstallation& m_installation;
  std::string m_token;
};

bool catalogSamples(CServedInstallation& installation, const std::string& name, unsigned count) {
  const std::string folder = installation.writeSamples(name, count);
  // The manifest is no asset.
  if (folder.empty() || std::remove((folder + "/manifest.tsv").c_str()) != 0) return false;
  const tToolRun run = installation.runProgram("VelmoraTool", installation.toolArguments("-catalog", {folder + "/"}),
                                               {servedPasswordVariable()});
  if (run.status != 0) std::fprintf(stderr, "%s%s", run.out.c_str(), run.err.c_str());
  return run.status == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const unsigned records = argc > 1 ? unsigned(std::strtoul(argv[1], nullptr, 10)) : 1000;
  if (records < 2 * kThumbnails) {
    std::fprintf(stderr, "usage: web_api_bench [records, at least %u]\n", 2 * kThumbnails);
    return 2;
  }
  CServedInstallation installation;
  std::string problem = installation.make(WEB_API_BENCH_APP_DIR);
  if (problem.empty()) problem = installation.startServer();
  if (problem.empty() && (!catalogSamples(installation, "bulk", records - kThumbnails) ||
                          !catalogSamples(installation, "thumbs", kThumbnails))) {
    problem = "the samples could not be cataloged";
  }
  CBench bench(installation);
  if (problem.empty() && !bench.login()) problem = "the API's login failed";
  const std::vector<int> thumbnailIDs = problem.empty() ? bench.idsOf(kThumbnailFolder) : std::vector<int>();
  if (problem.empty() && thumbnailIDs.size() != kThumbnails) problem = "the thumbnails' folder is no search of 200";
  if (!problem.empty()) {
    std::fprintf(stderr, "web_api_bench: %s\n%s", problem.c_str(), installation.serverOutput().c_str());
    return 1;
  }

  bool failed = false;
  std::vector<double> apiSearch, toolSearch, apiThumbs, toolThumbs;
  for (unsigned round = 0; round < kRounds; ++round) {
    const std::string folder = installation.root() + "/round" + std::to_string(round);
    runProgram("/bin/mkdir", {"-p", folder + "/api", folder + "/tool"});
    apiSearch.push_back(secondsOf([&] { return bench.apiSearch(records); }, &failed));
    toolSearch.push_back(secondsOf([&] { return bench.toolSearch(records); }, &failed));
    apiThumbs.push_back(secondsOf([&] { return bench.apiThumbnails(thumbnailIDs, kParallel, folder + "/api"); }, &failed));
    toolThumbs.push_back(secondsOf([&] { return bench.toolThumbnails(folder + "/tool"); }, &failed));
  }
  const pid_t server = installation.serverProcess();
  failed = !bench.mixedRequests(thumbnailIDs, kWarmRequests) || failed;
  const long warm = rssKilobytes(server);
  failed = !bench.mixedRequests(thumbnailIDs, kMemoryRequests - kWarmRequests) || failed;
  const long end = rssKilobytes(server);
  if (failed) {
    std::fprintf(stderr, "web_api_bench: a request or a search failed\n");
    return 1;
  }

  const double searchRatio = median(apiSearch) / median(toolSearch);
  const double thumbRatio = median(apiThumbs) / median(toolThumbs);
  const double growth = (end - warm) / 1000.0;
  std::printf("search of %u records, 5 fields: API %.3f s, VelmoraSearch -fields %.3f s (%.2fx)\n", records,
              median(apiSearch), median(toolSearch), searchRatio);
  std::printf("%u thumbnails: API over %u connections %.3f s, VelmoraSearch -thumbnails %.3f s (%.2fx)\n",
              kThumbnails, kParallel, median(apiThumbs), median(toolThumbs), thumbRatio);
  std::printf("server memory: %.1f MB after %u requests, %.1f MB after %u (%+.1f MB)\n", warm / 1000.0, kWarmRequests,
              end / 1000.0, kMemoryRequests, growth);
  return searchRatio > 1.0 || thumbRatio > 1.0 || growth >= kMemoryGrowthBound ? 1 : 0;
}
