/*
 * Answers a small SELECT dialect on one in-memory table. tokenize() turns the text into tokens
 * that always end in an End token. Parser builds an MdbQuery from them: a column list or *, one
 * table, a WHERE tree of Node, and ORDER BY keys. run() checks every named column against the
 * table before looking at any row, keeps the rows the Evaluator accepts, stable-sorts them and
 * copies the chosen cells into a new Recordset. LIKE patterns compile to LikeElement lists matched
 * with one backtrack point. Any failure raises MdbError with its provider number and wording.
 */
#include "database/mdbquery.h"

#include "database/mdberror.h"

#include <algorithm>
#include <optional>

namespace {

// End is always the last token, so peek() never reads past the vector.
enum class Tok { Ident, Text, Number, Symbol, End };

struct Token {
    Tok kind;
    QString text; // identifier, text value, number text or symbol
};

// The whole statement goes into the message, not just the token that failed.
[[noreturn]] void syntaxError(const QString &sql)
{
    throw MdbError{MdbError::SyntaxError, QStringLiteral("Syntax error in query expression '%1'.").arg(sql)};
}

std::vector<Token> tokenize(const QString &sql)
{
    std::vector<Token> out;
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Jet texts: the quote doubled stands for itself; a backslash is plain.
            QString value;
            ++i;
            bool closed = false;
            while (i < n) {
                if (sql[i] == c) {
                    if (i + 1 < n && sql[i + 1] == c) {
                        value += c;
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                value += sql[i++];
            }
            if (!closed)
                syntaxError(sql);
            out.push_back({Tok::Text, value});
        } else if (c == QLatin1Char('[')) {
            // A bracketed name runs to the first ], with no escape, so [Zip Code] gives one
            // identifier that holds a space.
            const qsizetype end = sql.indexOf(QLatin1Char(']'), i);
            if (end < 0)
                syntaxError(sql);
            out.push_back({Tok::Ident, sql.mid(i + 1, end - i - 1)});
            i = end + 1;
        } else if (c.isDigit() || (c == QLatin1Char('-') && i + 1 < n && sql[i + 1].isDigit()
                                   && (out.empty() || out.back().kind == Tok::Symbol))) {
            // A minus starts a number only at the start or right after a symbol. In x=-5 it gives
            // the number -5. In 5-3 it follows a Number, so no rule takes it and the statement is
            // refused. Digits and dots are taken together, so 1.2.3 is one token that operand()
            // later refuses.
            qsizetype j = i + 1;
            while (j < n && (sql[j].isDigit() || sql[j] == QLatin1Char('.')))
                ++j;
            out.push_back({Tok::Number, sql.mid(i, j - i)});
            i = j;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            qsizetype j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_')))
                ++j;
            out.push_back({Tok::Ident, sql.mid(i, j - i)});
            i = j;
        } else {
            // The two-character operators are tried first, so "<=" is not split into "<" and "=".
            static const QString twoChar[] = {QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">=")};
            bool matched = false;
            for (const QString &s : twoChar) {
                if (QStringView(sql).mid(i, 2) == s) {
                    out.push_back({Tok::Symbol, s});
                    i += 2;
                    matched = true;
                    break;
                }
            }
            if (matched)
                continue;
            if (QStringLiteral("(),=<>*;.").contains(c)) {
                out.push_back({Tok::Symbol, QString(c)});
                ++i;
            } else {
                syntaxError(sql);
            }
        }
    }
    out.push_back({Tok::End, QString()});
    return out;
}

} // namespace

// text is a column name, a text value, or a number exactly as written; number is set only for
// Number.
struct Operand {
    enum Kind { Column, Text, Number } kind;
    QString text;
    double number = 0;
};

// And and Or use a and b, Not uses only a, and the leaf kinds use lhs, rhs, op and negate. depth
// counts Node levels, and parentheses add none.
struct MdbQuery::Node {
    enum Kind { And, Or, Not, Compare, Like, In } kind;
    std::shared_ptr<Node> a, b;
    int depth = 1; // levels of this subtree; evaluation recurses this deep
    QString op; // for Compare
    Operand lhs;
    std::vector<Operand> rhs; // one for Compare and Like, the list for In
    bool negate = false;
};

