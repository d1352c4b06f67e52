/*
 * Checks the PIN hashing helpers against fixed digests and against each other: hashPin digests the
 * salt, a colon and the PIN as lower-case hex and changes with the salt. verifyPinAgainst compares
 * the PIN exactly as typed and rejects an empty stored digest. generateSalt yields distinct
 * URL-safe Base64 salts.
 */
#include "access/pin_hash.h"

#include <QByteArray>
#include <QSet>
#include <gtest/gtest.h>

TEST(PinHashTest, DigestOfSaltColonPinAsLowerCaseHex)
{
    const struct
    {
        const char *pin;
        const char *salt;
        const char *hash;
    } cases[] = {
        // sha256("AAAAAAAAAAAAAAAAAAAAAA==:1234")
        {"1234",
         "AAAAAAAAAAAAAAAAAAAAAA==", "e956ad67d5622790844ee21067246de1e5701cd87aa800e270af48fc3002c276"},
        // UTF-8 of the whole text, the salt first: sha256("x-_:€9")
        {"€9", "x-_", "ef2e9bf9eacdcf38cb6f110416b238fb31e377d24f9dc5af7e48fc707b484341"},
    };
    for (const auto &c : cases) {
        // Names the PIN of the failing row, since both rows run through the same assertion.
        SCOPED_TRACE(c.pin);
        EXPECT_EQ(hashPin(QString::fromUtf8(c.pin), QString::fromUtf8(c.salt)), QString::fromLatin1(c.hash));
    }
    EXPECT_NE(hashPin("1234", "saltA"), hashPin("1234", "saltB"));
    EXPECT_EQ(hashPin("1234", "saltA"), hashPin("1234", "saltA"));
}

TEST(PinHashTest, VerifyComparesAsTypedAndAnEmptyDigestNeverMatches)
{
    const QString salt = "AAAAAAAAAAAAAAAAAAAAAA==";
    const QString hash = hashPin("1234", salt);
    EXPECT_TRUE(verifyPinAgainst("1234", hash, salt));
    EXPECT_FALSE(verifyPinAgainst("1234 ", hash, salt)) << "blanks are not removed when checking";
    EXPECT_FALSE(verifyPinAgainst("1235", hash, salt));
    EXPECT_FALSE(verifyPinAgainst("1234", hash, "other"));
    // An empty stored digest fails even when the PIN and salt are empty as well.
    EXPECT_FALSE(verifyPinAgainst("", "", ""));
    EXPECT_FALSE(verifyPinAgainst("1234", "", salt));
}

TEST(PinHashTest, SaltIsSixteenRandomBytesInUrlSafeBase64WithPadding)
{
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString s = generateSalt();
        // 16 bytes fill five 3-byte groups plus one byte, so 20 + 2 characters + "==" padding =
        // 24.
        ASSERT_EQ(s.size(), 24) << s.toStdString();
        EXPECT_TRUE(s.endsWith("==")) << s.toStdString();
        // The URL-safe alphabet writes '-' and '_' where standard Base64 has '+' and '/'.
        EXPECT_FALSE(s.contains('+') || s.contains('/')) << s.toStdString();
        EXPECT_EQ(QByteArray::fromBase64(s.toLatin1(), QByteArray::Base64UrlEncoding).size(), 16);
        seen.insert(s);
    }
    // A set of 200 means none of the 200 salts repeated.
    EXPECT_EQ(seen.size(), 200);
}
