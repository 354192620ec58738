#include "document/HistoryCodec.h"

#include <lz4.h>
#include <zstd.h>

#include <memory>

namespace klvr::history {

namespace {

// Level 1: the differences are mostly runs of zeros and small values, where higher levels
// gain little and cost several times the time.
constexpr int kZstdLevel = 1;

struct ZstdContexts {
    ZSTD_CCtx* compress = ZSTD_createCCtx();
    ZSTD_DCtx* decompress = ZSTD_createDCtx();
    ~ZstdContexts()
    {
        ZSTD_freeCCtx(compress);
        ZSTD_freeDCtx(decompress);
    }
};

// One pair of contexts per thread: making one costs more than packing a small tile.
ZstdContexts& zstdContexts()
{
    thread_local ZstdContexts contexts;
    return contexts;
}

} // namespace

std::vector<std::uint8_t> compress(const std::uint8_t* data, std::size_t size, Codec codec)
{
    std::vector<std::uint8_t> out;
    if (codec == Codec::Zstd) {
        out.resize(ZSTD_compressBound(size));
        const std::size_t n = ZSTD_compressCCtx(zstdContexts().compress, out.data(), out.size(), data, size, kZstdLevel);
        out.resize(ZSTD_isError(n) ? 0 : n);
    } else {
        out.resize(std::size_t(LZ4_compressBound(int(size))));
        const int n = LZ4_compress_default(reinterpret_cast<const char*>(data), reinterpret_cast<char*>(out.data()),
                                           int(size), int(out.size()));
        out.resize(n > 0 ? std::size_t(n) : 0);
    }
    out.shrink_to_fit();
    return out;
}

bool decompress(const std::vector<std::uint8_t>& packed, std::uint8_t* out, std::size_t size, Codec codec)
{
    if (codec == Codec::Zstd) {
        const std::size_t n = ZSTD_decompressDCtx(zstdContexts().decompress, out, size, packed.data(), packed.size());
        return !ZSTD_isError(n) && n == size;
    }
    const int n = LZ4_decompress_safe(reinterpret_cast<const char*>(packed.data()), reinterpret_cast<char*>(out),
                                      int(packed.size()), int(size));
    return n >= 0 && std::size_t(n) == size;
}

} // namespace klvr::history
