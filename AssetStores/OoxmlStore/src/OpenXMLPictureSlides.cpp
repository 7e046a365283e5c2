// Picture slides (OpenXMLWorker.h): a picture's media part, a slide that
// shows it with its relationships, and its placement inside the margins.
// The slide and its relationships are written as text.

#include <cmath>
#include <string>

#include "IAssetAccess.h"
#include "IDataStream.h"
#include "OpenXMLContent.h"
#include "OpenXMLPackagePaths.h"
#include "OpenXMLRelationWalks.h"
#include "OpenXMLWorker.h"
#include "comsComponentsFactory.h"
#include "pngUtils.h"

namespace {

// Offsets and sizes in the slide markup are in EMU, while the last function of this file takes the
// picture's width and height in inches.
constexpr double kEmuPerInch = 914400;
// The bits of `placement`. Each axis has two alignment bits: with neither set the picture is
// centred, and with both set the right or bottom one wins, as placed() tests it first.
constexpr unsigned kAlignLeft = 0x1;
constexpr unsigned kAlignRight = 0x2;
constexpr unsigned kAlignTop = 0x100;
constexpr unsigned kAlignBottom = 0x200;
constexpr unsigned kScaleDown = 0x10000;
constexpr unsigned kScaleUp = 0x20000;
// Set, a margin is a share of the slide's width or height; clear, it is in inches.
constexpr unsigned kMarginsAreFractions = 0x80000000u;
constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// Rounded to the nearest integer and kept inside 32 bits, so that an
// outsized picture or margin cannot overflow the conversion.
int rounded(double value) {
  // Halves go up: 2.5 becomes 3 and -2.5 becomes -2.
  const double near = std::floor(value + 0.5);
  // The negated comparison is also true for NaN, whose conversion to int would be undefined. The
  // smallest int is written as a difference because 2147483648 itself does not fit an int.
  if (!(near > -2147483648.0)) return -2147483647 - 1;
  return near < 2147483647.0 ? int(near) : 2147483647;
}

// The text as an XML attribute value.
std::string escaped(const CXString& text) {
  std::string out;
  // Working on single bytes is enough: the bytes of a longer UTF-8 character are all above the
  // ASCII range, so they match no case and are copied unchanged.
  for (const char c : text.getUTF8String()) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// The value goes in as it stands, so a caller must pass free text through escaped() first. The
// leading space lets calls be chained behind a tag name.
std::string quoted(const char* name, const std::string& value) { return std::string(" ") + name + "=\"" + value + "\""; }

// Hands out a memory stream holding the text, set back to position 0 so that the next reader
// starts at its beginning. *out is written only on success, and the caller then owns the
// reference.
int textStream(const std::string& text, IDataStream** out) {
  CInterfacePtr<IDataStream> stream;
  if (comFailed(createMemoryStreamInstance(&stream)) || comFailed(stream->setPos(0)) ||
      (!text.empty() && comFailed(stream->write(text.data(), text.size()))) || comFailed(stream->setPos(0))) {
    return 0;
  }
  *out = stream.detach();
  return 1;
}

// The first free name of prefix + N + suffix, N from 1.
CXString firstFree(COpenXMLWorker* worker, const char* prefix, const std::string& suffix) {
  // Gaps are reused: with slide1 and slide3 present the answer is slide2. Nothing reserves the
  // name, so the caller has to add its part before it asks again. The suffix belongs to the name,
  // so image1.png does not stop image1.jpeg from being chosen.
  for (int n = 1;; ++n) {
    const CXString name((prefix + std::to_string(n) + suffix).c_str());
    if (!worker->exists(name)) return name;
  }
}

// Builds the whole slide part: an empty group as the root of the shape tree with id 1, and the
// picture in it with id 2. x, y, cx and cy are in EMU.
std::string pictureSlide(const CXString& name, const CXString& description, unsigned linkMode, int x, int y, int cx,
                         int cy) {
  const std::string zero = "<a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/>";
  std::string slide = std::string(kDeclaration) +
                      "<p:sld xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
                      "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\">"
                      "<p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/>"
                      "</p:nvGrpSpPr><p:grpSpPr><a:xfrm>" +
                      zero + "<a:chOff x=\"0\" y=\"0\"/><a:chExt cx=\"0\" cy=\"0\"/></a:xfrm></p:grpSpPr>";
  slide += "<p:pic><p:nvPicPr><p:cNvPr id=\"2\"" + quoted("name", escaped(name));
  if (!description.isEmpty()) slide += quoted("descr", escaped(description));
  slide += "/><p:cNvPicPr><a:picLocks noChangeAspect=\"1\"/></p:cNvPicPr><p:nvPr/></p:nvPicPr><p:blipFill><a:blip";
  // "rId2" must be the image id that the slide's relationships use; presAddPictureSlide passes the
  // same id to createSlideRelationsStream. Any mode but 0 refers to a picture outside the package.
  slide += linkMode == 0 ? " r:embed=\"rId2\"" : " r:link=\"rId2\"";
  slide += "/><a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr><a:xfrm><a:off" +
           quoted("x", std::to_string(x)) + quoted("y", std::to_string(y)) + "/><a:ext" +
           quoted("cx", std::to_string(cx)) + quoted("cy", std::to_string(cy)) +
           "/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr></p:pic>";
  return slide + "</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>";
}

// The offset of a picture of `size` on an axis of `total` between the
// margins, after the alignment bits.
int placed(unsigned placement, unsigned before, unsigned after, long long total, long long low, long long high,
           long long size) {
  // On an axis of 9144000 with margins of 457200 and a size of 4572000, the far alignment gives
  // 4114800, the near one 457200 and the centre 457200 + (8229600 - 4572000) / 2 = 2286000. A
  // centred picture larger than the space has a negative difference and reaches over both margins
  // alike.
  if (placement & after) return rounded(double(total - high - size));
  if (placement & before) return rounded(double(low));
  const long long available = total - low - high;
  return rounded(double(low + (available - size) / 2));
}

}  // namespace

// Writes the two relationships of a picture slide, its layout and its image. In mode 0 the image
// target is a part of this package; in the other modes it is an external link, which the
// TargetMode attribute has to say, or the target would be looked up as a part.
int COpenXMLWorker::createSlideRelationsStream(const CXString& layoutId, const CXString& layoutTarget,
                                               const CXString& imageId, const CXString& imageTarget,
                                               unsigned linkMode, IDataStream** out) {
  if (!out) return 0;
  const std::string type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  std::string target = escaped(imageTarget);
  if (linkMode != 0) {
    CXString link = imageTarget;
    link.replaceAllSubstrings(CXString(" "), CXString("%20"));
    const bool rooted = link.startsWith(CXString("/"), kStringCompareExact);
    target = escaped(linkMode == 1 ? CXString(rooted ? "file://" : "file:///") + link : link);
  }
  std::string text = std::string(kDeclaration) +
                     "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                     "<Relationship" +
                     quoted("Id", escaped(layoutId)) + quoted("Type", type + "slideLayout") +
                     quoted("Target", escaped(layoutTarget)) + "/><Relationship" + quoted("Id", escaped(imageId)) +
                     quoted("Type", type + "image") + quoted("Target", target);
  if (linkMode != 0) text += quoted("TargetMode", "External");
  return textStream(text + "/></Relationships>", out);
}

int COpenXMLWorker::presAddPictureFile(IAssetAccess* picture, const CXString& extension,
                                       const CXString& contentType, CXString* path) {
  CInterfacePtr<IDataStream> data;
  // The part name uses "jpeg" for both spellings, so JPEG pictures are numbered in one series.
  const CXString written = extension == CXString("jpg") ? CXString("jpeg") : extension;
  if (!loaded || !picture || !path || comFailed(picture->getDataStream(0, &data)) || !data) return 0;
  const CXString name = firstFree(this, "ppt/media/image", "." + written.getUTF8String());
  // An empty content type adds the stream without a content entry for it. *path is set only when
  // everything has succeeded.
  if (!addStream(data, name) ||
      (!contentType.isEmpty() && !content.append(COpenXMLPart(nullptr, nullptr, name, contentType, 1)))) {
    return 0;
  }
  *path = name;
  return 1;
}

// Adds a slide part and its relationships for a picture that is already a part of the package
// (mode 0) or lies outside it. `layout` is a part name; the layout becomes rId1 and the image
// rId2.
int COpenXMLWorker::presAddPictureSlide(const CXString& image, const CXString& name, const CXString& description,
                                        unsigned linkMode, int x, int y, int cx, int cy, const CXString& layout,
                                        CXString* slide) {
  if (!loaded || !slide || image.isEmpty() || layout.isEmpty()) return 0;
  const CXString path = firstFree(this, "ppt/slides/slide", ".xml");
  CXString layoutTarget = layout;
  CXString imageTarget = image;
  if (linkMode == 0) {
    const int32 slash = image.lastIndexOf('/');
    // Slides lie in ppt/slides and pictures in ppt/media, so "ppt/media/image1.png" is reached as
    // "../media/image1.png". Without a "/" the position is -1, and adding 1 takes the whole name.
    imageTarget = CXString("../media/") + image.substring(u32(slash + 1), image.length() - u32(slash + 1));
  }
  CInterfacePtr<IDataStream> data;
  CInterfacePtr<IDataStream> relations;
  CXString relationsPath = path;
  if (!textStream(pictureSlide(name, description, linkMode, x, y, cx, cy), &data) || !addStream(data, path) ||
      !buildRelativeTargetPath(path, &layoutTarget) ||
      !createSlideRelationsStream(CXString("rId1"), layoutTarget, CXString("rId2"), imageTarget, linkMode,
                                  &relations) ||
      !buildRelationsPath(&relationsPath) || !addStream(relations, relationsPath) ||
      !content.append(COpenXMLPart(nullptr, nullptr, path, CXString(kSlideType), 0))) {
    return 0;
  }
  *slide = path;
  return 1;
}

// The full path from a picture to an enabled slide: choose a layout, store the picture, scale and
// place it between the margins, then write the slide through the overload above.
int COpenXMLWorker::presAddPictureSlide(IAssetAccess* picture, const CXString& name, const CXString& description,
                                        double width, double height, unsigned linkMode, unsigned placement,
                                        double left, double top, double right, double bottom,
                                        IAssetAccess* master) {
  if (!loaded || !picture) return 0;
  int w = rounded(width * kEmuPerInch);
  int h = rounded(height * kEmuPerInch);
  CXString layout;
  if (master) {
    CXString masterPath;
    CListOf<CXString> layouts;
    if (!presAddMaster(master, &masterPath) || !presMasterGetLayouts(masterPath, &layouts) || !layouts.count) {
      return 0;
    }
    // A given master is added first and its first layout is used. Without one the layout comes
    // from the presentation itself.
    layout = layouts.elements[0];
  } else if (!presGetMasterLayout(0xFFFFFFFFu, nullptr, &layout)) {
    return 0;
  }
  // When the picture is linked, `name` itself is the link target. When it is embedded,
  // presAddPictureFile replaces this value by the name of the new part.
  CXString image = name;
  // A PNG picture is stored as PNG: typed as JPEG it would not show.
  CInterfacePtr<IDataStream> data;
  const bool png = !comFailed(picture->getDataStream(0, &data)) && data && pngIsPNGStream(data);
  if (linkMode == 0 && !presAddPictureFile(picture, CXString(png ? "png" : "jpeg"),
                                           CXString(png ? "image/png" : "image/jpeg"), &image)) {
    return 0;
  }
  int slideWidth = 0;
  int slideHeight = 0;
  if (!presGetDimensions(&slideWidth, &slideHeight)) return 0;
  const bool fractions = placement & kMarginsAreFractions;
  const auto margin = [&](double value, int total) {
    // On a slide 9144000 wide, a share of 0.05 and a margin of 0.5 inch both give 457200.
    return rounded(fractions ? value * total : value * kEmuPerInch);
  };
  const int leftEmu = margin(left, slideWidth);
  const int rightEmu = margin(right, slideWidth);
  const int topEmu = margin(top, slideHeight);
  const int bottomEmu = margin(bottom, slideHeight);
  // In 64 bits: margins and sizes come from outside and may be large.
  const long long availableWidth = (long long)slideWidth - leftEmu - rightEmu;
  const long long availableHeight = (long long)slideHeight - topEmu - bottomEmu;
  // One side that is too long is enough to scale down, but scaling up needs room on both sides, so
  // the two can never apply together.
  const bool down = (placement & kScaleDown) && (availableWidth < w || availableHeight < h);
  const bool up = (placement & kScaleUp) && availableWidth > w && availableHeight > h;
  if ((down || up) && w > 0 && h > 0) {
    const double byWidth = double(availableWidth) / w;
    const double byHeight = double(availableHeight) / h;
    // The smaller factor keeps the proportions and fits both sides. A picture of 9144000 by
    // 4572000 in a space of 8229600 by 6400800 has the factors 0.9 and 1.4 and becomes 8229600 by
    // 4114800.
    const double factor = byHeight > byWidth ? byWidth : byHeight;
    w = rounded(w * factor);
    h = rounded(h * factor);
  }
  const int x = placed(placement, kAlignLeft, kAlignRight, slideWidth, leftEmu, rightEmu, w);
  const int y = placed(placement, kAlignTop, kAlignBottom, slideHeight, topEmu, bottomEmu, h);
  CXString slide;
  CListOf<CXString> slides;
  const CListOf<CXString> none;
  // The counter stands last in the chain, so it counts only slides that were added and enabled.
  return presAddPictureSlide(image, name, description, linkMode, x, y, w, h, layout, &slide) && slides.append(slide) &&
         presEnableSlides(slides, none, none) && ++addedSlides;
}
