#pragma once

#include <QString>
#include <QStringList>

// A small INI file of [sections] and key=value lines, read and written the
// way the desktop's private-profile calls did: names compare without regard
// to case, other lines are kept as they were, and the text is CP949.
namespace privateprofile {

// One file read once, for a reader that asks for many keys.
class Document {
public:
    explicit Document(const QString &path);
    bool exists() const { return m_exists; }
    QString value(const QString &section, const QString &key, const QString &def = QString(),
                  int maxChars = 0) const;

private:
    QStringList m_lines;
    bool m_exists = false;
};

// The key's value with blanks around it removed, cut to maxChars
// characters (0: no limit); def when the file, section or key is missing.
QString getString(const QString &path, const QString &section, const QString &key, const QString &def = QString(),
                  int maxChars = 0);
// Writes the key, adding the section and the file when missing; the folder
// must exist. The file is replaced in one step, so a failed write leaves the
// old file whole; a file that exists but cannot be read is left alone. False
// when it could not be written.
bool writeString(const QString &path, const QString &section, const QString &key, const QString &value);

} // namespace privateprofile
