// The CAD filter over DWF packages the tests write: the version header, a
// ZIP archive behind it (laid down by Python's zipfile with offsets from
// the file's start, as DWF writers do), the manifest that lists the plotted
// sheets and the page descriptors with their paper, properties and fonts.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CStdSet.h"
#include "CadTestSupport.h"

namespace {

using namespace cad_test;

constexpr char kPlotType[] = "com.autodesk.dwf.ePlot";

struct tSection {
  std::string type = kPlotType;
  std::string descriptor;  // href, none when empty
  std::string thumbnail;
};

std::string manifest(const std::vector<tSection>& sections, const std::string& extra = "") {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<dwf:Manifest xmlns:dwf=\"DWF-Manifest:6.0\" version=\"6.0\">\n <dwf:Sections>\n";
  for (const tSection& section : sections) {
    xml += "  <dwf:Section type=\"" + section.type + "\" name=\"s\">\n   <dwf:Resources>\n";
    if (!section.descriptor.empty()) {
      xml += "    <dwf:Resource role=\"descriptor\" href=\"" + section.descriptor + "\" mime=\"text/xml\"/>\n";
    }
    if (!section.thumbnail.empty()) {
      xml += "    <dwf:Resource role=\"thumbnail\" href=\"" + section.thumbnail + "\" mime=\"image/png\"/>\n";
    }
    xml += "   </dwf:Resources>\n  </dwf:Section>\n";
  }
  return xml + extra + " </dwf:Sections>\n</dwf:Manifest>\n";
}

struct tPage {
  std::map<std::string, std::string> properties;
  std::vector<std::string> fonts;
  std::string paper;  // the Paper element's attributes, none when empty
};

std::string descriptor(const tPage& page) {
  std::string xml = "<?xml version=\"1.0\"?>\n<ePlot:Page xmlns:ePlot=\"DWF-ePlot:6.0\" xmlns:dwf=\"DWF:6.0\">\n";
  if (!page.paper.empty()) xml += " <ePlot:Paper " + page.paper + "/>\n";
  xml += " <dwf:Properties>\n";
  for (const auto& [name, value] : page.properties) {
    xml += "  <dwf:Property name=\"" + name + "\" value=\"" + value + "\"/>\n";
  }
  xml += " </dwf:Properties>\n <dwf:Resources>\n";
  for (const std::string& font : page.fonts) xml += "  <dwf:FontResource logfontName=\"" + font + "\"/>\n";
  return xml + " </dwf:Resources>\n</ePlot:Page>\n";
}

tPage authored(const std::string& author) { return {{{"Author", author}}, {}, ""}; }

// The seconds of a local time, as the filter computes them.
unsigned localSeconds(int year, int month, int day, int hour, int minute, int second) {
  std::tm broken = {};
  broken.tm_year = year - 1900, broken.tm_mon = month - 1, broken.tm_mday = day;
  broken.tm_hour = hour, broken.tm_min = minute, broken.tm_sec = second, broken.tm_isdst = -1;
  return unsigned(std::mktime(&broken));
}

class DWFImport : public CadFilterTest {
 protected:
  // A package of `header` and the entries, deflated unless `stored`.
  std::string package(const std::map<std::string, std::string>& entries, const std::string& header = "(DWF V06.00)",
                      bool stored = false) {
    const std::string name = "package" + std::to_string(m_packages++);
    std::string script = "import zipfile\nf = open('" + name + ".dwf', 'wb')\nf.write(b'" + header +
                         "')\nz = zipfile.ZipFile(f, 'w', zipfile." + (stored ? "ZIP_STORED" : "ZIP_DEFLATED") +
                         ")\n";
    unsigned index = 0;
    for (const auto& [entry, bytes] : entries) {
      const std::string source = name + "." + std::to_string(index++);
      folder.writeFile(source, bytes);
      script += "z.write('" + source + "', '" + entry + "')\n";
    }
    script += "z.close()\nf.close()\n";
    folder.writeFile(name + ".py", script);
    EXPECT_EQ(0, std::system(("cd '" + folder.root() + "' && python3 " + name + ".py").c_str()));
    return readWhole(folder.root() + "/" + name + ".dwf");
  }
  // A package of one sheet with `page` and a PNG thumbnail.
  std::string onePage(const tPage& page, const std::string& header = "(DWF V06.00)") {
    return package({{"manifest.xml", manifest({{kPlotType, "s1/d.xml", "s1/t.png"}})},
                    {"s1/d.xml", descriptor(page)},
                    {"s1/t.png", image("png")}},
                   header);
  }
  // An information that takes the filter's fields and the three the
  // DWF path sets beyond them.
  CRecordingAssetInformation* wide() {
    CStdSet<_GUID> fields = CRecordingAssetInformation::fieldsOf(filter);
    for (const _GUID& field : {g_fidApplication, g_fidCreationDate, g_fidModificationDate}) fields.add(field);
    m_wide.emplace_back(new CRecordingAssetInformation(fields));
    return m_wide.back().get();
  }
  CRecordingAssetInformation* read(const std::string& bytes) {
    CRecordingAssetInformation* info = wide();
    EXPECT_EQ(kcomSuccess, readAs(bytes, kDWF, info));
    return info;
  }
  static unsigned dateOf(CRecordingAssetInformation* info, const _GUID& field) {
    unsigned value = 0;
    return info->getFieldDateValue(field, &value) == kcomSuccess ? value : 0;
  }

