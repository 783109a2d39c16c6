#pragma once

#include <cstdint>
#include <QByteArray>
#include <QFile>
#include <QString>

// Writes to a file through a large buffer and remembers the first error, so callers check once.
class BufferedFileWriter {
public:
    explicit BufferedFileWriter(QFile& file) : file_(file) { buffer_.reserve(capacity); }

    void write(const char* data, qint64 size);
    void write(const QByteArray& bytes) { write(bytes.constData(), bytes.size()); }
    void writeZeros(qint64 size);
    bool flush();
    bool failed() const { return failed_; }
    // The system's error number of the first failed write (0 when unknown).
    int osError() const { return osError_; }
    qint64 position() const { return written_ + buffer_.size(); }

private:
    static constexpr qsizetype capacity = 1 << 20;
    QFile& file_;
    QByteArray buffer_;
    qint64 written_ = 0;
    bool failed_ = false;
    int osError_ = 0;

    bool put(const char* data, qint64 size);
};

// A compound file (the OLE2 container of legacy Office documents, version 3 with 512-byte sectors)
// holding one stream. The stream's bytes are written straight through in order: its size is declared
// first, the sectors it takes come first in the file and the allocation tables after it, computed
// rather than stored, so memory does not depend on the stream's size.
class CompoundFileWriter {
public:
    CompoundFileWriter(BufferedFileWriter& out, const QString& streamName, uint32_t streamSize);

    // The header; then the caller writes exactly streamSize bytes to the BufferedFileWriter.
    void writeHeader();
    // Padding, the directory, the allocation table and its extension (DIFAT) for large streams.
    void writeTrailer();

    // Streams shorter than this would have to live in the container's mini stream; the writer pads
    // them to this size instead.
    static constexpr uint32_t minimumStreamSize = 4096;

private:
    uint32_t fatEntry(uint32_t sector) const;
    void writeDirectory();
    void writeFat();
    void writeDifat();

    BufferedFileWriter& out_;
    QString streamName_;
    uint32_t streamSize_;       // as written by the caller
    uint32_t storedSize_;       // as declared, padded to the minimum
    uint32_t streamSectors_;    // W
    uint32_t fatSectors_ = 0;   // F
    uint32_t difatSectors_ = 0; // D
};
