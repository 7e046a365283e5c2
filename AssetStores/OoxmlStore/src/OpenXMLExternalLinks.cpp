// External links of presentation packages (OpenXMLRelationWalks.h,
// OpenXMLContent.h, OpenXMLWorker.h): listing the decoded links of the
// external relationships, rewriting them as file URLs, paths or internal
// relationships, and embedding the linked files as media parts, both in a
// package and in parts held in memory.

#include <string>

#include "IAssetAccess.h"
#include "IDOMAttr.h"
#include "IDataStream.h"
#include "OpenXMLContent.h"
#include "OpenXMLPackagePaths.h"
#include "OpenXMLRelationWalks.h"
#include "OpenXMLWorker.h"
#include "comsComponentsFactory.h"

namespace {

// The content type of media whose extension the media table lacks, so
// that every embedded part is typed.
constexpr char kUnknownMediaType[] = "application/octet-stream";

bool startsWith(const CXString& text, const char* prefix) {
  return text.startsWith(CXString(prefix), kStringCompareExact);
}

CXString tail(const CXString& text, u32 from) { return text.substring(from, text.length() - from); }

bool hasScheme(const CXString& target) {
  u32 at = 0;
  for (; at < target.length(); ++at) {
    const unsigned short unit = target.charAt(at);
    const bool letter = (unit >= 'a' && unit <= 'z') || (unit >= 'A' && unit <= 'Z');
    const bool other = (unit >= '0' && unit <= '9') || unit == '+' || unit == '-' || unit == '.';
    if (!letter && !(at > 0 && other)) break;
  }
  return at >= 2 && at < target.length() && target.charAt(at) == ':';
}

// A folder ("/a/b/") as the folder of a part name, for the package path
// rules: "a/b/x".
CXString asPartFolder(const CXString& folder) {
  CXString part = startsWith(folder, "/") ? tail(folder, 1) : folder;
  if (!part.isEmpty() && !part.endsWith(CXString("/"), kStringCompareExact)) part += CXString("/");
  return part + CXString("x");
}

// The link as the builder compares it: blanks for "%20", a file URL
// without its scheme, a path resolved against the base folder ("/a/b/").
int decoded(const CXString& target, const CXString& baseFolder, CXString* link) {
  CXString text = target;
  text.replaceAllSubstrings(CXString("%20"), CXString(" "));
  const unsigned char kind = externalLinkKind(target);
  if (kind == kLinkFileURL) text = tail(text, 7);
  if (kind == kLinkPath && !baseFolder.isEmpty()) {
    // The folder stands in as the folder of a part: resolved, the path
    // is a part name below the root, and gets its "/" back.
    if (!buildFullTargetPath(asPartFolder(baseFolder), &text)) return 0;
    text = CXString("/") + text;
  }
  *link = text;
  return 1;
}

// Calls visit(relationship, target) for every external relationship with a
// Target.
template <typename Visit>
int forEachExternal(IDOMElement* root, Visit visit) {
  return forEachChildElement(root, [&](IDOMElement* relationship) -> int {
    CXString mode;
    CXString target;
    if (!getAttributeValue(relationship, "TargetMode", "", 1, &mode) || mode != CXString("External") ||
        !getAttributeValue(relationship, "Target", "", 1, &target)) {
      return 1;
    }
    return visit(relationship, target);
  });
}

int indexIn(const CXString& text, const CListOf<CXString>& list) {
  for (u32 i = 0; i < list.count; ++i) {
    if (list.elements[i] == text) return int(i);
  }
  return -1;
}

// Rewrites the record's part text with embeds for the changed ids.
int embedInText(IDataStream* part, const CListOf<CXString>& ids) {
  std::string text;
  if (!readPartText(part, &text)) return 0;
  linksToEmbeds(&text, ids);
  return writePartText(text, part);
}

// The accesses' data streams, one for each link, before anything changes.
int accessStreams(const CListOf<CXString>& links, const CInterfaceList& accesses, CListOf<IAssetAccess*>* files) {
  int available = 0;
  if (!accesses.getCount(&available) || available < int(links.count)) return 0;
  for (u32 i = 0; i < links.count; ++i) {
    IAssetAccess* access = nullptr;
    CInterfacePtr<IUnknown> item;
    if (!accesses.get(int(i), &item) || !item ||
        comFailed(item->QueryInterface(IID_IAssetAccess, reinterpret_cast<void**>(&access))) || !access) {
      return 0;
    }
    // The list holds its reference: the one taken here goes again.
    access->Release();
    if (!files->append(access)) return 0;
  }
  return 1;
}

// The extension after the last ".", as written.
CXString extensionOf(const CXString& link) {
  const int32 dot = link.lastIndexOf('.');
  return dot < 0 ? CXString() : tail(link, u32(dot) + 1);
}

CXString mediaTypeOf(const CXString& extension) {
  CXString type;
  return getContentTypeByExtension(extension, &type) ? type : CXString(kUnknownMediaType);
}

}  // namespace

