// The metafiles the filter's tests and the served tool's tests draw
// (MetafileTestSupport.h), written record by record.

#include <vector>

#include "MetafileTestSupport.h"

// The shapes in units of 1/1440 inch.
std::string handWrittenPlaceableMetafile() {
  std::string records;
  const auto record = [&records](u16 function, std::vector<u16> words) {
    put32(records, u32(3 + words.size()));
    put16(records, function);
    for (u16 w : words) put16(records, w);
  };
  record(0x020B, {0, 0});                      // SetWindowOrg
  record(0x020C, {1440, 2880});                // SetWindowExt: height, width
  record(0x02FA, {0, 40, 0, 0x0000, 0x0000});  // CreatePenIndirect: solid, 40 wide, black
  record(0x02FC, {0, 0x20D0, 0x0020, 0});      // CreateBrushIndirect: solid red (D0 20 20)
  record(0x012D, {0});                         // SelectObject pen
  record(0x012D, {1});                         // SelectObject brush
  record(0x041B, {1000, 1200, 200, 200});      // Rectangle: bottom, right, top, left
  record(0x01F0, {1});                         // DeleteObject brush
  record(0x02FC, {0, 0x4020, 0x00C0, 0});      // solid blue (20 40 C0)
  record(0x012D, {1});
  record(0x0418, {1100, 2700, 300, 1500});  // Ellipse
  record(0x01F0, {1});
  record(0x02FC, {0, 0xA020, 0x0040, 0});  // solid green (20 A0 40)
  record(0x012D, {1});
  record(0x0324, {3, 300, 1400, 1440, 700, 2600, 1400});  // Polygon of 3 points
  record(0x0000, {});                                     // end
  std::string header;
  put16(header, 1);
  put16(header, 9);
  put16(header, 0x0300);
  put32(header, u32((18 + records.size()) / 2));
  put16(header, 2);
  put32(header, 10);
  put16(header, 0);
  std::string placeable;
  put32(placeable, 0x9AC6CDD7);
  for (u32 v : {0u, 0u, 0u, 2880u, 1440u, 1440u}) put16(placeable, v);
  put32(placeable, 0);
  put16(placeable, 0);
  return placeable + header + records;
}

// The shapes in device pixels.
std::string handWrittenEnhancedMetafile() {
  std::string records;
  unsigned count = 0;
  const auto record = [&](u32 type, std::vector<u32> values) {
    put32(records, type);
    put32(records, u32(8 + 4 * values.size()));
    for (u32 v : values) put32(records, v);
    ++count;
  };
  record(38, {1, 0, 3, 3, 0x000000});  // CreatePen 1: solid, 3 wide, black
  record(39, {2, 0, 0x2020D0, 0});     // CreateBrushIndirect 2: solid red (COLORREF 00BBGGRR)
  record(37, {1});                     // SelectObject
  record(37, {2});
  record(43, {14, 14, 83, 69});     // Rectangle: left, top, right, bottom
  record(39, {3, 0, 0xC04020, 0});  // blue
  record(37, {3});
  record(42, {104, 21, 187, 76});   // Ellipse
  record(39, {4, 0, 0x40A020, 0});  // green
  record(37, {4});
  record(3, {20, 49, 180, 97, 3, 20, 97, 100, 49, 180, 97});  // Polygon: bounds, 3 points
  record(14, {0, 16, 20});                                    // EOF
  std::string header;
  put32(header, 1);
  put32(header, 88);
  for (u32 v : {0u, 0u, 199u, 99u}) put32(header, v);
  for (u32 v : {0u, 0u, 5291u, 2645u}) put32(header, v);
  put32(header, 0x464D4520);
  put32(header, 0x10000);
  put32(header, u32(88 + records.size()));
  put32(header, count + 1);
  put16(header, 5);
  put16(header, 0);
  for (u32 v : {0u, 0u, 0u, 1024u, 768u, 270u, 203u}) put32(header, v);
  return header + records;
}

std::string handWrittenPlainMetafile() { return handWrittenPlaceableMetafile().substr(kTestPlaceableHeaderSize); }
