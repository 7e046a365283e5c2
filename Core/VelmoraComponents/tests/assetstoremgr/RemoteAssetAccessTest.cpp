// Remote asset access: the server half over the reference stores' accesses
// and the proxy that talks to it through a loopback target
// (LoopbackTarget.h): the creation pack, the answers given without a
// message, the container, host and related assets, the restricted
// folders, previews, the peer's going and the server objects' own rules.

#include "AssetObjTestSupport.h"
#include "IPixmap.h"
#include "IRemoteAssetAccess.h"
#include "LoopbackTarget.h"
#include "assetstoremgr/AssetAccessClient.h"
#include "assetstoremgr/AssetAccessServer.h"
#include "utlMacTypes.h"

namespace {

// A missing key, and a failed getString, both give empty text, so a comparison with the expected
// text fails instead of the helper. The key is looked up first because asking for an absent one is
// an expected case here, not an error to report.
CXString textOf(IPack* pack, u32 key) {
  CXString text;
  CuerSilentScope silent;
  if (packHasKey(pack, key)) pack->getString(key, &text);
  return text;
}

// Takes ownership of the string: the text is copied first and the units are disposed of after, so
// the caller must not use the pointer again. A null pointer gives "(none)", which cannot be
// mistaken for an empty name.
std::string utf8(unsigned short* text) {
  const std::string made = text ? CXString(text).getUTF8String() : "(none)";
  if (text) uStringDispose(text);
  return made;
}


class RemoteAssetAccessTest : public AssetObjTest {
 protected:
  // The server of `access` for the manager, with its creation pack and a
  // loopback target to it.
  struct tServed {
    CInterfacePtr<IPack> creationPack;
    CInterfacePtr<ITarget> target;
    // Borrowed from target, which holds the reference; use it only while this struct or another
    // holder keeps the target alive. It is null when the server offered no message sink.
    LoopbackTarget* wire = nullptr;

    // Each call makes a new proxy over the same pack and target. Tests also call this on a
    // temporary tServed and go on using the proxy, so the proxy has to hold its own references to
    // what it needs later. The creation function answers 1 for success, unlike the interface
    // methods, which answer 0.
    CInterfacePtr<IAssetAccess> proxy() {
      CInterfacePtr<IAssetAccess> made;
      EXPECT_EQ(1, CAssetAccessClient::newObject(nullptr, creationPack, target, &made));
      return made;
    }
  };

