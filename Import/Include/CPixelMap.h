// CPixelMap: the in-memory bitmap of the whole system.
//
// Filters decode into it, the thumbnail coder packs it, the memory pixmap
// wraps it, and the pixel converters scale, adjust and encode it.
//
// Pixels lie in a memory handle (ommMemory.h) of at least height x rowBytes
// bytes, row 0 first. Within a row pixels are packed from the left; pixels
// below 8 bits are packed most significant bit first (pixel 0 of a 1-bit row
// is bit 7 of byte 0). Padding at the end of a row carries no meaning.
//
// Gray values follow the imaging convention: an 8-bit gray value is an index
// into a white-to-black ramp (index = 255 - brightness) and a set 1-bit pixel
// is black.
//
// Operations return 1 for success and 0 for failure and never throw.
// Allocation failures record error 1000, resizing a locked handle error 1004;
// refused descriptions and arguments record nothing. A map is not
// synchronised: one thread uses it at a time.

#ifndef CPIXELMAP_H
#define CPIXELMAP_H

#include <functional>

#include "OrvanTypes.h"

// Byte layout of one pixel. The orders marked "buffers only" describe caller
// buffers of the adjustments and filters, never a map.
enum upmSampleOrder : u32 {
  upmOrderDefault = 0,  // replaced by the default order of the depth
  upmOrderBits = 1,     // 1, 2, 4 bits: packed colour-table indices
  upmOrderByte = 2,     // 8 bits: one colour-table index
  upmOrder16 = 3,       // gray map: gray index, alpha; colour map: big-endian 1-5-5-5
  upmOrder16Alt = 4,    // 16 bits: alpha, gray index (buffers only)
  upmOrderRGB = 5,      // 24 bits: red, green, blue
  upmOrderBGR = 6,      // 24 bits: blue, green, red (buffers only)
  upmOrderRGBA = 7,     // 32 bits: red, green, blue, alpha
  upmOrderABGR = 8,     // 32 bits: alpha, blue, green, red (buffers only)
  upmOrderARGB = 9,     // 32 bits: alpha, red, green, blue (buffers only)
  upmOrderBGRA = 10,    // 32 bits: blue, green, red, alpha (buffers only)
  upmOrderCMYK = 11,    // 32 bits: cyan, magenta, yellow, black ink (0 = no ink)
  upmOrderLab = 12,     // 24 bits: L, a + 128, b + 128
  upmOrder32Alt = 13,   // 32 bits whose channels no operation interprets
  upmOrder40 = 14,      // 40 bits: five bytes per pixel
};

// Row padding. Values above 2 are refused by initPixelMap; the row-size
// computation takes them as byte alignment.
enum upmAlignment : u32 {
  upmAlignByte = 0,
  upmAlign16 = 1,  // rows padded to a multiple of 2 bytes
  upmAlign32 = 2,  // rows padded to a multiple of 4 bytes
};

struct upmColorTabEntry {
  u8 blue;
  u8 green;
  u8 red;
};
static_assert(sizeof(upmColorTabEntry) == 3, "colour-table entries are 3 bytes");

// The constant colour tables of maps of 8 bits or fewer, shared by every map
// and never copied or freed (references to constant arrays).
extern const upmColorTabEntry (&theBwTab)[2];          // 0 white, 1 black (1 bit)
extern const upmColorTabEntry (&the4GraysTab)[4];      // 255, 170, 85, 0 (2 bits)
extern const upmColorTabEntry (&the16GraysTab)[16];    // 255 - 17 i (4 bits)
extern const upmColorTabEntry (&the256GraysTab)[256];  // 255 - i (8-bit gray)
// The 8-bit system palette (8-bit colour): 0-214 a 6 x 6 x 6 cube of the
// levels 255, 204, 153, 102, 51, 0 (red fastest, then green, then blue);
// 215-224, 225-234, 235-244 and 245-254 ramps of red, green, blue and gray
// through 238, 221, 187, 170, 136, 119, 85, 68, 34, 17; 255 black.
extern const upmColorTabEntry (&the256ColorsTab)[256];

// A 5-bit sample v widened to 8 bits: v x 255 / 31.
extern const u8 (&map5to8)[32];

