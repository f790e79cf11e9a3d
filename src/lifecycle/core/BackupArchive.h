#pragma once
// The zip plumbing of the backup file: parts written and read as streams (memory stays flat however
// large a table is), each part's SHA-256 and size counted on the way. Errors throw DbError with the
// user's message.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

class QuaZip;
class QuaZipFile;

// SHA-256 through libcrypto (several times faster than QCryptographicHash where the processor has
// the SHA instructions, and a backup hashes every byte of its parts two or three times).
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256 &) = delete;
    Sha256 &operator=(const Sha256 &) = delete;
    void reset();
    void addData(QByteArrayView bytes);
    // Lower-case hex of what was added since the last reset (the state is left as it is).
    QString hex() const;

private:
    struct Context;
    std::unique_ptr<Context> m_ctx;
};

class BackupArchiveWriter {
public:
    // Creates the zip at `path` (a temporary name; the caller renames it when complete).
    explicit BackupArchiveWriter(const QString &path);
    ~BackupArchiveWriter();
    void beginPart(const QString &name);
    void write(const QByteArray &bytes);
    // Ends the part; its size and SHA-256 (lower-case hex).
    void endPart(qint64 *bytes, QString *sha256);
    void close();

private:
    [[noreturn]] void fail() const;
    QString m_path;
    std::unique_ptr<QuaZip> m_zip;
    std::unique_ptr<QuaZipFile> m_part;
    Sha256 m_hash;
    qint64 m_bytes = 0;
};

class BackupArchiveReader {
public:
    explicit BackupArchiveReader(const QString &path);
    ~BackupArchiveReader();
    bool hasPart(const QString &name) const;
    // The whole part (small parts: the manifest).
    QByteArray readAll(const QString &name);
    // Reads a part line by line: open, then nextLine until it gives false.
    void openPart(const QString &name);
    // The next line, valid until the next call.
    bool nextLine(QByteArrayView *line);
    // Reads the rest of the open part without splitting it; the number of lines it held.
    qint64 countLines();
    // Size and SHA-256 of what was read of the open part so far.
    qint64 bytesRead() const { return m_bytes; }
    QString sha256() const;
    void closePart();

private:
    bool fill();
    QString m_path;
    std::unique_ptr<QuaZip> m_zip;
    std::unique_ptr<QuaZipFile> m_part;
    Sha256 m_hash;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    qint64 m_bytes = 0;
    bool m_eof = false;
};
