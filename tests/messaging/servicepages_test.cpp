/*
 * Checks how service pages are built and opened. buildServicePage turns a page, the three site
 * addresses and a partner identity into a request: its method, address, caption, form body and
 * whether it needs a partner-status check. formUrlEncode and partnerFormBody build the posted body
 * from CP949 bytes. ServicePageOpener is then run against scoped recorders of message boxes and
 * desktop-browser opens, whose shown and urls lists the tests read, to check refusals by partner
 * status and the fallback when the embedded browser cannot run.
 */
#include "messaging/servicepages.h"
#include "messaging/ui/servicepageopener.h"
#include "platform/desktopopener.h"
#include "platform/messagebox.h"

#include <gtest/gtest.h>

using namespace messaging;

namespace {

const ServiceSites kSites{QStringLiteral("https://partner.test/"), QStringLiteral("https://www.service.test"),
                          QStringLiteral("https://www.maker.test/")};

// Fields follow PartnerIdentity's order: partner path, code, sub-code, user id, domain. With the
// sub-code left empty, the code "51847265" is written alone.
PartnerIdentity who(const QString &userId = QStringLiteral("hong"), const QString &subCode = QString())
{
    return {QStringLiteral("keltrov"), QStringLiteral("51847265"), subCode, userId, QStringLiteral("zintaro.test")};
}

} // namespace

