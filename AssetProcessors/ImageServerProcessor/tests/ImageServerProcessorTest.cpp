// The ImageServer processor created through the component registry by
// class ID from the built module, converting files that each test writes
// into a private folder and reaches through the POSIX file store's
// accesses. The layout tool is a shell script in the "bin" folder of that
// folder, which a HELIOSInstallPath file of the test's names as the
// installation (the base library's record of the machine's fixed places):
// it logs its arguments, and either copies the test's result file
// to the output it is given or writes two lines of error text. The servers
// are those of the test host (ImageServerTestHost.h), answering canned
// replies or through a second processor object's server half.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IAssetConvert.h"
#include "IAssetMetadata.h"
#include "IAssetProcessor.h"
#include "IAssetStore.h"
#include "IPack.h"
#include "IPackSDK.h"
#include "IParametersDialog.h"
#include "IPlugInModule.h"
#include "IRemoteHandler.h"
#include "ImageServerProcessorIDs.h"
#include "ImageServerTestHost.h"
#include "InstalledLocales.h"
#include "RecordingAssetInformation.h"
#include "ReferenceRecord.h"
#include "TestErrors.h"
#include "TestFolder.h"
#include "TestPaths.h"
#include "XPVReader.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "platform/osFileSharingPlatform.h"
#include "upkPack.h"

namespace image_server_processor_test {

class CNoOptions final : public IOptions {
 public:
  tResultCode QueryInterface(const _GUID&, void** out) override {
    *out = nullptr;
    return kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  tResultCode getOptionIntegerValue(_GUID, int*) override { return kcomFailure; }
  tResultCode getOptionStringValue(_GUID, unsigned short**) override { return kcomFailure; }
  tResultCode getOptionBinaryValueSize(_GUID, unsigned int*) override { return kcomFailure; }
  tResultCode getOptionBinaryValue(_GUID, void*, unsigned int, unsigned int*) override { return kcomFailure; }
  tResultCode setOptionIntegerValue(_GUID, int) override { return kcomFailure; }
  tResultCode setOptionStringValue(_GUID, unsigned short*) override { return kcomFailure; }
  tResultCode setOptionBinaryValue(_GUID, void*, unsigned int) override { return kcomFailure; }
  tResultCode optionHasValue(_GUID, int* has) override {
    *has = 0;
    return kcomSuccess;
  }
};

template <class Interface>
CInterfacePtr<Interface> part(IUnknown* object, const _GUID& iid) {
  CInterfacePtr<Interface> found;
  if (object) object->QueryInterface(iid, reinterpret_cast<void**>(&found));
  return found;
}

std::string nameOf(IAssetAccess* asset) {
  unsigned short* units = nullptr;
  if (!asset || asset->getNameInContainer(&units) != kcomSuccess) return "";
  const std::string name = utf8Of(units);
  uStringDispose(units);
  return name;
}

CStdSet<_GUID> recordFields() {
  CStdSet<_GUID> fields;
  for (const _GUID& field : {g_fidPixelX, g_fidPixelY, g_fidWidth, g_fidHeight, g_fidHorizontalResolution,
                             g_fidVerticalResolution, g_fidColorModel, g_fidColorMode, g_fidAssetReference}) {
    fields.add(field);
  }
  return fields;
}

// A little-endian TIFF file whose first directory holds three entries, the
// middle one the OPI server's ImageID.
std::string tiffWithImageID() {
  const auto le16 = [](unsigned v) { return std::string{char(v), char(v >> 8)}; };
  const auto entry = [&](unsigned tag) { return le16(tag) + le16(3) + le16(1) + le16(0) + le16(7) + le16(0); };
  return std::string("II*\0\x08\0\0\0", 8) + le16(3) + entry(256) + entry(32781) + entry(257) + std::string(4, '\0');
}

class ImageServerProcessor : public InstalledLocales {
 protected:
  void SetUp() override {
    InstalledLocales::SetUp();
    xStringInit();
    ASSERT_TRUE(folder.ok());
    m_platform = osFileSharingPlatform();
    folder.makeFolder("bin");
    folder.makeFolder("out");
    osFileSharingPlatform().heliosInstallPathFile = folder.writeFile("HELIOSInstallPath", folder.path() + "\n");
    folder.writeFile("bin/layout",
                     "#!/bin/sh\nfor a; do last=\"$a\"; done\nprintf '%s\\n' \"$@\" >> '" + folder.path("args.txt") +
                         "'\nif [ -f '" + folder.path("fail") + "' ]; then printf 'first line\\nsecond line\\n' >&2; "
                         "exit 1; fi\ncp '" + folder.path("result") + "' \"${last#*\\}}\"\n",
                     0755);
    folder.writeFile("result", "converted image bytes");
    const osFileSpec plugIn(IMAGE_SERVER_PROCESSOR_MODULE);
    ASSERT_EQ(1, comregRegisterModule(&plugIn));
    module = create(&host);
    ASSERT_TRUE(module);
    uerResetError();
  }
  void TearDown() override {
    module = nullptr;
    handler = nullptr;
    server = nullptr;
    EXPECT_EQ(0u, host.held());
    EXPECT_EQ(0u, serverHost.held());
    osFileSharingPlatform() = m_platform;
    xStringExit();
    InstalledLocales::TearDown();
  }

