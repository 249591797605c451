#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <memory>

// Enumeration of the network neighbourhood (workgroups, servers, shared
// folders and printers) in three calls: open, enumerate, close. The numbers
// and codes are those the network tree expects of the desktop's network
// provider; the texts are CP949 bytes, a null array being "no text".
namespace platform::netenum {

struct NETRESOURCE {
    quint32 dwScope = 0;
    quint32 dwType = 0;
    quint32 dwDisplayType = 0;
    quint32 dwUsage = 0;
    QByteArray lpLocalName;
    QByteArray lpRemoteName;
    QByteArray lpComment;
    QByteArray lpProvider;
};

constexpr quint32 RESOURCE_GLOBALNET = 2;
constexpr quint32 RESOURCETYPE_ANY = 0;
constexpr quint32 RESOURCETYPE_DISK = 1;
constexpr quint32 RESOURCETYPE_PRINT = 2;
constexpr quint32 RESOURCEUSAGE_ALL = 0;
constexpr quint32 RESOURCEUSAGE_CONNECTABLE = 1;
constexpr quint32 RESOURCEUSAGE_CONTAINER = 2;

constexpr quint32 RESOURCEDISPLAYTYPE_GENERIC = 0;
constexpr quint32 RESOURCEDISPLAYTYPE_DOMAIN = 1;
constexpr quint32 RESOURCEDISPLAYTYPE_SERVER = 2;
constexpr quint32 RESOURCEDISPLAYTYPE_SHARE = 3;

constexpr quint32 NO_ERROR = 0;
constexpr quint32 ERROR_MORE_DATA = 234;
constexpr quint32 ERROR_NO_MORE_ITEMS = 259;
constexpr quint32 ERROR_BAD_NET_NAME = 67;
constexpr quint32 ERROR_NOT_CONTAINER = 1207;
constexpr quint32 ERROR_NO_NETWORK = 1222;

// Bytes an entry takes in an enumeration buffer: a 32-byte record followed
// by its texts, each ended by a zero.
quint32 entrySize(const NETRESOURCE &entry);

using EnumHandle = quintptr;

class Enumerator {
public:
    virtual ~Enumerator() = default;
    // Opens an enumeration of what lies below container (all texts empty:
    // the whole network) of the given scope, resource type and usage.
    virtual quint32 openEnum(quint32 scope, quint32 type, quint32 usage, const NETRESOURCE &container,
                             EnumHandle &handle) = 0;
    // Hands over as many next entries as fit into bufferSize bytes (at most
    // count; count = 0xFFFFFFFF: no limit) and sets count to how many. When
    // not even the next one fits: ERROR_MORE_DATA, with bufferSize set to the
    // size it needs. ERROR_NO_MORE_ITEMS at the end.
    virtual quint32 enumResource(EnumHandle handle, quint32 &count, QList<NETRESOURCE> &entries,
                                 quint32 &bufferSize) = 0;
    virtual quint32 closeEnum(EnumHandle handle) = 0;
};

// The enumerator the network tree uses. Until a program installs one, every
// opening fails with ERROR_NO_NETWORK.
Enumerator &enumerator();
std::unique_ptr<Enumerator> setEnumerator(std::unique_ptr<Enumerator> e);

} // namespace platform::netenum
