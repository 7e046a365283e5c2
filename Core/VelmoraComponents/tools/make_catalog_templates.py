#!/usr/bin/env python3
"""Generates conf/Options/Server/CatalogTemplates.xml, the catalog templates
that an installation's options store serves as shared sets ('CaTp').

A template is a set whose 'Layo' pack is applied to a new catalog as its
properties: its 'ReFL' is the whole layout of the record table. Fields that
the list lacks are deleted from the catalog, fields it adds are created, and
every field listed gets the settings listed (a setting left out is removed),
so the list repeats each field of the default layout with its own flags and
value interpretation, and adds the photo fields.

Two templates: "Assets", the shared default ('IDEF' 1), holds the photo
fields and the fields of every other kind the installed plug-ins read
(documents, sound and video, fonts, archives); "Photo" holds the photo
fields alone. Their fields are filled by cataloging without further set-up:
each links the filter fields of its own identifier (flag 0x80, link all
matching fields), and where a filter names the value by another identifier
the field lists that filter field in 'LAFL' (linked module fields: filter
class ID 'fCls', the filter's field 'fFid', active 'fAct').

Usage:
  make_catalog_templates.py            rewrite the file
  make_catalog_templates.py --check    fail unless the committed file is what
                                       this script generates

Standard library only; the identifiers' values come from
Core/OrvanLib/tools/make_field_identifiers.py.
"""

import importlib.util
import os
import re
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir, os.pardir)
OUTPUT = os.path.join(ROOT, "conf", "Options", "Server", "CatalogTemplates.xml")
NAMESPACE = "http://www.velmora.org/XML/ns/Package/1.0"

# The layout version of the options store's catalog templates: sets of it
# need no migration.
TEMPLATE_VERSION = 0x80502

# Field types.
TEXT, BOOLEAN, INTEGER, REAL, DATE, BINARY, PICTURE, ENUM, AUDIO, INT64 = 0, 1, 2, 3, 4, 5, 6, 7, 8, 9

# Indexing: sort index; sort and content index (words and their substrings).
SORT, SORT_AND_CONTENT = 1, 3

# Field flags: 0x80 links the filter fields of the same identifier, 0x04 and
# 0x08 when adding and updating; 0x01 lets users edit the value.
LINKED, EDITABLE = 0x8C, 0x01

# The filters that name a value by an identifier other than the field's.
XMP_FILTER = "{814B7531-E7F0-11D5-B5E2-0050BAEBA6C7}"
IPTC_FILTER = "{258F9CA0-901B-11D2-8E1D-008048FDADA5}"

# The record table of the default layout, in its order: identifier, type,
# value interpretation, flags. A catalog made from the template keeps them.
DEFAULT_FIELDS = [
    ("RecordName", TEXT, 0, 0x85), ("FileFormat", TEXT, 0, 0x8C),
    ("HorizontalResolution", REAL, 2, 0x8C), ("VerticalResolution", REAL, 2, 0x8C),
    ("RecordModificationDate", DATE, 0, 0x8C), ("AssetName", TEXT, 0, 0x8C),
    ("AssetCreationDate", DATE, 0, 0x8C), ("AssetModificationDate", DATE, 0, 0x8C),
    ("AssetDataSize", INTEGER, 4, 0x8C), ("Width", REAL, 3, 0x8C), ("Height", REAL, 3, 0x8C),
    ("CannotBeDeleted", BOOLEAN, 0, 0x8D), ("User", TEXT, 0, 0x8D),
    ("RecordCreationDate", DATE, 0, 0x84), ("CreatingSoftware", TEXT, 0, 0x8D),
    ("Thumbnail", PICTURE, 0, 0x8D), ("AssetReference", BINARY, 1, 0x8C), ("Notes", TEXT, 0, 0x8D),
    ("AlmostUniqueAssetID", INTEGER, 0, 0x8C), ("AssetModificationID", TEXT, 0, 0x8C),
    ("ThumbnailMeanValue", INTEGER, 0, 0x8C), ("ThumbnailStdDevValue", INTEGER, 0, 0x8C),
    ("ColorMode", ENUM, 0, 0x8C), ("Status", ENUM, 0, 0x85), ("FolderName", TEXT, 0, 0x8C),
    ("VolumeName", TEXT, 0, 0x8C), ("ServerName", TEXT, 0, 0x8C), ("Annotation", AUDIO, 0, 0x8D),
    ("PixelX", INTEGER, 0, 0x8C), ("PixelY", INTEGER, 0, 0x8C), ("ThumbnailRotation", ENUM, 0, 0x8C),
    ("Caption", TEXT, 0, 0x8D), ("Keywords", TEXT, 0, 0x8D), ("Copyright", TEXT, 0, 0x8D),
    ("UnixFileID", INTEGER, 0, 0x8C), ("ContainedAssets", BINARY, 0, 0x8D),
    ("ContainerAssets", BINARY, 0, 0x8D), ("Label", ENUM, 8, 0x8D), ("Rating", ENUM, 9, 0x8D),
    ("DocumentText", TEXT, 0, 0x8C), ("AssetDataSize64Bit", INT64, 4, 0x8C),
    ("FormatIdentifier", TEXT, 0, 0x8C), ("DocumentName", TEXT, 0, 0x8C), ("PageNumber", INTEGER, 0, 0x8C),
]

