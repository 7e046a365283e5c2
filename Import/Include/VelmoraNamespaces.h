// The namespace URIs of the system's own XML forms. Files written by one
// installation are read by another, and readers compare URIs exactly, so
// each URI is spelled once, here, and never changes.

#ifndef VELMORA_NAMESPACES_H
#define VELMORA_NAMESPACES_H

// The host of every namespace of the system; each namespace is this base
// followed by the path of its form and version.
#define VELMORA_NAMESPACE_BASE "http://www.velmora.org"

// The pack XML form (xmlPackXML.h, Core/OrvanLib/doc/pack_xml_form.md).
inline constexpr char kVelmoraPackageNamespace[] = VELMORA_NAMESPACE_BASE "/XML/ns/Package/1.0";

// Server-side configuration files and the Java VM configuration files
// (JVMConfig.xml and its kin).
inline constexpr char kServerConfigNamespaceURI[] = VELMORA_NAMESPACE_BASE "/ns/ServerConfig/1.0";
// client.xml, the configuration file of every process that is not
// server-side.
inline constexpr char kClientConfigNamespaceURI[] = VELMORA_NAMESPACE_BASE "/ns/ClientConfig/1.0";

// The options of a plug-in written as XML (IOptions3::getAsXMLString): the
// root "APP_OPTIONS" holding the options tree in the pack XML form.
inline constexpr char kAppOptionsNamespace[] = VELMORA_NAMESPACE_BASE "/ns/AppOptions/1.0";

// Asset references written as XML (CAssetReference::getAsXML): the root
// "ASSET_REFERENCE" holding the reference's pack in the pack XML form.
inline constexpr char kAssetReferenceNamespace[] = VELMORA_NAMESPACE_BASE "/ns/AssetReference/1.0";

// The system's own XMP schema, which holds what the system keeps in an
// asset's packet (its property "OrvanMetadata").
inline constexpr char kVelmoraXMPNamespace[] = VELMORA_NAMESPACE_BASE "/XML/ns/XMPMetadata/1.0";

#endif  // VELMORA_NAMESPACES_H
