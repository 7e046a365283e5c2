// Which raws the camera raw filter takes, under which of its formats: the
// filter plug-in, created by class ID, reads each file of a corpus of DNG
// files and TIFF raws of the makers LibRaw knows by their tags (some with
// the Olympus and Panasonic marks in place of TIFF's) under every format,
// and exactly one format takes each, named for the camera's maker; a raw
// without a header is known by its size, but only under a raw file's
// name; pictures that are TIFF files from a camera maker's equipment,
// JPEG files named as raws and other data are no raw of any format. The
// TIFF filter leaves the raws to the camera raw filter when one is
// installed: it neither reads them nor writes into them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>

#include "FieldIdentifiers.h"
#include "ICameraRawFilter.h"
#include "IFilterMgr.h"
#include "ITIFFFilter.h"
#include "InterfaceQueries.h"
#include "RawFilterTestSupport.h"
#include "SubFilterClassIDs.h"
#include "TestPaths.h"
#include "comRegistry.h"

namespace {

// Format rows of the table (RawFormats.cpp).
enum : unsigned {
  kDng = 0,
  kCanon = 1,
  kNikon = 2,
  kSony = 3,
  kFujifilm = 4,
  kOlympus = 5,
  kPanasonic = 6,
  kPentax = 7,
  kSamsung = 8,
  kHasselblad = 10,
  kPhaseOne = 11,
  kLeaf = 12,
  kMinolta = 13,
  kKodak = 14,
  kEpson = 15,
  kMamiya = 16,
  kLeica = 17,
  kOtherMakers = 18,
};

// A TIFF raw of a maker's camera.
tRawFileLayout tiffRaw(const std::string& make, const std::string& model, const std::string& mark = "") {
  tRawFileLayout layout;
  layout.dng = false;
  layout.make = make;
  layout.model = model;
  layout.mark = mark;
  return layout;
}

struct tRawCase {
  const char* name;
  tRawFileLayout layout;
  unsigned format;
  const char* fileFormat;  // null: the format's own name
};

std::vector<tRawCase> rawCorpus() {
  tRawFileLayout linear;
  linear.linear = true;
  tRawFileLayout bare;
  bare.preview = tRawFileLayout::tPreview::kNone;
  return {
      {"cfa.dng", tRawFileLayout(), kDng, "Camera raw (DNG)"},
      {"linear.dng", linear, kDng, nullptr},
      {"bare.dng", bare, kDng, nullptr},
      {"DSC_0001.NEF", tiffRaw("NIKON CORPORATION", "NIKON D70"), kNikon, "Camera raw (Nikon)"},
      {"DSCN0001.NRW", tiffRaw("NIKON", "COOLPIX P7000"), kNikon, nullptr},
      {"IMG_0001.CR2", tiffRaw("Canon", "Canon EOS 350D DIGITAL"), kCanon, "Camera raw (Canon)"},
      {"DSC00001.ARW", tiffRaw("SONY", "DSLR-A700"), kSony, "Camera raw (Sony)"},
      {"IMGP0001.PEF", tiffRaw("RICOH IMAGING COMPANY, LTD.", "PENTAX K-1"), kPentax, "Camera raw (Pentax)"},
      {"SAM_0001.SRW", tiffRaw("SAMSUNG", "GX10"), kSamsung, nullptr},
      {"H3D_0001.3FR", tiffRaw("Hasselblad", "H3D"), kHasselblad, nullptr},
      {"CF000001.MOS", tiffRaw("Leaf", "Aptus 75"), kLeaf, nullptr},
      {"dimage.tif", tiffRaw("Minolta", "DiMAGE A1"), kMinolta, nullptr},
      {"DCS_0001.DCR", tiffRaw("EASTMAN KODAK COMPANY", "KODAK DCS Pro 14N"), kKodak, "Camera raw (Kodak)"},
      {"EPSN0001.ERF", tiffRaw("SEIKO EPSON CORP.", "R-D1"), kEpson, nullptr},
      {"ZD_0001.MEF", tiffRaw("Mamiya", "ZD"), kMamiya, nullptr},
      {"P1000001.tif", tiffRaw("Phase One", "P 25"), kPhaseOne, nullptr},
      {"DSCF0001.tif", tiffRaw("FUJIFILM", "X-T1"), kFujifilm, "Camera raw (Fujifilm)"},
      {"P2010001.ORF", tiffRaw("OLYMPUS IMAGING CORP.", "E-500", "IIRO"), kOlympus, "Camera raw (Olympus)"},
      {"P1000001.RW2", tiffRaw("Panasonic", "DMC-GH1", std::string("IIU\0", 4)), kPanasonic, nullptr},
      {"L1000001.RWL", tiffRaw("LEICA", "D-LUX 4", std::string("IIU\0", 4)), kLeica, "Camera raw (Leica)"},
      {"lumen.tif", tiffRaw("Lumen", "VX-2"), kOtherMakers, "Camera raw (Lumen)"},
  };
}

class RawFormats : public RawFilterTest {
 protected:
  // A file of bytes no reader could tell from a Casio QV-2000UX raw, which
  // LibRaw knows by its size alone.
  std::string headerless(const std::string& name) {
    std::string bytes(1976352, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char((i * 2654435761u) >> 13);
    return folder.writeFile(name, bytes);
  }

  int takesAsRaw(const std::string& path) {
    CTestFileAsset asset(path);
    const CInterfacePtr<ICameraRawFilter> raw = partOf<ICameraRawFilter>(filter, IID_ICameraRawFilter);
    EXPECT_TRUE(raw);
    return raw && raw->isCameraRaw(&asset) == kcomSuccess;
  }
};

TEST_F(RawFormats, EachRawIsReadUnderTheOneFormatOfItsMaker) {
  for (const tRawCase& c : rawCorpus()) {
    SCOPED_TRACE(c.name);
    const std::string path = raw(c.name, c.layout);
    CRecordingAssetInformation* info = nullptr;
    EXPECT_EQ(std::vector<unsigned>{c.format}, formatsReading(path, &info));
    ASSERT_TRUE(info);
    EXPECT_EQ(c.fileFormat ? c.fileFormat : formatName(c.format), info->text(g_fidFileFormat));
    // The camera as LibRaw names it, whose own program reads it alike.
    const std::map<std::string, std::string> identified = rawIdentify(path);
    EXPECT_EQ(identified.at("Camera").substr(0, identified.at("Camera").find(" ID:")),
              info->text(g_fidCameraManufacturer) + " " + info->text(g_fidCameraModel));
    EXPECT_TRUE(takesAsRaw(path));
  }
}

TEST_F(RawFormats, FormatsNameTheirMakersExtensionsAndTypes) {
  unsigned count = 0;
  ASSERT_EQ(kcomSuccess, filter->countSupportedFormats(&count));
  ASSERT_EQ(19u, count);
  const struct {
    unsigned format;
    const char* name;
    const char* extensions;
    const char* type;
  } rows[] = {
      {kDng, "Camera raw (DNG)", "dng", "image/x-adobe-dng"},
      {kCanon, "Camera raw (Canon)", "cr2/cr3/crw", "image/x-canon-cr2"},
      {kNikon, "Camera raw (Nikon)", "nef/nrw", "image/x-nikon-nef"},
      {kSony, "Camera raw (Sony)", "arw/srf/sr2", "image/x-sony-arw"},
      {kHasselblad, "Camera raw (Hasselblad)", "3fr/fff", "image/x-hasselblad-3fr"},
      {kKodak, "Camera raw (Kodak)", "kdc/dcr", "image/x-kodak-dcr"},
      {kOtherMakers, "Camera raw (other makers)", "raw", "image/x-dcraw"},
  };
  const CInterfacePtr<IFilter2> formats = partOf<IFilter2>(filter, IID_IFilter2);
  const CInterfacePtr<IFilter4> identifiers = partOf<IFilter4>(filter, IID_IFilter4);
  ASSERT_TRUE(formats && identifiers);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.name, formatName(row.format));
    unsigned short* text = nullptr;
    ASSERT_EQ(kcomSuccess, filter->getIndDefaultExtension(row.format, &text));
    EXPECT_EQ(row.extensions, CXString(text).getUTF8String());
    uStringDispose(text);
    ASSERT_EQ(kcomSuccess, identifiers->getIndSupportedFormatIdentifier(row.format, &text));
    EXPECT_EQ(row.type, CXString(text).getUTF8String());
    uStringDispose(text);
    // Ahead of the TIFF filter's in the filter manager's list.
    int priority = 0;
    EXPECT_EQ(kcomSuccess, formats->getIndSupportedFormatPriority(row.format, &priority));
    EXPECT_NE(0, priority);
  }
}

