// Vault accesses made through the plug-in: their containers and names,
// members found and made, shared read streams, and content copied in from
// real files and folders of the POSIX file store.

#include <gtest/gtest.h>

#include "VaultAccessErrors.h"
#include "VaultAssetAccess.h"
#include "VaultStoreFixture.h"

namespace vault_test {
namespace {

class VaultAssetAccessTest : public VaultStoreTest {};

TEST_F(VaultAssetAccessTest, ContainersClimbFoldersToTheExclusiveSubFolder) {
  tAccess deep = vault("", "A/B", "E");
  EXPECT_EQ("B", nameOf(deep));
  tAccess up;
  ASSERT_EQ(kcomSuccess, deep->getContainer(&up));
  EXPECT_EQ("A", subDirOf(up));
  EXPECT_EQ("A", nameOf(up));
  tAccess top;
  ASSERT_EQ(kcomSuccess, up->getContainer(&top));
  EXPECT_EQ("", subDirOf(top));
  EXPECT_EQ("E", nameOf(top)) << "the exclusive sub-folder level is named by it";
  tAccess none;
  EXPECT_EQ(1, top->getContainer(&none));
  EXPECT_FALSE(none);
  EXPECT_EQ(1, vault()->getContainer(&none)) << "nor has the vault root one";
  EXPECT_EQ(kcomFailure, part<IAssetAccess4>(vault(), IID_IAssetAccess4)->getExternalMetadataContainer(&none));

  // A full path given as the sub-folder is split at its first separator.
  tAccess split = vault("", "A/B");
  unsigned short* exclusive = nullptr;
  part<IVault_StoreAssetAcces4>(split, IID_IVault_StoreAssetAcces4)->getExclusiveSubDirName(&exclusive);
  EXPECT_EQ("A", takeText(exclusive));
  EXPECT_EQ("B", subDirOf(split));
}

TEST_F(VaultAssetAccessTest, ContainersOfFoldersInsideAContainerAssetClimbToIt) {
  folder.makeFolder("box");
  folder.makeFolder("box/x");
  folder.makeFolder("box/x/y");
  tAccess box = checkedIn(file("box"));
  ASSERT_TRUE(box);
  // No interface names a folder inside a container asset: the access class
  // linked into the test makes one, as the store's parser of a container
  // would.
  tVaultItemNames names;
  names.server = text("vault.example");
  names.user = text("anna");
  names.subDir = text(subDirOf(box));
  names.assetName = text(assetName(box));
  names.subAssetDir = text("x/y");
  tAccess inner;
  ASSERT_EQ(kcomSuccess, CVault_StoreAssetAccess::createAssetAccess(&remote, &options, names, 0, 0, &inner, 0));
  tAccess x, back;
  ASSERT_EQ(kcomSuccess, inner->getContainer(&x));
  ASSERT_EQ(kcomSuccess, x->getContainer(&back));
  int same = 0;
  ASSERT_EQ(kcomSuccess, back->isSameAsset(box, &same));
  EXPECT_EQ(1, same);
}

TEST_F(VaultAssetAccessTest, OnlyContainsMembersAreServedAndOnlyInContainers) {
  const std::string asset = storedAsset("plain.txt", "data");
  tAccess access = vault(asset);
  ASSERT_EQ(0, access->hasDataStream());
  const _GUID other = ID_AssetRelationMatchesOneAssignedCategory;
  tAccess made;
  tAccess missing = file("x");
  takeError();
  remote.clear();
  EXPECT_EQ(kcomNotImplemented, vault()->createRelatedAsset(other, 0, missing, &made));
  EXPECT_EQ(kcomNotImplemented, vault()->findRelatedAssetByName(other, units("x"), nullptr, &made));
  EXPECT_TRUE(remote.sent.empty());

  folder.writeFile("note.txt", "note");
  tAccess note = file("note.txt");
  EXPECT_EQ(kcomFailure, access->createRelatedAsset(ID_AssetRelationContains, 0, note, &made));
  EXPECT_EQ(u32(kvErrNoMembers), takeError());
  EXPECT_EQ(0, remote.count(kVaultCreateNewAsset));
}

TEST_F(VaultAssetAccessTest, AFileBecomesAnAssetWithItsNameDatesAndBytes) {
  folder.writeFile("photo.jpg", "JPEG bytes");
  tAccess source = file("photo.jpg");
  tAccess asset = checkedIn(source);
  ASSERT_TRUE(asset);
  EXPECT_EQ(0, asset->hasDataStream());
  EXPECT_EQ("JPEG bytes", data(asset));
  unsigned short* original = nullptr;
  ASSERT_EQ(kcomSuccess, part<IAssetAccess2>(asset, IID_IAssetAccess2)->getAssetOriginalName(&original));
  EXPECT_EQ("photo.jpg", takeText(original));
  unsigned short* extension = nullptr;
  ASSERT_EQ(kcomSuccess, asset->getFileNameExtension(&extension));
  EXPECT_EQ("jpg", takeText(extension));
  u32 created = 0, modified = 0, fileCreated = 0, fileModified = 0;
  ASSERT_EQ(kcomSuccess, asset->getAssetDates(&created, &modified));
  ASSERT_EQ(kcomSuccess, source->getAssetDates(&fileCreated, &fileModified));
  EXPECT_EQ(fileModified, modified);

  // It is found again by name in its folder, and is the same asset.
  tAccess found;
  ASSERT_EQ(kcomSuccess, vault("", subDirOf(asset))->findRelatedAssetByName(ID_AssetRelationContains,
                                                                            units(assetName(asset)), nullptr, &found));
  int same = 0;
  ASSERT_EQ(kcomSuccess, found->isSameAsset(asset, &same));
  EXPECT_EQ(1, same);
  ASSERT_EQ(kcomSuccess, asset->isSameAsset(source, &same));
  EXPECT_EQ(0, same) << "a file is no vault asset";
  EXPECT_EQ(kcomFailure, part<IAssetAccess4>(asset, IID_IAssetAccess4)->setAssetDates(1, 2));

  EXPECT_EQ(kcomFailure, vault()->findRelatedAssetByName(ID_AssetRelationContains, units("missing"), nullptr, &found));
  EXPECT_EQ(u32(kvErrAssetNotVerified), takeError());
}

TEST_F(VaultAssetAccessTest, AFolderBecomesAContainerAssetWithItsMembers) {
  folder.makeFolder("album");
  folder.makeFolder("album/inner");
  folder.writeFile("album/a.txt", "first");
  folder.writeFile("album/inner/b.txt", "second");
  folder.writeFile("album/inner/c.txt", "third");
  tAccess album = checkedIn(file("album"));
  ASSERT_TRUE(album);
  EXPECT_EQ(1, album->hasDataStream()) << "a container asset has no data of its own";

  tAccess a;
  ASSERT_EQ(kcomSuccess, album->findRelatedAssetByName(ID_AssetRelationContains, units("a.txt"), nullptr, &a));
  EXPECT_EQ("first", data(a));
  // The sub-folder is a folder inside the container asset, its files
  // members of that folder.
  CVaultClient names = client(assetName(album));
  names.setSubDirName(text(subDirOf(album)));
  names.setSubAssetDir(text("inner"));
  names.setSubAssetName(text("b.txt"));
  u64 size = 0;
  ASSERT_EQ(1, names.getAssetStreamSize(false, &size));
  EXPECT_EQ(6u, size);
  names.setSubAssetName(text("c.txt"));
  ASSERT_EQ(1, names.getAssetStreamSize(false, &size));
  EXPECT_EQ(5u, size);
}

TEST_F(VaultAssetAccessTest, ReadersOfTheNewestVersionShareOneServerStream) {
  tAccess asset = vault(storedAsset("shared.bin", "0123456789"));
  CInterfacePtr<IDataStream> first, second;
  ASSERT_EQ(kcomSuccess, asset->getDataStream(0, &first));
  ASSERT_EQ(kcomSuccess, asset->getDataStream(0, &second));
  EXPECT_EQ(1, remote.count(kVaultOpenAssetStream));
  char bytes[4] = {};
  ASSERT_EQ(kcomSuccess, first->setPos(6));
  ASSERT_EQ(kcomSuccess, first->read(bytes, 4));
  EXPECT_EQ("6789", std::string(bytes, 4));
  ASSERT_EQ(kcomSuccess, second->read(bytes, 4));
  EXPECT_EQ("0123", std::string(bytes, 4)) << "each reader has its own position";

  CInterfacePtr<IDataStream> writer, third;
  ASSERT_EQ(kcomSuccess, asset->getDataStream(1, &writer));
  writer = nullptr;
  ASSERT_EQ(kcomSuccess, asset->getDataStream(0, &third));
  EXPECT_EQ(3, remote.count(kVaultOpenAssetStream)) << "a write open drops the shared stream";
}

TEST_F(VaultAssetAccessTest, ARenameShowsTheNewNameAndKeepsTheFolder) {
  folder.writeFile("draft.txt", "x");
  tAccess asset = checkedIn(file("draft.txt"));
  ASSERT_TRUE(asset);
  const std::string folderName = assetName(asset);
  ASSERT_EQ(kcomSuccess, part<IAssetAccess4>(asset, IID_IAssetAccess4)->rename(units("final.txt"), 0));
  EXPECT_EQ(folderName, assetName(asset));
  unsigned short* original = nullptr;
  ASSERT_EQ(kcomSuccess, part<IAssetAccess2>(vault(folderName), IID_IAssetAccess2)->getAssetOriginalName(&original));
  EXPECT_EQ("final.txt", takeText(original));
}

}  // namespace
}  // namespace vault_test
