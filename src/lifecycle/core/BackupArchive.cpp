/*
 * Writes and reads the zip container of a backup one part at a time, hashing each part's bytes
 * with SHA-256 through libcrypto as they pass. For each part the writer needs beginPart, any
 * number of write calls and endPart, followed by close. The reader opens a part and pulls it
 * through a buffer in 1 MiB chunks, either line by line or counted to its end, so the part's size
 * and hash are known once it has been read through. Every failure throws DbError carrying a
 * message for the user.
 */
#include "BackupArchive.h"

#include "Database.h"

#include <QFileInfo>
#include <QStorageInfo>

#include <quazip.h>
#include <quazipfile.h>

#include <openssl/evp.h>

#include <algorithm>

namespace {

// The number of bytes read per fill, and also the free space below which a write failure is
// reported as a full disk.
constexpr qint64 ChunkSize = 1 << 20;
// Fast deflate: the parts are text that packs well already at the lowest level, and a backup of a
// large set is bound by compression time.
constexpr int CompressionLevel = 1;

} // namespace

struct Sha256::Context {
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    ~Context() { EVP_MD_CTX_free(ctx); }
};

Sha256::Sha256() : m_ctx(std::make_unique<Context>())
{
    reset();
}

Sha256::~Sha256() = default;

// Called by the constructor and at the start of every part; a context that failed to allocate is
// caught here as well.
void Sha256::reset()
{
    if (!m_ctx->ctx || EVP_DigestInit_ex(m_ctx->ctx, EVP_sha256(), nullptr) != 1)
        throw DbError(QStringLiteral("无法计算 SHA-256 校验值"));
}

void Sha256::addData(QByteArrayView bytes)
{
    if (!bytes.isEmpty())
        EVP_DigestUpdate(m_ctx->ctx, bytes.data(), size_t(bytes.size()));
}

QString Sha256::hex() const
{
    // A copy finishes, so that the running state stays.
    EVP_MD_CTX *copy = EVP_MD_CTX_new();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    const bool ok = copy && EVP_MD_CTX_copy_ex(copy, m_ctx->ctx) == 1 && EVP_DigestFinal_ex(copy, digest, &n) == 1;
    EVP_MD_CTX_free(copy);
    if (!ok)
        throw DbError(QStringLiteral("无法计算 SHA-256 校验值"));
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), int(n)).toHex());
}

BackupArchiveWriter::BackupArchiveWriter(const QString &path)
    : m_path(path), m_zip(std::make_unique<QuaZip>(path))
{
    // Zip64 lifts the 4 GiB limits of plain zip on parts and on the archive; UTF-8 keeps non-ASCII
    // part names intact.
    m_zip->setZip64Enabled(true);
    m_zip->setUtf8Enabled(true);
    if (!m_zip->open(QuaZip::mdCreate))
        throw DbError(QStringLiteral("无法创建备份文件：") + path);
}

BackupArchiveWriter::~BackupArchiveWriter()
{
    if (m_part && m_part->isOpen())
        m_part->close();
    if (m_zip->isOpen())
        m_zip->close();
}

void BackupArchiveWriter::fail() const
{
    const QStorageInfo disk(QFileInfo(m_path).absolutePath());
    if (disk.isValid() && disk.bytesAvailable() < ChunkSize)
        throw DbError(QStringLiteral("磁盘空间不足，备份文件未能写完：") + m_path);
    throw DbError(QStringLiteral("写入备份文件失败：") + m_path);
}

void BackupArchiveWriter::beginPart(const QString &name)
{
    m_part = std::make_unique<QuaZipFile>(m_zip.get());
    QuaZipNewInfo info(name);
    info.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!m_part->open(QIODevice::WriteOnly, info, nullptr, 0, Z_DEFLATED, CompressionLevel))
        fail();
    m_hash.reset();
    m_bytes = 0;
}

void BackupArchiveWriter::write(const QByteArray &bytes)
{
    // A short write fails before the bytes are hashed, so the hash never covers bytes missing from
    // the part.
    if (m_part->write(bytes) != bytes.size())
        fail();
    m_hash.addData(bytes);
    m_bytes += bytes.size();
}

