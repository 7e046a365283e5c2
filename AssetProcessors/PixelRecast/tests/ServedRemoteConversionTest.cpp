// Remote conversion between two processes on loopback: the project's
// catalog server serves a private copy of the application folder (its
// asset-store manager with the converter among its modules) and a catalog
// into which the tool cataloged a JPEG of a folder of the copy; a client
// program's class library, logged in to the server, reads the record's
// asset reference, lists the server in its asset-store manager and has the
// server's converter convert the file through the client half of remote
// conversion.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "CAppEnv.h"
#include "CItem.h"
#include "CStdArray.h"
#include "CVelmoraSession.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "FreeLoopbackPort.h"
#include "IAssetStoreMgr.h"
#include "IPack.h"
#include "IRemoteModule.h"
#include "ImageFileReaders.h"
#include "PixelRecastTestSupport.h"
#include "RecordInformation.h"
#include "RemoteConversion.h"
#include "ServedClient.h"
#include "ServedInstance.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"

namespace {

constexpr unsigned kWidth = 64, kHeight = 48;
constexpr char kCaption[] = "Pier at low tide";

// The served copy with one sample of kWidth x kHeight cataloged by the
// tool from a folder of the copy, which only the server's machine reaches
// by its path.
struct tServedPhoto {
  tServedPhoto() {
    if (!instance.serving()) return;
    const std::string folder = instance.root() + "/Assets";
    const tToolRun written = instance.runProgram(
        "VelmoraSampleImages", {folder, "1", std::to_string(kWidth) + "x" + std::to_string(kHeight)});
    EXPECT_EQ(0, written.status) << written.err;
    std::ifstream manifest(folder + "/manifest.tsv");
    std::string line;
    std::getline(manifest, line);
    file = folder + "/" + line.substr(0, line.find('\t'));
    cataloged = instance.runTool({"-catalog", file});
    id = addedRecordID(cataloged);
  }

  const ServedInstance instance;
  std::string file;
  tToolRun cataloged;  // the sample's cataloging, which a failing case shows
  int id = -1;
};

// A served copy whose converter cannot read the sample: its JPEG filter is
// taken out before the server starts.
void withoutTheJPEGFilter(const std::string& root) {
  std::error_code error;
  EXPECT_TRUE(std::filesystem::remove(root + "/lib/Filters/JpegImport.so", error)) << error.message();
}

// A list pack of the asset-store managers at `addresses`, as a worker is
// handed its server's list.
CInterfacePtr<IPack> serverList(const std::vector<std::string>& addresses) {
  CInterfacePtr<IPack> list;
  EXPECT_EQ(kcomSuccess, createListPackInstance(&list));
  for (const std::string& address : addresses) {
    CInterfacePtr<IPack> entry;
    EXPECT_EQ(kcomSuccess, createRecPackInstance(&entry));
    EXPECT_EQ(kcomSuccess, entry->putString("Addr"_4cc, CXString(address.c_str())));
    EXPECT_EQ(kcomSuccess, entry->putString("AAdr"_4cc, CXString(address.c_str())));
    EXPECT_EQ(kcomSuccess, entry->putBool("Locl"_4cc, 0));
    EXPECT_EQ(kcomSuccess, list->appendPack(entry));
  }
  return list;
}

// The client's side, inside `withRecord`: the record's asset reference
// as the server holds it, with a caption of the client's, and the
// session's asset-store manager as the remote modules that name and reach
// servers.
class ServedClientSide {
 public:
  ServedClientSide(CVelmoraSession* session, CItem* item) {
    CStdArray<unsigned char> reference;
    EXPECT_EQ(1, item->getBinaryValue(g_fidAssetReference, &reference)) << takeError();
    EXPECT_LT(0u, reference.count);
    EXPECT_EQ(kcomSuccess,
              record.setFieldBinaryValue(g_fidAssetReference, reference.elements, int(reference.count)));
    const CXString caption(kCaption);
    EXPECT_EQ(kcomSuccess, record.setFieldStringValue(
                               g_fidCaption, const_cast<unsigned short*>(caption.getUCharPtrReadOnlyTerminated())));
    EXPECT_EQ(1, session->getDefaultDefaultAppEnv(&m_env)) << takeError();
    if (!m_env || !m_env->assetStoreMgr) return;
    m_env->assetStoreMgr->QueryInterface(IID_IRemoteModule, reinterpret_cast<void**>(&m_servers));
    m_env->assetStoreMgr->QueryInterface(IID_IRemoteModule4, reinterpret_cast<void**>(&m_opener));
  }

  bool ready() const { return m_servers && m_opener && !testing::Test::HasFailure(); }

