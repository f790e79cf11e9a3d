#pragma once
// "数据导入": the columns of the chosen file mapped to entry fields, a text file's encoding (as
// detected, changeable), the default account and operator, whether undated rows take today, a
// preview of the rows as they would be stored (possible duplicates unticked, refused rows with the
// column and the reason), and the import through EntryImporter. The file is read with a progress
// window that can stop it. "撤销导入" (TFm_ImportUndo) removes one recent batch.

#include "CurrentLogin.h"
#include "EntryImport.h"

#include <QDialog>
#include <QSet>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

class TFm_Import : public QDialog {
    Q_OBJECT
public:
    // Reads the file; a file that cannot be read is reported and the mapping stays empty.
    TFm_Import(const QString &fileName, const TCurrentLogin &login, QWidget *parent = nullptr);

    // Asks for a file ("导入(&I)" of the journal) and runs the window modally.
    static void run(QWidget *parent, const TCurrentLogin &login);

    QTableWidget *mappingGrid() const { return m_mapping; }
    QTableWidget *previewGrid() const { return m_preview; }
    // Rows shown in the preview at most.
    static inline int PreviewRows = 500;

private:
    void buildUi();
    // Reads the file (in the encoding given, or the one detected) and proposes the mapping.
    void loadFile(const QString &encoding);
    void refreshPreview();
    QVector<int> mapping() const;
    ImportOptions options() const;
    void BtnImportClick();

    QString m_fileName;
    TCurrentLogin m_login;
    EntryImporter m_importer;
    ImportTable m_table;
    QVector<ImportRow> m_rows;
    QSet<int> m_ticked;   // duplicates the user ticked, by file row
    QSet<int> m_unticked; // rows the user unticked
    QTableWidget *m_mapping = nullptr, *m_preview = nullptr;
    QComboBox *m_account = nullptr, *m_operator = nullptr, *m_encoding = nullptr;
    QCheckBox *m_undatedAsToday = nullptr;
    QLabel *m_summary = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_btnImport = nullptr, *m_btnCancel = nullptr;
    bool m_filling = false;
};

class TFm_ImportUndo : public QDialog {
    Q_OBJECT
public:
    explicit TFm_ImportUndo(QWidget *parent = nullptr);
    QTableWidget *grid() const { return m_grid; }

private:
    void reload();
    void BtnUndoClick();

    QVector<ImportBatch> m_batches;
    QTableWidget *m_grid = nullptr;
    QPushButton *m_btnUndo = nullptr;
};