// Web links are every URL but a file URL, not only "http://" ones: an
// "https://" or "mailto:" link read as a path would be resolved against
// the document folder and embedded as a file.
unsigned char externalLinkKind(const CXString& target) {
  return startsWith(target, "file://") ? kLinkFileURL : hasScheme(target) ? kLinkWebURL : kLinkPath;
}

int relationsGetExternalTargets(IDataStream* stream, const CXString& baseFolder, unsigned char mask,
                                CListOf<CXString>* links) {
  CInterfacePtr<IDOMDocument> document;
  CInterfacePtr<IDOMElement> root;
  if (!links || !openXMLPart(stream, "Relationships", &document, &root)) return 0;
  return forEachExternal(root, [&](IDOMElement*, const CXString& target) -> int {
    const unsigned char kind = externalLinkKind(target);
    CXString link;
    if (!(kind & mask)) return 1;
    if (!decoded(target, baseFolder, &link)) return 0;
    while (kind != kLinkWebURL && startsWith(link, "//")) link = tail(link, 1);
    return appendStringAtList(link, links);
  });
}

int relationsReplaceExternalTargets(IDataStream* stream, const CXString& source, const CXString& baseFolder,
                                    const CListOf<CXString>& oldLinks, const CListOf<CXString>& newTexts,
                                    unsigned mode, CListOf<CXString>* ids, int* changed) {
  CInterfacePtr<IDOMDocument> document;
  CInterfacePtr<IDOMElement> root;
  if (changed) *changed = 0;
  if (!openXMLPart(stream, "Relationships", &document, &root)) return 0;
  bool any = false;
  const int walked = forEachExternal(root, [&](IDOMElement* relationship, const CXString& target) -> int {
    CXString link;
    if (!decoded(target, baseFolder, &link)) return 0;
    const int at = indexIn(link, oldLinks);
    if (at < 0) return 1;
    if (u32(at) >= newTexts.count || mode > kLinkAsPath) return 0;
    CXString written = newTexts.elements[at];
    if (mode == kLinkToPart) {
      CInterfacePtr<IDOMAttr> removed;
      if (!buildRelativeTargetPath(source, &written) ||
          comFailed(relationship->removeAttributeNS(CXString(""), CXString("TargetMode"), &removed))) {
        return 0;
      }
    } else if (mode == kLinkAsFileURL) {
      written.replaceAllSubstrings(CXString(" "), CXString("%20"));
      written = CXString("file://") + written;
    } else {
      written.replaceAllSubstrings(CXString("\\"), CXString("/"));
    }
    CXString id;
    if (comFailed(relationship->setAttribute(CXString("Target"), written)) ||
        (ids && getAttributeValue(relationship, "Id", "", 1, &id) && !ids->append(id))) {
      return 0;
    }
    any = true;
    return 1;
  });
  if (!walked || (any && !writeXMLPart(root, stream))) return 0;
  if (changed) *changed = any;
  return 1;
}

int relationsRebaseRelativeTargets(IDataStream* stream, const CXString& oldFolder, const CXString& newFolder,
                                   IDOMDocument** document, IDOMElement** root) {
  *document = nullptr;
  *root = nullptr;
  CInterfacePtr<IDOMDocument> parsed;
  CInterfacePtr<IDOMElement> relationships;
  if (!openXMLPart(stream, "Relationships", &parsed, &relationships)) return 0;
  const CXString from = asPartFolder(oldFolder), to = asPartFolder(newFolder);
  bool any = false;
  const int walked = forEachExternal(relationships, [&](IDOMElement* relationship, const CXString& target) -> int {
    if (externalLinkKind(target) != kLinkPath || startsWith(target, "/")) return 1;
    // Resolved against the old folder, the target is a path below the
    // root; relative to the new folder, it names the same file.
    CXString path = target;
    if (!buildFullTargetPath(from, &path) || !buildRelativeTargetPath(to, &path)) return 0;
    if (path == target) return 1;
    any = true;
    return !comFailed(relationship->setAttribute(CXString("Target"), path));
  });
  if (!walked) return 0;
  if (any) {
    *document = parsed.detach();
    *root = relationships.detach();
  }
  return 1;
}

void linksToEmbeds(std::string* text, const CListOf<CXString>& ids) {
  for (u32 i = 0; i < ids.count; ++i) {
    const std::string quoted = "=\"" + ids.elements[i].getUTF8String() + "\"";
    const std::string from = ":link" + quoted;
    const std::string to = ":embed" + quoted;
    for (size_t at = text->find(from); at != std::string::npos; at = text->find(from, at + to.size())) {
      text->replace(at, from.size(), to);
    }
  }
}

// ---- Parts held in memory

