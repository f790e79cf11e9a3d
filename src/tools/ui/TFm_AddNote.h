#pragma once
// "家庭记事维护": the note editor. Subject, date, kind and the formatted body with its toolbar
// (clipboard, font name and size, bold, italic, underline, the font dialog, the background colour
// menu, alignment, bullets, pictures) and the counter line. "确定(&O)" checks and stores through the
// store; "取消(&C)" and every other way out discard.

#include "NoteStore.h"

#include <QColor>
#include <QDialog>

class DateEdit;
class NoteRichEdit;
class QAction;
class QActionGroup;
class QComboBox;
class QFontComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QSpinBox;
class QTextCharFormat;
class QToolButton;

class TFm_AddNote : public QDialog {
    Q_OBJECT
public:
    TFm_AddNote(NoteStore &store, const NoteRecord &record, QWidget *parent = nullptr);

    const NoteRecord &record() const { return m_rec; }
    NoteRichEdit *editor() const { return m_body; }

    // The background colours of the menu, in its order, with their names; "Automatic" (no colour) last.
    static QList<QPair<QString, QColor>> backgroundColors();
    // Applies a background colour (an invalid colour: "Automatic", none) to the selection or the
    // attributes typed next.
    void setBackground(const QColor &color);
    void BtnOkClick();

private:
    QHBoxLayout *buildFormatBar();
    QToolButton *toolButton(const QString &name, const QString &text, const QString &icon, bool checkable = false);
    void mergeFormat(const QTextCharFormat &f);
    void showAttributes();
    void updateCounter();
    void fontDialog();
    void insertPicture();
    void prepareColorMenu();

    NoteStore &m_store;
    NoteRecord m_rec;
    QLineEdit *m_subject = nullptr;
    DateEdit *m_date = nullptr;
    QComboBox *m_property = nullptr;
    NoteRichEdit *m_body = nullptr;
    QFontComboBox *m_font = nullptr;
    QSpinBox *m_size = nullptr;
    QToolButton *m_bold = nullptr, *m_italic = nullptr, *m_underline = nullptr;
    QToolButton *m_left = nullptr, *m_center = nullptr, *m_right = nullptr, *m_bullet = nullptr;
    QMenu *m_colorMenu = nullptr;
    QLabel *m_counter = nullptr;
    bool m_updating = false;
};
