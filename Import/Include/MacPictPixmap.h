// The QuickDraw picture renderer: CMacPictPixmap interprets the opcodes of
// a Macintosh picture (versions 1 and 2, with or without the 512-byte file
// header) and draws them through the canvas pixmap (flt_CCanvasPixmap.h),
// whose IPixmap is the result. Bitmaps, pixel maps (indexed, 16- and
// 32-bit, PackBits rows) and QuickTime JPEG images (opcode 8200, decoded
// by the JPEG reader core, JPEGReader.h) are drawn as one-row bitmaps.
// The EPS filter uses it for the picture resources of Macintosh EPS
// files; the configurable filter and later filters read picture previews
// with it where the platform decodes none.
//
// Every byte of a picture is untrusted: the picture comes through an input
// manager that never reads past its data, each record read is decoded with
// the bounded reader (CByteReader.h), and a picture that is cut, or whose
// sizes contradict each other, fails with kcomFailure instead of reading
// past the data or drawing past the canvas. One thread uses an object at a
// time; the functions hold no state of their own.

#ifndef MAC_PICT_PIXMAP_H
#define MAC_PICT_PIXMAP_H

#include <cstdint>
#include <vector>

#include "IPixmap.h"
#include "flt_CCanvasPixmap.h"

class IAssetAccess;
class IDataStream;

// A picture's frame is drawn on a canvas of its own size; frames of more
// pixels than this are refused with error 1000 (a 16 megapixel canvas
// takes 64 MB).
constexpr u64 kpictMaxCanvasPixels = u64(1) << 24;

// Points are (v, h) and rectangles (top, left, bottom, right), in the
// picture's coordinates, kept in host order after reading.
struct tPictPoint {
  int16_t v;
  int16_t h;
};

struct tPictRect {
  int16_t top;
  int16_t left;
  int16_t bottom;
  int16_t right;
};

// 16 bits a component.
struct tPictRGBColor {
  u16 red;
  u16 green;
  u16 blue;
};

// Where a picture's bytes come from: a user-data pointer and six
// operations, each answering 1 or 0. A read or skip that would pass the
// end fails; positions are 32-bit (longer sources are refused).
struct tInputMgr {
  void* userData = nullptr;
  int (*read)(void* userData, void* buffer, u32 count) = nullptr;
  int (*skip)(void* userData, u32 count) = nullptr;
  int (*setPos)(void* userData, u32 position) = nullptr;
  int (*movePos)(void* userData, int32 distance) = nullptr;
  int (*getLength)(void* userData, u32* length) = nullptr;
  int (*getPos)(void* userData, u32* position) = nullptr;
};

// The state behind the memory input manager: the block and the position.
struct tPictMemoryInput {
  const u8* data = nullptr;
  u32 size = 0;
  u32 position = 0;
};

// An input manager over `input` (which must outlive it): reads, skips and
// moves that would leave the block fail and move nothing.
tInputMgr pictMemoryInputMgr(tPictMemoryInput* input);
// An input manager over the stream's read, setPos, movePos, getSize and
// getPos; a skip is a getPos and a setPos within the stream's size.
tInputMgr pictStreamInputMgr(IDataStream* stream);

// The points of a polygon (or the outline of a region) and its bounds.
class CPolygon {
 public:
  CPolygon() = default;
  virtual ~CPolygon() = default;
  CPolygon(const CPolygon&) = default;
  CPolygon& operator=(const CPolygon&) = default;

  // 0 when memory runs out.
  virtual int appendPoint(const tPictPoint& point);
  // Appends the first point again; 0 for an empty polygon.
  virtual int closePolygon();
  // 0 for an index at or past the count.
  virtual int getIndPoint(u32 index, tPictPoint* point) const;
  virtual u32 countPoints() const;
  // Empties the points and clears the bounds.
  virtual void reset();
  // Resets, then stores the bounds.
  virtual void setBounds(const tPictRect& bounds);

  const tPictRect& bounds() const { return m_bounds; }

 private:
  std::vector<tPictPoint> m_points;
  tPictRect m_bounds = {};
};

// Regions are read but never drawn.
class CRegion : public CPolygon {
 public:
  virtual int closeRegion() { return closePolygon(); }
};

