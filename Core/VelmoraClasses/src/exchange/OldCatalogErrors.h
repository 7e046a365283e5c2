// The error numbers of the old catalog readers and converters; their texts
// are the class library's resources.

#ifndef VELMORA_CLASSES_OLD_CATALOG_ERRORS_H
#define VELMORA_CLASSES_OLD_CATALOG_ERRORS_H

// The file breaks a rule of its format: page maps, a record's checksum, a
// record that should be there.
constexpr int kOldCatalogDamaged = 36;
// The file is no catalog of the older format, or of a version before the
// reader's.
constexpr int kNotAnOldCatalog = 116;
// The file is of a version after the reader's.
constexpr int kOldCatalogTooNew = 117;
// Progress texts of the conversion: the categories, and any other table.
constexpr unsigned kConvertingCategoriesText = 119;
constexpr unsigned kConvertingTableText = 120;

#endif  // VELMORA_CLASSES_OLD_CATALOG_ERRORS_H
