/*
 * Tests checkVatId, which asks a REST service whether a VAT number is valid and delivers a
 * ViesResult through a QFuture. A CannedHttpServer stands in for the service: it records request
 * lines and can answer, stay silent or send a redirect, and check waits on the future. A result is
 * valid (with an optional name), invalid, unreachable, or malformed when the input is refused
 * before any request is sent.
 */
#include "canned_http_server.h"
#include "test_support.h"
#include "reference/vies_lookup.h"

#include <gtest/gtest.h>

using testsupport::CannedHttpServer;

namespace {

// The fixed start of every request line; the country code and number follow as
// "{code}/vat/{number}".
const QByteArray kPathStart = "GET /taxation_customs/vies/rest-api/ms/";

// timeoutMs is passed to checkVatId; the wait limit of 15000 ms exceeds the default 10000, so the
// lookup's own timeout fires first.
ViesResult check(CannedHttpServer &server, const QString &code, const QString &number, int timeoutMs = 10000)
{
    return testsupport::await(checkVatId(code, number, server.url(), timeoutMs), 15000);
}

ViesResult validNamed(const QString &name)
{
    // Valid with a name and no status.
    return ViesResult{true, name, std::nullopt};
}

} // namespace

TEST(ViesLookup, ReadsTheAnswers)
{
    struct Case
    {
        const char *what;
        int status;
        QByteArray body;
        ViesResult expected;
    };
    // isValid true gives valid whatever userError says. isValid false is plain invalid when
    // userError is absent or "INVALID", and the name is then ignored; any other userError, or a
    // null one, gives unreachable. A name that is not text, a status other than 200, a body that
    // is not JSON, and a JSON list also give unreachable.
    const QList<Case> cases = {
        {"valid with a name", 200, R"({"isValid":true,"userError":"VALID","name":"ACME SRL"})",
         validNamed(QStringLiteral("ACME SRL"))},
        {"valid without a name", 200, R"({"isValid":true,"userError":"VALID"})",
         ViesResult{true, std::nullopt, std::nullopt}},
        {"invalid, no userError", 200, R"({"isValid":false})", ViesResult{}},
        {"invalid with INVALID", 200, R"({"isValid":false,"userError":"INVALID","name":"---"})",
         ViesResult{}},
        {"another userError", 200, R"({"isValid":false,"userError":"MS_UNAVAILABLE"})",
         ViesResult::unreachable()},
        {"userError null", 200, R"({"isValid":false,"userError":null})", ViesResult::unreachable()},
        {"valid despite a userError", 200, R"({"isValid":true,"userError":"MS_MAX_CONCURRENT_REQ"})",
         ViesResult{true, std::nullopt, std::nullopt}},
        {"name that is not a text", 200, R"({"isValid":true,"name":42})", ViesResult::unreachable()},
        {"status 500", 500, R"({"isValid":true,"name":"ACME"})", ViesResult::unreachable()},
        {"status 302", 302, "", ViesResult::unreachable()},
        {"not JSON", 200, "<html>busy</html>", ViesResult::unreachable()},
        {"a JSON list", 200, "[1,2]", ViesResult::unreachable()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CannedHttpServer server;
        server.answer(c.status, c.body);
        const ViesResult r = check(server, QStringLiteral("IT"), QStringLiteral("12345678901"));
        EXPECT_EQ(r.valid, c.expected.valid);
        EXPECT_EQ(r.name, c.expected.name);
        EXPECT_EQ(r.status, c.expected.status);
        // Each check sends exactly one request, with the path built from the code and number.
        ASSERT_EQ(server.requestLines.size(), 1);
        EXPECT_EQ(server.requestLines[0], kPathStart + "IT/vat/12345678901 HTTP/1.1");
    }
}

TEST(ViesLookup, NoAnswerInTimeIsUnreachable)
{
    CannedHttpServer server;
    // The silent server accepts the connection but never answers, so the 300 ms timeout ends the
    // lookup.
    server.silent = true;
    EXPECT_EQ(check(server, QStringLiteral("IT"), QStringLiteral("123"), 300), ViesResult::unreachable());
    EXPECT_EQ(server.connections(), 1);
}

TEST(ViesLookup, NobodyListeningIsUnreachable)
{
    // The server is destroyed at the end of this block, which leaves its URL pointing at a port
    // where nothing listens.
    QUrl closed;
    {
        CannedHttpServer gone;
        closed = gone.url();
    }
    EXPECT_EQ(testsupport::await(checkVatId(QStringLiteral("IT"), QStringLiteral("123"), closed)),
              ViesResult::unreachable());
}

TEST(ViesLookup, TidiesCodeAndNumber)
{
    CannedHttpServer server;
    server.answer(200, R"({"isValid":true})");
    // The code is trimmed and uppercased and whitespace inside the number is removed; other
    // characters are percent-encoded ("+" as %2B, "*" as %2A) and lower case is kept.
    EXPECT_EQ(check(server, QStringLiteral(" de "), QStringLiteral(" 12 34\t56 ")),
              (ViesResult{true, std::nullopt, std::nullopt}));
    EXPECT_EQ(check(server, QStringLiteral("AT"), QStringLiteral("u+12*3")),
              (ViesResult{true, std::nullopt, std::nullopt}));
    ASSERT_EQ(server.requestLines.size(), 2);
    EXPECT_EQ(server.requestLines[0], kPathStart + "DE/vat/123456 HTTP/1.1");
    EXPECT_EQ(server.requestLines[1], kPathStart + "AT/vat/u%2B12%2A3 HTTP/1.1");
}

TEST(ViesLookup, MalformedInputSendsNothing)
{
    // Refused input: a code that is not exactly two ASCII letters, a blank number, and numbers
    // containing '/', '?', '%', '#', ".." or non-ASCII letters.
    const QList<QPair<QString, QString>> cases = {
        {QStringLiteral("I"), QStringLiteral("123")},
        {QStringLiteral("ITA"), QStringLiteral("123")},
        {QStringLiteral("IT"), QString()},
        {QStringLiteral("IT"), QStringLiteral("  ")},
        {QStringLiteral("IT"), QStringLiteral("12/34")},
        {QStringLiteral("IT"), QStringLiteral("1?x=2")},
        {QStringLiteral("IT"), QStringLiteral("12%2F")},
        {QStringLiteral("IT"), QStringLiteral("../../x")},
        {QStringLiteral("I/"), QStringLiteral("123")},
        {QStringLiteral("1T"), QStringLiteral("123")},
        {QStringLiteral("IT"), QStringLiteral("12#3")},
        {QStringLiteral("IT"), QStringLiteral("12é3")},
        {QStringLiteral("ÉS"), QStringLiteral("123")},
    };
    CannedHttpServer server;
    server.answer(200, R"({"isValid":true})");
    for (const auto &[code, number] : cases) {
        SCOPED_TRACE((code + QLatin1Char('|') + number).toStdString());
        QFuture<ViesResult> f = checkVatId(code, number, server.url());
        // The future is already finished, so malformed input is answered without any network work.
        EXPECT_TRUE(f.isFinished());
        EXPECT_EQ(testsupport::await(f), ViesResult::malformed());
    }
    // Processing events lets any pending connection reach the server before connections are
    // counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(server.connections(), 0);
}

TEST(ViesLookup, DefaultServiceIsThePublicHostOverHttps)
{
    EXPECT_EQ(viesDefaultService().scheme(), QStringLiteral("https"));
    EXPECT_EQ(viesDefaultService().host(), QStringLiteral("ec.europa.eu"));
}

TEST(ViesLookup, DoesNotFollowARedirect)
{
    CannedHttpServer elsewhere;
    elsewhere.answer(200, R"({"isValid":true,"name":"ELSEWHERE"})");
    CannedHttpServer server;
    // The redirect points at the second server; the lookup gives unreachable and never contacts
    // it.
    server.response =
        "HTTP/1.1 302 Found\r\nLocation: " + elsewhere.url().toEncoded() +
        "/taxation_customs/vies/rest-api/ms/IT/vat/1\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    EXPECT_EQ(check(server, QStringLiteral("IT"), QStringLiteral("1")), ViesResult::unreachable());
    QCoreApplication::processEvents();
    EXPECT_EQ(elsewhere.connections(), 0);
}

TEST(ViesLookup, WithoutTheNetworkModuleTheAnswerIsUnreachable)
{
    CannedHttpServer server;
    server.answer(200, R"({"isValid":true,"name":"ACME SRL"})");
    const testsupport::NoModules none;
    // The test can only run if the network module has not been loaded yet; otherwise it is
    // skipped.
    if (!none.missing("network"))
        GTEST_SKIP() << "the network module was loaded before this test";
    EXPECT_EQ(check(server, QStringLiteral("IT"), QStringLiteral("12345678901")), ViesResult::unreachable());
    QCoreApplication::processEvents();
    EXPECT_EQ(server.connections(), 0);
}
