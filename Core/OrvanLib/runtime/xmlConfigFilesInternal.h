// Configuration files by name in given folders: the work of
// xmlConfigFiles.h, open to tests, which cannot move the application's own
// folders. Not exported.

#ifndef XML_CONFIG_FILES_INTERNAL_H
#define XML_CONFIG_FILES_INTERNAL_H

class IDOMDocument;
class IDOMNode;

// xmlReadConfigFile with `userFolder` as the user's configuration folder
// and `folder` as the configuration folder.
int xmlReadConfigFileIn(const char* userFolder, const char* folder, const char* name, int userFirst,
                        IDOMDocument** out);
// xmlWriteConfigFile into `folder`.
int xmlWriteConfigFileIn(const char* folder, IDOMNode* node, const char* name);

#endif  // XML_CONFIG_FILES_INTERNAL_H