  CInterfacePtr<IPlugInModule> create(CImageServerTestHost* on) {
    CInterfacePtr<IPlugInModule> made;
    EXPECT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_ImageServerProcessor, IID_IPlugInModule,
                                                               reinterpret_cast<void**>(&made)));
    if (made) {
      EXPECT_EQ(kcomSuccess, made->initialize(static_cast<IAssetStoreMgr*>(on), &options));
    }
    return made;
  }
  // A second processor, the server half behind the host's server "srv".
  void addServer() {
    server = create(&serverHost);
    handler = part<IRemoteHandler2>(server, IID_IRemoteHandler2);
    host.servers.push_back({"srv", "", handler});
  }

  CInterfacePtr<IAssetAccess> file(const std::string& name, const std::string& bytes = "source image") {
    folder.writeFile(name, bytes);
    CInterfacePtr<IAssetAccess> made;
    EXPECT_EQ(kcomSuccess, createAssetAccessFromPathname(nullptr, folder.path(name).c_str(), nullptr, &made));
    return made;
  }
  CInterfacePtr<IAssetAccess> outFolder() {
    CInterfacePtr<IAssetAccess> made;
    EXPECT_EQ(kcomSuccess, createAssetAccessFromPathname(nullptr, folder.path("out").c_str(), nullptr, &made));
    return made;
  }
  // A source that is no file here: its data in memory.
  CInterfacePtr<IAssetAccess> remoteSource(const std::string& name) {
    CInterfacePtr<IAssetAccess> made;
    // The new asset's one reference becomes the holder's.
    *&made = new CNamedTempAsset(name, "", "", memoryStreamOf("remote source bytes"));
    return made;
  }

  // convertAssetInContainer through IAssetConvert2 into "out": the new
  // asset's name, or "<failed>".
  std::string convert(IAssetAccess* source, IAssetInformation* info, const std::string& parameters) {
    CInterfacePtr<IAssetConvert2> converter = part<IAssetConvert2>(module, IID_IAssetConvert2);
    unsigned short* units = nullptr;
    EXPECT_TRUE(CXString(parameters.c_str()).getNewUString(&units));
    CInterfacePtr<IAssetAccess> result;
    const tResultCode answer = converter->convertAssetInContainer(source, info, units, outFolder(), &result);
    uStringDispose(units);
    if (answer != kcomSuccess) {
      EXPECT_FALSE(result);
      return "<failed>";
    }
    return nameOf(result);
  }
  std::string output(const std::string& name) { return TestFolder::read(folder.path("out/" + name)); }
  std::vector<std::string> outputNames() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path("out"))) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }
  // The value of the layout tool's option `key` in its last run, "" when
  // it did not get it.
  std::string layoutOption(const std::string& key) {
    std::ifstream args(folder.path("args.txt"));
    std::string found;
    for (std::string line; std::getline(args, line);) {
      if (line.compare(0, key.size() + 1, key + "=") == 0) found = line.substr(key.size() + 1);
    }
    return found;
  }
  CInterfacePtr<IPackSDK> optionsOf(const std::string& parameters) {
    CInterfacePtr<IPack> pack;
    EXPECT_EQ(kcomSuccess, createRecPackInstance(&pack));
    if (!parameters.empty()) {
      EXPECT_EQ(kcomSuccess, pack->putString("Parm"_4cc, CXString(parameters.c_str())));
    }
    return part<IPackSDK>(pack, IID_IPackSDK);
  }

  TestFolder folder;
  CImageServerTestHost host{folder};
  CImageServerTestHost serverHost{folder};
  CNoOptions options;
  CInterfacePtr<IPlugInModule> module;
  CInterfacePtr<IPlugInModule> server;
  CInterfacePtr<IRemoteHandler2> handler;

 private:
  tFileSharingPlatform m_platform;
};

