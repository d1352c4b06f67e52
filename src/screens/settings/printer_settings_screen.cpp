/*
 * Builds a receipt printer section and, when the business type is "restaurant", a kitchen printer
 * section. Each section has a connection segment (network, usb, bluetooth), a host and port row, a
 * Windows printer combo, a COM port combo and a paper width segment. The connection, combo and
 * paper choices live in two PrinterForm structs that clicks update, while host and port stay in
 * their line edits. redraw shows the row the transport needs and refills the combos from the
 * shared _printers and _comPorts lists. Test print, drawer kick and kitchen test build a transport
 * from the current form, then run connect, write and disconnect asynchronously while the test
 * buttons are off. save writes all fourteen printer settings through saveSettings, with a snapshot
 * to restore.
 */
#include "screens/settings/printer_settings_screen.h"

#include "base/answer.h"
#include "text/l10n.h"
#include "pos/printer_transport_io.h"
#include "pos/receipt_builder.h"
#include "pos/receipt_job.h"
#include "data/settings.h"
#include "widgets/mnemonic_text.h"
#include "widgets/theme.h"
#include "widgets/toast.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace settingsform;

namespace {

QString t(const char *key)
{
    return L10n::t(QString::fromLatin1(key));
}

// Puts a caption with the field as its buddy above the field, with no margins, so the rows line up
// with the other form widgets.
QWidget *labelled(const QString &label, QWidget *field, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    auto *caption = new QLabel(label, box);
    caption->setBuddy(field);
    l->addWidget(caption);
    l->addWidget(field);
    return box;
}

} // namespace

// Examples: " 9101 " → 9101; "" or "abc" → 9100; "-5" → -5, since toLongLong accepts a sign.
qint64 PrinterSettingsScreen::portFrom(const QString &text)
{
    bool ok = false;
    const qint64 port = text.trimmed().toLongLong(&ok);
    return ok ? port : 9100;
}

