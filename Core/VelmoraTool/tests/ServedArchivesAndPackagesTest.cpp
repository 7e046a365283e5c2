// Archives, compressed files and OpenDocument packages cataloged from a
// shell into a served catalog, as part of a mixed folder: each gets its
// format and what tar, gzip, xz and unzip read of it, the files inside get
// records of their own that name their container and their folders inside
// it in the tool's lines and their folder, and an archive cut short gets a
// W line and its Read problems while the rest of the folder goes on.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MixedFolder.h"
#include "ServedInstance.h"
#include "ToolRunLines.h"

namespace {

constexpr char kLicenses[] = "/usr/share/common-licenses";  // base-files
constexpr char kTemplates[] = "/usr/lib/libreoffice/share/template/common";  // libreoffice-common

// Writes twins.tar.gz and twins.zip, each with net/a/Same.txt and
// nio/b/Same.txt, the second also with top/../../up/Climb.txt (the TAR
// store lists no member whose path climbs).
constexpr char kTwinArchives[] =
    "import io, tarfile, zipfile\n"
    "members = [(\"net/a/Same.txt\", b\"net\\n\"), (\"nio/b/Same.txt\", b\"nio\\n\")]\n"
    "with tarfile.open(\"twins.tar.gz\", \"w:gz\") as t:\n"
    "    for name, data in members:\n"
    "        info = tarfile.TarInfo(name)\n"
    "        info.size = len(data)\n"
    "        t.addfile(info, io.BytesIO(data))\n"
    "with zipfile.ZipFile(\"twins.zip\", \"w\") as z:\n"
    "    for name, data in members + [(\"top/../../up/Climb.txt\", b\"up\\n\")]:\n"
    "        z.writestr(name, data)\n";

class ServedArchivesAndPackages : public ::testing::Test {
 protected:
  ServedInstance instance;
};

TEST_F(ServedArchivesAndPackages, EachGetsItsFormatContentsAndProblems) {
  ASSERT_TRUE(instance.serving());
  const CMixedFolder folder(instance);
  // Two licenses as text files beside the folder, packed into it.
  const std::string sources = instance.root() + "/sources";
  ASSERT_TRUE(folder.run("mkdir -p '" + sources + "' && cp " + kLicenses + "/GPL-3 '" + sources + "/gpl.txt' && cp " +
                         kLicenses + "/Apache-2.0 '" + sources + "/apache.txt'"));
  const std::string licenses = " -C '" + sources + "' gpl.txt apache.txt";
  ASSERT_TRUE(folder.run("tar -cf docs.tar" + licenses + " && tar -czf docs.tar.gz" + licenses +
                         " && tar -cjf docs.tbz2" + licenses + " && tar -cJf docs.tar.xz" + licenses +
                         " && gzip -c '" + sources + "/gpl.txt' > gpl.txt.gz && xz -c '" + sources +
                         "/gpl.txt' > gpl.txt.xz && head -c 20000 docs.tar > cut.tar"));
  // Members of one name in folders of their own, as test logs pack them,
  // and a stored path that climbs out of its archive.
  ASSERT_TRUE(folder.run("/usr/bin/python3 -c '" + std::string(kTwinArchives) + "'"));
  const std::vector<std::pair<std::string, std::string>> packages = {
      {"CV.ott", "/personal/CV.ott"},        {"Default.ott", "/styles/Default.ott"},
      {"cnt-02.ott", "/wizard/report/cnt-02.ott"}, {"Beehive.otp", "/presnt/Beehive.otp"},
      {"black_white.ots", "/wizard/styles/black_white.ots"}};
  for (const auto& [name, source] : packages) {
    ASSERT_TRUE(folder.add(name, kTemplates + source)) << source << " (libreoffice-common)";
  }

  const tToolRun run = folder.catalog();
  EXPECT_EQ(0, run.status) << run.out << run.err;
  const std::map<std::string, tRecordFields> records =
      folder.records({"File format", "Number of entries", "Asset size decompressed", "Title", "Read problems",
                      "Contained assets", "Container assets"});

  // tar and gzip count what the archives and compressed files hold.
  const std::string entries = firstLineOf("tar -tf '" + folder.path() + "/docs.tar' | wc -l");
  const std::string unpacked = firstLineOf("cat '" + sources + "/gpl.txt' '" + sources + "/apache.txt' | wc -c");
  const std::string license = firstLineOf("wc -c < '" + sources + "/gpl.txt'");
  const struct {
    const char* path;
    const char* format;
    std::string entries, size;
  } archives[] = {
      {"docs.tar", "TAR Archive", entries, unpacked},
      {"docs.tar.gz", "TAR Archive (gzip)", entries, unpacked},
      {"docs.tbz2", "TAR Archive (bzip2)", entries, unpacked},
      {"docs.tar.xz", "TAR Archive (xz)", entries, unpacked},
      {"gpl.txt.gz", "gzip File", "1", license},
      {"gpl.txt.xz", "xz File", "1", license},
  };
  for (const auto& a : archives) {
    SCOPED_TRACE(a.path);
    ASSERT_TRUE(records.count(a.path));
    const tRecordFields& record = records.at(a.path);
    EXPECT_EQ(a.format, record.at("File format"));
    EXPECT_EQ(a.entries, record.at("Number of entries"));
    EXPECT_EQ(a.size, record.at("Asset size decompressed"));
    EXPECT_EQ("", record.at("Read problems"));
  }
  // The files inside have records of their own in the container's folder,
  // the tool's lines name the container, and the records link both ways.
  const tRunLines lines = linesOf(run);
  for (const char* container : {"docs.tar", "docs.tar.gz", "docs.tbz2", "docs.tar.xz"}) {
    const std::string contained = records.count(container) ? records.at(container).at("Contained assets") : "";
    for (const char* member : {"gpl.txt", "apache.txt"}) {
      const std::string path = std::string(container) + "/" + member;
      ASSERT_TRUE(records.count(path)) << path;
      EXPECT_EQ(1u, lines.names.at('A').count(path)) << path;
      EXPECT_EQ("Contains [" + std::string(container) + "]", records.at(path).at("Container assets")) << path;
      EXPECT_NE(std::string::npos, contained.find(member)) << container << ": " << contained;
    }
  }
  // Members of one name are told apart by their folders inside the
  // archive, in the record's folder and the tool's line; the record's name
  // is the member's own. A folder that would climb out stays inside.
  for (const char* path : {"twins.tar.gz/net/a/Same.txt", "twins.tar.gz/nio/b/Same.txt", "twins.zip/net/a/Same.txt",
                           "twins.zip/nio/b/Same.txt", "twins.zip/top/up/Climb.txt"}) {
    ASSERT_TRUE(records.count(path)) << path << run.out;
    EXPECT_EQ(1u, lines.names.at('A').count(path)) << path;
    const std::string name = std::string(path).substr(std::string(path).rfind('/') + 1);
    EXPECT_EQ(name, records.at(path).at("Record name")) << path;
  }
  EXPECT_TRUE(records.count("gpl.txt.gz/gpl.txt")) << "the one file of a gzip file, by its stored name";
  EXPECT_TRUE(records.count("gpl.txt.xz/gpl.txt")) << "the one file of an xz file, by the file's name";

  // Cut inside its second entry: the first is whole, the rest is a problem.
  ASSERT_TRUE(records.count("cut.tar"));
  EXPECT_EQ("TAR Archive", records.at("cut.tar").at("File format"));
  EXPECT_NE("", records.at("cut.tar").at("Read problems"));
  EXPECT_NE(std::string::npos, warningsOf(run)["cut.tar"].find("TAR: the archive is damaged or cut short at byte"))
      << run.out;

  // OpenDocument packages, with and without an XML declaration on their
  // manifest, with an undeclared manifest prefix (cnt-02.ott) and without
  // content (Default.ott): the format of their media type, the title of
  // their meta.xml.
  const struct {
    const char* path;
    const char* format;
  } documents[] = {
      {"CV.ott", "OpenDocument Text Template"},
      {"Default.ott", "OpenDocument Text Template"},
      {"cnt-02.ott", "OpenDocument Text Template"},
      {"Beehive.otp", "OpenDocument Presentation Template"},
      {"black_white.ots", "OpenDocument Spreadsheet Template"},
  };
  for (const auto& d : documents) {
    SCOPED_TRACE(d.path);
    ASSERT_TRUE(records.count(d.path));
    EXPECT_EQ(d.format, records.at(d.path).at("File format"));
    const std::string title = firstLineOf("unzip -p '" + folder.path() + "/" + d.path +
                                          "' meta.xml | sed -n 's:.*<dc\\:title>\\([^<]*\\)</dc\\:title>.*:\\1:p'");
    EXPECT_EQ(title, records.at(d.path).at("Title"));
  }
}

}  // namespace
