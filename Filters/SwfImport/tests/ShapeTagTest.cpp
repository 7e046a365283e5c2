// The shape tags: style arrays, edge and style-change records and the
// shapes they build, from tag bodies written bit by bit.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ReaderFixture.h"
#include "format/Movie.h"
#include "format/ShapeTags.h"

namespace {

// What one vertex record should hold.
struct Vertex {
  int32_t type;
  std::vector<int32_t> args;
};

std::vector<Vertex> vertices(const _ddShape* shape) {
  std::vector<Vertex> out;
  for (int i = 0; i < shape->nRecords; ++i) {
    const _ddVertexRecord& r = shape->records[i];
    const int n = r.type == ddVertexMoveTo || r.type == ddVertexLineTo || r.type == ddVertexLine ? 2
                  : r.type == ddVertexCurveTo                                                    ? 4
                  : r.type == ddVertexLeftFill || r.type == ddVertexRightFill                    ? 1
                                                                                                 : 0;
    out.push_back({r.type, std::vector<int32_t>(r.args, r.args + n)});
  }
  return out;
}

std::string describe(const std::vector<Vertex>& list) {
  std::string text;
  for (const Vertex& v : list) {
    text += std::to_string(v.type) + "(";
    for (int32_t a : v.args) text += std::to_string(a) + " ";
    text += ") ";
  }
  return text;
}

int32_t units(int32_t twips) { return twips * 1024 / 20; }

// A shape tag body: ID 1, bounds 0..2000 twips, the style arrays and the
// records (which begin with the 4-bit index widths).
Bytes shapeBody(const Bytes& fills, const Bytes& lines, const Bytes& records) {
  Bytes body = {1, 0};
  appendBytes(body, swfRect(0, 2000, 0, 2000, 13));
  appendBytes(body, fills);
  appendBytes(body, lines);
  appendBytes(body, records);
  return body;
}

Bytes solidFills(std::initializer_list<uint32_t> colours) {
  Bytes out = {static_cast<uint8_t>(colours.size())};
  for (uint32_t c : colours) appendBytes(out, {0x00, uint8_t(c >> 24), uint8_t(c >> 16), uint8_t(c >> 8)});
  return out;
}

// Records of the style-change kind: 0, five flags.
SwfBits& styleChange(SwfBits& bits, uint32_t flags) { return bits.put(0, 1).put(flags, 5); }
SwfBits& endRecord(SwfBits& bits) { return bits.put(0, 6); }

using SwfShapeTagTest = SwfReaderFixture;

TEST_F(SwfShapeTagTest, EdgesMoveThePenAndStylesSelectFillsAndLines) {
  SwfBits records;
  records.put(1, 4).put(1, 4);
  styleChange(records, 0x0D).put(10, 5).putSigned(100, 10).putSigned(200, 10).put(1, 1).put(1, 1);
  records.put(1, 1).put(1, 1).put(5, 4).put(1, 1).putSigned(40, 7).putSigned(-20, 7);  // general line
  records.put(1, 1).put(1, 1).put(5, 4).put(0, 1).put(1, 1).putSigned(60, 7);          // vertical
  records.put(1, 1).put(1, 1).put(5, 4).put(0, 1).put(0, 1).putSigned(-40, 7);         // horizontal
  records.put(1, 1).put(0, 1).put(5, 4).putSigned(20, 7).putSigned(0, 7).putSigned(0, 7).putSigned(20, 7);
  endRecord(records);
  const Bytes lines = {1, 20, 0, 0x00, 0xFF, 0x00};
  int id = 0;
  _ddShape* shape = readShape(over(shapeBody(solidFills({0xFF0000FF}), lines, records.bytes())), 2, &id);
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(id, 1);
  ASSERT_EQ(shape->nFills, 1);
  EXPECT_EQ(shape->fills[0].type, ddFillSolid);
  EXPECT_EQ(shape->fills[0].colour, 0xFF0000FFu);
  const std::vector<Vertex> expected = {
      {ddVertexMoveTo, {units(100), units(200)}},
      {ddVertexRightFill, {0}},
      {ddVertexLine, {20, 0x00FF00FF}},
      {ddVertexLineTo, {units(140), units(180)}},
      {ddVertexLineTo, {units(140), units(240)}},
      {ddVertexLineTo, {units(100), units(240)}},
      {ddVertexCurveTo, {units(120), units(240), units(120), units(260)}},
      {ddVertexEnd, {}},
  };
  EXPECT_EQ(describe(vertices(shape)), describe(expected));
  EXPECT_TRUE(ddRect_equals(ddShape_getBounds(shape), dd_makeRect(0, units(2000), 0, units(2000))));
  dd_destroyShape(shape);
}

TEST_F(SwfShapeTagTest, StyleChangesFollowTheFormatsSpecialCases) {
  struct Case {
    const char* name;
    Bytes fills;
    Bytes lines;
    Bytes records;
    std::vector<Vertex> expected;
  };
  // A move to (0, 0) that also sets both fills and the line starts a new
  // path.
  SwfBits newPath;
  newPath.put(1, 4).put(1, 4);
  styleChange(newPath, 0x0F).put(1, 5).put(0, 1).put(0, 1).put(1, 1).put(0, 1).put(1, 1);
  endRecord(newPath);
  // New styles after two fills: index 1 of the new array is fill 3.
  SwfBits before;
  before.put(2, 4).put(0, 4);
  styleChange(before, 0x10);
  Bytes newStyles = before.bytes();
  appendBytes(newStyles, solidFills({0x0000FFFF}));
  newStyles.push_back(0);  // no line styles
  SwfBits after;
  after.put(1, 4).put(0, 4);
  styleChange(after, 0x02).put(1, 1);
  endRecord(after);
  appendBytes(newStyles, after.bytes());
  // A line index past the array selects no line.
  SwfBits pastLines;
  pastLines.put(0, 4).put(2, 4);
  styleChange(pastLines, 0x08).put(3, 2);
  endRecord(pastLines);
  // Records cut by the end of the tag end the shape.
  SwfBits cut;
  cut.put(0, 4).put(0, 4);
  cut.put(1, 1).put(1, 1).put(15, 4).put(1, 1);
  const Case cases[] = {
      {"a move to (0, 0) with every style",
       solidFills({1}),
       {1, 1, 0, 1, 2, 3},
       newPath.bytes(),
       {{ddVertexNewPath, {}},
        {ddVertexLeftFill, {0}},
        {ddVertexRightFill, {-1}},
        {ddVertexLine, {1, 0x010203FF}},
        {ddVertexEnd, {}}}},
      {"new styles after two fills", solidFills({1, 2}), {0}, newStyles, {{ddVertexLeftFill, {2}}, {ddVertexEnd, {}}}},
      {"a line index past the array",
       {0},
       {1, 1, 0, 1, 2, 3},
       pastLines.bytes(),
       {{ddVertexLine, {0, 0}}, {ddVertexEnd, {}}}},
      {"records cut short", {0}, {0}, cut.bytes(), {{ddVertexLineTo, {0, 0}}, {ddVertexEnd, {}}}},
      {"no records at all", {0}, {0}, {}, {{ddVertexEnd, {}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int id = 0;
    _ddShape* shape = readShape(over(shapeBody(c.fills, c.lines, c.records)), 2, &id);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(describe(vertices(shape)), describe(c.expected));
    dd_destroyShape(shape);
  }
}

TEST_F(SwfShapeTagTest, FillStylesOfEachType) {
  // A 16-bit count of 300 solid fills.
  Bytes many = {0xFF, 0x2C, 0x01};
  for (int i = 0; i < 300; ++i) appendBytes(many, {0x00, uint8_t(i), 0, 0});
  // A linear gradient of two stops with the identity matrix, and a radial
  // one of RGBA stops for DefineShape3.
  const Bytes identity = SwfBits().put(0, 1).put(0, 1).put(0, 5).bytes();
  Bytes gradients = {2, 0x10};
  appendBytes(gradients, identity);
  appendBytes(gradients, {2, 0, 0xFF, 0, 0, 0xFF, 255, 0, 0, 0xFF, 0xFF});
  appendBytes(gradients, {0x12});
  appendBytes(gradients, identity);
  appendBytes(gradients, {1, 128, 1, 2, 3, 4});
  // A bitmap fill whose ID names no bitmap, a negative ID, an RGBA solid.
  Bytes bitmaps = {3, 0x41, 5, 0};
  appendBytes(bitmaps, identity);
  appendBytes(bitmaps, {0x40, 0xFF, 0xFF});
  appendBytes(bitmaps, identity);
  appendBytes(bitmaps, {0x00, 9, 8, 7, 6});

  int id = 0;
  _ddShape* shape = readShape(over(shapeBody(many, {0}, {0})), 2, &id);
  ASSERT_NE(shape, nullptr);
  ASSERT_EQ(shape->nFills, 300);
  EXPECT_EQ(shape->fills[299].colour, 0x2B0000FFu);
  dd_destroyShape(shape);

  shape = readShape(over(shapeBody(gradients, {0}, {0})), 32, &id);
  ASSERT_NE(shape, nullptr);
  ASSERT_EQ(shape->nFills, 2);
  EXPECT_EQ(shape->fills[0].type, ddFillLinearGradient);
  EXPECT_TRUE(ddMatrix_equals(shape->fills[0].matrix, ddMatrix_scale(ddIdentityMatrix, 13159, 13159)));
  ASSERT_NE(shape->fills[0].gradient, nullptr);
  EXPECT_EQ(shape->fills[0].gradient->nEntries, 2);
  ASSERT_EQ(shape->fills[1].type, ddFillRadialGradient);
  ASSERT_EQ(shape->fills[1].gradient->nEntries, 1);
  EXPECT_EQ(shape->fills[1].gradient->entries[0].a, 4) << "DefineShape3 stops are RGBA";
  dd_destroyShape(shape);

  shape = readShape(over(shapeBody(bitmaps, {0}, {0})), 32, &id);
  ASSERT_NE(shape, nullptr);
  ASSERT_EQ(shape->nFills, 3);
  EXPECT_EQ(shape->fills[0].type, ddFillSolid);
  EXPECT_EQ(shape->fills[0].colour, 0u);
  EXPECT_EQ(shape->fills[1].type, ddFillSolid);
  EXPECT_EQ(shape->fills[1].colour, 0u);
  EXPECT_EQ(shape->fills[2].colour, 0x09080706u);
  dd_destroyShape(shape);
  EXPECT_TRUE(playerMemoryLedger().errors.empty());
}

TEST_F(SwfShapeTagTest, AnUnknownFillTypeKeepsItsSlotAndEndsTheTag) {
  SwfBits records;
  records.put(1, 4).put(0, 4);
  styleChange(records, 0x02).put(1, 1);
  endRecord(records);
  int id = 0;
  _ddShape* shape = readShape(over(shapeBody({2, 0x33, 0x00, 1, 2, 3}, {0}, records.bytes())), 2, &id);
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(shape->nFills, 2) << "both slots stay defined";
  EXPECT_EQ(shape->fills[0].colour, 0u);
  EXPECT_EQ(describe(vertices(shape)), describe({{ddVertexEnd, {}}}));
  EXPECT_EQ(playerMemoryLedger().errors, std::vector<std::string>{"Unknown fill type: 51"});
  dd_destroyShape(shape);

  // A style count the tag cannot hold defines no styles.
  shape = readShape(over(shapeBody({0xFF, 0xFF, 0xFF}, {0}, {})), 2, &id);
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(shape->nFills, 0);
  dd_destroyShape(shape);
}

TEST_F(SwfShapeTagTest, TheTagLoopReadsShapesAndTheTagsAfterThem) {
  SwfBits records;
  records.put(1, 4).put(1, 4);
  styleChange(records, 0x01).put(10, 5).putSigned(100, 10).putSigned(200, 10);
  records.put(1, 1).put(1, 1).put(5, 4).put(1, 1).putSigned(40, 7).putSigned(-20, 7);
  endRecord(records);
  const Bytes shape = shapeBody(solidFills({0xFF0000FF}), {1, 20, 0, 1, 2, 3}, records.bytes());
  // A shape cut in its records, and one whose tag claims more than it holds.
  const Bytes cut(shape.begin(), shape.end() - 2);
  Bytes longer = shape;
  appendBytes(longer, Bytes(40, 0xFF));
  const std::vector<Bytes> tags = {swfTag(2, shape), swfTag(22, cut), swfTag(32, longer), swfTag(9, {4, 5, 6})};
  _ddReader* reader = over(swfMovie(SwfHeader(), tags));
  ASSERT_EQ(readMovie(reader), 0);
  EXPECT_EQ(ddReader_getBackgroundColor(reader), 0x040506FFu);
}

// A morph shape tag body: ID 2, the two bounds, the end edges' offset, the
// morph styles, the start edges and the end edges (each beginning with
// their 4-bit widths).
Bytes morphBody(const Bytes& startBounds, const Bytes& endBounds, const Bytes& styles, const Bytes& startEdges,
                const Bytes& endEdges) {
  Bytes body = {2, 0};
  appendBytes(body, startBounds);
  appendBytes(body, endBounds);
  appendU32(body, static_cast<uint32_t>(styles.size() + startEdges.size()));
  appendBytes(body, styles);
  appendBytes(body, startEdges);
  appendBytes(body, endEdges);
  return body;
}

TEST_F(SwfShapeTagTest, MorphShapesBuildAStartAndAnEndShape) {
  // One solid fill from red to blue, one line from 20 to 40 twips.
  const Bytes styles = {1, 0x00, 0xFF, 0,  0, 0xFF, 0, 0, 0xFF, 0x80,  //
                        1, 20,   0,    40, 0, 1,    2, 3, 4,    5,    6, 7, 8};
  SwfBits startEdges;
  startEdges.put(1, 4).put(1, 4);
  styleChange(startEdges, 0x0B).put(10, 5).putSigned(100, 10).putSigned(100, 10).put(1, 1).put(1, 1);
  startEdges.put(1, 1).put(1, 1).put(7, 4).put(0, 1).put(0, 1).putSigned(100, 9);
  startEdges.put(1, 1).put(0, 1).put(5, 4).putSigned(20, 7).putSigned(0, 7).putSigned(0, 7).putSigned(20, 7);
  endRecord(startEdges);
  SwfBits endEdges;
  endEdges.put(0, 4).put(0, 4);
  styleChange(endEdges, 0x01).put(10, 5).putSigned(200, 10).putSigned(200, 10);
  endEdges.put(1, 1).put(1, 1).put(7, 4).put(0, 1).put(1, 1).putSigned(50, 9);
  endEdges.put(1, 1).put(0, 1).put(5, 4).putSigned(10, 7).putSigned(10, 7).putSigned(-10, 7).putSigned(10, 7);
  endRecord(endEdges);
  const Bytes bounds = swfRect(0, 2000, 0, 2000, 13);
  int id = 0;
  _ddShape* start = nullptr;
  _ddShape* end = nullptr;
  ASSERT_TRUE(
      readMorphShape(over(morphBody(bounds, bounds, styles, startEdges.bytes(), endEdges.bytes())), &id, &start, &end));
  EXPECT_EQ(id, 2);
  ASSERT_EQ(start->nFills, 1);
  ASSERT_EQ(end->nFills, 1);
  EXPECT_EQ(start->fills[0].colour, 0xFF0000FFu);
  EXPECT_EQ(end->fills[0].colour, 0x0000FF80u);
  const std::vector<Vertex> startExpected = {
      {ddVertexMoveTo, {units(100), units(100)}},
      {ddVertexLeftFill, {0}},
      {ddVertexLine, {20, 0x01020304}},
      {ddVertexLineTo, {units(200), units(100)}},
      {ddVertexCurveTo, {units(220), units(100), units(220), units(120)}},
      {ddVertexEnd, {}},
  };
  EXPECT_EQ(describe(vertices(start)), describe(startExpected));
  // The end edges move the points of the same records in the end shape.
  const std::vector<Vertex> endExpected = {
      {ddVertexMoveTo, {units(200), units(200)}},
      {ddVertexLeftFill, {0}},
      {ddVertexLine, {40, 0x05060708}},
      {ddVertexLineTo, {units(200), units(250)}},
      {ddVertexCurveTo, {units(210), units(260), units(200), units(270)}},
      {ddVertexEnd, {}},
  };
  EXPECT_EQ(describe(vertices(end)), describe(endExpected));
  dd_destroyShape(start);
  dd_destroyShape(end);
  EXPECT_TRUE(playerMemoryLedger().errors.empty());

  // A style change other than a move among the end edges is reported.
  SwfBits badEnd;
  badEnd.put(0, 4).put(0, 4);
  styleChange(badEnd, 0x02).put(0, 1);
  ASSERT_TRUE(
      readMorphShape(over(morphBody(bounds, bounds, styles, startEdges.bytes(), badEnd.bytes())), &id, &start, &end));
  EXPECT_EQ(playerMemoryLedger().errors, std::vector<std::string>{"Unexpected records in morph end shape!"});
  dd_destroyShape(start);
  dd_destroyShape(end);
}

TEST_F(SwfShapeTagTest, MorphShapesWithZeroBoundsDefineNothing) {
  const Bytes zero = swfRect(0, 0, 0, 0, 1);
  const Bytes bounds = swfRect(0, 2000, 0, 2000, 13);
  for (const bool startZero : {true, false}) {
    SCOPED_TRACE(startZero);
    int id = 0;
    _ddShape* start = nullptr;
    _ddShape* end = nullptr;
    EXPECT_FALSE(readMorphShape(over(morphBody(startZero ? zero : bounds, zero, {0, 0}, {0}, {0})), &id, &start, &end));
    EXPECT_EQ(start, nullptr);
    EXPECT_EQ(end, nullptr);
  }
  // Through the tag loop, with a cut morph shape and the tag after it.
  const Bytes whole = morphBody(bounds, bounds, {0, 0}, {0}, {0});
  _ddReader* reader =
      over(swfMovie(SwfHeader(), {swfTag(46, whole), swfTag(46, Bytes(whole.begin(), whole.begin() + 9)),
                                  swfTag(46, morphBody(zero, zero, {}, {}, {})), swfTag(9, {7, 8, 9})}));
  ASSERT_EQ(readMovie(reader), 0);
  EXPECT_EQ(ddReader_getBackgroundColor(reader), 0x070809FFu);
}

}  // namespace