namespace {

using Node = MdbQuery::Node;

// Parentheses, NOTs and AND/OR chains nest the parser and the evaluator
// one call per level; past this a query is refused, not allowed to run
// the stack out. The zip windows use three.
constexpr int kMaxNesting = 200;

// A recursive-descent parser whose precedence runs OR, then AND, then NOT or a parenthesis, then a
// single predicate. It keeps a reference to sql, so the string must outlive it, as parse()'s
// argument does.
class Parser {
public:
    Parser(const QString &sql) : m_sql(sql), m_tokens(tokenize(sql)) {}

    const Token &peek() const { return m_tokens[m_pos]; }
    // Once the End token is reached it is returned again and again, so a cut-short statement fails
    // at the next expect rather than reading out of range.
    Token next() { return m_tokens[m_pos < m_tokens.size() - 1 ? m_pos++ : m_pos]; }
    bool isWord(const char *word) const
    {
        return peek().kind == Tok::Ident && peek().text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool isSymbol(const char *s) const { return peek().kind == Tok::Symbol && peek().text == QLatin1String(s); }
    void expectWord(const char *word)
    {
        if (!isWord(word))
            syntaxError(m_sql);
        next();
    }
    void expectSymbol(const char *s)
    {
        if (!isSymbol(s))
            syntaxError(m_sql);
        next();
    }
    // Keywords are refused, so "SELECT FROM t" fails here. For a qualified name only the part
    // after the dot is kept: Post.ZIPCODE gives ZIPCODE.
    QString identifier()
    {
        if (peek().kind != Tok::Ident || isKeyword())
            syntaxError(m_sql);
        QString name = next().text;
        // A column may name its table: Post.ZIPCODE.
        if (isSymbol(".")) {
            next();
            if (peek().kind != Tok::Ident)
                syntaxError(m_sql);
            name = next().text;
        }
        return name;
    }
    bool isKeyword() const
    {
        for (const char *k : {"SELECT", "FROM", "WHERE", "ORDER", "BY", "AND", "OR", "NOT", "LIKE", "IN", "ASC", "DESC"})
            if (isWord(k))
                return true;
        return false;
    }

    Operand operand()
    {
        const Token &t = peek();
        if (t.kind == Tok::Text)
            return {Operand::Text, next().text, 0};
        if (t.kind == Tok::Number) {
            bool ok = false;
            const QString s = next().text;
            const double v = s.toDouble(&ok);
            if (!ok)
                syntaxError(m_sql);
            return {Operand::Number, s, v};
        }
        return {Operand::Column, identifier(), 0};
    }

    // The depth comes from the children. x=1 AND y=2 gives an And of depth 2, and a NOT over that
    // has depth 3. Past kMaxNesting the statement is refused.
    std::shared_ptr<Node> joined(Node::Kind kind, std::shared_ptr<Node> a, std::shared_ptr<Node> b = nullptr)
    {
        auto n = std::make_shared<Node>();
        n->kind = kind;
        n->depth = 1 + std::max(a->depth, b ? b->depth : 0);
        if (n->depth > kMaxNesting)
            syntaxError(m_sql);
        n->a = std::move(a);
        n->b = std::move(b);
        return n;
    }
    // Chains build left-deep, so n terms joined by OR reach depth n, and 201 of them are refused.
    std::shared_ptr<Node> orExpr()
    {
        auto left = andExpr();
        while (isWord("OR")) {
            next();
            left = joined(Node::Or, left, andExpr());
        }
        return left;
    }
    std::shared_ptr<Node> andExpr()
    {
        auto left = notExpr();
        while (isWord("AND")) {
            next();
            left = joined(Node::And, left, notExpr());
        }
        return left;
    }
    std::shared_ptr<Node> notExpr()
    {
        if (isWord("NOT") || isSymbol("(")) {
            // Counted before going one level down, so the refusal comes
            // while the stack is still shallow.
            if (++m_nesting > kMaxNesting)
                syntaxError(m_sql);
            std::shared_ptr<Node> n;
            if (isWord("NOT")) {
                next();
                n = joined(Node::Not, notExpr());
            } else {
                next();
                n = orExpr();
                expectSymbol(")");
            }
            --m_nesting;
            return n;
        }
        return predicate();
    }
    // A NOT after the operand is allowed only before LIKE or IN, so "x NOT = 1" is refused. The
    // LIKE pattern must be quoted text, never a column or a number.
    std::shared_ptr<Node> predicate()
    {
        auto n = std::make_shared<Node>();
        n->lhs = operand();
        if (isWord("NOT")) {
            next();
            n->negate = true;
        }
        if (isWord("LIKE")) {
            next();
            n->kind = Node::Like;
            if (peek().kind != Tok::Text)
                syntaxError(m_sql);
            n->rhs.push_back(operand());
        } else if (isWord("IN")) {
            next();
            n->kind = Node::In;
            expectSymbol("(");
            n->rhs.push_back(operand());
            while (isSymbol(",")) {
                next();
                n->rhs.push_back(operand());
            }
            expectSymbol(")");
        } else if (!n->negate && peek().kind == Tok::Symbol
                   && QStringList({"=", "<>", "<", ">", "<=", ">="}).contains(peek().text)) {
            n->kind = Node::Compare;
            n->op = next().text;
            n->rhs.push_back(operand());
        } else {
            syntaxError(m_sql);
        }
        return n;
    }

    const QString &m_sql;
    std::vector<Token> m_tokens;
    std::size_t m_pos = 0;
    int m_nesting = 0;
};

// A value of one row: its text, and its number when it reads as one.
struct Value {
    QString text;
    std::optional<double> number;
    // numericSide decides between a number comparison and a case-insensitive text comparison (see
    // compare()).
    bool numericSide;         // a number column or a number literal
    bool literalText = false; // a quoted text of the statement
};

class Evaluator {
public:
    Evaluator(const MdbTableData &data) : m_data(data) {}

