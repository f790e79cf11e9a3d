#pragma once
// The diary: one entry per day (Diary), all users' entries shown, UserNum recording who wrote it.
// The text holds at most 3000 GBK bytes (1500 Chinese characters).

#include "Database.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QVector>
#include <optional>

struct DiaryRecord {
    int DiaryID = 0; // 0 for a new entry
    QDate DiaryDate;
    QString Content;
    int UserNum = 0;
};

class DiaryStore {
public:
    explicit DiaryStore(const Database &db);

    static constexpr int MaxBytes = 3000;
    static constexpr int MaxChars = MaxBytes / 2;
    static inline const QString ConfirmDeleteMessage = QStringLiteral("您确认删除该记录吗?");
    static inline const QString DayTakenMessage = QStringLiteral("该日期已有日记，请在那一天的日记中修改！");
    static inline const QString NoDateMessage = QStringLiteral("日期不能为空，请输入！");
    static inline const QString TooLongMessage = QStringLiteral("日记内容不能超过1500个汉字（3000字节），请修改！");
    static inline const QString GoneMessage = QStringLiteral("该日记已不存在，可能已被其他用户删除。");

    // Every entry by date (then key).
    QVector<DiaryRecord> list() const;
    std::optional<DiaryRecord> load(int diaryId) const;
    // The entry of that day (whatever time of day a stored date carries).
    std::optional<DiaryRecord> findByDate(const QDate &day) const;
    // The days of [from, to] that have an entry (for marking the month view).
    QSet<QDate> daysWithEntries(const QDate &from, const QDate &to) const;

    // The dialog's checks; the message to show, or empty. Also refuses a second entry for a day.
    QString validate(const DiaryRecord &rec) const;
    // Stores a new entry (sets rec.DiaryID) or an edited one. Throws DbError with the message to show;
    // then nothing is stored.
    int add(DiaryRecord &rec);
    void update(const DiaryRecord &rec);
    bool remove(int diaryId);

private:
    const Database &m_db;
};
