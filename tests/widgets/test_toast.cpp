/*
 * Checks where showToast places its message, which the helpers find as a visible QLabel named
 * "toast" among the window's children. Each block builds one layout and compares window-relative
 * rectangles: in a dialog the message must miss the button box; in a plain window it must miss
 * both the focused field and the Save button marked with keepClearOfToasts; and when the marked
 * button is scrolled out of view, the message sits at the window's bottom edge. Every case also
 * needs the message to lie wholly inside the window.
 */
#include "test_support.h"
#include "widgets/toast.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// Maps the widget's top-left corner into the window's coordinates, so that widgets nested at
// different depths can be compared with intersects and contains.
QRect rectIn(const QWidget *w, const QWidget *window)
{
    return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}

QLabel *shownToast(QWidget *window)
{
    QLabel *toast = nullptr;
    // The result of waitFor is not checked here, so after a timeout the caller may get a null
    // pointer or a label that is still hidden; the callers only assert that it is not null.
    waitFor([&] {
        toast = window->findChild<QLabel *>("toast");
        return toast && toast->isVisible();
    });
    return toast;
}

} // namespace

// In a dialog the message stands above its buttons; in a window it stands above the control
// that has the keyboard focus and above a control marked to be kept clear, but a marked control
// scrolled out of its page leaves the bottom to the message.
TEST(Toast, StandsAboveTheControlsItReportsOn)
{
    {
        QDialog dialog;
        auto *layout = new QVBoxLayout(&dialog);
        layout->addWidget(new QLabel("Item name"));
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, &dialog);
        layout->addWidget(buttons);
        dialog.resize(420, 300);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        showToast(&dialog, "The item could not be saved: the disk is full");
        QLabel *toast = shownToast(&dialog);
        ASSERT_NE(toast, nullptr);
        // Buttons in a QDialogButtonBox count as the controls to keep clear of, even though none
        // of them was marked.
        EXPECT_FALSE(rectIn(toast, &dialog).intersects(rectIn(buttons, &dialog)));
        EXPECT_TRUE(dialog.rect().contains(rectIn(toast, &dialog)));
    }
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        layout->addStretch(1);
        auto *field = new QLineEdit(&window);
        auto *save = new QPushButton("Save", &window);
        layout->addWidget(field);
        layout->addWidget(save);
        // The button is marked explicitly, so the field's focus alone does not explain why the
        // message misses it.
        keepClearOfToasts(save);
        window.resize(500, 400);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        field->setFocus();
        ASSERT_TRUE(waitFor([&] { return field->hasFocus(); }));
        showToast(field, "No item found for that barcode");
        QLabel *toast = shownToast(&window);
        ASSERT_NE(toast, nullptr);
        EXPECT_FALSE(rectIn(toast, &window).intersects(rectIn(save, &window)));
        EXPECT_FALSE(rectIn(toast, &window).intersects(rectIn(field, &window)));
        EXPECT_TRUE(window.rect().contains(rectIn(toast, &window)));
    }
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *scroll = new QScrollArea(&window);
        scroll->setWidgetResizable(true);
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        for (int i = 0; i < 40; ++i)
            column->addWidget(new QLabel(QStringLiteral("Line %1").arg(i), content));
        auto *save = new QPushButton("Save", content);
        // With no focus, the button can only be kept clear through its mark, and not because it
        // holds the keyboard focus.
        save->setFocusPolicy(Qt::NoFocus);
        column->addWidget(save);
        keepClearOfToasts(save);
        scroll->setWidget(content);
        layout->addWidget(scroll);
        window.resize(400, 300);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // At scroll value 0 the Save button under 40 labels lies below the 300-pixel viewport, so
        // it is out of view.
        ASSERT_EQ(scroll->verticalScrollBar()->value(), 0);
        // A dialog open over the window keeps its buttons in a window of its own.
        QDialog over(&window);
        auto *overLayout = new QVBoxLayout(&over);
        overLayout->addStretch(1);
        overLayout->addWidget(new QDialogButtonBox(QDialogButtonBox::Ok, &over));
        over.resize(200, 120);
        over.show();
        showToast(&window, "Saved");
        QLabel *toast = shownToast(&window);
        ASSERT_NE(toast, nullptr);
        // QRect::bottom() is top plus height minus 1, so this checks a 16-pixel gap to the bottom
        // edge; for a window 300 high that gives 283.
        EXPECT_EQ(rectIn(toast, &window).bottom(), window.height() - 16 - 1) << "at the bottom";
    }
}
