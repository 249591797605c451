/*
 * Wraps opening the Access file and running queries on it, turning each MdbError into a message
 * box and a false result. OpenMDB builds a Jet OLE DB connection string from the path and optional
 * password before opening. OpenMDBRecordset runs SQL on that connection and picks a box by error
 * number. MDBEscape prepares text for quoted literals.
 */
#include "database/modadodb.h"

#include "database/mdberror.h"
#include "common/msgbox.h"

bool OpenMDB(MdbConnection *conn, const QString &sPath, const QString &sPwd)
{
    try {
        if (!conn)
            throw MdbError{MdbError::ObjectNotSet, QStringLiteral("Object variable or With block variable not set")};
        // The path is appended unquoted; the password part is added only when a password is given.
        conn->ConnectionString = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + sPath;
        if (!sPwd.isEmpty())
            conn->ConnectionString += QStringLiteral(";Jet OLEDB:Database Password=") + sPwd;
        conn->ConnectionTimeout = 30;
        conn->CursorLocation = adUseClient;
        conn->Open();
        return true;
    } catch (const MdbError &e) {
        MsgWarning(QStringLiteral("DB 연결 실패\r\n%1 : %2").arg(e.number).arg(e.description), QStringLiteral("오류"));
        return false;
    }
}

bool OpenMDBRecordset(MdbConnection *conn, RecordsetPtr &rs, const QString &sSQL, int, int, int)
{
    CloseRS(rs);
    // The fresh table exists before the try, so the catch can always call Close on it, even when
    // conn is null or execute throws before rs is reassigned.
    rs = std::make_unique<Recordset>(Recordset::TextEncoding::Utf8);
    try {
        if (!conn)
            throw MdbError{MdbError::ObjectNotSet, QStringLiteral("Object variable or With block variable not set")};
        rs = conn->execute(sSQL);
        return true;
    } catch (const MdbError &e) {
        rs->Close(); // the caller keeps an unopened table
        // Every box ends with the failing SQL; 3261 shows the error's own text under the MDB
        // title, and other numbers fall to the generic title.
        switch (e.number) {
        case MdbError::ObjectNotSet:
            MsgInfo(QStringLiteral("Data Base MDB가 선언되지 않았습니다.\r") + sSQL, QStringLiteral("MDB 오류"));
            break;
        case MdbError::ObjectNotFound:
            MsgInfo(QStringLiteral("Jet Data Base Engine의 식을 확인하세요.\r") + sSQL, QStringLiteral("Query"));
            break;
        case 3261:
            MsgInfo(e.description + QLatin1Char('\r') + sSQL, QStringLiteral("MDB 오류"));
            break;
        default:
            MsgInfo(e.description + QLatin1Char('\r') + sSQL, QStringLiteral("ERROR"));
            break;
        }
        return false;
    }
}

QString MDBEscape(const QString &s)
{
    // Example: "O'Neil" becomes "O''Neil", and anything after an embedded NUL is dropped.
    const qsizetype nul = s.indexOf(QChar(u'\0'));
    QString out = nul < 0 ? s : s.left(nul);
    out.replace(QLatin1Char('\''), QStringLiteral("''"));
    return out;
}
