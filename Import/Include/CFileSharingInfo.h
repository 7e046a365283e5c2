// CFileSharingInfo: the file shares of this machine, through which clients
// reach the assets stored here. Macintosh clients see AFP volumes (server,
// zone, volume), Windows clients SMB shares (UNC paths); the server side
// works with local POSIX paths.
//
// The volume list is gathered from four files: the HELIOS file server's
// preferences (asked through its tool "bin/prefvalue"), its EtherShare volume
// file "conf/afpvolumes" and its PCShare export file "conf/exports.pcs", and
// the administrator's "FileSharing.info" in the application's etc folder.
// Every public operation first brings the list up to date: it is rebuilt
// from all sources when one of the four files has a new modification time.
// Every entry found in the HELIOS configuration is followed by one copy per
// IPv4 address of the machine (not 127.0.0.1) naming that address as server.
//
// "FileSharing.info" is a text file of sections "[Macintosh]" and
// "[Windows]" and lines key = value ("Encoding", "Zone Name", "Server
// Name", "Volume Name", "Volume Path"; keys ignore letter case); lines
// beginning with "#" or ";" are comments. An entry is made as soon as a
// section's server name, volume name and volume path are all known.
//
// Thread-safe: every public operation holds the object's lock for its run.
// Operations return 1 on success and 0 on failure.

#ifndef CFILE_SHARING_INFO_H
#define CFILE_SHARING_INFO_H

#include <string>

#include "CCthSimpleLock.h"
#include "CListOf.h"
#include "CStdMap.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "OrvanTypes.h"

// Where a volume entry comes from.
constexpr u32 kfsiFromFileSharingInfo = 0;
constexpr u32 kfsiFromHeliosAFP = 1;
constexpr u32 kfsiFromHeliosSMB = 2;

// How names on a volume are stored.
constexpr u32 kfsiEscapeNone = 0;
// A "/" of a client name is stored as ":" and the other way round.
constexpr u32 kfsiEscapeColon = 1;
// Each of " * / < > ? \ ^ of a client name is stored as "^" and two
// lower-case hexadecimal digits of its code.
constexpr u32 kfsiEscapeCaretHex = 2;

// Keys of an entry's record in the pack form.
constexpr u32 kfsiKeyZone = "ZNam"_4cc;       // text
constexpr u32 kfsiKeyServer = "SNam"_4cc;     // text
constexpr u32 kfsiKeyVolume = "VNam"_4cc;     // text
constexpr u32 kfsiKeyPath = "VPth"_4cc;       // text
constexpr u32 kfsiKeyGUID = "GUID"_4cc;       // a new GUID per hand-out
constexpr u32 kfsiKeyMacintosh = "bMac"_4cc;  // boolean
constexpr u32 kfsiKeyEncoding = "Encd"_4cc;   // 32-bit tMultiByteEncoding
constexpr u32 kfsiKeyEscaping = "Escp"_4cc;   // 32-bit escaping
constexpr u32 kfsiKeyType = "Type"_4cc;       // 32-bit origin

// One shared volume. The texts are NUL-terminated bytes in `encoding`.
struct tVolConfig {
  u32 isMacintosh;        // non-zero: AFP volume; 0: SMB share
  char zoneName[40];      // AppleTalk zone ("*" when HELIOS names none)
  char serverName[60];    // server name or an IPv4 address in dotted decimal
  char volumeName[60];    // volume or share name
  char volumePath[1024];  // local folder, ending with "/"
  tMultiByteEncoding encoding;
  u32 escaping;  // kfsiEscape...
  u32 type;      // kfsiFrom...
};
static_assert(sizeof(tVolConfig) == 1200);

class CFileSharingInfo {
 public:
  // Finds the places of the four files; reads nothing yet.
  CFileSharingInfo();
  virtual ~CFileSharingInfo();
  CFileSharingInfo(const CFileSharingInfo&) = delete;
  CFileSharingInfo& operator=(const CFileSharingInfo&) = delete;

  // All volume entries as a new list pack (the caller owns it) of one record
  // per entry, in list order, with the kfsiKey... items; texts are decoded
  // from the entry's encoding.
  int getFileShareInfoAsPack(unsigned char*** pack);
  // Writes "FileSharing.info" anew (mode 0600) from a list pack of that
  // form: first "[Macintosh]" with every Macintosh record of type 0, then
  // "[Windows]" with every Windows record of type 0, each record after an
  // empty line as "Key = value" lines, empty values left out; records of
  // other types are not written. A record needs 'bMac', 'Type' and 'Encd';
  // missing texts are empty. Fails without touching the file when a record
  // cannot be read (error 1003), its encoding has no name in the file's
  // table (error 1003, parameter 'Encd'), or a text holds a control
  // character such as CR or LF (error 1003 with the text's key): such
  // values could add lines of their own. A file that cannot be written
  // gives the file layer's error.
  int setFileShareInfoFromPack(unsigned char** pack);

  // Rebuilds the list when one of the four files has a modification time
  // other than the one read last (a file that cannot be examined counts as
  // unchanged). REQUIRES: the caller holds the lock. Returns 1.
  int readConfigFile_locked();

  // Decodes `bytes` of `encoding` into `text`. Returns 1.
  static int mapToXString(const char* bytes, tMultiByteEncoding encoding, CXString* text);

 private:
  CCthSimpleLock m_lock;
  CListOf<tVolConfig> m_volumes;
  CStdMap<std::string, std::string> m_smbShares;  // share name -> folder
  std::string m_fileSharingInfoPath;
  u32 m_fileSharingInfoTime = 0;
  // The HELIOS files, each empty when not found.
  std::string m_afpVolumesPath;
  u32 m_afpVolumesTime = 0;
  std::string m_exportsPath;
  u32 m_exportsTime = 0;
  std::string m_preferencesPath;
  u32 m_preferencesTime = 0;
};

#endif  // CFILE_SHARING_INFO_H
