// The volumes that a HELIOS file server on this machine publishes: its
// preferences (asked through its tool "bin/prefvalue"), its EtherShare
// volume file "conf/afpvolumes" and its PCShare export file
// "conf/exports.pcs". Every entry made here is appended together with its
// local address copies (fsiAppendWithAddressCopies). Not exported; called
// under the lock of the CFileSharingInfo that asked.
//
// The installation is looked for only in the folder that the file
// "HELIOSInstallPath" names and in the fixed folders of the platform record
// (osFileSharingPlatform.h), never along PATH or in the working folder: a
// file placed there would choose the program that runs and the folders that
// are shared.

#ifndef FSI_HELIOS_H
#define FSI_HELIOS_H

#include "CListOf.h"

class CXString;
struct tVolConfig;

// The first existing file `relativePath` inside the installation folders, in
// `path` (`size` bytes, cut to fit). 0 when there is none; `path` then holds
// the last path tried (empty when no folder was tried).
int findHeliosFile(const char* relativePath, char* path, unsigned long size);
// Runs "bin/prefvalue" of the installation without a shell, its standard
// input, output and error on "/dev/null", with the arguments ["-l"] "-k"
// key "-p" preferencesFile "-f" outputFile, and waits for it. 1 when the tool
// was found and started; its exit status is not examined.
int callHeliosPrefValue(const char* preferencesFile, const char* key, const char* outputFile, int list);
// The first line of the tool's output for `key`, decoded as UTF-8. 1 when a
// non-empty value was read; `value` is emptied first.
int getHeliosKeyValue(const char* preferencesFile, const char* key, CXString* value);

// Appends the volumes published in the preferences: an SMB entry unless
// Volumes/K/SMBPublish says otherwise, an AFP entry unless
// Volumes/K/AFPPublish says otherwise, and a Windows entry for an AFP volume
// that made no SMB entry (K: the volume key with "/" escaped as "\/"). 1
// when the volume list could be read.
int readHeliosPreferenceVolumes(const char* preferencesFile, CListOf<tVolConfig>* volumes);
// Append the AFP volumes of the EtherShare volume file and the SMB shares of
// the PCShare export file ("disk" lines). 1 when the file was read whole.
int readConfigFileES(const char* path, CListOf<tVolConfig>* volumes);
int readConfigFilePCShare(const char* path, CListOf<tVolConfig>* volumes);

// Appends `entry` when its server name is not empty, then one copy per IPv4
// address of the machine with that address as server name.
void fsiAppendWithAddressCopies(CListOf<tVolConfig>* volumes, const tVolConfig& entry);

#endif  // FSI_HELIOS_H
