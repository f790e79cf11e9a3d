#pragma once
// Who is writing from where: the login user, this workstation (host name and address) and the
// window or command at work. The change log stamps every row it writes with these; the start-up
// sets the user at login, the main window and the modal-dialog helper name the window in front,
// radoda-cli names its command.

#include <QString>

namespace OperationContext {

// The login user's name; before any login, the operating-system account of the process.
QString user();
void setUser(const QString &name);

// "host (address)", worked out once.
QString workstation();

// The window or command in front: the innermost Scope, else the default source.
QString source();
void setDefaultSource(const QString &name);

// Names the source while it lives; scopes nest and restore the previous name.
class Scope {
public:
    explicit Scope(const QString &name);
    ~Scope();
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;
};

} // namespace OperationContext
