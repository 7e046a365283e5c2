// The query texts of the duplicate lookup, compared exactly: which indexed
// identification fields take part for which asset, in which order, and
// how names are quoted.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CCataloger.h"
#include "FieldIdentifiers.h"
#include "TestStrings.h"

namespace {

// Compares query texts with expected strings assembled from the text form of the field
// identifiers, so no catalog is opened and no query is run. A case lists its indexes as letters,
// `indexed` turns them into the flags of a fresh check, and `asset` supplies the values to search
// for. The check's text functions then have to produce the expected string to the character,
// brackets and order included. A separate test covers how names are escaped before they enter such
// a text.
std::string F(const _GUID& field) { return utf8Of(CXString(field)); }

const std::string A = F(g_fidAlmostUniqueAssetID), N = F(g_fidAssetName), O = F(g_fidOriginalUniqueAssetID),
                  P = F(g_fidOriginalAssetName), U = F(g_fidUnixFileID), C = F(g_fidAssetContentID),
                  OC = F(g_fidOriginalAssetContentID);

// The indexes of a check, by the letters of the criteria.
CDuplicateCheck indexed(const std::string& letters) {
  // Each letter is looked up on its own, so their order means nothing. The original content ID, OC
  // above, goes by the single letter D here: "DP" sets the flags of the original content ID and
  // the original name.
  CDuplicateCheck check;
  check.almostUniqueIDIndexed = letters.find('A') != std::string::npos;
  check.assetNameIndexed = letters.find('N') != std::string::npos;
  check.originalUniqueIDIndexed = letters.find('O') != std::string::npos;
  check.originalAssetNameIndexed = letters.find('P') != std::string::npos;
  check.unixFileIDIndexed = letters.find('U') != std::string::npos;
  check.contentIDIndexed = letters.find('C') != std::string::npos;
  check.originalContentIDIndexed = letters.find('D') != std::string::npos;
  return check;
}

// A value whose flag is off stays 0, so a query built without regard to the flag would show up as
// "== 0" in the compared text.
CAssetBaseInfo asset(bool id, bool oldVersion, bool unixFile) {
  CAssetBaseInfo info;
  info.hasAlmostUniqueID = id;
  info.almostUniqueID = id ? 123 : 0;
  info.hasOldVersionID = oldVersion;
  info.oldVersionID = oldVersion ? 122 : 0;
  info.hasUnixFileID = unixFile;
  info.unixFileID = unixFile ? 9 : 0;
  return info;
}

// Has no brackets of its own: for field F and "x" it gives F == "x" || F !*, so a caller joining
// it with && must add them or the || would split the condition.
std::string nameOrNone(const std::string& field, const std::string& quoted) {
  return field + " == " + quoted + " || " + field + " !*";
}

}  // namespace

TEST(DuplicateQueries, IdentifierQueries) {
  struct tCase {
    const char* name;
    const char* indexes;
    CAssetBaseInfo info;
    const char* assetName;
    int inAsset;
    std::string expected;
  };
  const std::string x = "\"x\"";
  // An ID and its name are joined by &&, and these groups by || in the order A/N, O/P, U. Two IDs
  // get a bracket of their own, which a single ID does without. The original name keeps its
  // brackets even when it stands alone, unlike the plain name. Being inside another asset drops
  // only the plain name, and an empty name drops its condition.
  const std::vector<tCase> cases = {
      {"ID, old-version ID and name", "AN", asset(true, true, false), "x", 0,
       "((" + A + " == 123 || " + A + " == 122) && (" + nameOrNone(N, x) + "))"},
      {"ID and name", "AN", asset(true, false, false), "x", 0, "(" + A + " == 123 && (" + nameOrNone(N, x) + "))"},
      {"name alone", "AN", asset(false, false, false), "x", 0, nameOrNone(N, x)},
      {"ID without name", "AN", asset(true, false, false), "", 0, A + " == 123"},
      {"inside another asset: no name", "AN", asset(true, false, false), "x", 1, A + " == 123"},
      {"original ID, original name and Unix file ID", "OPU", asset(true, false, true), "x", 0,
       "(" + O + " == 123 && (" + nameOrNone(P, x) + ")) || " + U + " == 9"},
      {"every criterion", "ANOPU", asset(true, false, true), "x", 0,
       "(" + A + " == 123 && (" + nameOrNone(N, x) + ")) || (" + O + " == 123 && (" + nameOrNone(P, x) + ")) || " +
           U + " == 9"},
      {"original name without original ID", "AP", asset(true, false, false), "x", 0,
       A + " == 123 || (" + nameOrNone(P, x) + ")"},
      {"the original name also inside another asset", "P", asset(false, false, false), "x", 1,
       "(" + nameOrNone(P, x) + ")"},
      {"Unix file ID alone", "U", asset(false, false, true), "", 0, U + " == 9"},
      {"nothing indexed", "", asset(true, true, true), "x", 0, ""},
      {"indexed fields the asset has no value for", "AOU", asset(false, false, false), "x", 0, ""},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.expected, utf8Of(indexed(c.indexes).assetQueryText(c.info, CXString(c.assetName), c.inAsset)));
  }
}

TEST(DuplicateQueries, NamesAreQuotedWithTheirQuotesApostrophesAndBackslashesEscaped) {
  EXPECT_EQ("\"O\\\"Neil\\'s\"", utf8Of(getEscapedQueryValue(CXString("O\"Neil's"))));
  EXPECT_EQ("\"C:\\\\\"", utf8Of(getEscapedQueryValue(CXString("C:\\")))) << "the closing quote stays a quote";
  EXPECT_EQ("\"\"", utf8Of(getEscapedQueryValue(CXString())));
  // The raw name goes in, which shows that assetQueryText does the escaping itself.
  EXPECT_EQ(nameOrNone(N, "\"it\\'s \\\"x\\\"\""),
            utf8Of(indexed("N").assetQueryText(asset(false, false, false), CXString("it's \"x\""), 0)));
}

TEST(DuplicateQueries, ContentQueries) {
  struct tCase {
    const char* name;
    const char* indexes;
    const char* assetName;
    std::string expected;
  };
  // Here a name must match exactly, without the alternative for a missing name that the identifier
  // queries add. It takes part only if it isn't empty and its own index exists: "C" with "x" gives
  // the content condition alone.
  const std::vector<tCase> cases = {
      {"content", "C", "", C + " == abc"},
      {"content and name", "CN", "x", "(" + C + " == abc && " + N + " == \"x\")"},
      {"content without a name index", "C", "x", C + " == abc"},
      {"both contents with names", "CDNP", "x",
       "(" + C + " == abc && " + N + " == \"x\") || (" + OC + " == abc && " + P + " == \"x\")"},
      {"original content alone", "DP", "", OC + " == abc"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.expected, utf8Of(indexed(c.indexes).contentQueryText(CXString("abc"), CXString(c.assetName))));
  }
  // One check is changed step by step, so the order matters: the switch set after the first
  // expectation is still on at the last, where only the removed name index can give 0.
  CDuplicateCheck check = indexed("CN");
  EXPECT_EQ(0, check.contentMatchUsesName(0)) << "switched off";
  check.contentMatchUsesAssetName = 1;
  EXPECT_EQ(1, check.contentMatchUsesName(0));
  EXPECT_EQ(0, check.contentMatchUsesName(1)) << "an asset inside another asset";
  check.assetNameIndexed = 0;
  EXPECT_EQ(0, check.contentMatchUsesName(0)) << "no name index";
}