TEST_F(ImageServerProcessor, AnswersItsInterfacesButNotItsNamingPart) {
  for (const _GUID& iid : {IID_IPlugInModule, IID_IAssetConvert2, IID_IAssetConvert3, IID_IRemoteHandler,
                           IID_IRemoteHandler2, IID_IAssetStore, IID_IAssetMetadata, IID_IExternalMetadata,
                           IID_IParametersDialog, IID_IAssetProcessor}) {
    EXPECT_TRUE(part<IUnknown>(module, iid));
  }
  EXPECT_FALSE(part<IUnknown>(module, IID_IAssetConvert4));
  unsigned version = 0;
  EXPECT_EQ(kcomSuccess, module->getVersion(&version));
  EXPECT_EQ(1u, version);
  unsigned short* name = nullptr;
  EXPECT_EQ(kcomSuccess, module->getUIName(0, &name));
  EXPECT_EQ("HELIOS ImageServer", utf8Of(name));
  uStringDispose(name);

  // The host must offer the remote modules too.
  CImageServerTestHost plain{folder};
  plain.offersRemoteModules = false;
  CInterfacePtr<IPlugInModule> other;
  ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_ImageServerProcessor, IID_IPlugInModule,
                                                             reinterpret_cast<void**>(&other)));
  EXPECT_EQ(kcomFailure, other->initialize(static_cast<IAssetStoreMgr*>(&plain), &options));
  EXPECT_EQ(kcomFailure, other->initialize(static_cast<IAssetStoreMgr*>(&host), nullptr));
  other = nullptr;
  EXPECT_EQ(0u, plain.held());
}

TEST_F(ImageServerProcessor, ConvertsWithSizesFromTheRecordAndCleansTheResult) {
  folder.writeFile("result", tiffWithImageID());
  CRecordingAssetInformation info(recordFields());
  info.setFieldIntegerValue(g_fidPixelX, 1001);
  info.setFieldIntegerValue(g_fidPixelY, 600);
  info.setFieldEnumValue(g_fidColorModel, 3);
  EXPECT_EQ("photo.tif", convert(file("photo.jpg"), &info, "Width=50% Height=50% Format=TIFF"));
  EXPECT_EQ("500", layoutOption("xPix"));
  EXPECT_EQ("300", layoutOption("yPix"));
  EXPECT_EQ("CMYK", layoutOption("PrintColor"));
  EXPECT_EQ(0u, takeError());
  const std::string cleaned = output("photo.tif");
  ASSERT_EQ(tiffWithImageID().size(), cleaned.size());
  EXPECT_EQ(std::string("\x02\0", 2), cleaned.substr(8, 2));
  EXPECT_EQ("TIFF", host.madeTypes.back());
}

