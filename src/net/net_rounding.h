#pragma once
// The number encodings of the game protocol's records, used by every writer and reader:
// colour bytes (Round(c x 255), read back / 255), the unit-vector bytes of message 20
// (Round(c x 127) + 127, read back as (b - 127) / 127) and doubles sent as f32. Rounding is to
// nearest with ties to even (0.5 x 255 = 127.5 gives 128). Writers first hold a value to the
// encoding's range, so no double with no byte or float form is ever converted: a colour to 0..1
// (NaN as 0), a unit-vector component to -1..1 (NaN as 127, the zero byte), a float to the
// largest float of its sign (NaN as 0), a count to 0..65535.
#include <cstdint>

#include "core/vector_math.h"

namespace qorvex {

uint8_t NetColorByte(double Component);
double NetColorFromByte(uint8_t Byte);
TVec3b NetColorBytes(const TVec3d& Color);
TVec3d NetColorFromBytes(const TVec3b& Bytes);

uint8_t NetUnitVectorByte(double Component);
double NetUnitVectorFromByte(uint8_t Byte);

float NetSingle(double Value);

// A count or limit sent as u16, held to 0..65535: the low 16 bits of a larger number would show
// another count (70000 as 4464).
uint16_t NetCountU16(int64_t Value);

}  // namespace qorvex
