// The opcode loop of the picture renderer (MacPictPixmap.h): each opcode of
// a version 1 or 2 picture is read, drawn or passed over by its data size,
// until the end opcode. A failed read or drawing step ends the picture
// with failure; so do a version 1 opcode that version 1 does not define
// (its data size is unknown) and shape sizes smaller than their header.

#include <vector>

#include "MacPictPixmap.h"
#include "PictRecord.h"

namespace {

constexpr u16 kEndOpcode = 0x00FF;

// The drawing styles of the rectangle, oval and polygon families, by the
// low three bits of their opcode: frame, paint, erase, invert, fill.
int styleOf(u16 opcode) {
  static const int kStyles[5] = {kfutFrame, kfutPaint, kfutErase, kfutInvert, kfutPaint};
  return kStyles[(opcode & 7) % 5];
}

bool within(u16 opcode, u16 first, u16 last) { return opcode >= first && opcode <= last; }

// The opcodes of version 1 pictures, whose data sizes that version defines.
bool isVersion1Opcode(u16 opcode) {
  if (opcode <= 0x11 || within(opcode, 0x20, 0x23) || within(opcode, 0x28, 0x2B)) return true;
  if (within(opcode, 0x30, 0x8F)) return (opcode & 7) <= 4;
  return opcode == 0x90 || opcode == 0x91 || opcode == 0x98 || opcode == 0x99 || opcode == 0xA0 || opcode == 0xA1 ||
         opcode == kEndOpcode;
}

// Opcodes without data.
bool hasNoData(u16 opcode) {
  if (opcode == 0x0000 || within(opcode, 0x17, 0x19) || opcode == 0x1C || opcode == 0x1E) return true;
  if ((within(opcode, 0x3D, 0x5F) || within(opcode, 0x7D, 0x7F)) && (opcode & 0xF) >= 0xD) return true;
  return within(opcode, 0x88, 0x8F) || within(opcode, 0xB0, 0xCF) || within(opcode, 0x8000, 0x80FF);
}

// The fixed data size of the opcodes that are passed over, or -1.
int fixedSkipOf(u16 opcode) {
  switch (opcode) {
    case 0x03:
    case 0x05:
    case 0x08:
    case 0x15:
    case 0x16:
    case 0xA0:
      return 2;
    case 0x04:
    case 0x11:
      return 1;
    case 0x06:
    case 0x0C:
    case 0x0E:
    case 0x0F:
      return 4;
    case 0x10:
      return 8;
    case 0x1D:
      return 6;  // the highlight colour, not used
    case 0x1F:
      return 6;
    default:
      break;
  }
  if (within(opcode, 0x35, 0x37) || within(opcode, 0x45, 0x47) || within(opcode, 0x55, 0x57)) return 8;
  if (within(opcode, 0x60, 0x67)) return 12;
  if (within(opcode, 0x68, 0x6F)) return 4;
  if (within(opcode, 0x0100, 0x7FFF)) return 2 * (opcode >> 8);
  return -1;
}

// Opcodes followed by a 16-bit length of data to pass over.
bool hasShortLength(u16 opcode) {
  return within(opcode, 0x24, 0x27) || within(opcode, 0x2D, 0x2F) || within(opcode, 0x92, 0x97) ||
         within(opcode, 0x9C, 0x9F) || within(opcode, 0xA2, 0xAF);
}

// Opcodes followed by a 32-bit length of data to pass over.
bool hasLongLength(u16 opcode) { return within(opcode, 0xD0, 0xFE) || opcode >= 0x8100; }

}  // namespace

class CMacPictPixmap::COpcodeReader {
 public:
  explicit COpcodeReader(CMacPictPixmap& pict) : m_pict(pict), m_input(pict.m_input) {}

  int run() {
    for (;;) {
      if (m_pict.m_version == 2 && !alignToWord()) return 0;
      u16 opcode = 0;
      if (!readOpcode(&opcode)) return 0;
      if (opcode == kEndOpcode) return 1;
      if (m_pict.m_version == 1 && !isVersion1Opcode(opcode)) return 0;
      if (!step(opcode)) return 0;
    }
  }

 private:
  int alignToWord() {
    u32 position = 0;
    if (!m_input.getPos(m_input.userData, &position)) return 0;
    return (position & 1) == 0 || skip(1);
  }

  int readOpcode(u16* opcode) {
    CPictRecord record(m_input, m_pict.m_version == 1 ? 1 : 2);
    *opcode = m_pict.m_version == 1 ? record.reader().readU8() : record.reader().readBE16();
    return !record.failed();
  }

  int skip(u32 count) { return m_input.skip(m_input.userData, count); }