 private:
  unsigned m_packages = 0;
  std::vector<std::unique_ptr<CRecordingAssetInformation>> m_wide;
};

TEST_F(DWFImport, GivesTheFormatVersionOfTheHeader) {
  struct tCase {
    const char* header;
    const char* version;  // null: not set
  };
  const tCase cases[] = {{"(DWF V06.00)", "6.0"},
                         {"(DWF V07.10)", "7.10"},
                         {"(DWF V00.55)", "5.5"},
                         {"(DWF V00.11)", "1.1"},
                         {"(DWF V00.09)", nullptr}};
  for (const tCase& c : cases) {
    CRecordingAssetInformation* info = read(onePage({}, c.header));
    EXPECT_EQ(c.version != nullptr, info->has(g_fidFormatVersion)) << c.header;
    if (c.version) {
      EXPECT_EQ(c.version, info->text(g_fidFormatVersion)) << c.header;
    }
  }
}

TEST_F(DWFImport, RefusesHeadersOutOfShapeAndPackagesThatAreNoZIP) {
  const std::string cases[] = {onePage({}, "(DWF V06,00)"), onePage({}, "(DWF V06.00]"),
                               onePage({}, "(DWG V06.00)"), "(DWF V06.00)" + std::string(200, 'x'),
                               "(DWF V06.00)"};
  for (const std::string& bytes : cases) {
    CRecordingAssetInformation* info = wide();
    EXPECT_EQ(kcomFailure, readAs(bytes, kDWF, info)) << bytes.substr(0, 12);
    EXPECT_EQ(0u, info->count());
  }
}

TEST_F(DWFImport, CountsThePlottedSheetsOnly) {
  const std::string bytes = package({{"manifest.xml", manifest({{kPlotType, "a.xml", ""},
                                                                {"com.autodesk.dwf.eModel", "b.xml", "m.png"},
                                                                {kPlotType, "c.xml", ""}})},
                                     {"a.xml", descriptor(authored("A"))},
                                     {"b.xml", descriptor(authored("Model"))},
                                     {"c.xml", descriptor(authored("C"))},
                                     {"m.png", image("png")}});
  CRecordingAssetInformation* info = read(bytes);
  EXPECT_EQ(2, info->integer(g_fidNumberOfPages));
  EXPECT_EQ("A\rC", info->text(g_fidAuthor)) << "the other section's descriptor is not read";
  EXPECT_FALSE(info->has(g_fidThumbnail)) << "nor its thumbnail";
}

TEST_F(DWFImport, APackageWithoutSheetsHasNoPagesAndIsStillCataloged) {
  CRecordingAssetInformation* info = read(package({{"manifest.xml", manifest({})}}));
  EXPECT_TRUE(info->has(g_fidFileFormat));
  EXPECT_EQ(0, info->integer(g_fidNumberOfPages));
  EXPECT_TRUE(info->has(g_fidNumberOfPages));
  EXPECT_FALSE(info->has(g_fidThumbnail));
  EXPECT_EQ(0.0, info->real(g_fidWidth));
}

TEST_F(DWFImport, ThePreviewIsTheFirstSheetsThumbnail) {
  const std::string png = image("png");
  struct tCase {
    const char* what;
    std::string manifest;
    bool found;
  };
  const tCase cases[] = {
      {"first sheet's thumbnail", manifest({{kPlotType, "", "t.png"}}), true},
      {"stored uncompressed", manifest({{kPlotType, "", "t.png"}}), true},
      {"first sheet without, second with", manifest({{kPlotType, "d.xml", ""}, {kPlotType, "", "t.png"}}), false},
      {"a thumbnail the package lacks", manifest({{kPlotType, "", "missing.png"}}), false},
      {"a Resource at depth 3", manifest({}, "  <dwf:Section type=\"com.autodesk.dwf.ePlot\">\n"
                                             "   <dwf:Resource role=\"thumbnail\" href=\"t.png\"/>\n"
                                             "  </dwf:Section>\n"),
       false},
      {"a Resource at depth 5", manifest({}, "  <dwf:Section type=\"com.autodesk.dwf.ePlot\"><dwf:Resources>"
                                             "<dwf:Group><dwf:Resource role=\"thumbnail\" href=\"t.png\"/>"
                                             "</dwf:Group></dwf:Resources></dwf:Section>\n"),
       false},
      {"names without a prefix", "<Manifest><Sections><Section type=\"com.autodesk.dwf.ePlot\"><Resources>"
                                 "<Resource role=\"thumbnail\" href=\"t.png\"/></Resources></Section></Sections>"
                                 "</Manifest>",
       false},
  };
  for (const tCase& c : cases) {
    const std::string bytes = package({{"manifest.xml", c.manifest}, {"t.png", png}}, "(DWF V06.00)",
                                      std::string(c.what) == "stored uncompressed");
    CRecordingAssetInformation* info = read(bytes);
    EXPECT_EQ(c.found, info->has(g_fidThumbnail)) << c.what;
    CInterfacePtr<IPixmap> preview;
    EXPECT_EQ(c.found ? kcomSuccess : kcomFailure, previewOf(bytes, kDWF, preview)) << c.what;
    EXPECT_EQ(c.found ? 5u : 0u, widthOf(preview)) << c.what;
  }
}

TEST_F(DWFImport, MergesThePropertiesOfAllSheets) {
  const std::vector<tPage> pages = {
      {{{"Author", "A"}, {"Creator", "X"}, {"Title", "One"}, {"Keywords", "k1"}, {"Copyright", "(c)"},
        {"Description", "first"}, {"Publisher", "P"}, {"CreationTime", "2009-03-05T14:07:33"}},
       {"Arial", "Courier"},
       "units=\"mm\" width=\"297\" height=\"210\""},
      {{{"author", "B"}, {"Creator", "Y"}, {"FileName", "plots/Sheet1.dwg"}, {"Keywords", "k2"},
        {"Publisher", "P"}, {"Modification Time", "2010-01-02"}, {"sourceCreationTime", "2001-01-01"}},
       {"Courier", "Symbol"},
       "units=\"in\" width=\"11\" height=\"8.5\""},
      {{{"Author", "A"}, {"Copyright", "(c)"}, {"SourceFileName", "NoFolder.dwg"}}, {}, ""},
  };
  std::map<std::string, std::string> entries;
  std::vector<tSection> sections;
  for (size_t index = 0; index < pages.size(); ++index) {
    const std::string href = "p" + std::to_string(index) + "/descriptor.xml";
    sections.push_back({kPlotType, href, ""});
    entries[href] = descriptor(pages[index]);
  }
  entries["manifest.xml"] = manifest(sections);
  CRecordingAssetInformation* info = read(package(entries));
  EXPECT_EQ(3, info->integer(g_fidNumberOfPages));
  // The information keeps line feeds as carriage returns.
  EXPECT_EQ("A\rB", info->text(g_fidAuthor));
  EXPECT_EQ("X; Y", info->text(g_fidApplication));
  EXPECT_EQ("P", info->text(g_fidProducer));
  EXPECT_EQ("One; Sheet1.dwg; NoFolder.dwg", info->text(g_fidTitle));
  EXPECT_EQ("k1\rk2", info->text(g_fidKeywords));
  EXPECT_EQ("(c)", info->text(g_fidCopyright));
  EXPECT_EQ("first", info->text(g_fidDescription));
  EXPECT_EQ("Arial\rCourier\rSymbol", info->text(g_fidFontNames));
  EXPECT_DOUBLE_EQ(11.692913385826772, info->real(g_fidWidth)) << "the first sheet's paper, from millimetres";
  EXPECT_DOUBLE_EQ(210 * 0.03937007874015748, info->real(g_fidHeight));
  EXPECT_EQ(localSeconds(2009, 3, 5, 14, 7, 33), dateOf(info, g_fidCreationDate));
  EXPECT_EQ(localSeconds(2010, 1, 2, 0, 0, 0), dateOf(info, g_fidModificationDate)) << "a date alone is midnight";
  EXPECT_FALSE(info->has(g_fidSubject));
  EXPECT_FALSE(info->has(g_fidDocumentCreationDate));
}

TEST_F(DWFImport, ADateIsStoredOnlyWhenTheDateValueHoldsIt) {
  struct tCase {
    const char* text;
    bool stored;
  };
  // Before 1970 and past 2106 the 32-bit value would wrap to another date.
  const tCase cases[] = {
      {"0000-00-00", false},
      {"1969-07-20", false},
      {"2200-01-01", false},
      {"2009-03-05T14:07:33", true},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.text);
    CRecordingAssetInformation* info = read(onePage({{{"CreationTime", c.text}}, {}, ""}));
    EXPECT_EQ(c.stored, info->has(g_fidCreationDate));
    if (c.stored) {
      EXPECT_EQ(localSeconds(2009, 3, 5, 14, 7, 33), dateOf(info, g_fidCreationDate));
    }
  }
}

