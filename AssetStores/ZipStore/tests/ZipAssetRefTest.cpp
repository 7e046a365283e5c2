// The ZIP store's references to entries, made and reloaded through the
// registry-made store: the saved bytes, the round trip, cp437 names, the
// text paths of earlier versions, refused bytes and resolving.

#include <gtest/gtest.h>

#include <string>

#include "IAssetRef.h"
#include "ZipStoreComponentSupport.h"

namespace zip_asset_ref_test {

// The shifts pick the bytes by value, so the order is the same on any machine: 14 becomes 00 00 00
// 0E. The braced list makes a string of exactly four chars, zeros included, where a C string would
// end at the first zero.
std::string be32(u32 value) { return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)}; }

// A record pack in its big-endian stream form with one item.
std::string recordPack(const char* key, const char* type, const std::string& data) {
  // The size field counts the data alone, without key, type or padding. Key and type are appended
  // as they stand, so callers must pass four characters for each or the item's layout shifts.
  std::string item = be32(u32(data.size())) + key + type + data;
  // Pads the data to a multiple of four. The outer remainder keeps a full block from gaining four
  // more zeros: 14 bytes give (4 - 2) % 4 = 2, 16 bytes give (4 - 0) % 4 = 0.
  item.append((4 - data.size() % 4) % 4, '\0');
  return "reco" + be32(1) + item;
}

// The UTF-16 units of an ASCII or Latin-1 text, big-endian.
std::string utf16(const std::string& latin1) {
  std::string units;
  // Latin-1 values equal the first 256 Unicode code points, so a zero high byte is all the
  // conversion needs: E9 becomes 00 E9.
  for (unsigned char c : latin1) units += {'\0', char(c)};
  return units;
}

// The tests look at a reference from three sides: the bytes it saves, the text it displays and the
// entry it resolves to. Two references count as equal when these views agree, since the
// interface's own comparison is not implemented.
class ZipAssetRefTest : public ZipStoreComponentTest {
 protected:
  // The reference the store makes for the entry `name` of `file`.
  CInterfacePtr<IAssetRef> refTo(const std::string& file, const std::string& name) {
    CInterfacePtr<IAssetRef> ref;
    tAccessRef outer;
    // EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a value.
    // After a failure the returned pointer is what the call left, so a test that goes on to use it
    // should assert it first.
    EXPECT_EQ(kcomSuccess,
              as<IAssetStoreInAsset>(IID_IAssetStoreInAsset)->createAssetRef(entry(file, name), &ref, &outer))
        << name;
    return ref;
  }
  tResultCode load(const std::string& bytes, IAssetRef** ref) {
    return as<IAssetStore>(IID_IAssetStore)->createAssetRefFromStream(memoryStream(bytes), ref);
  }
  static std::string saved(IAssetRef* ref) {
    // A longer stream is cut to the reference's bytes.
    const CInterfacePtr<IDataStream> stream = memoryStream(std::string(200, 'x'));
    // The 200 filler bytes are far more than any pack saved here; the one for docs/img/a.png takes
    // 36. A save that overwrote without shortening would leave x's behind the pack and fail the
    // comparison.
    EXPECT_EQ(kcomSuccess, ref->saveToStream(stream));
    return streamBytes(stream);
  }
  static std::string shown(IAssetRef* ref) {
    unsigned short* kind = nullptr;
    unsigned short* path = nullptr;
    if (ref->getDisplayString(&kind, &path) != kcomSuccess) return "<failed>";
    const std::string first = takeText(kind);
    return first + " | " + takeText(path);
  }
  // The stored path of the entry the reference resolves to in `file`.
  std::string resolved(IAssetRef* ref, const std::string& file) {
    tAccessRef access;
    // A reference holds a path but no archive, so the host is handed in at each call and the same
    // reference can be tried again after the file has changed.
    if (ref->getAccess(0, host(file), &access) != kcomSuccess) return "<failed>";
    unsigned short* path = nullptr;
    part<IZipAssetAccess>(access, IID_IZipAssetAccess)->getPathname(&path);
    // Path and data are joined so that a reference leading to the wrong entry shows in either
    // half.
    return takeText(path) + ": " + data(access);
  }
  // "caf\x82.txt" stored without the UTF-8 flag: "café.txt" in cp437.
  void cp437Archive(const std::string& file) {
    // The placeholder and the patched name are both 8 bytes long, so sizes and offsets in the
    // archive stay valid, and replace() changes the local header and the central directory alike.
    // Python leaves the UTF-8 flag off for ASCII names, which is why the placeholder is ASCII. The
    // last line points z at another archive, so later use of z cannot touch the patched file.
    ASSERT_TRUE(python(file,
                       "z.writestr('cafX.txt', 'cp437 name')\n"
                       "z.writestr('plain.txt', 'ascii name')\n"
                       "z.close()\n"
                       "b = open('" +
                           file + "', 'rb').read().replace(b'cafX.txt', b'caf\\x82.txt')\n" + "open('" + file +
                           "', 'wb').write(b)\n"
                           "z = zipfile.ZipFile('unused.zip', 'w')\n"));
  }
};

