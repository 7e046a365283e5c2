// The QuarkXPress output processor as the real asset-store manager of the
// built components hands it out from the built QuarkServerStore plug-in,
// in child processes that start the class library over the built POSIX
// file store (session/StoreManagerWorld.h). Projects are files of a private folder holding the
// QuarkXPress header bytes; the document server is a scripted server of
// the test's own on 127.0.0.1 (Import/tests/ScriptedHTTPServer.h), whose
// requests are checked line by line. A page of another store is the asset-
// store base classes' test page (Import/tests/PageStoreFixtures.h) over a
// project file.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "CAppEnv.h"
#include "COrvanCOM.h"
#include "ChildProcess.h"
#include "FourCharCode.h"
#include "IAssetConvert.h"
#include "IAssetProcessor.h"
#include "IAssetStore.h"
#include "IPack.h"
#include "IPackSDK.h"
#include "IParametersDialog.h"
#include "IPlugInModule.h"
#include "MemoryOptions.h"
#include "ModuleIdentity.h"
#include "PageStoreFixtures.h"
#include "QuarkDDSAssetStore.h"
#include "QuarkDDSProcessor.h"
#include "QuarkDDSSettings.h"
#include "ScriptedHTTPServer.h"
#include "TestErrors.h"
#include "TestFolder.h"
#include "session/StoreManagerWorld.h"
#include "uStringUtils.h"

namespace {

namespace fs = std::filesystem;

// A project file: the QuarkXPress header, then a body.
const std::string kProject = std::string("\0\0MMXPR3\0\0\0\0\0", 13) + "xx project body";
const std::string kPDF = "%PDF-1.4 rendered by the server\n%%EOF\n";
// The HTML parameters of the default PDF settings.
const std::string kDefaultQuery =
    "includehyperlinks=no&embedallfonts=no&type=composite&mode=composite&produceblankpages=no&printcolors=asis"
    "&bleed=pageitemsonly&registration=off&useopi=no";

const char kTwoLayouts[] =
    "<PROJINFO><LAYOUT><NAME>Print</NAME><PAGES>3</PAGES></LAYOUT>"
    "<LAYOUT><NAME>Web</NAME><PAGES>2</PAGES></LAYOUT></PROJINFO>";
const std::string kNoDocumentInformation = "HTTP/1.0 500 Error #4 - not a document\r\nContent-Length: 0\r\n\r\n";
const std::string kNoOutput = "HTTP/1.0 500 Error #17 - no output\r\nContent-Length: 0\r\n\r\n";

// Every path below `folder`, relative to it.
std::set<std::string> tree(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    names.insert(fs::relative(entry.path(), folder).string());
  return names;
}

std::string nameOf(IAssetAccess* asset) {
  unsigned short* units = nullptr;
  EXPECT_EQ(kcomSuccess, asset->getNameInContainer(&units));
  const std::string name = CXString(units).getUTF8String();
  uStringDispose(units);
  return name;
}

std::string ok(const std::string& body) {
  return "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string serverInfo() {
  return ok("<SERVERINFO><VERSIONINFO><VERSIONSTR>7.2</VERSIONSTR></VERSIONINFO></SERVERINFO>");
}

// The replies of one upload, one output request answered `output` and
// the delete.
std::vector<std::string> uploadAndOutput(const std::string& output) {
  return {serverInfo(), ScriptedHTTPServer::kEmptyOK, output, ScriptedHTTPServer::kEmptyOK};
}

// The request line of each request the server received.
std::vector<std::string> requestLines(ScriptedHTTPServer& server) {
  server.stop();
  std::vector<std::string> lines;
  for (const std::string& request : server.requests()) lines.push_back(request.substr(0, request.find("\r\n")));
  return lines;
}

// The uploaded name ("{GUID}.qxd") of the request lines of one upload.
std::string uploadedName(const std::vector<std::string>& lines) {
  const std::string prefix = "POST /addfile/";
  for (const std::string& line : lines) {
    if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size(), line.size() - prefix.size() - 9);
  }
  return "<no upload>";
}

std::string address(const ScriptedHTTPServer& server) { return "127.0.0.1:" + std::to_string(server.port()); }

