/*
 * Checks that the two calendars of the date range picker name March and Monday in the language set
 * through L10n, for English, Italian and Bengali. It reaches Qt's inner calendar widgets by their
 * object names, qt_calendar_monthbutton and qt_calendar_calendarview.
 */
#include "text/l10n.h"
#include "modal_helpers.h"
#include "widgets/date_range_dialog.h"
#include "widgets/date_range_picker.h"

#include <QAbstractItemModel>
#include <QCalendarWidget>
#include <QLocale>
#include <QTableView>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// Sets English back when the test leaves, also through an ASSERT return, so later tests run in
// English.
struct LanguageBack
{
    ~LanguageBack() { L10n::setLanguage(QStringLiteral("en")); }
};

} // namespace

// The calendars of a range name the months and the days of the week in the interface's
// language, whatever the system's is.
TEST(DateRangeDialog, TheCalendarsSpeakTheInterfacesLanguage)
{
    LanguageBack back;
    const struct
    {
        const char *language;
        QLocale locale;
    } cases[] = {
        {"en", QLocale(QLocale::English, QLocale::UnitedStates)},
        {"it", QLocale(QLocale::Italian, QLocale::Italy)},
        {"bn", QLocale(QLocale::Bengali, QLocale::Bangladesh)},
    };
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        // Set before the picker opens, so the dialog is built in that language.
        L10n::setLanguage(QString::fromLatin1(c.language));
        QWidget host;
        host.resize(900, 700);
        host.show();
        // The range 3 to 9 March 2025 puts both calendars on March, which is why month 3 is
        // compared.
        auto answer = showDateRangePicker(&host, {QDate(2025, 3, 3), QDate(2025, 3, 9)}, QDate(2020, 1, 1),
                                          QDate(2100, 1, 1));
        auto *dialog = qobject_cast<DateRangeDialog *>(waitForWindow("dateRangeDialog"));
        ASSERT_NE(dialog, nullptr);
        const QList<QCalendarWidget *> calendars = dialog->findChildren<QCalendarWidget *>();
        ASSERT_EQ(calendars.size(), 2);
        for (QCalendarWidget *calendar : calendars) {
            SCOPED_TRACE(calendar->objectName().toStdString());
            auto *month = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"));
            ASSERT_NE(month, nullptr);
            // The '&' is dropped because the button text may carry a shortcut marker.
            const QString monthText = QString(month->text()).remove(QLatin1Char('&'));
            EXPECT_TRUE(monthText == c.locale.standaloneMonthName(3) || monthText == c.locale.monthName(3))
                << monthText.toStdString();
            auto *days = calendar->findChild<QTableView *>(QStringLiteral("qt_calendar_calendarview"));
            ASSERT_NE(days, nullptr);
            // The first row of the grid names the days, from Monday.
            const QString monday = days->model()->index(0, 0).data().toString();
            EXPECT_TRUE(monday == c.locale.dayName(1, QLocale::ShortFormat) ||
                        monday == c.locale.standaloneDayName(1, QLocale::ShortFormat))
                << monday.toStdString();
            // For the other languages the names must also differ from the English ones, so an
            // English system locale cannot make the test pass.
            if (QString::fromLatin1(c.language) != QLatin1String("en")) {
                EXPECT_NE(monthText, english.standaloneMonthName(3));
                EXPECT_NE(monday, english.dayName(1, QLocale::ShortFormat));
            }
        }
        dialog->reject();
        EXPECT_EQ(await(answer), std::nullopt);
    }
}