    // Columns are checked once, before any row is tested, so a missing column raises even on a
    // table with no rows.
    void resolve(Node &n)
    {
        if (n.a)
            resolve(*n.a);
        if (n.b)
            resolve(*n.b);
        if (n.kind == Node::And || n.kind == Node::Or || n.kind == Node::Not)
            return;
        check(n.lhs);
        for (Operand &o : n.rhs)
            check(o);
    }

    // AND and OR stop early. IN stops comparing at its first hit and compares with "=", so an item
    // not yet reached cannot raise a type mismatch.
    bool test(const Node &n, int row) const
    {
        switch (n.kind) {
        case Node::And: return test(*n.a, row) && test(*n.b, row);
        case Node::Or: return test(*n.a, row) || test(*n.b, row);
        case Node::Not: return !test(*n.a, row);
        case Node::Like: {
            const bool hit = mdbLike(value(n.lhs, row).text, n.rhs.front().text);
            return hit != n.negate;
        }
        case Node::In: {
            const Value left = value(n.lhs, row);
            bool hit = false;
            for (const Operand &o : n.rhs)
                hit = hit || compare(left, value(o, row), QStringLiteral("="));
            return hit != n.negate;
        }
        case Node::Compare: return compare(value(n.lhs, row), value(n.rhs.front(), row), n.op);
        }
        return false;
    }

private:
    void check(const Operand &o)
    {
        if (o.kind == Operand::Column && m_data.columnIndex(o.text) < 0)
            throw MdbError{MdbError::NoValueGiven, QStringLiteral("No value given for one or more required parameters.")};
    }

    // A quoted text has no number and is marked literal. A number literal is numeric. A column
    // cell gets a number only when it parses as one, and numericSide comes from the column's type.
    Value value(const Operand &o, int row) const
    {
        switch (o.kind) {
        case Operand::Text: return {o.text, std::nullopt, false, true};
        case Operand::Number: return {o.text, o.number, true};
        case Operand::Column: break;
        }
        const int c = m_data.columnIndex(o.text);
        const QString &t = m_data.cell(row, c);
        bool ok = false;
        const double v = t.toDouble(&ok);
        return {t, ok ? std::optional<double>(v) : std::nullopt, m_data.numeric[static_cast<std::size_t>(c)], false};
    }

    // For a numeric column holding "12.50" compared with 12.5, both sides are numbers and they are
    // equal. A text column holding "abc" compared with 5 gives false, since "abc" has no number. A
    // numeric column compared with '5' raises the type mismatch.
    static bool compare(const Value &l, const Value &r, const QString &op)
    {
        int order;
        if (l.numericSide || r.numericSide) {
            // A number against a quoted text: Jet refuses the mix.
            if (l.literalText || r.literalText)
                throw MdbError{MdbError::TypeMismatch, QStringLiteral("Data type mismatch in criteria expression.")};
            if (!l.number || !r.number)
                return false; // an empty (null) value matches nothing
            order = *l.number < *r.number ? -1 : (*l.number > *r.number ? 1 : 0);
        } else {
            // Two text sides compare ignoring case, so a cell "abc" equals 'ABC'.
            order = l.text.compare(r.text, Qt::CaseInsensitive);
        }
        if (op == QLatin1String("="))
            return order == 0;
        if (op == QLatin1String("<>"))
            return order != 0;
        if (op == QLatin1String("<"))
            return order < 0;
        if (op == QLatin1String(">"))
            return order > 0;
        if (op == QLatin1String("<="))
            return order <= 0;
        // The parser admits only six operators, so anything left here is ">=".
        return order >= 0;
    }

