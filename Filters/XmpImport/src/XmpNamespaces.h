// The URIs of the XMP schemas and structure types the XMP filter reads, as
// the XMP, Dublin Core and IPTC Core specifications publish them.

#ifndef XMP_NAMESPACES_H
#define XMP_NAMESPACES_H

// These texts are compared whole, by strcmp in the writer and by == in the property index, so the
// closing slash or # is part of the name.
inline constexpr char kXmpNsDC[] = "http://purl.org/dc/elements/1.1/";
inline constexpr char kXmpNsXMP[] = "http://ns.adobe.com/xap/1.0/";
inline constexpr char kXmpNsXMPMM[] = "http://ns.adobe.com/xap/1.0/mm/";
inline constexpr char kXmpNsXMPRights[] = "http://ns.adobe.com/xap/1.0/rights/";
inline constexpr char kXmpNsStEvt[] = "http://ns.adobe.com/xap/1.0/sType/ResourceEvent#";
// Qualifies the fields inside DerivedFrom, while the structure itself belongs to kXmpNsXMPMM;
// writeDerivedFromFields needs both.
inline constexpr char kXmpNsStRef[] = "http://ns.adobe.com/xap/1.0/sType/ResourceRef#";
inline constexpr char kXmpNsStFnt[] = "http://ns.adobe.com/xap/1.0/sType/Font#";
inline constexpr char kXmpNsXMPTPg[] = "http://ns.adobe.com/xap/1.0/t/pg/";
inline constexpr char kXmpNsXMPG[] = "http://ns.adobe.com/xap/1.0/g/";
inline constexpr char kXmpNsXMPGImg[] = "http://ns.adobe.com/xap/1.0/g/img/";
inline constexpr char kXmpNsPhotoshop[] = "http://ns.adobe.com/photoshop/1.0/";
inline constexpr char kXmpNsPDF[] = "http://ns.adobe.com/pdf/1.3/";
inline constexpr char kXmpNsTIFF[] = "http://ns.adobe.com/tiff/1.0/";
inline constexpr char kXmpNsEXIF[] = "http://ns.adobe.com/exif/1.0/";
// Begins with the whole of kXmpNsEXIF, so a comparison by prefix would take aux properties for
// EXIF ones, and isWritten treats the two differently.
inline constexpr char kXmpNsAux[] = "http://ns.adobe.com/exif/1.0/aux/";
inline constexpr char kXmpNsCRS[] = "http://ns.adobe.com/camera-raw-settings/1.0/";
inline constexpr char kXmpNsPNG[] = "http://ns.adobe.com/png/1.0/";
inline constexpr char kXmpNsIptc4xmpCore[] = "http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/";

#endif  // XMP_NAMESPACES_H
