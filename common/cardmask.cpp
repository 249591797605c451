#include "common/cardmask.h"

#include <algorithm>
#include <vector>

namespace {

// The digit a character stands for, ASCII or full-width; -1 for none.
int digitOf(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= 0xFF10 && u <= 0xFF19)
        return u - 0xFF10;
    return -1;
}

// What may stand between digits, as many as there are: the usual grouping.
bool isGroupSeparator(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'-' || u == u' ' || u == 0x3000 || u == 0xFF0D;
}

} // namespace

QString MaskCardNumber(const QString &sCardNo)
{
    const int n = static_cast<int>(sCardNo.size());
    const int head = n >= 13 ? 6 : 0;
    const int tail = n >= 8 ? 4 : 0;
    QString masked = sCardNo;
    for (int i = head; i < n - tail; ++i)
        masked[i] = QLatin1Char('*');
    return masked;
}

QString MaskCardNumberIn(const QString &sText, const QString &sCardNo)
{
    std::vector<int> card;
    for (const QChar c : sCardNo)
        if (digitOf(c) >= 0)
            card.push_back(digitOf(c));
    const int n = static_cast<int>(card.size());
    if (n == 0)
        return sText;
    // The positions MaskCardNumber hides.
    const QString mask = MaskCardNumber(QString(n, QLatin1Char('0')));
    const int least = std::min(6, n);

    // Runs of digits, each digit with its index in the text: the places a
    // card can stand in. Dashes and blanks may group them, as many as there
    // are; a few other bytes between two digits are taken for a separator
    // too, as a server may write them (a dot, a slash, "::", a NUL, a line
    // break, a stray byte). More than that ends a run.
    constexpr int kMostBytesBetween = 4;
    std::vector<std::vector<int>> runs(1);
    int between = 0;
    for (int i = 0; i < sText.size(); ++i) {
        const QChar c = sText.at(i);
        if (digitOf(c) >= 0) {
            if (!runs.back().empty() && between > kMostBytesBetween)
                runs.emplace_back();
            runs.back().push_back(i);
            between = 0;
        } else if (!isGroupSeparator(c)) {
            between += c.unicode() < 0x80 ? 1 : 2; // CP949 bytes
        }
    }

    // From each place on, the longest pieces of the card that stand there
    // are masked and passed over. A card that repeats itself (12341234...)
    // can fit in more than one way: every such fit is masked.
    QString out = sText;
    for (const std::vector<int> &run : runs) {
        const int m = static_cast<int>(run.size());
        int start = 0;
        while (start < m) {
            const auto fit = [&](int from) {
                int length = 0;
                while (start + length < m && from + length < n
                       && digitOf(sText.at(run[start + length])) == card[from + length])
                    ++length;
                return length;
            };
            int longest = 0;
            for (int from = 0; from < n; ++from)
                longest = std::max(longest, fit(from));
            if (longest < least) {
                ++start;
                continue;
            }
            for (int from = 0; from < n; ++from) {
                if (fit(from) != longest)
                    continue;
                for (int k = 0; k < longest; ++k) {
                    if (mask.at(from + k) != QLatin1Char('*'))
                        continue;
                    const int at = run[start + k];
                    out[at] = sText.at(at).unicode() >= 0xFF10 ? QChar(0xFF0A) : QChar(u'*');
                }
            }
            start += longest;
        }
    }
    return out;
}