PrinterSettingsScreen::PrinterSettingsScreen(AppDb &db, ActiveStaffSession &session, AppSettings &settings,
                                             Clock clock, QWidget *parent)
    : ScreenBase({db, session, settings, std::move(clock)}, Placement::OverShell, parent),
      _restaurant(settings.businessType == QStringLiteral("restaurant"))
{
    setObjectName(QStringLiteral("printerSettingsScreen"));
    // Working copies of the stored choices; clicks change these, and _settings changes only on
    // save.
    _pos = {settings.posConnType, settings.posWindowsPrinterName, settings.posComPort,
            settings.posPaperWidth};
    _kot = {settings.kotConnType, settings.kotWindowsPrinterName, settings.kotComPort,
            settings.kotPaperWidth};

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 0);
    addHeader(layout, t("printerSettings"), QStringLiteral("printerSettings"));
    QVBoxLayout *column = nullptr;
    layout->addWidget(scrollColumn(this, column), 1);
    QWidget *content = column->parentWidget();

    // Only the receipt section gets refresh buttons; the kitchen section shows the same lists, so
    // refreshing here updates both.
    buildSection(_posUi, _pos, QStringLiteral("pos"), content, column, true);
    // Filled after buildSection, which creates the host and port edits.
    _posUi.host->setText(settings.posHost);
    _posUi.port->setText(QString::number(settings.posPort));

    _autoOpenDrawer = new QCheckBox(mnemonicSafe(t("autoOpenDrawer")), content);
    _autoOpenDrawer->setObjectName(QStringLiteral("autoOpenDrawer"));
    _autoOpenDrawer->setChecked(settings.autoOpenDrawer);
    column->addWidget(_autoOpenDrawer);

    auto *save = new QPushButton(mnemonicSafe(t("save")), content);
    save->setObjectName(QStringLiteral("printerSave"));
    save->setMinimumHeight(40);
    column->addWidget(save);
    connect(save, &QPushButton::clicked, this, &PrinterSettingsScreen::save);

    auto *tests = new QHBoxLayout();
    // Created here rather than in buildSection so it sits beside the drawer button; setBusy relies
    // on it being set.
    _posUi.test = new QPushButton(mnemonicSafe(t("testPrint")), content);
    _posUi.test->setObjectName(QStringLiteral("testPrint"));
    _openDrawer = new QPushButton(mnemonicSafe(t("openDrawer")), content);
    _openDrawer->setObjectName(QStringLiteral("openDrawer"));
    tests->addWidget(_posUi.test, 1);
    tests->addWidget(_openDrawer, 1);
    column->addLayout(tests);
    connect(_posUi.test, &QPushButton::clicked, this, &PrinterSettingsScreen::testPrint);
    connect(_openDrawer, &QPushButton::clicked, this, &PrinterSettingsScreen::openDrawerNow);

    // Kitchen widgets exist only in restaurant mode; elsewhere _kotEnabled, _kotBody and _kotUi's
    // pointers stay null, and later code checks _restaurant or the pointer before using them.
    if (_restaurant) {
        auto *line = new QFrame(content);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Plain);
        line->setStyleSheet(theme::textStyle(theme::divider));
        column->addWidget(line);
        column->addWidget(heading(t("kitchenPrinter"), content));
        _kotEnabled = new QCheckBox(mnemonicSafe(t("kotEnabled")), content);
        _kotEnabled->setObjectName(QStringLiteral("kotEnabled"));
        _kotEnabled->setChecked(settings.kotEnabled);
        column->addWidget(_kotEnabled);
        column->addWidget(note(t("kotEnabledHint"), content));
        _kotBody = new QWidget(content);
        _kotBody->setObjectName(QStringLiteral("kotBody"));
        auto *body = new QVBoxLayout(_kotBody);
        body->setContentsMargins(0, 0, 0, 0);
        buildSection(_kotUi, _kot, QStringLiteral("kot"), _kotBody, body, false);
        _kotUi.host->setText(settings.kotHost);
        _kotUi.port->setText(QString::number(settings.kotPort));
        // Placed inside _kotBody, so it hides with the rest of the kitchen settings when the
        // kitchen printer is off.
        _kotUi.test = new QPushButton(mnemonicSafe(t("testPrint")), _kotBody);
        _kotUi.test->setObjectName(QStringLiteral("testPrintKot"));
        body->addWidget(_kotUi.test);
        column->addWidget(_kotBody);
        connect(_kotUi.test, &QPushButton::clicked, this, &PrinterSettingsScreen::testPrintKot);
        // Toggling the checkbox re-runs redraw to show or hide the kitchen body.
        connect(_kotEnabled, &QCheckBox::toggled, this, &PrinterSettingsScreen::redraw);

        // A second Save at the end of the longer restaurant form; it calls the same save, which
        // writes both sections.
        auto *save2 = new QPushButton(mnemonicSafe(t("save")), content);
        save2->setObjectName(QStringLiteral("printerSaveKot"));
        save2->setMinimumHeight(40);
        column->addWidget(save2);
        connect(save2, &QPushButton::clicked, this, &PrinterSettingsScreen::save);
    }
    column->addStretch();

    // Focuses the host edit when the network row shows, otherwise the checked connection button.
    setFocusTarget([this]() -> QWidget * {
        if (_posUi.host->isVisible())
            return _posUi.host;
        return _posUi.conn.group->checkedButton();
    });
    // redraw runs first so the right rows show; the printer list comes back asynchronously, so its
    // combos stay empty until refreshPrinters answers.
    redraw();
    refreshComPorts();
    refreshPrinters();
}

