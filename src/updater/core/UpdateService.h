#pragma once
// The vendor's update web service: one SOAP 1.1 call, GetUpdateList (document/literal, UTF-8),
// whose answer carries the file list as an XML text in "UpdateList" and its signature (Ed25519,
// base64) in "UpdateListSignature". The address, the XML namespace and the SOAP action come from
// section "Update" of RaDoda.ini; the key that checks the signature is compiled in.

#include <QByteArray>
#include <QString>

class UpdateDownloader;

struct UpdateServiceConfig {
    QString Endpoint;   // ".../webserver/onlineupdate.asmx"
    QString Namespace;  // the operation's XML namespace
    QString SoapAction; // empty: Namespace + "GetUpdateList"
    int TimeoutMs = 30000;          // no data for that long ends the request
    int DeadlineMs = 60000;         // the whole answer within that time
    qint64 MaxAnswerBytes = 4 << 20; // an answer larger than this is no file list
    QByteArray PublicKey;           // the list's signing key; empty = the vendor's (UpdateSignature)

    QString action() const;
    // ReadIni("Update", "Endpoint" / "Namespace" / "SoapAction").
    static UpdateServiceConfig fromIni();
    static QString defaultEndpoint();
    static QString defaultNamespace();
};

namespace UpdateService {

inline constexpr int ProductID = 11;

// The identification text of this installation sent as MachineCode: a digest of the machine's id,
// so that nothing else about the machine leaves it.
QString machineCode();

QByteArray envelope(const QString &ns, int productId, const QString &machineCode, const QString &verifyCode);
// The text of "UpdateList" in a GetUpdateList answer and its signature (decoded; empty when there
// is none); false with a message on a fault or a document without it.
bool readAnswer(const QByteArray &xml, QString &updateList, QString *error = nullptr, QByteArray *signature = nullptr);

// How a list request failed: no answer (connection, HTTP error, time-out), an answer that is no
// file list, or a list whose signature is missing or wrong.
enum class Failure { None, Network, Malformed, Unsigned };

// Calls GetUpdateList through `net` (abort() there stops it) and waits for the answer while the
// event loop runs; the list is taken only with a valid signature. False with a message and the
// kind of failure.
bool getUpdateList(UpdateDownloader &net, const UpdateServiceConfig &config, QString &updateList, QString *error = nullptr,
                   Failure *failure = nullptr);
// The same through a downloader of its own.
bool getUpdateList(const UpdateServiceConfig &config, QString &updateList, QString *error = nullptr,
                   Failure *failure = nullptr);

} // namespace UpdateService