namespace {

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

struct SqlToken {
    enum Kind { Word, Text, Number, Symbol } kind;
    int begin; // a text's first character inside its quotes
    int end;   // one past its last
};

// Words, quoted texts (doubled quotes and backslash escapes inside),
// numbers and single symbols; blanks dropped.
std::vector<SqlToken> sqlTokens(const QString &sql)
{
    std::vector<SqlToken> tokens;
    const int n = static_cast<int>(sql.size());
    int i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const int begin = ++i;
            while (i < n) {
                if (sql.at(i) == QLatin1Char('\\') && i + 1 < n) {
                    i += 2;
                } else if (sql.at(i) == c) {
                    if (i + 1 < n && sql.at(i + 1) == c) {
                        i += 2;
                    } else {
                        break;
                    }
                } else {
                    ++i;
                }
            }
            tokens.push_back({SqlToken::Text, begin, i});
            ++i;
        } else if (c == QLatin1Char('`')) {
            const int begin = ++i;
            while (i < n && sql.at(i) != QLatin1Char('`'))
                ++i;
            tokens.push_back({SqlToken::Word, begin, i});
            ++i;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            const int begin = i;
            while (i < n && isWordCharacter(sql.at(i)))
                ++i;
            tokens.push_back({SqlToken::Word, begin, i});
        } else if (c.isDigit()) {
            const int begin = i;
            while (i < n && (sql.at(i).isLetterOrNumber() || sql.at(i) == QLatin1Char('.')))
                ++i;
            tokens.push_back({SqlToken::Number, begin, i});
        } else {
            tokens.push_back({SqlToken::Symbol, i, i + 1});
            ++i;
        }
    }
    return tokens;
}

// Numbers shaped as a card, wherever they stand: 13 to 19 digits in a row,
// in groups of 3 to 6 joined by single dashes or blanks, or laid out as a
// phone (the last four behind a dash, perhaps an area code before: how the
// quick registration stores a typed number). Digits that end a name (tel1)
// are not numbers; a date, a time stamp, a phone number, a 20-digit
// management code are not shaped so.
void maskCardShapedNumbers(QString &sql)
{
    const auto isDigit = [&](int i) { return i < sql.size() && sql.at(i) >= u'0' && sql.at(i) <= u'9'; };
    const int n = static_cast<int>(sql.size());
    int i = 0;
    while (i < n) {
        if (!isDigit(i)) {
            ++i;
            continue;
        }
        const bool inName = i > 0 && (sql.at(i - 1).isLetter() || sql.at(i - 1) == QLatin1Char('_'));
        std::vector<std::pair<int, int>> groups; // [begin, end)
        bool dashed = true; // every join a dash
        int j = i;
        for (;;) {
            const int begin = j;
            while (isDigit(j))
                ++j;
            groups.emplace_back(begin, j);
            if (j + 1 < n && (sql.at(j) == QLatin1Char('-') || sql.at(j) == QLatin1Char(' ')) && isDigit(j + 1)) {
                dashed = dashed && sql.at(j) == QLatin1Char('-');
                ++j;
            } else {
                break;
            }
        }
        i = j;
        if (inName)
            continue;
        const auto digits = [](const std::pair<int, int> &g) { return g.second - g.first; };
        const auto maskGroups = [&](std::size_t first, std::size_t last) {
            int total = 0;
            for (std::size_t g = first; g <= last; ++g)
                total += digits(groups[g]);
            int k = 0;
            for (std::size_t g = first; g <= last; ++g)
                for (int p = groups[g].first; p < groups[g].second; ++p, ++k)
                    if (k >= 6 && k < total - 4)
                        sql[p] = QLatin1Char('*');
        };
        int total = 0;
        bool grouped = groups.size() > 1;
        for (const auto &g : groups) {
            total += digits(g);
            grouped = grouped && digits(g) >= 3 && digits(g) <= 6;
        }
        const bool phoneLaidOut = dashed && (groups.size() == 2 || groups.size() == 3) && digits(groups.back()) == 4;
        if ((grouped || phoneLaidOut) && total >= 13 && total <= 19) {
            maskGroups(0, groups.size() - 1);
            continue;
        }
        for (std::size_t g = 0; g < groups.size(); ++g)
            if (digits(groups[g]) >= 13 && digits(groups[g]) <= 19)
                maskGroups(g, g);
    }
}

} // namespace