TEST_F(ImageServerProcessor, CompletesTheColourSpaceAndPhysicalSizes) {
  const struct {
    const char* what;
    int model;  // -1: not set
    int mode;   // -1: not set
    const char* format;
    const char* colorSpace;
  } cases[] = {
      {"a colour model", 4, -1, "TIFF", "CIELab"},
      {"an unknown colour model", 42, -1, "TIFF", "RGB"},
      {"a grey colour mode", -1, 1, "TIFF", "Grayscale"},
      {"another colour mode", -1, 2, "TIFF", "RGB"},
      {"neither", -1, -1, "TIFF", "RGB"},
      {"Scitex output without looking", 0, -1, "..CT", "CMYK"},
  };
  for (const auto& c : cases) {
    CRecordingAssetInformation info(recordFields());
    // A physical width and resolution give the pixel width.
    info.setFieldRealValue(g_fidWidth, 2.5);
    info.setFieldRealValue(g_fidHorizontalResolution, 300);
    info.setFieldIntegerValue(g_fidPixelY, 100);
    if (c.model >= 0) info.setFieldEnumValue(g_fidColorModel, c.model);
    if (c.mode >= 0) info.setFieldEnumValue(g_fidColorMode, c.mode);
    EXPECT_NE("<failed>", convert(file("in.tif"), &info, std::string("Width=100% Height=10 Format=") + c.format))
        << c.what;
    EXPECT_EQ(c.colorSpace, layoutOption("PrintColor")) << c.what;
    EXPECT_EQ("750", layoutOption("xPix")) << c.what;
  }
}

TEST_F(ImageServerProcessor, AnUnresolvableRelativeSizeFailsBeforeAnythingIsMade) {
  CRecordingAssetInformation info(recordFields());
  info.setFieldIntegerValue(g_fidPixelY, 600);
  EXPECT_EQ("<failed>", convert(file("in.tif"), &info, "Width=50% Height=50% Format=TIFF"));
  EXPECT_EQ(51012u, takeError());
  EXPECT_TRUE(outputNames().empty());

  // A size given by resolution needs no pixel count.
  EXPECT_EQ("in.jpg", convert(file("in.tif"), &info, "Resolution=300 Format=JPEG ColorSpace=RGB"));
  EXPECT_EQ("PrintResolution=300.000000", "PrintResolution=" + layoutOption("PrintResolution"));
}

TEST_F(ImageServerProcessor, WithoutARecordNothingIsCompleted) {
  EXPECT_EQ("in.tif", convert(file("in.tif"), nullptr, "Width=50% Height=20 Format=TIFF"));
  EXPECT_EQ("50", layoutOption("xPix"));
  EXPECT_EQ("None", layoutOption("PrintColor"));
}

TEST_F(ImageServerProcessor, NamesTheDestinationAfterTheSource) {
  const struct {
    const char* source;
    const char* format;
    const char* created;
  } cases[] = {
      {"photo.jpg", "TIFF", "photo.tif"}, {"scan.jpeg", "TIFF", "scan.jpeg"}, {"plain", "JPEG", "plain"},
      {"a.b.psd", "PNGf", "a.b.png"},     {"x.tif", "8BPS", "x.psd"},
  };
  // The temporary model carries the name; the POSIX store adds the
  // model's extension to a name that does not end with it.
  for (const auto& c : cases) {
    EXPECT_NE("<failed>", convert(file(c.source), nullptr, std::string("Format=") + c.format)) << c.source;
    EXPECT_EQ(c.created, host.madeNames.back()) << c.source;
  }
  EXPECT_EQ("TIFF", host.madeTypes.front());
  EXPECT_EQ("PNGf", host.madeTypes[3]);
}

TEST_F(ImageServerProcessor, AFailedToolLeavesItsTextAsTheErrorAndNoAsset) {
  folder.writeFile("fail", "");
  EXPECT_EQ("<failed>", convert(file("in.tif"), nullptr, "Format=TIFF"));
  EXPECT_EQ("\rfirst line\rsecond line\r", pendingErrorParam());
  EXPECT_EQ(14u, takeError());
  EXPECT_TRUE(outputNames().empty());

  // A tool that writes nothing fails the conversion as well.
  std::remove(folder.path("fail").c_str());
  folder.writeFile("result", "");
  EXPECT_EQ("<failed>", convert(file("in.tif"), nullptr, "Format=TIFF"));
  EXPECT_EQ(14u, takeError());
  EXPECT_TRUE(outputNames().empty());
}

