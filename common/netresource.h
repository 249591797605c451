#pragma once

#include "platform/netenum.h"

#include <QString>

#include <memory>

class NetResources;

// One resource of the network neighbourhood (workgroup, server, shared folder
// or printer). A new NetResource is the root, the whole network. The
// resources below it are read the first time Children is asked for, and
// again on the next request when that reading could not be opened.
class NetResource {
public:
    NetResource();
    ~NetResource();
    NetResource(const NetResource &) = delete;
    NetResource &operator=(const NetResource &) = delete;

    // Throws NetResourceError when two resources below this one share a
    // remote name.
    NetResources &Children();
    QString comment() const { return m_comment; }
    QString LocalName() const { return m_localName; }
    QString Provider() const { return m_provider; }
    QString RemoteName() const { return m_remoteName; }
    // The display type, or 255 for a shared printer.
    quint32 ResourceType() const;
    // "Printer", or the display type's name ("Domain", "Server", "Share" ...);
    // empty for an unknown display type.
    QString ResourceTypeName() const;
    // The part of the remote name after its last backslash.
    QString ShortName() const;

private:
    friend class NetResources;

    void SetResourceRecord(const platform::netenum::NETRESOURCE &nr);
    void MarkAsPrinter() { m_bPrinter = true; }
    void EnumChildren();
    void EnumPrinters();
    // Reads one opened enumeration into Children; printers only takes shares.
    void readEnumeration(platform::netenum::EnumHandle handle, bool printersOnly);
    platform::netenum::NETRESOURCE record() const;
    static QString PtrToString(const QByteArray &text);

    quint32 m_dwScope = 0;
    quint32 m_dwType = 0;
    quint32 m_dwDisplayType = 0;
    quint32 m_dwUsage = 0;
    QString m_localName;
    QString m_remoteName;
    QString m_comment;
    QString m_provider;
    bool m_bRoot = true;
    bool m_bPrinter = false;
    bool m_bEnumerated = false;
    std::unique_ptr<NetResources> m_children;
};
