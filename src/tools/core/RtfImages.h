#pragma once
// Pictures of a rich-text note: kept in the QTextDocument as image resources, together with their
// encoded bytes (PNG or JPEG as loaded), so that saving writes the very picture that was inserted.

#include <QByteArray>
#include <QImage>
#include <QString>

class QTextDocument;

namespace RtfImages {

// Adds an encoded picture (PNG, JPEG, or any format Qt reads, which is then kept as PNG) and returns
// its resource name; empty when the bytes are not a picture.
QString add(QTextDocument *doc, const QByteArray &data);
// Adds a decoded picture (from the clipboard), kept as PNG.
QString add(QTextDocument *doc, const QImage &image);
// The encoded bytes of a picture of the document and their kind ("png" or "jpeg"); a picture without
// kept bytes is encoded as PNG. Empty when the document has no such picture.
QByteArray data(const QTextDocument &doc, const QString &name, QString *kind);

} // namespace RtfImages
