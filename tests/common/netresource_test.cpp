/*
 * Tests the lazily read network tree. NetResource asks the installed Enumerator for its children
 * only on the first Children() call, once for disk entries and once for printers. It keeps a
 * successful result and tries again after a failure. FakeNetwork answers in place of the desktop's
 * provider: it serves prepared entries per container and type, records each open, and counts open
 * handles so TearDown can require that every enumeration was closed. The fixture installs it with
 * setEnumerator and puts the previous enumerator back afterwards.
 */
#include "common/netresource.h"
#include "common/netresources.h"

#include "platform/cp949.h"
#include "support/qtext.h"

#include <QHash>
#include <QMap>

#include <gtest/gtest.h>

using namespace platform::netenum;

namespace {

// Builds an entry the way the provider reports one: shares are connectable disk resources, and
// anything else is a container of any type. Names are encoded as CP949 bytes. A null comment
// leaves lpComment unset, so the entry has no comment.
NETRESOURCE entry(quint32 displayType, const QString &remote, const QString &comment = QString())
{
    NETRESOURCE nr;
    nr.dwScope = RESOURCE_GLOBALNET;
    nr.dwType = displayType == RESOURCEDISPLAYTYPE_SHARE ? RESOURCETYPE_DISK : RESOURCETYPE_ANY;
    nr.dwDisplayType = displayType;
    nr.dwUsage = displayType == RESOURCEDISPLAYTYPE_SHARE ? RESOURCEUSAGE_CONNECTABLE : RESOURCEUSAGE_CONTAINER;
    nr.lpRemoteName = platform::cp949::encode(remote);
    if (!comment.isNull())
        nr.lpComment = platform::cp949::encode(comment);
    nr.lpProvider = QByteArrayLiteral("Microsoft Windows Network");
    return nr;
}

// A network in memory that answers like the desktop's provider: entries go
// out as far as the caller's buffer holds them.
class FakeNetwork : public Enumerator {
public:
    // Entries below a container (remote name, "" for the network) per type.
    QMap<QPair<QString, quint32>, QList<NETRESOURCE>> below;
    // When false, openEnum still records the request but fails with ERROR_NO_NETWORK and hands out
    // no handle.
    bool networkUp = true;
    struct Open { QString container; quint32 scope, type, usage; };
    QList<Open> opened;
    // Counts handles currently open; TearDown expects it back at zero.
    int open = 0;
    // Counts how often enumResource had to ask for a larger buffer.
    int moreData = 0;

    quint32 openEnum(quint32 scope, quint32 type, quint32 usage, const NETRESOURCE &container,
                     EnumHandle &handle) override
    {
        const QString name = platform::cp949::decode(container.lpRemoteName);
        opened.append({name, scope, type, usage});
        if (!networkUp)
            return ERROR_NO_NETWORK;
        // Each handle gets its own copy of the list for that container and type, and handles start
        // at 1. An unknown pair yields an empty list, so the first read ends with
        // ERROR_NO_MORE_ITEMS.
        m_pending[++m_next] = below.value({name, type});
        handle = m_next;
        ++open;
        return NO_ERROR;
    }
    quint32 enumResource(EnumHandle handle, quint32 &count, QList<NETRESOURCE> &entries,
                         quint32 &bufferSize) override
    {
        QList<NETRESOURCE> &pending = m_pending[handle];
        entries.clear();
        quint32 used = 0;
        // Hands out entries in order while both the requested count and the buffer bytes allow. A
        // small buffer may therefore return fewer entries than were asked for.
        while (!pending.isEmpty() && entries.size() < count && used + entrySize(pending.first()) <= bufferSize) {
            used += entrySize(pending.first());
            entries.append(pending.takeFirst());
        }
        // Writes back the number of entries actually delivered.
        count = static_cast<quint32>(entries.size());
        if (!entries.isEmpty())
            return NO_ERROR;
        if (pending.isEmpty())
            return ERROR_NO_MORE_ITEMS;
        // Nothing fit although entries remain, so the next entry's size is returned as the buffer
        // needed along with ERROR_MORE_DATA.
        ++moreData;
        bufferSize = entrySize(pending.first());
        return ERROR_MORE_DATA;
    }
    quint32 closeEnum(EnumHandle handle) override
    {
        // Drops whatever was left unread for this handle.
        m_pending.remove(handle);
        --open;
        return NO_ERROR;
    }

private:
    QHash<EnumHandle, QList<NETRESOURCE>> m_pending;
    EnumHandle m_next = 0;
};

class NetResourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fixture keeps a raw pointer for preparing entries. setEnumerator takes ownership and
        // returns the enumerator it replaces, which TearDown restores.
        auto fake = std::make_unique<FakeNetwork>();
        net = fake.get();
        m_previous = setEnumerator(std::move(fake));