// A bitmap's or pixel map's record, in host order. A plain bitmap has only
// row bytes and bounds and counts as pixel size 1, one component of size 1.
struct tPictPixMap {
  u16 rowBytes = 0;  // the pixel-map mark cleared
  tPictRect bounds = {};
  u16 version = 0;
  u16 packType = 0;
  u32 packSize = 0;
  u32 hRes = 0;
  u32 vRes = 0;
  u16 pixelType = 0;
  u16 pixelSize = 1;
  u16 cmpCount = 1;
  u16 cmpSize = 1;
  u32 planeBytes = 0;
  u32 pmTable = 0;
  u32 pmReserved = 0;
};

// A pixel map's colour table: seed, flags and the entries up to the
// highest index (-1 for none, which is valid: every index is then a grey).
class CPictColorTable {
 public:
  struct tEntry {
    u16 value;
    tPictRGBColor color;
  };

  CPictColorTable() = default;
  virtual ~CPictColorTable() = default;
  CPictColorTable(const CPictColorTable&) = default;
  CPictColorTable& operator=(const CPictColorTable&) = default;

  // Reads seed, flags, highest index and the entries. 0, with the table
  // cleared and not valid, when a read fails.
  virtual int readColorTable(const tInputMgr& input);
  // Converts `pixelCount` indexes of 1, 2, 4 or 8 bits at `source` into 3
  // bytes each at `rgb`: an index within the table takes its entry's high
  // bytes, one beyond it a grey. Other pixel sizes leave `rgb` unchanged.
  // Answers 1.
  virtual int applyColorTable(const u8* source, u32 pixelSize, u8* rgb, u32 pixelCount) const;
  virtual int isValid() const { return m_valid; }

  int highestIndex() const { return m_highestIndex; }

 private:
  void clear();

  u32 m_seed = 0;
  u16 m_flags = 0;
  int m_highestIndex = -1;
  std::vector<tEntry> m_entries;
  int m_valid = 0;
};

// `value`'s low `bits` bits widened to 8 bits by repeating them from the
// top of the byte down (3 of 2 bits: 255, 1: 85); more than 8 bits are
// shifted right by bits - 8.
u8 expBits(u32 value, u32 bits);

// Converts `pixelCount` pixels of `source` (laid out as `map` says) into 3
// bytes each at `rgb`, through `table` when it is valid. REQUIRES: `source`
// holds at least max(row bytes, 4 x pixelCount) bytes, so that no pixel
// size reads past it. Answers 1.
int colorConvert(const u8* source, u8* rgb, const tPictPixMap& map, const CPictColorTable& table, u32 pixelCount);

// The header test: the version (1 or 2) and the picture's offset (0, or
// 512 behind a file header). 1 or 0.
int quickTest(const tInputMgr& input, int* version, u32* headerOffset);
// The header test on a handle's bytes: 0, or kcomFailure for no picture.
tResultCode getPictVersion(unsigned char** handle, int* version);

// Renders a picture. The canvas is the frame's size; the IPixmap is the
// canvas pixmap's.
class CMacPictPixmap : public CCanvasPixmap {
 public:
  static constexpr int kErrorOutOfMemory = 1000;

  // Render the picture of a handle, a stream (from its start) or an
  // asset's data stream (opened in mode 0) and answer its IPixmap with one
  // reference: 0, or kcomFailure for no picture, a frame of more than
  // `maxPixels` pixels (error 1000) or a picture that fails. The picture is
  // not kept.
  static tResultCode createPixmap(unsigned char** handle, IPixmap** out, u64 maxPixels = kpictMaxCanvasPixels);
  static tResultCode createPixmap(IDataStream* stream, IPixmap** out, u64 maxPixels = kpictMaxCanvasPixels);
  static tResultCode createPixmap(IAssetAccess* asset, IPixmap** out, u64 maxPixels = kpictMaxCanvasPixels);
  // The picture of a 'PICT' resource: offered to the platform decoder
  // first (CNSImagePixmap.h), silently, as it reads no PICT on this
  // system, then rendered here. 0 with one reference in *out, or
  // kcomFailure for an empty or failing picture.
  static tResultCode createPixmapFromResource(unsigned char** handle, IPixmap** out);