// How ditherPixelData quantises.
enum upmColorTabKind : u32 {
  cTabPalette = 0,  // nearest entry of a colour table
  cTabRamp5 = 1,    // nearest of 32 levels per channel, packed 1-5-5-5
};

// Neighbourhood filters of filterPixelMap and filterPixelMapToBuffer.
enum upmFilterType : u32 {
  upmFilterBlur = 0,             // anti-aliased disc average
  upmFilterMedian = 1,           // median over a disc
  upmFilterGaussianBlur = 2,     // Gaussian-shaped average
  upmFilterSharpen = 3,          // unsharp mask with the disc average
  upmFilterGaussianSharpen = 4,  // unsharp mask with the Gaussian average
  upmFilterNoise = 5,            // adds noise
};

struct sUpmFilterParams {
  u32 type;  // a upmFilterType
  double radius;
  double amount;
};

// Receives `size` bytes of encoded data (pixelMapToJPEGStream); returns 0 to
// stop the encoder, which then fails.
typedef int (*upmJPEGWriteProc)(void* data, unsigned size, void* context);

class CPixelMap {
 public:
  CPixelMap();
  virtual ~CPixelMap();
  CPixelMap(const CPixelMap&) = delete;
  CPixelMap& operator=(const CPixelMap&) = delete;

  // --- Description and life cycle ---------------------------------------

  // Bytes of one row of `width` pixels of `bits` bits. Computed in 64 bits:
  // widths come from untrusted files and must not wrap the size.
  static u64 calculateRowBytes(u32 width, u32 bits, upmAlignment alignment);
  // The same with the bits taken from a sample order: 1 for order 1, 8 for
  // 2, 16 for 3 and 4, 24 for 5 and 6, 32 for every other order.
  static u64 calculateRowBytes(u32 width, upmSampleOrder order, upmAlignment alignment);

  // Validates a description and stores it in `map` without touching its
  // pixels. Order 0 becomes the default order of the depth. Accepted pairs of
  // depth and order: 1, 2, 4 with 1; 8 with 2; 16 with 3; 24 with 5 or 12;
  // 32 with 7, 11 or 13; 40 with 14. Refused without storing anything: any
  // other pair, an alignment above 2, `isColor` below 8 bits, `hasColorTable`
  // above 8 bits, and a row of more than 0xFFFFFFFF bytes. A description
  // whose image (height x rowBytes) exceeds 0xFFFFFFFE bytes is stored, but
  // the result is 0.
  static int initPixelMap(CPixelMap* map, u32 width, u32 height, u32 bits, upmSampleOrder order, upmAlignment alignment,
                          int isColor, int hasColorTable);

  // Describes the map and gives it new zero-filled pixels; pixels the map
  // held are freed first. On failure the map has no pixels.
  // REQUIRES: the map is not locked.
  int newPixelMap(u32 width, u32 height, u32 bits, upmSampleOrder order, upmAlignment alignment, int isColor,
                  int hasColorTable);
  // Re-describes the map and resizes its pixels to the new image size (bytes
  // added read as zero); the bytes are not converted. A map without pixels
  // gets new ones. On failure the map keeps its old description and pixels.
  int setPixelMap(u32 width, u32 height, u32 bits, upmSampleOrder order, upmAlignment alignment, int isColor,
                  int hasColorTable);
  // Frees the pixels; always 1.
  int disposePixelMap();
  // Makes `target` a copy of this map (description and every byte of the
  // handle). Succeeds without change when this map has no pixels. On failure
  // `target` has no pixels.
  int createCopy(CPixelMap* target) const;

  // Locks the handle on the first call and returns the address of row 0,
  // which stays valid until the matching unlockPixels. Calls nest. Null for a
  // map without pixels.
  unsigned char* lockPixels();
  void unlockPixels();

  // Re-pads the rows to another alignment (above 2: refused). On failure the
  // map is unchanged.
  // REQUIRES: the map is not locked.
  int setAlignment(upmAlignment alignment);

  // --- Depth conversions -------------------------------------------------

