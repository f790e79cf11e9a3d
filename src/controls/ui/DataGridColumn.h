#pragma once
// One column of a DataGrid: where its values come from, its caption, display format, alignment,
// footer and group summary. See DataGridValues.h for how money and date values are read.

#include "DateText.h"

#include <QString>
#include <QVariant>
#include <functional>

struct DataGridColumn {
    enum class Kind {
        Auto,      // Money when the format has "0" digits, Date when it has "yy", Text otherwise
        Text,
        Money,     // formatted with Money::format(format)
        Date,      // formatted with QDate::toString(format), default "yyyy-MM-dd"
        Number,    // numbers shown as the model gives them, right-aligned
        RowNumber, // the computed "序号": 1-based position of the row in the list as shown
    };
    enum class Footer { None, Sum, Count, Caption };

    QString field;          // source column by name (the model's header text, any case) ...
    int sourceColumn = -1;  // ... or by position, used when field is empty
    QString caption;        // header caption
    QString format;         // ",0.00;-,0.00", "0.00;-0.00", "yyyy-MM-dd", or empty
    Kind kind = Kind::Auto;
    Qt::Alignment alignment = {}; // empty: right for Money/Number/RowNumber, left for the rest
    int width = 0;          // initial width in pixels; 0 = fitted to the caption
    bool visible = true;
    bool userCanShow = true; // false: while hidden, the header menu does not offer it
    Footer footer = Footer::None;
    QString footerText;     // the text of a Caption footer ("合计：")
    QString footerFormat = QStringLiteral(",0.00;-,0.00"); // format of a Sum footer
    QString groupSumCaption; // non-empty: group rows show this caption + the group's sum
    QString groupSumFormat = QStringLiteral(",0.00;-,0.00");
    std::function<QString(const QVariant &)> display; // optional: own display text of a value

    // Short forms for the usual columns; the setters below chain.
    static DataGridColumn rowNumber(const QString &caption = QStringLiteral("序号"));
    static DataGridColumn text(const QString &field, const QString &caption);
    static DataGridColumn money(const QString &field, const QString &caption,
                                const QString &format = QStringLiteral(",0.00;-,0.00"));
    static DataGridColumn date(const QString &field, const QString &caption,
                               const QString &format = ShortDateFormat);
    static DataGridColumn number(const QString &field, const QString &caption);

    DataGridColumn &withSum(const QString &fmt = QStringLiteral(",0.00;-,0.00"))
    { footer = Footer::Sum; footerFormat = fmt; return *this; }
    DataGridColumn &withCount() { footer = Footer::Count; return *this; }
    DataGridColumn &withFooterText(const QString &text)
    { footer = Footer::Caption; footerText = text; return *this; }
    DataGridColumn &withGroupSum(const QString &caption, const QString &fmt = QStringLiteral(",0.00;-,0.00"))
    { groupSumCaption = caption; groupSumFormat = fmt; return *this; }
    DataGridColumn &withWidth(int w) { width = w; return *this; }
    DataGridColumn &withAlignment(Qt::Alignment a) { alignment = a; return *this; }
    DataGridColumn &hidden(bool userMayShow = true) { visible = false; userCanShow = userMayShow; return *this; }
    DataGridColumn &withDisplay(std::function<QString(const QVariant &)> f) { display = std::move(f); return *this; }

    Kind effectiveKind() const;
    Qt::Alignment effectiveAlignment() const;
    QString key() const; // the name under which the layout file keeps this column
};