TEST_F(ImageServerProcessor, WithoutParametersNothingIsConverted) {
  EXPECT_EQ("<failed>", convert(file("in.tif"), nullptr, ""));
  EXPECT_EQ(0u, takeError());

  CInterfacePtr<IAssetProcessor> processor = part<IAssetProcessor>(module, IID_IAssetProcessor);
  CInterfacePtr<IAssetAccess> result;
  int done = 0;
  EXPECT_EQ(kcomFailure,
            processor->processAsset(file("in.tif"), nullptr, optionsOf(""), 0, outFolder(), 0, &done, &result));
  EXPECT_EQ(51012u, takeError());
  EXPECT_EQ(0, done);
  EXPECT_EQ(kcomSuccess, processor->processAsset(file("in.tif"), nullptr, optionsOf("Format=JPEG"), 0, outFolder(),
                                                 0, &done, &result));
  EXPECT_EQ(1, done);
  EXPECT_EQ("in.jpg", nameOf(result));

  int needs = 0;
  EXPECT_EQ(kcomSuccess, processor->needsAssetAccess(&needs));
  EXPECT_EQ(1, needs);
  CInterfacePtr<IParametersDialog> dialog = part<IParametersDialog>(module, IID_IParametersDialog);
  EXPECT_EQ(kcomFailure, dialog->showParametersDialog(optionsOf("Format=TIFF"), optionsOf("")));
  unsigned short* parameters = nullptr;
  EXPECT_EQ(kcomFailure, part<IAssetConvert3>(module, IID_IAssetConvert3)->getParameters(&parameters));
}

TEST_F(ImageServerProcessor, ARemoteSourceIsConvertedByTheFirstServerThatAnswers) {
  folder.writeFile("server-source.tif", "the server's own file");
  const std::string reference = folder.path("server-source.tif");
  CReferenceRecord info(recordFields(), reference);
  host.servers.push_back({"empty", "", nullptr});
  folder.writeFile("result", "short");  // a result shorter than the marker
  addServer();
  EXPECT_EQ("remote.tif", convert(remoteSource("remote.jpg"), &info, "Width=10 Height=10 Format=TIFF ColorSpace=RGB"));
  EXPECT_EQ((std::vector<std::string>{"empty", "srv"}), host.asked);
  EXPECT_EQ("short", output("remote.tif"));
  EXPECT_EQ(0u, host.copies);
  // The server converted its own file.
  std::ifstream args(folder.path("args.txt"));
  EXPECT_NE(std::string::npos, std::string(std::istreambuf_iterator<char>(args), {}).find(reference));
}

TEST_F(ImageServerProcessor, AServerErrorIsReportedAndTheConversionGoesOnHere) {
  const std::string reference = folder.path("nowhere.tif");
  CReferenceRecord info(recordFields(), reference);
  host.servers.push_back({"broken", "CONVERSION_ERROR" "disk full\nretry later", nullptr});
  EXPECT_EQ("remote.tif", convert(remoteSource("remote.jpg"), &info, "Width=10 Height=10 Format=TIFF ColorSpace=RGB"));
  EXPECT_EQ(1u, host.copies);
  EXPECT_EQ("\rdisk full\rretry later", pendingErrorParam());
  EXPECT_EQ(14u, takeError());

  // Without a record no request is made.
  host.asked.clear();
  EXPECT_EQ("other.tif", convert(remoteSource("other.jpg"), nullptr, "Format=TIFF"));
  EXPECT_TRUE(host.asked.empty());
}

TEST_F(ImageServerProcessor, TheServerHalfAnswersConversionErrorsBehindTheMarker) {
  addServer();
  folder.writeFile("fail", "");
  folder.writeFile("server-source.tif", "the server's own file");
  const std::string reference = folder.path("server-source.tif");
  CReferenceRecord info(recordFields(), reference);
  // The server fails as the client does: nothing is made.
  EXPECT_EQ("<failed>", convert(remoteSource("remote.jpg"), &info, "Width=10 Height=10 Format=TIFF ColorSpace=RGB"));
  EXPECT_EQ("\rfirst line\rsecond line\r", pendingErrorParam());
  EXPECT_EQ(14u, takeError());
  EXPECT_TRUE(outputNames().empty());

  // Requests of another message or module are refused.
  unsigned char** pack = nullptr;
  ASSERT_TRUE(upkNewRec(&pack));
  ASSERT_TRUE(upkRecPutLong(pack, "Mess"_4cc, int32("Othr"_4cc)));
  CInterfacePtr<IDataStream> request = memoryStreamOf("");
  ASSERT_TRUE(CXPVReader::packToStream(pack, request));
  upkDispose(pack);
  CInterfacePtr<IDataStream> reply;
  EXPECT_EQ(kcomFailure, handler->handleOpenDataStream(CLSID_ImageServerProcessor, nullptr, request, 0, &reply));
  EXPECT_EQ(51012u, takeError());
  EXPECT_EQ(kcomFailure, handler->handleOpenDataStream(IID_IUnknown, nullptr, request, 0, &reply));
  EXPECT_FALSE(reply);
}