    const MdbTableData &m_data;
};

// One element of a LIKE pattern: % (any run), _ (one character), a [set]
// of characters, or one character standing for itself.
struct LikeElement {
    enum Kind { AnyRun, AnyOne, Set, Literal } kind;
    QChar ch;           // Literal, case-folded
    // A view into the pattern string, so an element must not outlive that string.
    QStringView set;    // Set, without the brackets and the !
    bool negate = false;

    // likeMatch handles AnyRun before calling this, so that case only gives false.
    bool matches(QChar c) const
    {
        const QChar tc = c.toCaseFolded();
        switch (kind) {
        case AnyOne: return true;
        case Literal: return tc == ch;
        case Set: {
            bool in = false;
            for (qsizetype k = 0; k < set.size(); ++k) {
                // "a-c" is a range when a character follows the dash: [a-c] takes B by case
                // folding, while in [a-] the dash stands for itself.
                if (k + 2 < set.size() && set[k + 1] == QLatin1Char('-')) {
                    if (tc >= set[k].toCaseFolded() && tc <= set[k + 2].toCaseFolded())
                        in = true;
                    k += 2;
                } else if (tc == set[k].toCaseFolded()) {
                    in = true;
                }
            }
            return in != negate;
        }
        case AnyRun: break;
        }
        return false;
    }
};

// Runs of % collapse to one AnyRun, so "%%x" compiles like "%x". A leading ! inside brackets
// negates the set: [!0-9] takes any non-digit.
std::vector<LikeElement> compileLike(const QString &p)
{
    std::vector<LikeElement> out;
    for (qsizetype pi = 0; pi < p.size(); ++pi) {
        const QChar pc = p[pi];
        if (pc == QLatin1Char('%')) {
            if (out.empty() || out.back().kind != LikeElement::AnyRun)
                out.push_back({LikeElement::AnyRun, {}, {}});
        } else if (pc == QLatin1Char('_')) {
            out.push_back({LikeElement::AnyOne, {}, {}});
        } else if (pc == QLatin1Char('[') && p.indexOf(QLatin1Char(']'), pi + 1) > pi + 1) {
            // "[]" or a [ without its ] is a plain bracket.
            const qsizetype close = p.indexOf(QLatin1Char(']'), pi + 1);
            LikeElement e{LikeElement::Set, {}, QStringView(p).mid(pi + 1, close - pi - 1)};
            if (e.set.startsWith(QLatin1Char('!'))) {
                e.negate = true;
                e.set = e.set.mid(1);
            }
            out.push_back(e);
            pi = close;
        } else {
            out.push_back({LikeElement::Literal, pc.toCaseFolded(), {}});
        }
    }
    return out;
}

// Greedy with one backtrack point, the last %: every other element takes
// exactly one character, so moving that % one character on is all a
// mismatch can ask for. At most text length x pattern length steps.
bool likeMatch(const QString &t, const std::vector<LikeElement> &p)
{
    // Tracing "A%C" on "ABBC": A matches and % records text position 1. Each B fails against C, so
    // the % takes one more character and C is tried at the next position. At position 3 C matches,
    // and the pattern ends with the text.
    std::size_t pi = 0;
    qsizetype ti = 0;
    std::size_t starP = p.size(); // none yet
    qsizetype starT = 0;
    while (ti < t.size()) {
        if (pi < p.size() && p[pi].kind == LikeElement::AnyRun) {
            starP = pi++;
            starT = ti;
        } else if (pi < p.size() && p[pi].matches(t[ti])) {
            ++pi;
            ++ti;
        } else if (starP < p.size()) {
            pi = starP + 1;
            ti = ++starT;
        } else {
            return false;
        }
    }
    // Only a trailing % may match nothing, so "ab" matches "ab%" but not "ab_".
    while (pi < p.size() && p[pi].kind == LikeElement::AnyRun)
        ++pi;
    return pi == p.size();
}

} // namespace

// The pattern is compiled again on each call, and its views stay valid only for the length of this
// call.
bool mdbLike(const QString &text, const QString &pattern)
{
    return likeMatch(text, compileLike(pattern));
}

// Accepts SELECT, then * or a column list, FROM and one table, an optional WHERE, an optional
// ORDER BY list with ASC or DESC, and one optional trailing semicolon. Anything after that is
// refused.
MdbQuery MdbQuery::parse(const QString &sql)
{
    Parser p(sql);
    MdbQuery q;
    p.expectWord("SELECT");
    if (p.isSymbol("*")) {
        p.next();
    } else {
        q.m_columns << p.identifier();
        while (p.isSymbol(",")) {
            p.next();
            q.m_columns << p.identifier();
        }
    }
    p.expectWord("FROM");
    q.m_table = p.identifier();
    if (p.isWord("WHERE")) {
        p.next();
        q.m_where = p.orExpr();
    }
    if (p.isWord("ORDER")) {
        p.next();
        p.expectWord("BY");
        // The first key has no comma before it. Later rounds start on the comma that the loop
        // condition found.
        do {
            if (!q.m_order.empty())
                p.next(); // the comma
            OrderKey key{p.identifier(), false};
            if (p.isWord("ASC")) {
                p.next();
            } else if (p.isWord("DESC")) {
                p.next();
                key.descending = true;
            }
            q.m_order.push_back(key);
        } while (p.isSymbol(","));
    }
    if (p.isSymbol(";"))
        p.next();
    if (p.peek().kind != Tok::End)
        syntaxError(sql);
    return q;
}

RecordsetPtr MdbQuery::run(const MdbTableData &data) const
{
    Evaluator eval(data);
    if (m_where)
        eval.resolve(*m_where);

    // * gives every table column in table order under the table's names. A list gives the named
    // columns under the names as written in the query.
    std::vector<int> outColumns;
    QStringList outNames;
    if (m_columns.isEmpty()) {
        for (qsizetype i = 0; i < data.columns.size(); ++i) {
            outColumns.push_back(static_cast<int>(i));
            outNames << data.columns[i];
        }
    } else {
        for (const QString &c : m_columns) {
            const int i = data.columnIndex(c);
            if (i < 0)
                throw MdbError{MdbError::NoValueGiven, QStringLiteral("No value given for one or more required parameters.")};
            outColumns.push_back(i);
            outNames << c;
        }
    }
    std::vector<std::pair<int, bool>> order; // column, descending
    for (const OrderKey &k : m_order) {
        const int i = data.columnIndex(k.column);
        if (i < 0)
            throw MdbError{MdbError::NoValueGiven, QStringLiteral("No value given for one or more required parameters.")};
        order.emplace_back(i, k.descending);
    }

    std::vector<int> rows;
    for (int r = 0; r < data.rowCount(); ++r)
        if (!m_where || eval.test(*m_where, r))
            rows.push_back(r);

    if (!order.empty()) {
        // A stable sort keeps rows that tie on every key in table order.
        std::stable_sort(rows.begin(), rows.end(), [&](int x, int y) {
            for (const auto &[c, desc] : order) {
                const QString &a = data.cell(x, c);
                const QString &b = data.cell(y, c);
                int cmp;
                if (data.numeric[static_cast<std::size_t>(c)]) {
                    // Empty (null) numbers sort first, as Jet puts nulls.
                    const double da = a.isEmpty() ? -1e308 : a.toDouble();
                    const double db = b.isEmpty() ? -1e308 : b.toDouble();
                    cmp = da < db ? -1 : (da > db ? 1 : 0);
                } else {
                    cmp = a.compare(b, Qt::CaseInsensitive);
                }
                if (cmp != 0)
                    return desc ? cmp > 0 : cmp < 0;
            }
            return false;
        });
    }

    // Cells are appended row by row, each row's columns in output order, and every column keeps
    // the size its table column has.
    auto rs = std::make_unique<Recordset>(Recordset::TextEncoding::Utf8);
    for (std::size_t i = 0; i < outColumns.size(); ++i)
        rs->addColumn(outNames[static_cast<qsizetype>(i)], data.sizes[static_cast<std::size_t>(outColumns[i])]);
    rs->reserveFields(rows.size() * outColumns.size());
    for (int r : rows)
        for (int c : outColumns)
            rs->appendFieldText(data.cell(r, c));
    rs->finish();
    return rs;
}