  // Converts the pixels to another depth, order and colour flag: 24-bit to
  // 8-bit gray and 2-bit to 8-bit gray in place; every other conversion
  // through a second map (expanding rows for 24- and 32-bit targets,
  // dithering for the others; sources other than 24 bits are expanded to
  // 24-bit colour first). Fails, leaving the map unchanged, when the map has
  // no pixels, or the new description is refused or its pixels cannot be
  // allocated; a failure of a later step leaves the map with the new
  // description and whatever pixels were converted.
  // REQUIRES: the map is not locked.
  int setPixelType(u32 bits, upmSampleOrder order, int isColor, int hasColorTable);
  // In place: every 24-bit pixel becomes the gray index 255 - L; the map
  // becomes 8-bit gray (the handle keeps its size).
  int convert24to8Bit();
  // Every 2-bit value v becomes the gray index 85 v; the map becomes 8-bit
  // gray. REQUIRES: the map is not locked.
  int convert2to8Bit();
  // Dithers a 24-bit source into the allocated `target` of the same size:
  // to the target's colour table, or to 1-5-5-5 values when it has none.
  static int convertFrom24Bit(CPixelMap* source, CPixelMap* target);

  // --- Levels ------------------------------------------------------------

  // Stretches the levels to the full range 0..255 unless they span it
  // already. Maps below 8 bits and 40-bit maps are left alone; 8-bit and
  // 16-bit colour maps are stretched through 24 bits and converted back.
  int optimizePixelMap();
  // The stretch of 24- and 32-bit maps, on S = 2R + 4G + B; the fourth byte
  // is kept.
  int optPixelMap24or32();
  // The stretch of 8- and 16-bit gray maps, on the first byte of each pixel.
  int optPixelMap8or16grayscale();
  // Mean and mean absolute deviation of the luminance (0 black, 255 white)
  // over all pixels. Both are 0 for an empty map, and stay 0 when the row
  // buffer cannot be allocated (result 0).
  int measurePixelMap(int* mean, int* deviation);

  // --- Geometry ------------------------------------------------------------
  //
  // Rectangles are (x, y, width, height) in pixels; the copies convert depth
  // and resample as copyPixels does. Results are 0 for a map without pixels.