TEST_F(RawFormats, ARawWithoutAHeaderIsTakenOnlyUnderARawFilesName) {
  CRecordingAssetInformation* info = nullptr;
  EXPECT_EQ(std::vector<unsigned>{kOtherMakers}, formatsReading(headerless("CIMG0001.RAW"), &info));
  ASSERT_TRUE(info);
  EXPECT_EQ("Camera raw (Casio)", info->text(g_fidFileFormat));
  EXPECT_EQ("QV-2000UX", info->text(g_fidCameraModel));
  EXPECT_TRUE(formatsReading(headerless("backup.bin")).empty());
  EXPECT_FALSE(takesAsRaw(headerless("archive.dat")));
}

TEST_F(RawFormats, PicturesAndOtherDataAreNoRawOfAnyFormat) {
  const std::string convert = CONVERT_PROGRAM;
  const std::string grey = folder.path("scan.tif"), rgb = folder.path("export.tif"), jpeg = folder.path("photo.jpg");
  ASSERT_EQ(0, std::system(
                   (convert + " -size 64x48 gradient:white-black -depth 16 -colorspace gray '" + grey + "'").c_str()));
  ASSERT_EQ(0, std::system((convert + " -size 64x48 gradient:red-blue '" + rgb + "'").c_str()));
  ASSERT_EQ(0, std::system((convert + " -size 64x48 gradient:red-blue '" + jpeg + "'").c_str()));
  // A JPEG file named as a raw.
  const std::string named = folder.path("photo.nef");
  ASSERT_EQ(0, std::rename(jpeg.c_str(), named.c_str()));
  // A 16-bit greyscale scan from a camera maker's scanner opens in LibRaw
  // as if it were sensor data; it is a picture all the same.
  ASSERT_TRUE(exiftoolWrites(grey, "-Make=Canon -Model='Canon EOS 5D'"));
  ASSERT_TRUE(exiftoolWrites(rgb, "-Make='NIKON CORPORATION' -Model='NIKON D850'"));
  const std::string empty = folder.writeFile("empty.dng", "");
  const std::string text = folder.writeFile("notes.cr2", "not a raw file at all, only a text");
  for (const std::string& path : {grey, rgb, named, empty, text}) {
    SCOPED_TRACE(path);
    uerResetError();
    EXPECT_TRUE(formatsReading(path).empty());
    EXPECT_FALSE(takesAsRaw(path));
    EXPECT_EQ(0, pendingError()) << "data of another kind are no error";
  }
}