// The class library over the POSIX file store and the plug-in, with the
// processor as the default set's manager hands it out; sources in
// `sources/` and the destination container `out/` of a private folder.
struct ProcessorWorld {
  ProcessorWorld()
      : base(tStorageSets{}, {POSIX_FILE_STORE_MODULE, QUARK_SERVER_STORE_MODULE}),
        root(base.folder.resolvedRoot()),
        env(base.defaultEnv()),
        module(StoreManagerWorld::moduleOf(env, CLSID_QuarkDDSProcessor)) {
    fs::create_directories(root + "/sources");
    fs::create_directories(root + "/out");
  }

  // Writes the source `name`; its name inside the folder.
  std::string source(const std::string& name, const std::string& bytes = kProject) const {
    base.folder.writeFile("sources/" + name, bytes);
    return "sources/" + name;
  }
  std::string out(const std::string& name = "") const { return root + "/out" + (name.empty() ? "" : "/" + name); }
  // The manager's access to the file or folder `name` of the folder.
  CInterfacePtr<IAssetAccess> file(const std::string& name) { return base.file(env->assetStoreMgr, name); }
  template <class T>
  CInterfacePtr<T> as(const _GUID& iid) const {
    CInterfacePtr<T> part;
    if (module) module->QueryInterface(iid, reinterpret_cast<void**>(&part));
    return part;
  }
  // `source` through IAssetConvert2 with the parameter text `text`.
  tResultCode convert(IAssetAccess* source, const std::string& text, IAssetAccess** result) {
    unsigned short* units = nullptr;
    if (!text.empty()) {
      EXPECT_EQ(1, CXString(text.c_str()).getNewUString(&units));
    }
    const tResultCode outcome =
        as<IAssetConvert2>(IID_IAssetConvert2)->convertAssetInContainer(source, nullptr, units, file("out"), result);
    uStringDispose(units);
    return outcome;
  }

  // The layouts of a project, or the pages of a layout, as the parser of a
  // QuarkXPress store of the plug-in hands them out, the store set up with
  // the real manager and `server` as its server address.
  std::vector<CInterfacePtr<IAssetAccess>> storeItems(IAssetAccess* container, const ScriptedHTTPServer& server) {
    storeOptions.set(OID_QUARK_DDS_ADDRESS, address(server));
    CInterfacePtr<IPlugInModule> store;
    CInterfacePtr<IAssetStoreInAsset> inAsset;
    CInterfacePtr<IAssetParser> parser;
    std::vector<CInterfacePtr<IAssetAccess>> items;
    if (comGetFramework()->CoCreateInstance(CLSID_QuarkDDSAssetStore, IID_IPlugInModule,
                                            reinterpret_cast<void**>(&store)) != kcomSuccess ||
        store->initialize(env->assetStoreMgr, &storeOptions) != kcomSuccess ||
        store->QueryInterface(IID_IAssetStoreInAsset, reinterpret_cast<void**>(&inAsset)) != kcomSuccess ||
        inAsset->openAssetParser(container, &parser) != kcomSuccess || !parser) {
      ADD_FAILURE() << "no parser: " << takeError();
      return items;
    }
    for (;;) {
      CInterfacePtr<IAssetAccess> item;
      _GUID relation = NULL_GUID;
      if (parser->getNextRelatedAsset(&item, &relation) != kcomSuccess || !item) break;
      items.push_back(item);
    }
    return items;
  }

  // Makes the test program a module whose string 507, the name of a page
  // of the base classes' test store, is `pageName`.
  void usePageName(const std::string& pageName) const {
    const std::string bundle = root + "/lib/PageStrings.lproj/en";
    fs::create_directories(bundle);
    std::ofstream(bundle + "/Strings.xml") << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE strings>\n"
                                              "<strings><string id=\"507\">"
                                           << pageName << "</string></strings>\n";
    std::strcpy(gModuleSpec.name, "Strings");
    gModuleSpec.path = CXString((root + "/lib/PageStrings.so").c_str());
  }

  // Before the library, so that they outlive every store that reads them.
  vault_test::MemoryOptions storeOptions;
  StoreManagerWorld base;
  const std::string root;
  CInterfacePtr<CAppEnv> env;
  CInterfacePtr<IPlugInModule> module;
};

void inProcessorWorld(const std::function<void(ProcessorWorld&)>& body) {
  inChildProcess([&] {
    const int show = uerSetShow(kuerShowNever);
    {
      ProcessorWorld world;
      ASSERT_TRUE(world.env && world.env->assetStoreMgr && world.module);
      uerResetError();
      body(world);
    }
    uerSetShow(show);
  });
}

