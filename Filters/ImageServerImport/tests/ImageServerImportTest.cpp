// The OPI-server filter plug-in created through the component registry by
// class ID, with its stand-in server (ImageServerFilterTest.h): formats,
// image values, thumbnails, previews and content tests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FieldIdentifiers.h"
#include "HeliosFormat.h"
#include "HeliosTools.h"
#include "IPixmap.h"
#include "ImageServerFilterTest.h"
#include "TestErrors.h"
#include "intf_IOptions.h"

namespace {

TEST_F(ImageServerImport, FormatsOfTheServersManagers) {
  ASSERT_EQ(4u, formatCount());
  const struct {
    const char* name;
    const char* extension;
    const char* type;
    const char* creator;
    const char* identifier;
    int priority;
  } kFormats[] = {
      {"TIFF (ImageServer)", "tif", "TIFF", "8BIM", "image/tiff", 0},
      {"EPS (ImageServer)", "eps", "EPSF", "8BIM", "application/postscript", 1},
      {"QuarkXPress (ImageServer)", "qxp", "XDOC", "XPR3", "application/qxp", 0},
      {"InDesign (ImageServer)", "indd", "InDd", "InDn", "application/indd", 0},
  };
  CInterfacePtr<IFilter2> priorities;
  ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IFilter2, reinterpret_cast<void**>(&priorities)));
  for (unsigned i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    unsigned short* text = nullptr;
    ASSERT_EQ(kcomSuccess, filter->getIndSupportedFormat(i, 0, &text));
    EXPECT_EQ(kFormats[i].name, takeText(text));
    ASSERT_EQ(kcomSuccess, filter->getIndDefaultExtension(i, &text));
    EXPECT_EQ(kFormats[i].extension, takeText(text));
    ASSERT_EQ(kcomSuccess, filter->getIndDefaultMacType(i, &text));
    EXPECT_EQ(kFormats[i].type, takeText(text));
    ASSERT_EQ(kcomSuccess, filter->getIndDefaultMacSignature(i, &text));
    EXPECT_EQ(kFormats[i].creator, takeText(text));
    int priority = -1;
    ASSERT_EQ(kcomSuccess, priorities->getIndSupportedFormatPriority(i, &priority));
    EXPECT_EQ(kFormats[i].priority, priority);
  }
  CInterfacePtr<IFilter4> identifiers;
  ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IFilter4, reinterpret_cast<void**>(&identifiers)));
  unsigned short* identifier = nullptr;
  ASSERT_EQ(kcomSuccess, identifiers->getIndSupportedFormatIdentifier(1, &identifier));
  EXPECT_EQ("application/postscript", takeText(identifier));
  // Loading the list again keeps one entry per image type.
  EXPECT_EQ(4u, formatCount());
  unsigned short* none = nullptr;
  EXPECT_EQ(kcomIndexOutOfRange, filter->getIndSupportedFormat(4, 0, &none));
  EXPECT_EQ(kcomIndexOutOfRange, identifiers->getIndSupportedFormatIdentifier(4, &none));
  int priority = 0;
  EXPECT_EQ(kcomIndexOutOfRange, priorities->getIndSupportedFormatPriority(4, &priority));
}