TEST_F(RawFormats, ThreadsReadRawsAtOnce) {
  const std::vector<tRawCase> corpus = rawCorpus();
  std::vector<std::string> paths;
  for (size_t i = 0; i < 6; ++i) paths.push_back(raw(corpus[i].name, corpus[i].layout));
  std::vector<std::thread> threads;
  std::vector<int> read(paths.size() * 3, 0);
  for (size_t t = 0; t < read.size(); ++t) {
    threads.emplace_back([&, t] {
      const size_t file = t % paths.size();
      CRecordingAssetInformation info(CRecordingAssetInformation::fieldsOf(filter));
      CTestFileAsset asset(paths[file]);
      read[t] = filter->readAssetInformation(&asset, corpus[file].format, &info) == kcomSuccess &&
                info.pixmap(g_fidThumbnail) != nullptr;
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(std::vector<int>(read.size(), 1), read);
}

class TiffHandOver : public RawFormats {
 protected:
  void SetUp() override {
    RawFormats::SetUp();
    const osFileSpec tiffModule(TIFF_IMPORT_MODULE);
    ASSERT_EQ(1, comregRegisterModule(&tiffModule));
    ASSERT_EQ(kcomSuccess,
              comGetFramework()->CoCreateInstance(CLSID_TiffImport, IID_IFilter1, reinterpret_cast<void**>(&tiff)));
    CInterfacePtr<IPlugInModule> module;
    ASSERT_EQ(kcomSuccess, tiff->QueryInterface(IID_IPlugInModule, reinterpret_cast<void**>(&module)));
    ASSERT_EQ(kcomSuccess, module->initialize(tiffHost->unknown(), &options));
  }
  void TearDown() override {
    // The TIFF filter's host lets go of the raw filter before the plug-ins
    // are let go of.
    tiff = nullptr;
    tiffHost.reset();
    RawFormats::TearDown();
  }
  void installRawFilter() {
    tiffHost->offerModule(CLSID_CameraRawFilter, partOf<IPlugInModule>(filter, IID_IPlugInModule));
  }
  std::string tiffFormat(const std::string& path) {
    CRecordingAssetInformation* info = fresh();
    CTestFileAsset asset(path);
    return tiff->readAssetInformation(&asset, 0, info) == kcomSuccess ? info->text(g_fidFileFormat) : "-";
  }

  std::unique_ptr<CFilterTestHost> tiffHost = std::make_unique<CFilterTestHost>();
  CInterfacePtr<IFilter1> tiff;
};

TEST_F(TiffHandOver, TheTiffFilterLeavesRawsToTheCameraRawFilter) {
  const std::string nef = raw("DSC_0001.NEF", tiffRaw("NIKON CORPORATION", "NIKON D70"));
  const std::string dng = raw("cfa.dng", tRawFileLayout());
  const std::string scan = folder.path("scan.tif");
  ASSERT_EQ(0,
            std::system(
                (std::string(CONVERT_PROGRAM) + " -size 64x48 gradient:white-black -depth 16 '" + scan + "'").c_str()));
  ASSERT_TRUE(exiftoolWrites(scan, "-Make=Canon"));
  // Without a camera raw filter the raws are TIFF images, as they were.
  EXPECT_EQ("TIFF Image", tiffFormat(nef));
  EXPECT_EQ("TIFF Image", tiffFormat(dng));
  installRawFilter();
  uerResetError();
  EXPECT_EQ("-", tiffFormat(nef));
  EXPECT_EQ("-", tiffFormat(dng));
  EXPECT_EQ(0, pendingError());
  EXPECT_EQ("TIFF Image", tiffFormat(scan));
  CTestFileAsset asset(nef);
  void* preview = nullptr;
  EXPECT_NE(kcomSuccess, tiff->getPreview(&asset, 0, IID_IPixmap, 64, 64, &preview));
  EXPECT_EQ(nullptr, preview);

  // No write of the TIFF filter reaches a raw.
  const std::string before = fileBytes(nef);
  CRecordingAssetInformation* info = fresh();
  const CXString caption("a caption for the original");
  info->setFieldStringValue(g_fidCaption, const_cast<unsigned short*>(caption.getUCharPtrReadOnlyTerminated()));
  const CInterfacePtr<ITIFFFilter> writer = partOf<ITIFFFilter>(tiff, IID_ITIFFFilter);
  ASSERT_TRUE(writer);
  EXPECT_EQ(kcomNotImplemented, writer->writeAssetInformation(info, 0, 0, &asset));
  EXPECT_EQ(before, fileBytes(nef));
}

}  // namespace