        // The tree has two domains under the network root and two servers under WORKGROUP. SHOP1
        // has two disk shares and a printer list. Every other container has nothing below it.
        net->below[{QString(), RESOURCETYPE_DISK}] = {entry(RESOURCEDISPLAYTYPE_DOMAIN, q("WORKGROUP")),
                                                      entry(RESOURCEDISPLAYTYPE_DOMAIN, q("본사"))};
        net->below[{q("WORKGROUP"), RESOURCETYPE_DISK}] = {entry(RESOURCEDISPLAYTYPE_SERVER, q("\\\\SHOP1")),
                                                           entry(RESOURCEDISPLAYTYPE_SERVER, q("\\\\SHOP2"))};
        net->below[{q("\\\\SHOP1"), RESOURCETYPE_DISK}] = {
            entry(RESOURCEDISPLAYTYPE_SHARE, q("\\\\SHOP1\\data"), q("자료")),
            entry(RESOURCEDISPLAYTYPE_SHARE, q("\\\\SHOP1\\매출자료")),
        };
        net->below[{q("\\\\SHOP1"), RESOURCETYPE_PRINT}] = {
            entry(RESOURCEDISPLAYTYPE_SERVER, q("\\\\SHOP9")), // not a share: no printer
            entry(RESOURCEDISPLAYTYPE_SHARE, q("\\\\SHOP1\\receipt"), q("영수증 프린터")),
        };
    }
    void TearDown() override
    {
        EXPECT_EQ(net->open, 0); // every enumeration is closed again
        setEnumerator(std::move(m_previous));
    }
    FakeNetwork *net = nullptr;

private:
    std::unique_ptr<Enumerator> m_previous;
};
} // namespace

TEST(NetResourceNoNetwork, RootIsEmptyAndAsksAgain)
{
    NetResource root; // no enumerator installed: the network cannot be opened
    // The failed read yields an empty list, so Item(1) is null. The root itself has no remote name
    // and reports the Generic type.
    EXPECT_EQ(root.Children().Count(), 0);
    EXPECT_EQ(root.Children().Item(1), nullptr);
    EXPECT_EQ(root.RemoteName(), QString());
    EXPECT_EQ(root.ResourceTypeName(), q("Generic"));
}

TEST_F(NetResourceTest, NetworkDownGivesEmptyChildrenAndATryAtEveryRequest)
{
    net->networkUp = false;
    NetResource root;
    EXPECT_EQ(root.Children().Count(), 0);
    EXPECT_EQ(root.Children().Count(), 0);
    // Both requests opened the network again because a failed read is not kept.
    EXPECT_EQ(net->opened.size(), 2);

    net->networkUp = true;
    EXPECT_EQ(root.Children().Count(), 2);
    const int opens = net->opened.size();
    EXPECT_EQ(root.Children().Count(), 2); // read once, then kept
    EXPECT_EQ(net->opened.size(), opens);
}

TEST_F(NetResourceTest, TreeIsReadLazilyLevelByLevel)
{
    NetResource root;
    NetResources &domains = root.Children();
    ASSERT_EQ(domains.Count(), 2);
    EXPECT_EQ(net->opened.size(), 2); // disk, then printers, of the root only
    // The root lists disk resources across the whole network with every usage, then printers with
    // connectable usage only.
    EXPECT_EQ(net->opened[0].scope, RESOURCE_GLOBALNET);
    EXPECT_EQ(net->opened[0].type, RESOURCETYPE_DISK);
    EXPECT_EQ(net->opened[0].usage, RESOURCEUSAGE_ALL);
    EXPECT_EQ(net->opened[1].type, RESOURCETYPE_PRINT);
    EXPECT_EQ(net->opened[1].usage, RESOURCEUSAGE_CONNECTABLE);

    // Positions start at 1.
    NetResource *wg = domains.Item(1);
    EXPECT_EQ(wg->RemoteName(), q("WORKGROUP"));
    EXPECT_EQ(wg->ShortName(), q("WORKGROUP")); // no backslash: its own short name
    EXPECT_EQ(wg->ResourceType(), RESOURCEDISPLAYTYPE_DOMAIN);
    EXPECT_EQ(wg->ResourceTypeName(), q("Domain"));
    EXPECT_EQ(domains.Item(2)->RemoteName(), q("본사"));

    // Looking up a child by remote name triggers the read of WORKGROUP's own children.
    NetResource *shop1 = wg->Children().Item(q("\\\\SHOP1"));
    ASSERT_NE(shop1, nullptr);
    EXPECT_EQ(net->opened.last().container, q("WORKGROUP"));
    EXPECT_EQ(shop1->ResourceTypeName(), q("Server"));
    EXPECT_EQ(shop1->ShortName(), q("SHOP1"));
    EXPECT_EQ(shop1->Provider(), q("Microsoft Windows Network"));

    NetResources &shares = shop1->Children();
    EXPECT_EQ(net->opened.last().container, q("\\\\SHOP1"));
    // SHOP1's children join its two disk shares with its one printer share, disk entries first.
    // The server entry in the printer list is left out, so the count is 3.
    ASSERT_EQ(shares.Count(), 3);
    QStringList names;
    for (NetResource *r : shares)
        names << r->ShortName();
    EXPECT_EQ(names, QStringList({q("data"), q("매출자료"), q("receipt")}));

    NetResource *data = shares.Item(1);
    EXPECT_EQ(data->ResourceType(), RESOURCEDISPLAYTYPE_SHARE);
    EXPECT_EQ(data->ResourceTypeName(), q("Share"));
    EXPECT_EQ(data->comment(), q("자료"));
    EXPECT_EQ(shares.Item(2)->comment(), QString());

    NetResource *printer = shares.Item(3);
    EXPECT_EQ(printer->ResourceType(), 255u);
    EXPECT_EQ(printer->ResourceTypeName(), q("Printer"));
    EXPECT_EQ(printer->comment(), q("영수증 프린터"));
}