# What the photo template changes of the default fields: the caption is
# searched by its words, and a rating of no stars (0, as XMP writes it) is
# a value of the rating's range.
DEFAULT_FIELD_CHANGES = {
    "Caption": {"Indx": SORT_AND_CONTENT},
    "Rating": {"SEVl": {0: "0"}},
}

# The photo fields: identifier, type, name, indexing, flags, and the filter
# fields of other identifiers that fill it. The ISO speed arrives as text
# from the filters and is kept as a number, so that it compares as one.
PHOTO_FIELDS = [
    ("CameraManufacturer", TEXT, "Camera make", SORT_AND_CONTENT, LINKED, []),
    ("CameraModel", TEXT, "Camera model", SORT_AND_CONTENT, LINKED, []),
    ("LensModel", TEXT, "Lens", SORT_AND_CONTENT, LINKED, [(XMP_FILTER, "LensInfo")]),
    ("DateTimeOriginal", DATE, "Date taken", SORT, LINKED, []),
    ("DateTimeDigitized", DATE, "Date digitized", SORT, LINKED, []),
    ("ExposureTime", REAL, "Exposure time", SORT, LINKED, []),
    ("FNumber", REAL, "F number", SORT, LINKED, []),
    ("ISOSpeed", INTEGER, "ISO", SORT, LINKED, []),
    ("FocalLength", REAL, "Focal length", SORT, LINKED, []),
    ("FlashFired", BOOLEAN, "Flash", SORT, LINKED, []),
    ("GPSLatitude", REAL, "GPS latitude", SORT, LINKED, []),
    ("GPSLongitude", REAL, "GPS longitude", SORT, LINKED, []),
    ("GPSAltitude", REAL, "GPS altitude", SORT, LINKED, []),
    ("ImageOrientation", INTEGER, "Orientation", SORT, LINKED, []),
    ("Title", TEXT, "Title", SORT_AND_CONTENT, LINKED | EDITABLE, [(IPTC_FILTER, "OriginalObjectName")]),
    ("Byline", TEXT, "Creator", SORT_AND_CONTENT, LINKED | EDITABLE, []),
    ("Headline", TEXT, "Headline", SORT_AND_CONTENT, LINKED | EDITABLE, []),
    ("City", TEXT, "City", SORT_AND_CONTENT, LINKED | EDITABLE, []),
    ("ProvinceState", TEXT, "State", SORT_AND_CONTENT, LINKED | EDITABLE, []),
    ("Country", TEXT, "Country", SORT_AND_CONTENT, LINKED | EDITABLE, []),
    ("Credits", TEXT, "Credit", SORT_AND_CONTENT, LINKED | EDITABLE, []),
    ("SerialNumber", TEXT, "Serial number", SORT_AND_CONTENT, LINKED, []),
    ("RawWidth", INTEGER, "Raw width", SORT, LINKED, []),
    ("RawHeight", INTEGER, "Raw height", SORT, LINKED, []),
    ("BitsPerChannel", INTEGER, "Bits per channel", SORT, LINKED, []),
    ("CFAPattern", TEXT, "CFA pattern", SORT, LINKED, []),
    ("WhiteBalanceAsShot", TEXT, "White balance as shot", SORT, LINKED, []),
]

