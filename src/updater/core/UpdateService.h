#pragma once
// The vendor's update web service: one SOAP 1.1 call, GetUpdateList (document/literal, UTF-8),
// whose answer carries the file list as an XML text in "UpdateList". The address, the XML namespace
// and the SOAP action come from section "Update" of RaDoda.ini.

#include <QByteArray>
#include <QString>

struct UpdateServiceConfig {
    QString Endpoint;   // ".../webserver/onlineupdate.asmx"
    QString Namespace;  // the operation's XML namespace
    QString SoapAction; // empty: Namespace + "GetUpdateList"
    int TimeoutMs = 30000;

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
// The text of "UpdateList" in a GetUpdateList answer; false with a message on a fault or a
// document without it.
bool readAnswer(const QByteArray &xml, QString &updateList, QString *error = nullptr);

// Calls GetUpdateList and waits for the answer while the event loop runs. False with a message on
// any failure (no connection, HTTP error, time-out, SOAP fault, unreadable answer).
bool getUpdateList(const UpdateServiceConfig &config, QString &updateList, QString *error = nullptr);

} // namespace UpdateService
