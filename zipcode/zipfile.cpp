/*
 * Keeps one lazily opened connection to the local zip-code file for each ZipWindow kind, in a
 * function-static array indexed by the enum's value, so the connection outlives the dialogs that
 * use it. ZipConnection opens a slot only on its first use. CloseZipConnection and
 * ReopenZipConnection let the update swap the file, and ResetZipConnections starts every slot
 * afresh.
 */
#include "zipcode/zipfile.h"

#include "common/msgbox.h"
#include "database/modadodb.h"
#include "platform/userpaths.h"

#include <QFileInfo>

#include <array>
#include <memory>

namespace zipcode {

namespace {

struct Slot {
    // Set even when opening fails, so a missing file is reported once rather than on every call,
    // until a reopen or reset.
    bool opened = false; // tried in this run
    std::unique_ptr<MdbConnection> conn;
};

std::array<Slot, 3> &connectionSlots()
{
    // One slot for each of the three ZipWindow enumerators.
    static std::array<Slot, 3> s;
    return s;
}

Slot &slotOf(ZipWindow kind)
{
    return connectionSlots()[static_cast<std::size_t>(kind)];
}

bool open(Slot &slot)
{
    slot.opened = true;
    CloseRS(slot.conn);
    const QString path = ZipFilePath();
    // A missing file shows the warning with its path and returns false without making a new
    // connection.
    if (!QFileInfo(path).isFile()) {
        MsgPlain(QStringLiteral("우편번호 DB를 찾을 수 없습니다.\r\n") + path, platform::MsgIcon::Warning);
        return false;
    }
    // A file that does not open keeps its closed connection: each query
    // then reports that, as the searches expect.
    slot.conn = std::make_unique<MdbConnection>();
    OpenMDB(slot.conn.get(), path, QString());
    return true;
}

} // namespace

QString ZipFileFolder()
{
    return platform::paths::userDataFolder() + QStringLiteral("/dbs");
}

QString ZipFilePath()
{
    return ZipFileFolder() + QStringLiteral("/dbPost.mdb");
}

MdbConnection *ZipConnection(ZipWindow kind)
{
    Slot &slot = slotOf(kind);
    if (!slot.opened)
        open(slot);
    return slot.conn.get();
}

void CloseZipConnection(ZipWindow kind)
{
    CloseRS(slotOf(kind).conn);
}

bool ReopenZipConnection(ZipWindow kind)
{
    return open(slotOf(kind));
}

void ResetZipConnections()
{
    for (Slot &slot : connectionSlots()) {
        CloseRS(slot.conn);
        // Clearing opened makes the next ZipConnection for this kind open the file again.
        slot.opened = false;
    }
}

} // namespace zipcode