TEST_F(ZipAssetRefTest, SavedBytesAreThePackOfTheStoredPath) {
  ASSERT_TRUE(python("a.zip", "z.writestr('docs/img/a.png', 'picture')\n"));
  const CInterfacePtr<IAssetRef> ref = refTo("a.zip", "docs/img/a.png");
  ASSERT_TRUE(ref);
  // The path has 14 bytes, so the pack is 4 + 4 for the head, 12 for size, key and type, and 16
  // for the padded path.
  EXPECT_EQ(recordPack("ZIPC", "Byte", "docs/img/a.png"), saved(ref));
  _GUID store;
  EXPECT_EQ(kcomSuccess, ref->getAssetStoreCLSID(&store));
  EXPECT_TRUE(store == CLSID_ZipStore);
  int same = 0;
  // Not even a reference compared with itself gets an answer, so callers must look at the result
  // code before using `same`.
  EXPECT_EQ(kcomNotImplemented, ref->isSameAsset(ref, tAssetResolvingMode(0), &same));
}

TEST_F(ZipAssetRefTest, SavedReferenceLoadsIntoTheSameReference) {
  ASSERT_TRUE(python("a.zip", "z.writestr('docs/a.txt', 'alpha')\nz.writestr('b.txt', 'beta')\n"));
  const CInterfacePtr<IAssetRef> made = refTo("a.zip", "docs/a.txt");
  CInterfacePtr<IAssetRef> loaded;
  ASSERT_EQ(kcomSuccess, load(saved(made), &loaded));
  // The made reference is checked against literal text first. Comparing only made with loaded
  // would also pass if both gave "<failed>".
  EXPECT_EQ("ZIP Archive | docs/a.txt", shown(made));
  EXPECT_EQ(shown(made), shown(loaded));
  EXPECT_EQ("docs/a.txt: alpha", resolved(made, "a.zip"));
  EXPECT_EQ(resolved(made, "a.zip"), resolved(loaded, "a.zip"));
}

TEST_F(ZipAssetRefTest, Cp437NamesKeepTheirBytes) {
  cp437Archive("dos.zip");
  options.setInteger(kzipOptionEncoding, 10437);
  const CInterfacePtr<IAssetRef> ref = refTo("dos.zip", "caf\x82.txt");
  ASSERT_TRUE(ref);
  const std::string bytes = saved(ref);
  // The pack holds the raw byte 82 from the archive, while the display text below is the decoded
  // name. Saving the decoded form would lose the bytes that identify the entry.
  EXPECT_EQ(recordPack("ZIPC", "Byte", "caf\x82.txt"), bytes);
  EXPECT_EQ("ZIP Archive | caf\u00e9.txt", shown(ref));
  CInterfacePtr<IAssetRef> loaded;
  ASSERT_EQ(kcomSuccess, load(bytes, &loaded));
  EXPECT_EQ("caf\u00e9.txt: cp437 name", resolved(loaded, "dos.zip"));
}