TEST_F(DWFImport, ConvertsThePaperUnits) {
  struct tCase {
    const char* paper;
    double width;
    double height;
  };
  const tCase cases[] = {
      {"units=\"mm\" width=\"297\" height=\"210\"", 11.692913385826772, 210 * 0.03937007874015748},
      {"units=\"cm\" width=\"10\" height=\"5\"", 3.9370078740157477, 5 * 0.39370078740157477},
      {"units=\"MM\" width=\"297\" height=\"210\"", 297, 210},
      {"width=\"297\" height=\"210\"", 297, 210},
      {"units=\"mm\" width=\"wide\"", 0, 0},
      {"", 0, 0},
  };
  for (const tCase& c : cases) {
    CRecordingAssetInformation* info = read(onePage({{}, {}, c.paper}));
    EXPECT_TRUE(info->has(g_fidWidth)) << c.paper << ": set also without a size";
    EXPECT_DOUBLE_EQ(c.width, info->real(g_fidWidth)) << c.paper;
    EXPECT_DOUBLE_EQ(c.height, info->real(g_fidHeight)) << c.paper;
  }
}

TEST_F(DWFImport, SheetsWhoseDescriptorCannotBeReadAreLeftOut) {
  std::string broken = package({{"manifest.xml", manifest({{kPlotType, "a.xml", ""},
                                                          {kPlotType, "missing.xml", ""},
                                                          {kPlotType, "bad.xml", ""},
                                                          {kPlotType, "", ""},
                                                          {kPlotType, "d.xml", ""}})},
                                {"a.xml", descriptor({{{"Author", "A"}}, {}, "width=\"3\" height=\"4\""})},
                                {"bad.xml", "<ePlot:Page><dwf:Properties>"},
                                {"d.xml", descriptor(authored("D"))}},
                               "(DWF V06.00)", true);
  CRecordingAssetInformation* info = read(broken);
  EXPECT_EQ(5, info->integer(g_fidNumberOfPages));
  EXPECT_EQ("A\rD", info->text(g_fidAuthor));
  EXPECT_DOUBLE_EQ(3, info->real(g_fidWidth));
}

