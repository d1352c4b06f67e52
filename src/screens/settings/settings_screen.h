#pragma once

#include "widgets/item_photo_picker.h"
#include "widgets/screen_base.h"

#include <QFuture>
#include <QHash>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;

// The settings section: language and default dial code for everyone; for who manages the
// business also the currency, numbering, business profile, printer, customer display and
// payments; and the cards to the other settings screens, each shown by the active member's
// permissions and the business type. Choices save at once; the profile's texts on Save.
class SettingsScreen : public ScreenBase
{
    Q_OBJECT
public:
    // Gives the chosen picture as image text, none when cancelled, or says the file was unreadable.
    using LogoPicker = std::function<QFuture<ChosenImage>(QWidget *parent)>;
    // Makes a screen of another part of the program that the hub opens, from the hub's context.
    using ScreenMaker = std::function<QWidget *(const ScreenContext &)>;

    // The parts that come from elsewhere; an empty one leaves its entry out.
    struct Options
    {
        LogoPicker pickLogo;
        ScreenMaker manageTables;
        ScreenMaker giftCards;
        ScreenMaker purchaseOrders;
    };

    SettingsScreen(AppDb &db, ActiveStaffSession &session, AppSettings &settings, Options options = {},
                   QWidget *parent = nullptr);

    // What is typed in one of the seven fields ("settingsCurrency", "settingsPrefix",
    // "settingsBizName", ...), kept across redraws.
    QString typed(const QString &field) const { return _typed.value(field); }

private:
    void scheduleRedraw();
    void redraw();
    void build(QWidget *content, QVBoxLayout *column);
    // Saves the settings after `apply`; on a failure `undo` and the message.
    void saveNow(const std::function<void()> &apply, const std::function<void()> &undo);
    void save();
    void pickLogo();
    void removeLogo();
    void open(QWidget *screen, bool redrawOnClose = false);
    bool may(const QString &permission) const;

    Options _options;
    QScrollArea *_scroll;
    QPointer<QWidget> _content;
    QHash<QString, QString> _typed;
};
