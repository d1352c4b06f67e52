// A reference beside the bare window in the start benchmark: a program that draws nothing but
// what the login shows on a new database (its picture, drawn ahead as the program's is, its
// title and one name on a button, in a column at most 360 wide in a scroll area, in the
// compiled-in Noto Sans and its bold) and
// does nothing else: no database, no settings, no threads. The benchmark hands it the font rules
// of the program's start, in a file named by its one argument, and it puts them in place as the
// program does: from memory, before the toolkit starts, so that no configuration file of the
// system is read (named by FONTCONFIG_FILE, the rules come with every file of fontconfig's
// folder of examples, conf.avail, read and parsed: 2 to 3 ms that the program never spends).
// What it takes over the bare window is what the login's text and widgets cost by themselves.

#include "widgets/prerendered_pictures.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QResource>
#include <QScrollArea>
#include <QVBoxLayout>

#ifdef LOGIN_WIDGETS_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace {

void addFont(const char *path)
{
    const QResource font(QString::fromLatin1(path));
    QFontDatabase::addApplicationFontFromData(
        QByteArray::fromRawData(reinterpret_cast<const char *>(font.data()), qsizetype(font.size())));
}

void useFontRules(const char *path)
{
#ifdef LOGIN_WIDGETS_FONTCONFIG
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray rules = file.readAll();
    FcConfig *config = FcConfigCreate();
    if (config && FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8 *>(rules.constData()),
                                                 FcTrue))
        FcConfigSetCurrent(config);
    if (config)
        FcConfigDestroy(config); // held by fontconfig where it was put in place
#else
    Q_UNUSED(path);
#endif
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1)
        useFontRules(argv[1]);
    QApplication app(argc, argv);
    addFont(":/fonts/NotoSans-Regular.ttf");
    addFont(":/fonts/NotoSans-Bold.ttf");
    QFont font = QApplication::font();
    font.setFamilies({QStringLiteral("Noto Sans")});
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
