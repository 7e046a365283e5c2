/*
 * Checks the helpers for package paths, content types, string lists and stream comparison, mostly
 * with tables of inputs, expected results and expected texts. The path helpers change the text
 * they are given in place and return 1 or 0, so the tests build a fresh string for each row and
 * compare both the result and the text. Targets made relative are resolved again with the opposite
 * helper, which ties the two together. Null output arguments are expected to give 0.
 */
#include "OpenXMLPackagePaths.h"

#include <gtest/gtest.h>

#include <string>

#include "OfficeOpenXMLTestSupport.h"

namespace {

using OpenXMLPackagePaths = OfficeOpenXMLTest;

// "_rels/" goes in before the file name and ".rels" is added at the end. An empty path stands for
// the package itself and gives _rels/.rels.
TEST_F(OpenXMLPackagePaths, RelationshipsPartsLieBesideTheirParts) {
  const struct {
    const char* part;
    const char* relations;
  } cases[] = {
      {"", "_rels/.rels"},
      {"a.xml", "_rels/a.xml.rels"},
      {"/a.xml", "_rels//a.xml.rels"},
      {"ppt/presentation.xml", "ppt/_rels/presentation.xml.rels"},
      {"ppt/slides/slide3.xml", "ppt/slides/_rels/slide3.xml.rels"},
  };
  for (const auto& c : cases) {
    CXString path(c.part);
    EXPECT_EQ(1, buildRelationsPath(&path)) << c.part;
    EXPECT_EQ(c.relations, utf8(path)) << c.part;
  }
  EXPECT_EQ(0, buildRelationsPath(nullptr));
}

// The file name of the source is dropped first, then each ".." drops one more folder: from
// ppt/slides/slide1.xml, "../media/image1.png" leaves ppt and gives ppt/media/image1.png. A failed
// call changes the target too, as "../../x.xml" comes back as "x.xml", so the result has to be
// looked at before the text is used.
TEST_F(OpenXMLPackagePaths, TargetsResolveAgainstTheFolderOfTheirSource) {
  const struct {
    const char* source;
    const char* target;
    int result;
    const char* resolved;
  } cases[] = {
      {"ppt/slides/slide1.xml", "../slideLayouts/slideLayout2.xml", 1, "ppt/slideLayouts/slideLayout2.xml"},
      {"ppt/slides/slide1.xml", "image1.png", 1, "ppt/slides/image1.png"},
      {"ppt/slides/slide1.xml", "../media/image1.png", 1, "ppt/media/image1.png"},
      {"ppt/presentation.xml", "slides/slide1.xml", 1, "ppt/slides/slide1.xml"},
      // Climbing above the first folder level fails.
      {"ppt/slides/slide1.xml", "../../x.xml", 0, "x.xml"},
      {"ppt/presentation.xml", "../x.xml", 0, "x.xml"},
      // A part at the top has no folder; a "/" makes a target package-absolute.
      {"", "ppt/presentation.xml", 1, "ppt/presentation.xml"},
      {"a.xml", "b.xml", 1, "b.xml"},
      {"ppt/slides/slide1.xml", "/ppt/media/image1.png", 1, "ppt/media/image1.png"},
  };
  for (const auto& c : cases) {
    CXString target(c.target);
    EXPECT_EQ(c.result, buildFullTargetPath(CXString(c.source), &target)) << c.source << " " << c.target;
    EXPECT_EQ(c.resolved, utf8(target)) << c.source << " " << c.target;
  }
}

// The shared folders are cut and one "../" is written for each folder left in the source:
// ppt/slides/slide3.xml and ppt/media/image2.jpeg share ppt/, slides is left, and the target
// becomes ../media/image2.jpeg. Texts that share no folder with the source, such as file URLs, can
// pass through unchanged and still give 1.
TEST_F(OpenXMLPackagePaths, PartNamesBecomeTargetsRelativeToTheirSource) {
  const struct {
    const char* source;
    const char* target;
    const char* relative;
    // False where the resolving helper would refuse the target or where the text is not a part
    // name of this package.
    bool resolvesBack;
  } cases[] = {
      {"ppt/slides/slide3.xml", "ppt/slideLayouts/slideLayout1.xml", "../slideLayouts/slideLayout1.xml", true},
      {"ppt/slides/slide3.xml", "ppt/media/image2.jpeg", "../media/image2.jpeg", true},
      {"ppt/slides/slide3.xml", "ppt/slides/slide4.xml", "slide4.xml", true},
      {"ppt/presentation.xml", "ppt/slides/slide1.xml", "slides/slide1.xml", true},
      // Made, but refused when resolved: it climbs to the top of the package.
      {"ppt/slides/slide3.xml", "docProps/app.xml", "../../docProps/app.xml", false},
      {"ppt/slides/slide3.xml", "file:///home/a.png", "file:///home/a.png", false},
      {"ppt/slides/slide3.xml", "../media/x.png", "../media/x.png", false},
  };
  for (const auto& c : cases) {
    CXString target(c.target);
    EXPECT_EQ(1, buildRelativeTargetPath(CXString(c.source), &target)) << c.target;
    EXPECT_EQ(c.relative, utf8(target)) << c.target;
    if (!c.resolvesBack) continue;
    // The target now holds the relative text, and resolving it in place must bring back the part
    // name the row started with.
    EXPECT_EQ(1, buildFullTargetPath(CXString(c.source), &target));
    EXPECT_EQ(c.target, utf8(target));
  }
  CXString target("a.xml");
  EXPECT_EQ(0, buildRelativeTargetPath(CXString(), &target));
  EXPECT_EQ(0, buildRelativeTargetPath(CXString("a.xml"), nullptr));
}

// File paths written beside a presentation, relative to the presentation
// file: shared folders dropped, one climb per folder left in the base.
TEST_F(OpenXMLPackagePaths, FilePathsBecomeRelativeToAFile) {
  // For /work/out/deep/er/Deck.pptx and /work/x.jpg only /work/ is shared, so out, deep and er
  // each cost one climb: ../../../x.jpg. Backslash paths are accepted and come out with forward
  // slashes.
  const struct {
    const char* base;
    const char* path;
    int result;
    const char* relative;
  } cases[] = {
      {"/work/out/Deck.pptx", "/work/out/Deck_media/a.jpg", 1, "Deck_media/a.jpg"},
      {"/work/out/Deck.pptx", "/work/out/a.jpg", 1, "a.jpg"},
      {"/work/out/Deck.pptx", "/work/sources/pics/c.jpg", 1, "../sources/pics/c.jpg"},
      {"/work/out/deep/er/Deck.pptx", "/work/x.jpg", 1, "../../../x.jpg"},
      // The common text ends inside a name: the cut is at its last folder.
      {"/work/outer/Deck.pptx", "/work/out/a.jpg", 1, "../out/a.jpg"},
      {"C:\\work\\out\\Deck.pptx", "C:\\work\\pics\\a.jpg", 1, "../pics/a.jpg"},
      // Nothing shared below the root: left as it is.
      {"/home/Deck.pptx", "/tmp/a.jpg", 0, "/tmp/a.jpg"},
      {"Deck.pptx", "a.jpg", 0, "a.jpg"},
  };
  for (const auto& c : cases) {
    CXString path(c.path);
    // A result of 0 leaves the path as it was given, so a caller can go on with the full path.
    EXPECT_EQ(c.result, buildRelativePath(CXString(c.base), &path)) << c.path;
    EXPECT_EQ(c.relative, utf8(path)) << c.path;
  }
  EXPECT_EQ(0, buildRelativePath(CXString("/a/b"), nullptr));
}

// The extension is compared with its case and without a dot, so "JPG" is not found; callers have
// to lower it first.
TEST_F(OpenXMLPackagePaths, MediaContentTypesAreFoundByTheirExactExtension) {
  const struct {
    const char* extension;
    const char* type;
  } cases[] = {
      {"jpeg", "image/jpeg"},
      {"jpg", "image/jpeg"},
      {"tiff", "image/tiff"},
      {"tif", "image/tiff"},
      {"png", "image/png"},
      {"gif", "image/gif"},
      {"emf", "image/x-emf"},
      {"wmf", "image/x-wmf"},
      {"wav", "audio/wav"},
      {"JPG", ""},
      {"", ""},
      {"xml", ""},
  };
  for (const auto& c : cases) {
    // The old text shows that a failed lookup empties the type instead of leaving what was there.
    CXString type("stale");
    EXPECT_EQ(*c.type ? 1 : 0, getContentTypeByExtension(CXString(c.extension), &type)) << c.extension;
    EXPECT_EQ(c.type, utf8(type)) << c.extension;
  }
}

TEST_F(OpenXMLPackagePaths, StringListsHoldEachTextOnce) {
  CListOf<CXString> list;
  // Adding a text that is already there returns 1 as well, so the result doesn't tell whether the
  // list grew: five calls leave four entries. "b" and "B" are different texts.
  for (const char* text : {"a", "b", "a", "c", "B"}) EXPECT_EQ(1, appendStringAtList(CXString(text), &list));
  ASSERT_EQ(4u, list.count);
  EXPECT_EQ(1, isInStringList(CXString("B"), list));
  EXPECT_EQ(0, isInStringList(CXString("d"), list));
  EXPECT_EQ(0, appendStringAtList(CXString("x"), nullptr));
  CListOf<CXString> remove;
  remove.append(CXString("a"));
  remove.append(CXString("c"));
  remove.append(CXString("z"));
  // Removing a text the list doesn't hold, here "z", is no failure, and the entries that stay keep
  // their order.
  EXPECT_EQ(1, substractStringLists(&list, remove));
  ASSERT_EQ(2u, list.count);
  EXPECT_EQ("b", utf8(list.elements[0]));
  EXPECT_EQ("B", utf8(list.elements[1]));
}

TEST_F(OpenXMLPackagePaths, StreamsAreEqualOnlyByteForByte) {
  // The long texts differ far from the start, at byte 2500 or in the last byte, so a comparison
  // that looked only at the beginning or the length would fail.
  const std::string long1(3000, 'x');
  std::string long2 = long1;
  long2[2500] = 'y';
  const struct {
    std::string first;
    std::string second;
    int equal;
  } cases[] = {
      {"", "", 1},
      {"abc", "abc", 1},
      {"abc", "abd", 0},
      {"abc", "abcd", 0},
      {long1, long1, 1},
      {long1, long2, 0},
      {long1 + "a", long1 + "b", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.equal, streamsAreEqual(memoryStream(c.first), memoryStream(c.second))) << c.first.size();
  }
  // A missing stream is equal to nothing, neither to an empty stream nor to another missing one.
  EXPECT_EQ(0, streamsAreEqual(memoryStream(""), nullptr));
  EXPECT_EQ(0, streamsAreEqual(nullptr, nullptr));
}

}  // namespace
