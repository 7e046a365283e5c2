// The file layer on POSIX paths. So far it holds only the absolute-path
// function that the module glue needs.

#ifndef OFI_FILES_H
#define OFI_FILES_H

extern "C" {

// `path` made absolute into `out`, cut to `size` - 1 bytes and terminated:
// an absolute path as it stands, a relative one behind the working folder.
// Returns 1. REQUIRES: size >= 1.
int ofiMakeAbsolutePath(const char* path, int size, char* out);

}  // extern "C"

#endif  // OFI_FILES_H
