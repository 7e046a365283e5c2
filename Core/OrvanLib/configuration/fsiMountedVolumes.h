// The volumes this machine has mounted, as the file-sharing mapping sees
// them. Not exported.
//
// They come from the mount table of the platform record
// (osFileSharingPlatform.h). A volume's name is the last component of its
// mount point (the root has none). Network mounts carry a mount description,
// a byte block that CFileSharingInfo::getInfoFromVolumeMountInfo decodes:
//
//   offset 0   16 bits  length of the block
//   offset 2   32 bits  media type (kfsiMedia...)
//   offset 6   16 bits  flags
//   'cifs', 'nfs_':  a NUL-terminated URL at offset 12
//   'afpm':          server-name offset (16 bits) at 14, extended flags (16
//                    bits) at 24, alternate-address list offset (16 bits,
//                    signed) at 28
//   0x06135353:      16 bits at 8 (3 when valid), a NUL-terminated server
//                    name at 12
//
// Numbers are in host byte order unless the decoder is told otherwise. This
// system mounts no AFP volumes; cifs and smb3 mounts get a 'cifs'
// description with the URL "cifs://" server "/" share, nfs and nfs4 mounts
// an 'nfs_' description with "nfs://" server "/" export.

#ifndef FSI_MOUNTED_VOLUMES_H
#define FSI_MOUNTED_VOLUMES_H

#include <string>
#include <vector>

#include "FourCharCode.h"
#include "platform/osMountTable.h"

class CXString;

constexpr u32 kfsiMediaAFP = "afpm"_4cc;
constexpr u32 kfsiMediaSMB = "cifs"_4cc;
constexpr u32 kfsiMediaNFS = "nfs_"_4cc;
constexpr u32 kfsiMediaNamed = 0x06135353;

// The mounted volumes in table order; empty when the table cannot be read.
std::vector<tMountEntry> fsiMountedVolumes();
// The last component of the mount point; empty for the root.
std::string fsiVolumeName(const tMountEntry& volume);
// The mount description of a network volume; 0 for other volumes.
int getVolumeMountInfo(const tMountEntry& volume, std::vector<unsigned char>* block);
// Whether a volume named `volume` (ignoring letter case) is mounted with an
// AFP description: names on it are stored decomposed.
bool fsiIsAFPVolumeMounted(const CXString& volume);

// The first mounted volume named `volume` (ignoring letter case) whose server
// is `server`: the one of its description, ignoring letter case, or for a
// local volume the machine's name, exactly. An empty server matches any
// volume of that name.
int findVolumeByName(const CXString& server, const CXString& volume, tMountEntry* found);
// The volume that holds the absolute path: the mount with the longest mount
// point that is the path or a "/"-bounded prefix of it (the one mounted last
// when several share that mount point). 0 when the table cannot be read.
int fsiVolumeHolding(const char* path, tMountEntry* found);

#endif  // FSI_MOUNTED_VOLUMES_H