  explicit CMacPictPixmap(u64 maxPixels = kpictMaxCanvasPixels);

  using CCanvasPixmap::clipRect;
  using CCanvasPixmap::drawEllipse;
  using CCanvasPixmap::drawPolygon;
  using CCanvasPixmap::drawRect;
  using CCanvasPixmap::drawRoundRect;
  using CCanvasPixmap::getCurrentPoint;
  using CCanvasPixmap::initialize;
  using CCanvasPixmap::lineTo;
  using CCanvasPixmap::move;
  using CCanvasPixmap::moveTo;
  using CCanvasPixmap::setFillColor;
  using CCanvasPixmap::setFrameColor;

  // Set up the input manager over the bytes and render; 1 or 0.
  virtual int initialize(unsigned char** handle);
  virtual int initialize(IDataStream* stream);

  // Drawing in picture coordinates; each answers 1 or 0. Once a QuickTime
  // image was decoded, lines, shapes and text draw nothing and answer 1.
  virtual int moveTo(const tPictPoint& point);
  virtual int move(const tPictPoint& distance);
  virtual int getCurrentPoint(tPictPoint* point);
  virtual int lineTo(const tPictPoint& point);
  virtual int clipRect(const tPictRect& rect);
  virtual int drawRect(const tPictRect& rect, int style);
  virtual int drawRoundRect(const tPictRect& rect, int style);
  virtual int drawEllipse(const tPictRect& rect, int style);
  virtual int setFillColor(const tPictRGBColor& color);
  virtual int setFrameColor(const tPictRGBColor& color);
  // Draws row `row` of a pixel map (3 bytes a pixel, the bounds' width) as
  // a one-row bitmap: the source rectangle's columns of it, mapped from
  // `source` to `destination`. Rows outside the source rectangle or the
  // canvas are skipped with success.
  virtual int drawRGBRow(const u8* rgb, int32 row, const tPictPixMap& map, const tPictRect& source,
                         const tPictRect& destination);
  // A polygon without points draws nothing and succeeds.
  virtual int drawPolygon(const CPolygon& polygon, int style);
  // Regions are not drawn: answers 1.
  virtual int drawRegion(const CRegion& region, int style);
  virtual futPoint normalizePoint(const tPictPoint& point) const;
  virtual futRect normalizeRect(const tPictRect& rect) const;

  // A counted string at the pen position, which stays where it was.
  int drawText(const u8* text) override;

  // Reads a bitmap or pixel map of `opcode` (0090, 0091, 0098 to 009B, or
  // a pixel pattern's, 0012 to 0014) with its colour table and rows, and
  // draws the rows when `draw` is set. 1 or 0.
  int readAndDrawPictPixMap(u16 opcode, int draw);
  // A QuickTime image of `length` bytes from the position: 1 when it was
  // decoded and drawn (JPEG only), else 0.
  int decodeQTImage(u32 length);

  int version() const { return m_version; }
  const tPictRect& frame() const { return m_frame; }
  int imageDecoded() const { return m_imageDecoded; }

 protected:
  ~CMacPictPixmap() override = default;

 private:
  class COpcodeReader;

  void OnFinalRelease() override;
  template <class Source>
  static tResultCode createFrom(Source source, IPixmap** out, u64 maxPixels);
  int render();
  int readHeader();
  int interpret();
  // The bounds' rows of a pixel map read, and drawn when `draw` is set.
  int readRows(const tPictPixMap& map, const CPictColorTable& table, const tPictRect& source,
               const tPictRect& destination, int draw);
  // Whether row `row` of the map is drawn (inside the source rectangle,
  // onto some row of the canvas), and where on the canvas.
  int rowTarget(int32 row, const tPictPixMap& map, const tPictRect& source, const tPictRect& destination,
                futRect* target) const;
  int decodeJPEG(const tPictRect& source, u32 dataSize);

  u64 m_maxPixels;
  tInputMgr m_input;
  int m_version = 0;
  u32 m_pictureStart = 0;
  tPictRect m_frame = {};
  double m_hRes = 72;
  double m_vRes = 72;
  u16 m_coveredHeight = 0;
  int m_imageDecoded = 0;
  bool m_tooLarge = false;
};

#endif  // MAC_PICT_PIXMAP_H
