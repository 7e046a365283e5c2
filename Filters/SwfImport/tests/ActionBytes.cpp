/*
 * Builds SWF action bytecode as byte vectors that tests nest and concatenate. Value helpers
 * produce a type byte and its payload, push joins such items into one record, and record puts the
 * code and 16-bit length in front of a payload. The functions share no state, so their results can
 * be combined freely with join.
 */
#include "ActionBytes.h"

#include <cstring>

namespace action_bytes {

namespace {

Bytes terminated(const std::string& s) {
  Bytes out(s.begin(), s.end());
  out.push_back(0);
  return out;
}

Bytes typed(uint8_t type, const Bytes& payload) {
  Bytes out{type};
  appendBytes(out, payload);
  return out;
}

Bytes u32(uint32_t value) {
  Bytes out;
  appendU32(out, value);
  return out;
}

}  // namespace

Bytes op(uint8_t code) { return {code}; }

Bytes record(uint8_t code, const Bytes& payload, int32_t length) {
  Bytes out{code};
  // A length of 0 or more is written as given even if it differs from the payload, which lets a
  // test describe a malformed record.
  appendU16(out, length < 0 ? static_cast<uint32_t>(payload.size()) : static_cast<uint32_t>(length));
  appendBytes(out, payload);
  return out;
}

Bytes join(const std::vector<Bytes>& records) {
  Bytes out;
  for (const Bytes& r : records) appendBytes(out, r);
  return out;
}

Bytes txt(const std::string& s) { return typed(0, terminated(s)); }
Bytes integer(int32_t n) { return typed(7, u32(static_cast<uint32_t>(n))); }
Bytes single(float x) {
  uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return typed(1, u32(bits));
}
// Each half is little-endian but the high one comes first: 1.0 has the bits 0x3FF0000000000000 and
// becomes 06, 00 00 F0 3F, 00 00 00 00.
Bytes real(double x) {
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  Bytes payload = u32(static_cast<uint32_t>(bits >> 32));
  appendBytes(payload, u32(static_cast<uint32_t>(bits)));
  return typed(6, payload);
}
Bytes null() { return {2}; }
Bytes undefined() { return {3}; }
Bytes boolean(bool b) { return {5, static_cast<uint8_t>(b ? 1 : 0)}; }
Bytes reg(uint8_t number) { return {4, number}; }
Bytes constant(uint8_t index) { return {8, index}; }
Bytes push(const std::vector<Bytes>& items) { return record(0x96, join(items)); }

Bytes constantPool(const std::vector<std::string>& strings) {
  Bytes payload;
  appendU16(payload, static_cast<uint32_t>(strings.size()));
  for (const std::string& s : strings) appendBytes(payload, terminated(s));
  return record(0x88, payload);
}

Bytes jump(int16_t offset) {
  Bytes payload;
  // The cast keeps the two's complement bits, so a backward offset of -3 is written as FD FF.
  appendU16(payload, static_cast<uint16_t>(offset));
  return record(0x99, payload);
}

Bytes branchIf(int16_t offset) {
  Bytes payload;
  appendU16(payload, static_cast<uint16_t>(offset));
  return record(0x9D, payload);
}

Bytes defineFunction(const std::string& name, const std::vector<std::string>& params, const Bytes& body) {
  Bytes payload = terminated(name);
  appendU16(payload, static_cast<uint32_t>(params.size()));
  for (const std::string& p : params) appendBytes(payload, terminated(p));
  appendU16(payload, static_cast<uint32_t>(body.size()));
  // The record's length covers only the name, parameters and body size. The body follows outside
  // it, which is why it is appended after record has fixed the length.
  Bytes out = record(0x9B, payload);
  appendBytes(out, body);
  return out;
}

}  // namespace action_bytes