  // Copies the map's rectangle (srcX, srcY, srcWidth, srcHeight) into the
  // rectangle (dstX, dstY, dstWidth, dstHeight) of `buffer`, which has
  // `bufferBits` bits per pixel and rows of `bufferRowBytes` bytes. Fails for
  // a null buffer, a source rectangle outside the map and buffer rows too
  // short for the destination rectangle.
  int getPixelRect(void* buffer, u32 bufferBits, u32 bufferRowBytes, u32 srcX, u32 srcY, u32 srcWidth, u32 srcHeight,
                   u32 dstX, u32 dstY, u32 dstWidth, u32 dstHeight);
  // Copies the whole buffer (bufferWidth x bufferHeight pixels of
  // `bufferBits` bits, rows of `bufferRowBytes` bytes) into the map's
  // rectangle (dstX, dstY, dstWidth, dstHeight). Fails for a null buffer, a
  // rectangle outside the map and buffer rows too short for the buffer width.
  int setPixelRect(const void* buffer, u32 bufferWidth, u32 bufferHeight, u32 bufferBits, u32 bufferRowBytes, u32 dstX,
                   u32 dstY, u32 dstWidth, u32 dstHeight);
  // Gives the source rows [top, bottom) into `rows`, packed one after the
  // other; 0 when they cannot be had.
  typedef std::function<int(u32 top, u32 bottom, void* rows)> tRowReader;
  // Whether setPixelRect reduces a picture of srcWidth x srcHeight pixels of
  // `srcBits` into a rectangle of dstWidth x dstHeight of this map by
  // averaging rows in order, so that reducePixelRect may feed it in bands.
  bool reducesRowsInOrder(u32 srcBits, u32 srcWidth, u32 srcHeight, u32 dstWidth, u32 dstHeight) const;
  // What setPixelRect writes from a whole picture of srcWidth x srcHeight
  // pixels of the map's depth, read `bandRows` rows at a time into `band`
  // (room for bandRows packed rows) through `read`. Fails for a rectangle
  // outside the map or a failed read (the rectangle is then partly written).
  // REQUIRES: reducesRowsInOrder(bitsPerPixel, srcWidth, srcHeight,
  // dstWidth, dstHeight); bandRows > 0.
  int reducePixelRect(u32 srcWidth, u32 srcHeight, u32 bandRows, void* band, const tRowReader& read, u32 dstX, u32 dstY,
                      u32 dstWidth, u32 dstHeight);
  // Resamples the whole map to newWidth x newHeight pixels of `bits` bits in
  // `order` (0: the default order of the depth), with byte-aligned rows. The
  // result holds colour exactly at 24 and 32 bits: an 8-bit result is gray.
  // A result that is not larger than the map, in size, row bytes and depth,
  // is made in place in the same handle; any other result in a new handle.
  // Fails, leaving the map unchanged, for a refused description (also an
  // image beyond 0xFFFFFFFE bytes), a failed allocation, a size that grows
  // one way and shrinks the other, and a change that copyPixels leaves
  // unwritten (such as 16 bits to 8 at the same size): the result would
  // hold blank or stale bytes.
  // REQUIRES: the map is not locked.
  int scale(u32 bits, upmSampleOrder order, u32 newWidth, u32 newHeight);
  // Mirrors left and right (pixel j with width - 1 - j), top and bottom (row
  // j with height - 1 - j), or both. Pixels below 8 bits move bit-exactly;
  // padding is not touched.
  int flipPixelMap(int horizontal, int vertical);
  // Rotates by quarter turns clockwise, taken modulo 4 (-1 is 3). Square
  // maps rotate in place; other maps into a new handle, or, when that cannot
  // be allocated, through a temporary file that is removed before the call
  // returns. Fails, leaving the map unchanged, when the rotated image would
  // exceed 0xFFFFFFFE bytes or the pixels cannot be written out; when they
  // cannot be read back, the map keeps its description but not its pixels.
  // REQUIRES: the map is not locked.
  int rotatePixelMap(int quarterTurns);
  // Keeps the rectangle (x, y, width, height), clipped to the map, moving
  // its rows to the start of the handle (which keeps its size). The whole
  // map succeeds without change. Fails, leaving the map unchanged, when x or
  // y lies outside the map, and for 4-bit maps.
  int cropPixelMap(u32 x, u32 y, u32 width, u32 height);

  // --- Adjustments and filters -------------------------------------------
  //
  // Accepted maps: 8-bit gray (order 2), 16-bit (order 3), 24-bit RGB (order
  // 5), 32-bit RGBA or CMYK (orders 7, 11); 24-bit Lab (order 12) only by
  // the luminance-only brightness and contrast and by the filters. `buffer`
  // null changes the map in place. Otherwise the result is written to
  // `buffer`, rows of calculateRowBytes(width, bufferOrder, upmAlignByte)
  // bytes, and the map is unchanged. `bufferOrder` must be the map's own
  // order (the map's pixel layout), upmOrderARGB or upmOrderBGRA:
  //
  //   map             order 9                 order 10
  //   8-bit gray v    0, v, v, v              v, v, v, 0
  //   16-bit g, a     a, g, g, g              g, g, g, a
  //   24-bit RGB      0, r, g, b              b, g, r, 0
  //   32-bit RGBA     a, r, g, b              b, g, r, a
  //   CMYK            RGB (colorConvertPixelToRGB), alpha 255
  //   Lab             RGB (colorConvertPixelToRGB), alpha 0
  //
  // Alpha (of 16-bit and RGBA maps) is kept by the adjustments and by noise.
  // Results are 0 for a refused map or order, a map without pixels, null
  // parameters or a failed allocation. A failure in place after work began
  // leaves the rows already written changed.

