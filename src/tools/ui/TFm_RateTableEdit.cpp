/*
 * Generic editor for a rate table: a year field and a grid of text cells, with rows that can be
 * added and removed. Nothing is parsed here. Save collects the year text and every cell as strings
 * and passes them to the caller's Store callable. A non-empty returned string is shown as the
 * refusal and keeps the dialog open; an empty one accepts it.
 */
#include "TFm_RateTableEdit.h"

#include "MsgBox.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TFm_RateTableEdit::TFm_RateTableEdit(const QString &title, const QStringList &columns, int year,
                                     const QVector<QStringList> &rows, Store store, QWidget *parent)
    : QDialog(parent)
    , m_store(std::move(store))
{
    setObjectName(QStringLiteral("Fm_RateTableEdit"));
    setWindowTitle(title);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    m_year = new QLineEdit(QString::number(year), this);
    m_year->setObjectName(QStringLiteral("EditYear"));
    // The year is limited to four characters; whether it is a valid year is left to the store
    // callable.
    m_year->setMaxLength(4);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("施行年份："), m_year);

    m_grid = new QTableWidget(int(rows.size()), int(columns.size()), this);
    m_grid->setObjectName(QStringLiteral("GridRates"));
    m_grid->setHorizontalHeaderLabels(columns);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_grid->setMinimumSize(420, 260);
    // A row shorter than the column list gets empty cells through value(c); cells beyond the last
    // column are dropped.
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < columns.size(); ++c)
            m_grid->setItem(r, c, new QTableWidgetItem(rows[r].value(c)));

    const auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // With autoDefault off, no button becomes the default, so Enter in the grid or the year
        // field presses neither Save nor Cancel.
        b->setAutoDefault(false);
        return b;
    };
    QPushButton *add = button("BtnAddRow", QStringLiteral("添加行(&A)"));
    QPushButton *remove = button("BtnDeleteRow", QStringLiteral("删除行(&D)"));
    QPushButton *save = button("BtnSave", QStringLiteral("保存(&S)"));
    QPushButton *cancel = button("BtnCancel", QStringLiteral("取消(&C)"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);

    connect(add, &QPushButton::clicked, this, [this] {
        // The new row goes below the current row, or at the end when none is current, and its
        // first cell becomes current.
        const int at = m_grid->currentRow() < 0 ? m_grid->rowCount() : m_grid->currentRow() + 1;
        m_grid->insertRow(at);
        m_grid->setCurrentCell(at, 0);
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        if (m_grid->currentRow() >= 0)
            m_grid->removeRow(m_grid->currentRow());
    });
    connect(save, &QPushButton::clicked, this, &TFm_RateTableEdit::BtnSaveClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QVector<QStringList> TFm_RateTableEdit::rows() const
{
    QVector<QStringList> out;
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m_grid->columnCount(); ++c) {
            const QTableWidgetItem *item = m_grid->item(r, c);
            // Cells of inserted rows that were never typed into have no item and read as empty
            // strings, so every row has exactly columnCount entries.
            cells << (item ? item->text() : QString());
        }
        out << cells;
    }
    return out;
}

void TFm_RateTableEdit::BtnSaveClick()
{
    // The store callable decides; for example, it might return a message about a bad year, which
    // is shown while the edits stay in place.
    const QString refusal = m_store(m_year->text(), rows());
    if (!refusal.isEmpty()) {
        MsgBox::info(this, refusal);
        return;
    }
    accept();
}
