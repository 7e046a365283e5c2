/*
 * Builds the XMP text that the filter's tests feed to the parser. A test writes its properties as
 * XML, thumbnail items among them, and wraps them in a packet whose prefixes are already declared.
 * Nothing is escaped on the way, so callers pass well-formed markup.
 */
#include "XmpTestPackets.h"

#include "OrvanTypes.h"

std::string xmpTestPacket(const std::string& properties) {
  return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
         "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
         "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\""
         " xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmlns:xmpRights=\"http://ns.adobe.com/xap/1.0/rights/\""
         " xmlns:xmpMM=\"http://ns.adobe.com/xap/1.0/mm/\" "
         "xmlns:stRef=\"http://ns.adobe.com/xap/1.0/sType/ResourceRef#\""
         " xmlns:xmpTPg=\"http://ns.adobe.com/xap/1.0/t/pg/\" xmlns:xmpG=\"http://ns.adobe.com/xap/1.0/g/\""
         " xmlns:stFnt=\"http://ns.adobe.com/xap/1.0/sType/Font#\" xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\""
         " xmlns:exif=\"http://ns.adobe.com/exif/1.0/\" xmlns:xmpGImg=\"http://ns.adobe.com/xap/1.0/g/img/\""
         " xmlns:photoshop=\"http://ns.adobe.com/photoshop/1.0/\""
         " xmlns:Iptc4xmpCore=\"http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/\">" +
         properties + "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end=\"r\"?>";
}

std::string xmpTestBase64(const std::string& data) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < data.size(); i += 3) {
    // The casts through u8 keep bytes of 0x80 and above from sign-extending into the neighbouring
    // bits. Bytes past the end count as zero: "Ma" gives 0x4D6100, which splits into 19, 22 and 4
    // and comes out as "TWE=".
    const u32 chunk = u32(u8(data[i])) << 16 | (i + 1 < data.size() ? u32(u8(data[i + 1])) << 8 : 0) |
                      (i + 2 < data.size() ? u32(u8(data[i + 2])) : 0);
    // The chunk has 24 bits at most, so this index needs no mask to stay below 64.
    out += kAlphabet[chunk >> 18];
    out += kAlphabet[(chunk >> 12) & 63];
    out += i + 1 < data.size() ? kAlphabet[(chunk >> 6) & 63] : '=';
    out += i + 2 < data.size() ? kAlphabet[chunk & 63] : '=';
  }
  return out;
}

// Only the image is encoded; the format goes in as it stands.
std::string xmpTestThumbnail(const char* format, const std::string& image) {
  return "<rdf:li rdf:parseType=\"Resource\"><xmpGImg:format>" + std::string(format) +
         "</xmpGImg:format><xmpGImg:image>" + xmpTestBase64(image) + "</xmpGImg:image></rdf:li>";
}
