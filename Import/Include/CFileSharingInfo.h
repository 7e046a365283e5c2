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
// The local Samba shares (share name and folder) come from the share
// sections of the Samba configuration and from its usershare folder (the
// folder named after "usershare path =" in it, one file per share holding
// "path=").
//
// The mapping operations turn a client's name of a file into the local POSIX
// path and back, through the volume entries, the Samba shares and the
// network volumes this machine has mounted. A folder holds a path only when
// the path equals it or continues with "/" after it, and a client path with
// a component "." or ".." is refused, so that no client name leaves its
// volume.
//
// Thread-safe: every public operation holds the object's lock for its run
// (the UNC form of mapToUnixPath releases it before it searches the mounted
// volumes). Operations return 1 on success and 0 on failure.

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
  // empty line as "Key = value" lines, empty values left out (the default
  // encoding 20200 too, which a section starts with); texts are written in
  // the record's encoding, and records of other types are not written. A
  // record needs 'bMac', 'Type' and 'Encd'; missing texts are empty. Fails
  // without touching the file when a record cannot be read (error 1003), its
  // encoding has no name in the file's table (error 1003, parameter 'Encd'),
  // or a text holds a control character such as CR or LF (error 1003 with
  // the text's key): such values could add lines of their own. A file that
  // cannot be written gives the file layer's error.
  int setFileShareInfoFromPack(unsigned char** pack);

  // ---- Path mapping
  //
  // POSIX paths are bytes; output buffers hold kofiPathBufferSize (1024)
  // bytes, and a result that does not fit with its NUL fails with error 2001.
  // A refused client path fails with error 2001 and the path as parameter.
  // Missing matches fail without an error. Text outputs may be null where
  // noted.

  // A Macintosh client's path (components separated by ":") on `volume` of
  // `server` (empty: any server) to the POSIX path and its text (may be
  // null). The first Macintosh entry whose server and volume names equal the
  // given ones, in the entry's encoding and ignoring the case of ASCII
  // letters, gives the folder; the path is converted by the entry's escaping
  // (decomposed on volumes mounted here through AFP), at most 256 UTF-16
  // units. Without an entry, a mounted volume of that name and server gives
  // the folder, when the joined path exists (as given or decomposed).
  int mapToUnixPath(const CXString& server, const CXString& volume, const CXString& path, char* unixPath,
                    CXString* unixText);
  // A UNC path (\\server\share\path) to the POSIX path and its text (may
  // be null): through the first Windows entry of that server and share
  // (names compared as above), else a Samba share of that exact name when
  // the server is this machine's host name, else the first mounted network
  // volume of that server whose share path begins share/path, when the path
  // exists below its mount point. A text without a separator after the share
  // fails.
  int mapToUnixPath(const CXString& unc, char* unixPath, CXString* unixText);
  // A POSIX path to the Macintosh form: the first Macintosh entry holding the
  // path gives zone, server and volume, and the rest converted back by its
  // escaping; otherwise the mounted volume that holds the path, with the
  // server of its mount description (this machine's name for a local
  // volume) and an empty zone. The root file system has no name and gives no
  // Macintosh form.
  int mapFromUnixPath(const char* unixPath, CXString* zone, CXString* server, CXString* volume, CXString* path);
  // A POSIX path to the UNC form: through the first Windows entry holding
  // it, else the first Samba share (in share-name order) holding it, named
  // with the host name, else the mounted volume that holds it (a network
  // volume stands for the server's share path; a local one is named by this
  // machine's name and the volume's name).
  int mapFromUnixPath(const char* unixPath, CXString* unc);
  // The client's name of the last component of a POSIX path: converted by
  // the escaping of the first Macintosh entry holding the path (1), or the
  // component as it is (0, the name is still set).
  int getUnicodeName(const char* unixPath, CXString* name);

  // Rebuilds the list when one of the four files has a modification time
  // other than the one read last (a file that cannot be examined counts as
  // unchanged), then brings the Samba shares up to date. REQUIRES: the
  // caller holds the lock. Returns 1.
  int readConfigFile_locked();
  // Re-reads the Samba shares when the configuration or the usershare folder
  // has a new modification time. Share sections other than [global], [homes]
  // and [printers] give their "path" when it names an existing folder; every
  // file of the usershare folder whose name does not begin with "." gives its
  // "path=" folder under the file's name. 1 when the shares could be read or
  // had not changed; 0, with the shares kept, when the configuration is
  // missing. REQUIRES: the caller holds the lock.
  int readLocalSmbShares_locked();

  // Decodes `bytes` of `encoding` into `text`. Returns 1.
  static int mapToXString(const char* bytes, tMultiByteEncoding encoding, CXString* text);
  // Decodes a mount description of `size` bytes (the layout is in
  // Core/OrvanLib/fsiMountedVolumes.h; with `swapped` its numbers are in the
  // other byte order) into its server and, for SMB and NFS, the share path;
  // either output may be null. With `address` an AFP description gives an
  // IPv4 address of its alternate address list in place of the name. A port
  // (":" and digits) is removed from the server. 1 when a server was found;
  // nothing is read outside the block.
  static int getInfoFromVolumeMountInfo(const unsigned char* block, u32 size, bool swapped, bool address,
                                        CXString* server, CXString* path);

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
  // The Samba configuration's time, the usershare folder it names and that
  // folder's time, as read last.
  u32 m_smbConfigTime = 0;
  std::string m_usershareFolder;
  u32 m_usershareTime = 0;
};

#endif  // CFILE_SHARING_INFO_H
