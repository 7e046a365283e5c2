// Configuration files by name: XML documents kept in the configuration
// folder or the user's configuration folder (ospAppFolders.h).
//
// A name must be a plain file name: one holding "/" or ".." fails with
// error 2001 (kofiErrBadArgument) without touching any file, and so does a
// name that would make a path of 1024 bytes or more (folder, slash, name and
// terminator). Each function returns 1 on success and 0 on failure.

#ifndef XML_CONFIG_FILES_H
#define XML_CONFIG_FILES_H

class IDOMDocument;
class IDOMNode;

// Reads the file `name` (xmlReadFile, xmlRead.h). With `userFirst` set the
// user's configuration folder is tried first, with the thread silenced
// (uerErrors.h), and the configuration folder only when that fails;
// without it only the configuration folder is read.
int xmlReadConfigFile(const char* name, int userFirst, IDOMDocument** out);
// Writes `node` to the file `name` of the user's configuration folder
// (`userFolder` set) or of the configuration folder with xmlWriteFile
// (xmlWrite.h): the node is indented in place, and a failure leaves the
// earlier file as it was.
int xmlWriteConfigFile(IDOMNode* node, int userFolder, const char* name);

#endif  // XML_CONFIG_FILES_H