void PrinterSettingsScreen::buildSection(Section &s, PrinterForm &form, const QString &prefix,
                                         QWidget *parent, QVBoxLayout *column, bool withRefresh)
{
    // Button names are prefixed per section, e.g. "posConn_" and "kotConn_", so the two sections'
    // buttons stay apart.
    s.conn = segmented({QStringLiteral("network"), QStringLiteral("usb"), QStringLiteral("bluetooth")},
                       {t("network"), t("usb"), t("bluetooth")}, prefix + QStringLiteral("Conn_"), parent);
    // A stored value outside the three shows the segment of the transport it stands for; the
    // value itself stays in the form until another is chosen.
    s.conn.select(transportConnType(form.connType));
    column->addWidget(s.conn.row);
    // Captures s and form by reference; both are members of this screen, so they live as long as
    // the connection.
    connect(s.conn.group, &QButtonGroup::idClicked, this, [this, &s, &form](int) {
        // A click replaces any unrecognised stored type with one of the three values.
        form.connType = s.conn.selected();
        redraw();
    });

    s.networkRow = new QWidget(parent);
    auto *net = new QHBoxLayout(s.networkRow);
    net->setContentsMargins(0, 0, 0, 0);
    s.host = new QLineEdit(s.networkRow);
    s.host->setObjectName(prefix + QStringLiteral("Host"));
    s.port = new QLineEdit(s.networkRow);
    s.port->setObjectName(prefix + QStringLiteral("Port"));
    s.port->setInputMethodHints(Qt::ImhDigitsOnly);
    net->addWidget(labelled(t("host"), s.host, s.networkRow), 3);
    net->addWidget(labelled(t("port"), s.port, s.networkRow), 1);
    column->addWidget(s.networkRow);

    // refresh picks the list this row reloads and chosen the PrinterForm member that a pick
    // writes, so one lambda builds both the printer row and the COM port row.
    auto comboRow = [&](QWidget *&row, QComboBox *&combo, const QString &name, const char *label,
                        void (PrinterSettingsScreen::*refresh)(), QString PrinterForm::*chosen) {
        row = new QWidget(parent);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        combo = new QComboBox(row);
        combo->setObjectName(prefix + name);
        h->addWidget(labelled(t(label), combo, row), 1);
        // Only sections built with withRefresh get a refresh button.
        if (withRefresh) {
            auto *r = new QToolButton(row);
            r->setObjectName(prefix + name + QStringLiteral("Refresh"));
            r->setText(QStringLiteral("⟳"));
            r->setToolTip(t("refresh"));
            h->addWidget(r, 0, Qt::AlignBottom);
            connect(r, &QToolButton::clicked, this, refresh);
        }
        // Only a pick by the user changes the chosen name; refilling the list does not.
        connect(combo, &QComboBox::activated, this,
                [combo, &form, chosen](int index) { form.*chosen = combo->itemText(index); });
        column->addWidget(row);
    };
    // The usb row lists Windows printers; the serial row, used for bluetooth, lists COM ports.
    comboRow(s.usbRow, s.printer, QStringLiteral("WindowsPrinter"), "windowsPrinter",
             &PrinterSettingsScreen::refreshPrinters, &PrinterForm::windowsPrinter);
    comboRow(s.serialRow, s.serial, QStringLiteral("ComPort"), "comPort",
             &PrinterSettingsScreen::refreshComPorts, &PrinterForm::comPort);

    column->addWidget(heading(t("paperWidth"), parent));
    s.paper = segmented({QStringLiteral("58"), QStringLiteral("80")},
                        {QStringLiteral("58mm"), QStringLiteral("80mm")}, prefix + QStringLiteral("Paper_"),
                        parent);
    // Any stored width that paperWidthFrom doesn't map to 58 mm, e.g. "" or "76", selects the 80
    // mm segment, while form.paperWidth keeps the stored text until a segment is clicked.
    s.paper.select(paperWidthFrom(form.paperWidth) == PaperWidth::Mm58 ? QStringLiteral("58")
                                                                       : QStringLiteral("80"));
    column->addWidget(s.paper.row);
    connect(s.paper.group, &QButtonGroup::idClicked, this,
            [&s, &form](int) { form.paperWidth = s.paper.selected(); });
}

