#include "platform/smb/smbnetenum.h"

#include "platform/cp949.h"
#include "common/netresource.h"
#include "common/netresources.h"
#include "support/qtext.h"


#include <libsmbclient.h>

#include <gtest/gtest.h>

using namespace platform::netenum;

namespace {

NETRESOURCE named(const QString &remote)
{
    NETRESOURCE nr;
    if (!remote.isEmpty())
        nr.lpRemoteName = platform::cp949::encode(remote);
    return nr;
}
} // namespace

TEST(SmbNetEnum, ContainersMapToAddresses)
{
    struct Case { const char *remote; const char *url; };
    // A workgroup or \\server becomes a folder URL. A Korean server name is percent-encoded from
    // UTF-8, with the blank as %20. A share gives empty text because it cannot be listed further.
    const Case cases[] = {
        {"", "smb://"},
        {"WORKGROUP", "smb://WORKGROUP/"},
        {"\\\\SHOP1", "smb://SHOP1/"},
        {"\\\\매장 1", "smb://%EB%A7%A4%EC%9E%A5%201/"},
        {"\\\\SHOP1\\data", ""}, // a share is not a container
    };
    for (const Case &c : cases)
        EXPECT_EQ(SmbEnumerator::urlOf(named(q(c.remote))), QByteArray(c.url)) << c.remote;
}

TEST(SmbNetEnum, EntriesBecomeRecordsOfTheTree)
{
    NETRESOURCE nr;
    ASSERT_TRUE(SmbEnumerator::recordOf(SMBC_WORKGROUP, "WORKGROUP", "", named(QString()), nr));
    EXPECT_EQ(nr.dwDisplayType, RESOURCEDISPLAYTYPE_DOMAIN);
    EXPECT_EQ(nr.lpRemoteName, QByteArray("WORKGROUP"));
    // An empty comment from the entry leaves lpComment null rather than empty.
    EXPECT_TRUE(nr.lpComment.isNull());

    ASSERT_TRUE(SmbEnumerator::recordOf(SMBC_SERVER, "SHOP1", "Samba", named(q("WORKGROUP")), nr));
    EXPECT_EQ(nr.dwDisplayType, RESOURCEDISPLAYTYPE_SERVER);
    EXPECT_EQ(nr.dwUsage, RESOURCEUSAGE_CONTAINER);
    EXPECT_EQ(nr.lpRemoteName, QByteArray("\\\\SHOP1"));
    EXPECT_EQ(nr.lpComment, QByteArray("Samba"));

    // The share name is joined to its parent with a backslash, giving \\SHOP1\매출 in CP949.
    ASSERT_TRUE(SmbEnumerator::recordOf(SMBC_FILE_SHARE, "매출", "", named(q("\\\\SHOP1")), nr));
    EXPECT_EQ(nr.dwDisplayType, RESOURCEDISPLAYTYPE_SHARE);
    EXPECT_EQ(nr.dwType, RESOURCETYPE_DISK);
    EXPECT_EQ(platform::cp949::decode(nr.lpRemoteName), q("\\\\SHOP1\\매출")); // names travel as CP949
    EXPECT_TRUE(SmbEnumerator::wanted(nr, RESOURCETYPE_DISK, RESOURCEUSAGE_ALL));
    EXPECT_FALSE(SmbEnumerator::wanted(nr, RESOURCETYPE_PRINT, RESOURCEUSAGE_CONNECTABLE));

    ASSERT_TRUE(SmbEnumerator::recordOf(SMBC_PRINTER_SHARE, "receipt", "", named(q("\\\\SHOP1")), nr));
    EXPECT_EQ(nr.dwType, RESOURCETYPE_PRINT);
    EXPECT_TRUE(SmbEnumerator::wanted(nr, RESOURCETYPE_PRINT, RESOURCEUSAGE_CONNECTABLE));
    EXPECT_FALSE(SmbEnumerator::wanted(nr, RESOURCETYPE_DISK, RESOURCEUSAGE_ALL));

    // Containers go into every listing but the one of connectable resources.
    ASSERT_TRUE(SmbEnumerator::recordOf(SMBC_SERVER, "SHOP2", "", named(q("WORKGROUP")), nr));
    EXPECT_TRUE(SmbEnumerator::wanted(nr, RESOURCETYPE_PRINT, RESOURCEUSAGE_ALL));
    EXPECT_FALSE(SmbEnumerator::wanted(nr, RESOURCETYPE_PRINT, RESOURCEUSAGE_CONNECTABLE));

    // IPC and comms shares, folders and files produce no record.
    for (unsigned hidden : {unsigned(SMBC_IPC_SHARE), unsigned(SMBC_COMMS_SHARE), unsigned(SMBC_DIR), unsigned(SMBC_FILE)})
        EXPECT_FALSE(SmbEnumerator::recordOf(hidden, "IPC$", "", named(q("\\\\SHOP1")), nr)) << hidden;
}

// Nothing listens on loopback: the connection is refused at once, so this
// shows the failure reaching the tree, not the time-out (no peer here holds a
// connection open without answering), and no time is measured.
TEST(SmbNetEnum, UnreachableServerGivesAnError)
{
    SmbEnumerator smb(2000);
    EnumHandle handle = 0;
    // A share is refused as no container before any connection is tried.
    EXPECT_EQ(smb.openEnum(RESOURCE_GLOBALNET, RESOURCETYPE_DISK, RESOURCEUSAGE_ALL, named(q("\\\\SHOP1\\data")),
                           handle),
              ERROR_NOT_CONTAINER);

    // Nothing listens on loopback, so the connection fails and openEnum reports an error.
    EXPECT_NE(smb.openEnum(RESOURCE_GLOBALNET, RESOURCETYPE_DISK, RESOURCEUSAGE_ALL, named(q("\\\\127.0.0.1")),
                           handle),
              NO_ERROR);
}

TEST(SmbNetEnum, RootWithoutANetworkIsEmpty)
{
    // The previous enumerator is put back afterwards, so other tests keep the one they expect.
    auto previous = setEnumerator(std::make_unique<SmbEnumerator>(2000));
    {
        NetResource root;
        EXPECT_EQ(root.Children().Count(), 0);
    }
    setEnumerator(std::move(previous));
}
