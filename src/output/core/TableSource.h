#pragma once
// The rows an export reads: any grid's data, addressed by field name. The field "RecId" (any letter
// case) is the 1-based row number when the source has no field of that name.

#include <QAbstractItemModel>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QVector>

class TableSource {
public:
    virtual ~TableSource() = default;
    virtual int rowCount() const = 0;
    // Index of a field, -1 when unknown. RecIdField marks the computed row number.
    virtual int fieldIndex(const QString &field) const = 0;
    virtual QVariant value(int row, int field) const = 0;
    static constexpr int RecIdField = -2;

    // The row-number field when `field` is "RecId" in any letter case, else -1.
    static int recIdOr(const QString &field, int index)
    {
        if (index >= 0)
            return index;
        return field.compare(QLatin1String("RecId"), Qt::CaseInsensitive) == 0 ? RecIdField : -1;
    }
};

// Rows held in memory, fields named in order.
class RowsTableSource : public TableSource {
public:
    RowsTableSource(QStringList fields, QVector<QVariantList> rows)
        : m_fields(std::move(fields)), m_rows(std::move(rows)) {}
    int rowCount() const override { return int(m_rows.size()); }
    int fieldIndex(const QString &field) const override;
    QVariant value(int row, int field) const override;

private:
    QStringList m_fields;
    QVector<QVariantList> m_rows;
};

// A model's rows (a grid's model). A field is found, in this order: the field names given for the
// model's columns, the model's SQL record name (QSqlQueryModel), a horizontal header whose
// FieldNameRole data is the field name, a horizontal header whose display text is the field name
// (letter case is ignored for names). Values are the EditRole data (typed: Money, dates, numbers),
// falling back to the display text.
class ModelTableSource : public TableSource {
public:
    static constexpr int FieldNameRole = Qt::UserRole + 100;
    explicit ModelTableSource(const QAbstractItemModel *model, QStringList columnFields = {})
        : m_model(model), m_columnFields(std::move(columnFields)) {}
    int rowCount() const override;
    int fieldIndex(const QString &field) const override;
    QVariant value(int row, int field) const override;

private:
    QPointer<const QAbstractItemModel> m_model;
    QStringList m_columnFields;
};
