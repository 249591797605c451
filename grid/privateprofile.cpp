/*
 * Reads and writes INI-style lines kept in a CP949 file. readLines turns the file into lines,
 * sectionOf and keyOf classify each line, and same compares names without case. Document keeps the
 * lines of one read so value can be asked many times, while getString reads the file again for
 * each key. writeString reads the lines afresh, replaces or inserts the one entry, and saves the
 * whole file through QSaveFile.
 */
#include "grid/privateprofile.h"

#include "platform/cp949.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

namespace privateprofile {
namespace {

// The file's lines; *readable is false only for a file that exists and
// cannot be read.
QStringList readLines(const QString &path, bool *exists = nullptr, bool *readable = nullptr)
{
    QFile f(path);
    if (exists)
        *exists = f.exists();
    if (readable)
        *readable = true;
    // A missing file gives an empty list and leaves *readable true, so writeString goes on to
    // create the file.
    if (!f.exists())
        return {};
    if (!f.open(QIODevice::ReadOnly)) {
        if (readable)
            *readable = false;
        return {};
    }
    QString text = platform::cp949::decode(f.readAll());
    // CRLF is folded to LF before splitting, and the empty piece after a final newline is dropped,
    // so a file written by writeString, which ends every line with CRLF, reads back without a
    // trailing blank line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The section name of a "[name]" line, or a null string for any other line.
QString sectionOf(const QString &line)
{
    const QString t = line.trimmed();
    if (t.size() < 2 || !t.startsWith(QLatin1Char('[')))
        return {};
    const qsizetype end = t.indexOf(QLatin1Char(']'));
    if (end < 0)
        return {};
    return t.mid(1, end - 1).trimmed();
}

// Splits at the first '='. It is false for a line with no '=' or with '=' at the start, for a
// comment beginning with ';', and for a key that is blank once trimmed. value may be null when
// only the key is wanted.
bool keyOf(const QString &line, QString *key, QString *value)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq <= 0 || line.trimmed().startsWith(QLatin1Char(';')))
        return false;
    *key = line.left(eq).trimmed();
    if (value)
        *value = line.mid(eq + 1).trimmed();
    return !key->isEmpty();
}

bool same(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

Document::Document(const QString &path)
{
    m_lines = readLines(path, &m_exists);
}

QString Document::value(const QString &section, const QString &key, const QString &def, int maxChars) const
{
    // Lines before any header belong to no section. Every header with the section's name is
    // searched, so the first matching key in file order wins.
    bool inSection = false;
    for (const QString &line : m_lines) {
        const QString s = sectionOf(line);
        if (!s.isNull()) {
            inSection = same(s, section);
            continue;
        }
        QString k, v;
        if (inSection && keyOf(line, &k, &v) && same(k, key)) {
            // Quoted values lose their quotes, as the profile calls did.
            if (v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')))
                v = v.mid(1, v.size() - 2);
            return maxChars > 0 ? v.left(maxChars) : v;
        }
    }
    return maxChars > 0 ? def.left(maxChars) : def;
}

QString getString(const QString &path, const QString &section, const QString &key, const QString &def, int maxChars)
{
    return Document(path).value(section, key, def, maxChars);
}

bool writeString(const QString &path, const QString &section, const QString &key, const QString &value)
{
    bool readable = true;
    QStringList lines = readLines(path, nullptr, &readable);
    // Rewriting a file we could not read would lose what it holds.
    if (!readable)
        return false;
    const QString entry = key + QLatin1Char('=') + value;
    qsizetype sectionStart = -1; // index of the section's header line
    qsizetype sectionEnd = -1;   // one past its last non-blank line
    bool written = false;
    // The loop stops at the first header after the found section, so only the first section of
    // that name is searched and extended; a later header with the same name is left as it is.
    for (qsizetype i = 0; i < lines.size() && !written; ++i) {
        const QString s = sectionOf(lines[i]);
        if (!s.isNull()) {
            if (sectionStart >= 0)
                break;
            if (same(s, section)) {
                sectionStart = i;
                sectionEnd = i + 1;
            }
            continue;
        }
        if (sectionStart < 0)
            continue;
        QString k;
        if (keyOf(lines[i], &k, nullptr) && same(k, key)) {
            lines[i] = entry;
            written = true;
        } else if (!lines[i].trimmed().isEmpty()) {
            // Blank lines do not move sectionEnd, so a new entry goes before the blanks that
            // separate sections: for "[A]", "x=1", "", "[B]", writing y=2 into A inserts it at
            // index 2, ahead of the blank line.
            sectionEnd = i + 1;
        }
    }
    if (!written) {
        if (sectionStart >= 0) {
            lines.insert(sectionEnd, entry);
        } else {
            lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
            lines.append(entry);
        }
    }
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(platform::cp949::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    return f.commit();
}

} // namespace privateprofile