QString MaskCardNumbersInSql(const QString &sql)
{
    const std::vector<SqlToken> tokens = sqlTokens(sql);
    const int count = static_cast<int>(tokens.size());
    const auto text = [&](int t) { return QStringView(sql).mid(tokens[t].begin, tokens[t].end - tokens[t].begin); };
    const auto isWord = [&](int t, QLatin1StringView word) {
        return t < count && tokens[t].kind == SqlToken::Word && text(t).compare(word, Qt::CaseInsensitive) == 0;
    };
    const auto isSymbol = [&](int t, char symbol) {
        return t < count && tokens[t].kind == SqlToken::Symbol && sql.at(tokens[t].begin) == QLatin1Char(symbol);
    };
    const auto isValue = [&](int t) {
        return t < count && (tokens[t].kind == SqlToken::Text || tokens[t].kind == SqlToken::Number);
    };
    const QLatin1StringView column("cardid");

    std::vector<int> values;
    for (int t = 0; t < count; ++t) {
        // cardid = '...', cardid LIKE '...', cardid IN ('...', ...)
        if (!isWord(t, column))
            continue;
        int v = t + 1;
        if (isSymbol(v, '<') && isSymbol(v + 1, '=') && isSymbol(v + 2, '>'))
            v += 3;
        else if ((isSymbol(v, '!') || isSymbol(v, '<')) && (isSymbol(v + 1, '=') || isSymbol(v + 1, '>')))
            v += 2;
        else if (isSymbol(v, '=') || isWord(v, QLatin1StringView("LIKE")))
            v += 1;
        else if (isWord(v, QLatin1StringView("NOT")) && isWord(v + 1, QLatin1StringView("LIKE")))
            v += 2;
        else if (isWord(v, QLatin1StringView("IN")) && isSymbol(v + 1, '(')) {
            for (v += 2; v < count && !isSymbol(v, ')'); ++v)
                if (isValue(v))
                    values.push_back(v);
            continue;
        } else
            continue;
        if (isValue(v))
            values.push_back(v);
    }

    // INSERT [IGNORE] INTO table (columns) VALUES (row), (row)...
    for (int t = 0; t < count; ++t) {
        if (!(isWord(t, QLatin1StringView("INSERT")) || isWord(t, QLatin1StringView("REPLACE"))))
            continue;
        int c = t + 1;
        while (c < count && !isSymbol(c, '(') && !isWord(c, QLatin1StringView("VALUES"))
               && !isWord(c, QLatin1StringView("SET")))
            ++c;
        if (!isSymbol(c, '('))
            continue;
        int position = -1;
        int index = 0;
        for (++c; c < count && !isSymbol(c, ')'); ++c) {
            if (isSymbol(c, ','))
                ++index;
            else if (isWord(c, column) && !isSymbol(c + 1, '.'))
                position = index;
        }
        if (position < 0 || !(isWord(c + 1, QLatin1StringView("VALUES")) || isWord(c + 1, QLatin1StringView("VALUE"))))
            continue;
        int depth = 0;
        index = 0;
        for (int v = c + 2; v < count; ++v) {
            if (isSymbol(v, '(')) {
                if (++depth == 1)
                    index = 0;
            } else if (isSymbol(v, ')')) {
                --depth;
            } else if (depth == 0 && !isSymbol(v, ',')) {
                break; // ON DUPLICATE KEY ... and the like: no more rows
            } else if (depth == 1 && isSymbol(v, ',')) {
                ++index;
            } else if (depth == 1 && index == position && isValue(v)) {
                values.push_back(v);
            }
        }
    }

    QString out = sql;
    for (const int v : values) {
        const SqlToken &token = tokens[v];
        const QString value = sql.mid(token.begin, token.end - token.begin);
        out.replace(token.begin, token.end - token.begin, MaskCardNumberIn(value, value));
    }
    maskCardShapedNumbers(out);
    return out;
}
