#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace testsupport {

// After a confirm that had to be refused: `form` is still open with `message` on the red line
// under `field`, which keeps the text as typed and has the focus for mending it.
inline void expectRefusedEntry(QWidget *form, QLineEdit *field, QLabel *error, const QString &typed,
                               const QString &message)
{
    QTest::qWait(20);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), message);
    EXPECT_EQ(field->text(), typed);
    EXPECT_EQ(form->focusWidget(), field);
}

} // namespace testsupport