// An options pack of the server address and a PDF record holding a title
// and the subset flag.
CInterfacePtr<IPackSDK> optionsPack(const std::string& server) {
  CInterfacePtr<IPack> pack, pdf;
  CInterfacePtr<IPackSDK> sdk;
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&pack));
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&pdf));
  EXPECT_EQ(kcomSuccess, pdf->putString("Titl"_4cc, CXString("Spring")));
  EXPECT_EQ(kcomSuccess, pdf->putBool("SFnB"_4cc, true));
  EXPECT_EQ(kcomSuccess, pack->putString("SvrA"_4cc, CXString(server.c_str())));
  EXPECT_EQ(kcomSuccess, pack->putPack("PDF "_4cc, pdf));
  EXPECT_EQ(kcomSuccess, pack->QueryInterface(IID_IPackSDK, reinterpret_cast<void**>(&sdk)));
  return sdk;
}

}  // namespace

// A project file becomes one PDF of its first page, named after it, with
// the parameter text's HTML parameters; the upload is deleted again.
TEST(QuarkDDSProcessor, AProjectFileBecomesAPDFBesideItsOtherAssets) {
  inProcessorWorld([](ProcessorWorld& world) {
    ScriptedHTTPServer server(uploadAndOutput(ok(kPDF)));
    const std::string project = world.source("Brochure.QXP");
    CInterfacePtr<IAssetAccess> result;
    ASSERT_EQ(kcomSuccess,
              world.convert(world.file(project),
                            "DDSServer=\"" + address(server) + "\" Format=pdf Params=\"title=Spring\"", &result))
        << takeError();
    ASSERT_TRUE(result);
    EXPECT_EQ("Brochure.pdf", nameOf(result));
    result = nullptr;
    EXPECT_EQ(std::set<std::string>{"Brochure.pdf"}, tree(world.out()));
    EXPECT_EQ(kPDF, TestFolder::read(world.out("Brochure.pdf")));
    EXPECT_EQ(kProject, TestFolder::read(world.base.folder.path(project))) << "the source stays as it was";
    const std::vector<std::string> lines = requestLines(server);
    const std::string name = uploadedName(lines);
    EXPECT_EQ((std::vector<std::string>{"GET /getserverinfo HTTP/1.0", "POST /addfile/" + name + " HTTP/1.1",
                                        "GET /pdf/" + name + "?page=1&title=Spring HTTP/1.0",
                                        "POST /delete/" + name + " HTTP/1.1"}),
              lines);
    EXPECT_EQ(0u, takeError());
  });
}

// The options pack's settings travel to the server as generated HTML
// parameters; done is set only on success.
TEST(QuarkDDSProcessor, AnOptionsPackGivesServerAndPDFSettings) {
  inProcessorWorld([](ProcessorWorld& world) {
    ScriptedHTTPServer server(uploadAndOutput(ok(kPDF)));
    CInterfacePtr<IAssetProcessor> processor = world.as<IAssetProcessor>(IID_IAssetProcessor);
    ASSERT_TRUE(processor);
    CInterfacePtr<IAssetAccess> result;
    int done = 0;
    ASSERT_EQ(kcomSuccess,
              processor->processAsset(world.file(world.source("Flyer")), nullptr, optionsPack(address(server)), 0,
                                      world.file("out"), 0, &done, &result))
        << takeError();
    EXPECT_EQ(1, done);
    ASSERT_TRUE(result);
    EXPECT_EQ("Flyer.pdf", nameOf(result));
    result = nullptr;
    EXPECT_EQ(kPDF, TestFolder::read(world.out("Flyer.pdf")));
    const std::vector<std::string> lines = requestLines(server);
    ASSERT_EQ(4u, lines.size());
    EXPECT_EQ("GET /pdf/" + uploadedName(lines) +
                  "?page=1&title=Spring&includehyperlinks=no&embedallfonts=no&subsetfontsbelow=100&type=composite"
                  "&mode=composite&produceblankpages=no&printcolors=asis&bleed=pageitemsonly&registration=off"
                  "&useopi=no HTTP/1.0",
              lines[2]);
  });
}