int COpenXMLContent::getExternalLinks(unsigned char mask, CListOf<CXString>* links) {
  for (u32 i = 0; i < count; ++i) {
    if (elements[i].relationsStream &&
        !relationsGetExternalTargets(elements[i].relationsStream, CXString(), mask, links)) {
      return 0;
    }
  }
  return links != nullptr;
}

int COpenXMLContent::resetExternalLinks(const CListOf<CXString>& oldLinks, const CListOf<CXString>& newTexts,
                                        unsigned mode) {
  for (u32 i = 0; oldLinks.count && i < count; ++i) {
    COpenXMLPart& part = elements[i];
    if (part.relationsStream && !relationsReplaceExternalTargets(part.relationsStream, part.path, CXString(),
                                                                 oldLinks, newTexts, mode, nullptr, nullptr)) {
      return 0;
    }
  }
  return 1;
}

int COpenXMLContent::resolveExternalLinks(const CListOf<CXString>& links, const CInterfaceList& accesses) {
  CListOf<IAssetAccess*> files;
  CListOf<CXString> names;
  if (!accessStreams(links, accesses, &files)) return 0;
  for (u32 i = 0; i < links.count; ++i) {
    CXString extension = extensionOf(links.elements[i]);
    extension.toLower();
    if (extension == CXString("jpg")) extension = CXString("jpeg");
    CXString name;
    for (int n = 1;; ++n) {
      name = CXString(("ppt/media/image" + std::to_string(n) + ".").c_str()) + extension;
      if (!getByPath(name, nullptr, nullptr)) break;
    }
    CInterfacePtr<IDataStream> data;
    if (comFailed(files.elements[i]->getDataStream(0, &data)) || !data ||
        !append(COpenXMLPart(data, nullptr, name, mediaTypeOf(extension), 1)) || !names.append(name)) {
      return 0;
    }
  }
  for (u32 i = 0; links.count && i < count; ++i) {
    COpenXMLPart& part = elements[i];
    CListOf<CXString> ids;
    int changed = 0;
    if (!part.relationsStream) continue;
    if (!relationsReplaceExternalTargets(part.relationsStream, part.path, CXString(), links, names, kLinkToPart, &ids,
                                         &changed) ||
        (changed && !embedInText(part.dataStream, ids))) {
      return 0;
    }
  }
  return 1;
}

// ---- A package

int COpenXMLWorker::getExternalLinks(unsigned char mask, CListOf<CXString>* links) {
  if (!loaded || !links) return 0;
  for (u32 i = 0; i < content.count; ++i) {
    CInterfacePtr<IDataStream> relations;
    if (!getRelationsStream(content.elements[i].path, &relations)) continue;
    if (!relationsGetExternalTargets(relations, documentFolder, mask, links)) return 0;
  }
  return 1;
}

int COpenXMLWorker::resetExternalLinks(const CListOf<CXString>& oldLinks, const CListOf<CXString>& newTexts,
                                       unsigned mode) {
  if (!loaded) return 0;
  for (u32 i = 0; oldLinks.count && i < content.count; ++i) {
    const CXString path = content.elements[i].path;
    CXString relationsPath = path;
    CInterfacePtr<IDataStream> relations;
    int changed = 0;
    if (!getRelationsStream(path, &relations)) continue;
    if (!relationsReplaceExternalTargets(relations, path, documentFolder, oldLinks, newTexts, mode, nullptr,
                                         &changed) ||
        (changed && (!buildRelationsPath(&relationsPath) || !addStream(relations, relationsPath)))) {
      return 0;
    }
  }
  return 1;
}

int COpenXMLWorker::resolveExternalLinks(const CListOf<CXString>& links, const CInterfaceList& accesses) {
  CListOf<IAssetAccess*> files;
  CListOf<CXString> names;
  if (!loaded || documentFolder.isEmpty() || !accessStreams(links, accesses, &files)) return 0;
  for (u32 i = 0; i < links.count; ++i) {
    const CXString extension = extensionOf(links.elements[i]);
    CXString name;
    if (!presAddPictureFile(files.elements[i], extension, mediaTypeOf(extension), &name) || !names.append(name)) {
      return 0;
    }
  }
  // The records are walked as they were: the media parts just added have
  // no relationships.
  const u32 records = content.count;
  for (u32 i = 0; links.count && i < records; ++i) {
    const CXString path = content.elements[i].path;
    CXString relationsPath = path;
    CInterfacePtr<IDataStream> relations;
    CInterfacePtr<IDataStream> part;
    CListOf<CXString> ids;
    int changed = 0;
    if (!getRelationsStream(path, &relations)) continue;
    if (!relationsReplaceExternalTargets(relations, path, documentFolder, links, names, kLinkToPart, &ids,
                                         &changed)) {
      return 0;
    }
    if (changed && (!buildRelationsPath(&relationsPath) || !addStream(relations, relationsPath) ||
                    !getStream(path, &part) || !embedInText(part, ids) || !addStream(part, path))) {
      return 0;
    }
  }
  return 1;
}