void PrinterSettingsScreen::fillCombo(QComboBox *combo, const QStringList &names, const QString &chosen)
{
    // Cleared first so repeated redraws don't append the names again.
    combo->clear();
    combo->addItems(names);
    // Before the index: clearing the hint selects the first entry.
    combo->setPlaceholderText(names.isEmpty() ? t("noneFound") : QString());
    // A chosen name that is not listed shows no selection, yet stays chosen.
    combo->setCurrentIndex(chosen.isEmpty() ? -1 : names.indexOf(chosen));
}

void PrinterSettingsScreen::redraw()
{
    // Any connection type other than usb and bluetooth shows the network row; bluetooth uses the
    // COM port row.
    auto apply = [this](Section &s, const PrinterForm &form) {
        const QString used = transportConnType(form.connType);
        const bool usb = used == QStringLiteral("usb");
        const bool serial = used == QStringLiteral("bluetooth");
        s.networkRow->setVisible(!usb && !serial);
        s.usbRow->setVisible(usb);
        s.serialRow->setVisible(serial);
        // Refilled on every redraw, so the chosen names are selected again after a list refresh.
        fillCombo(s.printer, _printers, form.windowsPrinter);
        fillCombo(s.serial, _comPorts, form.comPort);
    };
    apply(_posUi, _pos);
    if (_restaurant) {
        // The kitchen body follows the checkbox; its values are kept while it is hidden.
        _kotBody->setVisible(_kotEnabled->isChecked());
        apply(_kotUi, _kot);
    }
}

void PrinterSettingsScreen::refreshPrinters()
{
    // On success the new list replaces the old one and the combos are refilled; on failure the old
    // list stays and failed reports the text.
    settle(
        listWindowsPrinters(), this,
        [this](const QStringList &names) {
            _printers = names;
            redraw();
        },
        [this](const QString &text) { failed(text); });
}

void PrinterSettingsScreen::refreshComPorts()
{
    // Read synchronously, unlike the printer list.
    _comPorts = listSerialPorts();
    redraw();
}

std::unique_ptr<PosTransport> PrinterSettingsScreen::buildTransport() const
{
    // Uses the form as it stands, unsaved host and port included; a port that doesn't read becomes
    // 9100.
    return makePosTransport(_pos.connType, _posUi.host->text().trimmed(), portFrom(_posUi.port->text()),
                            _pos.windowsPrinter, _pos.comPort);
}

std::unique_ptr<PosTransport> PrinterSettingsScreen::buildKotTransport() const
{
    return makePosTransport(_kot.connType, _kotUi.host->text().trimmed(), portFrom(_kotUi.port->text()),
                            _kot.windowsPrinter, _kot.comPort);
}

// beginBusy's result isn't checked here; the callers return early while busy() is set.
void PrinterSettingsScreen::setBusy(bool on)
{
    if (on)
        beginBusy();
    else
        endBusy();
    _posUi.test->setEnabled(!on);
    _openDrawer->setEnabled(!on);
    // The kitchen test button exists only in restaurant mode.
    if (_kotUi.test)
        _kotUi.test->setEnabled(!on);
}

void PrinterSettingsScreen::testPrint()
{
    // A click while a test is running is ignored.
    if (busy())
        return;
    // The sample invoice is stamped with the screen's clock and printed at the receipt paper width
    // chosen in the form.
    const Invoice sample = testPrintInvoice(nowFrom(_clock));
    run(buildReceiptBytes(sample, std::nullopt, paperWidthFrom(_pos.paperWidth), _settings),
        buildTransport());
}

void PrinterSettingsScreen::openDrawerNow()
{
    if (busy())
        return;
    // The drawer kick goes through the receipt printer's transport.
    run(buildDrawerKickBytes(), buildTransport());
}

void PrinterSettingsScreen::testPrintKot()
{
    if (busy())
        return;
    const Invoice sample = testPrintInvoice(nowFrom(_clock));
    // The kitchen ticket uses the kitchen paper width and transport.
    run(buildKotBytes(sample, paperWidthFrom(_kot.paperWidth)), buildKotTransport());
}