  // Wires the two halves together in one process: the server object yields the creation pack and a
  // sink, and the loopback target carries a proxy's messages to that sink. After the return only
  // the target refers to the sink, so dropping the tServed and its proxies also releases the
  // server.
  static tServed serve(tAssets& assets, IAssetAccess* access, int deleteWhenReleased = 0) {
    tServed served;
    CInterfacePtr<IUnknown> sink;
    EXPECT_EQ(
        1, CAssetAccessServer::createInstance(access, deleteWhenReleased, assets.manager, &served.creationPack, &sink));
    CInterfacePtr<IMessageSink> messages;
    if (interfaceOf(sink, IID_IMessageSink, &messages)) served.target = LoopbackTarget::to(messages);
    served.wire = static_cast<LoopbackTarget*>(static_cast<ITarget*>(served.target));
    return served;
  }
};

// The expected key lists are exact and ordered, so a key added, dropped or moved by the server
// fails here.
TEST_F(RemoteAssetAccessTest, TheCreationPackCarriesWhatTheAccessGives) {
  withAssets({}, [](tAssets& assets) {
    const std::string doc = (assets.folder / "doc.pdf").string();
    tServed file = serve(assets, assets.file(doc));
    EXPECT_EQ("cDat mDat NmEx NmCt hDSt ARef", keyTextOf(file.creationPack));
    EXPECT_EQ("doc.pdf", textOf(file.creationPack, "NmCt"_4cc).getUTF8String());
    CInterfacePtr<IPack> reference;
    ASSERT_EQ(0, file.creationPack->getPack("ARef"_4cc, &reference));
    CInterfacePtr<IAsset> asset = assets.newAsset();
    ASSERT_EQ(0, asset->setAccess(assets.file(doc)));
    // The reference in the pack has to equal the pack an asset saves when it is given an access of
    // the same path; the two are built independently and compared as text.
    EXPECT_EQ(describe(savedPack(asset)), describe(reference));

    tServed page = serve(assets, assets.page(doc, 2));
    // Compared with the file's list, NmEx is gone and AInA has come in: a page's name, such as
    // "page 2", has no extension, and AInA marks an asset that lies inside another.
    EXPECT_EQ("cDat mDat NmCt hDSt AInA ARef", keyTextOf(page.creationPack));

    // An access in memory gives its Macintosh codes.
    CXString name("memory.jpg"), type("JPEG"), creator("8BIM");
    unsigned short *nameUnits = nullptr, *typeUnits = nullptr, *creatorUnits = nullptr;
    ASSERT_TRUE(name.getNewUString(&nameUnits) && type.getNewUString(&typeUnits) &&
                creator.getNewUString(&creatorUnits));
    CInterfacePtr<IAssetAccess> memory;
    ASSERT_EQ(0, assets.manager->createTempAssetAccessFromData(&nameUnits, newStream(), nullptr, &typeUnits,
                                                               &creatorUnits, nullptr, nullptr, nullptr, &memory));
    tServed inMemory = serve(assets, memory);
    EXPECT_EQ("JPEG", textOf(inMemory.creationPack, "McFT"_4cc).getUTF8String());
    EXPECT_EQ("8BIM", textOf(inMemory.creationPack, "McFC"_4cc).getUTF8String());
    // The strings were passed by address, so the pointers are read again after the call and only
    // those that are still set are freed.
    for (unsigned short* units : {nameUnits, typeUnits, creatorUnits})
      if (units) uStringDispose(units);
    takeError();
  });
}

TEST_F(RemoteAssetAccessTest, TheProxyAnswersFromItsCreationPackWithoutAMessage) {
  withAssets({}, [](tAssets& assets) {
    const std::string doc = (assets.folder / "doc.pdf").string();
    // This extension is chosen to have no entry in the table, for the fallback checked further
    // down.
    std::ofstream(assets.folder / "notes.zzq") << "z";
    CInterfacePtr<IAssetAccess> local = assets.file(doc);
    tServed served = serve(assets, local);
    CInterfacePtr<IAssetAccess> proxy = served.proxy();
    unsigned short* text = nullptr;
    ASSERT_EQ(0, proxy->getNameInContainer(&text));
    EXPECT_EQ("doc.pdf", utf8(text));
    ASSERT_EQ(0, proxy->getFileNameExtension(&text));
    EXPECT_EQ("pdf", utf8(text));
    // The proxy's and the local dates start from different values, so a call that succeeds without
    // writing its results cannot make the comparisons below pass.
    unsigned created = 0, modified = 0, localCreated = 1, localModified = 1;
    ASSERT_EQ(0, proxy->getAssetDates(&created, &modified));
    ASSERT_EQ(0, local->getAssetDates(&localCreated, &localModified));
    EXPECT_EQ(localCreated, created);
    EXPECT_EQ(localModified, modified);
    EXPECT_EQ(0, proxy->hasDataStream());
    CInterfacePtr<IAssetAccess2> second;
    ASSERT_EQ(0, proxy->QueryInterface(IID_IAssetAccess2, reinterpret_cast<void**>(&second)));
    ASSERT_EQ(0, second->getAssetOriginalName(&text));
    EXPECT_EQ("doc.pdf", utf8(text));

    // Macintosh codes from the extension table, else "????".
    CXString tableType, tableCreator;
    // The expected codes are read from the same table the proxy is to use, so the test holds
    // whatever the table says about "pdf", an empty entry included.
    utlGetMacTypeAndCreator(CXString(), CXString("pdf"), &tableType, &tableCreator);
    unsigned short *type = nullptr, *creator = nullptr;
    ASSERT_EQ(0, proxy->getMacFileInfo(&type, &creator));
    EXPECT_EQ(tableType.isEmpty() ? "????" : tableType.getUTF8String(), utf8(type));
    EXPECT_EQ(tableCreator.isEmpty() ? "????" : tableCreator.getUTF8String(), utf8(creator));
    // The tServed made here ends with this statement while its proxy is used below; the codes
    // still have to come from the pack alone.
    CInterfacePtr<IAssetAccess> unknown = serve(assets, assets.file((assets.folder / "notes.zzq").string())).proxy();
    ASSERT_EQ(0, unknown->getMacFileInfo(&type, &creator));
    EXPECT_EQ("????", utf8(type));
    EXPECT_EQ("????", utf8(creator));

    CInterfacePtr<IAssetAccessInAsset> inAsset;
    // The interface depends on what is served: a plain file has no host, so its proxy refuses it,
    // while the page's proxy in the next test grants it.
    EXPECT_EQ(kcomNoInterface, proxy->QueryInterface(IID_IAssetAccessInAsset, reinterpret_cast<void**>(&inAsset)));
    // Covers all the calls made on this proxy above at once: one message sent by any of them would
    // have been recorded on the wire.
    EXPECT_TRUE(served.wire->take().empty());
  });
}

TEST_F(RemoteAssetAccessTest, TheServerHandsOutTheHostContainerAndRelatedAssetsAsServersOfTheirOwn) {
  withAssets({}, [](tAssets& assets) {
    const std::string doc = (assets.folder / "doc.pdf").string();
    std::ofstream(assets.folder / "doc.xmp") << "<x/>";
    tServed page = serve(assets, assets.page(doc, 2));
    CInterfacePtr<IAssetAccess> pageProxy = page.proxy();
    CInterfacePtr<IAssetAccessInAsset> inAsset;
    ASSERT_EQ(0, pageProxy->QueryInterface(IID_IAssetAccessInAsset, reinterpret_cast<void**>(&inAsset)));
    CInterfacePtr<IAssetAccess> host;
    ASSERT_EQ(0, inAsset->getHostAssetAccess(&host));
    EXPECT_EQ("doc.pdf", nameOf(host));
    // Exactly one message went out for the host. take() also empties the record, so the later
    // check on this wire sees only what was sent after this point.
    EXPECT_EQ(std::vector<unsigned>{"gHst"_4cc}, page.wire->take());

    CInterfacePtr<IAssetAccess> related, none, container, top;
    unsigned short* xmp = nullptr;
    unsigned short* missing = nullptr;
    ASSERT_TRUE(CXString("doc.xmp").getNewUString(&xmp) && CXString("doc.tif").getNewUString(&missing));
    EXPECT_EQ(0, host->findRelatedAssetByName(NULL_GUID, xmp, nullptr, &related));
    EXPECT_EQ("doc.xmp", nameOf(related));
    // A sibling that does not exist is answered with this code rather than with kcomFailure.
    EXPECT_EQ(kcomNotImplemented, host->findRelatedAssetByName(NULL_GUID, missing, nullptr, &none));
    uStringDispose(xmp);
    uStringDispose(missing);
    ASSERT_EQ(0, host->getContainer(&container));
    EXPECT_EQ(assets.folder.filename().string(), nameOf(container));
    // The root folder has no container. The answer is 1 with a null object, a success code that
    // says there is nothing to give, so a caller must test the pointer as well as the code.
    EXPECT_EQ(1, serve(assets, assets.file("/")).proxy()->getContainer(&top));
    EXPECT_FALSE(top);

    // A stream of the served access is a remote data stream over the
    // access's own; an access without streams has none to give.
    CInterfacePtr<IDataStream> data = newStream(), stream;
    ASSERT_EQ(0, data->write("%PDF", 4));
    CXString name("memory.pdf");
    unsigned short* nameUnits = nullptr;
    ASSERT_TRUE(name.getNewUString(&nameUnits));
    CInterfacePtr<IAssetAccess> memory;
    ASSERT_EQ(0, assets.manager->createTempAssetAccessFromData(&nameUnits, data, nullptr, nullptr, nullptr, nullptr,
                                                               nullptr, nullptr, &memory));
    uStringDispose(nameUnits);
    ASSERT_EQ(0, serve(assets, memory).proxy()->getDataStream(0, &stream)) << takeError();
    // One byte more than is read and zeroed, so the four bytes end in a null for the string
    // comparison.
    char bytes[5] = {};
    u64 size = 0;
    ASSERT_EQ(0, stream->getSize(&size));
    EXPECT_EQ(4u, size);
    // Reading begins at the first byte although the local stream was last used for writing, so the
    // position left by the write must not show through.
    ASSERT_EQ(0, stream->read(bytes, 4));
    EXPECT_STREQ("%PDF", bytes);
    stream = nullptr;
    EXPECT_EQ(kcomFailure, host->getDataStream(0, &stream));
    // Clears the error that the refused stream left behind; otherwise the check for 0 after the
    // preview request would read it.
    takeError();
    // A preview of no pixmap kind is not even asked for (one of a pixmap
    // kind is rendered by a worker of the server's pool).
    CInterfacePtr<IRemoteAssetAccess> remote;
    ASSERT_EQ(0, pageProxy->QueryInterface(IID_IRemoteAssetAccess, reinterpret_cast<void**>(&remote)));
    CInterfacePtr<IUnknown> preview;
    EXPECT_EQ(kcomFailure, remote->getRemotePreview(IID_IAssetAccess, &preview));
    EXPECT_EQ(0u, takeError());
    EXPECT_TRUE(page.wire->take().empty());

    // Once the peer has gone only the cached answers are left.
    CInterfacePtr<IMessageSink> sink;
    // The proxy is itself a message sink. This is the channel through which the connection tells
    // it that the other side has gone, so the test can play that event by calling it directly.
    ASSERT_EQ(0, pageProxy->QueryInterface(IID_IMessageSink, reinterpret_cast<void**>(&sink)));
    EXPECT_EQ(0, sink->handleMessage(nullptr, kmsgPeerGone, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ("page 2", nameOf(pageProxy));
    // The container is not in the creation pack and would need a message, which can no longer be
    // sent; the name just above comes from the pack.
    EXPECT_EQ(kcomFailure, pageProxy->getContainer(&container));
    takeError();
  });
}

TEST_F(RemoteAssetAccessTest, AServerHandsOutNoContainerHostOrRelatedAssetOutsideItsFolders) {
  withAssets({}, [](tAssets& assets) {
    const fs::path& root = assets.folder;
    fs::create_directory(root / "Assets");
    std::ofstream(root / "Assets" / "a.jpg") << "x";
    std::ofstream(root / "Assets" / "b.jpg") << "x";
    std::ofstream(root / "outside.jpg") << "x";
    // The restriction is tested as a server product, with both the switch and the folder list set
    // before any access is served.
    setServerProduct(true);
    CPrefs prefs;
    CInterfacePtr<IPack> folders;
    ASSERT_EQ(0, createListPackInstance(&folders));
    folders->appendString(CXString((root / "Assets").string().c_str()));
    ASSERT_EQ(1, prefs.setPrefBool(kRestrictAssetFoldersKey, 1));
    ASSERT_EQ(1, prefs.setPrefPack(kprefRestrictedAssetFoldersKey, folders));

    CInterfacePtr<IAssetAccess> inside = serve(assets, assets.file((root / "Assets" / "a.jpg").string())).proxy();
    CInterfacePtr<IAssetAccess> folder, above, related;
    // The listed folder itself may still be handed out; its parent may not. From a.jpg one step up
    // gives "Assets", and the next step fails with error 27.
    ASSERT_EQ(0, inside->getContainer(&folder));
    EXPECT_EQ("Assets", nameOf(folder));
    EXPECT_EQ(kcomFailure, folder->getContainer(&above));
    EXPECT_EQ(27u, takeError());
    unsigned short* name = nullptr;
    // The name climbs out of the permitted folder and the file it reaches does exist, so the
    // failure comes from the folder rule and not from a missing file.
    ASSERT_TRUE(CXString("../outside.jpg").getNewUString(&name));
    EXPECT_EQ(kcomFailure, inside->findRelatedAssetByName(NULL_GUID, name, nullptr, &related));
    EXPECT_EQ(27u, takeError());
    uStringDispose(name);
    // The page is served although its file lies outside the folders; the rule is applied when the
    // host is asked for.
    CInterfacePtr<IAssetAccess> page = serve(assets, assets.page((root / "outside.jpg").string(), 1)).proxy();
    CInterfacePtr<IAssetAccessInAsset> inAsset;
    CInterfacePtr<IAssetAccess> host;
    ASSERT_EQ(0, page->QueryInterface(IID_IAssetAccessInAsset, reinterpret_cast<void**>(&inAsset)));
    EXPECT_EQ(kcomFailure, inAsset->getHostAssetAccess(&host));
    EXPECT_EQ(27u, takeError());
  });
}

TEST_F(RemoteAssetAccessTest, AServerDeletesItsTemporaryAssetOnlyWhenToldAndNeedsAnAccess) {
  withAssets({}, [](tAssets& assets) {
    for (int deleteWhenReleased : {0, 1}) {
      const fs::path result = assets.folder / ("result" + std::to_string(deleteWhenReleased));
      std::ofstream(result) << "r";
      // The result is not kept, so server, pack and target are all released at the end of this
      // statement. The next line can therefore check the disk at once: "result0" must still exist
      // and "result1" must be gone.
      serve(assets, assets.file(result.string()), deleteWhenReleased);
      EXPECT_EQ(!deleteWhenReleased, fs::exists(result)) << deleteWhenReleased;
    }

    CInterfacePtr<IMessageSink> empty;
    // Made directly, without createInstance, to get a server that has no access. The new object
    // carries one reference of its own; the query adds the one held by empty, and the release
    // gives up the first, which leaves empty as the sole owner.
    CAssetAccessServer* const made = new CAssetAccessServer;
    ASSERT_EQ(0, made->ExternalQueryInterface(IID_IMessageSink, reinterpret_cast<void**>(&empty)));
    made->ExternalRelease();
    // These requests all need the access, so each fails with error 6 instead of using a null
    // pointer. Reply and object are made anew per round, so nothing carries over.
    for (u32 code : {"OStr"_4cc, "gCon"_4cc, "gHst"_4cc, "fNam"_4cc, "gRPv"_4cc}) {
      CInterfacePtr<IPack> reply;
      CInterfacePtr<IUnknown> object;
      EXPECT_EQ(kcomFailure, empty->handleMessage(nullptr, code, nullptr, nullptr, &reply, &object));
      EXPECT_EQ(6u, takeError());
    }
    CInterfacePtr<IPack> reply;
    CInterfacePtr<IUnknown> object;
    // An unknown code and the peer's going need no access and are answered with 0 even here.
    EXPECT_EQ(0, empty->handleMessage(nullptr, "what"_4cc, nullptr, nullptr, &reply, &object));
    EXPECT_EQ(0, empty->handleMessage(nullptr, kmsgPeerGone, nullptr, nullptr, &reply, &object));
  });
}

}  // namespace