  int skipLength(u32 lengthBytes) {
    CPictRecord record(m_input, lengthBytes);
    const u32 length = u32(record.reader().readBEN(lengthBytes));
    return !record.failed() && skip(length);
  }

  int step(u16 opcode) {
    if (hasNoData(opcode)) return 1;
    const int fixed = fixedSkipOf(opcode);
    if (fixed >= 0) return skip(u32(fixed));
    if (hasShortLength(opcode)) return skipLength(2);
    if (opcode == 0x8200) return quickTimeImage();
    if (hasLongLength(opcode)) return skipLength(4);
    if (within(opcode, 0x30, 0x5C)) return shape(opcode);
    if (within(opcode, 0x70, 0x7C)) return polygon(opcode);
    if (within(opcode, 0x80, 0x87)) return region(nullptr);
    if (within(opcode, 0x90, 0x9B)) return m_pict.readAndDrawPictPixMap(opcode, !m_pict.m_imageDecoded);
    if (within(opcode, 0x20, 0x23)) return line(opcode);
    if (within(opcode, 0x28, 0x2B)) return text(opcode);
    return state(opcode);
  }

  // Pen, pattern, colour, clip and font opcodes.
  int state(u16 opcode) {
    switch (opcode) {
      case 0x01:
        return clip();
      case 0x02:
      case 0x09:
      case 0x0A:
        return pattern(opcode);
      case 0x07:
        return penSize();
      case 0x0B:
        return ovalSize();
      case 0x0D:
        return textSize();
      case 0x12:
      case 0x13:
      case 0x14:
        return pixelPattern(opcode);
      case 0x1A:
      case 0x1B:
        return color(opcode);
      case 0x2C:
        return fontName();
      case 0xA1:
        return longComment();
      default:
        return 0;
    }
  }

  int clip() {
    tPictRect bounds;
    if (!region(&bounds)) return 0;
    return m_regionSize != 10 || m_pict.clipRect(bounds);
  }

  // A region's size and bounds, the rest passed over; the bounds in
  // *bounds when asked for.
  int region(tPictRect* bounds) {
    CPictRecord record(m_input, 10);
    m_regionSize = record.reader().readBE16();
    const tPictRect read = record.readRect();
    if (record.failed() || m_regionSize < 10 || !skip(m_regionSize - 10u)) return 0;
    if (bounds) *bounds = read;
    return 1;
  }

  int pattern(u16 opcode) {
    CPictRecord record(m_input, 8);
    const u8* bytes = record.reader().readBytes(8);
    if (!bytes) return 0;
    if (opcode == 0x02) return m_pict.setBkPat(bytes);
    return opcode == 0x09 ? m_pict.setPenPat(bytes) : m_pict.setFillPat(bytes);
  }

  int penSize() {
    CPictRecord record(m_input, 4);
    const tPictPoint size = record.readPoint();
    return !record.failed() && m_pict.setFrameSize(size.v > size.h ? size.v : size.h);
  }

  int ovalSize() {
    CPictRecord record(m_input, 4);
    m_ovalSize = record.readPoint();
    return !record.failed();
  }

  int textSize() {
    CPictRecord record(m_input, 2);
    const int16_t size = record.readS16();
    return !record.failed() && m_pict.setTextSize(size);
  }

  // The pattern type and its 8 bytes, then a colour (type 2) or a pixel
  // map read without drawing.
  int pixelPattern(u16 opcode) {
    CPictRecord record(m_input, 10);
    const u16 type = record.reader().readBE16();
    if (record.failed()) return 0;
    if (type == 2) return skip(6);
    return m_pict.readAndDrawPictPixMap(opcode, 0);
  }

  int color(u16 opcode) {
    CPictRecord record(m_input, 6);
    const tPictRGBColor color = record.readColor();
    if (record.failed()) return 0;
    if (opcode == 0x1A) {
      m_foreground = color;
      return m_pict.setFillColor(color);
    }
    return m_pict.setFrameColor(color);
  }

  // The length (more than the font number and the name's count byte), the
  // font number, then the counted name within the length.
  int fontName() {
    CPictRecord record(m_input, 2);
    const u16 length = record.reader().readBE16();
    if (record.failed() || length <= 2) return 0;
    std::vector<u8> data(length);
    if (!m_input.read(m_input.userData, data.data(), length)) return 0;
    CByteReader reader(data.data(), data.size());
    reader.skip(2);
    u8 name[256] = {};
    name[0] = reader.readU8();
    reader.copyBytes(name + 1, name[0]);
    return reader.ok() && m_pict.setTextFontName(name);
  }

  // The comment's kind, then its length of data.
  int longComment() { return skip(2) && skipLength(2); }

