// A reference beside the bare window in the start benchmark: a program that draws nothing but
// what the login shows on a new database (its picture, drawn ahead as the program's is, its
// title and one name on a button, in a column at most 360 wide in a scroll area, in the
// compiled-in Noto Sans and its bold) and does nothing else: no database, no settings, no
// threads. Its fonts start as the program's do, through the same code: the start's font rules
// put in place from memory before the toolkit starts, then Noto Sans and its bold registered,
// here on the interface thread. What it takes over the bare window is what the login's text and
// widgets cost by themselves.

#include "base/fonts.h"
#include "widgets/prerendered_pictures.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

int main(int argc, char **argv)
{
    const InterfaceFontsStart fonts;
    QApplication app(argc, argv);
    QFont font = QApplication::font();
    font.setFamilies(registerInterfaceFonts());
    QApplication::setFont(font);

    QWidget window;
    window.resize(1200, 800);
    auto *scroll = new QScrollArea(&window);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    (new QVBoxLayout(&window))->addWidget(scroll);
    // The column of the login, at most 360 wide, in the middle of the page.
    auto *page = new QWidget;
    auto *pageLayout = new QVBoxLayout(page);
    auto *row = new QHBoxLayout();
    auto *holder = new QWidget(page);
    holder->setMaximumWidth(360);
    row->addStretch();
    row->addWidget(holder, 1);
    row->addStretch();
    pageLayout->addStretch();
    pageLayout->addLayout(row);
    pageLayout->addStretch();
    auto *column = new QVBoxLayout(holder);

    const int side = qRound(48 * app.devicePixelRatio());
    QPixmap picture = QPixmap::fromImage(prerenderedPicture(QStringLiteral("people"), side));
    picture.setDevicePixelRatio(app.devicePixelRatio());
    auto *icon = new QLabel(holder);
    icon->setPixmap(picture);
    icon->setAlignment(Qt::AlignHCenter);
    column->addWidget(icon);

    auto *title = new QLabel(QStringLiteral("Who's working?"), holder);
    QFont bold = title->font();
    bold.setPointSizeF(bold.pointSizeF() * 1.5);
    bold.setBold(true);
    title->setFont(bold);
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);

    auto *name = new QPushButton(QStringLiteral("Anna"), holder);
    name->setObjectName(QStringLiteral("loginMember_1"));
    name->setMinimumHeight(48);
    column->addWidget(name);
    scroll->setWidget(page);

    window.show();
    return app.exec();
}