TEST(ServicePages, EveryWebWindowPageHasItsMethodAddressAndCaption)
{
    // post selects GET or POST, and needsStatus is the expected needsPartnerStatus. Only the three
    // posted pages need it.
    struct Case {
        ServicePage page;
        bool post;
        const char *url;
        const char *caption;
        bool needsStatus;
    } cases[] = {
        {ServicePage::ServiceHome, false, "https://www.service.test", "Zintaro 홈페이지", false},
        {ServicePage::Register, false, "https://partner.test/keltrov/htm/register/default.jsp?code=51847265",
         "Zintaro 신규 가입", false},
        {ServicePage::Lost, false, "https://partner.test/keltrov/htm/lost/default.jsp?code=51847265",
         "Zintaro 개인정보 분실", false},
        {ServicePage::MemberInfo, true, "https://partner.test/keltrov/htm/member/default.jsp",
         "Zintaro 가입자 정보 변경", true},
        {ServicePage::SendResult, true, "https://partner.test/keltrov/htm/result/default.jsp",
         "Zintaro 전송결과 조회", true},
        {ServicePage::Charges, true, "https://partner.test/keltrov/htm/charge/default.jsp",
         "Zintaro 사용요금 조회", true},
    };
    for (const Case &c : cases) {
        const WebPageRequest r = buildServicePage(c.page, kSites, who());
        EXPECT_EQ(r.post, c.post) << c.url;
        EXPECT_EQ(r.url.toEncoded(), QByteArray(c.url));
        EXPECT_EQ(r.caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(r.needsPartnerStatus, c.needsStatus) << c.url;
        // All three posted pages send the same body. GET pages carry the code in the query instead
        // and have an empty body.
        EXPECT_EQ(r.body, c.post ? QByteArray("code=51847265&userid=hong&domain=zintaro.test") : QByteArray())
            << c.url;
    }
    // These two addresses come from the sites alone, with no identity, and have no caption or
    // method.
    EXPECT_EQ(voicePreviewPage(kSites).toEncoded(), "https://www.service.test/message/htm/vms/");
    EXPECT_EQ(makerHomePage(kSites).toEncoded(), "https://www.maker.test/");
}

TEST(ServicePages, PartnerCodeAndSubCodeAreWrittenTogether)
{
    // Sub-code "07" is joined straight onto "51847265" to give "5184726507", both in the query and
    // in the body's first field.
    const PartnerIdentity withSub = who(QStringLiteral("hong"), QStringLiteral("07"));
    EXPECT_TRUE(buildServicePage(ServicePage::Register, kSites, withSub).url.toEncoded().endsWith("?code=5184726507"));
    EXPECT_TRUE(buildServicePage(ServicePage::Lost, kSites, withSub).url.toEncoded().endsWith("?code=5184726507"));
    EXPECT_TRUE(partnerFormBody(withSub).startsWith("code=5184726507&"));
}

TEST(ServicePages, FormValuesAreEncodedFromTheirCp949Bytes)
{
    struct Case {
        QString value;
        QByteArray encoded;
    } cases[] = {
        {QStringLiteral("a&b=c d"), "a%26b%3Dc+d"},
        {QStringLiteral("user.name_1-x*"), "user.name_1-x*"},
        {QStringLiteral("홍길동"), "%C8%AB%B1%E6%B5%BF"},
        {QStringLiteral("뷁"), "%94%EE"}, // CP949 beyond strict EUC-KR
        {QStringLiteral("100%+/~?#"), "100%25%2B%2F%7E%3F%23"},
        {QString(), ""},
    };
    // Letters, digits and ".", "_", "-", "*" pass through, and a space becomes "+". Every other
    // byte, "~" included, becomes %XX. An empty string gives an empty result.
    for (const Case &c : cases)
        EXPECT_EQ(formUrlEncode(c.value), c.encoded) << c.value.toStdString();

    // A user id holding "&" or "=" stays one value of the userid field.
    const QByteArray body = partnerFormBody(who(QStringLiteral("kim&domain=evil")));
    // Escaping "&" and "=" keeps the body at exactly three fields, so a user id cannot add a
    // second domain.
    EXPECT_EQ(body, "code=51847265&userid=kim%26domain%3Devil&domain=zintaro.test");
}

TEST(ServicePages, PartnerPagesNeedAnAccountThatMaySend)
{
    platform::ScopedMessageRecorder boxes;
    platform::ScopedOpenRecorder browser;
    ServicePageOpener opener(kSites);

    for (ServicePage page : {ServicePage::MemberInfo, ServicePage::SendResult, ServicePage::Charges}) {
        // At status 3 each of the three posted pages is refused. openPage returns false and adds
        // one box with the status title.
        EXPECT_FALSE(opener.openPage(page, who(), 3, nullptr));
        ASSERT_FALSE(boxes->shown.isEmpty());
        EXPECT_EQ(boxes->shown.last().title, QStringLiteral("Zintaro 프로/파트너 상태"));
        EXPECT_EQ(boxes->shown.last().text, QStringLiteral("Zintaro 인증과정을 거쳐야 합니다."));
    }
    EXPECT_EQ(boxes->shown.size(), 3);
    // The refusal comes before any web window is made.
    EXPECT_FALSE(opener.hasWebWindow());

    // The two pages of the desktop's browser are never refused.
    opener.openMakerHomePage();
    // Both go to the desktop browser in call order, with no status check and no box.
    opener.openVoicePreview();
    ASSERT_EQ(browser->urls.size(), 2);
    EXPECT_EQ(browser->urls[0], QUrl(QStringLiteral("https://www.maker.test/")));
    EXPECT_EQ(browser->urls[1], QUrl(QStringLiteral("https://www.service.test/message/htm/vms/")));
    EXPECT_EQ(boxes->shown.size(), 3);

    // Status 0 passes without adding a box.
    EXPECT_TRUE(checkPartnerStatus(0));
    EXPECT_EQ(boxes->shown.size(), 3);
}

TEST(ServicePages, LoginPagesOpenWhateverTheAccountStatus)
{
    platform::ScopedMessageRecorder boxes;
    // This opener collects each request it would display in shown, so captions can be checked
    // without a window.
    RecordingServicePageOpener opener(kSites);
    for (ServicePage page : {ServicePage::ServiceHome, ServicePage::Register, ServicePage::Lost})
        EXPECT_TRUE(opener.openPage(page, who(), 3, nullptr));
    EXPECT_FALSE(opener.openPage(ServicePage::Charges, who(), 3, nullptr));
    // Charges is refused at status 3 and accepted at 0. That gives four shown entries (three login
    // pages plus Charges) and the one box from the refusal.
    EXPECT_TRUE(opener.openPage(ServicePage::Charges, who(), 0, nullptr));
    ASSERT_EQ(opener.shown.size(), 4);
    EXPECT_EQ(opener.shown[0].caption, QStringLiteral("Zintaro 홈페이지"));
    EXPECT_EQ(opener.shown[3].caption, QStringLiteral("Zintaro 사용요금 조회"));
    EXPECT_EQ(boxes->shown.size(), 1);
}

// Where the embedded browser cannot run (as root with its sandbox on, or
// without its helper program) it is never started: a page that can go to
// the desktop's browser goes there, a posted page is explained in a box.
TEST(ServicePages, PagesGoElsewhereWhenTheEmbeddedBrowserCannotRun)
{
    // Read against the case names, the flags are: running as root, sandbox turned off, helper
    // program present. The browser is usable unless the helper is missing or root runs with the
    // sandbox on.
    const struct {
        const char *name;
        WebEngineEnvironment env;
        bool usable;
    } cases[] = {
        {"user", {false, false, true}, true},
        {"root with the sandbox", {true, false, true}, false},
        {"root with the sandbox off", {true, true, true}, true},
        {"no helper program", {false, false, false}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // An empty refusal means usable. Otherwise the reason is also the tail of the box text
        // checked below.
        EXPECT_EQ(webEngineRefusal(c.env).isEmpty(), c.usable);

        platform::ScopedMessageRecorder boxes;
        platform::ScopedOpenRecorder browser;
        RecordingServicePageOpener opener(kSites);
        opener.setWebEngineEnvironment(c.env);
        EXPECT_TRUE(opener.openPage(ServicePage::Register, who(), 0, nullptr));
        // Both calls return true even when refused. Register, a GET, goes to the desktop browser
        // at its query address, while SendResult, a POST, gets a box titled with its caption.
        EXPECT_TRUE(opener.openPage(ServicePage::SendResult, who(), 0, nullptr));
        EXPECT_FALSE(opener.hasWebWindow());
        if (c.usable) {
            EXPECT_EQ(opener.shown.size(), 2);
            EXPECT_TRUE(browser->urls.isEmpty());
            EXPECT_TRUE(boxes->shown.isEmpty());
            continue;
        }
        EXPECT_TRUE(opener.shown.isEmpty());
        EXPECT_EQ(browser->urls,
                  QList<QUrl>{QUrl(QStringLiteral("https://partner.test/keltrov/htm/register/default.jsp?code=51847265"))});
        ASSERT_EQ(boxes->shown.size(), 1);
        EXPECT_EQ(boxes->shown[0].title, QStringLiteral("Zintaro 전송결과 조회"));
        EXPECT_TRUE(boxes->shown[0].text.endsWith(webEngineRefusal(c.env)));
    }
}
