// Objects inside object streams, in files the test lays out: an object
// stream is decoded once and its further objects are read from memory
// (checked by the reads the document makes of the stream's bytes in the
// file), and broken or looping object streams fail the one object's read
// while the document stays usable.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AssetAccessStub.h"
#include "PdfFileWriter.h"
#include "TestFolder.h"

namespace {

using tRow = PdfFileWriter::tXRefRow;

// A data stream that passes everything on to another one and counts the
// bytes read from [m_from, m_to).
class CountingStream final : public IDataStream {
 public:
  CountingStream(IDataStream* inner, u64 from, u64 to) : m_inner(inner), m_from(from), m_to(to) {}
  int32 QueryInterface(const _GUID&, void** out) override {
    *out = nullptr;
    return int32(0x80000004);
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  int32 getSize(u64* size) override { return m_inner->getSize(size); }
  int32 setSize(u64 size) override { return m_inner->setSize(size); }
  int32 getPos(u64* position) override { return m_inner->getPos(position); }
  int32 setPos(u64 position) override { return m_inner->setPos(position); }
  int32 movePos(int64 distance) override { return m_inner->movePos(distance); }
  int32 read(void* buffer, u64 count) override {
    u64 at = 0;
    m_inner->getPos(&at);
    const u64 start = std::max(at, m_from), end = std::min(at + count, m_to);
    if (start < end) counted += end - start;
    return m_inner->read(buffer, count);
  }
  int32 write(const void* buffer, u64 count) override { return m_inner->write(buffer, count); }
  int32 flush() override { return m_inner->flush(); }

  u64 counted = 0;

 private:
  IDataStream* m_inner;
  u64 m_from;
  u64 m_to;
};

// The file `path` whose data stream counts the reads of [from, to).
class CountingAsset final : public CAssetAccessStub {
 public:
  CountingAsset(const std::string& path, u64 from, u64 to) : m_file(path) {
    EXPECT_EQ(0, m_file.getDataStream(0, &m_inner));
    m_counting.reset(new CountingStream(m_inner, from, to));
  }
  tResultCode QueryInterface(const _GUID&, void** out) override {
    *out = nullptr;
    return kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  int hasDataStream() override { return 0; }
  tResultCode getDataStream(int, IDataStream** stream) override {
    *stream = m_counting.get();
    return 0;
  }
  CountingStream& stream() { return *m_counting; }

 private:
  CTestFileAsset m_file;
  CInterfacePtr<IDataStream> m_inner;
  std::unique_ptr<CountingStream> m_counting;
};

const char kCatalog[] = "<< /Type /Catalog /Pages 2 0 R >>";
const char kPages[] = "<< /Type /Pages /Count 1 /Kids [3 0 R] /MediaBox [0 0 1 1] >>";
const char kPageInTheFile[] = "<< /Type /Page /Parent 2 0 R >>";

// Objects 1 to 3 (catalog, pages, page) in the file, object stream 4 with
// objects 6 and 7, a 20,000-byte stream 5 between it and the end, and a
// cross-reference stream.
std::string cachedStreamFile() {
  PdfFileWriter writer;
  writer.add(kCatalog);
  writer.add(kPages);
  writer.add(kPageInTheFile);
  writer.add(PdfFileWriter::objectStream({{6, "<< /Six 6 >>"}, {7, "<< /Seven 7 >>"}}));
  writer.add(PdfFileWriter::stream("", std::string(20000, 'p')));
  writer.add("null");
  writer.add("null");
  writer.add("<< /Last true >>");
  return writer.bytesWithXRefStream(1, {1, 4, 2}, "", true, [](const std::vector<size_t>& offsets) {
    return std::vector<tRow>{{1, unsigned(offsets[0]), 0}, {1, unsigned(offsets[1]), 0}, {1, unsigned(offsets[2]), 0},
                             {1, unsigned(offsets[3]), 0}, {1, unsigned(offsets[4]), 0}, {2, 4, 0},
                             {2, 4, 1},                    {1, unsigned(offsets[7]), 0}};
  });
}

// Reads object `number`'s first key.
std::string firstKey(CPDFDoc* doc, u32 number) {
  CPDFDocLock lock(doc->getLock());
  CPDFText key;
  int found = 0;
  if (!doc->gotoObject(pdfMakeObjID(number, 0)) || !doc->startsWith("<<", 1, &found) || !found ||
      !doc->readName(&key))
    return "<unreadable>";
  return std::string(reinterpret_cast<const char*>(key.getDataPtr()), key.getLength());
}

TEST(ObjStreamCache, AnObjectStreamIsDecodedOnceForAllItsObjects) {
  TestFolder folder;
  const std::string file = cachedStreamFile();
  const std::string path = folder.writeFile("cached.pdf", file);
  const u64 from = file.find("4 0 obj"), to = file.find("5 0 obj");
  CountingAsset asset(path, from, to);
  CPDFDoc* doc = new CPDFDoc;
  ASSERT_TRUE(doc->initialize(&asset, 0));
  // Each read starts with the buffer away from the object stream's bytes.
  const auto counted = [&](u32 number, const char* key) {
    EXPECT_EQ("Last", firstKey(doc, 8));
    asset.stream().counted = 0;
    EXPECT_EQ(key, firstKey(doc, number));
    return asset.stream().counted;
  };
  EXPECT_GT(counted(6, "Six"), 0u);
  EXPECT_EQ(0u, counted(7, "Seven"));
  EXPECT_EQ(0u, counted(6, "Six"));
  doc->ExternalRelease();
}

struct tBrokenCase {
  const char* name;
  // Object 6's entry, and the bodies of objects 4 and 5.
  tRow entry;
  std::string objects[2];
};

void PrintTo(const tBrokenCase& c, std::ostream* out) { *out << c.name; }

class ObjStreamBroken : public ::testing::TestWithParam<tBrokenCase> {};

TEST_P(ObjStreamBroken, FailsTheObjectAndLeavesTheOthersReadable) {
  PdfFileWriter writer;
  writer.add(kCatalog);
  writer.add(kPages);
  writer.add(kPageInTheFile);
  writer.add(GetParam().objects[0]);
  writer.add(GetParam().objects[1]);
  writer.add("null");
  const tRow entry = GetParam().entry;
  const std::string file =
      writer.bytesWithXRefStream(1, {1, 4, 2}, "", true, [entry](const std::vector<size_t>& offsets) {
        std::vector<tRow> rows;
        for (size_t offset : offsets) rows.push_back({1, unsigned(offset), 0});
        rows[5] = entry;  // object 6
        return rows;
      });
  TestFolder folder;
  OpenedPdf doc(folder.writeFile("broken.pdf", file));
  ASSERT_TRUE(doc.opened());
  EXPECT_EQ("<unreadable>", firstKey(doc.get(), 6));
  EXPECT_EQ("Type", firstKey(doc.get(), 3));
  EXPECT_EQ("<unreadable>", firstKey(doc.get(), 6));
}

const std::string kTwoObjects = PdfFileWriter::objectStream({{6, "<< /A 1 >>"}, {9, "<< /B 2 >>"}});

INSTANTIATE_TEST_SUITE_P(
    Cases, ObjStreamBroken,
    ::testing::Values(
        tBrokenCase{"IndexBeyondN", {2, 4, 2}, {kTwoObjects, "null"}},
        tBrokenCase{"NoObjectStreamType",
                    {2, 4, 0},
                    {PdfFileWriter::stream("/Type /Data /N 1 /First 4", "6 0 << /A 1 >>"), "null"}},
        tBrokenCase{"OffsetsThatDescend",
                    {2, 4, 0},
                    {PdfFileWriter::stream("/Type /ObjStm /N 2 /First 8", "6 5 9 0 << /A 1 >>"), "null"}},
        tBrokenCase{"NoSuchObjectStream", {2, 44, 0}, {kTwoObjects, "null"}},
        // Object 6 names itself, a compressed object, as its stream.
        tBrokenCase{"ObjectStreamInsideAnObjectStream", {2, 6, 0}, {kTwoObjects, "null"}},
        tBrokenCase{"LengthInsideTheStreamItself",
                    {2, 4, 0},
                    {"<< /Type /ObjStm /N 1 /First 4 /Length 6 0 R >>\nstream\n6 0 14\nendstream", "null"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
