/*
 * Keeps the encoded bytes of each picture in a dynamic property of the QTextDocument (a hash from
 * resource name to bytes), beside the decoded image registered as a resource. The add overloads
 * always store PNG or JPEG bytes, and data() gives them back for saving.
 */
#include "RtfImages.h"

#include <QBuffer>
#include <QPixmap>
#include <QTextDocument>
#include <QUrl>
#include <QVariant>

namespace {

const char *const Property = "radodaImages";

// The kind is read from the leading signature bytes; an empty result means neither PNG nor JPEG.
QString kindOf(const QByteArray &data)
{
    if (data.startsWith("\x89PNG\r\n\x1a\n"))
        return QStringLiteral("png");
    if (data.startsWith("\xff\xd8\xff"))
        return QStringLiteral("jpeg");
    return QString();
}

QByteArray pngOf(const QImage &image)
{
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    image.save(&buf, "PNG");
    return out;
}

QString store(QTextDocument *doc, const QByteArray &encoded, const QImage &image)
{
    QVariantHash kept = doc->property(Property).toHash();
    QString name;
    // Counting starts after the number of pictures already kept and goes up to the first free
    // name: with two kept, rtfimage3 is tried first.
    for (int n = kept.size() + 1;; ++n) {
        name = QStringLiteral("rtfimage%1.%2").arg(n).arg(kindOf(encoded) == QLatin1String("jpeg") ? "jpg" : "png");
        if (!kept.contains(name))
            break;
    }
    kept.insert(name, encoded);
    doc->setProperty(Property, kept);
    doc->addResource(QTextDocument::ImageResource, QUrl(name), image);
    return name;
}

} // namespace

QString RtfImages::add(QTextDocument *doc, const QByteArray &data)
{
    QImage image;
    if (!doc || !image.loadFromData(data) || image.isNull())
        return QString();
    // Bytes in any other format Qt can read are stored again as PNG, so the kept bytes are always
    // png or jpeg.
    return store(doc, kindOf(data).isEmpty() ? pngOf(image) : data, image);
}

QString RtfImages::add(QTextDocument *doc, const QImage &image)
{
    if (!doc || image.isNull())
        return QString();
    return store(doc, pngOf(image), image);
}

QByteArray RtfImages::data(const QTextDocument &doc, const QString &name, QString *kind)
{
    const QVariantHash kept = doc.property(Property).toHash();
    QByteArray out = kept.value(name).toByteArray();
    // A picture with no kept bytes, such as one set as a resource elsewhere, is taken from the
    // resource as a QImage or QPixmap and encoded as PNG.
    if (out.isEmpty()) {
        const QVariant res = doc.resource(QTextDocument::ImageResource, QUrl(name));
        QImage image = res.value<QImage>();
        if (image.isNull() && res.canConvert<QPixmap>())
            image = res.value<QPixmap>().toImage();
        if (image.isNull())
            return QByteArray();
        out = pngOf(image);
    }
    if (kind)
        *kind = kindOf(out).isEmpty() ? QStringLiteral("png") : kindOf(out);
    return out;
}
