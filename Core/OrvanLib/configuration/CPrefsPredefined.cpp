// The predefined preferences: their table, lookup by name and the writing of
// their defaults. The key texts are value names in every installation's
// registry file, so they stay exactly as written, letter case included.

#include <cstring>

#include "CPackOwner.h"
#include "CPrefs.h"
#include "CRegistry.h"
#include "ospAppFolders.h"
#include "prfPrefsKeys.h"
#include "upkPack.h"

const tPredefinedPref g_predefined[] = {
    {"Administrator", "{CF239C00-95B6-11d3-A72C-0080AD783065}", "velmora", 0, 0, 0},
    {"AdministratorPassword", "{40884B10-D7F7-11d3-9F7F-0080AD783050}", "", 0, 0, 0},
    {"Guest", "{FEA1CFE1-D1C0-4161-A52F-D65535AB5FB4}", "", 0, 0, 0},
    {"PortNumber", "{CF239C04-95B6-11d3-A72C-0080AD783065}", nullptr, 9287u, 1, 65535},
    {"CacheSize", "{CF239C02-95B6-11d3-A72C-0080AD783065}", nullptr, 32u, 1, 65535},
    {"ClientAnswerTimeout", "{CF239C06-95B6-11d3-A72C-0080AD783065}", nullptr, 60u, 1, 2147483647},
    {"ClientIdleTimeout", "{CF239C07-95B6-11d3-A72C-0080AD783065}", nullptr, 86400u, 1, 2147483647},
    {"DisconnectClientTimeout", "{CF239C08-95B6-11d3-A72C-0080AD783065}", nullptr, 5u, 1, 2147483647},
    {"ConnectTimeout", "{CF239C09-95B6-11d3-A72C-0080AD783065}", nullptr, 60u, 1, 2147483647},
    {"WaitOnShutdown", "{CF239C0A-95B6-11d3-A72C-0080AD783065}", nullptr, 60u, 1, 2147483647},
    {"LocalAddresses", "{D96F9A37-53FA-486e-ACE3-5967A673C237}", "", 0, 0, 0},
    {"Threads", "{6CF23021-1C90-4a04-835E-1F91126FFD9D}", nullptr, 4u, 1, 50},
    {"OracleIndexSync", "{6CF23022-1C90-4a04-835E-1F91126FFD9D}", nullptr, 30u, 0, 2147483647},
    {"OracleSessionMaxTimeToLive", "{ABAC2AAA-177A-4264-940E-1EEA80DB9112}", nullptr, 300u, 1, 2147483647},
    {"OracleLastSessionMaxTimeToLive", "{ABAC2AAB-177A-4264-940E-1EEA80DB9112}", nullptr, 600u, 1, 2147483647},
    {"OracleSessionMaxUsageCount", "{ABAC2AAC-177A-4264-940E-1EEA80DB9112}", nullptr, 250u, 1, 2147483647},
    {"OracleIndexTableSpace", "{ABAC2AAD-177A-4264-940E-1EEA80DB9112}", "", 0, 0, 0},
    {"OracleCTXTableSpace", "{ABAC2AAE-177A-4264-940E-1EEA80DB9112}", "", 0, 0, 0},
    {"OracleCollectionTableSpace", "{ABAC2AAF-177A-4264-940E-1EEA80DB9112}", "", 0, 0, 0},
    {"ChangeToDirectory", "{FC769209-43FB-459e-B315-7E7B0C27CBF7}", "/", 0, 0, 0},
    {"VLDBBackgroundSortingRecords", "{66EFD21F-4FD1-4f7e-A791-81F5209837BE}", nullptr, 0u, 0, 2147483647},
    {"StewardPortNumber", "{A256089C-E0DA-4dbd-A300-470087848733}", nullptr, 8954u, 1, 65535},
    {"AutoSyncPolling", "{2BAD8C7F-E99B-407a-B938-E9FF26C7AFCF}", nullptr, 60u, 0, 2147483647},
    {"ViewCache", "{B10BA961-19B3-4264-B8CA-82C6DF93C6E5}", nullptr, 4u, 0, 2147483647},
    {"Language", "{96998188-BCC3-4c2a-B52F-7F10C228095D}", "en", 0, 0, 0},
    {"InputLanguage", "{94B67737-3DDB-498b-947E-E3B9D737D060}", "", 0, 0, 0},
    {"LayoutDialog", "{8C0900E9-019D-486b-A428-07C72DEBE531}", nullptr, 0u, 0, 1},
    {"InfoPaneMerge", "{89F3B6AE-9935-46b0-8F10-ECE73234DA69}", nullptr, 0u, 0, 1},
    {"MaxVelmoraTools", "{3FED0DEA-D747-4352-A272-EEA28D501916}", nullptr, 50u, 0, 1000},
    {"VelmoraToolTimeout", "{8C0900EA-019D-486b-A428-07C72DEBE531}", nullptr, 1800u, 1, 86400},
    {"VelmoraToolCheckInterval", "{3FED0DEB-D747-4352-A272-EEA28D501916}", nullptr, 300u, 0, 86400},
    {"VelmoraToolMaxUsageCount", "{3FED0DEC-D747-4352-A272-EEA28D501916}", nullptr, 100u, 0, 2147483647},
    {"VelmoraToolMaxTimeToLive", "{3FED0DED-D747-4352-A272-EEA28D501916}", nullptr, 1800u, 0, 86400},
    {"VelmoraToolMaxInactiveTimeToLive", "{3FED0DEE-D747-4352-A272-EEA28D501916}", nullptr, 900u, 0, 86400},
    {"VelmoraToolMaxMemorySizeToLive", "{3FED0DEF-D747-4352-A272-EEA28D501916}", nullptr, 0u, 0, 2147483647},
    {"DirectoryServicesNodePath", "{C15DC05A-F0C0-470d-8773-2C19CC4E9148}", "/NetInfo/root", 0, 0, 0},
    {"DirectoryServicesAuthType", "{C15DC05B-F0C0-470d-8773-2C19CC4E9148}",
     "dsAuthMethodStandard:dsAuthNodeNativeCanUseClearText", 0, 0, 0},
    {"EnableBroadcast", "{91C3D3A3-13DE-4a92-B4DA-E68BE7AD737F}", nullptr, 1u, 0, 1},
    {"EnableBroadcastASM", "{3F6D6BC9-1C8B-42e9-BA1A-54AC7D2E8ACB}", nullptr, 0u, 0, 1},
    {"EnablePreviewPreloading", "{4E2914D4-FD77-40e7-892F-CBEA85CD2C4A}", nullptr, 1u, 0, 1},
    {"IsCatalogServer", "{3282B129-A969-40b6-80D1-C9D3B872B95E}", nullptr, 1u, 0, 1},
    {"WriteOptionsImmediately", "{20EF4C55-5544-4cf9-A0CC-9A5F3786EDD9}", nullptr, 0u, 0, 1},
    {"SendBufferSize", "{6856FBEA-F817-45d1-91C6-B2A1CB8481D4}", nullptr, 65536u, 16384, 1048576},
    {"ReceiveBufferSize", "{6856FBEB-F817-45d1-91C6-B2A1CB8481D4}", nullptr, 65536u, 16384, 1048576},
    {"DataStreamSendBufferSize", "{8C2200CE-69AF-4642-9ED1-4D0BDEB121CE}", nullptr, 262144u, 16384, 1048576},
    {"DataStreamReceiveBufferSize", "{3CB1953C-2ADD-4104-A4F3-D8CA1EFF5035}", nullptr, 262144u, 16384, 1048576},
    {"MessageFragmentSize", "{6856FBEC-F817-45d1-91C6-B2A1CB8481D4}", nullptr, 0u, 0, 1048576},
    {"ClientInfoCacheTimeout", "{39B98B4A-0DFD-4f67-A60A-043CA5F14639}", nullptr, 300u, 0, 65535},
    {"PasswordsExpire", "{9F4A52A5-D959-4de9-9939-FDCAA1C4EF2B}", nullptr, 0u, 0, 2147483647},
    {"MaxUsersReturnedInList", "{3FED0DF0-D747-4352-A272-EEA28D501916}", nullptr, 50u, 1, 2147483647},
    {"DBMirrorQueueRootDir", "{3FED0DF1-D747-4352-A272-EEA28D501916}", "dbmirrors", 0, 0, 0},
    {"PrefsUseAdvancedFieldView", "{C557640F-5828-4067-9699-930784BEC6D7}", nullptr, 0u, 0, 1},
    {"PrefsShowRemotePreferences", "{98258C1D-41CD-4B3D-8757-0C357F2795C4}", nullptr, 0u, 0, 1},
    {"PrefsShowSubTableContent", "{98B232D9-DF7F-4AA1-8DB7-941429C1E743}", nullptr, 0u, 0, 1},
    {"PrefsOfferVirtualDatatypeModule", "{5D0FF8F6-51A4-4795-B349-63DC362A8708}", nullptr, 0u, 0, 1},
    {"PrefsShowNoLanguageNameEditor", "{4C9F0F3F-D03B-419F-9CE6-5087AD64FC7E}", nullptr, 0u, 0, 1},
    {"PrefsLogOptionOps", "{3578C818-8084-4290-8170-F619E617ADEF}", nullptr, 0u, 0, 1},
    {"ConvertDatesLikeWindowsExplorer", "{C5576410-5828-4067-9699-930784BEC6D7}", nullptr, 1u, 0, 1},
    {"PrefsShowValueInterpretationChooser", "{C5576411-5828-4067-9699-930784BEC6D7}", nullptr, 0u, 0, 1},
    {"VelmoraMirrorClearSlaveState", "{C5576412-5828-4067-9699-930784BEC6D7}", nullptr, 0u, 0, 1},
    {"PrefsOverrideUserEditability", "{5C052444-1634-41a4-807C-29C4606D2A0B}", nullptr, 0u, 0, 1},
    {"PrefsSkipOptimization", "{FFC24522-CCA4-4c68-9584-37B21EB2C61C}", nullptr, 0u, 0, 1},
    {"SkipFloppyDrives", "{02865AB6-4E54-4689-AD18-5A32E5908DF6}", nullptr, 1u, 0, 1},
    {"AllowSQLEngineReadWrite", "{277135AE-6C3C-4856-8875-3F7F75088AAA}", nullptr, 0u, 0, 1},
    {"FindAddsSubCategories", "{277135AF-6C3C-4856-8875-3F7F75088AAA}", nullptr, 0u, 0, 1},
    {"ResetMirroringOnError", "{277135AC-6C3C-4856-8875-3F7F75088AAA}", nullptr, 0u, 0, 1},
    {"DuplicateControlUseContent", "{EA7E5BCB-13E5-47e4-8C4F-76B03676CC4C}", nullptr, 0u, 0, 1},
    {"DuplicateControlUseContentAssetName", "{EBCE25DA-281D-4b91-B93C-FA994B1D3DB9}", nullptr, 0u, 0, 1},
    {"PreferServerClientAssetTransfer", "{A6A428D9-AB0A-4234-BAAE-58F37EDB0C0D}", nullptr, 0u, 0, 1},
    {"AllowCompressingServerClientAssetTransfer", "{489C992A-D734-4915-B65B-EAC9DA56B42D}", nullptr, 0u, 0, 1},
    {"AllowCompressingServerClientMessages", "{489C992B-D734-4915-B65B-EAC9DA56B42D}", nullptr, 0u, 0, 1},
    {"LegacyLiveFilterAndViewPermissions", "{F341BC21-C1E4-40a3-A957-63D7052A779B}", nullptr, 0u, 0, 1},
    {"MiniDumpType", "{98E83FAA-0271-44aa-922B-A3D09ADCB143}", nullptr, 0u, 0, 2147483647},
    {"JournalGranularity", "{C5576413-5828-4067-9699-930784BEC6D7}", nullptr, 10u, 1, 1000},
    {"CatalogerThreads", "{7495D50A-A37F-4932-BE0F-BF767A6FFC99}", nullptr, 0u, 0, 32},
    {"ResolveWhenDragStarts", "{0E53A709-5811-4353-9515-A62C6989FE04}", nullptr, 0u, 0, 1},
    {"QuickSearchDefaultCombineOperator", "{73BF5D79-3DCA-4b10-B1DB-8FD1DFD69185}", "and", 0, 0, 0},
    {"MaxSearchTime", "{9F38DE2F-A22C-4554-B43C-8298A918168F}", nullptr, 0u, 0, 2147483647},
    {"MaxSortTime", "{E97F2364-39D0-4664-A1B1-A90DCCCB76D6}", nullptr, 0u, 0, 2147483647},
    {"HideRememberPassword", "{5B9EE0D3-FE30-4d91-BBC4-B324154527CF}", nullptr, 0u, 0, 1},
    {"UseAuthenticatedASMSessions", "{770122E2-C880-436b-9D45-6B6ED780ACFF}", nullptr, 1u, 0, 1},
    {"QuickSearchReplacements", "{5F1797CA-A27A-43d0-8DF4-A9FBDA62D311}", "", 0, 0, 0},
    {"SystemFileCacheMaxSizeMB", "{9F9169AA-48EE-40b0-BEBC-1A4992A158D9}", nullptr, 0u, 0, 2147483647},
    {"MailManagerDebugMode", "{24899125-639D-4305-841D-ED1561ED01C7}", nullptr, 0u, 0, 1},
    {"CollectionItemCache", "{63410848-26D4-4bc4-ACBF-8B655C631A9C}", nullptr, 200u, 0, 2147483647},
    {"RestrictAssetFolders", "{E07C9A3D-E82F-4004-9EC4-BDB650BC5F35}", nullptr, 1u, 0, 1},
    {"UseOriginalAssetReference", "{23D54570-A73A-4b3d-98EC-B8F96870A547}", nullptr, 0u, 0, 1},
    {"AssignSourceCategoriesFromOriginal", "{E0E62EF8-8F3A-43a0-A9D8-405B8EA116D1}", nullptr, 0u, 0, 1},
    {"ResortCollectionBarrier", "{17043C25-9568-45b4-8024-0E474939762D}", nullptr, 0u, 0, 2147483647},
    {"UnbufferedFileIO", "{334D453B-8372-4ca5-A6CC-6D9AEFD3DABD}", nullptr, 1u, 0, 1},
    {"LogVelmoraToolTermination", "{37A6DC66-DBB2-4b15-B3AE-EE01F31827E1}", nullptr, 0u, 0, 1},
    {"LogCatalogingAsset", "{1B898E9D-A651-4883-890F-99A577C70C87}", nullptr, 0u, 0, 1},
    // The security of the server's port: the addresses it listens on (every
    // interface when empty), its own certificate and key (made at its first
    // start when unset), the certificate authorities a client trusts (none:
    // it pins each server's certificate in the known-servers file), that
    // file, and the bytes of partly received frames a server holds.
    {"ListenAddresses", "{80ADEC44-B544-4A1F-B5B3-169279CA9DD2}", "", 0, 0, 0},
    {"ServerCertificateFile", "{D7CD50EA-13D1-4B57-A6A2-C3BDFCB9E70E}", "", 0, 0, 0},
    {"ServerPrivateKeyFile", "{65BF09C7-9B87-427C-BD1F-9B1A85F64B96}", "", 0, 0, 0},
    {"TrustedCertificatesFile", "{98591A8A-8A67-4B06-BDFF-0638624B6D46}", "", 0, 0, 0},
    {"KnownServersFile", "{528EC8F1-018A-4AFA-BFCB-66073DD8336A}", "", 0, 0, 0},
    {"IncomingFramesBudget", "{7706093B-1C06-4524-B0C4-A2D3D222EC4B}", nullptr, 268435456u, 65536, 2147483647},
    // What a server holds of clients that have not logged in: connections
    // in all and from one address, and the seconds their TLS hand-shake and
    // then their login may take.
    {"PreLoginConnections", "{1C6CABA1-3805-42DC-84F5-BD0E31E162A9}", nullptr, 256u, 1, 1048576},
    {"PreLoginConnectionsPerAddress", "{17C6B615-3F29-4077-8580-1846D6C2FE8B}", nullptr, 64u, 1, 1048576},
    {"HandshakeTimeout", "{60B0DEEE-092C-4E33-8590-FC07ABE5E912}", nullptr, 10u, 1, 3600},
    {"LoginTimeout", "{02C5DE7C-B7FE-4ED9-9C10-1A1364CEA0A6}", nullptr, 10u, 1, 3600},
    // The server's web service: the seconds a web session lives unused,
    // the sessions of one user and of all, the service's threads, and the
    // logins of one address that the login throttle may hold at once.
    {"WebSessionIdleTimeout", "{270AFCEF-0074-4317-99EC-D95445D18037}", nullptr, 28800u, 1, 31536000},
    {"WebSessionsPerUser", "{F3427F46-C0D5-4EB5-9100-6ACECB83602E}", nullptr, 16u, 1, 65536},
    {"WebSessions", "{F1D5FD23-F311-44C0-A06A-A78E59AD04E1}", nullptr, 512u, 1, 1048576},
    {"WebServiceThreads", "{DDBA6E2A-A5D6-4E26-A5DF-6077313FC793}", nullptr, 8u, 2, 256},
    {"WebLoginsPerAddress", "{22DE8DF1-4E9C-446E-8BE9-7A048350C58A}", nullptr, 8u, 1, 1024},
};

