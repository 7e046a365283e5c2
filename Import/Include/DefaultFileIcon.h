// The built-in icon of files the filters know no other picture of: the
// last thumbnail of the configurable filter and the thumbnail of every user
// record. A JPEG image made by Import/tools/make_default_file_icon.py,
// compiled into each filter that shows it, hidden there (the user picture
// of the server components has a name of its own).

#ifndef DEFAULT_FILE_ICON_H
#define DEFAULT_FILE_ICON_H

extern const unsigned char g_defaultIcon[];
extern const unsigned g_defaultIconSize;

#endif  // DEFAULT_FILE_ICON_H
