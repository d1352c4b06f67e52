#include "app/start_fonts.h"

#include "base/answer.h"
#include "base/fonts.h"

#include <QApplication>
#include <QEvent>
#include <QPromise>
#include <QWidget>

void useSystemFonts(InterfaceFontsStart &fonts)
{
    if (fonts.systemInUse())
        return;
    fonts.useSystemFonts();
    // The font each widget asks for is the same; what it finds for it is not.
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget *widget : widgets) {
        QEvent changed(QEvent::FontChange);
        QCoreApplication::sendEvent(widget, &changed);
    }
}

void whenSystemFonts(InterfaceFontsStart &fonts, QObject *receiver, std::function<void()> then)
{
    fonts.readSystemFonts();
    settle(fonts.systemRead(), receiver, [&fonts, then = std::move(then)] {
        useSystemFonts(fonts);
        if (then)
            then();
    });
}

bool loginNamesDrawn(const QList<Staff> &staff)
{
    for (const Staff &member : staff) {
        if (!member.active)
            continue;
        registerFontsFor(member.name);
        if (!fontsDraw(member.name))
            return false;
    }
    return true;
}

QFuture<QList<Staff>> staffWithTheirFonts(QFuture<QList<Staff>> staff, InterfaceFontsStart &fonts,
                                          QObject *receiver)
{
    // An answer that has come already is passed on as it is, where its names need nothing more:
    // the gate then takes it at once.
    if (const std::optional<QList<Staff>> members = answeredAlready(staff); members && loginNamesDrawn(*members))
        return staff;
    auto passed = std::make_shared<QPromise<QList<Staff>>>();
    passed->start();
    QFuture<QList<Staff>> out = passed->future();
    whenAnswered(staff, receiver, [passed, &fonts, receiver](QFuture<QList<Staff>> done) {
        QList<Staff> members;
        try {
            if (answer_detail::endedEmpty(done))
                return; // dropped unfinished: so is what is passed on
            members = done.result();
        } catch (...) {
            passed->setException(std::current_exception());
            passed->finish();
            return;
        }
        const auto pass = [passed, members] {
            passed->addResult(members);
            passed->finish();
        };
        if (loginNamesDrawn(members)) {
            pass();
            return;
        }
        whenSystemFonts(fonts, receiver, pass);
    });
    return out;
}