TEST_F(ZipAssetRefTest, TextPathsOfEarlierVersionsResolve) {
  cp437Archive("dos.zip");
  options.setInteger(kzipOptionEncoding, 10437);
  // The packs here carry a text under ZIPP instead of stored bytes, so the entry must be found by
  // its decoded name: the unit 00E9 in the pack has to meet the byte 82 in the archive, which
  // cp437 reads as the same letter.
  struct Case {
    const char* what;
    std::string pack;
    std::string shown;
    std::string resolved;
  } cases[] = {
      {"UTF-16 text, cp437 archive", recordPack("ZIPP", "UChr", utf16("caf\xe9.txt")), "caf\u00e9.txt",
       "caf\u00e9.txt: cp437 name"},
      {"UTF-16 text, ASCII name", recordPack("ZIPP", "UChr", utf16("plain.txt")), "plain.txt", "plain.txt: ascii name"},
      {"multibyte text", recordPack("ZIPP", "text", "plain.txt"), "plain.txt", "plain.txt: ascii name"},
  };
  for (const Case& c : cases) {
    CInterfacePtr<IAssetRef> ref;
    ASSERT_EQ(kcomSuccess, load(c.pack, &ref)) << c.what;
    EXPECT_EQ("ZIP Archive | " + c.shown, shown(ref)) << c.what;
    EXPECT_EQ(c.resolved, resolved(ref, "dos.zip")) << c.what;
  }
}

TEST_F(ZipAssetRefTest, StoredPathWinsOverText) {
  ASSERT_TRUE(python("a.zip", "z.writestr('stored.txt', 'by bytes')\nz.writestr('text.txt', 'by text')\n"));
  std::string both = recordPack("ZIPP", "text", "text.txt");
  const std::string stored = recordPack("ZIPC", "Byte", "stored.txt");
  // Turns two one-item packs into one with two items: the count at offset 4 becomes 2, and the
  // second pack loses its first 8 bytes, "reco" and its own count. The text item stands first, so
  // a reader that took the first path it met would fail here.
  both.replace(4, 4, be32(2));
  both += stored.substr(8);
  CInterfacePtr<IAssetRef> ref;
  ASSERT_EQ(kcomSuccess, load(both, &ref));
  EXPECT_EQ("ZIP Archive | stored.txt", shown(ref));
  EXPECT_EQ("stored.txt: by bytes", resolved(ref, "a.zip"));
}

TEST_F(ZipAssetRefTest, BytesWithoutAPathAreRefusedAndTheFormerPackKept) {
  ASSERT_TRUE(python("a.zip", "z.writestr('a.txt', 'alpha')\n"));
  const CInterfacePtr<IAssetRef> ref = refTo("a.zip", "a.txt");
  // The damaged pack is cut after 20 bytes, exactly behind the type, so its size field promises 5
  // bytes of data and none follow.
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"pack of another item", recordPack("ZIPX", "Byte", "a.txt")},
      {"empty record", "reco" + be32(0)},
      {"three bytes", "rec"},
      {"no bytes", ""},
      {"damaged pack", recordPack("ZIPC", "Byte", "a.txt").substr(0, 20)},
  };
  for (const Case& c : cases) {
    CInterfacePtr<IAssetRef> loaded;
    EXPECT_EQ(kcomFailure, load(c.bytes, &loaded)) << c.what;
    EXPECT_FALSE(loaded) << c.what;
    // The same bytes go into a reference that already has a path. A refused load must leave that
    // path usable, so both display and resolving are checked after each failure.
    EXPECT_EQ(kcomFailure, ref->loadFromStream(memoryStream(c.bytes))) << c.what;
    EXPECT_EQ("ZIP Archive | a.txt", shown(ref)) << c.what;
    EXPECT_EQ("a.txt: alpha", resolved(ref, "a.zip")) << c.what;
    uerResetError();
  }
}

TEST_F(ZipAssetRefTest, ResolvingNeedsAHostThatStillHoldsTheEntry) {
  ASSERT_TRUE(python("a.zip", "z.writestr('a.txt', 'alpha')\nz.writestr('b.txt', 'beta')\n"));
  const CInterfacePtr<IAssetRef> ref = refTo("a.zip", "a.txt");
  tAccessRef access;
  EXPECT_EQ(kcomFailure, ref->getAccess(0, nullptr, &access));
  EXPECT_FALSE(access);
  // Deleting a.txt leaves b.txt, so the archive is still valid and only the entry is gone. The
  // last step then replaces the archive itself with text, a different way to fail with the same
  // outcome.
  ASSERT_TRUE(runIn(folder, "zip -q -d a.zip a.txt"));
  EXPECT_EQ("<failed>", resolved(ref, "a.zip"));
  folder.writeFile("a.zip", "no longer an archive");
  EXPECT_EQ("<failed>", resolved(ref, "a.zip"));
}

}  // namespace zip_asset_ref_test
