// Photoshop documents built byte by byte from the layouts of PhotoshopInfo.h
// and PhotoshopLayers.h, for the tests of the description, the pixmaps and
// the layers, and for the seeds of their fuzz target. Header-only.

#ifndef PSD_IMPORT_TESTS_PSD_FILE_BUILDER_H
#define PSD_IMPORT_TESTS_PSD_FILE_BUILDER_H

#include <bit>
#include <string>
#include <utility>
#include <vector>

#include "OrvanTypes.h"
#include "PhotoshopResourcesBuilder.h"

namespace psd_file {

using psd_builder::u16be;
using psd_builder::u32be;
inline std::string u64be(u64 value) { return u32be(u32(value >> 32)) + u32be(u32(value)); }
inline std::string floatBE(float value) { return u32be(std::bit_cast<u32>(value)); }

// PackBits of one row: runs of three or more equal bytes repeat, the rest
// goes literally.
inline std::string packBits(const std::string& row) {
  std::string out;
  size_t i = 0;
  while (i < row.size()) {
    size_t run = 1;
    while (i + run < row.size() && run < 128 && row[i + run] == row[i]) ++run;
    if (run >= 3) {
      out += char(1 - int(run));
      out += row[i];
      i += run;
      continue;
    }
    size_t literal = 0;
    while (i + literal < row.size() && literal < 128 &&
           !(i + literal + 2 < row.size() && row[i + literal] == row[i + literal + 1] &&
             row[i + literal] == row[i + literal + 2])) {
      ++literal;
    }
    out += char(literal - 1);
    out += row.substr(i, literal);
    i += literal;
  }
  return out;
}

// Planes of `rowBytes` x rows bytes each, stored raw (compression 0) or as
// PackBits rows after their table of sizes (u16, u32 in PSB).
inline std::string planarData(const std::vector<std::string>& planes, size_t rowBytes, u16 compression, bool psb) {
  if (compression != 1) {
    std::string data;
    for (const std::string& plane : planes) data += plane;
    return data;
  }
  std::string table, rows;
  for (const std::string& plane : planes) {
    for (size_t at = 0; rowBytes && at < plane.size(); at += rowBytes) {
      const std::string packed = packBits(plane.substr(at, rowBytes));
      table += psb ? u32be(u32(packed.size())) : u16be(u32(packed.size()));
      rows += packed;
    }
  }
  return table + rows;
}

// One layer: its rectangle, channels (ID and plane of rows x columns bytes,
// compressed as `compression` says), opacity, mask data, name and extra
// blocks of additional information.
struct tLayer {
  int32_t top = 0, left = 0, bottom = 0, right = 0;
  std::vector<std::pair<int16_t, std::string>> channels;
  u8 opacity = 255;
  std::string maskData = u32be(0);
  std::string name = "Layer";
  std::string blocks;
  u16 compression = 0;
  // When set, written in place of the channel count.
  int16_t storedChannelCount = 0;
};

// An additional-information block.
inline std::string block(const char* key, const std::string& data) {
  return "8BIM" + std::string(key, 4) + u32be(u32(data.size())) + data;
}

// The "luni" data of a name.
inline std::string unicodeName(const std::u16string& name) {
  std::string data = u32be(u32(name.size()));
  for (char16_t unit : name) data += u16be(unit);
  return data;
}

inline std::string channelData(const tLayer& layer, const std::string& plane, bool psb) {
  const size_t columns = size_t(int64_t(layer.right) - layer.left);
  return u16be(layer.compression) + planarData({plane}, columns, layer.compression, psb);
}

inline std::string layerRecord(const tLayer& layer, bool psb) {
  std::string record = u32be(u32(layer.top)) + u32be(u32(layer.left)) + u32be(u32(layer.bottom)) +
                       u32be(u32(layer.right));
  record += u16be(u16(layer.storedChannelCount ? layer.storedChannelCount : int16_t(layer.channels.size())));
  for (const auto& [id, plane] : layer.channels) {
    const u64 length = channelData(layer, plane, psb).size();
    record += u16be(u16(id)) + (psb ? u64be(length) : u32be(u32(length)));
  }
  std::string name = char(layer.name.size()) + layer.name;
  while (name.size() % 4) name += '\0';
  const std::string extra = layer.maskData + u32be(0) + name + layer.blocks;
  return record + "8BIMnorm" + char(layer.opacity) + '\0' + '\0' + '\0' + u32be(u32(extra.size())) + extra;
}

// The layer-and-mask section's content: the layer info (its length, the
// count, the records, the channel data) and an empty global mask.
inline std::string layerSection(const std::vector<tLayer>& layers, bool psb, int16_t count) {
  std::string info = u16be(u16(count));
  for (const tLayer& layer : layers) info += layerRecord(layer, psb);
  for (const tLayer& layer : layers) {
    for (const auto& channel : layer.channels) info += channelData(layer, channel.second, psb);
  }
  return (psb ? u64be(info.size()) : u32be(u32(info.size()))) + info + u32be(0);
}

inline std::string layerSection(const std::vector<tLayer>& layers, bool psb = false) {
  return layerSection(layers, psb, int16_t(layers.size()));
}

// A whole document.
struct tDocument {
  u16 version = 1;
  u16 channels = 3;
  u32 height = 1;
  u32 width = 1;
  u16 depth = 8;
  u16 mode = 3;
  std::string colorModeData;
  std::string resources;
  std::string layers;  // the section's content
  u16 compression = 0;
  std::string imageData;

  bool psb() const { return version == 2; }
  // The image data of `planes`, one per channel, each height rows of
  // `rowBytes` (width x bytes a sample when 0).
  tDocument& image(const std::vector<std::string>& planes, u16 compressionUsed = 0, size_t rowBytes = 0) {
    compression = compressionUsed;
    imageData = planarData(planes, rowBytes ? rowBytes : width * ((depth + 7) / 8), compressionUsed, psb());
    return *this;
  }
  std::string header() const {
    return "8BPS" + u16be(version) + std::string(6, '\0') + u16be(channels) + u32be(height) + u32be(width) +
           u16be(depth) + u16be(mode);
  }
  std::string bytes() const {
    const std::string layerLength = psb() ? u64be(layers.size()) : u32be(u32(layers.size()));
    return header() + u32be(u32(colorModeData.size())) + colorModeData + u32be(u32(resources.size())) + resources +
           layerLength + layers + u16be(compression) + imageData;
  }
};

}  // namespace psd_file

#endif  // PSD_IMPORT_TESTS_PSD_FILE_BUILDER_H