  int line(u16 opcode) {
    const bool fromPen = opcode & 1;
    const bool isShort = opcode & 2;
    CPictRecord record(m_input, (fromPen ? 0 : 4) + (isShort ? 2 : 4));
    tPictPoint start = {};
    if (fromPen) {
      m_pict.getCurrentPoint(&start);
    } else {
      start = record.readPoint();
    }
    tPictPoint end;
    if (isShort) {
      const int8_t dh = int8_t(record.reader().readU8());
      const int8_t dv = int8_t(record.reader().readU8());
      end.v = int16_t(start.v + dv);
      end.h = int16_t(start.h + dh);
    } else {
      end = record.readPoint();
    }
    if (record.failed()) return 0;
    return m_pict.moveTo(start) && m_pict.lineTo(end);
  }

  // The origin (0028) or its offsets, then a counted string drawn there in
  // the foreground colour.
  int text(u16 opcode) {
    const u32 fieldBytes = opcode == 0x28 ? 4 : opcode == 0x2B ? 2 : 1;
    CPictRecord record(m_input, fieldBytes + 1);
    if (opcode == 0x28) {
      m_textOrigin = record.readPoint();
    } else {
      const int8_t dh = opcode == 0x2A ? 0 : int8_t(record.reader().readU8());
      const int8_t dv = opcode == 0x29 ? 0 : int8_t(record.reader().readU8());
      m_textOrigin.v = int16_t(m_textOrigin.v + dv);
      m_textOrigin.h = int16_t(m_textOrigin.h + dh);
    }
    u8 string[256] = {};
    string[0] = record.reader().readU8();
    if (record.failed() || !m_input.read(m_input.userData, string + 1, string[0])) return 0;
    tPictPoint pen;
    m_pict.getCurrentPoint(&pen);
    const int drawn = m_pict.setFillColor(m_foreground) && m_pict.moveTo(m_textOrigin) && m_pict.drawText(string);
    return drawn && m_pict.moveTo(pen);
  }

  // Rectangles, round rectangles and ovals, read or the same as the last of
  // their kind.
  int shape(u16 opcode) {
    const int kind = (opcode >> 4) - 3;  // 0 rectangle, 1 round rectangle, 2 oval
    const bool same = opcode & 8;
    tPictRect& last = m_lastShapes[kind];
    if (!same) {
      CPictRecord record(m_input, 8);
      last = record.readRect();
      if (record.failed()) return 0;
    }
    const int style = styleOf(opcode);
    if (kind == 0) return m_pict.drawRect(last, style);
    return kind == 1 ? m_pict.drawRoundRect(last, style) : m_pict.drawEllipse(last, style);
  }

  int polygon(u16 opcode) {
    const bool same = opcode >= 0x78;
    if (!same && !readPolygon(opcode >= 0x75 ? nullptr : &m_lastPolygon)) return 0;
    if (!same && opcode >= 0x75) return 1;
    return m_pict.setFillColor(m_foreground) && m_pict.setFrameColor(m_foreground) &&
           m_pict.drawPolygon(m_lastPolygon, styleOf(opcode));
  }

  // A polygon's size, bounds and points, into `polygon` or passed over.
  int readPolygon(CPolygon* polygon) {
    CPictRecord record(m_input, 10);
    const u16 size = record.reader().readBE16();
    const tPictRect bounds = record.readRect();
    if (record.failed() || size < 10 || (size - 10) % 4 != 0) return 0;
    const u32 count = (size - 10u) / 4;
    if (!polygon) return skip(count * 4);
    polygon->setBounds(bounds);
    for (u32 index = 0; index < count; ++index) {
      CPictRecord point(m_input, 4);
      const tPictPoint read = point.readPoint();
      if (point.failed() || !polygon->appendPoint(read)) return 0;
    }
    return 1;
  }

  // The image is decoded from the opcode's data, which is then passed over
  // by its length whatever the decoder read.
  int quickTimeImage() {
    CPictRecord record(m_input, 4);
    const u32 length = record.reader().readBE32();
    u32 start = 0;
    if (record.failed() || !m_input.getPos(m_input.userData, &start)) return 0;
    if (m_pict.decodeQTImage(length)) m_pict.m_imageDecoded = 1;
    return m_input.setPos(m_input.userData, start) && skip(length);
  }

  CMacPictPixmap& m_pict;
  const tInputMgr& m_input;
  tPictPoint m_textOrigin = {};
  tPictPoint m_ovalSize = {};
  tPictRect m_lastShapes[3] = {};
  CPolygon m_lastPolygon;
  tPictRGBColor m_foreground = {0, 0, 0};
  u16 m_regionSize = 0;
};

int CMacPictPixmap::interpret() {
  COpcodeReader reader(*this);
  return reader.run();
}
