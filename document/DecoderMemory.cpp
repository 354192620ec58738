#include "document/DecoderMemory.h"

#include <QIODevice>

#include <algorithm>
#include <array>

namespace klvr {
namespace {

struct Component {
    int h = 1;
    int v = 1;
};

// Reads `count` bytes at the device's position; false at the end of the file.
bool readExactly(QIODevice& device, unsigned char* bytes, qint64 count)
{
    return device.read(reinterpret_cast<char*>(bytes), count) == count;
}

int word(const unsigned char* bytes)
{
    return (bytes[0] << 8) | bytes[1];
}

bool isFrameMarker(int marker)
{
    // SOF0..SOF15 less DHT (C4), JPG (C8) and DAC (CC).
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool isProgressive(int marker)
{
    return marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
}

qint64 scan(QIODevice& device)
{
    unsigned char start[2];
    if (!readExactly(device, start, 2) || start[0] != 0xFF || start[1] != 0xD8)
        return 0;
    int frame = 0;
    qint64 width = 0;
    qint64 height = 0;
    std::array<Component, 4> components;
    int componentCount = 0;
    // Enough segments for any real header; a file of nothing but segments ends the look.
    for (int segments = 0; segments < 10000; ++segments) {
        unsigned char marker[2];
        if (!readExactly(device, marker, 2) || marker[0] != 0xFF)
            return 0;
        while (marker[1] == 0xFF) { // fill bytes
            if (!readExactly(device, marker + 1, 1))
                return 0;
        }
        const int type = marker[1];
        if (type == 0xD9 || type == 0x01 || (type >= 0xD0 && type <= 0xD7))
            continue; // no length follows
        unsigned char lengthBytes[2];
        if (!readExactly(device, lengthBytes, 2))
            return 0;
        const int length = word(lengthBytes);
        if (length < 2)
            return 0;
        if (isFrameMarker(type) && frame == 0) {
            unsigned char header[6 + 3 * 255];
            const int size = std::min(length - 2, int(sizeof header));
            if (size < 6 || !readExactly(device, header, size))
                return 0;
            frame = type;
            height = word(header + 1);
            width = word(header + 3);
            const int count = header[5];
            if (count < 1 || count > 4 || size < 6 + 3 * count)
                return 0;
            componentCount = count;
            for (int i = 0; i < count; ++i) {
                const int factors = header[6 + 3 * i + 1];
                components[std::size_t(i)] = {std::max(1, factors >> 4), std::max(1, factors & 15)};
            }
            if (!device.seek(device.pos() + (length - 2 - size)))
                return 0;
            continue;
        }
        if (type == 0xDA) {
            if (frame == 0)
                return 0;
            unsigned char count = 0;
            if (!readExactly(device, &count, 1))
                return 0;
            // Row by row only when the first scan carries every component in sequence.
            if (!isProgressive(frame) && count >= componentCount)
                return 0;
            int maxH = 1;
            int maxV = 1;
            for (int i = 0; i < componentCount; ++i) {
                maxH = std::max(maxH, components[std::size_t(i)].h);
                maxV = std::max(maxV, components[std::size_t(i)].v);
            }
            // As the decoder sizes them: blocks of 8 x 8 samples, rounded up to whole sampling
            // units, 64 coefficients of two bytes each.
            qint64 bytes = 0;
            for (int i = 0; i < componentCount; ++i) {
                const Component c = components[std::size_t(i)];
                qint64 across = (width * c.h + 8 * maxH - 1) / (8 * maxH);
                qint64 down = (height * c.v + 8 * maxV - 1) / (8 * maxV);
                across = (across + c.h - 1) / c.h * c.h;
                down = (down + c.v - 1) / c.v * c.v;
                bytes += across * down * 64 * 2;
            }
            return bytes;
        }
        if (!device.seek(device.pos() + length - 2))
            return 0;
    }
    return 0;
}

} // namespace

qint64 jpegCoefficientBytes(QIODevice& device)
{
    if (device.isSequential())
        return 0;
    const qint64 position = device.pos();
    if (!device.seek(0))
        return 0;
    const qint64 bytes = scan(device);
    device.seek(position);
    return bytes;
}

} // namespace klvr
