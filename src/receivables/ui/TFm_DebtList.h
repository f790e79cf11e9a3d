#pragma once
// The list window of receivables ("应收管理") and payables ("应付管理"): filter bar with the period
// presets, the debts above, the settlements of the selected debt below with their own toolbar, the
// audit commands and the printed list. TFm_AccountReceivable and TFm_AccountPayable configure it.

#include "CurrentLogin.h"
#include "DebtStore.h"
#include "ListPeriod.h"

#include <QWidget>

#include <memory>

class BackgroundReader;
class QAction;
class QLineEdit;
class QMenu;
class QStandardItemModel;
class QToolBar;
class QToolButton;
class DataGrid;
class DateEdit;
class TFm_DebtEdit;
class TFm_SettlementReg;
template <class Reader>
class ListLoader;

class TFm_DebtList : public QWidget {
    Q_OBJECT
public:
    TFm_DebtList(const DebtBook &book, const TCurrentLogin &login, QWidget *parent = nullptr);
    ~TFm_DebtList() override;

    // The font colour of audited rows.
    static inline const QColor AuditedColor = QColor(0, 102, 0);

    // Reloads the debts of the period and filters, keeping the current one current and in view (also
    // when the filters leave it out, as after settling a debt of an earlier month), then the
    // settlements of the current debt. The debts are read off the GUI thread ("正在统计…"
    // meanwhile, the rows on show stay); a newer reload drops the answer of an older one.
    void ReloadList();
    bool isReading() const;
    // Reloads the settlements of the current debt, keeping the current one.
    void ReloadReceipts();
    // Applies a period preset (1..7): stores its index, sets the period and reloads.
    void ApplyPreset(int index);
    void SearchClick();

    int currentDebtId() const;       // 0 when none
    int currentSettlementId() const; // 0 when none
    bool isListOpen() const { return m_open; }
    Period period() const { return {m_begin, m_end}; }
    DebtStore &store() { return m_store; }

private:
    QToolBar *buildCommands();
    void buildDebtGrid();
    QWidget *buildSettlementPart(); // the settlements' bars and grid
    void buildFilterBar(QToolBar *bar);
    void updateCommands();
    bool editRight() const;
    std::unique_ptr<TFm_DebtEdit> newEditor(const DebtRecord &rec);
    std::unique_ptr<TFm_SettlementReg> newRegEditor(const SettlementRecord &rec);
    void setPeriod(const Period &p);
    void selectDebt(int id);
    // Reloads with `keep` current (else the first or last row); keepInView lists it whatever the filters.
    void reload(int keep, bool keepInView);
    void showRows(const QVector<DebtRecord> &rows, int keep);

    void AddClick();
    void EditClick();
    void DeleteClick();
    void AuditClick();
    void UnAuditClick();
    void PrintClick();
    void RegNewClick();
    void RegEditClick();
    void RegDeleteClick();
    void RegPrintReceiptClick();

    const DebtBook &m_book;
    TCurrentLogin m_login;
    DebtStore m_store;
    QDate m_begin, m_end;
    bool m_open = false;
    QVector<DebtRecord> m_rows;
    ListLoader<BackgroundReader> *m_loader = nullptr;

    DateEdit *m_beginEdit = nullptr;
    DateEdit *m_endEdit = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_owner = nullptr;
    QToolButton *m_search = nullptr;
    QMenu *m_presetMenu = nullptr;
    DataGrid *m_grid = nullptr;
    DataGrid *m_regGrid = nullptr;
    QStandardItemModel *m_model = nullptr;
    QStandardItemModel *m_regModel = nullptr;
    QMenu *m_menu = nullptr;
    QToolBar *m_regBar = nullptr;
    QAction *m_actAdd = nullptr, *m_actDelete = nullptr, *m_actEdit = nullptr, *m_actAudit = nullptr;
    QAction *m_actUnAudit = nullptr, *m_actPrint = nullptr, *m_actExit = nullptr;
    QAction *m_actRegNew = nullptr, *m_actRegEdit = nullptr, *m_actRegDelete = nullptr;
    QAction *m_actRegReceipt = nullptr; // receivables only
};
