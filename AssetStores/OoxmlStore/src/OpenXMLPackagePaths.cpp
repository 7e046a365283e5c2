// Package path rules, media content types, text lists and stream
// comparison (OpenXMLPackagePaths.h).

#include "OpenXMLPackagePaths.h"

#include <cstring>

#include "IDataStream.h"

namespace {

// The rest of the text from position `from`, which must not exceed the length, since the unsigned
// subtraction would wrap. The callers pass the length of a prefix they have just matched or the
// position behind a "/" they have found, so `from` may equal the length and the rest is then
// empty.
CXString tail(const CXString& text, u32 from) { return text.substring(from, text.length() - from); }

bool startsWith(const CXString& text, const char* prefix) {
  return text.startsWith(CXString(prefix), kStringCompareExact);
}

}  // namespace

int buildRelationsPath(CXString* path) {
  if (!path) return 0;
  const int32 slash = path->lastIndexOf('/');
  if (slash <= 0) {
    *path = CXString("_rels/") + *path + ".rels";
  } else {
    const u32 name = u32(slash) + 1;
    *path = path->substring(0, name) + "_rels/" + tail(*path, name) + ".rels";
  }
  return 1;
}

int buildFullTargetPath(const CXString& source, CXString* target) {
  if (!target) return 0;
  if (startsWith(*target, "/")) {
    *target = tail(*target, 1);
    return 1;
  }
  const int32 last = source.lastIndexOf('/');
  // With the source "ppt/slides/slide1.xml" and the target "../media/image1.png" the folder starts
  // as "ppt/slides", the one climb cuts it to "ppt", and the result is "ppt/media/image1.png".
  CXString folder = last <= 0 ? CXString() : source.substring(0, u32(last));
  bool climbed = true;
  while (startsWith(*target, "../")) {
    const int32 slash = folder.lastIndexOf('/');
    // The folder is shortened only while it holds a "/", so a climb out of "ppt" fails. A failed
    // climb leaves the folder as it is, so further climbs in the same target fail too and
    // `climbed` cannot turn true again.
    climbed = slash > 0;
    if (climbed) folder = folder.substring(0, u32(slash));
    *target = tail(*target, 3);
  }
  if (!climbed) return 0;
  // A part at the top of the package has no folder to put in front.
  if (!folder.isEmpty()) *target = folder + "/" + *target;
  return 1;
}

int buildRelativeTargetPath(const CXString& source, CXString* target) {
  if (source.isEmpty() || !target) return 0;
  if (startsWith(*target, "file:") || startsWith(*target, "..")) return 1;
  CXString from = source;
  CXString to = *target;
  for (;;) {
    const int32 slash = from.indexOf('/');
    // One shared leading folder is dropped per round. Both the position of the first "/" and the
    // text before it must agree, so only whole folder names match. A file name has no "/" behind
    // it and is therefore never dropped.
    if (slash < 0 || slash != to.indexOf('/') || from.substring(0, u32(slash)) != to.substring(0, u32(slash))) break;
    from = tail(from, u32(slash) + 1);
    to = tail(to, u32(slash) + 1);
  }
  CXString climb;
  // Each folder left in front of the source's file name costs one "../". From
  // "ppt/slides/slide1.xml" to "ppt/slideLayouts/slideLayout1.xml" only "ppt/" is shared,
  // "slides/" is left, and the target becomes "../slideLayouts/slideLayout1.xml".
  for (int32 slash = from.indexOf('/'); slash > 0; slash = from.indexOf(CXString("/"), u32(slash) + 1)) {
    climb = climb + "../";
  }
  *target = climb + to;
  return 1;
}

