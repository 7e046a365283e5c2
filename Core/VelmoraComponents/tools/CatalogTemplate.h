// A catalog template of the options store applied to a new catalog, as a
// client applies one when it makes a catalog: the template's layout pack
// ('Layo' of the set, CCatalogTemplateSets.h) becomes the catalog's
// properties, every field rewritten, the template's fields added and the
// fields it lacks deleted.

#ifndef VELMORA_COMPONENTS_TOOLS_CATALOG_TEMPLATE_H
#define VELMORA_COMPONENTS_TOOLS_CATALOG_TEMPLATE_H

class CCatalog;
class CXString;

// Applies the template `name` of the preferences of the catalog's session
// (the server's shared templates and the user's own) to `catalog`; an
// empty name takes the shared default template. 1, or 0 with the thread's
// error (33087 when there is no such template). The template is read, not
// changed: the catalog's name, its mirroring, central asset location and
// sharing stay as the catalog has them.
int applyCatalogTemplate(CCatalog* catalog, const CXString& name);

#endif  // VELMORA_COMPONENTS_TOOLS_CATALOG_TEMPLATE_H
