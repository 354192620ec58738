/*
 * Splits the command line at the first "--" and turns its raw bytes into text. The constructor
 * fixes the split, and withNames() later joins what the toolkit left over with the untouched tail.
 * firstUndecodable() looks for an argument that would not survive decoding, and
 * undecodableMessage() puts its readable form into a sentence. The argument array is not copied,
 * so it has to outlive the object.
 */
#include "common/ProcessArguments.h"

#include <QCoreApplication>
#include <QFile>

#include <cstring>

namespace klvr {
namespace {

// The text of `bytes` with every byte outside valid UTF-8 shown as "\xNN".
QString shownBytes(const QByteArray& bytes)
{
    QString shown;
    qsizetype i = 0;
    while (i < bytes.size()) {
        // The longest run from i that decodes and encodes back to itself.
        qsizetype length = 4;
        // Four bytes is the longest UTF-8 character, so no longer run need be tried. For the bytes
        // 61 FF 62, "a" passes at length 1, FF fails down to 0 and becomes "\xff", then "b"
        // passes.
        for (; length > 0; --length) {
            if (i + length > bytes.size())
                continue;
            const QByteArray piece = bytes.mid(i, length);
            const QString text = QString::fromUtf8(piece);
            if (text.toUtf8() == piece && !text.contains(QChar::ReplacementCharacter))
                break;
        }
        if (length == 0) {
            shown += QStringLiteral("\\x%1").arg(uchar(bytes[i]), 2, 16, QLatin1Char('0'));
            ++i;
        } else {
            shown += QString::fromUtf8(bytes.mid(i, length));
            i += length;
        }
    }
    return shown;
}

} // namespace

ProcessArguments::ProcessArguments(int argc, char** argv) : m_argc(argc), m_argv(argv), m_separator(argc)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) {
            m_separator = i;
            break;
        }
    }
    // Kept apart from m_separator because the toolkit lowers this count through the reference as
    // it takes options out, while withNames() still needs the index of "--".
    m_toolkitArgc = m_separator;
}

QStringList ProcessArguments::withNames(const QStringList& fromToolkit) const
{
    QStringList arguments = fromToolkit;
    if (m_separator < m_argc) {
        for (int i = m_separator; i < m_argc; ++i)
            arguments << QFile::decodeName(m_argv[i]);
    }
    return arguments;
}

QStringList ProcessArguments::all() const
{
    QStringList arguments;
    for (int i = 0; i < m_argc; ++i)
        arguments << QFile::decodeName(m_argv[i]);
    return arguments;
}

QString ProcessArguments::firstUndecodable() const
{
    for (int i = 1; i < m_argc; ++i) {
        const QByteArray bytes(m_argv[i]);
        if (QFile::encodeName(QFile::decodeName(bytes)) != bytes)
            return shownBytes(bytes);
    }
    return {};
}

QString ProcessArguments::undecodableMessage(const QString& shown)
{
    return QCoreApplication::translate("klvr", "the name '%1' is not text in the system's encoding (UTF-8) and cannot be "
                                               "opened or written as given; rename it")
        .arg(shown);
}

} // namespace klvr
