// The EIP manifest reader over manifests in memory streams: the raw path
// it takes, the chunks of 2048 bytes and where zero-byte padding ends the
// text, and what it refuses.

#include <gtest/gtest.h>

#include <string>

#include "CInterfacePtr.h"
#include "EipManifest.h"
#include "IDataStream.h"
#include "InstalledLocales.h"
#include "TestPaths.h"
#include "ZipTestSupport.h"
#include "comRegistry.h"
#include "osFileSpec.h"

namespace eip_manifest_test {

// A manifest naming `path`, with `filler` bytes of a comment before the
// element so that the element can be put past the first chunk.
std::string manifestNaming(const std::string& path, size_t filler = 0) {
  // The path is inserted without escaping, so a caller writes "&amp;" for an ampersand. The filler
  // starts at byte 53, inside the comment.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Manifest><!--" + std::string(filler, 'x') +
         "--><Version>1</Version><RawPath>" + path + "</RawPath><Thumb>t.jpg</Thumb></Manifest>";
}

// The manifest padded with zero bytes up to `size`.
std::string padded(std::string text, size_t size) {
  // Resizing also shortens, so the size must not be below the text's length if the manifest is to
  // stay whole.
  text.resize(size, '\0');
  return text;
}

class EipManifest : public InstalledLocales {
 protected:
  void SetUp() override {
    InstalledLocales::SetUp();
    // The base fixture is set up first; the components module is then registered, and a failure
    // there stops the test before its body runs.
    const osFileSpec components(ERROR_CLASSES_MODULE);
    ASSERT_EQ(1, comregRegisterModule(&components));
  }
};

TEST_F(EipManifest, ReadsTheRawPathUpToTheTextsEnd) {
  const std::string small = manifestNaming("raw/photo.nef");
  struct tCase {
    const char* what;
    std::string bytes;
    int read;
    std::string rawPath;
  };
  // The comment fills the first chunk so that the element lies in the
  // second one.
  const std::string twoChunks = manifestNaming("second/chunk.cr2", 2100);
  std::string zeroInFirst = twoChunks;
  // Byte 100 lies within the filler. Neither chunk ends in a zero byte, so the zero stays part of
  // the text and the parser refuses it.
  zeroInFirst[100] = '\0';
  // Where padding ends a chunk, nothing behind that chunk matters: the small manifest padded to
  // 3000 bytes is settled by its first chunk. The long manifest has 2242 bytes, so padding it to
  // 4096 ends the text in the second chunk. Cutting it at 2047 leaves its comment open, hence the
  // refusal. Ten zero bytes give a text of length 0, which is refused before parsing.
  const tCase cases[] = {
      {"one chunk", small, 1, "raw/photo.nef"},
      {"non-ASCII path", manifestNaming("raw/\xC3\xA9t\xC3\xA9.nef"), 1, "raw/\xC3\xA9t\xC3\xA9.nef"},
      {"escaped path", manifestNaming("raw/a&amp;b.nef"), 1, "raw/a&b.nef"},
      {"no RawPath", "<Manifest><Version>1</Version></Manifest>", 1, ""},
      {"RawPath element empty", manifestNaming(""), 1, ""},
      {"a prefixed name is another name", "<m:Manifest xmlns:m=\"urn:m\"><m:RawPath>a.nef</m:RawPath></m:Manifest>",
       1, ""},
      {"only the RawPath text is taken", "<M><RawPath>a<!--c-->b<X>c</X>d</RawPath>e</M>", 1, "ab"},
      {"padded inside the chunk", padded(small, 1000), 1, "raw/photo.nef"},
      {"padded to the chunk's end", padded(small, 2048), 1, "raw/photo.nef"},
      {"padded into a second chunk", padded(small, 3000), 1, "raw/photo.nef"},
      {"two chunks", twoChunks, 1, "second/chunk.cr2"},
      {"two chunks, padded", padded(twoChunks, 4096), 1, "second/chunk.cr2"},
      {"zero byte not at a chunk's end", zeroInFirst, 0, ""},
      {"bytes behind the padded chunk are not read", padded(small, 2048) + "<junk", 1, "raw/photo.nef"},
      {"a zero byte ending the first chunk cuts the text", padded(twoChunks.substr(0, 2047), 2048) + "-->", 0, ""},
      {"not well-formed", "<Manifest><RawPath>a.nef</Manifest>", 0, ""},
      {"not XML", "just some text", 0, ""},
      {"empty", "", 0, ""},
      {"only zero bytes", std::string(10, '\0'), 0, ""},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    const CInterfacePtr<IDataStream> stream = memoryStream(c.bytes);
    // The starting value shows that a successful read really stores its result: the cases
    // expecting an empty path would fail if the reader left the string alone.
    CXString rawPath("unchanged");
    ASSERT_EQ(c.read, readEipRawPath(stream, &rawPath));
    if (c.read) {
      EXPECT_EQ(c.rawPath, rawPath.getUTF8String());
    }
  }
}

TEST_F(EipManifest, TheTextEndsAtTheFirstZeroOfTheFirstChunkEndingInZero) {
  struct tCase {
    const char* what;
    std::string bytes;
    u64 length;
  };
  // Lengths are the offset of the deciding chunk plus its first zero. In the 2051 bytes of the
  // short-chunk case the second chunk has 3 bytes with the zero at index 2, giving 2048 + 2 =
  // 2050. In the last case the zero at offset 1 is passed over because its chunk ends in "b"; the
  // next chunk is all zeros, giving 2048 + 0.
  const tCase cases[] = {
      {"no zero", std::string(5000, 'a'), 5000},
      {"zero inside, chunk not ending in zero", "ab" + std::string(1, '\0') + std::string(2045, 'c'), 2048},
      {"first chunk ends in zero", std::string(10, 'a') + std::string(2038, '\0') + "more", 10},
      {"second chunk ends in zero", std::string(2048, 'a') + "b" + std::string(2047, '\0'), 2049},
      {"last short chunk ends in zero", std::string(2050, 'a') + std::string(1, '\0'), 2050},
      {"zero in the first chunk, second ends in zero",
       "a" + std::string(1, '\0') + std::string(2046, 'b') + std::string(2048, '\0'), 2048},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    const CInterfacePtr<IDataStream> stream = memoryStream(c.bytes);
    // None of the cases expects 0, so a length that was never set would be noticed.
    u64 length = 0;
    ASSERT_EQ(1, eipManifestTextLength(stream, c.bytes.size(), &length));
    EXPECT_EQ(c.length, length);
  }
}

}  // namespace eip_manifest_test
