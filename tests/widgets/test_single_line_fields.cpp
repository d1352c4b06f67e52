#include "test_support.h"
#include "widgets/single_line_fields.h"

#include <QApplication>
#include <QClipboard>
#include <QIntValidator>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

TEST(SingleLineFields, LineBreaksAndTabsBecomeBlanks)
{
    const struct
    {
        const char16_t *text;
        int pos;
        const char16_t *flat;
        int flatPos;
    } cases[] = {
        {u"Cake", 4, u"Cake", 4},
        {u"Cake\nFresh", 10, u"Cake Fresh", 10},
        {u"Cake\r\nFresh", 11, u"Cake Fresh", 10},
        {u"Cake\r\nFresh", 2, u"Cake Fresh", 2},
        {u"a\rb\tc\vd\fe", 9, u"a b c d e", 9},
        {u"Caff\u00e8\u2028Latte\u2029", 12, u"Caff\u00e8 Latte ", 12},
        {u"\r\n\r\n", 4, u"  ", 2},
        {u"tail\n", 5, u"tail ", 5},
    };
    for (const auto &c : cases) {
        QString text = QString::fromUtf16(c.text);
        int pos = c.pos;
        flattenLineBreaks(text, pos);
        EXPECT_EQ(text, QString::fromUtf16(c.flat)) << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(pos, c.flatPos) << QString::fromUtf16(c.text).toStdString();
    }
}

// The test program installs the rule as the program does: every single-line field flattens what
// is pasted or typed into it as it arrives, except a PIN and a field with a validator of its own.
TEST(SingleLineFields, EveryFieldOfTheApplicationFlattensWhatArrives)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *name = new QLineEdit(&window);
    auto *pin = new QLineEdit(&window);
    pin->setEchoMode(QLineEdit::Password);
    auto *number = new QLineEdit(&window);
    number->setValidator(new QIntValidator(0, 999, number));
    for (QLineEdit *e : {name, pin, number})
        layout->addWidget(e);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // Pasted from a spreadsheet: the line break and the tab become blanks.
    QApplication::clipboard()->setText(QStringLiteral("Torta\tdella nonna\r\n"));
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("Big "));
    QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(name->text(), QStringLiteral("Big Torta della nonna "));
    EXPECT_EQ(name->cursorPosition(), name->text().size());
    // Typed in the middle as well.
    name->setCursorPosition(3);
    name->insert(QStringLiteral("\n"));
    EXPECT_EQ(name->text(), QStringLiteral("Big  Torta della nonna "));

    // A field filled from a stored text with a line break shows it on one line.
    name->setText(QStringLiteral("Line one\nline two"));
    EXPECT_EQ(name->text(), QStringLiteral("Line one line two"));

    // A PIN is taken as typed; a number field keeps its own rule.
    pin->setFocus();
    pin->insert(QStringLiteral("12\t34"));
    EXPECT_EQ(pin->text(), QStringLiteral("12\t34"));
    EXPECT_EQ(number->validator()->metaObject()->className(), std::string("QIntValidator"));

    // A field made after the start gets the rule too, before it is shown.
    QLineEdit late;
    late.ensurePolished();
    late.setText(QStringLiteral("a\nb"));
    EXPECT_EQ(late.text(), QStringLiteral("a b"));
}
