/*
 * Classifies a statement by its first keyword, found after leading blanks, parentheses and
 * comments. For reads it also looks for the phrases that take locks.
 */
#include "database/statementkind.h"

namespace {

bool startsWithWord(const char *p, const char *end, const char *word)
{
    const char *w = word;
    while (*w && p < end) {
        char c = *p;
        // Only the statement's byte is upper-cased, so the word must be given in capitals.
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c != *w)
            return false;
        ++p;
        ++w;
    }
    if (*w)
        return false;
    // The keyword must end there.
    return p == end || !((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z') || (*p >= '0' && *p <= '9') || *p == '_');
}

} // namespace

bool isReadStatement(const QByteArray &sql)
{
    const char *p = sql.constData();
    const char *end = p + sql.size();
    // Skip blanks, opening parentheses and comments before the first word.
    while (p < end) {
        if (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == '(') {
            ++p;
        } else if (*p == '#' || (*p == '-' && p + 2 < end && p[1] == '-' && (p[2] == ' ' || p[2] == '\t'))) {
            while (p < end && *p != '\n')
                ++p;
        } else if (*p == '/' && p + 1 < end && p[1] == '*') {
            if (p + 2 < end && p[2] == '!')
                return false; // executable comment: treat as a change
            p += 2;
            while (p + 1 < end && !(p[0] == '*' && p[1] == '/'))
                ++p;
            p += 2;
        } else {
            break;
        }
    }
    for (const char *word : {"SELECT", "SHOW", "DESCRIBE", "DESC", "EXPLAIN"})
        if (startsWithWord(p, end, word))
            return true;
    return false;
}

bool isLockingRead(const QByteArray &sql)
{
    if (!isReadStatement(sql))
        return false;
    // simplified turns each run of blanks and line breaks into one space, so "FOR\n UPDATE" still
    // matches. The search runs over the whole text.
    const QByteArray words = sql.simplified().toUpper();
    return words.contains(" FOR UPDATE") || words.contains(" FOR SHARE") || words.contains(" LOCK IN SHARE MODE")
           || words.contains("GET_LOCK(");
}
