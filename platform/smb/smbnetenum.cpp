/*
 * Lists an SMB network's workgroups, servers and shares through libsmbclient as a guest, and hands
 * them out as NETRESOURCE records. openEnum reads a container's whole listing at once, keeps the
 * filtered records under a new handle, and enumResource gives them out in batches that fit the
 * caller's count and buffer size until closeEnum drops the handle. Names come from the library as
 * UTF-8 and are kept in the records as CP949.
 */
#include "platform/smb/smbnetenum.h"

#include "platform/cp949.h"

#include <QUrl>

#include <libsmbclient.h>

#include <cerrno>
#include <cstring>

namespace platform::netenum {
namespace {

constexpr quint32 ERROR_ACCESS_DENIED = 5;

// Guest browsing: no user, no password, so nothing secret is ever asked for.
void guestAuth(SMBCCTX *, const char *, const char *, char *, int, char *un, int unlen, char *pw, int pwlen)
{
    // Empty user and password are written only into buffers that have room, so a zero-length
    // buffer is left untouched.
    if (unlen > 0)
        un[0] = '\0';
    if (pwlen > 0)
        pw[0] = '\0';
}

QString text(const QByteArray &cp949Bytes)
{
    return platform::cp949::decode(cp949Bytes);
}

QByteArray segment(const QString &name)
{
    return QUrl::toPercentEncoding(name);
}

// Turns the errno of a failed opendir into the error the caller gets: refused access, a missing
// name or device, or, for anything else, no network.
quint32 errorOf(int err)
{
    switch (err) {
    case EACCES:
    case EPERM:
        return ERROR_ACCESS_DENIED;
    case ENOENT:
    case ENODEV:
        return ERROR_BAD_NET_NAME;
    default:
        return ERROR_NO_NETWORK;
    }
}

} // namespace

SmbEnumerator::SmbEnumerator(int timeoutMs)
{
    SMBCCTX *ctx = smbc_new_context();
    if (!ctx)
        return;
    smbc_setDebug(ctx, 0);
    smbc_setTimeout(ctx, timeoutMs);
    smbc_setFunctionAuthDataWithContext(ctx, guestAuth);
    smbc_setOptionUseKerberos(ctx, false);
    // When the context cannot be set up, it is freed and m_ctx is not set.
    if (!smbc_init_context(ctx)) {
        smbc_free_context(ctx, 1);
        return;
    }
    m_ctx = ctx;
}

SmbEnumerator::~SmbEnumerator()
{
    if (m_ctx)
        smbc_free_context(m_ctx, 1);
}

QByteArray SmbEnumerator::urlOf(const NETRESOURCE &container)
{
    const QString remote = text(container.lpRemoteName);
    if (remote.isEmpty())
        return QByteArrayLiteral("smb://");
    if (remote.startsWith(QLatin1String("\\\\"))) {
        const QStringList parts = remote.mid(2).split(QLatin1Char('\\'), Qt::SkipEmptyParts);
        if (parts.size() != 1)
            return QByteArray(); // a share holds files, not resources
        return "smb://" + segment(parts.first()) + '/';
    }
    return "smb://" + segment(remote) + '/'; // a workgroup
}

// The record is reset first, so fields a kind does not set stay empty. A share's remote name is
// the container's name plus the share, e.g. "\\SRV" and "docs" give "\\SRV\docs".
bool SmbEnumerator::recordOf(unsigned smbcType, const QByteArray &name, const QByteArray &comment,
                             const NETRESOURCE &container, NETRESOURCE &out)
{
    const QString n = QString::fromUtf8(name);
    if (n.isEmpty())
        return false;
    out = NETRESOURCE();
    out.dwScope = RESOURCE_GLOBALNET;
    switch (smbcType) {
    case SMBC_WORKGROUP:
        out.dwDisplayType = RESOURCEDISPLAYTYPE_DOMAIN;
        out.dwType = RESOURCETYPE_ANY;
        out.dwUsage = RESOURCEUSAGE_CONTAINER;
        out.lpRemoteName = platform::cp949::encode(n);
        break;
    case SMBC_SERVER:
        out.dwDisplayType = RESOURCEDISPLAYTYPE_SERVER;
        out.dwType = RESOURCETYPE_ANY;
        out.dwUsage = RESOURCEUSAGE_CONTAINER;
        out.lpRemoteName = platform::cp949::encode(QStringLiteral("\\\\") + n);
        break;
    case SMBC_FILE_SHARE:
    case SMBC_PRINTER_SHARE:
        out.dwDisplayType = RESOURCEDISPLAYTYPE_SHARE;
        out.dwType = smbcType == SMBC_FILE_SHARE ? RESOURCETYPE_DISK : RESOURCETYPE_PRINT;
        out.dwUsage = RESOURCEUSAGE_CONNECTABLE;
        out.lpRemoteName = platform::cp949::encode(text(container.lpRemoteName) + QLatin1Char('\\') + n);
        break;
    default:
        return false; // IPC and device shares, folders and files
    }
    if (!comment.isEmpty())
        out.lpComment = platform::cp949::encode(QString::fromUtf8(comment));
    out.lpProvider = QByteArrayLiteral("SMB");
    return true;
}

bool SmbEnumerator::wanted(const NETRESOURCE &nr, quint32 type, quint32 usage)
{
    // Containers pass whatever type was asked for, so a caller can still go down into them. The
    // usage filter holds for every record unless all usages were asked for.
    const bool container = nr.dwUsage & RESOURCEUSAGE_CONTAINER;
    if (usage != RESOURCEUSAGE_ALL && !(nr.dwUsage & usage))
        return false;
    return container || type == RESOURCETYPE_ANY || nr.dwType == type;
}

quint32 SmbEnumerator::openEnum(quint32 scope, quint32 type, quint32 usage, const NETRESOURCE &container,
                                EnumHandle &handle)
{
    if (!m_ctx)
        return ERROR_NO_NETWORK;
    if (scope != RESOURCE_GLOBALNET)
        return ERROR_NO_MORE_ITEMS; // nothing is connected or remembered here
    const QByteArray url = urlOf(container);
    if (url.isEmpty())
        return ERROR_NOT_CONTAINER;

    SMBCFILE *dir = smbc_getFunctionOpendir(m_ctx)(m_ctx, url.constData());
    if (!dir)
        return errorOf(errno);
    QList<NETRESOURCE> found;
    auto readdir = smbc_getFunctionReaddir(m_ctx);
    // The whole listing is read before the folder is closed, so later batches need no connection.
    while (struct smbc_dirent *d = readdir(m_ctx, dir)) {
        NETRESOURCE nr;
        const QByteArray comment = d->comment ? QByteArray(d->comment, d->commentlen) : QByteArray();
        if (recordOf(d->smbc_type, QByteArray(d->name), comment, container, nr)
            && wanted(nr, type, usage))
            found.append(nr);
    }
    smbc_getFunctionClosedir(m_ctx)(m_ctx, dir);

    // Handles count up from one and are not given twice in one object's life.
    handle = ++m_next;
    m_open.insert(handle, found);
    return NO_ERROR;
}

quint32 SmbEnumerator::enumResource(EnumHandle handle, quint32 &count, QList<NETRESOURCE> &entries,
                                    quint32 &bufferSize)
{
    entries.clear();
    auto it = m_open.find(handle);
    if (it == m_open.end()) {
        count = 0;
        return ERROR_NO_NETWORK;
    }
    QList<NETRESOURCE> &pending = it.value();
    quint32 used = 0;
    // A batch stops at count entries or at the first entry that would overflow bufferSize. With a
    // size of 100, a count of 10 and entries of 40 bytes each, two entries go out and 80 bytes are
    // used.
    while (!pending.isEmpty() && static_cast<quint32>(entries.size()) < count
           && used + entrySize(pending.first()) <= bufferSize) {
        used += entrySize(pending.first());
        entries.append(pending.takeFirst());
    }
    count = static_cast<quint32>(entries.size());
    if (count > 0)
        return NO_ERROR;
    if (pending.isEmpty())
        return ERROR_NO_MORE_ITEMS;
    // No entry fit, so bufferSize comes back as the size the next entry needs, and the caller
    // retries with at least that much.
    bufferSize = entrySize(pending.first());
    return ERROR_MORE_DATA;
}

quint32 SmbEnumerator::closeEnum(EnumHandle handle)
{
    return m_open.remove(handle) ? NO_ERROR : ERROR_NO_NETWORK;
}

} // namespace platform::netenum