void BackupArchiveWriter::endPart(qint64 *bytes, QString *sha256)
{
    m_part->close();
    if (m_part->getZipError() != ZIP_OK)
        fail();
    m_part.reset();
    *bytes = m_bytes;
    *sha256 = m_hash.hex();
}

void BackupArchiveWriter::close()
{
    m_zip->close();
    if (m_zip->getZipError() != ZIP_OK)
        fail();
}

BackupArchiveReader::BackupArchiveReader(const QString &path)
    : m_path(path), m_zip(std::make_unique<QuaZip>(path))
{
    // Checked before opening, so that a missing file and a file that is not a zip get different
    // messages.
    if (!QFileInfo::exists(path))
        throw DbError(QStringLiteral("备份文件不存在：") + path);
    if (!m_zip->open(QuaZip::mdUnzip))
        throw DbError(QStringLiteral("这不是本程序的备份文件，或文件已损坏：") + path);
}

BackupArchiveReader::~BackupArchiveReader()
{
    closePart();
    if (m_zip->isOpen())
        m_zip->close();
}

bool BackupArchiveReader::hasPart(const QString &name) const
{
    return m_zip->getFileNameList().contains(name);
}

QByteArray BackupArchiveReader::readAll(const QString &name)
{
    openPart(name);
    QByteArray all;
    // fill never advances m_pos, so the whole part accumulates in m_buffer; this is why readAll
    // suits only small parts.
    while (fill())
        ;
    all = m_buffer;
    closePart();
    return all;
}

void BackupArchiveReader::openPart(const QString &name)
{
    closePart();
    if (!m_zip->setCurrentFile(name))
        throw DbError(QStringLiteral("备份文件不完整，缺少：") + name);
    m_part = std::make_unique<QuaZipFile>(m_zip.get());
    if (!m_part->open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("备份文件已损坏，无法读取：") + name);
    m_hash.reset();
    m_buffer.clear();
    m_pos = 0;
    m_bytes = 0;
    m_eof = false;
}

// Returns false at the end of the part and on every later call. Before appending, it drops what
// nextLine has consumed, so the buffer holds at most an unfinished line plus one chunk; each chunk
// is hashed and counted as it arrives.
bool BackupArchiveReader::fill()
{
    if (m_eof)
        return false;
    QByteArray chunk(ChunkSize, Qt::Uninitialized);
    const qint64 n = m_part->read(chunk.data(), ChunkSize);
    if (n < 0 || m_part->getZipError() != UNZ_OK)
        throw DbError(QStringLiteral("备份文件已损坏，无法读取：") + m_part->getActualFileName());
    if (n == 0) {
        m_eof = true;
        return false;
    }
    chunk.truncate(n);
    m_hash.addData(chunk);
    m_bytes += n;
    m_buffer.remove(0, m_pos);
    m_pos = 0;
    m_buffer += chunk;
    return true;
}

bool BackupArchiveReader::nextLine(QByteArrayView *line)
{
    for (;;) {
        const qsizetype end = m_buffer.indexOf('\n', m_pos);
        if (end >= 0) {
            *line = QByteArrayView(m_buffer).sliced(m_pos, end - m_pos);
            m_pos = end + 1;
            return true;
        }
        if (!fill()) {
            if (m_pos < m_buffer.size()) { // a last line without its line end
                *line = QByteArrayView(m_buffer).sliced(m_pos);
                m_pos = m_buffer.size();
                return true;
            }
            return false;
        }
    }
}

qint64 BackupArchiveReader::countLines()
{
    const auto ends = [this] { return qint64(std::count(m_buffer.cbegin() + m_pos, m_buffer.cend(), '\n')); };
    qint64 lines = ends();
    // Marks what is buffered as consumed once it is counted, so the next fill discards it before
    // appending.
    m_pos = m_buffer.size();
    bool open = false; // the last byte read was not a line end
    while (fill()) {
        lines += ends();
        open = !m_buffer.endsWith('\n');
        m_pos = m_buffer.size();
    }
    // Example: a part holding a\nb has one line end plus an open last line, giving 2; a part
    // holding a\nb\n has two line ends and no open line, also giving 2.
    return lines + (open ? 1 : 0);
}

QString BackupArchiveReader::sha256() const
{
    return m_hash.hex();
}

void BackupArchiveReader::closePart()
{
    if (m_part) {
        m_part->close();
        m_part.reset();
    }
}
