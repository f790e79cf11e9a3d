#pragma once
// Finding and pressing the widgets of a window under test by their object names.

#include <QAbstractButton>
#include <QObject>
#include <QString>

// The child of that class and name; the test ends at once, naming it, when there is none.
template <class T>
T *child(const QObject *parent, const QString &name)
{
    T *c = parent->findChild<T *>(name);
    if (!c)
        qFatal("no %s named %s", T::staticMetaObject.className(), qPrintable(name));
    return c;
}

template <class T>
T *child(const QObject *parent, const char *name)
{
    return child<T>(parent, QString::fromUtf8(name));
}

// Clicks the button of that name.
inline void click(const QObject *parent, const QString &button)
{
    child<QAbstractButton>(parent, button)->click();
}