const unsigned g_predefinedCount = sizeof g_predefined / sizeof g_predefined[0];

namespace {

constexpr u32 kFavoriteName = "VNam"_4cc;
constexpr u32 kFavoritePath = "VPat"_4cc;

// Appends a favourite folder {'VNam', 'VPat'} to the list.
int appendFavorite(unsigned char** list, const char* name, const char* path) {
  CPackOwner favorite;
  return upkNewRec(&favorite.pack) && upkRecPutCXString(favorite.pack, kFavoriteName, CXString(name)) &&
         upkRecPutCXString(favorite.pack, kFavoritePath, CXString(path)) && upkListAppendPack(list, favorite.pack);
}

// Steps 4 to 6 of setDefault: the lists, each only after the one before.
int setDefaultLists(CPrefs* prefs) {
  CPackOwner favorites, restricted;
  if (!upkNewList(&favorites.pack) || !appendFavorite(favorites.pack, "Catalogs", ospGetCatalogsDir()) ||
      !appendFavorite(favorites.pack, "Logs", ospGetLogsDir()) ||
      !prefs->setPrefHdl(kprefFavoritesKey, favorites.pack) ||
      !prefs->setPrefBinary(kprefBaseWebURLsKey, nullptr, 0)) {
    return 0;
  }
  CXString assets;
  if (!ospGetAssetsDir(&assets)) return 1;
  return upkNewList(&restricted.pack) && upkListAppendString(restricted.pack, assets) &&
         prefs->setPrefHdl(kprefRestrictedAssetFoldersKey, restricted.pack);
}

}  // namespace

