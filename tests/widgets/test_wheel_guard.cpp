#include "test_support.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

// One turn of the wheel away from the user (the page moves down), where a real wheel lands: on
// the field's text line when it has one, going on to the field when the line leaves it, as the
// toolkit passes a wheel on from a widget that ignores it.
void turnWheel(QWidget *field)
{
    QWidget *target = field;
    if (auto *edit = field->findChild<QLineEdit *>())
        target = edit;
    for (QWidget *w = target;; w = field) {
        const QPointF at(w->width() / 2.0, w->height() / 2.0);
        QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &e);
        if (e.isAccepted() || w == field)
            break;
    }
}

// A page taller than its window, a drop-down and a number field near its top.
struct Page
{
    QWidget window;
    QScrollArea *scroll = nullptr;
    QComboBox *combo = nullptr;
    QSpinBox *spin = nullptr;
    QLineEdit *other = nullptr;

    Page()
    {
        auto *outer = new QVBoxLayout(&window);
        scroll = new QScrollArea(&window);
        scroll->setWidgetResizable(true);
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        combo = new QComboBox(content);
        combo->addItems({"English", "Italiano", "বাংলা"});
        combo->setCurrentIndex(1);
        spin = new QSpinBox(content);
        spin->setRange(0, 100);
        spin->setValue(50);
        other = new QLineEdit(content);
        column->addWidget(combo);
        column->addWidget(spin);
        column->addWidget(other);
        for (int i = 0; i < 40; ++i)
            column->addWidget(new QLabel(QStringLiteral("Line %1").arg(i), content));
        scroll->setWidget(content);
        outer->addWidget(scroll);
        window.resize(320, 240);
        window.show();
    }
    int scrolled() const { return scroll->verticalScrollBar()->value(); }
};

} // namespace

// Over a field the user has not chosen, the wheel scrolls the page and the value stays: also
// over a field the program focused by itself (a screen's default focus). Once the user has put
// the keyboard on it, with a click or Tab, the wheel changes its value and the page stays.
TEST(WheelGuard, FieldsInAScrolledPageTakeTheWheelOnlyWhenChosen)
{
    enum class Focus
    {
        None,
        ByProgram,
        ByClick,
        ByTab
    };
    const struct
    {
        Focus focus;
        bool fieldTakesIt;
    } cases[] = {{Focus::None, false}, {Focus::ByProgram, false}, {Focus::ByClick, true}, {Focus::ByTab, true}};
    for (const auto &c : cases) {
        for (bool overCombo : {true, false}) {
            Page page;
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&page.window));
            page.window.activateWindow();
            ASSERT_GT(page.scroll->verticalScrollBar()->maximum(), 0);
            QWidget *field = overCombo ? static_cast<QWidget *>(page.combo) : page.spin;
            page.other->setFocus(Qt::MouseFocusReason);
            if (c.focus == Focus::ByProgram)
                field->setFocus(Qt::OtherFocusReason);
            else if (c.focus == Focus::ByClick)
                field->setFocus(Qt::MouseFocusReason);
            else if (c.focus == Focus::ByTab)
                field->setFocus(Qt::TabFocusReason);
            const std::string label = std::string(overCombo ? "combo" : "spin box") + " focus " +
                                      std::to_string(int(c.focus));

            turnWheel(field);
            if (c.fieldTakesIt) {
                EXPECT_EQ(page.scrolled(), 0) << label;
                if (overCombo)
                    EXPECT_EQ(page.combo->currentIndex(), 2) << label;
                else
                    EXPECT_EQ(page.spin->value(), 49) << label;
            } else {
                EXPECT_GT(page.scrolled(), 0) << label;
                EXPECT_EQ(page.combo->currentIndex(), 1) << label;
                EXPECT_EQ(page.spin->value(), 50) << label;
            }
        }
    }
}

// The first turn over a field does not give it the focus, so it cannot arm the next turn; and
// leaving the field for another disarms it again.
TEST(WheelGuard, TheWheelGivesNoFocusAndLeavingDisarms)
{
    Page page;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page.window));
    page.window.activateWindow();
    EXPECT_EQ(page.combo->focusPolicy() & Qt::WheelFocus, Qt::StrongFocus);
    EXPECT_EQ(page.spin->focusPolicy() & Qt::WheelFocus, Qt::StrongFocus);

    page.combo->setFocus(Qt::MouseFocusReason);
    page.other->setFocus(Qt::TabFocusReason);
    page.combo->setFocus(Qt::OtherFocusReason);
    turnWheel(page.combo);
    EXPECT_EQ(page.combo->currentIndex(), 1);
    EXPECT_GT(page.scrolled(), 0);
}

// Outside a scrolling page there is nothing to scroll, and the field keeps the toolkit's ways.
TEST(WheelGuard, AFieldOutsideAScrolledPageKeepsTheWheel)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *combo = new QComboBox(&window);
    combo->addItems({"58mm", "80mm"});
    layout->addWidget(combo);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    turnWheel(combo);
    EXPECT_EQ(combo->currentIndex(), 1);
}
