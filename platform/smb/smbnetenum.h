#pragma once

#include "platform/netenum.h"

#include <QHash>

struct _SMBCCTX;

namespace platform::netenum {

// The network neighbourhood over SMB: workgroups, the servers of a
// workgroup, the shared folders and printers of a server, browsed as a
// guest. Install it with setEnumerator() where a program browses the network.
class SmbEnumerator : public Enumerator {
public:
    // timeoutMs: how long a server may take to answer.
    explicit SmbEnumerator(int timeoutMs = 5000);
    ~SmbEnumerator() override;
    SmbEnumerator(const SmbEnumerator &) = delete;
    SmbEnumerator &operator=(const SmbEnumerator &) = delete;

    quint32 openEnum(quint32 scope, quint32 type, quint32 usage, const NETRESOURCE &container,
                     EnumHandle &handle) override;
    quint32 enumResource(EnumHandle handle, quint32 &count, QList<NETRESOURCE> &entries,
                         quint32 &bufferSize) override;
    quint32 closeEnum(EnumHandle handle) override;

    // The smb:// address of a container; empty when the record names nothing
    // that can be listed (a share).
    static QByteArray urlOf(const NETRESOURCE &container);
    // The record of one directory entry (smbc_type, UTF-8 name and comment)
    // found below container; false for entries the tree does not show.
    static bool recordOf(unsigned smbcType, const QByteArray &name, const QByteArray &comment,
                         const NETRESOURCE &container, NETRESOURCE &out);
    // Whether an enumeration of that type and usage lists the record.
    static bool wanted(const NETRESOURCE &nr, quint32 type, quint32 usage);

private:
    _SMBCCTX *m_ctx = nullptr;
    QHash<EnumHandle, QList<NETRESOURCE>> m_open;
    EnumHandle m_next = 0;
};

} // namespace platform::netenum