const tPredefinedPref* CPrefs::findPredefined(const char* name) {
  for (const tPredefinedPref& row : g_predefined) {
    if (std::strcmp(row.name, name) == 0) return &row;
  }
  return nullptr;
}

int CPrefs::getConfigInfo(const char* name, const char** key, const char** textDefault, u32* integerDefault) {
  const tPredefinedPref* const row = findPredefined(name);
  if (!row) return 0;
  if (key) *key = row->key;
  if (textDefault) *textDefault = row->textDefault;
  if (integerDefault) *integerDefault = row->integerDefault;
  return 1;
}

int CPrefs::setDefault(CPrefs* prefs) {
  // All of it is one batch: the registry file is written once, at the end.
  CPrefsBatch batch;
  int ok = 1;
  for (const tPredefinedPref& row : g_predefined) {
    const int stored = row.textDefault ? prefs->setPrefString(row.key, CXString(row.textDefault))
                                       : prefs->setPrefInteger(row.key, row.integerDefault);
    ok = stored && ok;
  }
  ok = prefs->setPrefInteger(kprefPortSetKey, 0) && ok;
  ok = prefs->setPrefInteger(kprefCacheSizeSetKey, 0) && ok;
  ok = prefs->setPrefBinary(kprefClearedBinaryKey, nullptr, 0) && ok;
  ok = prefs->setPrefInteger(kprefVelmoraToolTimeoutKey, 1800) && ok;
  return setDefaultLists(prefs) && ok && batch.close();
}