TEST_F(ImageServerImport, ImageValuesFromTheServersInformation) {
  CRecordingAssetInformation* const info = fresh();
  ASSERT_EQ(kcomSuccess, filter->readAssetInformation(
                             image("big.tif", kTiff, imageInfoText(4000, 2000, "300", "CMYK", 4, 8)), 0, info));
  EXPECT_EQ("TIFF (ImageServer)", info->text(g_fidFileFormat));
  EXPECT_EQ("image/tiff", info->text(g_fidFormatIdentifier));
  EXPECT_NEAR(13.333, info->real(g_fidWidth), 0.001);
  EXPECT_NEAR(6.667, info->real(g_fidHeight), 0.001);
  EXPECT_DOUBLE_EQ(300, info->real(g_fidHorizontalResolution));
  EXPECT_DOUBLE_EQ(300, info->real(g_fidVerticalResolution));
  EXPECT_EQ(3, info->integer(g_fidColorModel));
  EXPECT_EQ(2, info->integer(g_fidColorMode));
  EXPECT_EQ(4, info->integer(g_fidColorChannels));
  EXPECT_EQ(8, info->integer(g_fidBitsPerChannel));
  EXPECT_EQ("LZW", info->text(g_fidCompression));
  EXPECT_EQ(std::string::npos, info->text(g_fidHeliosImageInfo).find('\n'));
  EXPECT_EQ(0u, info->text(g_fidHeliosImageInfo).find("File type: TIFF\rObject 1:\r"));
  EXPECT_FALSE(info->has(g_fidNumberOfPages));
  // The thumbnail: the layout tool's Photoshop file, asked at 256 x 128.
  CInterfacePtr<IPixmap> thumbnail = info->pixmap(g_fidThumbnail);
  ASSERT_TRUE(thumbnail);
  unsigned bits = 0, width = 0, height = 0;
  ASSERT_EQ(kcomSuccess, thumbnail->getInfo(&bits, &width, &height));
  EXPECT_EQ(24u, bits);
  EXPECT_EQ(3u, width);
  std::string pixels(3, '\0');
  ASSERT_EQ(kcomSuccess, thumbnail->getPixelsInRect(2, 1, 3, 2, 0, pixels.data()));
  EXPECT_EQ("\x15\x25\x35", pixels);
  EXPECT_EQ("xPix=256", layoutArgument("xPix="));
  EXPECT_EQ("yPix=128", layoutArgument("yPix="));
  EXPECT_EQ("PrintColor=RGB", layoutArgument("PrintColor="));
  EXPECT_EQ("RasterImageExt=\"3.0\"", layoutArgument("RasterImageExt="));
}

TEST_F(ImageServerImport, SizesResolutionsAndColourModes) {
  options.integers[CMemoryOptions::key(oidThumbnailSize)] = 128;
  const struct {
    std::string info;
    double width, height, resolution;
    int model;  // -1 when not set
    int mode;
    const char* xPix;
  } kCases[] = {
      {imageInfoText(4000, 2000, "0", "RGB", 3, 8), 55.556, 27.778, 72, 1, 2, "xPix=128"},
      {imageInfoText(2000, 4000, "-5", "Grayscale", 1, 8), 27.778, 55.556, 72, 0, 1, "xPix=64"},
      {imageInfoText(100, 100, "100", "None", 1, 1), 1, 1, 100, -1, 0, "xPix=128"},
      {imageInfoText(100, 100, "100", "None", 1, 8), 1, 1, 100, -1, 1, "xPix=128"},
      {imageInfoText(100, 100, "100", "None", 3, 8), 1, 1, 100, -1, 2, "xPix=128"},
      {imageInfoText(100, 100, "100", "None", 0, 0), 1, 1, 100, -1, 1, "xPix=128"},
      {imageInfoText(100, 100, "100", "Indexed", 1, 8), 1, 1, 100, -1, 2, "xPix=128"},
      {imageInfoText(100, 100, "100", "YCC", 3, 8), 1, 1, 100, 9, 2, "xPix=128"},
      {imageInfoText(100, 100, "100", "CIELuv", 3, 8), 1, 1, 100, 6, 2, "xPix=128"},
  };
  int index = 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE(index);
    CRecordingAssetInformation* const info = fresh();
    ASSERT_EQ(kcomSuccess,
              filter->readAssetInformation(image("i" + std::to_string(index++) + ".tif", kTiff, c.info), 0, info));
    EXPECT_NEAR(c.width, info->real(g_fidWidth), 0.001);
    EXPECT_NEAR(c.height, info->real(g_fidHeight), 0.001);
    EXPECT_DOUBLE_EQ(c.resolution, info->real(g_fidVerticalResolution));
    EXPECT_EQ(c.model >= 0, info->has(g_fidColorModel));
    if (c.model >= 0) {
      EXPECT_EQ(c.model, info->integer(g_fidColorModel));
    }
    EXPECT_EQ(c.mode, info->integer(g_fidColorMode));
    EXPECT_EQ(c.xPix, layoutArgument("xPix="));
  }
  // A 2000 x 4000 image is rendered 64 x 128 at a size of 128.
  EXPECT_EQ("yPix=128", [&] {
    CRecordingAssetInformation* const info = fresh();
    filter->readAssetInformation(image("tall.tif", kTiff, imageInfoText(2000, 4000, "72", "RGB", 3, 8)), 0, info);
    return layoutArgument("yPix=");
  }());
}