TEST_F(ImageServerProcessor, TheProfileListNeedsAnInstallation) {
  // The test's installation has no "var/ICC-Profiles" folder.
  unsigned char** pack = nullptr;
  ASSERT_TRUE(upkNewRec(&pack));
  ASSERT_TRUE(upkRecPutLong(pack, "Mess"_4cc, int32("GPLi"_4cc)));
  CInterfacePtr<IDataStream> request = memoryStreamOf("");
  ASSERT_TRUE(CXPVReader::packToStream(pack, request));
  CInterfacePtr<IDataStream> reply = memoryStreamOf("");
  CInterfacePtr<IRemoteHandler> messages = part<IRemoteHandler>(module, IID_IRemoteHandler);
  EXPECT_EQ(kcomFailure, messages->handleMessage(CLSID_ImageServerProcessor, nullptr, request, reply));
  ASSERT_TRUE(upkRecPutLong(pack, "Mess"_4cc, int32("Othr"_4cc)));
  ASSERT_TRUE(CXPVReader::packToStream(pack, request));
  upkDispose(pack);
  EXPECT_EQ(kcomFailure, messages->handleMessage(CLSID_ImageServerProcessor, nullptr, request, reply));
  EXPECT_EQ(51012u, takeError());
}

TEST_F(ImageServerProcessor, KeepsXPVPreviewsOutOfTheCatalog) {
  const std::string xpv = std::string("XPSPREVIEW\0\x01\0\0\0\0\0\0\0\0", 20);
  CInterfacePtr<IAssetAccess> preview = file("Brochure.xpv", xpv);
  CInterfacePtr<IAssetAccess> document = file("Brochure.qxd", std::string("\0\0MMXPR3", 8) + "document");
  CInterfacePtr<IAssetStore> store = part<IAssetStore>(module, IID_IAssetStore);
  EXPECT_EQ(kcomFailure, store->readAssetInformation(preview, nullptr));
  EXPECT_EQ(8u, takeError());
  EXPECT_EQ(kcomSuccess, store->readAssetInformation(document, nullptr));

  CInterfacePtr<IExternalMetadata> metadata = part<IExternalMetadata>(module, IID_IExternalMetadata);
  int is = -1;
  EXPECT_EQ(kcomSuccess, metadata->isExternalMetadata(preview, &is));
  EXPECT_EQ(1, is);
  EXPECT_EQ(kcomSuccess, metadata->isExternalMetadata(document, &is));
  EXPECT_EQ(0, is);
  CInterfacePtr<IAssetAccess> sideCar;
  EXPECT_EQ(kcomSuccess, metadata->getExternalMetadata(document, 0, &sideCar));
  EXPECT_EQ("Brochure.xpv", nameOf(sideCar));
  sideCar = nullptr;
  EXPECT_EQ(kcomFailure, metadata->getExternalMetadata(preview, 0, &sideCar));
}

TEST_F(ImageServerProcessor, APageLayoutDocumentIsConvertedThroughItsPreview) {
  CInterfacePtr<IAssetAccess> document = file("Flyer.qxd", std::string("\0\0MMXPR3", 8) + "document");
  EXPECT_EQ("<failed>", convert(document, nullptr, "Format=JPEG"));
  EXPECT_TRUE(outputNames().empty());
  file("Flyer.xpv", std::string("XPSPREVIEW\0\x01\0\0\0\0\0\0\0\0", 20));
  EXPECT_EQ("Flyer.jpg", convert(document, nullptr, "Format=JPEG"));
  std::ifstream args(folder.path("args.txt"));
  EXPECT_NE(std::string::npos, std::string(std::istreambuf_iterator<char>(args), {}).find(folder.path("Flyer.xpv")));
}

}  // namespace image_server_processor_test