// A page of another store whose host is a project is rendered from the
// host with that page only and no layout named; the PDF is named after
// the page.
TEST(QuarkDDSProcessor, APageOfAnotherStoreIsRenderedFromItsProject) {
  inProcessorWorld([](ProcessorWorld& world) {
    ScriptedHTTPServer server(uploadAndOutput(ok(kPDF)));
    world.usePageName("Page %d of %s");
    CInterfacePtr<IAssetAccess> project = world.file(world.source("Catalog.qxd"));
    CTestPageAccess* const made = CTestPageAccess::create(project, 3);
    CInterfacePtr<IAssetAccess> pageAccess;
    ASSERT_EQ(kcomSuccess, made->ExternalQueryInterface(IID_IAssetAccess, reinterpret_cast<void**>(&pageAccess)));
    made->ExternalRelease();
    ASSERT_EQ("Page 3 of Catalog.qxd", nameOf(pageAccess));
    CInterfacePtr<IAssetAccess> result;
    ASSERT_EQ(kcomSuccess, world.convert(pageAccess, "DDSServer=" + address(server), &result)) << takeError();
    ASSERT_TRUE(result);
    EXPECT_EQ("Page 3 of Catalog.pdf", nameOf(result));
    result = nullptr;
    EXPECT_EQ(std::set<std::string>{"Page 3 of Catalog.pdf"}, tree(world.out()));
    const std::vector<std::string> lines = requestLines(server);
    ASSERT_EQ(4u, lines.size());
    EXPECT_EQ("GET /pdf/" + uploadedName(lines) + "?page=3&" + kDefaultQuery + " HTTP/1.0", lines[2]);
  });
}

// A layout or page of the QuarkXPress store is rendered by the document
// its store uploaded: a whole layout as all of its pages, a page alone;
// the parameters' server is not asked.
TEST(QuarkDDSProcessor, AStoreItemIsRenderedByTheDocumentItsStoreUploaded) {
  inProcessorWorld([](ProcessorWorld& world) {
    ScriptedHTTPServer store({serverInfo(), ScriptedHTTPServer::kEmptyOK, kNoDocumentInformation, ok(kTwoLayouts),
                              ok(kPDF), ok("page 2 of Web"), ScriptedHTTPServer::kEmptyOK});
    ScriptedHTTPServer other({});
    {
      const std::vector<CInterfacePtr<IAssetAccess>> layouts =
          world.storeItems(world.file(world.source("Catalog.qxd")), store);
      ASSERT_EQ(2u, layouts.size());
      const std::vector<CInterfacePtr<IAssetAccess>> pages = world.storeItems(layouts[1], store);
      ASSERT_EQ(2u, pages.size());
      const struct {
        IAssetAccess* item;
        const char* name;
        std::string bytes;
      } cases[] = {{layouts[1], "Web of Catalog.pdf", kPDF},
                   {pages[1], "Page 2 of Web of Catalog.pdf", "page 2 of Web"}};
      for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CInterfacePtr<IAssetAccess> result;
        ASSERT_EQ(kcomSuccess, world.convert(c.item, "DDSServer=" + address(other), &result)) << takeError();
        EXPECT_EQ(c.name, nameOf(result));
        EXPECT_EQ(c.bytes, TestFolder::read(world.out(c.name)));
      }
    }
    EXPECT_EQ(0u, requestLines(other).size());
    const std::vector<std::string> lines = requestLines(store);
    const std::string name = uploadedName(lines);
    ASSERT_EQ(7u, lines.size());
    EXPECT_EQ("GET /pdf/" + name + "?layout=2&" + kDefaultQuery + " HTTP/1.0", lines[4]);
    EXPECT_EQ("GET /pdf/" + name + "?layout=2&page=2&" + kDefaultQuery + " HTTP/1.0", lines[5]);
    EXPECT_EQ("POST /delete/" + name + " HTTP/1.1", lines[6]);
  });
}

