#pragma once
// Icons of the list windows' commands, from the desktop icon theme, chosen by the command's
// object name ("BtnAdd", "ActPrint", ...), so every window shows the same picture for the same command.

#include <QIcon>
#include <QString>

class QWidget;

// The theme icon of a command name such as "BtnDelete" or "ActExport"; null when there is none.
QIcon ToolIcon(const QString &objectName);

// Gives every command button and toolbar action below `root` its icon, shown beside the caption.
void DecorateCommands(QWidget *root);
