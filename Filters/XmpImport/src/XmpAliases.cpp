#include "XmpAliases.h"

#include <unordered_map>

#include "XmpNamespaces.h"

namespace {

constexpr unsigned kSimple = 0;
constexpr unsigned kBag = 0x0200;
constexpr unsigned kSeq = 0x0600;
constexpr unsigned kAltText = 0x1E00;

#define XMP_X_DEFAULT "[?xml:lang=\"x-default\"]"

constexpr tXmpAlias kAliases[] = {
    {kXmpNsXMP, "Author", kXmpNsDC, "creator[1]", kSeq},
    {kXmpNsXMP, "Authors", kXmpNsDC, "creator", kSeq},
    {kXmpNsXMP, "Description", kXmpNsDC, "description", kAltText},
    {kXmpNsXMP, "Format", kXmpNsDC, "format", kSimple},
    {kXmpNsXMP, "Keywords", kXmpNsDC, "subject", kBag},
    {kXmpNsXMP, "Locale", kXmpNsDC, "language", kBag},
    {kXmpNsXMP, "Title", kXmpNsDC, "title", kAltText},
    {kXmpNsXMPRights, "Copyright", kXmpNsDC, "rights", kAltText},
    {kXmpNsPDF, "Author", kXmpNsDC, "creator[1]", kSeq},
    {kXmpNsPDF, "BaseURL", kXmpNsXMP, "BaseURL", kSimple},
    {kXmpNsPDF, "CreationDate", kXmpNsXMP, "CreateDate", kSimple},
    {kXmpNsPDF, "Creator", kXmpNsXMP, "CreatorTool", kSimple},
    {kXmpNsPDF, "ModDate", kXmpNsXMP, "ModifyDate", kSimple},
    {kXmpNsPDF, "Subject", kXmpNsDC, "description" XMP_X_DEFAULT, kAltText},
    {kXmpNsPDF, "Title", kXmpNsDC, "title" XMP_X_DEFAULT, kAltText},
    {kXmpNsPhotoshop, "Author", kXmpNsDC, "creator[1]", kSeq},
    {kXmpNsPhotoshop, "Caption", kXmpNsDC, "description" XMP_X_DEFAULT, kAltText},
    {kXmpNsPhotoshop, "Copyright", kXmpNsDC, "rights" XMP_X_DEFAULT, kAltText},
    {kXmpNsPhotoshop, "Keywords", kXmpNsDC, "subject", kBag},
    {kXmpNsPhotoshop, "Marked", kXmpNsXMPRights, "Marked", kSimple},
    {kXmpNsPhotoshop, "Title", kXmpNsDC, "title" XMP_X_DEFAULT, kAltText},
    {kXmpNsPhotoshop, "WebStatement", kXmpNsXMPRights, "WebStatement", kSimple},
    {kXmpNsTIFF, "Artist", kXmpNsDC, "creator[1]", kSeq},
    {kXmpNsTIFF, "Copyright", kXmpNsDC, "rights", kAltText},
    {kXmpNsTIFF, "DateTime", kXmpNsXMP, "ModifyDate", kSimple},
    {kXmpNsTIFF, "ImageDescription", kXmpNsDC, "description", kAltText},
    {kXmpNsTIFF, "Software", kXmpNsXMP, "CreatorTool", kSimple},
    {kXmpNsPNG, "Author", kXmpNsDC, "creator[1]", kSeq},
    {kXmpNsPNG, "Copyright", kXmpNsDC, "rights" XMP_X_DEFAULT, kAltText},
    {kXmpNsPNG, "CreationTime", kXmpNsXMP, "CreateDate", kSimple},
    {kXmpNsPNG, "Description", kXmpNsDC, "description" XMP_X_DEFAULT, kAltText},
    {kXmpNsPNG, "ModificationTime", kXmpNsXMP, "ModifyDate", kSimple},
    {kXmpNsPNG, "Software", kXmpNsXMP, "CreatorTool", kSimple},
    {kXmpNsPNG, "Title", kXmpNsDC, "title" XMP_X_DEFAULT, kAltText},
};

}  // namespace

std::span<const tXmpAlias> xmpAliases() { return kAliases; }

const tXmpAlias* findXmpAlias(std::string_view ns, std::string_view name) {
  // Every read of the filter's field map asks here, nearly always for a
  // name that is no alias: the table is hashed by name.
  static const std::unordered_multimap<std::string_view, const tXmpAlias*> byName = [] {
    std::unordered_multimap<std::string_view, const tXmpAlias*> names;
    for (const tXmpAlias& alias : kAliases) names.emplace(alias.aliasName, &alias);
    return names;
  }();
  const auto [first, last] = byName.equal_range(name);
  for (auto found = first; found != last; ++found) {
    if (found->second->aliasNamespace == ns) return found->second;
  }
  return nullptr;
}