// When the store's document cannot render a page, the project file the
// page was made from is uploaded to the parameters' server for this
// conversion, unless that is the store's server itself.
TEST(QuarkDDSProcessor, AStoreItemFallsBackToTheParametersServer) {
  inProcessorWorld([](ProcessorWorld& world) {
    const struct {
      bool sameServer;
      tResultCode outcome;
    } cases[] = {{false, kcomSuccess}, {true, kcomFailure}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.sameServer ? "the store's server" : "another server");
      fs::remove_all(world.out());
      fs::create_directories(world.out());
      ScriptedHTTPServer store({serverInfo(), ScriptedHTTPServer::kEmptyOK, kNoDocumentInformation, ok(kTwoLayouts),
                                kNoOutput, ScriptedHTTPServer::kEmptyOK});
      ScriptedHTTPServer other(c.sameServer ? std::vector<std::string>{} : uploadAndOutput(ok(kPDF)));
      {
        const std::vector<CInterfacePtr<IAssetAccess>> layouts =
            world.storeItems(world.file(world.source("Catalog.qxd")), store);
        ASSERT_EQ(2u, layouts.size());
        const std::vector<CInterfacePtr<IAssetAccess>> pages = world.storeItems(layouts[1], store);
        ASSERT_EQ(2u, pages.size());
        uerResetError();
        CInterfacePtr<IAssetAccess> result;
        EXPECT_EQ(c.outcome, world.convert(pages[1], "DDSServer=" + address(c.sameServer ? store : other), &result));
        if (c.sameServer) {
          EXPECT_EQ(10021u, takeError());
          EXPECT_EQ(std::set<std::string>{}, tree(world.out()));
        } else {
          EXPECT_EQ(std::set<std::string>{"Page 2 of Web of Catalog.pdf"}, tree(world.out()));
          EXPECT_EQ(kPDF, TestFolder::read(world.out("Page 2 of Web of Catalog.pdf")));
        }
      }
      EXPECT_EQ(6u, requestLines(store).size());
      const std::vector<std::string> lines = requestLines(other);
      if (c.sameServer) continue;
      ASSERT_EQ(4u, lines.size());
      EXPECT_EQ("GET /pdf/" + uploadedName(lines) + "?layout=2&page=2&" + kDefaultQuery + " HTTP/1.0", lines[2]);
      EXPECT_NE(std::string::npos, other.requests().at(1).find("\r\n\r\n" + kProject)) << "the project file went up";
    }
  });
}

// Every failing run leaves the destination empty: what is no project,
// missing parameters, no server, one that cannot render or answers with an
// error page, and the errors each records.
TEST(QuarkDDSProcessor, AFailedConversionLeavesNothingInTheDestination) {
  inProcessorWorld([](ProcessorWorld& world) {
    const struct {
      const char* what;
      std::string bytes;
      bool withServer;
      std::vector<std::string> replies;
      const char* parameters;
      unsigned error;
      size_t requests;
    } cases[] = {
        {"not a project", "plain text, no QuarkXPress header", true, {}, "", 51012, 0},
        {"no parameters", kProject, true, {}, "", 0, 0},
        {"no server named", kProject, false, {}, "Format=PDF", 0, 0},
        {"an unterminated value", kProject, true, {}, "DDSServer=\"127.0.0.1", 51012, 0},
        {"the server cannot render", kProject, true, uploadAndOutput(kNoOutput), "", 10021, 4},
        {"the server answers with an error page",
         kProject,
         true,
         uploadAndOutput("HTTP/1.1 500 Internal Server Error\r\nContent-Type: text/html\r\nContent-Length: 25\r\n\r\n"
                         "<html>render fault</html>"),
         "",
         10021,
         4},
        {"the upload is refused",
         kProject,
         true,
         {serverInfo(), "HTTP/1.0 500 Error #3 - full\r\nContent-Length: 0\r\n\r\n", ScriptedHTTPServer::kEmptyOK},
         "",
         10021,
         3},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      ScriptedHTTPServer server(c.replies);
      std::string parameters = c.parameters;
      if (c.withServer && !c.replies.empty()) parameters = "DDSServer=" + address(server);
      uerResetError();
      CInterfacePtr<IAssetAccess> result;
      EXPECT_EQ(kcomFailure, world.convert(world.file(world.source("Project.qxp", c.bytes)), parameters, &result));
      EXPECT_FALSE(result);
      EXPECT_EQ(c.error, takeError());
      EXPECT_EQ(std::set<std::string>{}, tree(world.out()));
      EXPECT_EQ(c.requests, requestLines(server).size());
    }
  });
}

// Without an options pack the defaults name no server, so a project file
// cannot be rendered and nothing is asked of any server.
TEST(QuarkDDSProcessor, WithoutAnOptionsPackNoServerIsNamed) {
  inProcessorWorld([](ProcessorWorld& world) {
    CInterfacePtr<IAssetProcessor> processor = world.as<IAssetProcessor>(IID_IAssetProcessor);
    CInterfacePtr<IAssetAccess> result;
    int done = 0;
    EXPECT_EQ(kcomFailure, processor->processAsset(world.file(world.source("Flyer.qxp")), nullptr, nullptr, 0,
                                                   world.file("out"), 0, &done, &result));
    EXPECT_EQ(0, done);
    EXPECT_FALSE(result);
    EXPECT_EQ(std::set<std::string>{}, tree(world.out()));
  });
}

