#pragma once
// The shared one-line input box: a small dialog with the caption, a wrapping prompt, one input of at
// most 255 characters holding the given text fully selected (shown as "*" when masked), and the
// buttons "确定" (default) and "取消". Runs through execModal, so tests script it: the dialog is
// "InputTextDialog", the prompt "Prompt", the input "Edit", the buttons "BtnOk" and "BtnCancel".
// On "确定" the input's text is handed back in `text` and the result is true; otherwise `text`
// stays unchanged and the result is false.

#include <QString>

class QWidget;

inline constexpr int InputTextMaxLength = 255;

bool InputText(QWidget *parent, const QString &caption, const QString &prompt, QString &text, bool mask = false);