TEST_F(DWFImport, ADamagedDeflatedEntryFailsOnlyItsSheet) {
  const std::string author = "Author" + std::string(64, 'z');
  std::string bytes = package({{"manifest.xml", manifest({{kPlotType, "a.xml", ""}, {kPlotType, "b.xml", ""}})},
                               {"a.xml", descriptor(authored("A"))},
                               {"b.xml", descriptor(authored(author))}});
  // Spoil the deflated data of b.xml: its local header's name, then a few
  // bytes into its data.
  const size_t entry = bytes.find("b.xml");
  ASSERT_NE(std::string::npos, entry);
  for (size_t at = entry + 5 + 4; at < entry + 5 + 12; ++at) bytes[at] = char(~bytes[at]);
  CRecordingAssetInformation* info = read(bytes);
  EXPECT_EQ("A", info->text(g_fidAuthor));
}

TEST_F(DWFImport, AnEmptyManifestGivesNoPages) {
  CRecordingAssetInformation* info = read(package({{"manifest.xml", ""}}));
  EXPECT_TRUE(info->has(g_fidNumberOfPages));
  EXPECT_EQ(0, info->integer(g_fidNumberOfPages));
  EXPECT_TRUE(info->has(g_fidWidth)) << "an empty merge still sets the paper size";
}

TEST_F(DWFImport, AManifestThatIsNoXMLLeavesTheFileCatalogedWithoutPages) {
  CRecordingAssetInformation* info = read(package({{"manifest.xml", "<dwf:Manifest><unclosed>"}}));
  EXPECT_TRUE(info->has(g_fidFileFormat));
  EXPECT_FALSE(info->has(g_fidNumberOfPages));
  EXPECT_FALSE(info->has(g_fidWidth)) << "the merge fails with the manifest";
}

}  // namespace
