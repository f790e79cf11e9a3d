#pragma once
// The cashier's notes: the category tree (NoteType) with its access passwords, and the notes
// (NoteMain) of a category. Every user sees every category; UserNum only records who made it.
// Statements take bound values; a command that writes several rows is one transaction.

#include "Database.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

struct NoteCategory {
    int TypeID = 0;
    int ParentTypeID = 0; // 0 at the top level (NULL reads as 0)
    QString TypeName;
    int UserNum = 0;
    QString PassWord;     // stored form: a hash, or a plain password of older data, or empty
    bool isProtected() const { return !PassWord.isEmpty(); }
};

struct NoteRecord {
    int NoteID = 0; // 0 for a new note
    int NoteTypeID = 0;
    QString Subject;
    QDateTime NoteDate;
    QString Property;
    QString Content; // the body as RTF
};

class NoteStore {
public:
    explicit NoteStore(const Database &db);

    static inline const QString NewCategoryName = QStringLiteral("新类别");
    static inline const QString EmptySubjectMessage = QStringLiteral("标题不能为空，请输入！");
    static inline const QString WrongPasswordMessage = QStringLiteral("密码不正确!");
    static inline const QString PasswordMismatchMessage = QStringLiteral("两次输入的新密码不一致，请重新输入！");
    static inline const QString CategoryGoneMessage = QStringLiteral("该类别已不存在，可能已被其他用户删除。");
    static inline const QString NoteGoneMessage = QStringLiteral("该记事已不存在，可能已被其他用户删除。");
    static inline const QString LockedMessage = QStringLiteral("请先输入该类别的访问密码！");
    static QStringList properties(); // "重要记事", "一般记事"

    // --- categories -----------------------------------------------------------------------------
    QVector<NoteCategory> categories() const; // every category, in key order
    std::optional<NoteCategory> category(int typeId) const;
    // Creates the top-level category "新类别" when there is none at all; true when it did.
    bool ensureCategory(int userId);
    // A new category "新类别" below parentId (0: top level). Returns its key.
    int addCategory(int parentId, int userId, const QString &name = NewCategoryName);
    // Renames a category. Throws DbError with the message to show (empty or overlong name, category
    // deleted meanwhile).
    void renameCategory(int typeId, const QString &name);
    // The category and every category below it, parents first.
    QVector<int> subtree(int typeId) const;
    // Deletes the category, every category below it and all their notes, in one transaction.
    void removeCategory(int typeId);

    // --- access passwords -------------------------------------------------------------------------
    // True when the typed text opens the category (always for an unprotected one). A plain password
    // kept by older data that matches is rewritten as a hash. The bodies of a protected category's
    // notes are kept encrypted (NoteCipher): its key is held for this session from here on, and
    // bodies still in plain text are encrypted now.
    bool checkPassword(int typeId, const QString &typed);
    // Forgets the keys of the categories opened so far (their bodies read empty again).
    static void forgetKeys();
    enum class SetPasswordResult { Done, WrongOld, Mismatch, Gone };
    // "设置访问密码": the old password must open the category (when it has one), the new one must
    // be typed twice alike; an empty new password removes the protection. The bodies are encrypted
    // again with the new password (or decrypted without one).
    SetPasswordResult setPassword(int typeId, const QString &oldTyped, const QString &newPassword,
                                  const QString &confirmation);

    // --- notes ------------------------------------------------------------------------------------
    // The notes of a category without their bodies, in key order.
    QVector<NoteRecord> notes(int typeId) const;
    // A protected category's body reads empty until its password was entered in this session.
    std::optional<NoteRecord> load(int noteId) const;
    // The editor's checks in order; the message to show, or an empty text when the note is fine.
    QString validate(const NoteRecord &rec) const;
    // Stores a new note (its category must still exist; a protected one opened, LockedMessage
    // otherwise); sets rec.NoteID. Throws DbError.
    int add(NoteRecord &rec);
    // Stores an edited note. Throws DbError (also when it was deleted meanwhile).
    void update(const NoteRecord &rec);
    bool remove(int noteId);

private:
    QByteArray openKey(int typeId) const;
    // The body as stored: encrypted in a protected category (throws LockedMessage when not opened).
    QString storedBody(const NoteRecord &rec) const;
    // Every body of the category read with oldKey (plain ones as they are) and written with newKey
    // (plain without one).
    void resealNotes(int typeId, const QByteArray &oldKey, const QByteArray &newKey);

    const Database &m_db;
};