int buildRelativePath(const CXString& basePath, CXString* path) {
  if (!path) return 0;
  CXString base = basePath;
  CXString to = *path;
  base.replaceAllSubstrings(CXString("\\"), CXString("/"));
  to.replaceAllSubstrings(CXString("\\"), CXString("/"));
  u32 common = 0;
  // The match runs by character and may end inside a name, so the cut is made later at the last
  // "/" of the common text. For "/a/bc/x.pptx" and "/a/bd/y.png" the common text is "/a/b", the
  // cut falls behind "/a/", and the result is "../bd/y.png".
  while (common < base.length() && common < to.length() && base.substring(common, 1) == to.substring(common, 1)) {
    ++common;
  }
  // Paths that share no folder below the root stay as they are: a climb to
  // the root would not survive a move of the folder that holds both.
  const int32 slash = base.substring(0, common).lastIndexOf('/');
  if (slash <= 0) return 0;
  base = tail(base, u32(slash) + 1);
  to = tail(to, u32(slash) + 1);
  CXString climb;
  for (int32 at = base.indexOf('/'); at >= 0; at = base.indexOf(CXString("/"), u32(at) + 1)) climb = climb + "../";
  *path = climb + to;
  return 1;
}

int getContentTypeByExtension(const CXString& extension, CXString* contentType) {
  static const struct {
    const char* extension;
    const char* type;
  } kTypes[] = {
      {"jpeg", "image/jpeg"}, {"jpg", "image/jpeg"},  {"tiff", "image/tiff"},
      {"tif", "image/tiff"},  {"png", "image/png"},   {"gif", "image/gif"},
      {"emf", "image/x-emf"}, {"wmf", "image/x-wmf"}, {"wav", "audio/wav"},
  };
  for (const auto& entry : kTypes) {
    if (extension == CXString(entry.extension)) {
      *contentType = entry.type;
      return 1;
    }
  }
  *contentType = CXString();
  return 0;
}

int isInStringList(const CXString& text, const CListOf<CXString>& list) {
  for (u32 i = 0; i < list.count; ++i) {
    if (list.elements[i] == text) return 1;
  }
  return 0;
}

int appendStringAtList(const CXString& text, CListOf<CXString>* list) {
  if (!list) return 0;
  // The membership test runs first, so a text already present needs no memory and cannot fail.
  return isInStringList(text, *list) || list->append(text);
}

int substractStringLists(CListOf<CXString>* list, const CListOf<CXString>& remove) {
  if (!list) return 0;
  // Running from the end, a removal moves only entries that were tested already, and the positions
  // still to come stay valid.
  for (u32 i = list->count; i-- > 0;) {
    if (isInStringList(list->elements[i], remove) && !list->remove(i)) return 0;
  }
  return 1;
}

int streamsAreEqual(IDataStream* first, IDataStream* second) {
  u64 size = 0;
  u64 other = 0;
  // Streams of different length are told apart without reading a byte, and the loop below can then
  // use one size for both.
  if (!first || !second || comFailed(first->getSize(&size)) || comFailed(second->getSize(&other)) || size != other) {
    return 0;
  }
  if (comFailed(first->setPos(0)) || comFailed(second->setPos(0))) return 0;
  constexpr u64 kBlock = 1024;
  u8 a[kBlock];
  u8 b[kBlock];
  for (u64 done = 0; done < size;) {
    // The last block is cut to what is left: 2500 bytes are read as 1024, 1024 and 452. Only that
    // many bytes are compared, because the rest of the buffers does not belong to this round.
    const u64 block = size - done < kBlock ? size - done : kBlock;
    if (comFailed(first->read(a, block)) || comFailed(second->read(b, block)) || std::memcmp(a, b, block) != 0) {
      return 0;
    }
    done += block;
  }
  return 1;
}

int readPartText(IDataStream* stream, std::string* text) {
  // A part read whole as text must stay below 4 GiB.
  constexpr u64 kTextPartLimit = 0xFFFFFFFFull;
  u64 size = 0;
  if (!stream || !text || comFailed(stream->getSize(&size)) || size >= kTextPartLimit || comFailed(stream->setPos(0))) {
    return 0;
  }
  text->assign(size_t(size), '\0');
  // An empty part succeeds without a read.
  return size == 0 || !comFailed(stream->read(text->data(), size));
}

int writePartText(const std::string& text, IDataStream* stream) {
  // Setting the size first keeps the end of a longer old content from staying behind a shorter new
  // text.
  return stream && !comFailed(stream->setSize(text.size())) && !comFailed(stream->setPos(0)) &&
         (text.empty() || !comFailed(stream->write(text.data(), text.size()))) && !comFailed(stream->setPos(0));
}
