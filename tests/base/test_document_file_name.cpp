/*
 * Table-driven GoogleTest cases check three helpers. documentFileName and plainFileName must turn
 * any document number into one plain file name, with no folder part and no leading or trailing
 * dots or blanks. hasControlCharacter must report control characters, including the C1 range, and
 * nothing else.
 */
#include "base/document_file_name.h"

#include <gtest/gtest.h>

TEST(DocumentFileName, NumbersBecomePlainFileNames)
{
    // Each row holds the raw number, the suffix added after cleaning, and the exact expected name.
    // For example, "../../etc/passwd" turns each slash into an underscore and then loses its
    // leading dots, which gives "_.._etc_passwd.pdf".
    const struct
    {
        const char *number;
        const char *suffix;
        const char *expected;
    } cases[] = {
        {"INV-0001", ".pdf", "INV-0001.pdf"},
        {"A/../b:c", ".pdf", "A_.._b_c.pdf"},
        {"../../etc/passwd", ".pdf", "_.._etc_passwd.pdf"},
        {"C:\\Windows\\x", "-mushak6.3.pdf", "C__Windows_x-mushak6.3.pdf"},
        {"<a>|\"b\"?*", "-fatturapa.xml", "_a___b___-fatturapa.xml"},
        {"INV\n12\t3\r", ".pdf", "INV_12_3_.pdf"},
        {"...hidden", ".pdf", "hidden.pdf"},
        {" . x", ".pdf", "x.pdf"},
        {"", ".pdf", "document.pdf"},
        {"...", "-peppol-ubl.xml", "document-peppol-ubl.xml"},
        {"Fattura n° 7 – è", ".pdf", "Fattura n° 7 – è.pdf"},
        {"চালান-১", ".pdf", "চালান-১.pdf"},
        {"A\u202Efdp.exe", ".pdf", "A_fdp.exe.pdf"},
        {"X\x7f", ".pdf", "X_.pdf"},
    };
    for (const auto &c : cases) {
        // The loop is a single test, so the trace labels each failure with the number being
        // checked.
        SCOPED_TRACE(c.number);
        EXPECT_EQ(documentFileName(QString::fromUtf8(c.number), QString::fromUtf8(c.suffix)),
                  QString::fromUtf8(c.expected));
    }
}

// Trailing dots and blanks are cut, so "report. " gives "report". A name that strips down to
// nothing, such as " .. " or a null QString, falls back to "document", as the empty number does
// above.
TEST(DocumentFileName, PlainNamesHaveNoFolderAndNeverEndInADotOrBlank)
{
    EXPECT_EQ(plainFileName(QStringLiteral("a/b\\c")), QStringLiteral("a_b_c"));
    EXPECT_EQ(plainFileName(QStringLiteral("report. ")), QStringLiteral("report"));
    EXPECT_EQ(plainFileName(QStringLiteral(" .. ")), QStringLiteral("document"));
    EXPECT_EQ(plainFileName(QString()), QStringLiteral("document"));
}

TEST(DocumentNumbers, ControlCharactersAreFound)
{
    // The C1 codes too: an XML file holds them, but a viewer shows nothing or breaks the line
    // there (U+0085 is "next line"), so two numbers would look alike.
    for (const QString &s :
         {QStringLiteral("INV\t"), QStringLiteral("A\nB"), QStringLiteral("\r"), QStringLiteral("X\x1b"),
          QStringLiteral("\x7f"), QString(QChar(0)) + u'1', QStringLiteral("INV\u0085-0001"),
          QStringLiteral("\u0080"), QStringLiteral("A\u009f")})
        EXPECT_TRUE(hasControlCharacter(s)) << s.toStdString();
    // Blanks, signs and letters of any script are no control characters.
    for (const QString &s :
         {QString(), QStringLiteral("INV 2026/01"), QStringLiteral("FT–№7"), QStringLiteral("রসিদ"),
          QStringLiteral("\u00a0\u00a1"), QStringLiteral("A\U0001F600")})
        EXPECT_FALSE(hasControlCharacter(s)) << s.toStdString();
}
