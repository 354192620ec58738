/*
 * Stores texts as a tag, a variable-width length and UTF-16 units, and loads them back along with
 * untagged single-byte texts. Writing and reading mirror each other: the length helpers choose the
 * width, and the little-endian helpers move the integers through the archive's raw byte calls.
 * Errors gather in the archive's status, which the reader checks before it relies on a length or
 * allocates memory for it.
 */
#include "common/ArchiveText.h"

#include "common/Archive.h"

#include <QIODevice>
#include <QStringDecoder>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace klvr {
namespace {

template <typename T>
void writeLE(Archive& ar, T value)
{
    // Shifting the value apart gives the same bytes whatever the host's byte order: 0xFFFE goes
    // out as FE FF.
    unsigned char bytes[sizeof(T)];
    for (std::size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = static_cast<unsigned char>(static_cast<std::uint64_t>(value) >> (8 * i));
    ar.writeBytes(bytes, sizeof(T));
}

template <typename T>
T readLE(Archive& ar)
{
    unsigned char bytes[sizeof(T)] = {};
    if (!ar.readBytes(bytes, sizeof(T)))
        return 0;
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        value |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
    return static_cast<T>(value);
}

constexpr std::uint8_t kByteEscape = 0xFF;
constexpr std::uint16_t kUnicodeTag = 0xFFFE;
constexpr std::uint16_t kWordEscape = 0xFFFF;
constexpr std::uint32_t kDwordEscape = 0xFFFFFFFF;

// Each width's largest value is an escape to the next width, and 0xFFFE is also reserved for the
// tag. So 254 takes one byte (FE), 255 becomes FF, FF 00, and 65534 already needs the 32-bit form.
void writeLength(Archive& ar, std::uint64_t length)
{
    if (length < kByteEscape) {
        writeLE<std::uint8_t>(ar, static_cast<std::uint8_t>(length));
        return;
    }
    writeLE<std::uint8_t>(ar, kByteEscape);
    if (length < kUnicodeTag) {
        writeLE<std::uint16_t>(ar, static_cast<std::uint16_t>(length));
        return;
    }
    writeLE<std::uint16_t>(ar, kWordEscape);
    if (length < kDwordEscape) {
        writeLE<std::uint32_t>(ar, static_cast<std::uint32_t>(length));
        return;
    }
    writeLE<std::uint32_t>(ar, kDwordEscape);
    writeLE<std::uint64_t>(ar, length);
}

// The length prefix; `unicode` tells whether the Unicode tag came before it.
std::uint64_t readLength(Archive& ar, bool& unicode)
{
    unicode = false;
    for (;;) {
        const auto byte = readLE<std::uint8_t>(ar);
        if (!ar.ok() || byte < kByteEscape)
            return byte;
        const auto word = readLE<std::uint16_t>(ar);
        if (!ar.ok())
            return 0;
        // The tag is accepted once; the loop then starts over, because the real length follows
        // with its own one-byte stage.
        if (word == kUnicodeTag && !unicode) {
            unicode = true;
            continue;
        }
        if (word < kUnicodeTag)
            return word;
        const auto dword = readLE<std::uint32_t>(ar);
        if (!ar.ok() || dword < kDwordEscape)
            return dword;
        return readLE<std::uint64_t>(ar);
    }
}

// Bytes left in the archive's device, or the largest value when the device cannot tell.
std::uint64_t bytesLeft(Archive& ar)
{
    const QIODevice* device = ar.stream().device();
    if (!device || device->isSequential())
        return std::numeric_limits<std::uint64_t>::max();
    // A position past the end counts as nothing left; unclamped, the negative difference would
    // turn into a huge unsigned number.
    return static_cast<std::uint64_t>(std::max<qint64>(0, device->size() - device->pos()));
}

} // namespace

void writeArchiveText(Archive& ar, const QString& text)
{
    writeLE<std::uint8_t>(ar, kByteEscape);
    writeLE<std::uint16_t>(ar, kUnicodeTag);
    // The length counts UTF-16 units, not bytes: "Hi" is stored as FF FE FF 02 48 00 69 00.
    writeLength(ar, static_cast<std::uint64_t>(text.size()));
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (const QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    ar.writeBytes(bytes.constData(), bytes.size());
}

QString readArchiveText(Archive& ar)
{
    bool unicode = false;
    const std::uint64_t length = readLength(ar, unicode);
    if (!ar.ok())
        return {};
    // Doubling can wrap for a huge length (2^63 gives 0), so the check below also limits the
    // length itself. That limit keeps the byte count within an int, which the archive's raw read
    // needs.
    const std::uint64_t size = unicode ? length * 2 : length;
    // A length beyond the rest of the file (or beyond any text) cannot be honest.
    if (length > std::uint64_t(std::numeric_limits<int>::max() / 2) || size > bytesLeft(ar)) {
        ar.stream().setStatus(QDataStream::ReadCorruptData);
        return {};
    }
    QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
    if (!ar.readBytes(bytes.data(), bytes.size()))
        return {};
    if (unicode) {
        QString text(static_cast<qsizetype>(length), Qt::Uninitialized);
        for (qsizetype i = 0; i < text.size(); ++i) {
            const auto lo = static_cast<unsigned char>(bytes[2 * i]);
            const auto hi = static_cast<unsigned char>(bytes[2 * i + 1]);
            text[i] = QChar(static_cast<char16_t>(lo | (hi << 8)));
        }
        return text;
    }
    // Single-byte texts come from Western Windows systems.
    QStringDecoder decoder("windows-1252");
    // Latin-1 is the fallback where Qt offers no such decoder; it differs for bytes 80 to 9F, such
    // as 80, the euro sign in windows-1252.
    if (decoder.isValid())
        return decoder.decode(bytes);
    return QString::fromLatin1(bytes);
}

} // namespace klvr
