// A folder holding a ZIP archive with a comment and an EIP package,
// cataloged through the whole run in process: the ZIP filter plug-in of
// the application folder, which the real filter manager lists, over the
// ZIP store plug-in the asset-store manager has loaded (not used as a
// store: the set does not name it, so the files are cataloged as files),
// the POSIX file store and a real local catalog. No camera raw filter is
// installed, so the package keeps its ZIP fields only.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "CCatalog.h"
#include "CFieldDefinition.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IAssetStore.h"
#include "PrefsTestSupport.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "assetrefs/ActionsWorld.h"
#include "cataloging/CatalogedRecords.h"
#include "catalogs/EngineTables.h"
#include "catalogs/ItemCollectionTestSupport.h"
#include "catalogs/LocalCatalogTestSupport.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "support/ItemText.h"

namespace zip_cataloging_test {

constexpr _GUID kRun = {0x5EED0253, 0x0003, 0x0004, {0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C}};

struct tZipRecord {
  std::string format, identifier, comment, comments;
  bool operator==(const tZipRecord&) const = default;
};

std::ostream& operator<<(std::ostream& out, const tZipRecord& record) {
  return out << record.format << " | " << record.identifier << " | " << record.comment << " | " << record.comments;
}

TEST(ZipCataloging, ArchivesAndPackagesKeepTheirFormatAndComments) {
  OptionsDouble options;
  giveAssetHandlingSets(&options, {{"Standard", {{"CLiA"_4cc, 0}}}});
  // The files themselves are cataloged, not the entries inside.
  giveAssetStorage(&options, CLSID_ZipStore, 0);
  inActionsWorld(
      [&](ActionsWorld& world) {
        for (const char* path : {ZIP_STORE_MODULE, ZIP_IMPORT_MODULE}) {
          const osFileSpec plugIn(path);
          ASSERT_EQ(1, comregRegisterModule(&plugIn)) << path << takeError();
        }
        // The plug-ins' texts name the formats.
        ASSERT_EQ(1, xStringInit());
        world.asset("zips/");
        ASSERT_EQ(0, std::system(("cd '" + world.path("zips") +
                                  "' && echo alpha > a.txt && printf 'Holiday pictures' | zip -q -z holiday.zip a.txt "
                                  "&& rm a.txt && /usr/bin/python3 -c \"import zipfile\n"
                                  "z = zipfile.ZipFile('photo.eip', 'w')\n"
                                  "z.writestr('manifest.xml', '<Manifest><RawPath>photo.nef</RawPath></Manifest>')\n"
                                  "z.writestr('photo.nef', 'raw')\nz.comment = b'Shot at dawn'\nz.close()\n\"")
                                     .c_str()));

        LocalCatalogs catalogs;
        const CInterfacePtr<IDatabaseClient> client = catalogs.create();
        // The fields the filter fills, which the photo layout lacks.
        ASSERT_NO_FATAL_FAILURE(addMissingEngineFields(client, {{g_fidComment, kFieldTypeString},
                                                                {g_fidComments, kFieldTypeString},
                                                                {g_fidFileFormat, kFieldTypeString},
                                                                {g_fidFormatIdentifier, kFieldTypeString}}));
        const CInterfacePtr<CCatalog> catalog = localCatalog(client);
        linkRecordCategories(catalog, client);
        ASSERT_NO_FATAL_FAILURE(catalogFolder(kRun, world, catalog, "zips/"));

        std::map<std::string, tZipRecord> records;
        forEachAssetRecord(catalog, [&](CItem* item, CAllCategoriesItemCollection*) {
          records[textIn(item, g_fidAssetName)] = {textIn(item, g_fidFileFormat), textIn(item, g_fidFormatIdentifier),
                                                   textIn(item, g_fidComment), textIn(item, g_fidComments)};
        });
        const std::map<std::string, tZipRecord> expected = {
            {"holiday.zip", {"ZIP Archive", "application/zip", "Holiday pictures", "<none>"}},
            {"photo.eip", {"EIP Package", "image/eip", "<none>", "Shot at dawn"}},
        };
        EXPECT_EQ(expected, records);
        xStringExit();
      },
      options.tree);
}

}  // namespace zip_cataloging_test
