// The configuration file of the process: "server.xml" for a server-side
// process (product information: isServer or isServerSide), "client.xml"
// for every other. A client reads its file from the user's configuration
// folder and, when that fails, from the configuration folder, and writes it
// into the user's configuration folder; a server reads and writes it in the
// configuration folder (ospAppFolders.h).
//
// The settings are the child elements of the document element in the
// configuration namespace (VelmoraNamespaces.h: the server's or the
// client's); elements in any other namespace are ignored. A predefined
// preference (CPrefs.h) is an element of its name holding its value; "String"
// and "Integer" elements with a "key" attribute set any preference; the
// lists are "Favorites", "BaseWebURLs", "Servers" and
// "RestrictedAssetFolders".

#ifndef CONFIG_FILE_H
#define CONFIG_FILE_H

// Copies the configuration file into the preferences, after resetting the
// predefined preferences to their defaults (CPrefs::setDefault). Runs once
// per process, also when it fails, and broadcasts update message 70
// (umsMessages.h) when it has run, also without a file. A caller that comes
// while another thread loads waits for it; every later call returns the
// first one's result: whether the file was read.
int loadConfigFile();
// Writes the preferences into the existing configuration file: predefined
// preferences at their defaults are removed from it (PortNumber and
// StewardPortNumber are always written, CacheSize when a file set it),
// the others written, the lists replaced or removed when empty; every other
// element is kept. Whether the file was written (0 without a file).
int saveConfigFile();
// The language ID of the "<ns:Language>" element found in the raw text of
// the configuration file, for use before the preferences are loaded; 1 when
// the file cannot be read, has no such element (with exactly that prefix),
// or names an unknown locale.
unsigned loadLanguageIDLowLevel();
// Reads the whole file at `path` into a new pointer block (ommMemory.h) of
// its length plus a terminating zero byte, for the caller to free.
int configReadFile(const char* path, char** buffer);

#endif  // CONFIG_FILE_H