  // The manager lists the servers at `addresses`, in that order.
  void listServers(const std::vector<std::string>& addresses) {
    EXPECT_EQ(kcomSuccess, m_env->assetStoreMgr->setRemoteAssetStoreListPack(serverList(addresses))) << takeError();
  }

  // The client half's conversion of the record into `output`.
  int convert(const char* parameters, IDataStream* output) {
    const tRemoteConversionHosts hosts = {m_env->assetStoreMgr, m_env->filterMgr, m_servers, m_opener};
    return callRemoteModule(hosts, &record, CXString(parameters), output);
  }

  CRecordInformation record{&g_fidAssetReference, &g_fidCaption};

 private:
  CInterfacePtr<CAppEnv> m_env;
  CInterfacePtr<IRemoteModule> m_servers;
  CInterfacePtr<IRemoteModule4> m_opener;
};

// Runs `body` in a client process over the served photo's client side.
void asServedClient(const tServedPhoto& served, const std::function<void(ServedClientSide&)>& body) {
  ASSERT_TRUE(served.instance.serving());
  ASSERT_LE(0, served.id) << served.cataloged.out << served.cataloged.err;
  asClient(
      [&] {
        withRecord(served.instance, served.id, [&](CVelmoraSession* session, CItem* item) {
          ServedClientSide client(session, item);
          ASSERT_TRUE(client.ready());
          body(client);
        });
      },
      served.instance.root());
}

// A loopback address at which nothing answers.
std::string deadAddress() { return "127.0.0.1:" + std::to_string(freeLoopbackPort()); }

}  // namespace

// The client asks the servers in turn: past a server that does not answer
// and one whose converter cannot read the file, the next converts the JPEG
// on its machine: a PNG of half the width, and a JPEG that carries the
// record's IPTC as the client's IPTC filter writes it. The error mode of
// the calling thread is as it was.
TEST(ServedRemoteConversion, TheServerConvertsAnAssetOfItsMachineForTheClient) {
  const tServedPhoto served;
  const ServedInstance blind(withoutTheJPEGFilter);
  ASSERT_TRUE(blind.serving());
  asServedClient(served, [&](ServedClientSide& client) {
    const tStreamRef output = memoryStream();
    client.listServers({blind.address()});
    EXPECT_EQ(0, client.convert("Format=PNG", output)) << "a server without the JPEG filter converts nothing";

    client.listServers({deadAddress(), blind.address(), served.instance.address()});
    const int mode = uerGetMode();
    uerResetError();
    ASSERT_EQ(1, client.convert("Format=PNG Width=50%", output)) << served.instance.serverOutput();
    EXPECT_EQ(mode, uerGetMode());
    EXPECT_EQ(0u, takeError());
    const tPNGFile png = readPNG(streamBytes(output));
    ASSERT_TRUE(png.read);
    EXPECT_EQ(kWidth / 2, png.width);
    EXPECT_EQ(kHeight, png.height) << "a height not given stays at 100 percent";

    ASSERT_EQ(1, client.convert("Format=JPEG StoreIPTC=1", output));
    const std::string jpeg = streamBytes(output);
    const tJPEGFile read = readJPEG(jpeg);
    ASSERT_TRUE(read.read);
    EXPECT_EQ(kWidth, read.width);
    EXPECT_NE(std::string::npos, jpeg.find(kCaption));
  });
}

// When no server gives a reply with bytes, the client fails and leaves
// the output and the thread's error mode as they were: a server that does
// not answer, and the real server once the file is gone from its folder.
TEST(ServedRemoteConversion, TheClientFailsWhenNoServerConverts) {
  const tServedPhoto served;
  std::error_code error;
  asServedClient(served, [&](ServedClientSide& client) {
    const tStreamRef output = memoryStream();
    ASSERT_EQ(kcomSuccess, output->write("old bytes", 9));
    const int mode = uerGetMode();
    client.listServers({deadAddress()});
    EXPECT_EQ(0, client.convert("Format=PNG", output));
    EXPECT_EQ(mode, uerGetMode());

    std::filesystem::rename(served.file, served.file + ".away", error);
    ASSERT_FALSE(error) << error.message();
    client.listServers({served.instance.address()});
    EXPECT_EQ(0, client.convert("Format=PNG", output));
    EXPECT_EQ(mode, uerGetMode());
    EXPECT_EQ("old bytes", streamBytes(output));

    std::filesystem::rename(served.file + ".away", served.file, error);
    ASSERT_FALSE(error) << error.message();
    EXPECT_EQ(1, client.convert("Format=PNG", output)) << "the server goes on serving";
  });
}
