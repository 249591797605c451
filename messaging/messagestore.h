#pragma once

#include <QString>
#include <QStringList>

// The recent box (the last 60 messages sent) and the user's own box, kept in
// Pallux's settings under numbered keys "1문자", "2문자", ... and a count.
namespace messaging {

class MessageStore {
public:
    static constexpr int kRecentLimit = 60;
    static inline const QString kRecentSection = QStringLiteral("최근문자함");
    static inline const QString kMineSection = QStringLiteral("내문자함");

    // SaveRecentMsg: appends; beyond 60 the oldest drops out.
    static void saveRecent(const QString &text);
    // Appends to the own box; an empty text is not stored.
    static void addMine(const QString &text);

    static int count(const QString &section);
    // The message under key n (1-based); missing reads as empty.
    static QString message(const QString &section, int n);
    // Newest first for the recent box, oldest first for the own box.
    static QStringList listed(const QString &section);
};

} // namespace messaging