# The fields of the other kinds: identifier, type, indexing and, where the
# base library's name would not serve, a name. The others are named as the
# base library names them; each type is the one the plug-ins fill
# the field with, so that values are taken as they come.
DOCUMENT_FIELDS = [
    ("Author", TEXT, SORT_AND_CONTENT), ("Subject", TEXT, SORT_AND_CONTENT),
    ("NumberOfPages", INTEGER, SORT), ("Producer", TEXT, SORT_AND_CONTENT),
    ("DocumentCreationDate", DATE, SORT), ("LastEditDate", DATE, SORT),
    ("LastAuthor", TEXT, SORT_AND_CONTENT), ("NumberOfWords", INTEGER, SORT),
    ("NumberOfSlides", INTEGER, SORT),
]
MEDIA_FIELDS = [
    ("Duration", REAL, SORT), ("FrameRate", REAL, SORT),
    ("VideoCodecName", TEXT, SORT_AND_CONTENT), ("AudioCodecName", TEXT, SORT_AND_CONTENT),
    ("BitRateVideo", REAL, SORT), ("BitRateAudio", REAL, SORT), ("BitRate", INTEGER, SORT),
    ("SamplingRate", INTEGER, SORT), ("AudioChannels", INTEGER, SORT), ("ChannelMode", TEXT, SORT),
    ("Album", TEXT, SORT_AND_CONTENT), ("AlbumArtist", TEXT, SORT_AND_CONTENT),
    ("Genre", TEXT, SORT_AND_CONTENT), ("PublishingYear", TEXT, SORT),
    ("TrackNumber", INTEGER, SORT), ("DiscNumber", INTEGER, SORT), ("Composer", TEXT, SORT_AND_CONTENT),
]
FONT_FIELDS = [
    ("FontFamily", TEXT, SORT_AND_CONTENT), ("FontStyle", TEXT, SORT_AND_CONTENT),
    ("FontPostScriptName", TEXT, SORT_AND_CONTENT), ("FontNames", TEXT, SORT_AND_CONTENT),
    ("FormatVersion", TEXT, SORT),
]
ARCHIVE_FIELDS = [("NumberOfEntries", INTEGER, SORT), ("AssetSizeDecompressed", INT64, SORT)]
# What went wrong reading a file of a known kind, a line a problem.
PROBLEM_FIELDS = [("ReadProblems", TEXT, SORT_AND_CONTENT)]

# How a picture is stored and how a sound is sampled, as the raster filters
# and the sound filter name them (added after the others, which keep their
# places in the file).
IMAGE_FIELDS = [
    ("ColorChannels", INTEGER, SORT), ("BitsPerChannel", INTEGER, SORT), ("ColorSpace", TEXT, SORT),
    ("ICCProfileName", TEXT, SORT_AND_CONTENT), ("Compression", TEXT, SORT),
]
SOUND_FIELDS = [("AudioSampleSize", INTEGER, SORT)]
# The text and notes of a binary presentation's slides, searchable by their
# words as the other texts are; named without the base library's "Pp" of
# the identifier, which says only which application they come from.
PRESENTATION_FIELDS = [("PPSlideText", TEXT, SORT_AND_CONTENT, "Slide text"),
                       ("PPSlideNotes", TEXT, SORT_AND_CONTENT, "Slide notes")]

ASSET_FIELDS = (DOCUMENT_FIELDS + MEDIA_FIELDS + FONT_FIELDS + ARCHIVE_FIELDS + PROBLEM_FIELDS + IMAGE_FIELDS +
                SOUND_FIELDS + PRESENTATION_FIELDS)

# The templates in the file's order: name, whether it is the shared
# default, description, and whether it adds the fields of the other kinds.
TEMPLATES = [
    ("Assets", 1, "Assets of every kind: the photo fields, and the fields of documents, sound and video, fonts "
                  "and archives, filled from the files' own metadata", True),
    ("Photo", 0, "Photos: the default fields with the camera, exposure, place and description of a photo, "
                 "filled from EXIF, IPTC and XMP", False),
]


