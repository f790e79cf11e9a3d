/*
 * Fetches the signed file list from the update web service over SOAP. The settings come from the
 * ini file, and envelope() builds the GetUpdateList request with the product id and machine code.
 * UpdateDownloader::post() sends it, and readAnswer() pulls the list text, any fault message and
 * the base64 signature out of the answer. UpdateSignature::verify() must accept the list before it
 * is returned, and Failure tells the caller whether the network, the form of the answer or the
 * signature stopped the call.
 */
#include "UpdateService.h"

#include "IniStore.h"
#include "UpdateDownloader.h"
#include "UpdateSignature.h"

#include <QCryptographicHash>
#include <QNetworkRequest>
#include <QSysInfo>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {
const QString kSoapNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString kOperation = QStringLiteral("GetUpdateList");
} // namespace

QString UpdateServiceConfig::action() const
{
    // An empty SoapAction becomes the namespace followed by the operation name.
    return SoapAction.isEmpty() ? Namespace + kOperation : SoapAction;
}

QString UpdateServiceConfig::defaultEndpoint()
{
    return QStringLiteral("http://update.radoda.invalid/webserver/onlineupdate.asmx");
}

QString UpdateServiceConfig::defaultNamespace()
{
    return QStringLiteral("http://tempuri.org/");
}

UpdateServiceConfig UpdateServiceConfig::fromIni()
{
    UpdateServiceConfig c;
    // Each value is trimmed. Endpoint and Namespace pass the built-in defaults to ReadIni.
    c.Endpoint = ReadIni(QStringLiteral("Update"), QStringLiteral("Endpoint"), defaultEndpoint()).trimmed();
    c.Namespace = ReadIni(QStringLiteral("Update"), QStringLiteral("Namespace"), defaultNamespace()).trimmed();
    c.SoapAction = ReadIni(QStringLiteral("Update"), QStringLiteral("SoapAction")).trimmed();
    return c;
}

namespace UpdateService {

QString machineCode()
{
    // When the system gives no id, the host name is used instead.
    QByteArray id = QSysInfo::machineUniqueId();
    if (id.isEmpty())
        id = QSysInfo::machineHostName().toUtf8();
    // The id is hashed rather than sent raw. Of the 64 hex characters of SHA-256, the first 32 are
    // kept and upper-cased.
    return QString::fromLatin1(QCryptographicHash::hash(id, QCryptographicHash::Sha256).toHex().left(32)).toUpper();
}

QByteArray envelope(const QString &ns, int productId, const QString &machineCode, const QString &verifyCode)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    w.writeNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"), QStringLiteral("xsi"));
    w.writeNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema"), QStringLiteral("xsd"));
    w.writeNamespace(kSoapNs, QStringLiteral("soap"));
    w.writeStartElement(kSoapNs, QStringLiteral("Envelope"));
    w.writeStartElement(kSoapNs, QStringLiteral("Body"));
    // The default namespace is declared after Body, so the operation and its three children are
    // written without a prefix.
    w.writeDefaultNamespace(ns);
    w.writeStartElement(ns, kOperation);
    w.writeTextElement(ns, QStringLiteral("ProductID"), QString::number(productId));
    w.writeTextElement(ns, QStringLiteral("MachineCode"), machineCode);
    w.writeTextElement(ns, QStringLiteral("VerifyCode"), verifyCode);
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

bool readAnswer(const QByteArray &xml, QString &updateList, QString *error, QByteArray *signature)
{
    if (signature)
        signature->clear();
    QXmlStreamReader r(xml);
    bool found = false;
    QString fault;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement())
            continue;
        // A SOAP Fault gives a general message. A faultstring, wherever it appears, replaces it.
        if (r.name() == QLatin1String("Fault") && r.namespaceUri() == kSoapNs) {
            if (fault.isEmpty())
                fault = QStringLiteral("服务返回错误");
        } else if (r.name() == QLatin1String("faultstring")) {
            fault = r.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (r.name() == QLatin1String("UpdateList") && !found) {
            updateList = r.readElementText(QXmlStreamReader::IncludeChildElements);
            found = true;
        } else if (r.name() == QLatin1String("UpdateListSignature") && signature) {
            *signature = QByteArray::fromBase64(r.readElementText().trimmed().toLatin1());
        }
    }
    // A list that was found wins over a later XML error or a fault.
    if (r.hasError() && !found) {
        if (error)
            *error = r.errorString();
        return false;
    }
    if (!fault.isEmpty() && !found) {
        if (error)
            *error = fault;
        return false;
    }
    if (!found) {
        if (error)
            *error = QStringLiteral("应答中没有文件列表");
        return false;
    }
    return true;
}

bool getUpdateList(UpdateDownloader &net, const UpdateServiceConfig &config, QString &updateList, QString *error,
                   Failure *failure)
{
    Failure dummy;
    // failure may be null; the result is then written to a local.
    Failure &kind = failure ? *failure : dummy;
    // The result stays Network until a later step classifies it.
    kind = Failure::Network;
    const QUrl url(config.Endpoint);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        if (error)
            *error = QStringLiteral("升级服务地址不正确");
        return false;
    }
    QNetworkRequest req(url);
    req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/xml; charset=utf-8"));
    req.setRawHeader("SOAPAction", '"' + config.action().toUtf8() + '"');
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    req.setTransferTimeout(config.TimeoutMs);
    QByteArray body;
    QString netError;
    bool httpFailed = false;
    // Time-out, deadline and size cap all come from the config.
    const bool answered = net.post(req, envelope(config.Namespace, ProductID, machineCode(), QString()), body,
                                   config.MaxAnswerBytes, config.DeadlineMs, &netError, &httpFailed);
    // A SOAP fault comes with status 500 and a readable body.
    if (!answered && (!httpFailed || body.isEmpty())) {
        if (error)
            *error = netError;
        return false;
    }
    QByteArray signature;
    if (!readAnswer(body, updateList, error, &signature)) {
        // An answer with a good status that cannot be read is Malformed. After an HTTP error
        // status it stays Network, and the network text is put before the message.
        kind = answered ? Failure::Malformed : Failure::Network;
        if (error && !answered)
            *error = netError + QStringLiteral(": ") + *error;
        return false;
    }
    // A key in the config overrides the built-in key.
    const QByteArray key = config.PublicKey.isEmpty() ? UpdateSignature::vendorKey() : config.PublicKey;
    // The UTF-8 bytes of the extracted list are checked. On failure the list is cleared, so the
    // caller never gets text that failed the check.
    if (!UpdateSignature::verify(updateList.toUtf8(), signature, key)) {
        kind = Failure::Unsigned;
        updateList.clear();
        if (error)
            *error = signature.isEmpty() ? QStringLiteral("文件列表没有签名") : QStringLiteral("文件列表的签名不正确");
        return false;
    }
    kind = Failure::None;
    return true;
}

bool getUpdateList(const UpdateServiceConfig &config, QString &updateList, QString *error, Failure *failure)
{
    // The downloader is local, so no abort() can reach it; only the limits end this call early.
    UpdateDownloader net;
    return getUpdateList(net, config, updateList, error, failure);
}

} // namespace UpdateService
