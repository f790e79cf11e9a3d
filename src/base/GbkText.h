#pragma once
// GBK text (the code page of datagrams, ini files and passwords), password scrambling, splitting.

#include <QByteArray>
#include <QString>
#include <QStringList>

QByteArray ToGbk(const QString &text);
QString FromGbk(const QByteArray &bytes);

// Byte i (from 1) XOR (i + 3) over the bytes; applying it twice gives back the input.
QByteArray ScramblePassword(const QByteArray &bytes);
// The stored form of a password: the scrambled GBK bytes as hexadecimal text, so that every byte
// survives any text column. StoredPasswordToPlain reverses it.
QString PlainToStoredPassword(const QString &plain);
QString StoredPasswordToPlain(const QString &stored);

QStringList SplitString(const QString &text, const QString &separator);