  // Brightness and contrast, each clamped to -1..1: v' = 128 + round(255
  // brightness) + round((v - 128) factor), factor 5 contrast + 1 for positive
  // contrast and 1 / (1 - 5 contrast) otherwise. With `luminanceOnly` a map
  // of 24 or 32 bits changes only its luminance and keeps its chroma (Lab
  // maps: only L). CMYK brightness is negated (more brightness, less ink).
  int adjustBrightnessContrast(double brightness, double contrast, int luminanceOnly, void* buffer,
                               upmSampleOrder bufferOrder);
  // Gamma correction, gamma clamped to 0.1..5; above 1 brightens every kind
  // of map (the ink channels of CMYK take the inverse gamma). With
  // `luminanceOnly` a map of 24 or 32 bits changes only its luminance.
  int adjustGamma(double gamma, int luminanceOnly, void* buffer, upmSampleOrder bufferOrder);
  // Per-channel brightness shifts in -1..1 (v + round(255 value)), one value
  // per colour channel in the map's channel order; values beyond the map's
  // colour channels are ignored. CMYK shifts are negated.
  int adjustColors(const double values[4], void* buffer, upmSampleOrder bufferOrder);
  // Filters the map in place. Blur and sharpen use a kernel of 2 trunc(radius
  // + 0.4999) + 1 pixels; a kernel below 3 pixels or beyond 2 x max(width,
  // height) + 1 is refused, so is a sharpen amount that leaves the kernel
  // without a sum. The median's window is further limited to max(width,
  // height) - 1, made odd. Noise ignores the radius.
  int filterPixelMap(const sUpmFilterParams* params);
  // Filters into `buffer` (null: in place). The radius is raised to at least
  // 0.5 and the kernel is 2 trunc(radius + 0.5) + 1 pixels; the amount is
  // limited to -1..1.
  int filterPixelMapToBuffer(const sUpmFilterParams* params, void* buffer, upmSampleOrder bufferOrder);

  // --- JPEG and PNG coding -----------------------------------------------
  //
  // The image libraries' errors end the call with 0 without recording an
  // error. A map without pixels is refused the same way.

  // Decodes `size` bytes of JPEG data into the map: gray data as 8-bit gray,
  // YCbCr and RGB data as 24-bit RGB, CMYK and YCCK data as 32-bit CMYK, at
  // the requested alignment. YCCK data of a file marked by an APP13 segment
  // "Storm" become 24-bit RGB (red = cyan x black / 256, and so on). With
  // limits (0: none) the image is decoded at 1/2, 1/4 or 1/8 of its size:
  // the smallest of these that still reaches a given limit. Data that stop
  // early give a short image when the library can show one. On failure the
  // map has no pixels. REQUIRES: the map has no pixels.
  int newPixelMapFromJPEG(const void* data, u32 size, upmAlignment alignment, u32 maxWidth, u32 maxHeight);
  // Replaces the contents of the handle with the map encoded as JPEG at the
  // quality (1 to 100): one component per byte of a pixel, 24-bit colour
  // maps as RGB, 8-bit gray maps as gray (brightness), every other map
  // without colour transform. Depths other than 8, 16, 24 and 32: error
  // 1003. On failure the handle may hold part of the data.
  int pixelMapToJPEG(int quality, unsigned char** handle);
  // Encodes the map as JPEG at the quality, handing the data to `write` in
  // blocks of at most 1024 bytes: colour maps as RGB (CMYK and Lab converted
  // to RGB, alpha dropped), the others as gray brightness. 40-bit maps:
  // error 1003. The map is not changed.
  int pixelMapToJPEGStream(int quality, upmJPEGWriteProc write, void* context);
  // Appends the map encoded as PNG to the handle: 1-bit maps as 1-bit gray,
  // 8-bit gray maps as gray, 16-bit maps as gray and alpha, 24 bits as RGB,
  // 32 bits as RGBA, with black as 0 and a physical pixel size of 2835 x
  // 2835 per metre. Other depths, rows that are not byte-aligned and 8-bit
  // palette maps: error 1003. On failure the handle may hold part of the
  // data.
  int pixelMapToPNG(unsigned char** handle);

  // --- Fields ------------------------------------------------------------

  u32 width;
  u32 height;
  u32 bitsPerPixel;  // 1, 2, 4, 8, 16, 24, 32 or 40
  upmSampleOrder sampleOrder;
  upmAlignment alignment;
  u32 rowBytes;
  // 8 bits: colour palette instead of grays; 16 bits: 1-5-5-5 colour instead
  // of gray and alpha; 24 bits and above: the pixels hold colour.
  int isColor;
  int hasColorTable;                   // true for every map of 8 bits or fewer
  const upmColorTabEntry* colorTable;  // one of the constant tables, or null
  int lockCount;                       // nesting depth of lockPixels
  unsigned char** pixels;              // null when the map has no pixels

