// The package reader (getOfficeOpenXMLProperties) reading the properties of
// 200 generated unpacked packages held in memory: package relationships,
// content types, core and extended properties, the main part's
// relationships and the main part itself with its text, media and font
// table, as a word processor writes them. Beside it, in turns in
// every iteration, expat parsing the same members alone (a parser each,
// without namespace processing and without handlers): the floor under any
// reader of them. The counters give the median of each side over the
// iterations and their ratio, which is to stay at most 2.

#include <benchmark/benchmark.h>
#include <expat.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "BenchMedian.h"
#include "FuzzPackageMembers.h"
#include "OfficeOpenXMLPackage.h"
#include "OfficeOpenXMLPackageLayout.h"

namespace {

constexpr int kPackages = 200;

std::string element(const std::string& name, const std::string& text) {
  return "<" + name + ">" + text + "</" + name + ">";
}

// Package `k`: a word-processing document with a few hundred bytes of each
// property part and a main part with styles, settings, fonts, a theme and
// pictures.
std::string framedPackage(int k) {
  const std::string n = std::to_string(k);
  std::string description;
  while (description.size() < 600) description += "A description of document " + n + " and what it holds. ";
  PackageLayout layout = PackageLayout::document(
      element("dc:title", "Quarterly report " + n) + element("dc:subject", "Finance") +
          element("dc:creator", "Author " + n) + element("cp:keywords", "report; quarter, finance; " + n) +
          element("dc:description", description) + element("cp:lastModifiedBy", "Editor") +
          element("cp:revision", std::to_string(k % 17 + 1)) +
          "<dcterms:created xsi:type=\"dcterms:W3CDTF\">2023-04-05T06:07:08Z</dcterms:created>"
          "<dcterms:modified xsi:type=\"dcterms:W3CDTF\">2024-05-06T07:08:09Z</dcterms:modified>",
      element("Template", "Normal.dotm") + element("TotalTime", "42") + element("Pages", std::to_string(k % 40 + 1)) +
          element("Words", std::to_string(k * 37)) + element("Characters", std::to_string(k * 211)) +
          element("Application", "Word Processor") + element("DocSecurity", "0") + element("Lines", "12") +
          element("Paragraphs", "9") + element("ScaleCrop", "false") + element("Company", "Company " + n) +
          element("LinksUpToDate", "false") + element("CharactersWithSpaces", "300") +
          element("SharedDoc", "false") + element("HyperlinksChanged", "false") + element("AppVersion", "16.0000"));
  std::string overrides;
  for (const char* part : {"styles", "settings", "webSettings", "fontTable", "numbering", "footnotes", "endnotes"}) {
    overrides += overrideEntry(std::string("/word/") + part + ".xml",
                               std::string("application/vnd.openxmlformats-officedocument.wordprocessingml.") + part +
                                   "+xml");
  }
  layout.members["[Content_Types].xml"] = contentTypes(
      defaultEntry("png", "image/png") + defaultEntry("jpeg", "image/jpeg") +
      overrideEntry("/word/document.xml", kOXMLWordMain) + overrides +
      overrideEntry("/docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml") +
      overrideEntry("/docProps/app.xml", "application/vnd.openxmlformats-officedocument.extended-properties+xml"));
  std::string parts;
  int id = 1;
  for (const char* part : {"styles", "settings", "webSettings", "fontTable", "numbering", "footnotes", "endnotes"}) {
    parts += relationship("rId" + std::to_string(id++), part, std::string(part) + ".xml");
  }
  parts += relationship("rId" + std::to_string(id++), "theme", "theme/theme1.xml");
  for (int picture = 1; picture <= 4; ++picture) {
    parts += relationship("rId" + std::to_string(id++), "image", "media/image" + std::to_string(picture) + ".png");
  }
  layout.members["word/_rels/document.xml.rels"] = relationships(parts);
  std::string framed;
  for (const auto& [name, bytes] : layout.members) framed += fuzzFramedMember(name, bytes);
  return framed;
}

// The members that the read parses, the document part and its font table
// (missing here) among them.
bool isParsedMember(const std::string& name) {
  return name == "_rels/.rels" || name == "[Content_Types].xml" || name == "docProps/core.xml" ||
         name == "docProps/app.xml" || name == "word/_rels/document.xml.rels" || name == "word/document.xml" ||
         name == "word/fontTable.xml";
}

bool expatParse(const uint8_t* bytes, size_t size) {
  XML_Parser parser = XML_ParserCreate(nullptr);
  const XML_Status status = XML_Parse(parser, reinterpret_cast<const char*>(bytes), int(size), 1);
  XML_ParserFree(parser);
  return status == XML_STATUS_OK;
}

void BM_PackageReadBesideExpat(benchmark::State& state) {
  std::vector<std::string> framed;
  for (int k = 0; k < kPackages; ++k) framed.push_back(framedPackage(k));
  std::vector<std::unique_ptr<CFuzzPackage>> packages;
  for (const std::string& bytes : framed) {
    packages.push_back(std::make_unique<CFuzzPackage>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  }
  std::vector<double> readMs, expatMs;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (const auto& package : packages) {
      COpenXMLProperties properties;
      if (!getOfficeOpenXMLProperties(package.get(), kOXMLAnyKind, -1, &properties, nullptr) ||
          properties.pages == 0) {
        return state.SkipWithError("a package did not read");
      }
    }
    const auto read = std::chrono::steady_clock::now();
    for (const auto& package : packages) {
      for (const auto& [name, member] : package->members()) {
        if (isParsedMember(name) && !expatParse(member->data, member->size)) {
          return state.SkipWithError("expat refused a member");
        }
      }
    }
    const auto parsed = std::chrono::steady_clock::now();
    const double readTime = std::chrono::duration<double>(read - start).count();
    readMs.push_back(readTime * 1000);
    expatMs.push_back(std::chrono::duration<double>(parsed - read).count() * 1000);
    state.SetIterationTime(readTime);
  }
  state.counters["package_ms"] = median(readMs);
  state.counters["expat_ms"] = median(expatMs);
  state.counters["ratio"] = median(readMs) / median(expatMs);
}
BENCHMARK(BM_PackageReadBesideExpat)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