TEST_F(ImageServerImport, RefusedReads) {
  // Not a TIFF for the TIFF format; no usable output of the tool.
  EXPECT_EQ(kcomFailure, filter->readAssetInformation(
                             image("not.tif", "GIF89a" + std::string(20, '\0'), "Columns: 1\n"), 0, fresh()));
  EXPECT_EQ(kcomFailure, filter->readAssetInformation(image("silent.tif", kTiff, ""), 0, fresh()));
  // A page-layout document without its XPV preview.
  const std::string quark = std::string("\0\0MMXPR3", 8) + std::string(40, '\0');
  EXPECT_EQ(kcomFailure, filter->readAssetInformation(image("doc.qxp", quark, ""), 2, fresh()));
  EXPECT_EQ(kcomFailure, filter->readAssetInformation(image("big.tif", kTiff, ""), 9, fresh()));
  // A thumbnail the layout tool cannot make leaves the read a success.
  tool("layout", "exit 1\n");
  CRecordingAssetInformation* const info = fresh();
  ASSERT_EQ(kcomSuccess, filter->readAssetInformation(
                             image("nothumb.tif", kTiff, imageInfoText(10, 10, "72", "RGB", 3, 8)), 0, info));
  EXPECT_FALSE(info->pixmap(g_fidThumbnail));
  EXPECT_EQ(1, info->integer(g_fidColorModel));
}

TEST_F(ImageServerImport, Previews) {
  void* preview = nullptr;
  const CInterfacePtr<IAssetAccess> tiff = image("p.tif", kTiff, imageInfoText(4000, 2000, "300", "RGB", 3, 8));
  EXPECT_EQ(kcomNotImplemented, filter->getPreview(tiff, 0, IID_IPixmapOperations, 10, 10, &preview));
  ASSERT_EQ(kcomSuccess, filter->getPreview(tiff, 0, IID_IPixmap, 10, 10, &preview));
  CInterfacePtr<IPixmap> pixmap;
  pixmap = static_cast<IPixmap*>(preview);
  static_cast<IPixmap*>(preview)->Release();
  unsigned bits = 0, width = 0, height = 0;
  ASSERT_EQ(kcomSuccess, pixmap->getInfo(&bits, &width, &height));
  EXPECT_EQ(2u, height);
  // At the image's own size, whatever size is asked.
  EXPECT_EQ("xPix=4000", layoutArgument("xPix="));
  EXPECT_EQ("yPix=2000", layoutArgument("yPix="));
  EXPECT_EQ(kcomFailure, filter->getPreview(tiff, 1, IID_IPixmap, 10, 10, &preview));
  const std::string quark = std::string("\0\0IIXPR3", 8) + std::string(40, '\0');
  EXPECT_EQ(kcomFailure, filter->getPreview(image("doc.qxp", quark, ""), 2, IID_IPixmap, 10, 10, &preview));
  EXPECT_FALSE(preview);
}

