/*
 * Starts the separate notice program with a single argument that packs the text and the duration,
 * and splits that argument again on the notice program's side. A function-local state records
 * whether the program has been looked for. The existence check and its message therefore happen
 * once per run, until ResetPopupNoteState clears the state.
 */
#include "common/popupnote.h"

#include "platform/processlauncher.h"
#include "platform/userpaths.h"
#include "common/msgbox.h"

#include <QDir>

namespace {

enum class NoticeState { NotLookedFor, Present, Missing };

NoticeState &state()
{
    static NoticeState s = NoticeState::NotLookedFor;
    return s;
}

} // namespace

QString NoticeProgramPath()
{
    return QDir(platform::paths::programFolder()).filePath(QStringLiteral("riroroz"));
}

QString NoticeArgument(const QString &sMsg, short iDuration)
{
    // "저장" with 500 becomes "저장/T500"; because the split takes the last "/T", a text "a/Tb" comes
    // back whole from "a/Tb/T300".
    return sMsg + QStringLiteral("/T") + QString::number(iDuration);
}

NoticeRequest SplitNoticeArgument(const QString &argument)
{
    NoticeRequest request;
    request.text = argument;
    const qsizetype at = argument.lastIndexOf(QStringLiteral("/T"));
    if (at < 0)
        return request;
    bool ok = false;
    // A tail that is empty or not a whole number, as in "see /Tab", fails toInt, and the whole
    // argument stays the text.
    const int duration = argument.mid(at + 2).toInt(&ok);
    if (!ok)
        return request;
    request.text = argument.left(at);
    request.duration = duration;
    request.hasDuration = true;
    return request;
}

void ShowPopupNote(const QString &sMsg, short iDuration, int, long)
{
    const QString path = NoticeProgramPath();
    // Once the program was found missing, later calls return at once without a second message.
    if (state() == NoticeState::Missing)
        return;
    if (state() == NoticeState::NotLookedFor) {
        if (!platform::processLauncher().programExists(path)) {
            state() = NoticeState::Missing;
            MsgPlain(QStringLiteral("플로팅 메시지박스 파일을 찾을 수 없습니다.\r\n") + path);
            return;
        }
        state() = NoticeState::Present;
    }
    platform::processLauncher().startDetached(path, {NoticeArgument(sMsg, iDuration)});
}

void ResetPopupNoteState()
{
    state() = NoticeState::NotLookedFor;
}
