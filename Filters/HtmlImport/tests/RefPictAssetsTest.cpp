// The pictures a page shows, listed by the byte reader: pages the tests
// write, at a path of a private folder or at a URL, and MHT archives that
// Python's email library writes (quoted-printable HTML, image parts).

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "FileReader.h"
#include "TestFolder.h"
#include "TestPaths.h"
#include "TestStreams.h"
#include "ommMemory.h"

namespace {

constexpr u32 kListBytes = 65536;

// The list for a page of `text` at `location`; "<failed>" when the reader
// fails.
std::string picturesOf(const std::string& text, const std::string& location, bool isMHT, bool isURL,
                       u32* capacity = nullptr) {
  MemoryStream stream;
  stream.bytes = text;
  CFileReader reader(&stream);
  void* block = nullptr;
  if (!ommNewPtr(kListBytes, &block)) return "<no memory>";
  char* list = static_cast<char*>(block);
  u32 size = kListBytes;
  const int result = reader.getRefPictAssets(location.c_str(), isMHT, isURL, &list, &size);
  const std::string listed = result ? std::string(list) : "<failed>";
  ommDisposePtr(list);
  if (capacity) *capacity = size;
  return listed;
}

TEST(PagePictures, PagesListTheirPicturesJoinedToTheirFolderOrURL) {
  TestFolder folder;
  ASSERT_TRUE(folder.ok());
  const std::string page = folder.path("site/a/page.html"), site = folder.path("site/a");
  const std::string url = "http://host/dir/sub/page.html";
  const struct {
    const char* name;
    std::string text;
    std::string location;
    bool isURL;
    std::string expected;
  } cases[] = {
      {"one entry for a picture shown twice", "<img src=\"img/x.png\"> <IMG SRC=\"img/x.png\">", page, false,
       site + "/img/x.png\n"},
      {"no svg", "<img src='x.svg'>", page, false, ""},
      {"single quotes", "<img alt='' src='q.jpeg'>", page, false, site + "/q.jpeg\n"},
      {"absolute values stand", "<img src=\"http://other/p.gif\">", page, false, "http://other/p.gif\n"},
      {"a tag without a quoted source", "<img src=x.png><img src=\"y.png\">", page, false, site + "/y.png\n"},
      {"backslashes and %20", "<img src=\"img\\my%20pic.PNG\">", page, false, site + "/img/my pic.PNG\n"},
      {"one level up", "<img src=\"../pic.jpg\">", url, true, "http://host/dir/pic.jpg\n"},
      {"from the host", "<img src=\"/top.gif\">", url, true, "http://host/top.gif\n"},
      {"never above the host", "<img src=\"../../../x.jpg\">", url, true, "http://host/x.jpg\n"},
      {"the same folder", "<img src=\"./a.png\">", url, true, "http://host/dir/sub/a.png\n"},
      {"a host with a port", "<img src=\"b.gif\">", "http://host:8080/dir/page.html", true,
       "http://host:8080/dir/b.gif\n"},
      {"scripted pictures", "dyn.img(\"http://h/a.jpeg\") dyn.img(\"http://h/b.bmp\")", url, true, "http://h/a.jpeg\n"},
      {"a path of 3 characters", "<img src=\"x.png\">", "a/b", false, ""},
      {"a URL of 8 characters", "<img src=\"x.png\">", "http://h", true, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, picturesOf(c.text, c.location, false, c.isURL)) << c.name;
  }
}

// An MHT archive that Python's email library writes: a quoted-printable
// HTML part showing `shown` (none: no "<img"), and one image part at
// "pic.png".
std::string archive(const TestFolder& folder, const std::string& shown) {
  const std::string html = shown.empty() ? "<p>no pictures</p>" : "<img src=\"" + shown + "\">";
  const std::string script =
      "import sys, email.charset as c, email.policy as p\n"
      "from email.mime.multipart import MIMEMultipart\n"
      "from email.mime.text import MIMEText\n"
      "from email.mime.image import MIMEImage\n"
      "c.add_charset('utf-8', c.QP, c.QP)\n"
      "m = MIMEMultipart('related')\n"
      "m.attach(MIMEText(sys.argv[1], 'html', 'utf-8'))\n"
      "i = MIMEImage(b'\\x89PNG', 'png')\n"
      "i['Content-Location'] = 'http://host/pic.png'\n"
      "m.attach(i)\n"
      "open(sys.argv[2], 'wb').write(m.as_bytes(policy=p.SMTP))\n";
  const std::string path = folder.path("page.mht"), scriptPath = folder.writeFile("mht.py", script);
  const std::string command = std::string(PYTHON_PROGRAM) + " '" + scriptPath + "' '" + html + "' '" + path + "'";
  EXPECT_EQ(0, std::system(command.c_str()));
  return TestFolder::read(path);
}

TEST(PagePictures, ArchivesListTheirSourcesOrTheirImageParts) {
  TestFolder folder;
  ASSERT_TRUE(folder.ok());
  const std::string shown = archive(folder, "http://host/shown.gif");
  ASSERT_NE(std::string::npos, shown.find("src=3D")) << "the part is quoted-printable";
  EXPECT_EQ("http://host/shown.gif\n", picturesOf(shown, "", true, false));
  EXPECT_EQ("http://host/pic.png\n", picturesOf(archive(folder, ""), "", true, false));
}

TEST(PagePictures, AListLargerThanTheBlockGrowsIt) {
  std::string text;
  std::string expected;
  for (int i = 0; i < 5000; ++i) {
    const std::string name = "http://pictures.example/large/picture-" + std::to_string(i) + ".jpg";
    text += "<img src=\"" + name + "\">";
    expected += name + "\n";
  }
  u32 capacity = 0;
  EXPECT_EQ(expected, picturesOf(text, "http://pictures.example/page.html", false, true, &capacity));
  EXPECT_GT(capacity, kListBytes);
}

TEST(PagePictures, AReaderWithoutAPageListsNothing) {
  CFileReader reader;
  char* list = nullptr;
  u32 capacity = 0;
  EXPECT_EQ(0, reader.getRefPictAssets("/some/where/page.html", 0, 0, &list, &capacity));
}

}  // namespace