def field_identifiers():
    """The identifiers' braced upper-case texts by name (without g_fid)."""
    path = os.path.join(ROOT, "Core", "OrvanLib", "tools", "make_field_identifiers.py")
    spec = importlib.util.spec_from_file_location("make_field_identifiers", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return {name: "{%s}" % str(value).upper() for name, value, _ in module.field_values()}


def field_names(ids):
    """The base library's English field names by identifier name."""
    path = os.path.join(ROOT, "Core", "OrvanLib", "resources", "OrvanLib.lproj", "en", "FieldNames.Strings.xml")
    with open(path, encoding="utf-8") as f:
        by_value = {value.upper(): text for value, text in re.findall(r'<string id="(\{[^}]+\})">([^<]*)<', f.read())}
    return {name: by_value[value] for name, value in ids.items() if value in by_value}


def escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def key_attribute(key):
    """A record member's key as the pack XML writer spells it."""
    if isinstance(key, int):
        data = key.to_bytes(4, "big")
    else:
        data = key.encode("ascii")
    spelled = "".join(chr(b) if chr(b).isascii() and chr(b).isalnum() else "%%%02X" % b for b in data)
    return ' ns:key="%s"' % spelled


class Writer:
    """The pack XML form, indented by tabs as the options store writes it."""

    def __init__(self):
        self.lines = []

    def simple(self, depth, element, key, text):
        attribute = "" if key is None else key_attribute(key)
        self.lines.append("\t" * depth + "<ns:%s%s>%s</ns:%s>" % (element, attribute, escape(text), element))

    def open(self, depth, element, key, top=False):
        attribute = "" if key is None else key_attribute(key)
        declaration = ' xmlns:ns="%s"' % NAMESPACE if top else ""
        self.lines.append("\t" * depth + "<ns:%s%s%s>" % (element, attribute, declaration))

    def close(self, depth, element):
        self.lines.append("\t" * depth + "</ns:%s>" % element)


def write_names(writer, depth, key, names):
    writer.open(depth, "record", key)
    for language, text in names:
        writer.simple(depth + 1, "string", language, text)
    writer.close(depth, "record")


def write_field(writer, depth, ids, name, field_type, interpretation, flags, extra):
    writer.open(depth, "record", None)
    writer.simple(depth + 1, "guid", "GUID", ids[name])
    writer.simple(depth + 1, "int32", "FTyp", str(field_type))
    if "FNam" in extra:
        write_names(writer, depth + 1, "FNam", [(0, extra["FNam"])])
    if "Indx" in extra:
        writer.simple(depth + 1, "int32", "Indx", str(extra["Indx"]))
    writer.simple(depth + 1, "int32", "Flgs", str(flags))
    writer.simple(depth + 1, "int32", "VInt", str(interpretation))
    if "SEVl" in extra:
        writer.open(depth + 1, "record", "SEVl")
        for value, text in extra["SEVl"].items():
            write_names(writer, depth + 2, value, [(0, text)])
        writer.close(depth + 1, "record")
    if extra.get("LAFL"):
        writer.open(depth + 1, "list", "LAFL")
        for module, module_field in extra["LAFL"]:
            writer.open(depth + 2, "record", None)
            writer.simple(depth + 3, "guid", "fCls", module)
            writer.simple(depth + 3, "guid", "fFid", ids[module_field])
            writer.simple(depth + 3, "int32", "fAct", "1")
            writer.close(depth + 2, "record")
        writer.close(depth + 1, "list")
    writer.close(depth, "record")


def write_template(writer, ids, names, name, default, description, all_kinds):
    writer.open(1, "record", None)
    writer.simple(2, "string", "SNam", name)
    writer.simple(2, "int32", "IDEF", str(default))
    writer.simple(2, "int32", "Vers", str(TEMPLATE_VERSION))
    write_names(writer, 2, "Desc", [(0, description)])
    writer.open(2, "record", "Layo")
    writer.open(3, "list", "ReFL")
    for field, field_type, interpretation, flags in DEFAULT_FIELDS:
        write_field(writer, 4, ids, field, field_type, interpretation, flags, DEFAULT_FIELD_CHANGES.get(field, {}))
    for field, field_type, label, indexing, flags, links in PHOTO_FIELDS:
        write_field(writer, 4, ids, field, field_type, 0, flags, {"FNam": label, "Indx": indexing, "LAFL": links})
    if all_kinds:
        for field, field_type, indexing, *label in ASSET_FIELDS:
            write_field(writer, 4, ids, field, field_type, 0, LINKED,
                        {"FNam": label[0] if label else names[field], "Indx": indexing})
    writer.close(3, "list")
    writer.close(2, "record")
    writer.close(1, "record")


def generate():
    ids = field_identifiers()
    names = field_names(ids)
    writer = Writer()
    writer.open(0, "list", None, top=True)
    for template in TEMPLATES:
        write_template(writer, ids, names, *template)
    writer.close(0, "list")
    return '<?xml version="1.0" encoding="UTF-8"?>\n' + "\n".join(writer.lines) + "\n"


def main():
    text = generate()
    if sys.argv[1:] == ["--check"]:
        with open(OUTPUT, encoding="utf-8") as f:
            if f.read() != text:
                sys.exit("%s differs from what make_catalog_templates.py generates" % os.path.basename(OUTPUT))
        return
    if sys.argv[1:]:
        sys.exit(__doc__)
    os.makedirs(os.path.dirname(OUTPUT), exist_ok=True)
    with open(OUTPUT, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
