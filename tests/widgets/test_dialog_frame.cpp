// The shared frame of the dialogs: a body that scrolls within the screen above a row of buttons
// that stays in view, and the one order of those buttons.

#include "modal_helpers.h"
#include "test_support.h"
#include "widgets/dialog_frame.h"

#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

using namespace testsupport;

namespace {

struct Framed
{
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QDialog *dialog = new QDialog(window.get());
    QVBoxLayout *body = fittedDialogBody(dialog);
    DialogButtons *buttons = new DialogButtons(dialog);

    Framed()
    {
        window->setGeometry(QGuiApplication::primaryScreen()->availableGeometry().adjusted(20, 20, -20, -20));
        window->show();
    }
    QScrollArea *area() const { return dialog->findChild<QScrollArea *>(QStringLiteral("dialogBody")); }
    void addLines(int n)
    {
        for (int i = 0; i < n; ++i)
            body->addWidget(new QLabel(QStringLiteral("Line %1").arg(i), dialog));
    }
    QRect screenArea() const { return dialogArea(window.get(), dialog); }
};

} // namespace

// Added in any order, the buttons stand Delete, Cancel, Save; they answer as a button box does.
TEST(DialogFrame, ButtonsStandInOneOrderAndAnswerLikeAButtonBox)
{
    Framed f;
    QPushButton *save = f.buttons->addButton(QStringLiteral("Save"), QDialogButtonBox::AcceptRole);
    QPushButton *cancel = f.buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    QPushButton *more = f.buttons->addButton(QStringLiteral("Receive"), QDialogButtonBox::ActionRole);
    QPushButton *del = f.buttons->addButton(QStringLiteral("Delete"), QDialogButtonBox::DestructiveRole);
    EXPECT_EQ(f.buttons->buttons(), (QList<QPushButton *>{del, cancel, save, more}));

    QSignalSpy accepted(f.buttons, &DialogButtons::accepted);
    QSignalSpy rejected(f.buttons, &DialogButtons::rejected);
    f.dialog->open();
    ASSERT_TRUE(waitFor([&] { return f.dialog->isVisible(); }));
    // No default button was set: the first accept button becomes it, so Enter saves.
    EXPECT_TRUE(save->isDefault());
    EXPECT_LT(del->x(), cancel->x());
    EXPECT_LT(cancel->x(), save->x());
    QTest::mouseClick(save, Qt::LeftButton);
    QTest::mouseClick(more, Qt::LeftButton);
    QTest::mouseClick(del, Qt::LeftButton);
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_EQ(rejected.count(), 0);
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_EQ(rejected.count(), 1);
}

// A dialog with more content than the screen holds is as tall as the screen, its body scrolls
// and its buttons stay inside; a size the dialog asked for itself is bounded the same way.
TEST(DialogFrame, ContentTallerThanTheScreenScrollsAboveTheButtons)
{
    for (bool askedForSize : {false, true}) {
        Framed f;
        f.addLines(120);
        QPushButton *save = f.buttons->addButton(QStringLiteral("Save"), QDialogButtonBox::AcceptRole);
        if (askedForSize)
            f.dialog->resize(440, 4000);
        f.dialog->open();
        ASSERT_TRUE(waitFor([&] { return f.dialog->isVisible(); }));
        const QRect area = f.screenArea();
        EXPECT_LE(f.dialog->height(), area.height()) << askedForSize;
        EXPECT_TRUE(area.contains(f.dialog->geometry())) << askedForSize;
        EXPECT_TRUE(area.contains(QRect(save->mapToGlobal(QPoint(0, 0)), save->size()))) << askedForSize;
        EXPECT_GT(f.area()->verticalScrollBar()->maximum(), 0) << askedForSize;
        EXPECT_FALSE(f.area()->horizontalScrollBar()->isVisible()) << askedForSize;
        // The last line can be scrolled to.
        auto *last = f.dialog->findChildren<QLabel *>().last();
        f.area()->ensureWidgetVisible(last);
        const QRect shown(f.area()->viewport()->mapToGlobal(QPoint(0, 0)), f.area()->viewport()->size());
        EXPECT_TRUE(shown.contains(QRect(last->mapToGlobal(QPoint(0, 0)), last->size()))) << askedForSize;
    }
}

// A short dialog takes the height its content needs, without a scroll bar, and grows with what
// it shows later (an error under a field) while the screen has room; then the body scrolls.
TEST(DialogFrame, AShortDialogFitsItsContentAndGrowsUntilTheScreenIsFull)
{
    Framed f;
    f.addLines(3);
    f.buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    f.dialog->open();
    ASSERT_TRUE(waitFor([&] { return f.dialog->isVisible(); }));
    EXPECT_EQ(f.area()->verticalScrollBar()->maximum(), 0);
    const int before = f.dialog->height();

    f.addLines(3);
    EXPECT_TRUE(waitFor([&] { return f.dialog->height() > before; }));
    QTest::qWait(20);
    EXPECT_EQ(f.area()->verticalScrollBar()->maximum(), 0) << "grown to show it all";

    f.addLines(150);
    const QRect area = f.screenArea();
    EXPECT_TRUE(waitFor([&] { return f.dialog->height() == area.height(); }));
    EXPECT_TRUE(area.contains(f.dialog->geometry()));
    EXPECT_TRUE(waitFor([&] { return f.area()->verticalScrollBar()->maximum() > 0; }));
}
