// The picture of an RTF document (CRTFParser::getRTFPreview). Linux has no
// platform text system that reads RTF, so the document's own text, as the
// parser reads it, is laid out here: paragraphs wrapped at word
// boundaries to the picture's width and drawn black on white with the
// plain-text thumbnails' face (TextThumbnailFont.h) into a text preview
// pixmap (CTextPixmap.h), one pixel per point. Formatting is not drawn.
// Each drawing has a face and pixels of its own, so drawings on several
// threads share nothing.

#include <algorithm>
#include <string>

#include "CFreeTypeUtilities.h"
#include "CRTFParser.h"
#include "CTextPixmap.h"
#include "TextThumbnailFont.h"

namespace {

constexpr double kPointsPerInch = 72.0;
constexpr unsigned kFontSize = 12;
constexpr unsigned kLineSpacing = 120;
constexpr unsigned kInset = 4;
constexpr unsigned char kBlack[] = {0, 0, 0, 255};
// More text than a picture of the largest size can show.
constexpr u32 kTextUnits = 64000;

u32 widthOf(CFreeTypeUtilities* face, const std::u16string& line) {
  CXString text;
  text.append(reinterpret_cast<const unsigned short*>(line.data()), u32(line.size()));
  int left = 0;
  u32 width = 0, height = 0, size = 0, ascender = 0;
  face->measureText(text, kFontSize, kLineSpacing, &left, &width, &height, &size, &ascender);
  return width + u32(left);
}

// The text with every paragraph broken into lines no wider than `width`
// pixels, at most `maxLines` lines in all. A word wider than a line stands
// alone and is cut at the edge. Each word is measured once and a line's
// width is the sum of its words and spaces, so the cost grows with the
// text, not with the width of the lines.
CXString wrapped(CFreeTypeUtilities* face, const CXString& text, u32 width, u32 maxLines) {
  u32 count = 0;
  const unsigned short* units = text.getUCharPtrReadOnly(&count);
  const u32 space = widthOf(face, u"x x") - std::min(widthOf(face, u"x x"), widthOf(face, u"xx"));
  std::u16string result, line, word;
  u64 lineWidth = 0;
  u32 lines = 0;
  auto endLine = [&] {
    result += line;
    result += u'\r';
    line.clear();
    lineWidth = 0;
    ++lines;
  };
  auto placeWord = [&] {
    if (word.empty()) return;
    const u32 wordWidth = widthOf(face, word);
    if (!line.empty() && lineWidth + space + wordWidth > width) endLine();
    if (!line.empty()) {
      line += u' ';
      lineWidth += space;
    }
    line += word;
    lineWidth += wordWidth;
    word.clear();
  };
  for (u32 i = 0; units && i < count && lines < maxLines; ++i) {
    const char16_t unit = char16_t(units[i]);
    if (unit == u'\r' || unit == u'\n') {
      placeWord();
      endLine();
    } else if (unit == u' ' || unit == u'\t') {
      placeWord();
    } else {
      word += unit;
    }
  }
  if (lines < maxLines) {
    placeWord();
    result += line;
  }
  CXString out;
  out.append(reinterpret_cast<const unsigned short*>(result.data()), u32(result.size()));
  return out;
}

}  // namespace

// A document may claim any page size: the picture's memory stays bounded.
u32 CRTFParser::previewPixels(double inches) {
  const double points = inches * kPointsPerInch + 0.5;
  if (!(points >= 1)) return 0;
  return points >= kMaxPreviewSide ? kMaxPreviewSide : u32(points);
}

int CRTFParser::getRTFPreview(IAssetAccess* asset, IPixmap** out, u32 width, u32 height) {
  if (!asset || !out) return 0;
  if (width == 0 || height == 0) {
    CRTFParser sizes;
    if (!sizes.initialize(asset, 1, 0, 0)) return 0;
    double viewWidth = 0, viewHeight = 0;
    sizes.getDimension(nullptr, nullptr, &viewWidth, &viewHeight);
    if (width == 0) width = previewPixels(viewWidth);
    if (height == 0) height = previewPixels(viewHeight);
  }
  width = std::min(width, kMaxPreviewSide);
  height = std::min(height, kMaxPreviewSide);
  if (width <= 2 * kInset || height <= 2 * kInset) return 0;
  CRTFParser document;
  if (!document.initialize(asset, 0, 1, kTextUnits)) return 0;
  CRTFProperties properties;
  document.getProperties(&properties);
  const CThumbnailFaceLease face;
  if (!face.face()) return 0;
  const u32 lineHeight = kFontSize * kLineSpacing / 100;
  const CXString text = wrapped(face.face(), properties.documentText, width - 2 * kInset, height / lineHeight + 1);
  return CTextPixmap::createInstance(width, height, 24, face.face(), text, kFontSize, kLineSpacing, 0, kInset,
                                     kInset + kFontSize, kBlack, out);
}