TEST_F(ImageServerImport, ALayoutToolPastTheOptionsTimeLimitFailsThePreview) {
  options.setOptionIntegerValue(oidHeliosToolTimeLimit, 1);
  tool("layout", "exec sleep 60\n");
  void* preview = nullptr;
  const CInterfacePtr<IAssetAccess> tiff = image("p.tif", kTiff, imageInfoText(40, 20, "300", "RGB", 3, 8));
  uerResetError();
  EXPECT_EQ(kcomFailure, filter->getPreview(tiff, 0, IID_IPixmap, 10, 10, &preview));
  EXPECT_FALSE(preview);
  EXPECT_EQ(15u, takeError());
}

TEST_F(ImageServerImport, WithoutAServerNoFormats) {
  std::remove(folder.path("bin/oiinfo").c_str());
  CInterfacePtr<IFilter1> other;
  ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CImageServerImport::guid, IID_IFilter1,
                                                             reinterpret_cast<void**>(&other)));
  CInterfacePtr<IPlugInModule> module;
  ASSERT_EQ(kcomSuccess, other->QueryInterface(IID_IPlugInModule, reinterpret_cast<void**>(&module)));
  ASSERT_EQ(kcomSuccess, module->initialize(host.unknown(), &options));
  unsigned count = 9;
  EXPECT_EQ(kcomSuccess, other->countSupportedFormats(&count));
  EXPECT_EQ(0u, count);
  unsigned short* name = nullptr;
  ASSERT_EQ(kcomSuccess, module->getUIName(0, &name));
  EXPECT_EQ("HELIOS ImageServer", takeText(name));
  EXPECT_EQ(kcomSuccess, module->showAboutDialog());
}

TEST_F(ImageServerImport, ContentTestsOfTheImageTypes) {
  auto bytes = [](std::initializer_list<std::pair<size_t, std::string>> parts, size_t size) {
    std::string data(size, '\0');
    for (const auto& part : parts) data.replace(part.first, part.second.size(), part.second);
    return data;
  };
  const struct {
    u32 imageType;
    std::string data;
    bool accepted;
  } kCases[] = {
      {0, bytes({{0, "MM"}, {2, std::string("\0*", 2)}}, 5), true},
      {0, bytes({{0, "MM"}, {2, std::string("\0*", 2)}}, 4), false},
      {0, bytes({{0, "IM*"}}, 8), false},
      {1, "\xFF\xD8\xFF", true},
      {1, "\xFF\xD8", false},
      {3, "%!PS-Adobe-3.0", true},
      {7, bytes({{0, "\xC5\xD0\xD3\xC6"}}, 13), true},
      {2, "%!PS-Adobe-", false},
      {8, "%!PS-Adobe-3.0 EPSF", false},
      {10, bytes({{80, "CT"}}, 83), true},
      {10, bytes({{80, "CT"}}, 82), false},
      {14, std::string("8BPS\0", 5), true},
      {14, "8BPS", false},
      {16, bytes({{522, "\x11\x01"}}, 527), true},
      {18, bytes({{522, std::string("\x00\x11\x02\xFF", 4)}}, 527), true},
      {17, bytes({{522, "\x11\x01"}}, 526), false},
      {22, "BMx", true},
      {23, "\x89PNG\r", true},
      {26, "%PDF-1", true},
      {26, "%PDF-", false},
      {29, bytes({{0, "\xFF\x4F"}}, 13), true},
      {29, bytes({{3, "\x0CjP  \r\n\x87\n"}}, 13), true},
      {27, std::string("\0\0MMXPR3", 8), true},
      {27, std::string("\0\0MIXPR3", 8), false},
      {28, bytes({{0, "\x06\x06\xED\xF5"}, {16, "DOCUMENT"}}, 129), true},
      {28, bytes({{0, "\x06\x06\xED\xF5"}, {16, "DOCUMENT"}}, 128), false},
      {30, "anything at all", false},
  };
  int index = 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE(index);
    EXPECT_EQ(c.accepted, isOfImageType(image("c" + std::to_string(index++), c.data, ""), c.imageType));
  }
}

}  // namespace