void PrinterSettingsScreen::run(const QByteArray &bytes, std::unique_ptr<PosTransport> built)
{
    setBusy(true);
    // The test owns its transport: the chain runs to its disconnect even when the screen is
    // left meanwhile, and only touches the screen while it still exists.
    std::shared_ptr<PosTransport> transport(std::move(built));
    // Becomes null once the screen is destroyed, which every later callback checks.
    QPointer<PrinterSettingsScreen> guard(this);
    // Shows the message only on a screen still visible, then always disconnects; busy ends only
    // after the disconnect answers.
    auto finish = [transport, guard](const QString &message) {
        if (guard && guard->isVisible())
            showToast(guard, message);
        // The buttons come back however the close ends.
        whenAnswered(transport->disconnect(), qApp, [transport, guard](const QFuture<void> &) {
            if (guard)
                guard->setBusy(false);
        });
    };
    // Handles both connect and write failures with one printFailed message built from the
    // exception.
    auto failed = [finish](const std::exception &e) {
        // A transport used out of order reads "Bad state: ...".
        finish(withError(QStringLiteral("printFailed"), printerErrorText(e)));
    };
    // Callbacks use qApp as context so they still run after the screen is gone; the write starts
    // only after connect succeeds.
    settle(
        transport->connect(), qApp,
        [transport, bytes, finish, failed] {
            settle(
                transport->write(bytes), qApp, [finish] { finish(t("printSucceeded")); }, failed);
        },
        failed);
}

void PrinterSettingsScreen::save()
{
    // Mirrors the fourteen stored printer fields; read, write and the form below must list them in
    // the same order.
    struct Values
    {
        QString posConnType, posHost;
        qint64 posPort;
        QString posWindowsPrinterName, posComPort, posPaperWidth;
        bool autoOpenDrawer, kotEnabled;
        QString kotConnType, kotHost;
        qint64 kotPort;
        QString kotWindowsPrinterName, kotComPort, kotPaperWidth;
    };
    auto read = [](const AppSettings &s) {
        return Values{s.posConnType, s.posHost,       s.posPort,        s.posWindowsPrinterName,
                      s.posComPort,  s.posPaperWidth, s.autoOpenDrawer, s.kotEnabled,
                      s.kotConnType, s.kotHost,       s.kotPort,        s.kotWindowsPrinterName,
                      s.kotComPort,  s.kotPaperWidth};
    };
    auto write = [this](const Values &v) {
        _settings.posConnType = v.posConnType;
        _settings.posHost = v.posHost;
        _settings.posPort = v.posPort;
        _settings.posWindowsPrinterName = v.posWindowsPrinterName;
        _settings.posComPort = v.posComPort;
        _settings.posPaperWidth = v.posPaperWidth;
        _settings.autoOpenDrawer = v.autoOpenDrawer;
        _settings.kotEnabled = v.kotEnabled;
        _settings.kotConnType = v.kotConnType;
        _settings.kotHost = v.kotHost;
        _settings.kotPort = v.kotPort;
        _settings.kotWindowsPrinterName = v.kotWindowsPrinterName;
        _settings.kotComPort = v.kotComPort;
        _settings.kotPaperWidth = v.kotPaperWidth;
    };
    // Stored values before saving, which the second lambda writes back.
    const Values before = read(_settings);
    // Hidden fields hold what was stored (or last typed), so all 14 are written.
    const Values form{_pos.connType,
                      _posUi.host->text().trimmed(),
                      portFrom(_posUi.port->text()),
                      _pos.windowsPrinter,
                      _pos.comPort,
                      _pos.paperWidth,
                      _autoOpenDrawer->isChecked(),
                      _kotEnabled ? _kotEnabled->isChecked() : before.kotEnabled,
                      _kot.connType,
                      _restaurant ? _kotUi.host->text().trimmed() : before.kotHost,
                      _restaurant ? portFrom(_kotUi.port->text()) : before.kotPort,
                      _kot.windowsPrinter,
                      _kot.comPort,
                      _kot.paperWidth};
    // The first lambda writes the form, the second the snapshot.
    saveSettings(
        this, _settings, [&] { write(form); }, [&] { write(before); });
}