TEST_F(NetResourceTest, LongEntriesGrowTheBufferAndCommentsAreCutWhole)
{
    // 1 + 600 syllables: 1201 bytes, more than the first buffer holds.
    const QString longComment = q("x") + QString(600, QChar(0xAC00));
    net->below[{QString(), RESOURCETYPE_DISK}] = {entry(RESOURCEDISPLAYTYPE_DOMAIN, q("A")),
                                                  entry(RESOURCEDISPLAYTYPE_DOMAIN, q("B"), longComment),
                                                  entry(RESOURCEDISPLAYTYPE_DOMAIN, q("C"))};
    NetResource root;
    // The long entry does not fit the first buffer, so enumResource reports ERROR_MORE_DATA at
    // least once before the read goes on. All three entries still arrive in order.
    ASSERT_EQ(root.Children().Count(), 3);
    EXPECT_GE(net->moreData, 1);
    // Comments are cut to 255 bytes on a character boundary. "x" takes one byte and each syllable
    // two, so 1 + 127 x 2 = 255; a 128th syllable would make 257.
    const QString cut = root.Children().Item(q("B"))->comment();
    EXPECT_EQ(cut, q("x") + QString(127, QChar(0xAC00))); // 255 bytes, no half syllable
    EXPECT_EQ(root.Children().Item(q("C"))->RemoteName(), q("C"));
}

TEST_F(NetResourceTest, ItemsByPositionOrKeyAndRemoval)
{
    NetResource root;
    NetResources &c = root.Children();
    // With two children, positions 0 and 3 are out of range and give null rather than throwing.
    EXPECT_EQ(c.Item(0), nullptr);
    EXPECT_EQ(c.Item(3), nullptr);
    EXPECT_EQ(c.Item(q("nowhere")), nullptr);
    EXPECT_EQ(c.Item(q("workgroup")), c.Item(1)); // keys compare without regard to case

    // Unlike Item, Remove throws NetResourceError for an unknown key or position.
    EXPECT_THROW(c.Remove(q("nowhere")), NetResourceError);
    EXPECT_THROW(c.Remove(5), NetResourceError);
    c.Remove(q("WORKGROUP"));
    // Removing shifts later entries down, so 본사 becomes position 1.
    ASSERT_EQ(c.Count(), 1);
    EXPECT_EQ(c.Item(1)->RemoteName(), q("본사"));
    c.Remove(1);
    EXPECT_EQ(c.Count(), 0);
}

TEST_F(NetResourceTest, DuplicateRemoteNameFailsTheRequestAndIsTriedAgain)
{
    net->below[{QString(), RESOURCETYPE_DISK}] = {entry(RESOURCEDISPLAYTYPE_DOMAIN, q("WORKGROUP")),
                                                  entry(RESOURCEDISPLAYTYPE_DOMAIN, q("WORKGROUP"))};
    NetResource root;
    // Two entries with the same remote name make the whole read throw and nothing is kept. The
    // next Children() call reads again and succeeds once the duplicate is gone.
    EXPECT_THROW(root.Children(), NetResourceError);
    net->below[{QString(), RESOURCETYPE_DISK}].removeLast();
    EXPECT_EQ(root.Children().Count(), 1);
}

TEST_F(NetResourceTest, DisplayTypeNames)
{
    // Display types 0 to 11 have names; 12 and 13 lie past them and name as an empty string.
    const char *const names[] = {"Generic", "Domain", "Server", "Share", "File", "Group", "Network",
                                 "Root", "AdminShare", "Directory", "Tree", "NDSContainer", "", ""};
    QList<NETRESOURCE> entries;
    for (quint32 t = 0; t < 14; ++t)
        entries << entry(t, QStringLiteral("R%1").arg(t));
    net->below[{QString(), RESOURCETYPE_DISK}] = entries;
    NetResource root;
    ASSERT_EQ(root.Children().Count(), 14);
    for (int i = 1; i <= 14; ++i)
        EXPECT_EQ(root.Children().Item(i)->ResourceTypeName(), q(names[i - 1])) << i;
}
