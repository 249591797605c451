/*
 * A node in a tree of network resources, enumerated through platform::netenum's enumerator() on
 * first use. Children() calls EnumChildren, which opens a disk enumeration below this node's
 * record and turns each entry into a child. It then opens a printer enumeration and keeps only the
 * share-type entries, marked as printers. record() sends names to the enumerator as CP949 bytes,
 * and SetResourceRecord reads them back through PtrToString. OpenEnumeration closes each handle
 * when its scope ends, including when adding a child throws.
 */
#include "common/netresource.h"

#include "platform/cp949.h"
#include "common/bytetext.h"
#include "common/netresources.h"

#include <iterator>

using namespace platform::netenum;

namespace {

// Closes an opened enumeration also when adding a child throws.
class OpenEnumeration {
public:
    explicit OpenEnumeration(EnumHandle handle) : m_handle(handle) {}
    ~OpenEnumeration() { enumerator().closeEnum(m_handle); }
    OpenEnumeration(const OpenEnumeration &) = delete;
    OpenEnumeration &operator=(const OpenEnumeration &) = delete;

private:
    EnumHandle m_handle;
};

QByteArray textOrNull(const QString &text)
{
    return text.isEmpty() ? QByteArray() : platform::cp949::encode(text);
}

} // namespace

NetResource::NetResource() = default;
NetResource::~NetResource() = default;

NetResources &NetResource::Children()
{
    // m_bEnumerated is set only after the disk enumeration opens, so a failed open is retried on
    // the next call.
    if (!m_bEnumerated)
        EnumChildren();
    // m_children is created before the open, so after a failure this returns an empty list.
    return *m_children;
}

quint32 NetResource::ResourceType() const
{
    // 255 marks a printer; any other node reports its display type.
    return m_bPrinter ? 255 : m_dwDisplayType;
}

QString NetResource::ResourceTypeName() const
{
    if (m_bPrinter)
        return QStringLiteral("Printer");
    static const char *const names[] = {"Generic", "Domain",    "Server", "Share",     "File", "Group",
                                        "Network", "Root",      "AdminShare", "Directory", "Tree", "NDSContainer"};
    // A display type past the last of the twelve names gives "".
    return m_dwDisplayType < std::size(names) ? QString::fromLatin1(names[m_dwDisplayType]) : QString();
}

QString NetResource::ShortName() const
{
    // With no backslash, lastIndexOf gives -1, and the whole name is returned; "\\\\srv\\share"
    // gives "share".
    return m_remoteName.mid(m_remoteName.lastIndexOf(QLatin1Char('\\')) + 1);
}

void NetResource::SetResourceRecord(const NETRESOURCE &nr)
{
    m_dwScope = nr.dwScope;
    m_dwType = nr.dwType;
    m_dwDisplayType = nr.dwDisplayType;
    m_dwUsage = nr.dwUsage;
    m_localName = PtrToString(nr.lpLocalName);
    m_remoteName = PtrToString(nr.lpRemoteName);
    m_comment = PtrToString(nr.lpComment);
    m_provider = PtrToString(nr.lpProvider);
    m_bRoot = false;
}

NETRESOURCE NetResource::record() const
{
    NETRESOURCE nr;
    nr.dwScope = m_dwScope;
    nr.dwType = m_dwType;
    nr.dwDisplayType = m_dwDisplayType;
    nr.dwUsage = m_dwUsage;
    // Empty names are passed as null byte arrays rather than encoded empty text.
    nr.lpLocalName = textOrNull(m_localName);
    nr.lpRemoteName = textOrNull(m_remoteName);
    nr.lpComment = textOrNull(m_comment);
    nr.lpProvider = textOrNull(m_provider);
    return nr;
}

void NetResource::EnumChildren()
{
    m_children = std::make_unique<NetResources>();
    EnumHandle handle = 0;
    if (enumerator().openEnum(RESOURCE_GLOBALNET, RESOURCETYPE_DISK, RESOURCEUSAGE_ALL, record(), handle) != NO_ERROR)
        return; // no network: try again at the next request
    {
        // This scope closes the disk enumeration before EnumPrinters opens another; a failed
        // printer open still counts as enumerated.
        OpenEnumeration open(handle);
        readEnumeration(handle, false);
    }
    EnumPrinters();
    m_bEnumerated = true;
}

void NetResource::EnumPrinters()
{
    EnumHandle handle = 0;
    if (enumerator().openEnum(RESOURCE_GLOBALNET, RESOURCETYPE_PRINT, RESOURCEUSAGE_CONNECTABLE, record(), handle)
        != NO_ERROR)
        return;
    OpenEnumeration open(handle);
    readEnumeration(handle, true);
}

void NetResource::readEnumeration(EnumHandle handle, bool printersOnly)
{
    quint32 bufferSize = 1024;
    for (;;) {
        // All bits set asks for as many entries as the buffer holds.
        quint32 count = 0xFFFFFFFF;
        QList<NETRESOURCE> entries;
        const quint32 result = enumerator().enumResource(handle, count, entries, bufferSize);
        if (result == ERROR_MORE_DATA)
            continue; // bufferSize now names what the next entry needs
        // Any other result, or a batch of zero entries, ends reading.
        if (result != NO_ERROR || count == 0)
            return;
        // Both limits apply: the list size and the count the enumerator returned.
        for (qsizetype i = 0; i < entries.size() && i < count; ++i) {
            const NETRESOURCE &entry = entries.at(i);
            if (printersOnly && entry.dwDisplayType != RESOURCEDISPLAYTYPE_SHARE)
                continue;
            auto child = std::make_unique<NetResource>();
            child->SetResourceRecord(entry);
            if (printersOnly)
                child->MarkAsPrinter();
            m_children->AddResource(std::move(child));
        }
    }
}

QString NetResource::PtrToString(const QByteArray &text)
{
    if (text.isNull())
        return QString();
    // Only the text up to the first NUL is decoded; with no NUL, the whole array is.
    const qsizetype zero = text.indexOf('\0');
    // The copy buffer holds 255 bytes; a longer text is cut there, whole characters only.
    return LeftH(platform::cp949::decode(zero < 0 ? text : text.left(zero)), 255, true);
}
