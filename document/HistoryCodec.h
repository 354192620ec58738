// Compression of the history's step data: byte-shuffled differences of small tiles, which
// are mostly zero or small numbers. One codec is used; the other stays for the measurement
// that chose it (bench "HistoryCodec").
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace klvr::history {

enum class Codec { Zstd, Lz4 };

// The codec the history uses.
constexpr Codec kCodec = Codec::Zstd;

std::vector<std::uint8_t> compress(const std::uint8_t* data, std::size_t size, Codec codec = kCodec);
// Fills `out` (exactly `size` bytes, the size that was compressed); false on damaged data.
bool decompress(const std::vector<std::uint8_t>& packed, std::uint8_t* out, std::size_t size,
                Codec codec = kCodec);

} // namespace klvr::history