// The destination is PDF whatever the parameters; the name follows the
// source's.
TEST(QuarkDDSProcessor, DestinationNamesAndOtherAnswers) {
  inProcessorWorld([](ProcessorWorld& world) {
    CInterfacePtr<IAssetConvert4> info = world.as<IAssetConvert4>(IID_IAssetConvert4);
    ASSERT_TRUE(info);
    const struct {
      const char* source;
      const char* name;
    } cases[] = {
        {"Brochure.qxp", "Brochure.pdf"},
        {"Brochure.QXD", "Brochure.pdf"},
        {"Brochure.qXp", "Brochure.pdf"},
        {"Brochure", "Brochure.pdf"},
        {"Brochure.", "Brochure.pdf"},
        {"Brochure.qxpx", "Brochure.qxpx.pdf"},
        {"qxd", "qxd.pdf"},
        {"Old.qxt", "Old.qxt.pdf"},
        {"", ".pdf"},
    };
    unsigned short* parameters = nullptr;
    ASSERT_EQ(1, CXString("Format=EPS").getNewUString(&parameters));
    for (const auto& c : cases) {
      SCOPED_TRACE(c.source);
      unsigned short* source = nullptr;
      ASSERT_EQ(1, CXString(c.source).getNewUString(&source));
      unsigned short *name = nullptr, *extension = nullptr, *type = nullptr, *creator = nullptr;
      ASSERT_EQ(kcomSuccess, info->getDestinationInfoByName(source, parameters, &name, &extension, &type, &creator));
      EXPECT_EQ(c.name, CXString(name).getUTF8String());
      EXPECT_EQ("pdf", CXString(extension).getUTF8String());
      EXPECT_EQ("PDF ", CXString(type).getUTF8String());
      EXPECT_EQ("CARO", CXString(creator).getUTF8String());
      for (unsigned short* text : {name, extension, type, creator}) uStringDispose(text);
      EXPECT_EQ(kcomFailure, info->getDestinationInfoByName(source, parameters, &name, &extension, &type, nullptr));
      uStringDispose(source);
    }
    unsigned short *name = nullptr, *extension = nullptr, *type = nullptr, *creator = nullptr;
    ASSERT_EQ(kcomSuccess, info->getDestinationInfo(world.file(world.source("Annual.qxd")), parameters, &name,
                                                    &extension, &type, &creator));
    EXPECT_EQ("Annual.pdf", CXString(name).getUTF8String());
    for (unsigned short* text : {name, extension, type, creator}) uStringDispose(text);
    uStringDispose(parameters);

    unsigned short* uiName = nullptr;
    ASSERT_EQ(kcomSuccess, world.module->getUIName(0, &uiName));
    EXPECT_EQ("QuarkXPress Document Server", CXString(uiName).getUTF8String());
    uStringDispose(uiName);
    unsigned version = 0;
    EXPECT_EQ(kcomSuccess, world.module->getVersion(&version));
    EXPECT_EQ(1u, version);
    EXPECT_EQ(1, world.module->hasSetup());
    EXPECT_EQ(kcomNotImplemented, world.module->showSetupDialog(nullptr));
    EXPECT_EQ(kcomSuccess, world.module->showAboutDialog());
    CInterfacePtr<IAssetConvert3> settings = world.as<IAssetConvert3>(IID_IAssetConvert3);
    unsigned short* text = nullptr;
    EXPECT_EQ(kcomFailure, settings->getParameters(&text));
    EXPECT_EQ(nullptr, text);
    CInterfacePtr<IParametersDialog> dialog = world.as<IParametersDialog>(IID_IParametersDialog);
    int has = 1;
    EXPECT_EQ(kcomSuccess, dialog->hasParametersDialog(&has));
    EXPECT_EQ(0, has);
    EXPECT_EQ(kcomNotImplemented, dialog->showParametersDialog(nullptr, nullptr));
    CInterfacePtr<IAssetProcessor> processor = world.as<IAssetProcessor>(IID_IAssetProcessor);
    int needs = 0;
    EXPECT_EQ(kcomSuccess, processor->needsAssetAccess(&needs));
    EXPECT_EQ(1, needs);
  });
}
