// A PNG file as the decoder is to read it: without its text chunks (tEXt, zTXt, iTXt), which
// the program never reads, but which the decoder would unpack and keep whole, however large.
#pragma once

#include <QIODevice>

#include <vector>

namespace klvr {

class PngWithoutText : public QIODevice {
    Q_OBJECT
public:
    // `file`: open for reading and not sequential; it is read from, never closed.
    explicit PngWithoutText(QIODevice& file);

    // True when `file` begins as a PNG file.
    static bool isPng(QIODevice& file);

    bool open(OpenMode mode) override;
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_size; }

protected:
    qint64 readData(char* data, qint64 size) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    // A run of the file's bytes that is kept, at `offset` in the file.
    struct Run {
        qint64 offset;
        qint64 length;
    };
    QIODevice& m_file;
    std::vector<Run> m_runs;
    qint64 m_size = 0;
};

} // namespace klvr
