// CRevitReader: the preview of a Revit family file, a PNG that the stream
// "RevitPreview4.0" of the root storage keeps behind a little-endian 32-bit
// length field, after other data of its own.

#ifndef REVIT_READER_H
#define REVIT_READER_H

class IPixmap;
class IStructStorage;

class CRevitReader {
 public:
  // The preview as a new pixmap with one reference: true for source 1 when
  // the stream holds a PNG that decodes. Only the first place that shows
  // the PNG signature is tried. `size` is not used.
  static bool getPixmap(IStructStorage* root, int source, int size, IPixmap** pixmap);
};

#endif  // REVIT_READER_H