 private:
  // Frees this map's pixels and takes over the description and pixels of
  // `other`, which is left without pixels.
  void takeOver(CPixelMap* other);
};

// Writes `count` pixels of 3 bytes (outBits 24) or 4 bytes (outBits above
// 24) as red, green, blue from a row of `bits` bits. The fourth byte is left
// as it is, except that 16-bit gray rows put their alpha there. 40-bit rows
// write nothing.
void expandRowToPixels24or32(const u8* row, u32 count, u32 bits, const upmColorTabEntry* colorTable, int isColor,
                             u8* out, u32 outBits);

// Error-diffusion dither of 24-bit RGB rows into indices of `outBits` bits
// (1 to 40), written most significant bit first at bit x * outBits of each
// output row. cTabPalette: `palette` holds `count` upmColorTabEntry and the
// nearest entry wins; cTabRamp5: `palette` holds `count` ascending levels of
// one byte and each channel picks its nearest level, packed r 1024 + g 32 + b.
// Any other kind writes 0. Fails when the error row cannot be allocated.
int ditherPixelData(const u8* source, u32 width, u32 height, const void* palette, u32 count, u32 cTabKind, u32 outBits,
                    u32 sourceRowBytes, u32 outRowBytes, u8* out);

// Copies the rectangle (srcX, srcY, srcWidth, srcHeight) of a pixel buffer
// into the rectangle (dstX, dstY, dstWidth, dstHeight) of another, changing
// the depth and resampling in one pass. Depths are 1, 2, 4, 8, 16, 24, 32
// and 40; sample orders are not looked at: 8 bits are gray indices (255 -
// brightness), a set bit is black, 24 and 32 bits start with red, green,
// blue. Colour becomes gray as L = (2R + 4G + B) / 7, and 1 bit is white
// exactly when 2R + 4G + B exceeds 895.
//   - Equal sizes: the same depth is copied; between 1, 8, 24 and 32 bits
//     the depth is converted (32 bits receive an alpha of 255), except 1 and
//     8 to 32 bits; those pairs and every pair with 2, 4, 16 or 40 bits
//     write nothing and succeed.
//   - A smaller destination: equal depths of 8 bits and more average the
//     bytes of the source pixels that fall into each destination pixel;
//     equal depths of 2 and 4 bits fail; other pairs go to
//     scaleDownChangeDepth.
//   - A larger destination: interpolated between the four nearest source
//     pixels, from 1, 8, 24 and 32 bits to 1, 8, 24 and 32 bits (a 32-bit
//     result of fewer source channels has an alpha of 0). Sources of 16 and
//     40 bits write nothing and succeed; other depths fail.
// Fails for null buffers, unknown depths, an empty rectangle and a
// destination that grows one way and shrinks the other. The buffers may be
// the same when the destination is not larger in size and depth and its
// rows are not longer (an in-place reduction).
// REQUIRES: both rectangles lie within their buffers.
int copyPixels(const void* src, u32 srcBits, u32 srcRowBytes, void* dst, u32 dstBits, u32 dstRowBytes, u32 srcX,
               u32 srcY, u32 srcWidth, u32 srcHeight, u32 dstX, u32 dstY, u32 dstWidth, u32 dstHeight);

// The box-filter reduction of copyPixels: each destination pixel is the mean
// of the source pixels it covers, the rows and columns of the source shared
// out as evenly as integers allow. `src` and `dst` point at the first rows of
// the rectangles. Sources of 2, 4 and 40 bits read as black; destinations
// other than 1, 8 and 24 bits are not written. Fails for null buffers, an
// empty rectangle, a destination larger than the source either way, and a
// row buffer that cannot be allocated. The buffers may be the same when the
// destination rows are not longer than the source rows.
int scaleDownChangeDepth(const void* src, u32 srcBits, u32 srcRowBytes, void* dst, u32 dstBits, u32 dstRowBytes,
                         u32 srcX, u32 srcWidth, u32 srcHeight, u32 dstX, u32 dstWidth, u32 dstHeight);

#endif  // CPIXELMAP_H
