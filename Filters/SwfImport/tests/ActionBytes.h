// SWF action records written byte by byte for the action reader's tests,
// after the public file format: a code byte, and for codes from 0x80 a
// 16-bit little-endian payload length and the payload.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "SwfBytes.h"

namespace action_bytes {

// A record of a code below 0x80.
Bytes op(uint8_t code);
// A record with a payload; its length field says `length` (the payload's
// true size when negative).
Bytes record(uint8_t code, const Bytes& payload, int32_t length = -1);
// Records one after another.
Bytes join(const std::vector<Bytes>& records);

// Items of a Push record.
Bytes txt(const std::string& s);
Bytes integer(int32_t n);
Bytes single(float x);
Bytes real(double x);  // the high 32-bit half first
Bytes null();
Bytes undefined();
Bytes boolean(bool b);
Bytes reg(uint8_t number);
Bytes constant(uint8_t index);
Bytes push(const std::vector<Bytes>& items);

Bytes constantPool(const std::vector<std::string>& strings);
Bytes jump(int16_t offset);
Bytes branchIf(int16_t offset);
// A DefineFunction record followed by its body.
Bytes defineFunction(const std::string& name, const std::vector<std::string>& params, const Bytes& body);

}  // namespace action_bytes
